#!/usr/bin/env bash
# The GIA file of March 2024 of one company: 60,000 book documents from February
# to April (a third entries), each with 3 book lines (180,000, over 40 CFOPs; one
# document in 7 with accounting values 1,00 above their parts, which marks the
# CFOPs; GIA adjustments and other amounts on some); one in 50 cancelled; fixed
# values, no random draw. Our program (start, attach, the export answered and
# written, exit) against isql-fb running the export's two statements by CFOP with
# the same values and fetching every row, to /dev/null.
# Prints the median wall times of RUNS runs (default 5), the ratio, and the
# export's time our program measures.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=5
source bench/setup.sh bench_exporta_gia
db="$dir/gia.fdb"

build_schema_db "$db"
isql-fb -q -ch UTF8 -user SYSDBA "$db" <<'SQL'
set term ^ ;
execute block as declare i integer = 0; declare j integer; declare k integer; declare cod integer;
  declare doc varchar(6); declare op varchar(1); declare dt date; declare v numeric(18,4);
  declare cfop varchar(5); declare canc varchar(1); begin
  -- 40 CFOPs, each its own operation: 20 of entries, 20 of exits.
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
  while (i < 60000) do begin
    cod = gen_id(GEN_FMITCODIGO, 1);
    doc = lpad(mod(:i, 999999) + 1, 6, '0');
    op = iif(mod(:i, 3) = 0, 'E', 'S');
    dt = dateadd(mod(:i, 89) day to date '2024-02-01');
    canc = iif(mod(:i, 50) = 7, 'S', 'N');
    v = mod(:i, 9000) + 0.55;
    insert into ALFM20NF (FMNFCODIGO, MEDOCUMENTO, MEEMITENTE, MESERIE, FMNFMODELO, FMNFINDOPERACAO, FMNFINDEMITENTE,
                          FMNFCANCELADO, FMNFDATADOCUMENTO, FMNFDATAMOVIMENTO, FMNFTOTALDOCUMENTO, MELOCAL, FMNFAPURACAO)
      values (:cod, :doc, '00001', '1', '55', :op, iif(:op = 'E', '1', '0'), :canc, :dt, :dt, :v * 3, '01', 'A');
    j = 1;
    while (j <= 3) do begin
      k = mod(:i * 7 + :j, 20);
      cfop = iif(:op = 'E', iif(:k < 10, '011', '021'), iif(:k < 10, '051', '061')) || lpad(mod(:k, 10), 2, '0');
      insert into ALFM2001 (CODIGO, FMNFCODIGO, FMAGRUPA, FILIAL, CODIGO_FISCAL, SERIE, NUMERO_DOCUMENTO, EMITENTE,
                            ESPECIE, ESTADO, DATA_MOV_ENT, DATA_DOC_FIS, TIPO_MOVIMENTO_ESC, FMCANCELADO, VALOR_CONTABIL,
                            BASE_CALCULO, ALIQ_ICMS, VL_ICMS, VL_ISENTO, VL_OUTRAS, IAUX2, AUX1, OPERACAO,
                            GIAVALORAJUSTES, GIAVALOROUTRAS)
        values (gen_id(GEN_FMCODIGO, 1), :cod, :j, '01', :cfop, '1', :doc, '00001', 'NF', 'SC', :dt, :dt, :op, :canc,
                :v + iif(mod(:i, 7) = 0, 1, 0), :v, 17, :v * 0.17, 0, 0, 1, 'IMP', substring(:cfop from 2),
                iif(mod(:i, 11) = 0, -1.25, null), iif(mod(:i, 13) = 0, 2.5, null));
      j = j + 1;
    end
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL

against_own_sql "gia" "$db" "$build/bin/bench_exporta_gia" "$db"
