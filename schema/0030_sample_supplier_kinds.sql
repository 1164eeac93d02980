-- The sample's suppliers of goods and services are of kind "F" (supplier), as the
-- ISSQN entries require of a service provider; the tax authorities keep "G".
-- Only the sample's suppliers as the sample company wrote them move (their code,
-- CNPJ and kind "J"), and only on a book that has not gone past this script: its
-- cities have no official codes yet (0031). A book that took it and was then
-- opened without its record (built by hand, or listing it under another name)
-- may hold a "J" a user typed since, which stays.
-- Earlier name: 0028_sample_supplier_kinds.sql
update AUGC0501 set FTIPO = 'F'
 where FTIPO = 'J'
   and (FCOD = '00001' and FCNPJ_CIC = '56.341.287/0001-78'
     or FCOD = '00002' and FCNPJ_CIC = '12.987.654/0001-30'
     or FCOD = '00003' and FCNPJ_CIC = '73.450.918/0001-06')
   and not exists (select 1 from RDB$RELATION_FIELDS
                    where RDB$RELATION_NAME = 'AUGC1601' and RDB$FIELD_NAME = 'CODIGO_IBGE');
commit;
