# Sourced by the benchmarks: an empty database built from schema/, and the
# balance benchmarks' one with 2,000 analytic accounts of company 1 and SIZE
# postings of 2024 in two legs each.
build_schema_db() {  # db
  local db=$1 s
  echo "create database '$db' user 'SYSDBA' page_size 8192 default character set UTF8;" | isql-fb -q
  for s in schema/*.sql; do
    isql-fb -q -ch UTF8 -user SYSDBA -i "$s" "$db"
  done
}

# N analytic accounts of company 1, codes 1000 on.
add_accounts() {  # db n
  isql-fb -q -ch UTF8 -user SYSDBA "$1" <<SQL
set term ^ ;
execute block as declare i integer = 0; begin
  while (i < $2) do begin
    insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCNIVEL, PCTIPO, PCSALDO, PCORDENACAO, PACODIGO)
      values (1000 + :i, 'Conta ' || :i, '5', 'A', 'D', '9' || lpad(:i, 7, '0'), 1);
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL
}

build_balances_db() {  # db size
  local db=$1 size=$2
  build_schema_db "$db"
  add_accounts "$db" 2000
  # Each posting pair moves one amount from one account
  # to another on a day of 2024, drawn from a linear congruential generator.
  isql-fb -q -ch UTF8 -user SYSDBA "$db" <<SQL
set term ^ ;
execute block as
  declare i integer = 0; declare x bigint = 20240101; declare a integer; declare b integer;
  declare v numeric(18,4); declare d date;
begin
  while (i < $size / 2) do begin
    x = mod(x * 1103515245 + 12345, 2147483648); a = 1000 + mod(x / 65536, 2000);
    x = mod(x * 1103515245 + 12345, 2147483648); b = 1000 + mod(x / 65536, 1999);
    if (b >= a) then b = b + 1;
    x = mod(x * 1103515245 + 12345, 2147483648); v = (mod(x / 16, 1000000) + 1) / 100.00;
    x = mod(x * 1103515245 + 12345, 2147483648); d = dateadd(mod(x / 65536, 366) day to date '2024-01-01');
    insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO, PACODIGO)
      values (1000 + 2 * :i, :a, :v, 0, :d, 1);
    insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO, PACODIGO)
      values (1001 + 2 * :i, :b, 0, :v, :d, 1);
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL
}

# PAIRS postings of 2023 for company 1, a debit row and its credit row each, on
# every day of the year (accounts 1000 to 2999 against 3000 to 3049), then 500
# for company 2; histories of 40 to 120 characters, one in ten with a ";". With
# "typed" the rows are typed "P" and "C", else untyped.
add_entry_pairs() {  # db pairs [typed]
  local p=null c=null
  [[ ${3:-} == typed ]] && p="'P'" c="'C'"
  isql-fb -q -ch UTF8 -user SYSDBA "$1" <<SQL
set term ^ ;
execute block as declare i integer = 0; declare emp integer; declare d date; declare v numeric(18,4);
  declare h varchar(400); begin
  while (i < $2 + 500) do begin
    emp = iif(:i >= $2, 2, 1);
    d = dateadd(mod(:i, 365) day to date '2023-01-01');
    v = mod(:i * 7919, 900000) / 100.0 + 0.01;
    h = 'Pagamento conforme documento ' || :i || iif(mod(:i, 10) = 0, '; parcela unica', '') ||
        substring('-------------------------------------------------------------------------------------------------'
                  from 1 for mod(:i, 80));
    insert into ACBM19LC (LCSEQUENCIA, PACODIGO, LCDATALANCAMENTO, LCDATAINCLUSAO, PCCODIGO, LCCONTRAPARTIDA,
                          LCCONTRAPARTIDASEQ, LCVALORDEBITO, LCVALORCREDITO, HCCODIGO, LCHISTORICO, LCDOCUMENTO, LCLOTE,
                          LCTIPO)
      values (1000001 + 2 * :i, :emp, :d, :d, 1000 + mod(:i, 2000), 3000 + mod(:i, 50), 1000002 + 2 * :i, :v, 0, mod(:i, 30),
              :h, :i, mod(:i, 40), $p);
    insert into ACBM19LC (LCSEQUENCIA, PACODIGO, LCDATALANCAMENTO, LCDATAINCLUSAO, PCCODIGO, LCCONTRAPARTIDA,
                          LCCONTRAPARTIDASEQ, LCVALORDEBITO, LCVALORCREDITO, HCCODIGO, LCHISTORICO, LCDOCUMENTO, LCLOTE,
                          LCTIPO)
      values (1000002 + 2 * :i, :emp, :d, :d, 3000 + mod(:i, 50), 1000 + mod(:i, 2000), 1000001 + 2 * :i, 0, :v, mod(:i, 30),
              :h, :i, mod(:i, 40), $c);
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL
}
