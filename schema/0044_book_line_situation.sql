-- The situation of a book line converted without a book document (the classic
-- and per-CFOP modes write none), as the item-level mode gives its document
-- (ALFM20NF.FMNFCODSITUACAO): the line of a denied invoice is "04", so it counts
-- in no total and the SINTEGRA file declares it denied.
-- Each step can run again over its own work: a start killed halfway through
-- goes on from where it stopped, and a second run changes nothing. A book that
-- has gone past it (0045's list of lines, ALFM2001CORRECAO, is there) is not
-- marked again: 0045 took "04" from lines it marked through another series'
-- invoice.
-- Earlier name: 0045_book_line_situation.sql
-- Earlier form: 34d57afd2fd12c9519908d2d08ab67f56ed2cb15
set term ^ ;
execute block as
begin
  if (not exists (select 1 from RDB$RELATION_FIELDS
                   where RDB$RELATION_NAME = 'ALFM2001' and RDB$FIELD_NAME = 'FMCODSITUACAO')) then
    execute statement 'alter table ALFM2001 add FMCODSITUACAO varchar(2)';
end^
set term ; ^
commit;

-- Lines converted before: those of a denied invoice, found through the invoice's
-- items pointing to the line, or by the line's number, emitter, operation and
-- branch (the classic mode's line of an invoice without items). A line that
-- has a situation already keeps it.
update ALFM2001 L
   set L.FMCODSITUACAO = '04'
 where L.FMNFCODIGO is null
   and L.FMCODSITUACAO is null
   and not exists (select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'ALFM2001CORRECAO')
   and (exists (select 1 from ACEM14IT I
                  join ACEM1401 N on N.DOCUMENTO = I.DOCUMENTO and N.COD_CLI = I.COD_CLI and N.SERIE_DOC = I.SERIE
                                 and N.OPERACAO_DOC = I.COD_OP and N.LOCAL_DOC = I.MELOCAL
                 where I.FMCODIGO = L.CODIGO and upper(trim(N.MEDENEGADO)) = 'S')
        or exists (select 1 from ACEM1401 N
                    where N.DOCUMENTO = L.NUMERO_DOCUMENTO and N.COD_CLI = L.EMITENTE
                      and N.OPERACAO_DOC = L.OPERACAO and N.LOCAL_DOC = L.FILIAL
                      and upper(trim(N.MEDENEGADO)) = 'S'));
commit;
