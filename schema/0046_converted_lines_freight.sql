-- The freight payer of book lines converted from invoices, as their invoices say.
--
-- 0045 as it ran at first found the invoices of a line booked under series "01"
-- through today's electronic invoice series (SERIES_NFE) instead of the day's of
-- its conversion: a line whose invoice's series has left that list since (a
-- complementary invoice of series 7, found by its number, emitter, operation and
-- branch) was taken for a typed one, its payer moved ("1" -> "2") and a denied
-- one lost "04". Of the lines 0045 lists as moved, one booked under "01" that
-- still holds what 0045 wrote takes back what it held when an invoice of its
-- number, emitter, operation and branch, of any series but the transport ones
-- ("CN", models 08 and 57), holds that payer, or is denied.
--
-- The per-CFOP conversion wrote no payer before: its transport documents (the
-- models record 70 declares: 07, 08, 09, 10, 11, 26, 27 and 57) without one take
-- their invoices' FRETE1_2 when they say one payer. A line's invoices are those
-- whose items point to it and those of its number, emitter, operation, branch
-- and series, its book series as the conversions give it ("U" for series "CN" or
-- models 08 and 57, "01" for any other).
--
-- Every line moved is listed in ALFM2001CORRECAO under this script, with its
-- code before and after, in the statement that moves it; a line listed is never
-- moved again, so a second run changes nothing.
set term ^ ;
execute block as
  declare codigo integer;
  declare coluna varchar(31);
  declare antes varchar(2);
  declare depois varchar(2);
  declare numero type of column ALFM2001.NUMERO_DOCUMENTO;
  declare emitente type of column ALFM2001.EMITENTE;
  declare operacao type of column ALFM2001.OPERACAO;
  declare filial type of column ALFM2001.FILIAL;
  declare serie type of column ALFM2001.SERIE;
  declare frete varchar(2);
  declare pagador varchar(2);
  declare varios smallint;
begin
  -- What 0045 moved of a line whose invoice today's SERIES_NFE no longer names.
  for select C.CODIGO, trim(C.COLUNA), trim(C.ANTES), trim(C.DEPOIS), L.NUMERO_DOCUMENTO, L.EMITENTE, L.OPERACAO,
             L.FILIAL
        from ALFM2001CORRECAO C
        join ALFM2001 L on L.CODIGO = C.CODIGO
       where C.SCRIPT = '0045_typed_book_lines.sql' and L.FMNFCODIGO is null and L.SERIE = '01'
         and ((C.COLUNA = 'FMFRETE' and trim(C.ANTES) in ('1', '2') and trim(L.FMFRETE) = trim(C.DEPOIS))
           or (C.COLUNA = 'FMCODSITUACAO' and L.FMCODSITUACAO is null))
         and not exists (select 1 from ALFM2001CORRECAO F
                          where F.SCRIPT = '0046_converted_lines_freight.sql' and F.CODIGO = C.CODIGO
                            and F.COLUNA = C.COLUNA)
        into :codigo, :coluna, :antes, :depois, :numero, :emitente, :operacao, :filial
  do
  begin
    if (exists (select 1 from ACEM1401 N
                 where N.DOCUMENTO = :numero and N.COD_CLI = :emitente and N.OPERACAO_DOC = :operacao
                   and N.LOCAL_DOC = :filial
                   and upper(trim(coalesce(N.SERIE_DOC, ''))) <> 'CN' and coalesce(trim(N.MEMODELO), '') not in ('08', '57')
                   and ((:coluna = 'FMFRETE' and trim(N.FRETE1_2) = :antes)
                     or (:coluna = 'FMCODSITUACAO' and upper(trim(N.MEDENEGADO)) = 'S')))) then
    begin
      if (coluna = 'FMFRETE') then
        update ALFM2001 set FMFRETE = :antes where CODIGO = :codigo;
      else
        update ALFM2001 set FMCODSITUACAO = :antes where CODIGO = :codigo;
      insert into ALFM2001CORRECAO (SCRIPT, CODIGO, COLUNA, ANTES, DEPOIS)
      values ('0046_converted_lines_freight.sql', :codigo, :coluna, :depois, :antes);
    end
  end

  -- Transport documents the per-CFOP conversion left without a payer.
  for select L.CODIGO, L.NUMERO_DOCUMENTO, L.EMITENTE, L.OPERACAO, L.FILIAL, L.SERIE
        from ALFM2001 L
       where L.FMNFCODIGO is null and coalesce(trim(L.FMFRETE), '') = ''
         and trim(L.FMMODELO) in ('07', '08', '09', '10', '11', '26', '27', '57')
         and not exists (select 1 from ALFM2001CORRECAO F
                          where F.SCRIPT = '0046_converted_lines_freight.sql' and F.CODIGO = L.CODIGO
                            and F.COLUNA = 'FMFRETE')
        into :codigo, :numero, :emitente, :operacao, :filial, :serie
  do
  begin
    pagador = null;
    varios = 0;
    for select trim(N.FRETE1_2)
          from ACEM14IT I
          join ACEM1401 N on N.DOCUMENTO = I.DOCUMENTO and N.COD_CLI = I.COD_CLI and N.SERIE_DOC = I.SERIE
                         and N.OPERACAO_DOC = I.COD_OP and N.LOCAL_DOC = I.MELOCAL
         where I.FMCODIGO = :codigo and coalesce(trim(N.FRETE1_2), '') <> ''
        union
        select trim(N.FRETE1_2)
          from ACEM1401 N
         where N.DOCUMENTO = :numero and N.COD_CLI = :emitente and N.OPERACAO_DOC = :operacao
           and N.LOCAL_DOC = :filial and coalesce(trim(N.FRETE1_2), '') <> ''
           and (N.SERIE_DOC = :serie
                or (:serie = 'U' and (upper(trim(N.SERIE_DOC)) = 'CN' or trim(N.MEMODELO) in ('08', '57')))
                or (:serie = '01' and upper(trim(coalesce(N.SERIE_DOC, ''))) <> 'CN'
                    and coalesce(trim(N.MEMODELO), '') not in ('08', '57')))
          into :frete
    do
    begin
      if (pagador is null) then
        pagador = frete;
      else if (pagador <> frete) then
        varios = 1;
    end
    if (pagador is not null and varios = 0) then
    begin
      update ALFM2001 set FMFRETE = :pagador where CODIGO = :codigo;
      insert into ALFM2001CORRECAO (SCRIPT, CODIGO, COLUNA, ANTES, DEPOIS)
      values ('0046_converted_lines_freight.sql', :codigo, 'FMFRETE', null, :pagador);
    end
  end
end^
set term ; ^
commit;
