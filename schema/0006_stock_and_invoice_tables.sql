-- Stock and invoices (products, groups, places, monophasic codes, invoice
-- headers and items, GNRE guides, electronic-invoice events) and transport
-- documents. The conversion writes FMCODIGO and LCRECODIGO back into invoices.

create table ACEC1101 (
  CODIGO varchar(11) not null,
  DESCRICAO varchar(120),
  COM_FAB_S_FS varchar(1),
  PRORIGEMFISCAL varchar(1),
  UNIDADE_MEDIDA varchar(4),
  AUX2 varchar(3),
  AIQ_IPI numeric(18,4),
  PERCENTUAL_ICMS numeric(18,4),
  CLASSIFICACAO_FISCAL integer,
  GRUPO varchar(3),
  PRINVENTARIO varchar(1),
  constraint PK_ACEC1101 primary key (CODIGO)
);

create table ACEC11BL (
  BLDATA date,
  BLCODIGOPRODUTO varchar(11)
);
create index IX_ACEC11BL_PRODUTO on ACEC11BL (BLCODIGOPRODUTO, BLDATA);

create table ACEC11IN (
  INCODIGO integer not null,
  FOCODIGO varchar(5),
  INCONTATO varchar(50),
  INASSUNTO varchar(100),
  INTEXTO varchar(200),
  constraint PK_ACEC11IN primary key (INCODIGO)
);

create table ACEC1201 (
  CODIGO varchar(3) not null,
  DESCRICAO varchar(30),
  CODFORNECEDOR varchar(5),
  DESCONTO numeric(18,4),
  COMISSAO numeric(18,4),
  GRINVENTARIO varchar(1),
  constraint PK_ACEC1201 primary key (CODIGO)
);

create table ACEC1301 (
  CODIGO varchar(3) not null,
  DESCRICAO varchar(30),
  TIPO varchar(1),
  MARCA varchar(30),
  KG_POR_VOLUME_EMBALAGEM numeric(18,6),
  MULTIPLICA_OU_DIVIDE varchar(1),
  DESCONTO_NA_COLECAO numeric(18,4),
  constraint PK_ACEC1301 primary key (CODIGO)
);

create table ACEC1401 (
  CODIGO varchar(3) not null,
  DESCRICAO varchar(30),
  constraint PK_ACEC1401 primary key (CODIGO)
);

create table ACEC16NCNT (
  NCNTCODIGO integer not null,
  NCNTCODIGOSPED varchar(10),
  NCNTDESCRICAO varchar(200),
  NCNTNCM varchar(11),
  NCNTNCMEX varchar(3),
  FLNUMEROCFISCAL varchar(11),
  NCNTALQPIS numeric(18,4),
  NCNTALQCOFINS numeric(18,4),
  constraint PK_ACEC16NCNT primary key (NCNTCODIGO)
);
create descending index IXD_ACEC16NCNT_CODIGO on ACEC16NCNT (NCNTCODIGO);

