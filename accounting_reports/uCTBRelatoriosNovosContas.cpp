/*
 * Reads the chart of accounts for a statement, finds each account's parent and writes accounts as
 * rows of a statement dataset. ContasDemonstracao returns the accounts in report order, and
 * RetornaSuperioresContas answers with a vector of the same length, so index i of one belongs to
 * index i of the other. A caller then passes both, with the figures it worked out itself, to
 * AcrescentarLinhaConta. In company-list mode the parent search depends on the query's ordering by
 * company, because it cuts the list into consecutive runs.
 */
#include "uCTBRelatoriosNovosContas.h"

#include "Query.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uDataCtb.h"
#include "uMensagens.h"
#include "uCTBRelatoriosNovosRastreio.h"

namespace ctb::reports {

using namespace ctb::db;

std::vector<ContaConsulta> ContasDemonstracao(const SelecaoEmpresas& empresas, ClassesContas classes, bool ordemDRE)
{
    const ug::Filtro condicao = empresas.condicao();
    // When consolidated, the description goes through max() and stays out of the grouping, so
    // companies that word the same account differently still give one row. A difference in any
    // grouped column, such as the classification or the level, does split the account into several
    // rows.
    const QString colunas =
        empresas.consolidado
            ? QStringLiteral("999 as pacodigo, pc.pccodigo, max(pc.pcdescricao) as pcdescricao, pc.pcordenacao, "
                             "pc.pcordenacaodre, pc.pctipo, pc.pcnivel, pc.pcletra, pc.pcletraconta, pc.cccodigo")
            : QStringLiteral("pc.pacodigo, pc.pccodigo, pc.pcdescricao, pc.pcordenacao, pc.pcordenacaodre, "
                             "pc.pctipo, pc.pcnivel, pc.pcletra, pc.pcletraconta, pc.cccodigo");
    // The class is the first character of the classification, compared as text: "2.1" passes the
    // first test and "3.1" the second.
    const QString classe = classes == ClassesContas::Patrimoniais
                               ? QStringLiteral(" and substring(pc.pcordenacao from 1 for 1) <= '2'")
                               : QStringLiteral(" and substring(pc.pcordenacao from 1 for 1) >= '3'");
    const QString grupo = empresas.consolidado
                              ? QStringLiteral(" group by pc.pccodigo, pc.pcordenacao, pc.pcordenacaodre, pc.pctipo, "
                                               "pc.pcnivel, pc.pcletra, pc.pcletraconta, pc.cccodigo")
                              : QString();
    // The company must come first in list mode, since RetornaSuperioresContas treats neighbouring
    // rows of equal company as one chart.
    const QString ordem = (empresas.lista ? QStringLiteral(" order by pc.pacodigo, ") : QStringLiteral(" order by ")) +
                          (ordemDRE ? QStringLiteral("pc.pcordenacaodre, pc.pcnivel")
                                    : QStringLiteral("pc.pcordenacao, pc.pcnivel"));
    const auto q = ug::CriarIbQuery();
    RastrearConsulta(*q, QStringLiteral("quContas"));
    q->setSql(QStringLiteral("select ") + colunas + QStringLiteral(" from ACBC15PC pc where ") + condicao.sql +
              QStringLiteral(" and coalesce(pc.pcordenacao, '') <> '' and coalesce(pc.pcdescricao, '') <> ''") +
              classe + grupo + ordem);
    for (const auto& [nome, valor] : condicao.params)
        q->setParam(nome, valor);
    if (ug::dmGlobal->bDetectarErroSQL)
        ug::MostraAvisoExtenso(QStringLiteral("Contas: "), ug::GetSQLtextComParametros(*q), false);
    q->open();
    std::vector<ContaConsulta> contas;
    // The fields are looked up once after the open; each reference then yields the value of
    // whatever row the query stands on.
    const Field& pa = q->fieldByName(QStringLiteral("PACODIGO"));
    const Field& pc = q->fieldByName(QStringLiteral("PCCODIGO"));
    const Field& de = q->fieldByName(QStringLiteral("PCDESCRICAO"));
    const Field& ord = q->fieldByName(QStringLiteral("PCORDENACAO"));
    const Field& dre = q->fieldByName(QStringLiteral("PCORDENACAODRE"));
    const Field& ti = q->fieldByName(QStringLiteral("PCTIPO"));
    const Field& ni = q->fieldByName(QStringLiteral("PCNIVEL"));
    const Field& le = q->fieldByName(QStringLiteral("PCLETRA"));
    const Field& lc = q->fieldByName(QStringLiteral("PCLETRACONTA"));
    const Field& cc = q->fieldByName(QStringLiteral("CCCODIGO"));
    for (q->first(); !q->eof(); q->next()) {
        ContaConsulta c;
        c.empresa = int(pa.asInteger());
        c.codigo = pc.asInteger();
        c.descricao = de.asString();
        c.ordenacao = ord.asString();
        c.ordenacaoDRE = dre.asString();
        c.tipo = ti.asString();
        c.nivel = ni.asString();
        c.letra = le.asString();
        c.letraConta = lc.asString();
        c.centroCusto = cc.asInteger();
        contas.push_back(c);
    }
    return contas;
}

// Walks the list run by run and stores parents at the accounts' own indices. Level-1 accounts keep
// the initial 0, and an empty list gives an empty result.
std::vector<qint64> RetornaSuperioresContas(const std::vector<ContaConsulta>& contas,
                                            const SelecaoEmpresas& empresas, int empresa)
{
    std::vector<qint64> r(contas.size(), 0);
    std::size_t inicio = 0;
    while (inicio < contas.size()) {
        // `fim` is one past the run's last row. In list mode, companies 1, 1, 2 give the runs [0,
        // 2) and [2, 3); otherwise the whole list is a single run.
        std::size_t fim = inicio + 1;
        if (empresas.lista)
            while (fim < contas.size() && contas[fim].empresa == contas[inicio].empresa)
                ++fim;
        else
            fim = contas.size();
        const std::vector<ContaConsulta> trecho(contas.begin() + qsizetype(inicio), contas.begin() + qsizetype(fim));
        // Only list mode takes the company from the rows; elsewhere the rows may carry 999, so the
        // caller's company names the chart to search.
        const int dona = empresas.lista ? contas[inicio].empresa : empresa;
        // Loaded once per run and shared by its lookups, instead of once for each account.
        const std::vector<SinteticaPlano> sinteticas = SinteticasPlano(dona);
        for (std::size_t i = 0; i < trecho.size(); ++i)
            if (trecho[i].nivel.trimmed() != u"1")
                r[inicio + i] = RetornaCodContaSuperiorPlano(dona, trecho, i, &sinteticas);
        inicio = fim;
    }
    return r;
}

void MascararOrdenacoes(ClientDataSet& dados)
{
    if (Field* f = dados.findField(QStringLiteral("PCORDENACAO")))
        f->setEditMask(ug::dmGlobal->sMascaraConta.trimmed() + QStringLiteral(";0;_"));
    if (Field* f = dados.findField(QStringLiteral("PCORDENACAODRE")))
        f->setEditMask(QStringLiteral("9.99.99.99.99;0;_"));
}

void AcrescentarLinhaConta(ClientDataSet& dados, const ContaConsulta& conta, qint64 superior,
                           const ValoresConta& valores, int mes, const QString& ano, const QString& periodo,
                           bool postar)
{
    // Goes through findField, so a text column that this statement's dataset lacks is skipped. The
    // columns written through fieldByName below are the ones expected in the datasets passed here.
    auto texto = [&](const char* nome, const QString& valor) {
        if (Field* f = dados.findField(QLatin1String(nome)))
            f->setAsString(valor);
    };
    dados.append();
    dados.fieldByName(QStringLiteral("PACODIGO")).setAsInteger(conta.empresa);
    dados.fieldByName(QStringLiteral("PCCODIGO")).setAsInteger(conta.codigo);
    texto("PCORDENACAO", conta.ordenacao);
    texto("PCORDENACAODRE", conta.ordenacaoDRE);
    texto("PCLETRA", conta.letra);
    texto("PCLETRACONTA", conta.letraConta);
    texto("PCDESCRICAO", conta.descricao);
    texto("PCTIPO", conta.tipo);
    texto("PCNIVEL", conta.nivel);
    // For a level-1 account the parent column is left untouched, whatever `superior` holds.
    if (conta.nivel.trimmed() != u"1")
        dados.fieldByName(QStringLiteral("CONTA_SUPERIOR")).setAsInteger(superior);
    dados.fieldByName(QStringLiteral("SLD_ANTERIOR")).setAsCurrency(valores.anterior);
    dados.fieldByName(QStringLiteral("ID_SLD_ANTERIOR")).setAsString(ctb::frame::RetornaIDSaldo(valores.anterior));
    dados.fieldByName(QStringLiteral("SLD_ATUAL")).setAsCurrency(valores.atual);
    dados.fieldByName(QStringLiteral("ID_SLD_ATUAL")).setAsString(ctb::frame::RetornaIDSaldo(valores.atual));
    // An absent movement leaves its column unwritten, which differs from a movement of zero, which
    // is written.
    if (valores.debito)
        dados.fieldByName(QStringLiteral("MVTO_DEBITO")).setAsCurrency(*valores.debito);
    if (valores.credito)
        dados.fieldByName(QStringLiteral("MVTO_CREDITO")).setAsCurrency(*valores.credito);
    if (Field* f = dados.findField(QStringLiteral("MES")); f && mes > 0)
        f->setAsInteger(mes);
    if (!ano.isEmpty())
        texto("ANO", ano);
    if (!periodo.isEmpty())
        texto("Periodo", periodo);
    if (postar)
        dados.post();
}

}  // namespace ctb::reports
