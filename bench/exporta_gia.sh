#!/usr/bin/env bash
# The GIA file of March 2024 of one company: 60,000 book documents from February
# to April (a third entries), each with 3 book lines (180,000, 60,000 of them in
# the month, over 40 CFOPs; one document in 7 with accounting values 1,00 above
# their parts, which marks the CFOPs; GIA adjustments and other amounts on some);
# one in 50 cancelled; fixed values, no random draw. Our program (start, attach,
# the export answered and written, exit) against isql-fb running the export's two
# statements by CFOP with the same values and fetching every row, to /dev/null.
# Prints the median wall times of RUNS runs (default 5), the ratio, and the
# export's time our program measures.
# Floor: isql-fb running the export's two statements by CFOP, every row; it leaves out the records, the question, the due date and the file.
set -euo pipefail
cd "$(dirname "$0")/.."
runs_default=5
source bench/setup.sh bench_exporta_gia
db="$dir/gia.fdb"

build_schema_db "$db"
# The documents numbered by two short recursions (the engine stops one at 1,024
# levels), the lines as each document times three groups.
isql-fb -q -ch UTF8 -user SYSDBA "$db" <<'SQL'
insert into ALFM20NF (FMNFCODIGO, MEDOCUMENTO, MEEMITENTE, MESERIE, FMNFMODELO, FMNFINDOPERACAO, FMNFCANCELADO,
                      FMNFDATADOCUMENTO, FMNFDATAMOVIMENTO, MELOCAL, FMNFAPURACAO)
  with recursive a (n) as (select 0 from rdb$database union all select n + 1 from a where n < 299),
                 b (n) as (select 0 from rdb$database union all select n + 1 from b where n < 199)
  select a.n * 200 + b.n + 1, lpad(a.n * 200 + b.n + 1, 6, '0'), '00001', '1', '55',
         iif(mod(a.n * 200 + b.n, 3) = 0, 'E', 'S'), iif(mod(a.n * 200 + b.n, 50) = 7, 'S', 'N'),
         dateadd(mod(a.n * 200 + b.n, 89) day to date '2024-02-01'),
         dateadd(mod(a.n * 200 + b.n, 89) day to date '2024-02-01'), '01', 'A'
  from a cross join b;
insert into ALFM2001 (CODIGO, FMNFCODIGO, FMAGRUPA, FILIAL, CODIGO_FISCAL, SERIE, NUMERO_DOCUMENTO, EMITENTE, ESPECIE,
                      ESTADO, DATA_MOV_ENT, DATA_DOC_FIS, TIPO_MOVIMENTO_ESC, FMCANCELADO, VALOR_CONTABIL,
                      BASE_CALCULO, ALIQ_ICMS, VL_ICMS, VL_ISENTO, VL_OUTRAS, IAUX2, AUX1, GIAVALORAJUSTES,
                      GIAVALOROUTRAS)
  select nf.FMNFCODIGO * 3 + g.n, nf.FMNFCODIGO, g.n, '01',
         iif(nf.FMNFINDOPERACAO = 'E', iif(mod(nf.FMNFCODIGO * 7 + g.n, 20) < 10, '011', '021'),
             iif(mod(nf.FMNFCODIGO * 7 + g.n, 20) < 10, '051', '061')) || lpad(mod(nf.FMNFCODIGO * 7 + g.n, 10), 2, '0'),
         '1', nf.MEDOCUMENTO, '00001', 'NF', 'SC', nf.FMNFDATAMOVIMENTO, nf.FMNFDATADOCUMENTO, nf.FMNFINDOPERACAO,
         nf.FMNFCANCELADO, mod(nf.FMNFCODIGO, 9000) + 0.55 + iif(mod(nf.FMNFCODIGO, 7) = 0, 1, 0),
         mod(nf.FMNFCODIGO, 9000) + 0.55, 17, (mod(nf.FMNFCODIGO, 9000) + 0.55) * 0.17, 0, 0, 1, 'IMP',
         iif(mod(nf.FMNFCODIGO, 11) = 0, -1.25, null), iif(mod(nf.FMNFCODIGO, 13) = 0, 2.5, null)
  from ALFM20NF nf
    cross join (select 1 as n from rdb$database union all select 2 from rdb$database
                union all select 3 from rdb$database) g;
commit;
SQL

against_own_sql "gia" "$db" "$build/bin/bench_exporta_gia" "$db"
