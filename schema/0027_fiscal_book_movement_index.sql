-- The book-line search lists by movement unless told otherwise: walked in this
-- index's order, its first screen comes without sorting the company's lines.
create index IX_ALFM2001_MOVIMENTO on ALFM2001 (TIPO_MOVIMENTO_ESC);
commit;
