-- Fiscal books: book lines, documents and items, CFOP, messages, taxes, tax
-- assessments, EPP guides, DCTF, withholdings, book terms and carried balances.

create generator GEN_FMITCODIGO;
-- Book-line codes. Every writer of ALFM2001 draws CODIGO from here, so codes
-- never collide between writers or users.
create generator GEN_FMCODIGO;

-- Fiscal-book lines: one per document, CFOP and rate; IAUX2 is the company.
-- DATA_* hold date and time.
create table ALFM2001 (
  CODIGO integer not null,
  FMNFCODIGO integer,
  FMAGRUPA integer,
  FILIAL varchar(2),
  OPERACAO varchar(5),
  EMITENTE varchar(5),
  CODIGO_FISCAL varchar(5),
  SERIE varchar(2),
  NUMERO_DOCUMENTO varchar(6),
  DATA_MOV_ENT timestamp,
  DATA_DOC_FIS timestamp,
  TIPO_MOVIMENTO_ESC varchar(1),
  FMCANCELADO varchar(1),
  VALOR_CONTABIL numeric(18,4),
  BASE_CALCULO numeric(18,4),
  ALIQ_ICMS numeric(18,4),
  VL_ICMS numeric(18,4),
  VL_ISENTO numeric(18,4),
  VL_OUTRAS numeric(18,4),
  BASE_CALCULO_IPI numeric(18,4),
  ALIQ_IPI numeric(18,4),
  VALOR_IPI numeric(18,4),
  FMIPIVALOROBS numeric(18,4),
  ISENTO_IPI numeric(18,4),
  OUTRAS_IPI numeric(18,4),
  ESTADO varchar(2),
  A_NF varchar(6),
  AUX1 varchar(5),
  AUX2 numeric(18,4),
  RBASE_SUBSTITUICAO numeric(18,4),
  RICMS_SUBSTITUICAO numeric(18,4),
  RAUX1 numeric(18,4),
  IAUX2 integer,
  SAUX3 varchar(400),
  CODIGO_MSG varchar(3),
  CODIGO_CONTABIL integer,
  LCSEQUENCIA integer,
  FMHISTORICOISS varchar(200),
  FMHISTORICO varchar(400),
  HCCODIGO integer,
  CRCODIGO varchar(6),
  ESPECIE varchar(3),
  FMICMSDIFERENCIAL numeric(18,4),
  FMOBSERVACAO varchar(500),
  FMNFEDOCUMENTO varchar(10),
  FMFRETE varchar(2),
  FMNFESERIE varchar(3),
  FMMODELO varchar(2),
  FMPISALIQ numeric(18,4),
  FMPISBC numeric(18,4),
  FMPISVLR numeric(18,4),
  FMCOFINSALIQ numeric(18,4),
  FMCOFINSBC numeric(18,4),
  FMCOFINSVLR numeric(18,4),
  FMINDNATFRT varchar(1),
  FMCSTICMS varchar(3),
  GIAVALORAJUSTES numeric(18,4),
  GIAVALOROUTRAS numeric(18,4),
  FMVALORICMSUFDEST numeric(18,4),
  FMVALORICMSUFREMET numeric(18,4),
  FMVALORFCPICMS numeric(18,4),
  FMVALORFCPST numeric(18,4),
  FMBASEFCPST numeric(18,4),
  FMOBSSPED varchar(400),
  OFCODIGOITEM varchar(5),
  constraint PK_ALFM2001 primary key (CODIGO)
);
create descending index IXD_ALFM2001_CODIGO on ALFM2001 (CODIGO);
create index IX_ALFM2001_DATA on ALFM2001 (IAUX2, DATA_MOV_ENT);
create index IX_ALFM2001_DOCUMENTO on ALFM2001 (NUMERO_DOCUMENTO, EMITENTE, SERIE, OPERACAO, FILIAL);
create index IX_ALFM2001_NF on ALFM2001 (FMNFCODIGO, FMAGRUPA);
create index IX_ALFM2001_LC on ALFM2001 (LCSEQUENCIA);

