-- A stored row keyed by a currency holds amounts in that currency only. The
-- rebuild in the company's currency once wrote an account that has a currency of
-- its own under that currency's code, with its sums in the company's currency;
-- those rows carry the rebuild's stamp (UGMODIFICADO), which the rebuild in
-- another currency never writes. They go: the rebuild in the company's currency
-- writes every account under "00" again from the company's first entry (0048
-- left no record of its months), and a rebuild in that currency writes its own.
-- Run again, it finds none.
delete from ACBC21SC where MOMOEDA <> '00' and UGMODIFICADO is not null;
commit;
