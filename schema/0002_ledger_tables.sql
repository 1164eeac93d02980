-- The ledger: chart of accounts, histories, entries, balances, forecasts,
-- LALUR and DLPA. Money is numeric(18,4), never a binary float.

create generator GEN_LCSEQUENCIA;
create generator GENDLPASEQUENCIA;
create generator GENDLSEQUENCIA;
create generator GENDLITSEQUENCIA;

-- Chart of accounts, all companies. PCTIPOLALUR is derived in every select
-- and has no column.
create table ACBC15PC (
  PCCODIGO integer not null,
  PCDESCRICAO varchar(60),
  PCDREEXCLUSIVO varchar(1),
  PCLETRA varchar(20),
  PCNIVEL varchar(1),
  PCLOCAL varchar(2),
  PCTIPO varchar(1),
  PCPULAPAGINA varchar(1),
  PCSALDO varchar(1),
  -- integer: cost-centre codes run past the 16-bit range
  CCCODIGO integer,
  PCORDENACAO varchar(20),
  MOMOEDA varchar(2),
  PACODIGO smallint not null,
  PCLETRACONTA varchar(1),
  PCORDENACAODRE varchar(10),
  HCCODIGO integer,
  PCCLASSIFICACAO varchar(1),
  HCCODIGODEBITO integer,
  PCRATEIO varchar(1),
  PCCCUSTOOBRIG varchar(1),
  PCDISPONIVELDFC varchar(1),
  PCCODIGONATUREZA varchar(2),
  PCCODIGOEXPORTACAO varchar(100),
  UGMODIFICADO timestamp,
  constraint PK_ACBC15PC primary key (PACODIGO, PCCODIGO)
);
-- A new code is the company's highest plus one.
create descending index IXD_ACBC15PC_CODIGO on ACBC15PC (PACODIGO, PCCODIGO);
create index IX_ACBC15PC_ORDENACAO on ACBC15PC (PACODIGO, PCORDENACAO);

-- Allowed cost centres ("C") and discharge accounts ("D") of an account.
create table ACBC15DC (
  DCID char(1) not null,
  PCCODIGO integer not null,
  PACODIGO smallint not null,
  DCCODIGO integer not null,
  MOMOEDA varchar(2),
  constraint PK_ACBC15DC primary key (DCID, PCCODIGO, PACODIGO, DCCODIGO)
);
create index IX_ACBC15DC_CONTA on ACBC15DC (PACODIGO, PCCODIGO);

create table ACBC16HC (
  HCCODIGO integer not null,
  HCDESCRICAO varchar(100),
  HCTIPO varchar(1),
  PCCODIGO integer,
  constraint PK_ACBC16HC primary key (HCCODIGO)
);
create descending index IXD_ACBC16HC_CODIGO on ACBC16HC (HCCODIGO);

-- Stored monthly balances of analytic accounts. The set-based rebuild inserts
-- without a column list: these nine columns stay in this order.
create table ACBC21SC (
  PCCODIGO integer not null,
  PACODIGO smallint not null,
  MOMOEDA varchar(2) not null,
  SCPERIODO timestamp not null,
  SCSALDOANTERIOR numeric(18,4),
  SCSALDOATUAL numeric(18,4),
  SCVALORDEBITO numeric(18,4),
  SCVALORCREDITO numeric(18,4),
  UGMODIFICADO timestamp,
  constraint PK_ACBC21SC primary key (PCCODIGO, PACODIGO, MOMOEDA, SCPERIODO)
);
create index IX_ACBC21SC_PERIODO on ACBC21SC (PACODIGO, SCPERIODO);

create table ACBC22FC (
  CCCODIGO integer not null,
  MOMOEDA varchar(2) not null,
  PCCODIGO integer not null,
  FCPERIODO varchar(6) not null,
  FCVALOR numeric(18,4),
  PACODIGO smallint not null,
  constraint PK_ACBC22FC primary key (PCCODIGO, PACODIGO, CCCODIGO, MOMOEDA, FCPERIODO)
);

