-- The time an invoice header was typed, as "hh:mm": a header made from a book
-- line by hand carries the time it was made.
-- Earlier name: 0028_invoice_header_time.sql
alter table ACEM1401 add MEHORA varchar(5);
commit;
