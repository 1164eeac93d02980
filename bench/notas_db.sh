# Sourced by the invoice benchmarks: 200,000 invoices with 1,000,000 items over
# two years (2023 and 2024), on a database made from schema/.
build_notas_db() {  # db
  local db=$1
  build_schema_db "$db"
  # Entries every fourth invoice, coupons every twentieth, a payment table every
  # third; five items each, of three products (one a service) and two operations.
  isql-fb -q -ch UTF8 -user SYSDBA "$db" <<'SQL'
insert into AFVC0901 (COD_OP, COD_NATUREZA, DESC_OP_NF, TIPO_OP, SERVICO, OFCALCPIS, OFCALCCOFINS)
  values ('501', '05102', 'VENDA', '1', 'N', 'S', 'S');
insert into AFVC0901 (COD_OP, COD_NATUREZA, DESC_OP_NF, TIPO_OP, SERVICO, OFCALCPIS, OFCALCCOFINS)
  values ('101', '01102', 'COMPRA', '5', 'N', 'N', 'N');
insert into AFVT0101 (CODIGO, DESCRICAO, QUANTAS_VEZES, DIA__INICIAL) values ('01', 'A vista', 1, '0');
insert into AFVT0101 (CODIGO, DESCRICAO, QUANTAS_VEZES, DIA__INICIAL) values ('02', '30/60/90', 3, '30');
set term ^ ;
execute block as declare i integer = 0; declare j integer; declare doc varchar(6); declare op varchar(5);
  declare cli varchar(5); declare serie varchar(2); declare dt date; begin
  while (i < 200000) do begin
    doc = lpad(:i + 1, 6, '0');
    op = iif(mod(:i, 4) = 0, '101', '501');
    cli = lpad(mod(:i, 3) + 1, 5, '0');
    serie = iif(mod(:i, 20) = 5, '03', '1');
    dt = dateadd(mod(:i, 730) day to date '2023-01-01');
    insert into ACEM1401 (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC, DATA, DATA_SAIDA, ENTRADA_SAIDA,
                          TAB_VENC, TOTAL_DOC, TOTAL_PRODUTOS, FRETE1_2)
      values (:doc, :cli, :serie, :op, '01', :dt, :dt, iif(:op = '101', 'E', 'S'),
              decode(mod(:i, 3), 0, '01', 1, '02', null), mod(:i, 9000) + 0.55, mod(:i, 9000) + 0.55, '1');
    j = 1;
    while (j <= 5) do begin
      insert into ACEM14IT (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA, DATA, CODIGOPRODUTO,
                            QUNATIDADEPRODUTO, VALOR_TOTAL_UNIT, MEITCFOP)
        values (:doc, :cli, :serie, :op, '01', :j, :dt, decode(mod(:i + :j, 3), 0, '1001', 1, '1002', '9001'), 1,
                mod(:i, 900) + :j, :op);
      j = j + 1;
    end
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL
}
