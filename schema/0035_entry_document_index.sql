-- The titles import looks for each row it would post among the entries of the
-- title's document before writing it.
create index IX_ACBM19LC_DOCUMENTO on ACBM19LC (LCDOCUMENTO);
commit;