-- Book documents; the code comes from GEN_FMITCODIGO, shared with the items.
create table ALFM20NF (
  FMNFCODIGO integer not null,
  MEDOCUMENTO varchar(6),
  MEEMITENTE varchar(5),
  MESERIE varchar(2),
  MEOPERACAO varchar(5),
  MELOCAL varchar(2),
  FMNFAPURACAO varchar(1),
  FMNFCODSITUACAO varchar(2),
  FMNFCHAVENFE varchar(44),
  FMNFESPECIE varchar(3),
  FMNFTOTALDOCUMENTO numeric(18,4),
  FMNFTOTALDESCONTO numeric(18,4),
  FMNFVALORMERCADORIAS numeric(18,4),
  FMNFINDPAGAMENTO varchar(1),
  FMNFINDFRETE varchar(1),
  FMNFVALORFRETE numeric(18,4),
  FMNFVALORSEGURO numeric(18,4),
  FMNFVALOROUTRAS numeric(18,4),
  FMNFCANCELADO varchar(1),
  FMNFSERVICO varchar(1),
  FMNFINDEMITENTE varchar(1),
  FMNFINDOPERACAO varchar(1),
  FMNFMODELO varchar(2),
  FMNFDATADOCUMENTO timestamp,
  FMNFDATAMOVIMENTO timestamp,
  FMNFCAIXA integer,
  MENFEDOCUMENTO varchar(60),
  FMNFNFEIDNOTAREFERENTE varchar(44),
  FMNFINDNATFRT varchar(1),
  FMNFDOCARRECREFCODDA varchar(1),
  FMNFDOCARRECREFUF varchar(2),
  FMNFDOCARRECREFNUMDA varchar(100),
  FMNFDOCARRECREFCODAUT varchar(100),
  FMNFDOCARRECREFVLDA numeric(18,4),
  FMNFDOCARRECREFDTVCTO timestamp,
  FMNFDOCARRECREFDTPAGT timestamp,
  FMNFESERIE varchar(3),
  FMNFTIPOCTE varchar(1),
  FMNFRETECFMODELO varchar(10),
  FMNFRETECFNUMERO varchar(10),
  FMNFRETECFNUMEROCOO varchar(10),
  FMNFVALORICMSUFDEST numeric(18,4),
  FMNFVALORICMSUFREMET numeric(18,4),
  FMNFVALORFCPICMS numeric(18,4),
  FMNFIMPNUMERODI varchar(10),
  RCCODIGOINIPREST varchar(4),
  RCCODIGOFIMPREST varchar(4),
  FMNFVALORFCPST numeric(18,4),
  FMNFBASEFCPST numeric(18,4),
  FMNFICMSBASE numeric(18,4),
  FMNFICMSVALOR numeric(18,4),
  FMNFICMSSTBASE numeric(18,4),
  FMNFICMSSTVALOR numeric(18,4),
  FMNFIPIVALOR numeric(18,4),
  FMNFPISBASE numeric(18,4),
  FMNFPISVALOR numeric(18,4),
  FMNFPISVALORRET numeric(18,4),
  FMNFCOFINSBASE numeric(18,4),
  FMNFCOFINSVALOR numeric(18,4),
  FMNFCOFINSVALORRET numeric(18,4),
  FMNFISSVALOR numeric(18,4),
  constraint PK_ALFM20NF primary key (FMNFCODIGO)
);
create index IX_ALFM20NF_ORIGEM on ALFM20NF (MEDOCUMENTO, MEEMITENTE, MESERIE, MEOPERACAO, MELOCAL);
create index IX_ALFM20NF_DATA on ALFM20NF (FMNFDATAMOVIMENTO);

