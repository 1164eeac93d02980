-- The balance rebuild in other currencies.
--
-- The conversion work table becomes a temporary table of the attachment: each
-- run sees and empties only its own rows (kept until the attachment ends), so
-- two users converting a month at once never meet. Same columns, same order as
-- ACBM19LC: a run copies whole entry rows into it.
drop table ACBM19TM;
commit;

create global temporary table ACBM19TM (
  LCSEQUENCIA integer not null,
  PCCODIGO integer,
  LCCONTRAPARTIDA integer,
  LCLOTE integer,
  CCCODIGO integer,
  LCVALORDEBITO numeric(18,4),
  LCVALORCREDITO numeric(18,4),
  LCDOCUMENTO varchar(8),
  HCCODIGO integer,
  LCCONTRAPARTIDASEQ integer,
  LCHISTORICO varchar(400),
  LCDATAINCLUSAO date,
  LCDATALANCAMENTO date,
  LCID varchar(1),
  PACODIGO smallint not null,
  LCRECODIGO integer,
  LCTIPO varchar(1),
  LCMOVIMENTOTIPO varchar(2),
  LCLOCAL varchar(2),
  LCEMITENTE varchar(5),
  PGSEQUENCIA varchar(2),
  CRSEQUENCIA varchar(10),
  XMCODIGO integer,
  XMCONTRAPARTIDA integer,
  FMNFCODIGO integer,
  FMNFMEITCFOP varchar(5)
) on commit preserve rows;
create index IX_ACBM19TM_SEQUENCIA on ACBM19TM (LCSEQUENCIA);
-- The month's sums are read account by account.
create index IX_ACBM19TM_CONTA on ACBM19TM (PCCODIGO);

-- Dated values of the currencies (the base module's CotacaoMoeda): a date's rate
-- is the latest value on or before it.
create table AUGC05CM (
  MOEDA varchar(2) not null,
  CMDATA date not null,
  CMVALOR numeric(18,4),
  constraint PK_AUGC05CM primary key (MOEDA, CMDATA)
);
create descending index IXD_AUGC05CM_DATA on AUGC05CM (MOEDA, CMDATA);
commit;

-- The sample company's second currency and a few of its values. A database whose
-- company 1 is not the sample, or that already has a currency "02", is left as it is.
set term ^ ;
execute block as
begin
  if (exists (select 1 from AUGC01PA p where p.PACODIGO = 1 and p.PAEMPCNPJ = '34.567.891/0001-84')
      and not exists (select 1 from AGPC7601 m where m.MOEDA = '02')) then
  begin
    insert into AGPC7601 (MOEDA, DESCRICAO) values ('02', 'Euro');
    insert into AUGC05CM (MOEDA, CMDATA, CMVALOR) values ('02', '2024-01-02', 5.3700);
    insert into AUGC05CM (MOEDA, CMDATA, CMVALOR) values ('02', '2024-02-01', 5.3500);
    insert into AUGC05CM (MOEDA, CMDATA, CMVALOR) values ('02', '2024-03-01', 5.4000);
    insert into AUGC05CM (MOEDA, CMDATA, CMVALOR) values ('02', '2024-03-15', 5.5000);
  end
end^
set term ; ^
commit;
