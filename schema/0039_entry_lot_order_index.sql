-- The lot deletion lists a company's entries by lot, date, group and sequence:
-- walked in this index's order, the list needs no sort of its wide rows.
create index IX_ACBM19LC_LOTE_ORDEM on ACBM19LC (PACODIGO, LCLOTE, LCDATALANCAMENTO, LCRECODIGO, LCSEQUENCIA);
commit;
