#!/usr/bin/env bash
# "ALFM20.Txt" of the fiscal-book report window for a year (2024) of one company:
# 60,000 book documents with 150,000 lines (a quarter entries, the rest exits,
# two or three CFOPs each), the "Livro de Saída" (exits) over the year with
# `Registros` on every row. Our program (start, attach, search, every row with its
# count, the file with its parameter block written, exit) against isql-fb running
# the same select and the grouped count behind `Registros`, to /dev/null. Prints
# the median wall times of RUNS runs (default 5), the ratio, and the times our
# program measures inside.
# Floor: isql-fb running the same select and the grouped count behind Registros, to /dev/null; it leaves out the grid, the columns' widths and the file.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=5
source bench/setup.sh bench_lfrel
db="$dir/lfrel.fdb"

build_schema_db "$db"
isql-fb -q -ch UTF8 -user SYSDBA "$db" <<'SQL'
set term ^ ;
execute block as declare i integer = 0; declare j integer; declare n integer; declare op varchar(1);
  declare dt date; declare v numeric(18,4); begin
  while (i < 60000) do begin
    op = iif(mod(:i, 4) = 0, 'E', 'S');
    dt = dateadd(mod(:i, 366) day to date '2024-01-01');
    n = iif(mod(:i, 2) = 0, 2, 3);
    v = mod(:i, 9000) + 0.55;
    j = 1;
    while (j <= n) do begin
      insert into ALFM2001 (CODIGO, FILIAL, CODIGO_FISCAL, SERIE, NUMERO_DOCUMENTO, EMITENTE, ESPECIE, DATA_MOV_ENT,
                            DATA_DOC_FIS, TIPO_MOVIMENTO_ESC, VALOR_CONTABIL, BASE_CALCULO, ALIQ_ICMS, VL_ICMS, IAUX2,
                            AUX1, OPERACAO)
        values (gen_id(GEN_FMCODIGO, 1), '01', iif(:op = 'E', '0110' || :j, '0510' || :j), '1',
                lpad(:i + 1, 6, '0'), lpad(mod(:i, 200) + 1001, 5, '0'), 'NF', :dt, :dt, :op, :v, :v, 17,
                :v * 0.17, 1, 'IMP', iif(:op = 'E', '1102', '5102'));
      j = j + 1;
    end
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL

against_own_sql lfrel "$db" "$build/bin/bench_lfrel" "$db"
