-- Cash movement keys (ACXM9201.CONTROLE) come from a generator, seeded past the
-- highest key stored. A movement made without its counterpart keeps the other
-- account in XMCONTADESTINO.
create generator GEN_XMCONTROLE;
alter table ACXM9201 add XMCONTADESTINO varchar(6);
commit;
set term ^ ;
execute block as
  declare m integer;
begin
  select coalesce(max(CONTROLE), 0) from ACXM9201 into :m;
  execute statement 'alter sequence GEN_XMCONTROLE restart with ' || :m;
end^
set term ; ^
commit;
