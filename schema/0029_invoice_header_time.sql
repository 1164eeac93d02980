-- The time an invoice header was typed, as "hh:mm": a header made from a book
-- line by hand carries the time it was made.
alter table ACEM1401 add MEHORA varchar(5);
commit;
