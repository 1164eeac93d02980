-- The reconciled flag of a cash movement: "S" once matched with a bank statement line.
alter table ACXM9201 add XMCONCILIADO varchar(1);
commit;
