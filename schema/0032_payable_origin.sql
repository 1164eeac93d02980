-- The origin mark of a payable: "I" for one a tax assessment generated. Other
-- writers leave it empty.
alter table ACPC6001 add PGORIGEM varchar(1);
commit;
