-- A cash-flow account made from a ledger account keeps its level and the
-- cash-flow account it sits under.
alter table ACXC9001 add XCNIVEL varchar(1);
alter table ACXC9001 add XCCONTASUPERIOR varchar(6);
commit;
