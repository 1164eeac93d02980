-- The entry search narrows by inclusion date as often as by entry date.
create index IX_ACBM19LC_INCLUSAO on ACBM19LC (PACODIGO, LCDATAINCLUSAO);
commit;
