-- A movement's counter account (CODIGO_BANCO) is a cash-flow account code, as
-- wide as ACXC9001.CONTA.
alter table ACXM9201 alter CODIGO_BANCO type varchar(6);
commit;
