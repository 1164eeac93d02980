#!/usr/bin/env bash
# The fiscal-book conversion of one month: 2,000 invoices of March 2024 with five
# items each (three of one operation, two of another) through the conversion
# window, per CFOP item ("S", two lines an invoice) and classic ("C", one line),
# on a book emptied before every run. Prints the median wall time of RUNS runs
# (default 5) of each, whole process, the ratio, and what the program measures inside.
# Floor: isql-fb running the same line inserts and item link updates, printed from the book the program wrote, one commit per invoice; it leaves out reading and converting the invoices.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=5
source bench/setup.sh bench_conversao_cfop
db="$dir/conversao.fdb"

build_schema_db "$db"
isql-fb -q -ch UTF8 -user SYSDBA "$db" <<'SQL'
update or insert into AFVC0901 (COD_OP, COD_NATUREZA, DESC_OP_NF, TIPO_OP, SERVICO, CTA_CONTABIL, OFPIS, OFCOFINS)
  values ('501', '05102', 'VENDA', '1', 'N', 31, 1.65, 7.6) matching (COD_OP);
update or insert into AFVC0901 (COD_OP, COD_NATUREZA, DESC_OP_NF, TIPO_OP, SERVICO, CTA_CONTABIL, OFPIS, OFCOFINS)
  values ('502', '05405', 'VENDA ST', '1', 'N', 32, 1.65, 7.6) matching (COD_OP);
set term ^ ;
execute block as declare i integer = 0; declare j integer; declare doc varchar(6); declare cli varchar(5);
  declare dt date; begin
  while (i < 2000) do begin
    doc = lpad(:i + 1, 6, '0');
    cli = lpad(mod(:i, 3) + 1, 5, '0');
    dt = dateadd(mod(:i, 31) day to date '2024-03-01');
    insert into ACEM1401 (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC, DATA, DATA_SAIDA, ENTRADA_SAIDA,
                          TOTAL_DOC, TOTAL_PRODUTOS, FRETE, DESPESAS, BCI, TOTAL_ICMS)
      values (:doc, :cli, '1', '501', '01', :dt, :dt, 'S', 1015 + mod(:i, 90), 1015 + mod(:i, 90), 10, 5,
              600, 102);
    j = 1;
    while (j <= 5) do begin
      insert into ACEM14IT (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA, DATA, CODIGOPRODUTO,
                            QUNATIDADEPRODUTO, VALOR_TOTAL_UNIT, MEITCFOP, MEITBASEICMS, MEITVALORICMS, ICMS_ITEM,
                            MEITPIS, MEITBASEPIS, MEITCOFINS, MEITBASECOFINS)
        values (:doc, :cli, '1', '501', '01', :j, :dt, '1001', 1, 200 + :j + iif(:j = 1, mod(:i, 90), 0),
                iif(:j <= 3, '501', '502'), iif(:j <= 3, 200, 0), iif(:j <= 3, 34, 0), iif(:j <= 3, 17, 0),
                3.3, 200, 15.2, 200);
      j = j + 1;
    end
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL

vaziar() {
  isql-fb -q -ch UTF8 -user SYSDBA "$db" <<'SQL' >/dev/null
delete from ALFM2001;
update ACEM14IT set FMCODIGO = null;
commit;
SQL
}

for modo in S C; do
  vaziar
  "$build/bin/bench_conversao_cfop" "$db" "$modo" --sql > "$dir/floor_$modo.sql"
  ours_t=() floor_t=() pairs=()
  for round in $(seq 0 "$runs"); do
    vaziar
    o=$(elapsed_ms "$build/bin/bench_conversao_cfop" "$db" "$modo")
    vaziar
    f=$(elapsed_ms isql-fb -q -ch UTF8 -user SYSDBA -i "$dir/floor_$modo.sql" "$db")
    (( round == 0 )) && continue
    ours_t+=("$o") floor_t+=("$f") pairs+=("$(ratio "$o" "$f")")
  done
  vaziar
  printf 'mode %s  ours %6s ms  isql-fb %6s ms  ratio %s (rounds: %s)  (inside: %s)\n' "$modo" \
    "$(median "${ours_t[@]}")" "$(median "${floor_t[@]}")" "$(median "${pairs[@]}")" \
    "$(printf '%s\n' "${pairs[@]}" | sort -g | paste -sd' ')" "$("$build/bin/bench_conversao_cfop" "$db" "$modo")"
done
