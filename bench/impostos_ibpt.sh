#!/usr/bin/env bash
# The approximate-tax rate file's imports: a file of 13,000 lines (one in 13 a
# variation, left alone) against 2,000 classifications numbered in the three
# forms (per classification), and into the empty branch 01 (per branch). Our
# program (start, attach, read, parse, the statements each commit-retained, exit)
# against isql-fb running the same updates or inserts with a commit after each.
# Per branch every round starts from fresh copies, as the branch must be empty.
# Prints the median wall times of RUNS runs (default 5) and their ratio; an
# argument "classificacao" or "filial" runs that import only. Target: within 3x.
# Floor: isql-fb running the same updates or inserts, a commit after each; it leaves out reading and parsing the file.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=5
source bench/setup.sh bench_impostos_ibpt
base="$dir/ibpt.fdb"
build_schema_db "$base"
isql-fb -q -ch UTF8 -user SYSDBA "$base" <<SQL
set term ^ ;
execute block as declare i integer = 0; declare n varchar(8); begin
  while (i < 2000) do begin
    n = lpad(1000000 + i * 6, 8, '0');
    insert into AFVC1201 (CODIGO, NUMERO_CF, DESCRICAO_CF) values (1000 + :i,
      decode(mod(:i, 3), 0, substring(:n from 1 for 4) || '.' || substring(:n from 5 for 2) || '.' || substring(:n from 7 for 2),
                         1, substring(:n from 1 for 4) || '.' || substring(:n from 5 for 4), :n),
      'Classificação ' || :i);
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL
awk 'BEGIN {
  printf "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;vigenciafim;versao;fonte\r\n"
  for (i = 0; i < 13000; i++)
    printf "%08d;%s;0;Mercadoria nº %d, descrição da tabela;%d.%02d;%d.%02d;%d.%02d;%d.%02d;01/01/2024;30/06/2024;24.1.A;IBPT\r\n",
      1000000 + i, (i % 13 == 12 ? "01" : ""), i, i % 30, i % 100, i % 40, (i * 3) % 100, i % 20, (i * 7) % 100, i % 5, i % 100
}' > "$dir/tabela.csv"
parte=${1:-ambas}
if [[ $parte != filial ]]; then
cp "$base" "$dir/classificacao.fdb"
against_own_sql classificacao "$dir/classificacao.fdb" "$build/bin/bench_impostos_ibpt" "$dir/classificacao.fdb" \
  "$dir/tabela.csv" classificacao
fi
[[ $parte == classificacao ]] && exit 0
"$build/bin/bench_impostos_ibpt" "$base" "$dir/tabela.csv" filial --sql > "$dir/filial.sql"
floor_run() { isql-fb -q -ch UTF8 -user SYSDBA -i "$dir/filial.sql" "$dir/floor.fdb"; }
ours_run() { "$build/bin/bench_impostos_ibpt" "$dir/ours.fdb" "$dir/tabela.csv" filial; }
rows() {
  echo "select count(*), sum(mod(hash(IBPTFILIAL || IBPTUF || IBPTCLASSIFICACAO || IBPTNACIONAL || IBPTIMPORTADO ||
        IBPTESTADUAL || IBPTMUNICIPAL || IBPTVERSAO), 1000003)) from AFVC1201IBPT;" |
    isql-fb -q -ch UTF8 -user SYSDBA "$1"
}
same_rows() { [[ "$(rows "$dir/ours.fdb")" == "$(rows "$dir/floor.fdb")" ]]; }
printf 'filial    '
rounds_from_copies
