-- The SINTEGRA file's records 74 ask, per balance row, for a product's stock and
-- its latest cost among the invoice items, the code compared in upper case.
create index IX_ACEM14IT_PRODUTO on ACEM14IT computed by (upper(CODIGOPRODUTO));
commit;
