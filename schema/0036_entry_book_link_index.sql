-- The detailed fiscal-book import asks, per line and CFOP, whether an entry already
-- carries them; a new lot is looked up in every company.
create index IX_ACBM19LC_LIVRO on ACBM19LC (FMNFCODIGO, FMNFMEITCFOP);
create index IX_ACBM19LC_LCLOTE on ACBM19LC (LCLOTE);
commit;
