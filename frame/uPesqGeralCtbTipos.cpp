/*
 * Holds the table of lookup kinds and hands out an entry by its number. An entry pairs a
 * configuration, which is plain data, with functions that run later: one lends the dataset whose
 * fields feed the alternative filter, and two optional ones give the mandatory where line and
 * dress the result after it opens. montaTipos writes the entries through tipo, and
 * TipoPesquisaConfigurado builds them once and keeps them, so the pointers it returns stay valid.
 * The first search row of a kind has a special part: its column is the initial order and the one
 * tested in the default where line.
 */
#include "uPesqGeralCtbTipos.h"

#include "TavoOut70.h"
#include "TavoPat70.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uDataCtb.h"

#include <initializer_list>

namespace ctb::frame {

namespace {

// The base module's query over the table, for its field list.
DataSetPesquisa estruturaDe(const char* tabela)
{
    // proprio owns the query and dataSet merely points at it. Returning the structure moves the
    // owner, not the query, so dataSet stays valid for as long as the structure lives.
    DataSetPesquisa d;
    d.proprio = ug::AbreEstruturaTabela(QString::fromLatin1(tabela));
    d.dataSet = d.proprio.get();
    return d;
}

// This helper and the two after it differ in the exporter that answers for the name. What comes
// back is owned or borrowed as DataSetDeModulo leaves it.
DataSetPesquisa doModuloCtb(const char* nome)
{
    return DataSetDeModulo(RetornaCtbQuery, QString::fromLatin1(nome));
}

DataSetPesquisa doPatrimonio(const char* nome) { return DataSetDeModulo(ug::RetornaPatQuery, QString::fromLatin1(nome)); }
DataSetPesquisa doOutros(const char* nome) { return DataSetDeModulo(ug::RetornaOutQuery, QString::fromLatin1(nome)); }

void formato(db::Query& q, const char* campo, const char* formato)
{
    // A column absent from the result is skipped silently, so a misspelt name leaves a column
    // unformatted instead of raising an error. Firebird returns unquoted names in capitals, so the
    // lower-case names passed here rely on findField ignoring case.
    if (db::Field* f = q.findField(QString::fromLatin1(campo)))
        f->setDisplayFormat(QString::fromLatin1(formato));
}

// The display rule of the kind's dataset field of the same name.
void textoDoCampo(db::Query& q, const db::DataSet* origem, const char* campo)
{
    db::Field* f = q.findField(QString::fromLatin1(campo));
    const db::Field* de = origem ? origem->findField(QString::fromLatin1(campo)) : nullptr;
    // The rule is copied, so a coded value reads in the lookup as it does in the kind's dataset.
    // When there is no dataset, or one side lacks the field, the result's field is left as it was.
    if (f && de)
        f->onGetText = de->onGetText;
}

// The constants of a kind as written: texts in UTF-8.
struct Linha {
    // The members follow the order of the braces in montaTipos: caption, column, type code, length
    // and, where given, the button's search. A row that stops at the length gets pesquisa 0 and so
    // no button.
    const char *titulo, *campo, *tipo;
    int tamanho;
    int pesquisa = 0;
};
// The column comes before the title here, the reverse of Linha. Swapping the two texts would still
// compile, but it would put a caption into the select list.
struct Coluna {
    const char *campo, *titulo;
    int largura;
};
constexpr int fornecedor = 1;  // the row's button runs the supplier search

// Copies the literals into Qt strings, because the initializer lists do not outlive the call.
// Captions hold accents and are read as UTF-8; table, column and join texts are plain ASCII, so
// Latin-1 is enough. instrucaoObrigatoria and aoAbrir are left empty, and the kinds that need them
// set them on the returned entry.
TipoPesquisaCtb tipo(TTipoPesquisa t, const char* titulo, const char* tabela, std::initializer_list<const char*> juncoes,
                     std::initializer_list<Linha> linhas, std::initializer_list<Coluna> grade,
                     std::function<DataSetPesquisa()> dataSet)
{
    TipoPesquisaCtb k;
    ConfiguracaoPesquisa& c = k.configuracao;
    c.tipo = t;
    c.titulo = QString::fromUtf8(titulo);
    c.tabela = QString::fromLatin1(tabela);
    for (const char* j : juncoes)
        c.juncoes << QString::fromLatin1(j);
    for (const Linha& l : linhas)
        c.linhas.push_back({QString::fromUtf8(l.titulo), QString::fromLatin1(l.campo), QString::fromLatin1(l.tipo),
                            l.tamanho, l.pesquisa});
    for (const Coluna& g : grade)
        c.grade.push_back({QString::fromLatin1(g.campo), QString::fromUtf8(g.titulo), g.largura});
    k.dataSet = std::move(dataSet);
    return k;
}

// The fixed-asset kinds see the active company's rows only; company 0 or less sees every row.
std::function<QString()> daEmpresaAtiva(const char* tabela)
{
    // The company is read when the returned function runs, not when the kinds are built, so a
    // change of active company takes effect at the next lookup. The lambda keeps the bare pointer,
    // which holds because the callers pass string literals.
    return [tabela]() -> QString {
        const int empresa = ug::dmGlobal->iEmpresaAtiva;
        // An empty text makes the statement builder use its default where line, so rows with a
        // null first search column are still left out.
        if (empresa <= 0)
            return {};
        // Table AAFC86PE and company 3 give "Where AAFC86PE.paCodigo=3". The table name is needed
        // because the joined registers have a paCodigo of their own.
        return QStringLiteral("Where %1.paCodigo=%2").arg(QString::fromLatin1(tabela)).arg(empresa);
    };
}

// Joins give each joined table an alias and name it by that alias: Firebird
// refuses a table's own name once it has an alias. A grid column that two joined
// tables share is qualified with the kind's table; the grid shows it by its name.
// The fixed-asset registers are keyed by company and code: a fixed-asset kind
// joins them on both, as two companies may use the same code.
std::vector<TipoPesquisaCtb> montaTipos()
{
    // A new entry needs at least one search row, since the first row's column goes into the
    // default where line and the order.
    std::vector<TipoPesquisaCtb> t;

    // The search starts as "Where not( descricao is null)" ordered by descricao. The outer join
    // keeps groups that have no supplier. The supplier row filters on Fornec.Fnome, which fits its
    // button: the supplier search writes a name into the edit, not a code.
    t.push_back(tipo(tpGrupo, "Pesquisa de Grupos de Estoque", "ACEC1201",
                     {"Left Outer Join Augc0501 Fornec On (Acec1201.Codfornecedor=Fornec.fcod)"},
                     {{"Descrição", "descricao", "S", 30},
                      {"Fornecedor", "Fornec.Fnome", "S", 45, fornecedor},
                      {"Código", "Codigo", "S", 3}},
                     {{"Codigo", "Código", 70},
                      {"Descricao", "Descrição", 250},
                      {"Fnome", "Fornecedor", 250},
                      {"Desconto", "Desconto", 70},
                      {"Comissao", "Comissao", 70}},
                     [] { return estruturaDe("ACEC1201"); }));

    // The last column's width is not given: 70, as the other short ones.
    t.push_back(tipo(tpColecao, "Pesquisa de Coleção & Embalagem", "Acec1301", {},
                     {{"Código", "codigo", "S", 3},
                      {"Descrição", "Descricao", "S", 15},
                      {"Tipo", "tipo", "S", 15},
                      {"Marca", "marca", "S", 15}},
                     {{"codigo", "Código", 50},
                      {"descricao", "Descrição", 130},
                      {"tipo", "Tipo", 130},
                      {"marca", "Marca", 130},
                      {"kg_por_volume_embalagem", "Kg. P/Volume", 100},
                      {"multiplica_ou_divide", "Operação", 70},
                      {"desconto_na_colecao", "Desconto", 70}},
                     [] { return estruturaDe("ACEC1301"); }));

    // Mensagem_2 and Mensagem_3 have no search row. To search them the user picks the field in
    // cbCampos, which is filled from the same table's structure.
    t.push_back(tipo(tpMensagem, "Pesquisa de Mensagens", "alfc2601", {},
                     {{"Descrição", "Descricao", "S", 60}, {"Mensagem", "mensagem_1", "S", 60}},
                     {{"Codigo", "Código", 50},
                      {"Descricao", "Descrição", 300},
                      {"Mensagem_1", "Mensagem 1", 300},
                      {"Mensagem_2", "Mensagem 2", 300},
                      {"Mensagem_3", "Mensagem 3", 300}},
                     [] { return estruturaDe("ALFC2601"); }));

    // Kept in a variable so that aoAbrir can be added before the entry joins the list. The order
    // of the rows counts beyond the sorting, as FormActivate puts the focus on index 1,
    // "Descrição". "Quantas Vezes" is a number row: it is compared by equality, and a text that is
    // not a number raises an error.
    TipoPesquisaCtb tabVenc =
        tipo(tpTabVenc, "Pesquisa de Tabela de Vencimento", "AFVT0101", {},
             {{"Código", "codigo", "S", 2}, {"Descrição", "descricao", "S", 30}, {"Quantas Vezes", "quantas_vezes", "N", 2}},
             {{"codigo", "Código", 50},
              {"Descricao", "Descrição", 200},
              {"quantas_vezes", "Quantas Vezes", 100},
              {"dia__inicial", "Início", 80},
              {"dia_variaveil", "Dias Variável", 90},
              {"dias_3_mensalidade", "3º Mensalidade", 80},
              {"desconto", "Desconto", 80},
              {"Acrescimo", "Acréscimo", 80},
              {"tp_faturamento", "Faturamento", 80},
              {"valor_minimo", "Valor Mínimo", 80},
              {"observacao_da_tabela", "Observação", 280}},
             [] { return estruturaDe("AFVT0101"); });
    // Runs after each opening of the result. The billing type is shown by the rule of AFVT0101's
    // own field, while the two rates need just a pattern with grouped thousands and two fixed
    // decimals.
    tabVenc.aoAbrir = [](db::Query& q, const db::DataSet* origem) {
        textoDoCampo(q, origem, "tp_faturamento");
        formato(q, "desconto", "###,###,###,###,##0.00");
        formato(q, "acrescimo", "###,###,###,###,##0.00");
    };
    // The move empties tabVenc, so whatever the kind needs must be set above this line. The other
    // named entries below follow the same order.
    t.push_back(std::move(tabVenc));

    // The code's limit of 3 steers the match. Under "Contendo", "1" searches for "%1%", "12" for
    // "%12", and "123" for exactly that code.
    t.push_back(tipo(tpLocal, "Pesquisa de Locais de Estoque", "ACEC1401", {},
                     {{"Código", "Codigo", "S", 3}, {"Descrição", "Descricao", "S", 30}},
                     {{"Codigo", "Código", 70}, {"Descricao", "Descrição", 500}},
                     [] { return estruturaDe("ACEC1401"); }));

    // The statement names the table in lower case and the structure query in capitals. Firebird
    // folds unquoted names to capitals, so the statement reaches the same table.
    t.push_back(tipo(tpRamo, "Pesquisa de Ramos ", "ramo", {},
                     {{"Código", "Cod_Ramo", "S", 3}, {"Ramo", "desc_Ramo", "S", 30}},
                     {{"Cod_Ramo", "Código", 70}, {"desc_Ramo", "Ramo", 500}}, [] { return estruturaDe("RAMO"); }));

    // The representative is a supplier record, hence the join to AUGC0501 and the supplier button.
    // In the "Estado" row "SP" fills the limit of 2 and is matched exactly, whereas "S" under
    // "Contendo" becomes "%S" and finds the codes that end in S.
    t.push_back(tipo(tpCidade, "Pesquisa de Cidades", "AUGC1601",
                     {"Left Outer Join Augc0501 Fornec On (Augc1601.representante=Fornec.fcod)"},
                     {{"Cidade", "Nome", "S", 30},
                      {"Representante", "Fornec.Fnome", "S", 50, fornecedor},
                      {"Região", "Regiao", "S", 3},
                      {"Estado", "estado", "S", 2}},
                     {{"Codigo", "Código", 70},
                      {"nome", "Cidade", 250},
                      {"estado", "Estado", 35},
                      {"regiao", "Regiao", 70},
                      {"icms", "ICMS", 70},
                      {"fnome", "Representante", 200}},
                     [] { return estruturaDe("AUGC1601"); }));

    // The code is an integer row, so typing 12 finds centre 12 and not 120 or 512, whatever
    // matching mode is chosen. The mode affects the two text rows.
    t.push_back(tipo(tpCCusto, "Pesquisa de Centro de Custo", "Augc19CC", {},
                     {{"Código", "cccodigo", "I", 5},
                      {"Descrição", "ccdescricao", "S", 50},
                      {"Observação", "ccObservacao", "S", 10}},
                     {{"cccodigo", "Código", 70},
                      {"ccDescricao", "Descrição", 270},
                      {"ccvalormedio", "Valor Hora", 80},
                      {"ccvalormaximo", "Valor Máximo", 80},
                      {"ccrateiopercentual", "% Rateio", 80},
                      {"ccobservacao", "Observação", 280}},
                     [] { return estruturaDe("AUGC19CC"); }));

    // Fnome is written without its alias in both the search row and the grid, so the select list
    // has it once: the comparison ignores case and finds FNOME among the row columns. The date row
    // gets a mask from configurar and is compared as a date.
    TipoPesquisaCtb contato = tipo(tpContatoFornecedor, "Pesquisa de Contatos com Fornecedores", "CADCOM",
                                   {"Left Outer Join Augc0501 Fornec On (cadcom.cod_cli=Fornec.fcod)"},
                                   {{"Assunto", "RESUMIDA", "S", 90},
                                    {"Fornecedor", "Fnome", "S", 35, fornecedor},
                                    {"Contato", "PESSOA_CONTATO", "S", 50},
                                    {"Data Contato", "DATA_VISITA", "D", 10}},
                                   {{"sequencia", "Código", 50},
                                    {"data_visita", "Data", 50},
                                    {"hora_visita", "Hora", 50},
                                    {"FNOME", "Fonecedor", 250},
                                    {"RESUMIDA", "Assunto", 270},
                                    {"pessoa_contato", "Contato", 200},
                                    {"COD_CLI", "Código Fornec.", 100}},
                                   [] { return estruturaDe("CADCOM"); });
    // This takes the place of the null test on RESUMIDA, so contacts without a subject are listed
    // too. The filters typed by the user are still added after it.
    contato.instrucaoObrigatoria = [] { return QStringLiteral(" Where  (cadcom.idOrigem = 'F')"); };
    // Both columns need a plain display pattern, so the kind's dataset is not used and its
    // parameter has no name.
    contato.aoAbrir = [](db::Query& q, const db::DataSet*) {
        formato(q, "data_visita", "dd/mm/yy");
        formato(q, "hora_visita", "hh:mm");
    };
    t.push_back(std::move(contato));

    // The result is ordered by the bank's name at first, although the grid begins with its code.
    // cod_agencia and Contato have no grid column but are selected as search columns, so a caller
    // can still ask for them by name.
    t.push_back(tipo(tpBanco, "Pesquisa de Bancos", "AUGC0901", {},
                     {{"Nome Banco", "nome_banco", "S", 35},
                      {"Endereço", "endereco", "S", 35},
                      {"Agência", "cod_agencia", "S", 5},
                      {"Banco", "codigo_banco", "S", 3},
                      {"Contato", "Contato", "S", 25}},
                     {{"codigo_Banco", "Banco", 40},
                      {"Nome_banco", "Nome", 200},
                      {"endereco", "Endereço", 150},
                      {"estado", "UF", 40},
                      {"nome_abrev", "Abrev.", 70},
                      {"numero_conta_corrente", "Conta", 100}},
                     [] { return estruturaDe("AUGC0901"); }));

    // Without the data module there is no CFOP dataset: no field to offer.
    t.push_back(tipo(tpLFOperacao, "Pesquisa de Natureza de Operação (CFOP)", "alfc2101", {},
                     {{"Código", "Codigo_operacao", "S", 5}, {"Descrição", "Descricao", "S", 30}},
                     {{"Codigo_operacao", "Código", 50},
                      {"Descricao", "Descrição", 330},
                      {"Entrada_saida", "Movimento", 70},
                      {"ipi", "% IPI", 50},
                      {"icms", "% ICMS", 50}},
                     [] {
                         DataSetPesquisa d;
                         // The dataset is borrowed from the data module and proprio stays empty,
                         // so nothing is freed when the lookup ends. The module has to outlive the
                         // dialog, which reads the field list at each search.
                         d.dataSet = dmCtb ? &dmCtb->quLFOperacao : nullptr;
                         return d;
                     }));

    // "Tipo Operação" has a limit of 1, so a single typed character already fills it and is
    // matched exactly, whether the user chose "Começando com", "Contendo" or "Terminando com".
    TipoPesquisaCtb operacao = tipo(tpOperacao, "Pesquisa de Operações", "afvc0901", {},
                                    {{"Código", "cod_op", "S", 5},
                                     {"CFOP", "cod_natureza", "S", 5},
                                     {"Descrição", "desc_op_nf", "S", 35},
                                     {"Descrição Natureza", "desc_natureza", "S", 35},
                                     {"Tipo Operação", "Tipo_op", "S", 1}},
                                    {{"Cod_op", "Código", 50},
                                     {"cod_natureza", "CFOP", 50},
                                     {"Tipo_op", "Tipo", 170},
                                     {"Desc_op_nf", "Descrição da Operação", 200},
                                     {"desc_natureza", "Descrição CFOP", 200},
                                     {"Assume_icms_sn", "Icms Item", 80},
                                     {"icms", "% Icms", 50}},
                                    [] { return estruturaDe("AFVC0901"); });
    // The first two columns take their wording from the fields of AFVC0901. The filters still
    // compare the stored values, so the user types the code and not the text the grid may show for
    // it.
    operacao.aoAbrir = [](db::Query& q, const db::DataSet* origem) {
        textoDoCampo(q, origem, "tipo_op");
        textoDoCampo(q, origem, "assume_icms_sn");
        formato(q, "icms", "###,###,###,###,##0.00");
    };
    t.push_back(std::move(operacao));

    // The code is compared as a number, for equality. The choice between beginning, containing and
    // ending therefore acts on the description and the fiscal number alone.
    t.push_back(tipo(tpCFiscal, "Pesquisa de Classificação Fiscal", "AFVC1201", {},
                     {{"Código", "codigo", "N", 10},
                      {"Descrição", "descricao_cf", "S", 40},
                      {"Número C.F.", "numero_cf", "S", 11}},
                     {{"codigo", "Código", 70}, {"Descricao_cf", "Descrição", 400}, {"numero_cf", "Número C.F.", 80}},
                     [] { return estruturaDe("AFVC1201"); }));

    // "Ano/Mês" is a text row with a limit of 6. Six characters are matched exactly, five get the
    // leading wildcard alone, and four typed under "Começando com" get a "%" after them.
    t.push_back(tipo(tpMoeda, "Pesquisa de Moeda", "AGPC7601", {},
                     {{"Código", "moeda", "S", 2}, {"Descrição", "Descricao", "S", 40}, {"Ano/Mês", "ano_mes", "S", 6}},
                     {{"moeda", "Código", 70}, {"Descricao", "Descrição", 400}, {"ano_mes", "Ano/Mês", 80}},
                     [] { return estruturaDe("AGPC7601"); }));

    // The "Tipo" row holds one character and so is matched exactly. Its grid column is much wider
    // than that because aoAbrir can replace the stored code with a longer text.
    TipoPesquisaCtb caixa = tipo(tpCXConta, "Pesquisa Contas do Fluxo de Caixa", "ACXC9001", {},
                                 {{"Conta", "conta", "S", 6},
                                  {"Descrição", "Descricao", "S", 30},
                                  {"Conta Contábil", "Conta_contabil", "S", 14},
                                  {"Tipo", "Tipo_conta", "S", 1}},
                                 {{"conta", "Conta", 50},
                                  {"descricao", "Descrição", 300},
                                  {"conta_contabil", "Conta Contábil", 100},
                                  {"tipo_conta", "Tipo", 250},
                                  {"local", "Local", 100},
                                  {"Conta_de_banco", "Conta Banco", 100},
                                  {"contra_partida", "Contra Partida", 100}},
                                 [] { return estruturaDe("ACXC9001"); });
    // These three columns are shown by the display rules of ACXC9001's fields. Sorting and
    // filtering happen in the statement and go by the stored values.
    caixa.aoAbrir = [](db::Query& q, const db::DataSet* origem) {
        textoDoCampo(q, origem, "Tipo_conta");
        textoDoCampo(q, origem, "contra_partida");
        textoDoCampo(q, origem, "conta_de_banco");
    };
    t.push_back(std::move(caixa));

    // The field list comes from the data module's quCtbHistorico instead of a structure query over
    // the table. The search itself still runs on the dialog's own query, so the module's dataset
    // is not repositioned by it.
    t.push_back(tipo(tpCtbHistorico, "Pesquisa de Histórico Padrão", "Acbc16hc", {},
                     {{"Código", "hccodigo", "N", 10}, {"Descrição", "hcdescricao", "S", 40}, {"Tipo", "hcTipo", "S", 11}},
                     {{"hccodigo", "Código", 70}, {"hcDescricao", "Descrição", 400}, {"hcTipo", "Tipo", 80}},
                     [] { return doModuloCtb("quCtbHistorico"); }));

    // The code is a text row with a limit of 10. The observation can be seen in the grid but is
    // searched through cbCampos, provided the lent dataset has that field.
    TipoPesquisaCtb especie = tipo(tpPatEspecie, "Pesquisa de Espécie", "aafc86pe", {},
                                   {{"Código", "pecodigo", "S", 10}, {"Descrição", "pedescricao", "S", 50}},
                                   {{"pecodigo", "Código", 70},
                                    {"peDescricao", "Descrição", 300},
                                    {"peobservacao", "Observação", 600}},
                                   [] { return doPatrimonio("quPatEspecie"); });
    // The function is stored, not its result, so the company is asked for at each lookup. The name
    // must be that of the kind's own table, since the from clause has no alias for it; the
    // difference in case does not matter to Firebird.
    especie.instrucaoObrigatoria = daEmpresaAtiva("AAFC86PE");
    t.push_back(std::move(especie));

    // Under "Contendo" the code "5" searches for "%5%" and so lists 15 and 50 as well. A code that
    // fills its ten characters is matched exactly.
    TipoPesquisaCtb local = tipo(tpPatLocal, "Pesquisa de Locais", "aafc87pl", {},
                                 {{"Código", "plcodigo", "S", 10}, {"Descrição", "pldescricao", "S", 50}},
                                 {{"plcodigo", "Código", 70},
                                  {"plDescricao", "Descrição", 300},
                                  {"plobservacao", "Observação", 600}},
                                 [] { return doPatrimonio("quPatLocal"); });
    local.instrucaoObrigatoria = daEmpresaAtiva("AAFC87PL");
    t.push_back(std::move(local));

    // Unlike the species and the places, groups have an integer code. Typing 5 finds group 5 and
    // not 15, and a text that is not an integer raises an error.
    TipoPesquisaCtb grupo = tipo(tpPatGrupo, "Pesquisa de Grupos Patrimoniais", "aafc82pu", {},
                                 {{"Código", "pucodigo", "I", 10},
                                  {"Descrição", "pudescricao", "S", 50},
                                  {"Tipo", "puTipo", "S", 1}},
                                 {{"pucodigo", "Código", 50},
                                  {"puDescricao", "Descrição", 300},
                                  {"puTipo", "Tipo", 40},
                                  {"puobservacao", "Observação", 600}},
                                 [] { return doPatrimonio("quPatGrupo"); });
    grupo.instrucaoObrigatoria = daEmpresaAtiva("AAFC82PU");
    t.push_back(std::move(grupo));

    // The supplier row has no button here, so the name is typed by hand. The join goes by code
    // alone, because the supplier table is not one of the registers kept by company. Plants
    // without a supplier stay in the list until a filter on the name is used.
    TipoPesquisaCtb planta = tipo(tpPatPlanta, "Pesquisa de Plantas para Seguro", "aafc89pp",
                                  {"Left Outer Join Augc0501 Fornec On (aafc89pp.focodigo=Fornec.fcod)"},
                                  {{"Código", "ppcodigo", "S", 10},
                                   {"Descrição", "ppdescricao", "S", 50},
                                   {"Fornecedor", "Fornec.Fnome", "S", 50}},
                                  {{"ppcodigo", "Código", 70},
                                   {"ppDescricao", "Descrição", 300},
                                   {"Fnome", "Fornecedor", 300},
                                   {"ppobservacao", "Observação", 600}},
                                  [] { return doPatrimonio("quPatPlanta"); });
    planta.instrucaoObrigatoria = daEmpresaAtiva("AAFC89PP");
    t.push_back(std::move(planta));

    // Both joins are outer, so a policy without a supplier or a branch is still listed with those
    // columns empty. The two date rows are compared for equality as dates; the matching mode does
    // not reach them.
    TipoPesquisaCtb apolice = tipo(tpPatApolice, "Pesquisa de Apólice para Seguro", "aafc90po",
                                   {"Left Outer Join Augc0501 Fornec On (aafc90po.focodigo=Fornec.fcod)",
                                    "Left Outer Join Ramo Ram On (aafc90po.racodigo=Ram.cod_ramo)"},
                                   {{"Código", "pocodigo", "S", 10},
                                    {"Descrição", "podescricao", "S", 50},
                                    {"Data do Contrato", "poDataContrato", "D", 6},
                                    {"Data do Vencimento", "poDataVencimento", "D", 6},
                                    {"Fornecedor", "Fornec.Fnome", "S", 50}},
                                   {{"pocodigo", "Código", 70},
                                    {"poDescricao", "Descrição", 300},
                                    {"Fnome", "Fornecedor", 300},
                                    {"Desc_Ramo", "Ramo", 200},
                                    {"poDataContrato", "Data Contrato", 90},
                                    {"poDataVencimento", "Data Vcto.", 90},
                                    {"poValorSegurado", "Valor Segurado", 100},
                                    {"poNumeroParcelas", "Nº Parcelas", 100},
                                    {"poValorParcelas", "Valor Parcela", 100}},
                                   [] { return doPatrimonio("quPatApolice"); });
    apolice.instrucaoObrigatoria = daEmpresaAtiva("AAFC90PO");
    t.push_back(std::move(apolice));

    // Matching the group on company and code keeps the rows single. If companies 1 and 2 both had
    // a group 10, a join on the code alone would list an account of company 1 twice, once for each
    // group, and the count would grow with it.
    TipoPesquisaCtb contas = tipo(tpPatContasAF, "Pesquisa de Contas do Ativo Fixo", "aafc80pf",
                                  {"Left Outer Join aafc82pu Gru On (aafc80pf.pucodigo=Gru.pucodigo and aafc80pf.paCodigo=Gru.paCodigo)"},
                                  {{"Código", "pfcodigo", "S", 8},
                                   {"Código IPC", "pfCodigoIPC", "S", 8},
                                   {"Descrição", "pfdescricao", "S", 70},
                                   {"Saldo", "pfSaldo", "S", 1}},
                                  {{"pfcodigo", "Código", 70},
                                   {"pfCodigoIPC", "Código IPC", 90},
                                   {"pfDescricao", "Descrição", 300},
                                   {"puDescricao", "Grupo", 200},
                                   {"pfTipo", "Tipo", 70},
                                   {"pfSaldo", "Saldo", 70},
                                   {"pfTaxa", "Taxa", 90},
                                   {"pfAcelerada", "Acelerada", 90}},
                                  [] { return doPatrimonio("quPatContasAF"); });
    // With a company active this replaces the null test on pfcodigo; with none, that test returns.
    contas.instrucaoObrigatoria = daEmpresaAtiva("AAFC80PF");
    t.push_back(std::move(contas));

    // Each of the five joins brings one description into the grid: account, place, species, plant
    // and policy. The column prefixes differ between the registers, so the grid can name the
    // descriptions without an alias. paCodigo is common to them and is qualified wherever it
    // appears. The joins are outer, so an asset that lacks one of the five is still listed.
    TipoPesquisaCtb ativo = tipo(tpPatAtivoFixo, "Pesquisa do Ativo Fixo", "aafc83pi",
                                 {"Left Outer Join aafc80pf con On (aafc83pi.pfcodigo=con.pfcodigo and aafc83pi.paCodigo=con.paCodigo)",
                                  "Left Outer Join aafc87pl Loc On (aafc83pi.plcodigo=Loc.plcodigo and aafc83pi.paCodigo=Loc.paCodigo)",
                                  "Left Outer Join aafc86pe Esp On (aafc83pi.pecodigo=Esp.pecodigo and aafc83pi.paCodigo=Esp.paCodigo)",
                                  "Left Outer Join aafc89pp Pla On (aafc83pi.ppcodigo=Pla.ppcodigo and aafc83pi.paCodigo=Pla.paCodigo)",
                                  "Left Outer Join aafc90po Apo On (aafc83pi.pocodigo=Apo.pocodigo and aafc83pi.paCodigo=Apo.paCodigo)"},
                                 {{"Código", "picodigo", "I", 10},
                                  {"Descrição", "pidescricao", "S", 100},
                                  {"Patrimônio", "piPatrimonio", "S", 15},
                                  {"Incorporação", "piIncorporacao", "I", 20},
                                  {"Data Início", "piDataInicio", "D", 6},
                                  {"Data Baixa", "piDataBaixa", "D", 6}},
                                 {{"picodigo", "Código", 70},
                                  {"piPatrimonio", "Patrimônio", 90},
                                  {"piIncorporacao", "Incorporação", 90},
                                  {"piDescricao", "Descrição", 300},
                                  {"pfDescricao", "Conta do Ativo Fixo", 200},
                                  {"plDescricao", "Local", 200},
                                  {"peDescricao", "Espécie", 200},
                                  {"ppDescricao", "Planta", 200},
                                  {"poDescricao", "Apólice", 200},
                                  {"piCorrecao", "Correção", 70},
                                  {"piQuantidade", "Qtde.", 80},
                                  {"piValorAquisicao", "Valor Aqu.", 70},
                                  {"piValorVenda", "Valor Venda", 70},
                                  {"piQuantidadeMoeda", "Valor Moeda", 70},
                                  {"piTaxa", "Taxa", 70},
                                  {"piAceleracao", "Acelerada", 70},
                                  {"piDataInicio", "Data Início", 80},
                                  {"piDataFim", "Data Fim", 70},
                                  {"piDataCompra", "Data Compra", 80},
                                  {"piDataAquisicao", "Data Aqu.", 70},
                                  {"piDataReavaliacao", "Data Reav.", 70},
                                  {"piDataBaixa", "Data Baixa", 70}},
                                 [] { return doPatrimonio("quPatAtivoFixo"); });
    // Restricting the asset's company is enough, because the joins compare paCodigo and the
    // registers follow the asset.
    ativo.instrucaoObrigatoria = daEmpresaAtiva("AAFC83PI");
    t.push_back(std::move(ativo));

    // The value row's length of 0 lifts the limit on its edit. For number, integer and date rows
    // the length concerns the edit alone; the statement builder uses it for text rows, where it
    // decides the wildcards.
    TipoPesquisaCtb baixa = tipo(tpPatTransBaixa, "Pesquisa de Transações de Baixa", "aafc91pb",
                                 {"Left Outer Join aafc83pi Af On (aafc91pb.picodigo=Af.piCodigo and aafc91pb.paCodigo=Af.paCodigo)"},
                                 {{"Código", "pbcodigo", "I", 10},
                                  {"Histórico", "pbHistorico", "S", 100},
                                  {"Data", "pbData", "D", 10},
                                  {"Valor", "pbValor", "N", 0}},
                                 {{"pbcodigo", "Código", 70},
                                  {"pbHistorico", "Histórico", 300},
                                  {"piDescricao", "Ativo Fixo", 200},
                                  {"pbData", "Data", 80},
                                  {"pbQuantidade", "Qtde.", 60},
                                  {"pbValor", "Valor", 70},
                                  {"pbPrecoVenda", "Preço Venda", 70}},
                                 [] { return doPatrimonio("quPatTransBaixa"); });
    baixa.instrucaoObrigatoria = daEmpresaAtiva("AAFC91PB");
    t.push_back(std::move(baixa));

    // The joins use different companies on purpose. For a transfer from company 1 to company 2,
    // the asset is looked up in company 1 and the place in company 2; with a null destination,
    // coalesce gives company 1 for the place as well. The place's join is one text split over two
    // literals with no comma between them: a comma would make two broken clauses, and the space
    // after "and" keeps the words apart. The cost centre is joined by code alone.
    TipoPesquisaCtb transferencia =
        tipo(TpPatTransTransferencia, "Pesquisa de Transações de Transferência", "aafc91pt",
             {"Left Outer Join augc01pa Emp On (aafc91pt.paCodigoDestino=Emp.paCodigo)",
              "Left Outer Join aafc83pi Af On (aafc91pt.picodigo=Af.piCodigo and aafc91pt.paCodigo=Af.paCodigo)",
              // The place is where the asset goes: the destination company's, or its own without one.
              "Left Outer Join aafc87pl Loc On (aafc91pt.plcodigo=Loc.plCodigo and "
              "coalesce(aafc91pt.paCodigoDestino, aafc91pt.paCodigo)=Loc.paCodigo)",
              "Left Outer Join augc19cc CC On (aafc91pt.ccCodigo=CC.ccCodigo)"},
             {{"Código", "ptcodigo", "I", 10},
              {"Histórico", "ptHistorico", "S", 100},
              {"Data", "ptData", "D", 6},
              {"Valor", "ptValor", "N", 10}},
             {{"ptcodigo", "Código", 70},
              {"ptHistorico", "Histórico", 300},
              {"paEmpRazao", "Empresa Destino", 200},
              {"piDescricao", "Ativo Fixo", 200},
              {"plDescricao", "Local", 200},
              {"ccDescricao", "Centro de Custo", 200},
              {"ptData", "Data", 200},
              {"ptDataIncorporacao", "Data Incorp.", 80},
              {"ptDatadepreciacao", "Data Deprec.", 80},
              {"ptQuantidade", "Qtde.", 80},
              {"ptValor", "Valor", 60},
              {"ptTaxa", "Taxa", 70}},
             [] { return doPatrimonio("quPatTransTransferencia"); });
    // The condition tests paCodigo and not paCodigoDestino, so a transfer from company 1 to
    // company 2 is listed while company 1 is active, not while company 2 is.
    transferencia.instrucaoObrigatoria = daEmpresaAtiva("AAFC91PT");
    t.push_back(std::move(transferencia));

    // piCodigo exists in both the ledger and the joined asset table, so the grid names it with its
    // table; configurar then binds the column as "piCodigo". The asset's number and description
    // come from the join, so a filter on either leaves out ledger rows without a matching asset.
    TipoPesquisaCtb razao =
        tipo(TpPatRazao, "Pesquisa de Razão do Patrimônio", "aafc84pz",
             {"Left Outer Join aafc83pi Af On (aafc84pz.picodigo=Af.piCodigo and aafc84pz.paCOdigo=Af.paCodigo)"},
             {{"Período", "pzPeriodo", "D", 10},
              {"Nº Patrimônio", "piPatrimonio", "S", 20},
              {"Descrição", "piDescricao", "S", 50},
              {"Depreciação Valor", "pzDepValor", "N", 10},
              {"Depreciação Moeda", "pzDepMoeda", "N", 10},
              {"Moeda", "moCodigo", "N", 2}},
             {{"pzPeriodo", "Período", 90},
              {"piPatrimonio", "Nº Patrimônio", 100},
              {"piDescricao", "Ativo Fixo", 300},
              {"aafc84pz.piCodigo", "Cód.Interno", 70},
              {"pzCorMoeda", "Cor. Moeda", 70},
              {"pzCorMesValor", "Cor. Mês Valor", 70},
              {"pzCorMesMoeda", "Cor. Mês Moeda", 70},
              {"pzDepValor", "Dep. Valor", 70},
              {"pzDepMoeda", "Dep. Moeda", 70},
              {"pzDepMesValor", "Dep. Mês Valor", 70},
              {"pzDepMesMoeda", "Dep. Mês Moeda", 70},
              {"moCodigo", "Moeda", 70}},
             [] { return doPatrimonio("quPatRazao"); });
    // While a company is active this line replaces the null test on pzPeriodo, so the period alone
    // no longer excludes a row.
    razao.instrucaoObrigatoria = daEmpresaAtiva("AAFC84PZ");
    t.push_back(std::move(razao));

    // The code's length of 50 limits what the edit accepts, not what is valid: the text must still
    // read as an integer or the search raises an error. The other four rows are texts and follow
    // the matching mode.
    t.push_back(tipo(TpVeiculo, "Pesquisa de Veículos e Equipamentos", "AUGC20EV", {},
                     {{"Código", "EVCODIGO", "I", 50},
                      {"Placa", "EVPLACA", "S", 50},
                      {"Modelo", "EVMODELO", "S", 50},
                      {"Marca", "EVID", "S", 50},
                      {"Nº   Chassi", "EVCHASSI", "S", 150}},
                     {{"EVCODIGO", "Código", 70},
                      {"EVPLACA", "Placa", 120},
                      {"EVMODELO", "Modelo", 120},
                      {"EVID", "Tipo", 120},
                      {"EVCHASSI", "Nº Chassi", 150}},
                     [] { return doOutros("quVeiculo"); }));

    // "Tipo Frequência" is text and follows the matching mode, while "Frequência" is a number
    // compared by equality, so typing 3 does not find 30.
    t.push_back(tipo(TpItensVerificacaoVeiculoEqui, "Pesquisa de Veículos e Equipamentos", "AUGC20IV", {},
                     {{"Código", "IVCODIGO", "I", 50},
                      {"Descrição", "IVDESCRICAO", "S", 50},
                      {"Tipo Frequência", "IVFREQTIPO", "S", 50},
                      {"Frequência", "IVFREQ", "N", 50}},
                     {{"IVCODIGO", "Código", 70},
                      {"IVDESCRICAO", "Descrição", 120},
                      {"IVFREQTIPO", "Tipo Frequência", 120},
                      {"IVFREQ", "Frequência", 120}},
                     [] { return doOutros("quVerificaIt"); }));

    // The long "Texto" row shows the length rule at its edge: up to 198 characters get both
    // wildcards under "Contendo", 199 just the leading one, and 200 are matched exactly.
    t.push_back(tipo(TpOutRequisicaoInformacao, "Pesquisa de Requisição de Informação", "ACEC11IN",
                     {"Left Outer Join Augc0501 Fornec On (acec11in.FOCODIGO=Fornec.fcod) "},
                     {{"Código", "inCodigo", "I", 10},
                      {"Fornecedor", "Fornec.Fnome", "S", 50},
                      {"Para", "inContato", "S", 50},
                      {"Assunto", "inAssunto", "S", 50},
                      {"Texto", "inTexto", "S", 200}},
                     {{"incodigo", "Código", 70},
                      {"fNome", "Fornecedor", 300},
                      {"inContato", "Para", 200},
                      {"inAssunto", "Assunto", 400},
                      {"inTexto", "Texto", 500}},
                     [] { return doOutros("quInfo"); }));

    // The first search column belongs to the joined city table, so the default where line becomes
    // "Where not( Cid.Nome is null)". Despite the outer join, that leaves out rows whose city is
    // not found. A missing carrier does not exclude a row by itself. The qualified rcCodigo
    // reaches the grid under its bare name.
    t.push_back(tipo(TpCidadesXTransportadoras, "Pesquisa de Cidades X Transportadoras", "AUGC16RT",
                     {"Left Outer Join Augc1601 Cid  On (Augc16rt.RcCodigo=Cid.Codigo)",
                      "Left Outer Join Augc0501 Forn On (Augc16rt.foCodigo=Forn.FCod)"},
                     {{"Cidade", "Cid.Nome", "S", 30},
                      {"Transportadora", "Forn.fNome", "S", 60},
                      {"Valor", "rtValor", "N", 10}},
                     {{"Augc16rt.rcCodigo", "Código", 70},
                      {"Nome", "Cidade", 200},
                      {"foCodigo", "Código", 70},
                      {"FNome", "Transportadora", 200},
                      {"rtValor", "Valor", 70}},
                     [] { return estruturaDe("AUGC16RT"); }));

    // Its own statement over ALFM2001, so the ISSQN window's query is never
    // replaced; the base module's query over the table gives the same fields.
    t.push_back(tipo(TpLancamentoISSQNctb, "Consulta aos Lançamentos de ISSQN", "ALFM2001", {},
                     {{"Código", "CODIGO", "I", 50},
                      {"Documento", "NUMERO_DOCUMENTO", "S", 50},
                      {"Cod. Fornecedor", "EMITENTE", "S", 50},
                      {"Data Serviço", "DATA_MOV_ENT", "D", 50},
                      {"Valor do Serviço", "VALOR_CONTABIL", "N", 50}},
                     {{"CODIGO", "Código", 70},
                      {"NUMERO_DOCUMENTO", "Documento", 70},
                      {"EMITENTE", "Cod. Fornecedor", 120},
                      {"DATA_MOV_ENT", "Data Serviço", 120},
                      {"VALOR_CONTABIL", "Valor do Serviço", 120}},
                     [] { return estruturaDe("ALFM2001"); }));
    return t;
}

}  // namespace

// Gives the exporter a fresh query and takes back whichever pointer it leaves. If the exporter
// puts a module's dataset in its place, that dataset is borrowed and the fresh query is simply
// freed with the structure. If it keeps the pointer, dataSet refers to the structure's own query.
// ug::dmGlobal must exist by then.
DataSetPesquisa DataSetDeModulo(const std::function<void(const QString&, db::DataSet*&)>& exporta, const QString& nome)
{
    DataSetPesquisa d;
    d.proprio = std::make_unique<db::Query>(ug::dmGlobal->Database1);
    // The exporter takes its pointer by reference and as the base type, so it needs a variable of
    // its own; the result of get() could not be bound to it.
    db::DataSet* recebido = d.proprio.get();
    exporta(nome, recebido);
    // Read after the call, since the exporter may have changed the pointer.
    d.dataSet = recebido;
    return d;
}

const TipoPesquisaCtb* TipoPesquisaConfigurado(int tipo)
{
    // Built on the first call and left unchanged afterwards, so the addresses handed out do not
    // move. Building touches no database and no data module: the stored functions do that when a
    // lookup runs them.
    static const std::vector<TipoPesquisaCtb> tipos = montaTipos();
    // The first entry with the number wins, so a second entry for the same kind would not be
    // reached. A number without an entry ends in nullptr, which SelecionaPesquisaGeralCtb answers
    // with false.
    for (const auto& t : tipos)
        if (t.configuracao.tipo == tipo)
            return &t;
    return nullptr;
}

}  // namespace ctb::frame
