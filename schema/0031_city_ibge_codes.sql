-- The official (IBGE) codes of a city, its state and its country, which the
-- conversion's checks require of an entry's supplier; null when not known.
-- The sample's cities take theirs: a city with the sample's code, name and
-- state that has none yet, so a code a user typed since stays.
-- Earlier form: a2f3095ad1464fdbf65289572a5ba803d8c3eb3a
alter table AUGC1601 add CODIGO_IBGE integer;
alter table AUGC1601 add CODIGO_IBGE_UF integer;
alter table AUGC1601 add CODIGO_IBGE_PAIS integer;
commit;

update AUGC1601 set CODIGO_IBGE = 4205407, CODIGO_IBGE_UF = 42, CODIGO_IBGE_PAIS = 1058
 where CODIGO = '0001' and NOME = 'Florianópolis' and ESTADO = 'SC' and CODIGO_IBGE is null;
update AUGC1601 set CODIGO_IBGE = 4216602, CODIGO_IBGE_UF = 42, CODIGO_IBGE_PAIS = 1058
 where CODIGO = '0002' and NOME = 'São José' and ESTADO = 'SC' and CODIGO_IBGE is null;
update AUGC1601 set CODIGO_IBGE = 4202404, CODIGO_IBGE_UF = 42, CODIGO_IBGE_PAIS = 1058
 where CODIGO = '0003' and NOME = 'Blumenau' and ESTADO = 'SC' and CODIGO_IBGE is null;
update AUGC1601 set CODIGO_IBGE = 4209102, CODIGO_IBGE_UF = 42, CODIGO_IBGE_PAIS = 1058
 where CODIGO = '0004' and NOME = 'Joinville' and ESTADO = 'SC' and CODIGO_IBGE is null;
update AUGC1601 set CODIGO_IBGE = 4209300, CODIGO_IBGE_UF = 42, CODIGO_IBGE_PAIS = 1058
 where CODIGO = '0005' and NOME = 'Lages' and ESTADO = 'SC' and CODIGO_IBGE is null;
commit;

-- The conversion's check of registered natures reads a month's items by their own date.
create index IX_ACEM14IT_DATA on ACEM14IT (DATA);
commit;
