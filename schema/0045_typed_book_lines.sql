-- Book lines typed in the book-entry window that 0043 and 0044 took for
-- converted ones. Both found a line's invoice by number, emitter, operation and
-- branch without the series, so they also found the invoice header the items
-- dialog makes from a typed line (its number, client, series, operation and
-- branch, no FRETE1_2) and a series-1 invoice beside a typed series-2 line: such
-- a line kept the list's old freight code ("1", the recipient, read as the
-- issuer), and one beside a denied invoice took the denied situation.
--
-- A line's own invoices are those whose items point to it and those of its
-- number, emitter, operation, branch and series: the invoice's own series or the
-- book series the conversions give it ("U" for series "CN" or models 08 and 57,
-- "01" for the company's electronic invoice series of the day it was converted,
-- which today's SERIES_NFE may no longer hold: any series but those of "U").
-- A converted line holds its invoice's FRETE1_2; of the lines 0043 left as they
-- were, one whose code is "0" or "9" (never a FRETE1_2) or differs from every
-- own invoice's is typed and takes the book's code ("0" -> "1", "1" -> "2",
-- "2" -> "3", "9" -> "4").
-- A line keeps "04" only when an own invoice is denied; one 0044 marked through
-- another series' invoice loses it. Lines of an invoice deleted since are left
-- as the earlier scripts left them.
--
-- A line typed after 0043 ran holds the book's coding already, and its "1" or
-- "2" is left as it is even when the items dialog gave it a header without
-- FRETE1_2. The book-entry window writes an audit line at every post of a line
-- ("Alterou Movimento do LF:" and its code, with date and time; the conversions
-- post their goods lines without it), and line codes are given in order: a line
-- was typed after 0043 when an audit line names it at or after the moment 0043
-- was recorded applied and no line the window posted before that moment has a
-- higher code (so a line whose earlier audit lines were deleted still counts as
-- older). Nothing tells when the items dialog made a header (it keeps the time
-- of day only), so a line typed before 0043 whose items were first typed after
-- it is moved again. 0043 ran when it was first recorded done, under any of its
-- names (0044_book_line_freight_coding.sql was its first).
--
-- Every line this script moves is listed in ALFM2001CORRECAO with its code
-- before and after, in the same statement that moves it, and a listed line is
-- never moved again: run a second time, or again after a start killed between
-- the two steps, the script changes nothing. Its last step describes the table,
-- in the commit that ends the script: a book whose table has the description
-- took the whole script, and a run over it (a book built by hand, then opened
-- by the program) moves nothing, whatever lines were typed since.
-- Earlier form: 9149e57933c44040eac1b7efa65c16236c5fc481

set term ^ ;
execute block as
begin
  if (not exists (select 1 from rdb$relations where rdb$relation_name = 'ALFM2001CORRECAO')) then
    execute statement 'create table ALFM2001CORRECAO (
      SCRIPT varchar(120) not null,
      CODIGO integer not null,
      COLUNA varchar(31) not null,
      ANTES varchar(2),
      DEPOIS varchar(2),
      constraint PK_ALFM2001CORRECAO primary key (SCRIPT, CODIGO, COLUNA))';
end^
set term ; ^
commit;

set term ^ ;
execute block as
  declare codigo integer;
  declare frete varchar(2);
  declare situacao varchar(2);
  declare numero type of column ALFM2001.NUMERO_DOCUMENTO;
  declare emitente type of column ALFM2001.EMITENTE;
  declare operacao type of column ALFM2001.OPERACAO;
  declare filial type of column ALFM2001.FILIAL;
  declare serie type of column ALFM2001.SERIE;
  declare nota_frete varchar(2);
  declare nota_denegada varchar(2);
  declare mesmo_frete smallint;
  declare denegada smallint;
  declare com_itens smallint;
  declare nota_dos_itens smallint;
  declare deixada smallint;
  declare novo varchar(2);
  declare aplicada_0043 timestamp;
  declare ultima_antes integer;
  declare digitada_depois smallint;
