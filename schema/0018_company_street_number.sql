-- The branch's street number, apart from the street, as book terms print the
-- address ("Rua Felipe Schmidt Nº315"). The sample branch's address is split.
alter table EA add NUMERO varchar(10);
commit;

update EA set ENDERECO = 'Rua Felipe Schmidt', NUMERO = '315' where CODIGO = '01' and ENDERECO = 'Rua Felipe Schmidt, 315';
commit;
