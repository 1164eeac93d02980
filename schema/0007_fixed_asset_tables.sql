-- Fixed-asset tables, read by the general lookup only. Every row belongs to a
-- company; registers are keyed by company and code.

create table AAFC80PF (
  PACODIGO smallint not null,
  PFCODIGO varchar(8) not null,
  PFCODIGOIPC varchar(8),
  PFDESCRICAO varchar(70),
  PUCODIGO integer,
  PFTIPO varchar(1),
  PFSALDO varchar(1),
  PFTAXA numeric(18,4),
  PFACELERADA numeric(18,4),
  constraint PK_AAFC80PF primary key (PACODIGO, PFCODIGO)
);

create table AAFC82PU (
  PACODIGO smallint not null,
  PUCODIGO integer not null,
  PUDESCRICAO varchar(50),
  PUTIPO varchar(1),
  PUOBSERVACAO varchar(200),
  constraint PK_AAFC82PU primary key (PACODIGO, PUCODIGO)
);

create table AAFC83PI (
  PACODIGO smallint not null,
  PICODIGO integer not null,
  PIDESCRICAO varchar(100),
  PIPATRIMONIO varchar(15),
  PIINCORPORACAO integer,
  PFCODIGO varchar(8),
  PLCODIGO varchar(10),
  PECODIGO varchar(10),
  PPCODIGO varchar(10),
  POCODIGO varchar(10),
  PICORRECAO numeric(18,4),
  PIQUANTIDADE numeric(18,6),
  PIVALORAQUISICAO numeric(18,4),
  PIVALORVENDA numeric(18,4),
  PIQUANTIDADEMOEDA numeric(18,6),
  PITAXA numeric(18,4),
  PIACELERACAO numeric(18,4),
  PIDATAINICIO date,
  PIDATAFIM date,
  PIDATACOMPRA date,
  PIDATAAQUISICAO date,
  PIDATAREAVALIACAO date,
  PIDATABAIXA date,
  constraint PK_AAFC83PI primary key (PACODIGO, PICODIGO)
);

create table AAFC84PZ (
  PACODIGO smallint not null,
  PZPERIODO date not null,
  PICODIGO integer not null,
  PZCORMOEDA numeric(18,4),
  PZCORMESVALOR numeric(18,4),
  PZCORMESMOEDA numeric(18,4),
  PZDEPVALOR numeric(18,4),
  PZDEPMOEDA numeric(18,4),
  PZDEPMESVALOR numeric(18,4),
  PZDEPMESMOEDA numeric(18,4),
  MOCODIGO varchar(2),
  constraint PK_AAFC84PZ primary key (PACODIGO, PICODIGO, PZPERIODO)
);

create table AAFC86PE (
  PACODIGO smallint not null,
  PECODIGO varchar(10) not null,
  PEDESCRICAO varchar(50),
  PEOBSERVACAO varchar(200),
  constraint PK_AAFC86PE primary key (PACODIGO, PECODIGO)
);

create table AAFC87PL (
  PACODIGO smallint not null,
  PLCODIGO varchar(10) not null,
  PLDESCRICAO varchar(50),
  PLOBSERVACAO varchar(200),
  constraint PK_AAFC87PL primary key (PACODIGO, PLCODIGO)
);

create table AAFC89PP (
  PACODIGO smallint not null,
  PPCODIGO varchar(10) not null,
  PPDESCRICAO varchar(50),
  FOCODIGO varchar(5),
  PPOBSERVACAO varchar(200),
  constraint PK_AAFC89PP primary key (PACODIGO, PPCODIGO)
);

create table AAFC90PO (
  PACODIGO smallint not null,
  POCODIGO varchar(10) not null,
  PODESCRICAO varchar(50),
  FOCODIGO varchar(5),
  RACODIGO varchar(3),
  PODATACONTRATO date,
  PODATAVENCIMENTO date,
  POVALORSEGURADO numeric(18,4),
  PONUMEROPARCELAS integer,
  POVALORPARCELAS numeric(18,4),
  constraint PK_AAFC90PO primary key (PACODIGO, POCODIGO)
);

create table AAFC91PB (
  PACODIGO smallint not null,
  PBCODIGO integer not null,
  PBHISTORICO varchar(100),
  PICODIGO integer,
  PBDATA date,
  PBQUANTIDADE numeric(18,6),
  PBVALOR numeric(18,4),
  PBPRECOVENDA numeric(18,4),
  constraint PK_AAFC91PB primary key (PACODIGO, PBCODIGO)
);

create table AAFC91PT (
  PACODIGO smallint not null,
  PTCODIGO integer not null,
  PTHISTORICO varchar(100),
  PACODIGODESTINO smallint,
  PICODIGO integer,
  PLCODIGO varchar(10),
  CCCODIGO integer,
  PTDATA date,
  PTDATAINCORPORACAO date,
  PTDATADEPRECIACAO date,
  PTQUANTIDADE numeric(18,6),
  PTVALOR numeric(18,4),
  PTTAXA numeric(18,4),
  constraint PK_AAFC91PT primary key (PACODIGO, PTCODIGO)
);

commit;
