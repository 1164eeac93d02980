#!/usr/bin/env bash
# The transport-document (CT-e) conversion of one month (March 2024): 3,000
# authorised CT-e, the first 1,500 converted before. Ours:
# bench_conversao_conhecimentos, whole process. The floor: isql-fb running, one
# commit per CT-e, the same deletes of the earlier conversion, the inserts
# (document, item, line, with the converted values and keys written in) and the
# totals' update, as our program prints them converting a copy. Each round starts
# both from fresh copies of the same database. Prints the medians of RUNS rounds
# (default 5) after one not counted, the median ratio, and what our program
# measured inside.
# Floor: isql-fb running the same deletes, inserts and totals' update, one commit per CT-e; it leaves out reading the CT-e and converting their values.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=5
source bench/setup.sh bench_conversao_conhecimentos
base="$dir/base.fdb"
build_schema_db "$base"
cte() {  # first last
  isql-fb -q -ch UTF8 -user SYSDBA "$base" <<SQL
set term ^ ;
execute block as declare i integer = $1; begin
  while (i <= $2) do begin
    insert into ACVC03TC (TCNUMERO, TCSERIE, TCMODELO, TCFILIAL, OFCODIGO, CLEXPEDIDOR, CLCODIGOREMETENTE,
                          TCREMCODIGO, TCCTESTATUS, TCDATARECEBIMENTO, TCVPRESTVTPREST, TCVPRESTVREC, TCVALORFRETE,
                          TCMODALIDADE, TCANULADO, TCICMSBASECALCULO, TCICMSVALOR)
      values (lpad(:i, 6, '0'), '1', '57', '01', '501', '00001', '00001', '00001', 'Autorizado o uso do CT-e',
              dateadd(mod(:i, 31) day to timestamp '2024-03-01 10:00:00'), 1000, 1000, 1000,
              iif(mod(:i, 2) = 0, 'P', 'F'), 'N', 1000, 120);
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL
}
isql-fb -q -ch UTF8 -user SYSDBA "$base" <<'SQL'
update or insert into AFVC0901 (COD_OP, COD_NATUREZA, DESC_OP_NF, TIPO_OP, SERVICO, OFENQUADRAICMS, COD_TRIB,
                                OFPIS, OFCOFINS, OFCSTPIS, OFCSTCOFINS)
  values ('501', '05353', 'FRETE', '1', 'S', 'A', '00', 1.65, 7.6, '01', '01') matching (COD_OP);
commit;
SQL
# Half of the month converted before.
cte 1 1500
"$build/bin/bench_conversao_conhecimentos" "$base" >/dev/null
cte 1501 3000

# The floor's script, from one conversion of a copy.
cp "$base" "$dir/script.fdb"
"$build/bin/bench_conversao_conhecimentos" "$dir/script.fdb" --sql > "$dir/floor.sql"

ours_run() { "$build/bin/bench_conversao_conhecimentos" "$dir/ours.fdb"; }
floor_run() { isql-fb -q -ch UTF8 -user SYSDBA -bail -i "$dir/floor.sql" "$dir/floor.fdb"; }
count() { echo "select count(*) from $2;" | isql-fb -q -user SYSDBA "$1" | awk 'NF == 1 && $1 ~ /^[0-9]+$/'; }
same_rows() {
  local t
  for t in ALFM20NF ALFM20IT ALFM2001; do
    [[ $(count "$dir/ours.fdb" $t) == $(count "$dir/floor.fdb" $t) ]] || return 1
  done
}
rounds_from_copies
