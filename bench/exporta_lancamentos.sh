#!/usr/bin/env bash
# Layout 7 of the entry export over 100,000 entries of 2023 (50,000 postings, two
# rows each, on every day of the year; histories of 40 to 120 characters, one in
# ten with a ";"), and 1,000 entries of another company; with "cmilenium", layout
# 4's entry file over them, each posting's two rows grouped into one line. Our
# program (start, attach, the lines, the file written, exit) against isql-fb
# selecting the same rows into a file (OUTPUT), in interleaved rounds
# (bench/setup.sh, against_floor): the medians of RUNS rounds (default 5), the
# median of the rounds' ratios, and the times our program measures inside.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=5
program=bench_exporta_lancamentos
[[ ${1:-} == cmilenium ]] && program=bench_exporta_cmilenium
source bench/setup.sh "$program"
db="$dir/exporta.fdb"

build_schema_db "$db"
isql-fb -q -ch UTF8 -user SYSDBA "$db" <<'SQL'
set term ^ ;
execute block as declare i integer = 0; declare emp integer; declare d date; declare v numeric(18,4);
  declare h varchar(400); begin
  while (i < 50500) do begin
    emp = iif(:i >= 50000, 2, 1);
    d = dateadd(mod(:i, 365) day to date '2023-01-01');
    v = mod(:i * 7919, 900000) / 100.0 + 0.01;
    h = 'Pagamento conforme documento ' || :i || iif(mod(:i, 10) = 0, '; parcela unica', '') ||
        substring('-------------------------------------------------------------------------------------------------'
                  from 1 for mod(:i, 80));
    insert into ACBM19LC (LCSEQUENCIA, PACODIGO, LCDATALANCAMENTO, LCDATAINCLUSAO, PCCODIGO, LCCONTRAPARTIDA,
                          LCCONTRAPARTIDASEQ, LCVALORDEBITO, LCVALORCREDITO, HCCODIGO, LCHISTORICO, LCDOCUMENTO, LCLOTE)
      values (1000001 + 2 * :i, :emp, :d, :d, 1000 + mod(:i, 2000), 3000 + mod(:i, 50), 1000002 + 2 * :i, :v, 0, mod(:i, 30),
              :h, :i, mod(:i, 40));
    insert into ACBM19LC (LCSEQUENCIA, PACODIGO, LCDATALANCAMENTO, LCDATAINCLUSAO, PCCODIGO, LCCONTRAPARTIDA,
                          LCCONTRAPARTIDASEQ, LCVALORDEBITO, LCVALORCREDITO, HCCODIGO, LCHISTORICO, LCDOCUMENTO, LCLOTE)
      values (1000002 + 2 * :i, :emp, :d, :d, 3000 + mod(:i, 50), 1000 + mod(:i, 2000), 1000001 + 2 * :i, 0, :v, mod(:i, 30),
              :h, :i, mod(:i, 40));
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL

{
  echo "output $dir/isql.txt;"
  "$build/bin/$program" "$db" --sql
  echo "output;"
} > "$dir/floor.sql"
against_floor 50000 "$db" "$program"
