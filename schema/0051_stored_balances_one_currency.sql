-- A stored row keyed by a currency holds amounts in that currency only. The
-- rebuild in the company's currency once wrote an account that has a currency of
-- its own under that currency's code, with its sums in the company's currency;
-- those rows carry the rebuild's stamp (UGMODIFICADO), which the rebuild in
-- another currency never writes. They go: the next rebuild in that currency
-- writes them again from the entries, and, with no record of its months yet
-- (ACBC21SE), from the company's first entry. Run again, it finds none.
delete from ACBC21SC where MOMOEDA <> '00' and UGMODIFICADO is not null;
commit;