create table ALFM20IT (
  FMITCODIGO integer not null,
  FMNFCODIGO integer,
  FMAGRUPA integer,
  MEITSEQUENCIA integer,
  MEITCFOP varchar(5),
  PRCODIGO varchar(11),
  FMITUNIDADE varchar(4),
  FMITINDMOVIMENTO varchar(1),
  FMITCFOP varchar(5),
  FMITQUANTIDADE numeric(18,6),
  FMITVALORMERCADORIAS numeric(18,4),
  FMITVALORSERVICOS numeric(18,4),
  FMITVALORDESCONTO numeric(18,4),
  FMITVALORCONTABIL numeric(18,4),
  FMITICMSBASE numeric(18,4),
  FMITICMSALIQUOTA numeric(18,4),
  FMITICMSVALOR numeric(18,4),
  FMITICMSISENTO numeric(18,4),
  FMITICMSOUTRAS numeric(18,4),
  FMITICMSSTBASE numeric(18,4),
  FMITICMSSTVALOR numeric(18,4),
  FMITIPIBASE numeric(18,4),
  FMITIPIALIQUOTA numeric(18,4),
  FMITIPIVALOR numeric(18,4),
  FMITIPIVALOROBS numeric(18,4),
  FMITIPIISENTO numeric(18,4),
  FMITIPIOUTRAS numeric(18,4),
  FMITPISBASE numeric(18,4),
  FMITPISALIQUOTA numeric(18,4),
  FMITPISVALOR numeric(18,4),
  FMITCOFINSBASE numeric(18,4),
  FMITCOFINSALIQUOTA numeric(18,4),
  FMITCOFINSVALOR numeric(18,4),
  FMITCSTICMS varchar(3),
  FMITCSTIPI varchar(2),
  FMITCSTPIS varchar(2),
  FMITCSTCOFINS varchar(2),
  FMITNATBCCREDITO varchar(2),
  FMITINDORIGCREDITO varchar(1),
  FMITCONTACONTABIL integer,
  FMITBASEIRRF numeric(18,4),
  FMITVALORIRRF numeric(18,4),
  FMITBASEINSS numeric(18,4),
  FMITVALORINSS numeric(18,4),
  FMITBASEISSQN numeric(18,4),
  FMITVALORISSQN numeric(18,4),
  FMITCANCELADO varchar(1),
  FMITCUSTOMEDIO numeric(18,6),
  FMITICMSPERCDIF numeric(18,4),
  FMITICMSVALOROP numeric(18,4),
  FMITICMSVALORDIF numeric(18,4),
  FMITREFCOD_CLI varchar(5),
  FMITREFDOCUMENTO varchar(6),
  FMITREFMELOCAL varchar(2),
  FMITREFCOD_OP varchar(5),
  FMITREFSERIE varchar(2),
  FMITREFSEQUENCIA integer,
  FMITCHAVEREFERENTE varchar(44),
  FMITIRBASE numeric(18,4),
  FMITIRALIQUOTA numeric(18,4),
  FMITIRVALOR numeric(18,4),
  FMITCSLLBASE numeric(18,4),
  FMITCSLLALIQUOTA numeric(18,4),
  FMITCSLLVALOR numeric(18,4),
  FMITVALORCONTABILGERENCIAL numeric(18,4),
  FMITGIAVALORAJUSTES numeric(18,4),
  FMITGIAVALOROUTRAS numeric(18,4),
  FMITVALORICMSUFDEST numeric(18,4),
  FMITVALORICMSUFREMET numeric(18,4),
  FMITVALORICMSFCPDEST numeric(18,4),
  FMITALIQICMSUFDEST numeric(18,4),
  FMITALIQFCPICMSUFDEST numeric(18,4),
  FMITBASEFCPST numeric(18,4),
  FMITPERCFCPST numeric(18,4),
  FMITVALORFCPST numeric(18,4),
  FMITCUSTOCONSIDERADO numeric(18,4),
  FMITICMSSTALIQUOTA numeric(18,4),
  FMCODIGO integer,
  constraint PK_ALFM20IT primary key (FMITCODIGO)
);
create index IX_ALFM20IT_NF on ALFM20IT (FMNFCODIGO, FMAGRUPA);
create index IX_ALFM20IT_FMCODIGO on ALFM20IT (FMCODIGO);

