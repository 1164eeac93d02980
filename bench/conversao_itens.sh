#!/usr/bin/env bash
# The item-level conversion of one month (March 2024): 2,000 invoices with five
# items each, three operations and two ICMS rates. Ours: bench_conversao_itens,
# whole process. The floor: isql-fb running, one commit per document, the same
# inserts (document, items, lines, with the converted values and keys written in)
# and the totals' update, as our program prints them from a converted copy. Each
# round starts both from fresh copies of the same database. Prints the medians of
# RUNS rounds (default 5) after one not counted, the median ratio, and what our
# program measured inside.
# Floor: isql-fb running the same inserts and totals' update, one commit per document; it leaves out reading the invoices and converting their values.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=5
source bench/setup.sh bench_conversao_itens
base="$dir/base.fdb"
build_schema_db "$base"
isql-fb -q -ch UTF8 -user SYSDBA "$base" <<'SQL'
insert into AFVC0901 (COD_OP, COD_NATUREZA, DESC_OP_NF, TIPO_OP, SERVICO, OFCALCPIS, OFCALCCOFINS, OFENQUADRAICMS, COD_TRIB)
  values ('501', '05102', 'VENDA', '1', 'N', 'S', 'S', 'A', '00');
insert into AFVC0901 (COD_OP, COD_NATUREZA, DESC_OP_NF, TIPO_OP, SERVICO, OFCALCPIS, OFCALCCOFINS, OFENQUADRAICMS, COD_TRIB)
  values ('502', '06102', 'VENDA FORA', '1', 'N', 'N', 'N', 'A', '00');
insert into AFVC0901 (COD_OP, COD_NATUREZA, DESC_OP_NF, TIPO_OP, SERVICO, OFCALCPIS, OFCALCCOFINS, OFENQUADRAICMS, COD_TRIB)
  values ('101', '01102', 'COMPRA', '5', 'N', 'N', 'N', 'A', '00');
set term ^ ;
execute block as declare i integer = 0; declare j integer; declare doc varchar(6); declare op varchar(5);
  declare dt date; declare aliq numeric(18,4); begin
  while (i < 2000) do begin
    doc = lpad(:i + 1, 6, '0');
    op = decode(mod(:i, 3), 0, '501', 1, '502', '101');
    dt = dateadd(mod(:i, 31) day to date '2024-03-01');
    insert into ACEM1401 (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC, DATA, DATA_SAIDA, ENTRADA_SAIDA,
                          TOTAL_DOC, TOTAL_PRODUTOS, FRETE1_2)
      values (:doc, '00001', '1', :op, '01', :dt, :dt, iif(:op = '101', 'E', 'S'), 500, 500, '1');
    j = 1;
    while (j <= 5) do begin
      aliq = iif(mod(:j, 2) = 0, 12, 18);
      insert into ACEM14IT (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA, DATA, CODIGOPRODUTO,
                            QUNATIDADEPRODUTO, VALOR_TOTAL_UNIT, MEITCFOP, ICMS_ITEM, MEITBASEICMS, MEITVALORICMS,
                            MEITBASEPIS, MEITPISALIQ, MEITPIS)
        values (:doc, '00001', '1', :op, '01', :j, :dt, '1001', 1, 100, :op, :aliq, 100, :aliq, 100, 1.65, 1.65);
      j = j + 1;
    end
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL

# The floor's script, from one conversion's rows.
cp "$base" "$dir/script.fdb"
"$build/bin/bench_conversao_itens" "$dir/script.fdb" >/dev/null
"$build/bin/bench_conversao_itens" "$dir/script.fdb" --sql > "$dir/floor.sql"

ours_run() { "$build/bin/bench_conversao_itens" "$dir/ours.fdb"; }
floor_run() { isql-fb -q -ch UTF8 -user SYSDBA -bail -i "$dir/floor.sql" "$dir/floor.fdb"; }
lines() { echo "select count(*) from ALFM2001;" | isql-fb -q -user SYSDBA "$1" | awk 'NF == 1 && $1 ~ /^[0-9]+$/'; }
same_rows() { [[ $(lines "$dir/ours.fdb") == $(lines "$dir/floor.fdb") ]]; }
rounds_from_copies
