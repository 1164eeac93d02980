#include "uPesqGeralCtbTipos.h"

#include "Udatamod.h"
#include "uDados.h"

namespace ctb::frame {

namespace {

// The base module's query over the table, for its field list.
DataSetPesquisa estruturaDe(const char* tabela)
{
    DataSetPesquisa d;
    d.proprio = ug::AbreEstruturaTabela(QString::fromLatin1(tabela));
    d.dataSet = d.proprio.get();
    return d;
}

// An empty query that the module's export replaces with its dataset of that name;
// a name it does not know leaves the empty query, with no fields.
DataSetPesquisa consultaDoModulo(const char* nome)
{
    DataSetPesquisa d;
    d.proprio = std::make_unique<db::Query>(ug::dmGlobal->Database1);
    CtbDataSet recebido = static_cast<db::DataSet*>(d.proprio.get());
    RetornaCtbQuery(nome, &recebido);
    d.dataSet = static_cast<db::DataSet*>(recebido);
    return d;
}

void formato(db::Query& q, const char* campo, const char* formato)
{
    if (db::Field* f = q.findField(QString::fromLatin1(campo)))
        f->setDisplayFormat(QString::fromLatin1(formato));
}

// The display rule of the kind's dataset field of the same name.
void textoDoCampo(db::Query& q, const db::DataSet* origem, const char* campo)
{
    db::Field* f = q.findField(QString::fromLatin1(campo));
    const db::Field* de = origem ? origem->findField(QString::fromLatin1(campo)) : nullptr;
    if (f && de)
        f->onGetText = de->onGetText;
}

std::vector<TipoPesquisaCtb> montaTipos()
{
    std::vector<TipoPesquisaCtb> t;

    TipoPesquisaCtb tabVenc;
    tabVenc.configuracao = {tpTabVenc,
                            QStringLiteral("Pesquisa de Tabela de Vencimento"),
                            QStringLiteral("AFVT0101"),
                            {},
                            {{QStringLiteral("Código"), QStringLiteral("codigo"), QStringLiteral("S"), 2, 0},
                             {QStringLiteral("Descrição"), QStringLiteral("descricao"), QStringLiteral("S"), 30, 0},
                             {QStringLiteral("Quantas Vezes"), QStringLiteral("quantas_vezes"), QStringLiteral("N"), 2, 0}},
                            {{QStringLiteral("codigo"), QStringLiteral("Código"), 50},
                             {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 200},
                             {QStringLiteral("quantas_vezes"), QStringLiteral("Quantas Vezes"), 100},
                             {QStringLiteral("dia__inicial"), QStringLiteral("Início"), 80},
                             {QStringLiteral("dia_variaveil"), QStringLiteral("Dias Variável"), 90},
                             {QStringLiteral("dias_3_mensalidade"), QStringLiteral("3º Mensalidade"), 80},
                             {QStringLiteral("desconto"), QStringLiteral("Desconto"), 80},
                             {QStringLiteral("Acrescimo"), QStringLiteral("Acréscimo"), 80},
                             {QStringLiteral("tp_faturamento"), QStringLiteral("Faturamento"), 80},
                             {QStringLiteral("valor_minimo"), QStringLiteral("Valor Mínimo"), 80},
                             {QStringLiteral("observacao_da_tabela"), QStringLiteral("Observação"), 280}}};
    tabVenc.dataSet = [] { return estruturaDe("AFVT0101"); };
    tabVenc.aoAbrir = [](db::Query& q, const db::DataSet* origem) {
        textoDoCampo(q, origem, "tp_faturamento");
        formato(q, "desconto", "###,###,###,###,##0.00");
        formato(q, "acrescimo", "###,###,###,###,##0.00");
    };
    t.push_back(std::move(tabVenc));

    TipoPesquisaCtb historico;
    historico.configuracao = {tpCtbHistorico,
                              QStringLiteral("Pesquisa de Histórico Padrão"),
                              QStringLiteral("Acbc16hc"),
                              {},
                              {{QStringLiteral("Código"), QStringLiteral("hccodigo"), QStringLiteral("N"), 10, 0},
                               {QStringLiteral("Descrição"), QStringLiteral("hcdescricao"), QStringLiteral("S"), 40, 0},
                               {QStringLiteral("Tipo"), QStringLiteral("hcTipo"), QStringLiteral("S"), 11, 0}},
                              {{QStringLiteral("hccodigo"), QStringLiteral("Código"), 70},
                               {QStringLiteral("hcDescricao"), QStringLiteral("Descrição"), 400},
                               {QStringLiteral("hcTipo"), QStringLiteral("Tipo"), 80}}};
    historico.dataSet = [] { return consultaDoModulo("quCtbHistorico"); };
    t.push_back(std::move(historico));

    // The ISSQN window's line query has the columns of ALFM2001; until that
    // window exists the base module's query over the table gives the same fields.
    TipoPesquisaCtb iss;
    iss.configuracao = {TpLancamentoISSQNctb,
                        QStringLiteral("Consulta aos Lançamentos de ISSQN"),
                        QStringLiteral("ALFM2001"),
                        {},
                        {{QStringLiteral("Código"), QStringLiteral("CODIGO"), QStringLiteral("I"), 50, 0},
                         {QStringLiteral("Documento"), QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("S"), 50, 0},
                         {QStringLiteral("Cod. Fornecedor"), QStringLiteral("EMITENTE"), QStringLiteral("S"), 50, 0},
                         {QStringLiteral("Data Serviço"), QStringLiteral("DATA_MOV_ENT"), QStringLiteral("D"), 50, 0},
                         {QStringLiteral("Valor do Serviço"), QStringLiteral("VALOR_CONTABIL"), QStringLiteral("N"), 50,
                          0}},
                        {{QStringLiteral("CODIGO"), QStringLiteral("Código"), 70},
                         {QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("Documento"), 70},
                         {QStringLiteral("EMITENTE"), QStringLiteral("Cod. Fornecedor"), 120},
                         {QStringLiteral("DATA_MOV_ENT"), QStringLiteral("Data Serviço"), 120},
                         {QStringLiteral("VALOR_CONTABIL"), QStringLiteral("Valor do Serviço"), 120}}};
    iss.dataSet = [] { return estruturaDe("ALFM2001"); };
    t.push_back(std::move(iss));
    return t;
}

}  // namespace

const TipoPesquisaCtb* TipoPesquisaConfigurado(int tipo)
{
    static const std::vector<TipoPesquisaCtb> tipos = montaTipos();
    for (const auto& t : tipos)
        if (t.configuracao.tipo == tipo)
            return &t;
    return nullptr;
}

}  // namespace ctb::frame
