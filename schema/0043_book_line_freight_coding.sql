-- The freight payer of a book line (ALFM2001.FMFRETE) in one coding wherever it
-- is written: the invoices' FRETE1_2, which the conversions copy ("1" the issuer,
-- "2" the recipient, "3" a third party, "4" no freight) and record 70 of the
-- SINTEGRA file reads. The book-entry window stored the electronic invoice's
-- codes of its list instead ("0" the issuer, "1" the recipient, "2" a third
-- party, "9" no freight), so a typed line's recipient read as the issuer.
-- A line typed in the window is one without a book document that no invoice item
-- points to and that no invoice has the key of: the item-level and transport-
-- document conversions give their lines a book document, the classic and
-- per-CFOP ones point the invoice's items to them, and the classic one finds the
-- line of an invoice without items (a complementary one) by its number, emitter,
-- operation and branch. Those typed lines take the book's codes; converted lines
-- keep theirs.
-- The column's description names the coding, written in the same commit as the
-- move: the codes alone cannot tell a line moved from one still to move, so a
-- second run (by hand, or by the program after a run by hand) finds the
-- description and moves nothing. The script as first shipped wrote no
-- description: a book whose version table lists it done, under this name or its
-- first one (0044_book_line_freight_coding.sql), took the move already.
-- Earlier name: 0044_book_line_freight_coding.sql
set term ^ ;
execute block as
  declare feita integer = 0;
begin
  if (exists (select 1 from RDB$RELATION_FIELDS F
               where F.RDB$RELATION_NAME = 'ALFM2001' and F.RDB$FIELD_NAME = 'FMFRETE'
                 and F.RDB$DESCRIPTION is not null)) then
    exit;
  -- A version table made before steps were counted lists only scripts done.
  if (exists (select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'SCHEMA_SCRIPTS')) then
    execute statement 'select count(*) from SCHEMA_SCRIPTS where NAME in (''0043_book_line_freight_coding.sql'', '
                      || '''0044_book_line_freight_coding.sql'')'
                      || iif(exists (select 1 from RDB$RELATION_FIELDS
                                      where RDB$RELATION_NAME = 'SCHEMA_SCRIPTS' and RDB$FIELD_NAME = 'STATEMENTS_DONE'),
                             ' and STATEMENTS_DONE is null', '')
      into :feita;
  if (feita > 0) then
    exit;

  update ALFM2001 L
     set L.FMFRETE = case trim(L.FMFRETE) when '0' then '1' when '1' then '2' when '2' then '3' when '9' then '4' end
   where L.FMNFCODIGO is null
     and trim(L.FMFRETE) in ('0', '1', '2', '9')
     and not exists (select 1 from ACEM14IT I where I.FMCODIGO = L.CODIGO)
     and not exists (select 1 from ACEM1401 N
                      where N.DOCUMENTO = L.NUMERO_DOCUMENTO and N.COD_CLI = L.EMITENTE
                        and N.OPERACAO_DOC = L.OPERACAO and N.LOCAL_DOC = L.FILIAL);
end^
set term ; ^
comment on column ALFM2001.FMFRETE is 'Frete por conta de (FRETE1_2 das notas): 1 emitente, 2 destinatário, 3 terceiros, 4 sem frete';
commit;
