-- Payable and receivable titles and the cash module's tables that this module
-- reads, links back to, or fills on account-code changes.

create table ACPC6001 (
  PGLOCAL varchar(2) not null,
  NUMERO_DOCUMENTO varchar(7) not null,
  CODIGO_FORNECEDOR varchar(5) not null,
  SEQUENCIA_DOCUMENTO varchar(2) not null,
  DATA_EMISSAO date,
  DATA_VCTO date,
  VALOR_DCTO numeric(18,4),
  PGVALORORIGINAL numeric(18,4),
  SERIE_DCTO varchar(3),
  PCCODIGODEBITO integer,
  PCCODIGOCREDITO integer,
  ICCODIGO integer,
  OBSERVACAO varchar(400),
  SITUACAO varchar(1),
  constraint PK_ACPC6001 primary key (PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, SEQUENCIA_DOCUMENTO)
);
create index IX_ACPC6001_EMISSAO on ACPC6001 (DATA_EMISSAO);
create index IX_ACPC6001_FORNECEDOR on ACPC6001 (CODIGO_FORNECEDOR, NUMERO_DOCUMENTO);

create table ACRC5001 (
  CODIGO_FILIAL varchar(2) not null,
  NUMERO_DOCUMENTO varchar(7) not null,
  CODIGO_CLIENTE varchar(5) not null,
  SEQUENCIA integer not null,
  DATA_EMISSAO date,
  DATA_VENCIMENTO date,
  VALOR_DOCUMENTO numeric(18,4),
  PAG10 numeric(18,4),
  PCCODIGODEBITO integer,
  PCCODIGOCREDITO integer,
  ICCODIGO integer,
  OBS10 varchar(400),
  SITUACAO_DOCUMENTO varchar(1),
  constraint PK_ACRC5001 primary key (CODIGO_FILIAL, NUMERO_DOCUMENTO, CODIGO_CLIENTE, SEQUENCIA)
);
create index IX_ACRC5001_EMISSAO on ACRC5001 (DATA_EMISSAO);

-- Cash-flow accounts; CONTA_CONTABIL and CONTRA_PARTIDA hold ledger codes as text.
create table ACXC9001 (
  CONTA varchar(6) not null,
  DESCRICAO varchar(30),
  CONTA_CONTABIL varchar(14),
  TIPO_CONTA varchar(1),
  LOCAL varchar(2),
  CONTA_DE_BANCO varchar(1),
  CONTRA_PARTIDA varchar(14),
  PCCODIGODEBITO integer,
  XCCTANAOEXPCONT varchar(1),
  XCMODO varchar(1),
  CXCTBHISTORICOPADRAO varchar(400),
  BCCODIGO varchar(3),
  constraint PK_ACXC9001 primary key (CONTA)
);

create table ACXC90HS (
  CONTA varchar(6) not null,
  CODIGO_BANCO varchar(3) not null,
  HSHISTCONCILIACAO varchar(100) not null,
  HSCONTADESTINO varchar(6),
  HSHISTFLUXO varchar(100),
  constraint PK_ACXC90HS primary key (CONTA, CODIGO_BANCO, HSHISTCONCILIACAO)
);

-- Accounting links of other modules' codes, found by kind, branch and code.
create table ACXC94XP (
  XPID varchar(1),
  XPLOCAL varchar(2),
  OFCODIGO varchar(5),
  CLCODIGO varchar(5),
  FOCODIGO varchar(5),
  XPOBSERVACAO varchar(100),
  XCCODIGO varchar(14),
  PCCODIGODEBITO integer,
  PCCODIGOCREDITO integer,
  PCCODIGODEBITOESTOQUE integer,
  PCCODIGOCREDITOESTOQUE integer,
  PCCODIGODEBITODEVOLUCAO integer,
  PCCODIGOCREDITODEVOLUCAO integer,
  PCCODIGODEBITODEVOLUCAOCOMPRA integer,
  PCCODIGOCREDITODEVOLUCAOCOMPRA integer,
  PCCODIGODEBITODESPGERAL integer,
  PCCODIGOCREDITODESPGERAL integer,
  XPDOCUMENTO varchar(7),
  XPVALOR numeric(18,4)
);
create index IX_ACXC94XP_ID on ACXC94XP (XPID, XPLOCAL);

create table ACXM9201 (
  CONTROLE integer not null,
  LANCAMENTO integer,
  CONTA varchar(6),
  CODIGO_BANCO varchar(3),
  LOCAL varchar(2),
  DATA_MVTO date,
  NUMERO_DOCUMENTO varchar(10),
  CHNUMERO varchar(10),
  VALOR_SAIDA numeric(18,4),
  VALOR_ENTRADA numeric(18,4),
  HISTORICO varchar(400),
  XMHISTORICOADICIONAL varchar(400),
  HCCODIGO integer,
  CODIGO_HISTORICO varchar(10),
  COD varchar(10),
  CLFOCODIGO varchar(5),
  CPSEQUENCIA varchar(2),
  CRSEQUENCIA varchar(10),
  CCCODIGO integer,
  XMDEPOSITO varchar(1),
  XMCONTABILIZA varchar(1),
  XMAGRUPA varchar(1),
  LCSEQUENCIA integer,
  constraint PK_ACXM9201 primary key (CONTROLE)
);
create index IX_ACXM9201_DATA on ACXM9201 (DATA_MVTO, CONTA);
create index IX_ACXM9201_LC on ACXM9201 (LCSEQUENCIA);

commit;
