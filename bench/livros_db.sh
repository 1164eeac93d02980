#!/usr/bin/env bash
# The year (2024) of one company the book registers' benchmarks run over:
# 80,000 documents (a third entries) in 4 branches, each with 3 book lines
# (240,000, over 40 CFOPs and 27 states) and 6 items (480,000); one in 50
# cancelled, one in 250 denied with its event; 500 customers and suppliers;
# fixed values, no random draw. Sourced from the repository's root: builds
# bench_livros, then build_livros_db makes the database.
runs_default=5
source bench/setup.sh bench_livros

build_livros_db() {  # db
  build_schema_db "$1"
  isql-fb -q -ch UTF8 -user SYSDBA "$1" <<'SQL'
set term ^ ;
execute block as declare i integer = 0; declare j integer; declare k integer; declare cod integer;
  declare doc varchar(6); declare op varchar(1); declare parc varchar(5); declare dt date; declare v numeric(18,4);
  declare cfop varchar(5); declare uf varchar(2); declare canc varchar(1); declare sit varchar(2);
  declare ufs varchar(54) = 'ACALAPAMBACEDFESGOMAMTMSMGPAPBPRPEPIRJRNRSRORRSCSPSETO'; begin
  while (i < 500) do begin
    update or insert into AUGC0301 (CODIGO_CLIENTE, NOME, ESTADO) values (lpad(:i + 1, 5, '0'), 'Cliente ' || :i, 'SC')
      matching (CODIGO_CLIENTE);
    update or insert into AUGC0501 (FCOD, FNOME, FUF) values (lpad(:i + 1, 5, '0'), 'Fornecedor ' || :i, 'SP')
      matching (FCOD);
    i = i + 1;
  end
  -- 40 CFOPs, each its own operation: 20 of entries, 20 of exits.
  i = 0;
  while (i < 20) do begin
    cfop = iif(:i < 10, '011', '021') || lpad(mod(:i, 10), 2, '0');
    update or insert into AFVC0901 (COD_OP, COD_NATUREZA, TIPO_OP, DESC_NATUREZA)
      values (substring(:cfop from 2), :cfop, '5', 'Compra ' || :cfop) matching (COD_OP);
    cfop = iif(:i < 10, '051', '061') || lpad(mod(:i, 10), 2, '0');
    update or insert into AFVC0901 (COD_OP, COD_NATUREZA, TIPO_OP, DESC_NATUREZA)
      values (substring(:cfop from 2), :cfop, '1', 'Venda ' || :cfop) matching (COD_OP);
    i = i + 1;
  end
  i = 0;
  while (i < 80000) do begin
    cod = gen_id(GEN_FMITCODIGO, 1);
    doc = lpad(mod(:i, 999999) + 1, 6, '0');
    op = iif(mod(:i, 3) = 0, 'E', 'S');
    parc = lpad(mod(:i, 500) + 1, 5, '0');
    dt = dateadd(mod(:i, 366) day to date '2024-01-01');
    uf = substring(:ufs from mod(:i, 27) * 2 + 1 for 2);
    canc = iif(mod(:i, 50) = 7, 'S', 'N');
    sit = iif(mod(:i, 250) = 11, '04', '00');
    v = mod(:i, 9000) + 0.55;
    insert into ALFM20NF (FMNFCODIGO, MEDOCUMENTO, MEEMITENTE, MESERIE, FMNFMODELO, FMNFINDOPERACAO, FMNFINDEMITENTE,
                          FMNFCANCELADO, FMNFCODSITUACAO, FMNFDATADOCUMENTO, FMNFDATAMOVIMENTO, FMNFTOTALDOCUMENTO,
                          MELOCAL, FMNFAPURACAO)
      values (:cod, :doc, :parc, '1', '55', :op, iif(:op = 'E', '1', '0'), :canc, :sit, :dt, :dt, :v * 3,
              lpad(mod(:i, 4) + 1, 2, '0'), 'A');
    if (sit = '04') then
      insert into ACEM14NE (MEDOCUMENTO, MESERIE, MEFILIAL, CLCODIGO, OFCODIGO, NEMOTIVO, NEAUTORIZADO)
        values (:doc, iif(:op = 'E', '1', 'E1'), lpad(mod(:i, 4) + 1, 2, '0'), :parc, '0000', 'Uso denegado', 'D');
    j = 1;
    while (j <= 3) do begin
      k = mod(:i * 7 + :j, 20);
      cfop = iif(:op = 'E', iif(:k < 10, '011', '021'), iif(:k < 10, '051', '061')) || lpad(mod(:k, 10), 2, '0');
      insert into ALFM2001 (CODIGO, FMNFCODIGO, FMAGRUPA, FILIAL, CODIGO_FISCAL, SERIE, NUMERO_DOCUMENTO, EMITENTE,
                            ESPECIE, ESTADO, DATA_MOV_ENT, DATA_DOC_FIS, TIPO_MOVIMENTO_ESC, FMCANCELADO, VALOR_CONTABIL,
                            BASE_CALCULO, ALIQ_ICMS, VL_ICMS, VL_ISENTO, VL_OUTRAS, BASE_CALCULO_IPI, ALIQ_IPI,
                            VALOR_IPI, ISENTO_IPI, OUTRAS_IPI, IAUX2, AUX1, OPERACAO, FMOBSERVACAO)
        values (gen_id(GEN_FMCODIGO, 1), :cod, :j, lpad(mod(:i, 4) + 1, 2, '0'), :cfop, '1', :doc, :parc, 'NF', :uf,
                :dt, :dt, :op, :canc, :v, :v, decode(:j, 1, 17, 2, 12, 7), :v * decode(:j, 1, 0.17, 2, 0.12, 0.07),
                0, 0, iif(mod(:i, 2) = 0, :v, 0), 10, iif(mod(:i, 2) = 0, :v * 0.1, 0), 0, 0, 1, 'IMP',
                substring(:cfop from 2), iif(mod(:i, 10) = 0, 'Pedido ' || :i, null));
      insert into ALFM20IT (FMITCODIGO, FMNFCODIGO, FMAGRUPA, PRCODIGO, MEITCFOP, FMITCFOP, FMITCSTICMS, FMITQUANTIDADE,
                            FMITVALORMERCADORIAS, FMITVALORCONTABIL, FMITICMSBASE, FMITICMSALIQUOTA)
        values (gen_id(GEN_FMITCODIGO, 1), :cod, :j, '000001', substring(:cfop from 2), :cfop, '000', 1, :v / 2,
                :v / 2, :v / 2, 17);
      insert into ALFM20IT (FMITCODIGO, FMNFCODIGO, FMAGRUPA, PRCODIGO, MEITCFOP, FMITCFOP, FMITCSTICMS, FMITQUANTIDADE,
                            FMITVALORMERCADORIAS, FMITVALORCONTABIL, FMITICMSBASE, FMITICMSALIQUOTA)
        values (gen_id(GEN_FMITCODIGO, 1), :cod, :j, '000002', substring(:cfop from 2), :cfop, '000', 2, :v / 2,
                :v / 2, :v / 2, 17);
      j = j + 1;
    end
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL
}
