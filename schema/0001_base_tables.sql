-- Tables of the base module and its small registers: companies, branches,
-- customers, suppliers, banks, cities, cost centres, currencies, situations.
-- Only the columns this module reads or writes; their owners may add more.
-- Names are unquoted, so any spelling in SQL finds them (EA, ramo, augc01pa).

-- Processed companies: headers, guides and terms read the name, registrations
-- and address; the account mask and the maximum level shape the chart.
create table AUGC01PA (
  PACODIGO smallint not null,
  PAEMPRAZAO varchar(60),
  PAEMPCNPJ varchar(18),
  PAEMPINSCESTADUAL varchar(20),
  PAEMPBAIRRO varchar(40),
  PAEMPCIDADE varchar(40),
  PAEMPUF varchar(2),
  PAEMPCEP varchar(9),
  PAJUNTADATA date,
  PAEMPLOCAL varchar(2),
  PAEMPRESAATIVA varchar(1),
  PACONTAMASCARA varchar(40),
  PANIVEL varchar(1),
  PACODIGOCTARESDRE integer,
  UGSALDOSPEDMES varchar(2),
  UGSALDOSPEDANO varchar(4),
  constraint PK_AUGC01PA primary key (PACODIGO)
);

-- Branch rows of the company data. CODIGO is the branch code (joined to the
-- two-character branch columns); where a company number is wanted it casts.
create table EA (
  CODIGO varchar(2) not null,
  NOME varchar(60),
  CICCGC varchar(18),
  INSC_EST varchar(20),
  ENDERECO varchar(60),
  CIDADE varchar(40),
  ESTADO varchar(2),
  CAE varchar(10),
  FONE varchar(20),
  CBINVERTERESULT varchar(1),
  PRCODIGOFRETE varchar(11),
  constraint PK_EA primary key (CODIGO)
);
create index IX_EA_CICCGC on EA (CICCGC);

create table AUGC0301 (
  CODIGO_CLIENTE varchar(5) not null,
  NOME varchar(60),
  CONTA_CONTABIL varchar(20),
  ESTADO varchar(2),
  CIDADE varchar(40),
  CLIE varchar(20),
  CGC_CNPJ varchar(18),
  TIPO_CLIENTE varchar(1),
  TIPO_PAGAMENTO varchar(2),
  PESSOA_FISICAOUJURIDICA varchar(1),
  CEP varchar(9),
  ENDERECO varchar(60),
  FOCODIGO varchar(5),
  constraint PK_AUGC0301 primary key (CODIGO_CLIENTE)
);

create table AUGC0501 (
  FCOD varchar(5) not null,
  FNOME varchar(60),
  FCTACTB varchar(20),
  FCNPJ_CIC varchar(18),
  FIE varchar(20),
  FUF varchar(2),
  FCIDADE varchar(40),
  FJUR_FIS varchar(1),
  FSTATUS varchar(1),
  FTIPO varchar(1),
  FENDERECO varchar(60),
  FFONE1 varchar(20),
  FCEP varchar(9),
  RCCODIGO varchar(4),
  CLCODIGO varchar(5),
  constraint PK_AUGC0501 primary key (FCOD)
);

create table AUGC0901 (
  CODIGO_BANCO varchar(3) not null,
  NOME_BANCO varchar(35),
  ENDERECO varchar(35),
  COD_AGENCIA varchar(5),
  CONTATO varchar(25),
  ESTADO varchar(2),
  NOME_ABREV varchar(15),
  NUMERO_CONTA_CORRENTE varchar(15),
  constraint PK_AUGC0901 primary key (CODIGO_BANCO)
);

create table AUGC1601 (
  CODIGO varchar(4) not null,
  NOME varchar(30),
  REPRESENTANTE varchar(5),
  REGIAO varchar(3),
  ESTADO varchar(2),
  ICMS numeric(18,4),
  constraint PK_AUGC1601 primary key (CODIGO)
);

-- Municipalities by official code; read for the names of transport-document places.
create table AUGC16RCIM (
  RCIMCODIGO varchar(7) not null,
  RCIMNOME varchar(60),
  constraint PK_AUGC16RCIM primary key (RCIMCODIGO)
);

create table AUGC16RT (
  RCCODIGO varchar(4) not null,
  FOCODIGO varchar(5) not null,
  RTVALOR numeric(18,4),
  constraint PK_AUGC16RT primary key (RCCODIGO, FOCODIGO)
);

-- Cost centres are shared by every company.
create table AUGC19CC (
  CCCODIGO integer not null,
  CCDESCRICAO varchar(50),
  CCOBSERVACAO varchar(200),
  CCVALORMEDIO numeric(18,4),
  CCVALORMAXIMO numeric(18,4),
  CCRATEIOPERCENTUAL numeric(18,4),
  CCCODIMPEXP varchar(20),
  constraint PK_AUGC19CC primary key (CCCODIGO)
);

create table AUGC20EV (
  EVCODIGO integer not null,
  EVPLACA varchar(8),
  EVMODELO varchar(50),
  EVID varchar(1),
  EVCHASSI varchar(150),
  constraint PK_AUGC20EV primary key (EVCODIGO)
);

create table AUGC20IV (
  IVCODIGO integer not null,
  IVDESCRICAO varchar(60),
  IVFREQTIPO varchar(1),
  IVFREQ numeric(18,4),
  constraint PK_AUGC20IV primary key (IVCODIGO)
);

create table CADCOM (
  SEQUENCIA integer,
  DATA_VISITA date,
  HORA_VISITA time,
  RESUMIDA varchar(90),
  PESSOA_CONTATO varchar(50),
  COD_CLI varchar(5),
  IDORIGEM varchar(1)
);
create index IX_CADCOM_CLI on CADCOM (COD_CLI);

create table RAMO (
  COD_RAMO varchar(3) not null,
  DESC_RAMO varchar(30),
  constraint PK_RAMO primary key (COD_RAMO)
);

-- One row per currency: balances join it on the code and would repeat with more.
create table AGPC7601 (
  MOEDA varchar(2) not null,
  DESCRICAO varchar(40),
  ANO_MES varchar(6),
  constraint PK_AGPC7601 primary key (MOEDA)
);

create table AATC01AS (
  ASCODIGO smallint not null,
  ASDESCRICAO varchar(50),
  ASID varchar(1),
  ASTIPO varchar(1),
  constraint PK_AATC01AS primary key (ASCODIGO)
);

commit;