-- Journal entries. LCSEQUENCIA comes from GEN_LCSEQUENCIA, is unique over all
-- companies and is the first column: a routine that reads "the first column" of
-- a found entry must get a number that is never null nor zero.
create table ACBM19LC (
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
  FMNFMEITCFOP varchar(5),
  constraint PK_ACBM19LC primary key (LCSEQUENCIA)
);
create index IX_ACBM19LC_DATA on ACBM19LC (PACODIGO, LCDATALANCAMENTO);
create index IX_ACBM19LC_CONTA on ACBM19LC (PACODIGO, PCCODIGO, LCDATALANCAMENTO);
create index IX_ACBM19LC_LOTE on ACBM19LC (PACODIGO, LCLOTE);
create index IX_ACBM19LC_GRUPO on ACBM19LC (LCRECODIGO);
create index IX_ACBM19LC_CONTRASEQ on ACBM19LC (LCCONTRAPARTIDASEQ);

-- Currency-conversion work table: filled by copying whole entry rows, so it has
-- exactly the columns of ACBM19LC in the same order. A column added to one is
-- added to the other in the same script. No key: rows are addressed by sequence.
create table ACBM19TM (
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
);
create index IX_ACBM19TM_SEQUENCIA on ACBM19TM (LCSEQUENCIA);

create table ACBM19VC (
  DCCODIGO integer not null,
  LCSEQUENCIA integer not null,
  MOMOEDA varchar(2) not null,
  VCVALORDEBITO numeric(18,4),
  VCVALORCREDITO numeric(18,4),
  constraint PK_ACBM19VC primary key (DCCODIGO, LCSEQUENCIA, MOMOEDA)
);
create index IX_ACBM19VC_SEQUENCIA on ACBM19VC (LCSEQUENCIA);

-- Correlated groups: one row per member entry (LCCODIGO), all sharing the
-- group's LCRECODIGO, so the member is part of the key.
create table ACBM19LCRE (
  LCRECODIGO integer not null,
  PACODIGO smallint not null,
  LCCODIGO integer not null,
  LCCONTRAPARTIDASEQ integer,
  constraint PK_ACBM19LCRE primary key (LCRECODIGO, PACODIGO, LCCODIGO)
);
create descending index IXD_ACBM19LCRE_CODIGO on ACBM19LCRE (LCRECODIGO);
create index IX_ACBM19LCRE_LCCODIGO on ACBM19LCRE (LCCODIGO);

-- LALUR entries, numbered over the whole table.
create table ACBM30LA (
  LACODIGO integer not null,
  PACODIGO integer,
  LADATA timestamp,
  LAPARTEA integer,
  LAPARTEBDEBITO integer,
  LAPARTEBCREDITO integer,
  LALCSEQUENCIA integer,
  HCCODIGO integer,
  LAHISTORICO varchar(400),
  LAVALOR numeric(18,4),
  constraint PK_ACBM30LA primary key (LACODIGO)
);
create descending index IXD_ACBM30LA_CODIGO on ACBM30LA (LACODIGO);
create index IX_ACBM30LA_DATA on ACBM30LA (PACODIGO, LADATA);

create table ACBC01DLPA (
  DLPASEQUENCIA integer not null,
  DLPACODHISTFATO varchar(20),
  DLPADESCFATO varchar(60),
  constraint PK_ACBC01DLPA primary key (DLPASEQUENCIA)
);

create table ACBM01DLPA (
  DLSEQUENCIA integer not null,
  PCCODIGO integer,
  DLVALORSALDOFINAL numeric(18,4),
  DLINDCTAFIN varchar(1),
  DLVALORSALDOINICIAL numeric(18,4),
  DLINDCTAINI varchar(1),
  DLPERIODO timestamp,
  PACODIGO integer,
  DLINDDLPADMPL varchar(1),
  constraint PK_ACBM01DLPA primary key (DLSEQUENCIA)
);
create index IX_ACBM01DLPA_PERIODO on ACBM01DLPA (PACODIGO, DLPERIODO);

create table ACBMITDLPA (
  DLITSEQUENCIA integer not null,
  DLPASEQUENCIA integer,
  DLITVALORFATO numeric(18,4),
  DLITINDDCFATO varchar(1),
  PACODIGO integer,
  DLSEQUENCIA integer,
  constraint PK_ACBMITDLPA primary key (DLITSEQUENCIA)
);
create index IX_ACBMITDLPA_DL on ACBMITDLPA (DLSEQUENCIA);

commit;
