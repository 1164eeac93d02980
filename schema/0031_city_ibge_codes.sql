-- The official (IBGE) codes of a city, its state and its country, which the
-- conversion's checks require of an entry's supplier; null when not known.
alter table AUGC1601 add CODIGO_IBGE integer;
alter table AUGC1601 add CODIGO_IBGE_UF integer;
alter table AUGC1601 add CODIGO_IBGE_PAIS integer;
commit;

update AUGC1601 set CODIGO_IBGE = 4205407, CODIGO_IBGE_UF = 42, CODIGO_IBGE_PAIS = 1058 where CODIGO = '0001';
update AUGC1601 set CODIGO_IBGE = 4216602, CODIGO_IBGE_UF = 42, CODIGO_IBGE_PAIS = 1058 where CODIGO = '0002';
update AUGC1601 set CODIGO_IBGE = 4202404, CODIGO_IBGE_UF = 42, CODIGO_IBGE_PAIS = 1058 where CODIGO = '0003';
update AUGC1601 set CODIGO_IBGE = 4209102, CODIGO_IBGE_UF = 42, CODIGO_IBGE_PAIS = 1058 where CODIGO = '0004';
update AUGC1601 set CODIGO_IBGE = 4209300, CODIGO_IBGE_UF = 42, CODIGO_IBGE_PAIS = 1058 where CODIGO = '0005';
commit;

-- The conversion's check of registered natures reads a month's items by their own date.
create index IX_ACEM14IT_DATA on ACEM14IT (DATA);
commit;
