-- Carried tax balances: each row is one company's. Two companies may both have a
-- branch "01", so the key is the company, the month and the branch.
-- A row stored before takes the company whose fiscal-book lines of its branch it
-- was made from: the company with the most lines of the branch in the row's
-- month, else in any month (the lowest code on a tie); for a branch without
-- lines, the lowest company whose own branch it is, else the lowest company.
-- Each step can run again over its own work: a start killed halfway through
-- goes on from where it stopped, and a second run changes nothing.
set term ^ ;
execute block as
begin
  if (not exists (select 1 from RDB$RELATION_FIELDS
                   where RDB$RELATION_NAME = 'AUGC80SPSLTR' and RDB$FIELD_NAME = 'PACODIGO')) then
    execute statement 'alter table AUGC80SPSLTR add PACODIGO smallint';
end^
set term ; ^
commit;

update AUGC80SPSLTR s set s.PACODIGO = coalesce(
  (select first 1 l.IAUX2 from ALFM2001 l
    where l.FILIAL = s.SLTRLOCAL and l.IAUX2 is not null
      and (lpad(cast(extract(month from l.DATA_MOV_ENT) as varchar(2)), 2, '0') ||
             cast(extract(year from l.DATA_MOV_ENT) as varchar(4)) = s.SLTRPERIODO
        or lpad(cast(extract(month from l.DATA_DOC_FIS) as varchar(2)), 2, '0') ||
             cast(extract(year from l.DATA_DOC_FIS) as varchar(4)) = s.SLTRPERIODO)
    group by l.IAUX2 order by count(*) desc, l.IAUX2),
  (select first 1 l.IAUX2 from ALFM2001 l
    where l.FILIAL = s.SLTRLOCAL and l.IAUX2 is not null
    group by l.IAUX2 order by count(*) desc, l.IAUX2),
  (select min(p.PACODIGO) from AUGC01PA p where p.PAEMPLOCAL = s.SLTRLOCAL),
  (select min(p.PACODIGO) from AUGC01PA p),
  1)
 where s.PACODIGO is null;
commit;

-- The key of a month and branch gives way to the company's, of the same name.
set term ^ ;
execute block as
begin
  if (not exists (select 1 from RDB$RELATION_CONSTRAINTS
                   where RDB$CONSTRAINT_NAME = 'CK_AUGC80SPSLTR_EMPRESA')) then
    execute statement 'alter table AUGC80SPSLTR add constraint CK_AUGC80SPSLTR_EMPRESA check (PACODIGO is not null)';
  if (exists (select 1 from RDB$INDICES where RDB$INDEX_NAME = 'UX_AUGC80SPSLTR_PERIODO')
      and not exists (select 1 from RDB$INDEX_SEGMENTS
                       where RDB$INDEX_NAME = 'UX_AUGC80SPSLTR_PERIODO' and RDB$FIELD_NAME = 'PACODIGO')) then
    execute statement 'drop index UX_AUGC80SPSLTR_PERIODO';
end^
set term ; ^
commit;

set term ^ ;
execute block as
begin
  if (not exists (select 1 from RDB$INDICES where RDB$INDEX_NAME = 'UX_AUGC80SPSLTR_PERIODO')) then
    execute statement 'create unique index UX_AUGC80SPSLTR_PERIODO on AUGC80SPSLTR (PACODIGO, SLTRPERIODO, SLTRLOCAL)';
end^
set term ; ^
commit;