create table ACEM1401 (
  DOCUMENTO varchar(6) not null,
  COD_CLI varchar(5) not null,
  SERIE_DOC varchar(2) not null,
  OPERACAO_DOC varchar(5) not null,
  LOCAL_DOC varchar(2) not null,
  DATA date,
  DATA_SAIDA date,
  ENTRADA_SAIDA varchar(1),
  OPERACAOP varchar(2),
  ESPECIE varchar(3),
  TAB_VENC varchar(2),
  TOTAL_DOC numeric(18,4),
  TOTAL_PRODUTOS numeric(18,4),
  TOTAL_ICMS numeric(18,4),
  TOTAL_IPI numeric(18,4),
  BCI numeric(18,4),
  RBCIIPI numeric(18,4),
  SUBST_TRIB numeric(18,4),
  ICMS_SUBST numeric(18,4),
  FRETE numeric(18,4),
  FRETE1_2 varchar(1),
  VALOR_SEGURO numeric(18,4),
  DESPESAS numeric(18,4),
  DESCONTO_GERAL numeric(18,4),
  OBSERVACAO_NF varchar(500),
  MEVALORSERVICO numeric(18,4),
  METOTALISSQN numeric(18,4),
  MEVALORPIS numeric(18,4),
  MEVALORCOFINS numeric(18,4),
  MEIPIISENTO numeric(18,4),
  MEIPIOUTRO numeric(18,4),
  MEICMSISENTO numeric(18,4),
  MEICMSOUTRO numeric(18,4),
  MEICMSCREDITOVALOR numeric(18,4),
  MEICMSCREDITOPERC numeric(18,4),
  MEVALORTOTALDESCONTO numeric(18,4),
  MEFRETEINCLUSO varchar(1),
  MECALCULOAUTOMATICO varchar(1),
  MEMODELO varchar(2),
  MEMODO varchar(1),
  MEDENEGADO varchar(1),
  MENOTAAVULSA varchar(1),
  MECAIXA integer,
  MENFEDOCUMENTO varchar(60),
  MENFEIDNOTA varchar(44),
  MENFEIDNOTAREFERENTE varchar(44),
  MENFESERIE varchar(3),
  MEINDNATFRT varchar(1),
  METIPOCTE varchar(1),
  MEDOCARRECREFCODDA varchar(1),
  MEDOCARRECREFUF varchar(2),
  MEDOCARRECREFNUMDA varchar(100),
  MEDOCARRECREFCODAUT varchar(100),
  MEDOCARRECREFVLDA numeric(18,4),
  MEDOCARRECREFDTVCTO date,
  MEDOCARRECREFDTPAGT date,
  MERETECFMODELO varchar(10),
  MERETECFNUMERO varchar(10),
  MERETECFNUMEROCOO varchar(10),
  MEVALORICMSUFDEST numeric(18,4),
  MEVALORICMSUFREMET numeric(18,4),
  MEVALORFCPICMS numeric(18,4),
  MEIMPNUMERODI varchar(10),
  RCCODIGOINIPREST varchar(4),
  RCCODIGOFIMPREST varchar(4),
  MEVALORFCPST numeric(18,4),
  MEBASEFCPST numeric(18,4),
  LCRECODIGO integer,
  constraint PK_ACEM1401 primary key (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC)
);
create index IX_ACEM1401_DATA on ACEM1401 (DATA, LOCAL_DOC);

create table ACEM14IT (
  DOCUMENTO varchar(6) not null,
  COD_CLI varchar(5) not null,
  SERIE varchar(2) not null,
  COD_OP varchar(5) not null,
  MELOCAL varchar(2) not null,
  SEQUENCIA integer not null,
  DATA date,
  HORAMOVIMENTO time,
  BAIXA varchar(1),
  OBSERVACAO_PRODUTO varchar(60),
  CODIGOPRODUTO varchar(11),
  DESCRICAOPRODUTO varchar(120),
  UNIDADE_MEDIDA varchar(4),
  QUNATIDADEPRODUTO numeric(18,6),
  VALOR_UNITARIOPRODUTO numeric(18,6),
  VALOR_TOTAL_UNIT numeric(18,4),
  DESCONTOPRODUTO numeric(18,4),
  ICMS_ITEM numeric(18,4),
  IPI_ITEM numeric(18,4),
  TOTAL_IPI_ITEM numeric(18,4),
  ISSQN_ITEM numeric(18,4),
  MEITCFOP varchar(5),
  MEITVALORBRUTOITEM numeric(18,4),
  MEITVALORBRUTOSERVICO numeric(18,4),
  MEITVALORDESCONTO numeric(18,4),
  MEITDESCONTORATEADO numeric(18,4),
  MEITFRETERATEADO numeric(18,4),
  MEITSEGURORATEADO numeric(18,4),
  MEITDESPESASRATEADO numeric(18,4),
  MEITBASEICMS numeric(18,4),
  MEITVALORICMS numeric(18,4),
  MEITICMSVALORREDUCAO numeric(18,4),
  MEITICMSPERCDIF numeric(18,4),
  MEITICMSVALOROP numeric(18,4),
  MEITICMSVALORDIF numeric(18,4),
  MEITBASESUBST numeric(18,4),
  MEITVALORSUBST numeric(18,4),
  MEITICMSSUBST numeric(18,4),
  MEITFEBASESUBST numeric(18,4),
  MEITFEICMSSUBST numeric(18,4),
  MEITBASEIPI numeric(18,4),
  MEITBASEPIS numeric(18,4),
  MEITPISALIQ numeric(18,4),
  MEITPIS numeric(18,4),
  MEITBASECOFINS numeric(18,4),
  MEITCOFINSALIQ numeric(18,4),
  MEITCOFINS numeric(18,4),
  MEITBASEIRRF numeric(18,4),
  MEITIRSUB numeric(18,4),
  MEITIR numeric(18,4),
  MEITBASEINSS numeric(18,4),
  MEITINSSSUB numeric(18,4),
  MEITBASEISSQN numeric(18,4),
  MEITVALORISSQN numeric(18,4),
  MEITCSLL numeric(18,4),
  MEITIMPIMPOSTO numeric(18,4),
  MEITPCOMEDIO numeric(18,6),
  MEITCUSTOMEDIO numeric(18,6),
  MEITCMV numeric(18,4),
  MEITOPCAOMANUAL varchar(1),
  MEITQUANTIDADEIMPRESSA numeric(18,6),
  MEITREFERENCIACLCODIGO varchar(5),
  MEITREFERENCIADOCUMENTO varchar(6),
  MEITREFERENCIALOCAL varchar(2),
  MEITREFERENCIAOFCODIGO varchar(5),
  MEITREFERENCIASEQUENCIA integer,
  MEITREFERENCIASERIE varchar(2),
  MEITCHAVEREFERENTE varchar(44),
  MEITVALORICMSUFDEST numeric(18,4),
  MEITVALORICMSUFREMET numeric(18,4),
  MEITVALORICMSFCPDEST numeric(18,4),
  MEITALIQICMSUFDEST numeric(18,4),
  MEITALIQFCPICMSUFDEST numeric(18,4),
  MEITBASEFCPST numeric(18,4),
  MEITPERCFCPST numeric(18,4),
  MEITVALORFCPST numeric(18,4),
  FMCODIGO integer,
  LCRECODIGO integer,
  constraint PK_ACEM14IT primary key (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA)
);
create index IX_ACEM14IT_FMCODIGO on ACEM14IT (FMCODIGO);

