#!/usr/bin/env bash
# The SINTEGRA file of a year (2024) of one company: 60,000 book documents with
# 150,000 lines (exits and entries, two or three CFOPs and rates each, IPI on
# every other one), and 500 documents of another company. Our program (start,
# attach, records 10 to 90, the file written, exit) against isql-fb running the
# two grouped statements of records 50 and 51 it prints, to /dev/null. Prints the
# median wall time of RUNS runs (default 5), the ratio, and the times our program
# measures inside.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=5
source bench/setup.sh bench_sintegra
db="$dir/sintegra.fdb"

build_schema_db "$db"
isql-fb -q -ch UTF8 -user SYSDBA "$db" <<'SQL'
set term ^ ;
execute block as declare i integer = 0; declare j integer; declare n integer; declare cod integer;
  declare doc varchar(6); declare op varchar(1); declare parc varchar(5); declare dt date; declare emp integer;
  declare v numeric(18,4); begin
  while (i < 200) do begin
    insert into AUGC0301 (CODIGO_CLIENTE, NOME, ESTADO, CGC_CNPJ, CLIE)
      values (lpad(:i + 1001, 5, '0'), 'Cliente ' || :i, 'SC', '11.222.' || lpad(:i, 3, '0') || '/0001-81', '251.111.' || lpad(:i, 3, '0'));
    insert into AUGC0501 (FCOD, FNOME, FUF, FCNPJ_CIC, FIE)
      values (lpad(:i + 1001, 5, '0'), 'Fornecedor ' || :i, 'SP', '55.666.' || lpad(:i, 3, '0') || '/0001-00', iif(mod(:i, 5) = 0, null, '10.123.' || lpad(:i, 3, '0')));
    i = i + 1;
  end
  i = 0;
  while (i < 60500) do begin
    cod = gen_id(GEN_FMITCODIGO, 1);
    emp = iif(:i >= 60000, 2, 1);
    doc = lpad(mod(:i, 60000) + 1, 6, '0');
    op = iif(mod(:i, 4) = 0, 'E', 'S');
    parc = lpad(mod(:i, 200) + 1001, 5, '0');
    dt = dateadd(mod(:i, 366) day to date '2024-01-01');
    n = iif(mod(:i, 2) = 0, 2, 3);
    v = mod(:i, 9000) + 0.55;
    insert into ALFM20NF (FMNFCODIGO, MEDOCUMENTO, MEEMITENTE, MESERIE, FMNFMODELO, FMNFINDOPERACAO, FMNFINDEMITENTE,
                          FMNFCANCELADO, FMNFDATADOCUMENTO, FMNFDATAMOVIMENTO, FMNFTOTALDOCUMENTO)
      values (:cod, :doc, :parc, '1', '55', :op, iif(:op = 'E', '1', '0'), iif(mod(:i, 50) = 7, 'S', 'N'), :dt, :dt,
              :v * :n);
    j = 1;
    while (j <= n) do begin
      insert into ALFM2001 (CODIGO, FMNFCODIGO, FMAGRUPA, FILIAL, CODIGO_FISCAL, SERIE, NUMERO_DOCUMENTO, DATA_MOV_ENT,
                            DATA_DOC_FIS, TIPO_MOVIMENTO_ESC, FMCANCELADO, VALOR_CONTABIL, BASE_CALCULO, ALIQ_ICMS,
                            VL_ICMS, VL_ISENTO, VL_OUTRAS, BASE_CALCULO_IPI, VALOR_IPI, ISENTO_IPI, OUTRAS_IPI, IAUX2)
        values (gen_id(GEN_FMCODIGO, 1), :cod, :j, '01', iif(:op = 'E', '0110' || :j, '0510' || :j), '1', :doc, :dt,
                :dt, :op, iif(mod(:i, 50) = 7, 'S', 'N'), :v, :v, decode(:j, 1, 17, 2, 12, 7), :v * 0.17, 0, 0,
                iif(mod(:i, 2) = 0, :v, 0), iif(mod(:i, 2) = 0, :v * 0.1, 0), 0, 0, :emp);
      j = j + 1;
    end
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL

against_own_sql sintegra "$db" "$build/bin/bench_sintegra" "$db"