-- CFOP register; codes are five characters with leading zeros.
create table ALFC2101 (
  CODIGO_OPERACAO varchar(5) not null,
  ENTRADA_SAIDA varchar(1),
  DESCRICAO varchar(60),
  IPI numeric(18,4),
  ICMS numeric(18,4),
  ENQUADRAMENTO_IPI varchar(1),
  OUTRA_SOMAS_ICMS varchar(1),
  ECVALORCONTABIL varchar(1),
  constraint PK_ALFC2101 primary key (CODIGO_OPERACAO)
);

-- Messages; the code is the three-character one book lines carry in CODIGO_MSG.
create table ALFC2601 (
  CODIGO varchar(3) not null,
  DESCRICAO varchar(60),
  MENSAGEM_1 varchar(100),
  MENSAGEM_2 varchar(100),
  MENSAGEM_3 varchar(100),
  constraint PK_ALFC2601 primary key (CODIGO)
);

create table ALFC26EG (
  PACODIGO smallint not null,
  EGPERIODO date not null,
  EGCODIGO smallint not null,
  EFCODIGO smallint,
  EGLIVRO integer,
  EGPAGINA integer,
  EGMEDIAEMPREGADOS integer,
  EGNUMEROEMPREGADOS1 integer,
  EGNUMEROEMPREGADOS2 integer,
  EGNUMEROEMPREGADOS3 integer,
  EGNUMEROEMPREGADOS4 integer,
  EGSAIDASANOANTERIOR numeric(18,4),
  EGSAIDASMESREFERENCIA numeric(18,4),
  EGENTRADASCOMICMS numeric(18,4),
  EGENTRADASSEMICMS numeric(18,4),
  EGSAIDASCOMICMS numeric(18,4),
  EGSAIDASSEMICMS numeric(18,4),
  EGCREDITOPORENTRADA numeric(18,4),
  EGCREDITOPORENTRADAEXCLUIDA numeric(18,4),
  EGCREDITOCOMPENSADO numeric(18,4),
  EGCREDITOOUTROS numeric(18,4),
  EGDEBITOSAIDA numeric(18,4),
  EGDEBITORESP numeric(18,4),
  EGDEBITOOUTROS numeric(18,4),
  EGDEBITOVENC numeric(18,4),
  EGDEBITOPROP numeric(18,4),
  EGANTESCREDITOANTERIOR numeric(18,4),
  EGANTESATUALIZACAOMONETARIA numeric(18,4),
  EGANTESCREDITONAOCOMPENSADO numeric(18,4),
  EGANTESCREDITOTRANSPORTAR numeric(18,4),
  EGANTESDEVEDORICMS numeric(18,4),
  EGBENEFICIODECRETO numeric(18,4),
  EGBENEFICIODESCONTO numeric(18,4),
  EGBENEFICIOOUTROS numeric(18,4),
  EGAPOSDEVEDORICMS numeric(18,4),
  EGAPOSDEVEDORDIFERIDO numeric(18,4),
  EGAPOSATUALIZACAOMONETARIA numeric(18,4),
  EGAPOSICMSNAOCOMPENSADO numeric(18,4),
  EGAPOSICMSPROPRIO numeric(18,4),
  EGAPOSICMSSUBSTITUICAO numeric(18,4),
  EGFOLHASALARIO numeric(18,4),
  EGDESPESAMES numeric(18,4),
  EGRECEITABRUTA numeric(18,4),
  EGRECEITABRUTATOTAL numeric(18,4),
  EGPRESTACAOSERVICO numeric(18,4),
  EGSAIDAISENCAO numeric(18,4),
  EGSAIDAREDUCAO numeric(18,4),
  EGSAIDASUBSTITUICAO numeric(18,4),
  EGSAIDADIFERIDO numeric(18,4),
  EGDEBITOSUBSTITUICAO numeric(18,4),
  EGTOTALDEDUCAO numeric(18,4),
  EGRECEITATRIBUTAVEL numeric(18,4),
  EGICMSCALCULADO numeric(18,4),
  constraint PK_ALFC26EG primary key (EGCODIGO, EGPERIODO, PACODIGO)
);
create descending index IXD_ALFC26EG_CODIGO on ALFC26EG (EGCODIGO);
create index IX_ALFC26EG_PERIODO on ALFC26EG (PACODIGO, EGPERIODO);

