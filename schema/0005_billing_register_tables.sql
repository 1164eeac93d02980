-- Billing registers: operations, tax code lists, GNRE revenues, fiscal
-- classifications, approximate-tax rates and payment terms.

create table AFVC0901 (
  COD_OP varchar(5) not null,
  COD_NATUREZA varchar(5),
  DESC_OP_NF varchar(35),
  DESC_NATUREZA varchar(60),
  TIPO_OP varchar(1),
  OFTIPOOUTRO varchar(1),
  ASSUME_ICMS_SN varchar(1),
  ICMS numeric(18,4),
  CTA_CONTABIL integer,
  PCCODIGOCONTRAPARTIDA integer,
  SERVICO varchar(1),
  COD_TRIB varchar(3),
  PERC_CALC numeric(18,4),
  BASE_CALC_IPI varchar(1),
  OFORIGEM varchar(1),
  OFENQUADRAICMS varchar(1),
  OFENQUADRAICMSRED varchar(1),
  OFENQUADRAIPI varchar(1),
  OFCSTIPI varchar(2),
  OFCSTPIS varchar(2),
  OFCSTCOFINS varchar(2),
  OFNATBCCRED varchar(2),
  OFPIS numeric(18,4),
  OFCOFINS numeric(18,4),
  OFIRRF numeric(18,4),
  OFCSLL numeric(18,4),
  OFISSQN numeric(18,4),
  OFCALCPIS varchar(1),
  OFCALCCOFINS varchar(1),
  OFCALCPISBASE varchar(1),
  OFCALCCOFINSBASE varchar(1),
  OFCALCIRRF varchar(1),
  OFCALCINSS varchar(1),
  OFCALCCSLL varchar(1),
  OFCALCISSQN varchar(1),
  OFSRVPIS varchar(1),
  OFSRVCOFINS varchar(1),
  OFPERCPISDESQNAOCUMULATIVO numeric(18,4),
  OFPERCCOFINSDESQNAOCUMULATIVO numeric(18,4),
  OFSOMARFRETE varchar(1),
  OFIPIFRETE varchar(1),
  OFIPIDESCONTO varchar(1),
  OFICMSOUTROS varchar(1),
  OFICMSFRETE varchar(1),
  OFICMSDESCONTO varchar(1),
  OFICMSSEGURO varchar(1),
  OFGIAID varchar(1),
  OFGIAOUTRAS integer,
  OFGIASOMAIPIEXCLUIDAS varchar(1),
  OFGIASOMASTEXCLUIDAS varchar(1),
  OFGIASOMAFRETEEXCLUIDAS varchar(1),
  OFGIASOMADESPESASSEXCLUIDAS varchar(1),
  OFGIASOMAVALORCONTABIL varchar(1),
  OFGIASOMASEGUROEXCLUIDAS varchar(1),
  OFNAOCONTRIBUINTEIPI varchar(1),
  OFCODIGOANEXONACIONAL varchar(2),
  OFICMSDIFERENCIAL numeric(18,4),
  OFOBSSPED varchar(400),
  OFCTBHISTORICOPADRAO varchar(400),
  constraint PK_AFVC0901 primary key (COD_OP)
);

create table AFVC09IG (
  IGID varchar(10),
  IGTAGCODIGO varchar(20),
  IGTAGDESCRICAO varchar(200),
  IGDESCCOD varchar(200),
  IGCODIGO varchar(20),
  IGGRUPOCST varchar(10),
  IGCODIGOPAI varchar(20)
);
create index IX_AFVC09IG_ID on AFVC09IG (IGID, IGGRUPOCST);

create table AFVC10GNRE (
  RECODIGO integer not null,
  REUFDESTINO varchar(2),
  REID varchar(1),
  RECODIGORECEITA varchar(20),
  REDESCRICAORECEITA varchar(100),
  REDETALHERECEITA varchar(20),
  REDESCRICAODETALHE varchar(100),
  REPRODUTORECEITA varchar(20),
  REDESCRICAOPRODUTO varchar(100),
  RECONVENIO varchar(30),
  RECODOR varchar(30),
  RECAMPOEXTRA varchar(50),
  constraint PK_AFVC10GNRE primary key (RECODIGO)
);
create descending index IXD_AFVC10GNRE_CODIGO on AFVC10GNRE (RECODIGO);

create table AFVC12RECGNRE (
  RECODIGO integer not null,
  -- code of a fiscal classification (AFVC1201.CODIGO)
  RECODIGO_CF integer,
  REESTADO varchar(2),
  RECONVENIO varchar(30),
  constraint PK_AFVC12RECGNRE primary key (RECODIGO)
);
create descending index IXD_AFVC12RECGNRE_CODIGO on AFVC12RECGNRE (RECODIGO);

create table AFVC1201 (
  CODIGO integer not null,
  NUMERO_CF varchar(11),
  DESCRICAO_CF varchar(40),
  FLPIS numeric(18,4),
  FLCOFINS numeric(18,4),
  FLLEGENDA varchar(10),
  FLLEGENDATEXTO varchar(200),
  FLIPICOMPRA numeric(18,4),
  FLCSTPIS varchar(2),
  FLCSTCOFINS varchar(2),
  NCNTCODIGO integer,
  FLALIQIMPOSTONAC numeric(18,4),
  FLALIQIMPOSTOIMP numeric(18,4),
  FLINCIDENCIAPREV varchar(1),
  FLPERCINCIDENCIAPREV numeric(18,4),
  FLDESCNCM varchar(200),
  FLNVE varchar(6),
  FLEXTIPI varchar(3),
  FLCONVENIO varchar(30),
  constraint PK_AFVC1201 primary key (CODIGO)
);

create table AFVC1201IBPT (
  IBPTCODIGO integer not null,
  IBPTFILIAL varchar(2),
  IBPTUF varchar(2),
  IBPTCLASSIFICACAO varchar(11),
  IBPTNACIONAL numeric(18,4),
  IBPTIMPORTADO numeric(18,4),
  IBPTESTADUAL numeric(18,4),
  IBPTMUNICIPAL numeric(18,4),
  IBPTVERSAO varchar(20),
  constraint PK_AFVC1201IBPT primary key (IBPTCODIGO)
);
create descending index IXD_AFVC1201IBPT_CODIGO on AFVC1201IBPT (IBPTCODIGO);
create index IX_AFVC1201IBPT_NCM on AFVC1201IBPT (IBPTFILIAL, IBPTUF, IBPTCLASSIFICACAO);

create table AFVT0101 (
  CODIGO varchar(2) not null,
  DESCRICAO varchar(30),
  QUANTAS_VEZES integer,
  DIA__INICIAL varchar(3),
  DIA_VARIAVEIL varchar(3),
  DIAS_3_MENSALIDADE varchar(3),
  DESCONTO numeric(18,4),
  ACRESCIMO numeric(18,4),
  TP_FATURAMENTO varchar(1),
  VALOR_MINIMO numeric(18,4),
  OBSERVACAO_DA_TABELA varchar(200),
  constraint PK_AFVT0101 primary key (CODIGO)
);

commit;