begin
  if (exists (select 1 from rdb$relations
               where rdb$relation_name = 'ALFM2001CORRECAO' and rdb$description is not null)) then
    exit;
  -- When 0043 was recorded applied (a database built by hand, without the
  -- version table, has no such moment), and the highest line code the window
  -- posted before it.
  if (exists (select 1 from rdb$relations where rdb$relation_name = 'SCHEMA_SCRIPTS')) then
    execute statement 'select min(APPLIED_AT) from SCHEMA_SCRIPTS where NAME in '
                      || '(''0043_book_line_freight_coding.sql'', ''0044_book_line_freight_coding.sql'')'
      into :aplicada_0043;
  if (aplicada_0043 is not null) then
    select max(cast(substring(G.LGACAO from 25) as integer))
      from AUGC04LG G
     where G.LGTABELA = 'ALFM2001' and G.LGDATA <= cast(:aplicada_0043 as date)
       and G.LGACAO starting with 'Alterou Movimento do LF:'
       and substring(G.LGACAO from 25) similar to '[0-9]{1,9}'
       and G.LGDATA + coalesce(G.LGHORA, time '00:00') < :aplicada_0043
      into :ultima_antes;
  for select L.CODIGO, trim(L.FMFRETE), trim(L.FMCODSITUACAO), L.NUMERO_DOCUMENTO, L.EMITENTE, L.OPERACAO,
             L.FILIAL, L.SERIE
        from ALFM2001 L
       where L.FMNFCODIGO is null
         and (trim(L.FMFRETE) in ('0', '1', '2', '9') or L.FMCODSITUACAO = '04')
        into :codigo, :frete, :situacao, :numero, :emitente, :operacao, :filial, :serie
  do
  begin
    mesmo_frete = 0;
    denegada = 0;
    nota_dos_itens = 0;
    com_itens = 0;
    if (exists (select 1 from ACEM14IT I where I.FMCODIGO = :codigo)) then
      com_itens = 1;
    for select trim(N.FRETE1_2), upper(trim(N.MEDENEGADO))
          from ACEM14IT I
          join ACEM1401 N on N.DOCUMENTO = I.DOCUMENTO and N.COD_CLI = I.COD_CLI and N.SERIE_DOC = I.SERIE
                         and N.OPERACAO_DOC = I.COD_OP and N.LOCAL_DOC = I.MELOCAL
         where I.FMCODIGO = :codigo
          into :nota_frete, :nota_denegada
    do
    begin
      nota_dos_itens = 1;
      if (nota_frete = frete) then
        mesmo_frete = 1;
      if (nota_denegada = 'S') then
        denegada = 1;
    end
    for select trim(N.FRETE1_2), upper(trim(N.MEDENEGADO))
          from ACEM1401 N
         where N.DOCUMENTO = :numero and N.COD_CLI = :emitente and N.OPERACAO_DOC = :operacao
           and N.LOCAL_DOC = :filial
           and (N.SERIE_DOC = :serie
                or (:serie = 'U' and (upper(trim(N.SERIE_DOC)) = 'CN' or trim(N.MEMODELO) in ('08', '57')))
                or (:serie = '01' and upper(trim(coalesce(N.SERIE_DOC, ''))) <> 'CN'
                    and coalesce(trim(N.MEMODELO), '') not in ('08', '57')))
          into :nota_frete, :nota_denegada
    do
    begin
      if (nota_frete = frete) then
        mesmo_frete = 1;
      if (nota_denegada = 'S') then
        denegada = 1;
    end

    -- What 0043 left as it was: a line invoice items point to, or one an invoice
    -- has the number, emitter, operation and branch of. Items whose invoice is
    -- gone leave the line as the earlier scripts left it.
    deixada = com_itens;
    if (exists (select 1 from ACEM1401 N
                 where N.DOCUMENTO = :numero and N.COD_CLI = :emitente and N.OPERACAO_DOC = :operacao
                   and N.LOCAL_DOC = :filial)) then
      deixada = 1;
    if (com_itens = 1 and nota_dos_itens = 0) then
      deixada = 0;

    -- Typed after 0043: its "1" and "2" are the book's ("0" and "9" never are).
    -- Asked only of a line that would move, the audit log being long.
    digitada_depois = 0;
    if (deixada = 1 and frete in ('1', '2') and mesmo_frete = 0
        and aplicada_0043 is not null and codigo > coalesce(ultima_antes, 0)
        and exists (select 1 from AUGC04LG G
                     where G.LGTABELA = 'ALFM2001' and G.LGDATA >= cast(:aplicada_0043 as date)
                       and G.LGACAO = 'Alterou Movimento do LF:' || :codigo
                       and G.LGDATA + coalesce(G.LGHORA, time '00:00') >= :aplicada_0043)) then
      digitada_depois = 1;

    -- The freight of a typed line 0043 left in the list's coding.
    if (deixada = 1 and (frete in ('0', '9') or (frete in ('1', '2') and mesmo_frete = 0 and digitada_depois = 0))
        and not exists (select 1 from ALFM2001CORRECAO C
                         where C.SCRIPT = '0045_typed_book_lines.sql' and C.CODIGO = :codigo and C.COLUNA = 'FMFRETE'))
    then
    begin
      novo = case frete when '0' then '1' when '1' then '2' when '2' then '3' else '4' end;
      update ALFM2001 set FMFRETE = :novo where CODIGO = :codigo;
      insert into ALFM2001CORRECAO (SCRIPT, CODIGO, COLUNA, ANTES, DEPOIS)
      values ('0045_typed_book_lines.sql', :codigo, 'FMFRETE', :frete, :novo);
    end

    -- The denied situation 0044 gave through an invoice of another series.
    if (deixada = 1 and situacao = '04' and denegada = 0
        and exists (select 1 from ACEM1401 N
                     where N.DOCUMENTO = :numero and N.COD_CLI = :emitente and N.OPERACAO_DOC = :operacao
                       and N.LOCAL_DOC = :filial and upper(trim(N.MEDENEGADO)) = 'S')
        and not exists (select 1 from ALFM2001CORRECAO C
                         where C.SCRIPT = '0045_typed_book_lines.sql' and C.CODIGO = :codigo
                           and C.COLUNA = 'FMCODSITUACAO'))
    then
    begin
      update ALFM2001 set FMCODSITUACAO = null where CODIGO = :codigo;
      insert into ALFM2001CORRECAO (SCRIPT, CODIGO, COLUNA, ANTES, DEPOIS)
      values ('0045_typed_book_lines.sql', :codigo, 'FMCODSITUACAO', '04', null);
    end
  end
end^
set term ; ^
comment on table ALFM2001CORRECAO is 'Linhas do livro fiscal movidas pelos scripts de esquema: script, linha (CODIGO), coluna, código antes e depois';
commit;