create table ALFC29EF (
  EFCODIGO smallint not null,
  EFVALORINICIAL numeric(18,4),
  EFVALORFINAL numeric(18,4),
  EFDESCONTO numeric(18,4),
  EFFUNCIONARIO smallint,
  EFTIPO varchar(1),
  EFVALORDEDUCAO numeric(18,4),
  constraint PK_ALFC29EF primary key (EFCODIGO)
);

-- Taxes and fees. Read with "select *" and written out column by column: the
-- columns stay in this order.
create table ALFC30IM (
  IMCODIGO smallint not null,
  IMDESCRICAO varchar(30),
  IMVALORMAXIMO numeric(18,4),
  IMALIQUOTA numeric(18,4),
  FOCODIGO varchar(5),
  IMVENCIMENTOID varchar(1),
  IMAPURACAOID varchar(1),
  IMCODIGORECEITA varchar(50),
  CLCODIGO varchar(5),
  IMCODIGOIMPOSTO varchar(1),
  IMDIAVENCIMENTO integer,
  IMFILIAL varchar(2),
  IMNUMEROREF varchar(50),
  IMTIPOID varchar(1),
  constraint PK_ALFC30IM primary key (IMCODIGO)
);
create descending index IXD_ALFC30IM_CODIGO on ALFC30IM (IMCODIGO);

create table ALFM20AP (
  APCODIGO integer not null,
  APDATA_INICIO timestamp,
  APDATA_FIM timestamp,
  APFILIAL varchar(2),
  IMCODIGO integer,
  ASCODIGO integer,
  PGLOCAL varchar(2),
  LOCAL varchar(1),
  CODIGO_FORNECEDOR varchar(5),
  NUMERO_DOCUMENTO varchar(7),
  SEQUENCIA_DOCUMENTO varchar(2),
  constraint PK_ALFM20AP primary key (APCODIGO)
);
create index IX_ALFM20AP_PERIODO on ALFM20AP (APDATA_INICIO, APFILIAL);

create table ALFM20APIT (
  APITSEQUENCIA integer not null,
  APCODIGO integer not null,
  APITDESCRICAO varchar(200),
  APITVALOR_CREDITO numeric(18,4),
  APITVALOR_DEBITO numeric(18,4),
  APITIMPORTACAO_MOV_FISCAL varchar(1),
  constraint PK_ALFM20APIT primary key (APCODIGO, APITSEQUENCIA)
);
create descending index IXD_ALFM20APIT_SEQUENCIA on ALFM20APIT (APCODIGO, APITSEQUENCIA);

create table ALFM22ED (
  EDCODIGO integer not null,
  EDTIPO varchar(3),
  EDDATA date,
  EDSITUACAO varchar(1),
  EDGRUPO varchar(2),
  EDRECEITACODIGO varchar(6),
  EDPERIODO varchar(1),
  EDDATAAPURACAO date,
  EDCNPJDARF varchar(14),
  EDNUMREFERENCIA varchar(17),
  EDVALOR numeric(18,4),
  EDVALORMULTA numeric(18,4),
  EDVALORJUROS numeric(18,4),
  EDVALORDEBITOPAGO numeric(18,4),
  EDPAGOMAIOR varchar(12),
  EDFORMALIZA varchar(1),
  EDPERDCOMP varchar(24),
  EDMEDIDAJUDICIAL varchar(1),
  EDCIDADE varchar(50),
  EDUF varchar(2),
  EDTIPOCREDITO varchar(2),
  EDVALORCOMPENSACAO numeric(18,4),
  LCSEQUENCIA integer,
  PACODIGO smallint,
  constraint PK_ALFM22ED primary key (EDCODIGO)
);
create descending index IXD_ALFM22ED_CODIGO on ALFM22ED (EDCODIGO);
create index IX_ALFM22ED_DATA on ALFM22ED (PACODIGO, EDDATA);

