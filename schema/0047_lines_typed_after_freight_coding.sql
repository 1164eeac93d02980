-- Book lines typed after the freight coding (0043) that 0045 moved as one typed
-- before it, given back. Such a line holds the book's coding already ("1" the
-- issuer, "2" the recipient); the first form of 0045 moved it all the same when
-- its own invoices held another payer (the header the items dialog makes holds
-- none), and 0045 as shipped read when 0043 ran only under today's name, so on
-- a book that listed 0043 under its first one (0044_book_line_freight_coding.sql)
-- the start that recorded today's name took every line typed in between for an
-- older one. Either way it moved "1" -> "2" and "2" -> "3", listing the line.
--
-- A line 0045 lists as moved from "1" or "2" that still holds what 0045 wrote
-- takes back what it held when it was typed after 0043, as 0045 tells it now: an
-- audit line of the book-entry window names it at or after the moment 0043 was
-- first recorded done, under any of its names, and no line the window posted
-- before that moment has a higher code. A book without that moment (built by
-- hand) is left as it is. Every line given back is listed in ALFM2001CORRECAO
-- under this script, in the statement that gives it back, and a line listed is
-- never moved again, so a second run changes nothing.
set term ^ ;
execute block as
  declare codigo integer;
  declare antes varchar(2);
  declare depois varchar(2);
  declare aplicada_0043 timestamp;
  declare ultima_antes integer;
begin
  if (exists (select 1 from rdb$relations where rdb$relation_name = 'SCHEMA_SCRIPTS')) then
    execute statement 'select min(APPLIED_AT) from SCHEMA_SCRIPTS where NAME in '
                      || '(''0043_book_line_freight_coding.sql'', ''0044_book_line_freight_coding.sql'')'
      into :aplicada_0043;
  if (aplicada_0043 is null) then
    exit;
  select max(cast(substring(G.LGACAO from 25) as integer))
    from AUGC04LG G
   where G.LGTABELA = 'ALFM2001' and G.LGDATA <= cast(:aplicada_0043 as date)
     and G.LGACAO starting with 'Alterou Movimento do LF:'
     and substring(G.LGACAO from 25) similar to '[0-9]{1,9}'
     and G.LGDATA + coalesce(G.LGHORA, time '00:00') < :aplicada_0043
    into :ultima_antes;

  for select C.CODIGO, trim(C.ANTES), trim(C.DEPOIS)
        from ALFM2001CORRECAO C
        join ALFM2001 L on L.CODIGO = C.CODIGO
       where C.SCRIPT = '0045_typed_book_lines.sql' and C.COLUNA = 'FMFRETE'
         and trim(C.ANTES) in ('1', '2') and trim(L.FMFRETE) = trim(C.DEPOIS)
         and C.CODIGO > coalesce(:ultima_antes, 0)
         and exists (select 1 from AUGC04LG G
                      where G.LGTABELA = 'ALFM2001' and G.LGDATA >= cast(:aplicada_0043 as date)
                        and G.LGACAO = 'Alterou Movimento do LF:' || C.CODIGO
                        and G.LGDATA + coalesce(G.LGHORA, time '00:00') >= :aplicada_0043)
         and not exists (select 1 from ALFM2001CORRECAO F
                          where F.SCRIPT = '0047_lines_typed_after_freight_coding.sql' and F.CODIGO = C.CODIGO
                            and F.COLUNA = 'FMFRETE')
        into :codigo, :antes, :depois
  do
  begin
    update ALFM2001 set FMFRETE = :antes where CODIGO = :codigo;
    insert into ALFM2001CORRECAO (SCRIPT, CODIGO, COLUNA, ANTES, DEPOIS)
    values ('0047_lines_typed_after_freight_coding.sql', :codigo, 'FMFRETE', :depois, :antes);
  end
end^
set term ; ^
commit;