create table ACEM14GNRE (
  GNRESEQUENCIA integer not null,
  MEDOCUMENTO varchar(6),
  MESERIE varchar(2),
  MEFILIAL varchar(2),
  CLCODIGO varchar(5),
  OFCODIGO varchar(5),
  GNRECODIGORECEITA varchar(20),
  GNREUFFAVORECIDA varchar(2),
  GNRENUMERODOCORIGEM varchar(20),
  GNREPERIODOREFERENCIA varchar(7),
  GNREVALORPRINCIPAL numeric(18,4),
  GNREVALORJUROS numeric(18,4),
  GNREVALORMULTA numeric(18,4),
  GNREVALORTOTAL numeric(18,4),
  GNREINFCPL varchar(500),
  GNREDATAVALIDADE date,
  GNREXML blob sub_type text,
  GNRECANCELADA varchar(1),
  constraint PK_ACEM14GNRE primary key (GNRESEQUENCIA)
);
create index IX_ACEM14GNRE_DOC on ACEM14GNRE (MEDOCUMENTO, CLCODIGO, MESERIE, OFCODIGO, MEFILIAL);

create table ACEM14NE (
  MEDOCUMENTO varchar(6),
  MESERIE varchar(2),
  MEFILIAL varchar(2),
  CLCODIGO varchar(5),
  OFCODIGO varchar(5),
  NEDATA date,
  NECODIGOMOTIVO integer,
  NEMOTIVO varchar(255),
  NEAUTORIZADO varchar(1)
);
create index IX_ACEM14NE_DOC on ACEM14NE (MEDOCUMENTO, CLCODIGO, MESERIE, OFCODIGO, MEFILIAL);

create table ACVC03TC (
  TCNUMERO varchar(6),
  TCSERIE varchar(3),
  TCMODELO varchar(2),
  TCFILIAL varchar(2),
  OFCODIGO varchar(5),
  CLEXPEDIDOR varchar(5),
  CLCODIGOREMETENTE varchar(5),
  CLCODIGODESTINATARIO varchar(5),
  TCREMCODIGO varchar(5),
  FOCODIGOTRANSPORTADORA varchar(5),
  TCPLACA varchar(8),
  TCDATARECEBIMENTO timestamp,
  TCCTECHAVE varchar(44),
  TCTPCTE varchar(1),
  TCINDNATFRT varchar(1),
  TCANULADO varchar(1),
  TCCTESTATUS varchar(100),
  TCVPRESTVTPREST numeric(18,4),
  TCVPRESTVREC numeric(18,4),
  TCVALORFRETE numeric(18,4),
  TCMODALIDADE varchar(1),
  PRCODIGOPREDOMINANTE varchar(11),
  TCICMSBASECALCULO numeric(18,4),
  TCICMSVALOR numeric(18,4)
);
create index IX_ACVC03TC_DATA on ACVC03TC (TCFILIAL, TCDATARECEBIMENTO);
create index IX_ACVC03TC_DOC on ACVC03TC (TCNUMERO, TCSERIE, TCMODELO);

commit;
