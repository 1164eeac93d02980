-- The sample company works in March 2024, the month of its entries, so a new
-- database opens on a date whose entries can be edited. A company 1 that is not
-- the sample, or one that already has a processing date, is left as it is.
insert into AUGC02CF (PACODIGO, CFCHAVE, CFVALOR)
  select 1, 'DATA_PROCESSAMENTO', '2024-03-01' from AUGC01PA p
  where p.PACODIGO = 1 and p.PAEMPCNPJ = '34.567.891/0001-84'
    and not exists (select 1 from AUGC02CF c where c.PACODIGO = 1 and c.CFCHAVE = 'DATA_PROCESSAMENTO');

commit;
