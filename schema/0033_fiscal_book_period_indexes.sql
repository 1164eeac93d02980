-- The fiscal-book reports read a period by the exit lines' document date and the
-- entry lines' movement date, and items by their document's date: each range has
-- its own index, so neither walks the whole book.
create index IX_ALFM2001_DATA_DOC on ALFM2001 (DATA_DOC_FIS);
create index IX_ALFM2001_DATA_MOV on ALFM2001 (DATA_MOV_ENT);
create index IX_ALFM20NF_DATA_DOC on ALFM20NF (FMNFDATADOCUMENTO);
commit;