-- Withholdings of a payable or receivable title.
create table ALFM40IC (
  ICCODIGO integer not null,
  PGEMITENTE varchar(5),
  PGDOCUMENTO varchar(7),
  PGLOCAL varchar(2),
  PGSEQUENCIA varchar(2),
  CREMITENTE varchar(5),
  CRDOCUMENTO varchar(7),
  CRLOCAL varchar(2),
  -- a title's instalment number: a whole number
  CRSEQUENCIA integer,
  IMCODIGO integer,
  ICBASECALCULO numeric(18,4),
  ICALIQUOTA numeric(18,4),
  ICVALOR numeric(18,4),
  ICCONTABILIZAR varchar(1),
  constraint PK_ALFM40IC primary key (ICCODIGO)
);
create descending index IXD_ALFM40IC_CODIGO on ALFM40IC (ICCODIGO);
create index IX_ALFM40IC_PAGAR on ALFM40IC (PGEMITENTE, PGDOCUMENTO, PGLOCAL, PGSEQUENCIA);
create index IX_ALFM40IC_RECEBER on ALFM40IC (CREMITENTE, CRDOCUMENTO, CRLOCAL, CRSEQUENCIA);

-- Book terms ("T") and rows of other kinds; codes are the highest of every kind
-- plus one, so integer rather than 16-bit.
create table AUGC39CI (
  CICODIGO integer not null,
  CLCODIGO varchar(5),
  CIFILIAL varchar(2),
  CITIPO varchar(1),
  CIDOCUMENTO varchar(6),
  CISERIE varchar(2),
  CIDATA timestamp,
  CIOBSERVACAO blob sub_type text,
  CICODIGOCORRECAO varchar(100),
  constraint PK_AUGC39CI primary key (CICODIGO)
);
create descending index IXD_AUGC39CI_CODIGO on AUGC39CI (CICODIGO);

-- Carried tax balances per period and branch; the newest row of a pair wins,
-- so the pair is not unique. SLTROBS grows by one text per filling run.
create table AUGC80SPSLTR (
  SLTRCODIGO integer not null,
  SLTRPERIODO varchar(6),
  SLTRLOCAL varchar(2),
  SLTRICMSDEBITO numeric(18,4),
  SLTRICMSCREDITO numeric(18,4),
  SLTRICMSSALDO numeric(18,4),
  SLTRICMSSALDOANT numeric(18,4),
  SLTRICMSOUTROSCRED numeric(18,4),
  SLTRICMSOUTROSDEB numeric(18,4),
  SLTRIPIDEBITO numeric(18,4),
  SLTRIPICREDITO numeric(18,4),
  SLTRIPISALDO numeric(18,4),
  SLTRIPISALDOANT numeric(18,4),
  SLTRIPIOUTROSCRED numeric(18,4),
  SLTRIPIOUTROSDEB numeric(18,4),
  SLTRPISDEBITO numeric(18,4),
  SLTRPISCREDITO numeric(18,4),
  SLTRPISSALDO numeric(18,4),
  SLTRPISSALDOANT numeric(18,4),
  SLTRPISOUTROSCRED numeric(18,4),
  SLTRPISOUTROSDEB numeric(18,4),
  SLTRCOFINSDEBITO numeric(18,4),
  SLTRCOFINSCREDITO numeric(18,4),
  SLTRCOFINSSALDO numeric(18,4),
  SLTRCOFINSSALDOANT numeric(18,4),
  SLTRCOFINSOUTROSCRED numeric(18,4),
  SLTRCOFINSOUTROSDEB numeric(18,4),
  SLTRDATAINC timestamp,
  SLTROBS blob sub_type text,
  constraint PK_AUGC80SPSLTR primary key (SLTRCODIGO)
);
create descending index IXD_AUGC80SPSLTR_CODIGO on AUGC80SPSLTR (SLTRCODIGO);
create index IX_AUGC80SPSLTR_PERIODO on AUGC80SPSLTR (SLTRPERIODO, SLTRLOCAL);

commit;
