#!/usr/bin/env bash
# The SINTEGRA file of a year (2024) of one company: 60,000 book documents with
# 150,000 lines (exits and entries, two or three CFOPs and rates each, IPI on
# every other one) and 180,000 items, and 500 documents of another company;
# 5,000 products with 24 invoice items each and a balance row at the end of each
# month (60,000 balance rows, each with its stock and cost lookups). Our program
# (start, attach, every record with every option, the file written as the lines
# are made, exit) against isql-fb running the same statements (records 50, whose
# rows also make 51 and 70, 54, 74, 75 and the 88 partners) with the same values
# into a file, in
# interleaved rounds; then ours without records 74. Prints the load, the
# median wall times of RUNS rounds (default 5) after one not counted, the
# median of the rounds' ratios, and what our program measures inside (its peak
# memory included).
# Floor: isql-fb running the same statements, record 74's lookups in one block (no round trip per row), its rows to a file; it leaves out the fields' layout and the records 10, 11, 88 and 90 built from the company.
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
    j = 1;
    while (j <= 3) do begin
      insert into ALFM20IT (FMITCODIGO, FMNFCODIGO, FMAGRUPA, PRCODIGO, MEITCFOP, FMITCSTICMS, FMITQUANTIDADE,
                            FMITVALORMERCADORIAS, FMITVALORSERVICOS, FMITVALORDESCONTO, FMITICMSBASE, FMITICMSSTBASE,
                            FMITIPIVALOR, FMITICMSALIQUOTA)
        values (gen_id(GEN_FMITCODIGO, 1), :cod, :j, lpad(mod(:i * 3 + :j, 5000) + 1, 6, '0'),
                iif(:op = 'E', '1102', '5102'), '000', :j + 0.5, :v / 3, 0, 0, :v / 3, 0, 0, 17);
      j = j + 1;
    end
    i = i + 1;
  end
end^
execute block as declare p integer = 1; declare m integer; begin
  insert into AFVC0901 (COD_OP, COD_NATUREZA, TIPO_OP) values ('1102', '01102', '5');
  insert into AFVC0901 (COD_OP, COD_NATUREZA, TIPO_OP) values ('5102', '05102', '1');
  while (p <= 5000) do begin
    insert into ACEC1101 (CODIGO, DESCRICAO, UNIDADE_MEDIDA, AIQ_IPI, PERCENTUAL_ICMS, CLASSIFICACAO_FISCAL, GRUPO,
                          PRINVENTARIO)
      values (lpad(:p, 6, '0'), 'Produto ' || :p, 'UN', 5, 17, 1, '001', iif(mod(:p, 10) = 0, 'N', 'S'));
    m = 1;
    while (m <= 12) do begin
      insert into ACEM14IT (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA, DATA, CODIGOPRODUTO,
                            QUNATIDADEPRODUTO, MEITCMV, BAIXA)
        values ('E' || lpad(:m, 5, '0'), '01001', '1', '1102', '01', :p, dateadd(:m - 1 month to date '2024-01-10'),
                lpad(:p, 6, '0'), 10, :m + 0.5, 'S');
      insert into ACEM14IT (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA, DATA, CODIGOPRODUTO,
                            QUNATIDADEPRODUTO, BAIXA)
        values ('S' || lpad(:m, 5, '0'), '01001', '1', '5102', '01', :p, dateadd(:m - 1 month to date '2024-01-20'),
                lpad(:p, 6, '0'), 7, 'S');
      insert into ACEC11BL (BLDATA, BLCODIGOPRODUTO)
        values (dateadd(-1 day to dateadd(:m month to date '2024-01-01')), lpad(:p, 6, '0'));
      m = m + 1;
    end
    p = p + 1;
  end
end^
set term ; ^
commit;
SQL

sql="$dir/sintegra.sql"
{ echo "output $dir/floor.txt;"; "$build/bin/bench_sintegra" "$db" --sql; } > "$sql"
floor_run() { isql-fb -q -ch UTF8 -user SYSDBA -i "$sql" "$db"; }
ours_run() { "$build/bin/bench_sintegra" "$db" "$@"; }
echo "load $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
interleaved year
sem74=$(median_ms ours_run --sem74)
printf 'without 74 %8s ms  (inside: %s)\n' "$sem74" "$(ours_run --sem74)"
echo "load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
