#!/usr/bin/env bash
# "ALFM20.Txt" of the fiscal-book report window for a year (2024) of one company:
# 60,000 book documents with 150,000 lines (a quarter entries, the rest exits,
# two or three CFOPs each), 200 customers and suppliers and the CFOPs and
# operations they name, with accented names, so the texts go through the code
# page; the "Livro de Saída" (exits) over the year with `Registros` on every row.
# Our program (start, attach, search, every row with its count, the file with
# its parameter block written, exit) against a floor that runs the same two
# statements and writes the same bytes, in interleaved rounds; the two files are
# compared byte for byte first. Prints the load, the median wall times of RUNS
# rounds (default 5) after one not counted, the median of the rounds' ratios,
# and the times our program measures inside.
# Floor: bench_lfrel_piso, the same select and grouped count through the engine's own interface, each row's bytes written from the engine's message as it is read (no dataset, no text per field), the parameter block copied from our file; it leaves out the window and the progress window.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=5
source bench/setup.sh bench_lfrel bench_lfrel_piso
db="$dir/lfrel.fdb"

build_schema_db "$db"
isql-fb -q -ch UTF8 -user SYSDBA "$db" <<'SQL'
set term ^ ;
execute block as declare i integer = 0; declare j integer; declare n integer; declare op varchar(1);
  declare dt date; declare v numeric(18,4); begin
  while (i < 200) do begin
    insert into AUGC0301 (CODIGO_CLIENTE, NOME, ESTADO, CIDADE, CGC_CNPJ, CLIE)
      values (lpad(:i + 1001, 5, '0'), 'Comércio São João ' || :i, 'SC', 'Florianópolis',
              '11.222.' || lpad(:i, 3, '0') || '/0001-81', '251.111.' || lpad(:i, 3, '0'));
    insert into AUGC0501 (FCOD, FNOME, FUF, FCIDADE, FCNPJ_CIC, FIE)
      values (lpad(:i + 1001, 5, '0'), 'Indústria Ação ' || :i, 'SP', 'São Paulo',
              '55.666.' || lpad(:i, 3, '0') || '/0001-00', '10.123.' || lpad(:i, 3, '0'));
    i = i + 1;
  end
  j = 1;
  while (j <= 3) do begin
    update or insert into ALFC2101 (CODIGO_OPERACAO, DESCRICAO)
      values ('0510' || :j, 'Venda de produção do estabelecimento') matching (CODIGO_OPERACAO);
    update or insert into ALFC2101 (CODIGO_OPERACAO, DESCRICAO)
      values ('0110' || :j, 'Compra para industrialização') matching (CODIGO_OPERACAO);
    j = j + 1;
  end
  update or insert into AFVC0901 (COD_OP, DESC_OP_NF, DESC_NATUREZA, COD_NATUREZA, TIPO_OP)
    values ('5102', 'Venda de mercadoria', 'Venda de mercadoria adquirida', '05102', '1') matching (COD_OP);
  update or insert into AFVC0901 (COD_OP, DESC_OP_NF, DESC_NATUREZA, COD_NATUREZA, TIPO_OP)
    values ('1102', 'Compra para comercialização', 'Compra para comercialização', '01102', '5') matching (COD_OP);
  i = 0;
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

"$build/bin/bench_lfrel" "$db" --sql > "$dir/lfrel.sql"
mkdir -p "$dir/ours"
ours_run() { "$build/bin/bench_lfrel" "$db" "$dir/ours"; }
floor_run() { "$build/bin/bench_lfrel_piso" "$db" "$dir/lfrel.sql" "$dir/bloco.txt" "$dir/floor.txt"; }
ours_run >/dev/null 2>&1
sed -n '/^+ Relatorio: /,$p' "$dir/ours/ALFM20.Txt" > "$dir/bloco.txt"
floor_run
cmp "$dir/ours/ALFM20.Txt" "$dir/floor.txt" || { echo "the floor wrote other bytes" >&2; exit 1; }
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); $(stat -c %s "$dir/floor.txt") bytes, the same on both sides"
interleaved "ALFM20.Txt"
