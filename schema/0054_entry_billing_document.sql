-- The billing document (ACEM1401) an entry of the billing import was posted
-- from, so that a later run finds what an earlier one posted for it and replaces
-- it: the document's key written whole, each part padded to its column's width
-- (document 6, customer or supplier 5, series 2, operation 5, branch 2). Null on
-- every other entry. The conversion copy keeps the entries' columns.
alter table ACBM19LC add LCFATURAMENTO varchar(20);
alter table ACBM19TM add LCFATURAMENTO varchar(20);
create index IX_ACBM19LC_FATURAMENTO on ACBM19LC (LCFATURAMENTO);
commit;
