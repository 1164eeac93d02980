// The general ledger (cdsRazao).
#include "Statement.h"
#include "Udatamod.h"
#include "uCTBRelatoriosNovosListagens.h"
#include "uCTBRelatoriosNovosListagensComum.h"
#include "uDados.h"
#include "uValores.h"
#include "uCTBRelatoriosNovosRastreio.h"

#include <QCoreApplication>
#include <QHash>
#include <stdexcept>

namespace ctb::reports {

using namespace ctb::db;
using namespace listagens;

namespace {

Value periodo(const QDate& d) { return Value(QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0))); }

// The ledger is in the company's currency, as its entries are.
const QString MoedaPropria = QStringLiteral("'00'");

// One analytic account of the run, with what its stored rows say: the start
// month's opening and whether a month of the period (the start day's month
// included, whatever the day) closes other than 0.
struct ContaRazao {
    int empresa;
    qint64 codigo;
    QString descricao, ordenacao, tipo;
    Currency saldoInicial;
    bool comSaldo;
};

// The order of the accounts: by classification and level, each company's
// chart after the other's in company-list mode; company and code make it total,
// so the movement of every account can be read in the same order.
QString ordemContas(const SelecaoEmpresas& sel)
{
    return sel.lista         ? QStringLiteral("pc.pacodigo, pc.pcordenacao, pc.pcnivel, pc.pccodigo")
           : sel.consolidado ? QStringLiteral("pc.pcordenacao, pc.pcnivel, pc.pccodigo")
                             : QStringLiteral("pc.pcordenacao, pc.pcnivel, pc.pacodigo, pc.pccodigo");
}

// The account query: analytic accounts of the run's companies (999 when
// consolidated) with the start month's stored opening and the closing check,
// from their rows in the company's currency.
std::vector<ContaRazao> lerContas(Query& q, const SelecaoEmpresas& sel, const Filtros& f)
{
    const QString colunas = sel.consolidado
                                ? QStringLiteral("999 as pacodigo, pc.pccodigo, max(pc.pcdescricao) as pcdescricao")
                                : QStringLiteral("pc.pacodigo, pc.pccodigo, pc.pcdescricao");
    const QString grupo = sel.consolidado
                              ? QStringLiteral(" group by pc.pccodigo, pc.pcordenacao, pc.pctipo, pc.pcnivel")
                              : QStringLiteral(" group by 1, 2, 3, 4, 5, 6");
    frame::Condicoes c;
    CondicaoEmpresas(c, sel, QStringLiteral("pc"));
    c.sql += QStringLiteral(" and coalesce(pc.pcordenacao, '') <> '' and coalesce(pc.pcdescricao, '') <> '' "
                            "and pc.pctipo = 'A'");
    CondicoesConta(c, f);
    ug::Filtro instrucao;
    instrucao.sql =
        QStringLiteral("select ") + colunas +
        QStringLiteral(", pc.pcordenacao, pc.pctipo, pc.pcnivel, coalesce(sum(sc.scsaldoanterior),0) as SldAnterior, "
                       "coalesce(sum(sc.scsaldoatual),0) as SldAtual, "
                       "max(case when sc.scsaldoatual <> 0 then 1 else 0 end) as ComSaldo "
                       "from ACBC15PC pc left join acbc21sc sc on sc.pacodigo = pc.pacodigo "
                       "and sc.pccodigo = pc.pccodigo and sc.momoeda = ") +
        MoedaPropria + QStringLiteral(" and sc.scperiodo between :DT_INI and :DT_FIN where 1 = 1") + c.sql + grupo +
        QStringLiteral(" order by ") + ordemContas(sel);
    instrucao.params = c.params;
    instrucao.params.emplace_back(QStringLiteral("DT_INI"), periodo(f.dataInicial));
    instrucao.params.emplace_back(QStringLiteral("DT_FIN"), periodo(f.dataFinal));
    // The start month's opening and the end month's closing, as the statements read them.
    instrucao = MudaSqlSaldo(instrucao, f.dataInicial, f.dataFinal);

    frame::Condicoes todas;
    todas.add(QString(), instrucao.params);
    AbrirComCondicoes(q, instrucao.sql, todas, QStringLiteral("Contas: \r"));
    std::vector<ContaRazao> contas;
    const Field& pa = q.fieldByName(QStringLiteral("PACODIGO"));
    const Field& pc = q.fieldByName(QStringLiteral("PCCODIGO"));
    const Field& de = q.fieldByName(QStringLiteral("PCDESCRICAO"));
    const Field& ord = q.fieldByName(QStringLiteral("PCORDENACAO"));
    const Field& ti = q.fieldByName(QStringLiteral("PCTIPO"));
    const Field& ant = q.fieldByName(QStringLiteral("SLDANTERIOR"));
    const Field& com = q.fieldByName(QStringLiteral("COMSALDO"));
    for (q.first(); !q.eof(); q.next())
        contas.push_back({int(pa.asInteger()), pc.asInteger(), de.asString(), ord.asString(), ti.asString(),
                          ant.asCurrency(), com.asInteger() != 0});
    q.close();
    return contas;
}

// Each account's movement from the first of the start month to the day before
// the start, by company (999 when consolidated) and account.
QHash<QPair<int, qint64>, Currency> movimentoAntesDoInicio(const SelecaoEmpresas& sel, const QDate& inicio)
{
    QHash<QPair<int, qint64>, Currency> r;
    if (inicio.day() == 1)
        return r;
    frame::Condicoes c;
    CondicaoEmpresas(c, sel, QStringLiteral("lc"));
    Statement s(ug::dmGlobal->Database1,
                QStringLiteral("select ") + (sel.consolidado ? QStringLiteral("999") : QStringLiteral("lc.pacodigo")) +
                    QStringLiteral(", lc.pccodigo, sum(coalesce(lc.lcvalordebito, 0) - coalesce(lc.lcvalorcredito, 0)) "
                                   "from acbm19lc lc where lc.lcdatalancamento between :DIA1 and :VESPERA") +
                    c.sql + QStringLiteral(" group by 1, 2"));
    s.setParams(c.params);
    s.setParam(QStringLiteral("DIA1"), QDate(inicio.year(), inicio.month(), 1));
    s.setParam(QStringLiteral("VESPERA"), inicio.addDays(-1));
    s.execute();
    while (s.fetch())
        r.insert({int(s.value(0).asInt()), s.value(1).asInt()}, s.value(2).asCurrency());
    return r;
}

// The movement statement by the grouping chosen: of one account (:CONTA) when
// `ordem` is empty, else of every account of the run in the accounts' order,
// each row ending with its company.
QString instrucaoMovimento(Agrupamento agrupamento, const QString& condicoes, const QString& ordem)
{
    const bool porConta = ordem.isEmpty();
    const QString de =
        QStringLiteral(" from acbm19lc lc ") + (porConta ? QStringLiteral("left join") : QStringLiteral("join")) +
        QStringLiteral(" acbc15pc pc on pc.pacodigo = lc.pacodigo and pc.pccodigo = lc.pccodigo "
                       "left join acbc15pc cp on cp.pacodigo = lc.pacodigo and cp.pccodigo = lc.lccontrapartida "
                       "where ") +
        (porConta ? QStringLiteral("lc.pccodigo = :CONTA and ") : QString()) +
        QStringLiteral("lc.lcdatalancamento between :DATA_INI and :DATA_FIN");
    const QString chave = porConta ? QString() : ordem + QStringLiteral(", ");
    if (agrupamento == Agrupamento::NaoAgrupar)
        return QStringLiteral("select lc.pccodigo, pc.pcdescricao, pc.pcordenacao, lc.lccontrapartida, "
                              "cp.pcdescricao, lc.lcdatalancamento, lc.lcdocumento, lc.lclote, lc.cccodigo, "
                              "lc.lchistorico, lc.lcvalordebito, lc.lcvalorcredito, pc.pacodigo") +
               de + condicoes + QStringLiteral(" order by ") + chave +
               QStringLiteral("lc.lcdatalancamento, lc.lcsequencia");
    const bool documento = agrupamento == Agrupamento::DataContaDocumento;
    return QStringLiteral("select ") + (porConta ? QStringLiteral("lc.pccodigo") : QStringLiteral("pc.pccodigo")) +
           QStringLiteral(", max(pc.pcdescricao), max(pc.pcordenacao), lc.lccontrapartida, max(cp.pcdescricao), "
                          "lc.lcdatalancamento, ") +
           (documento ? QStringLiteral("lc.lcdocumento") : QStringLiteral("cast('' as varchar(8))")) +
           QStringLiteral(", 0, 0, cast('' as varchar(400)), coalesce(sum(lc.lcvalordebito), 0), "
                          "coalesce(sum(lc.lcvalorcredito), 0), ") +
           (porConta ? QStringLiteral("0") : QStringLiteral("pc.pacodigo")) + de + condicoes +
           QStringLiteral(" group by ") + (porConta ? QStringLiteral("lc.pccodigo, ") : chave) +
           QStringLiteral("lc.lcdatalancamento, lc.lccontrapartida") +
           (documento ? QStringLiteral(", lc.lcdocumento") : QString()) + QStringLiteral(" order by ") + chave +
           QStringLiteral("lc.lcdatalancamento, lc.lccontrapartida") +
           (documento ? QStringLiteral(", lc.lcdocumento") : QString());
}

}  // namespace

void GerarRazao(DadosRelatorio& dados, const OpcoesListagens& opcoes, int empresa, qint64 codResumidoIni,
                qint64 codResumidoFin, int nivel, qint64 loteIni, qint64 loteFin, qint64 ccustoIni, qint64 ccustoFin,
                const QString& listaEmpresas, const QString& ordenacaoIni, const QString& ordenacaoFin,
                const QString& tipoCodigo, const QString& movimento, const QDate& dataInicial,
                const QDate& dataFinal)
{
    const Filtros f{codResumidoIni, codResumidoFin, nivel,        loteIni,    loteFin,     ccustoIni, ccustoFin,
                    ordenacaoIni,   ordenacaoFin,   tipoCodigo,   movimento,  dataInicial, dataFinal};
    ClientDataSet& cds = dados.cdsRazao;
    LimparClientDataSet(cds);
    const SelecaoEmpresas sel = SelecionarEmpresas(empresa, listaEmpresas, opcoes.ckEmiteConsolidados);
    // A company list keeps each company's accounts together, under its code.
    cds.setIndexFieldNames(sel.lista ? QStringLiteral("PACODIGO;PCORDENACAO") : QStringLiteral("PCORDENACAO"));
    cds.fieldByName(QStringLiteral("PACODIGO")).setVisible(sel.lista);
    cds.fieldByName(QStringLiteral("PCORDENACAO"))
        .setEditMask(ug::dmGlobal->sMascaraConta.trimmed() + QStringLiteral(";0;_"));

    SaldosEmDia(sel, dataFinal);
    const auto quContas = ug::CriarIbQuery();
    RastrearConsulta(*quContas, QStringLiteral("quContas"));
    const std::vector<ContaRazao> contas = lerContas(*quContas, sel, f);
    const auto antes = movimentoAntesDoInicio(sel, dataInicial);

    // Each account's own company: one pass over the movement of every account
    // of the account query, in its order. Consolidated, an account code takes
    // the entries of every listed company: a statement per account.
    const bool porConta = sel.consolidado;
    frame::Condicoes c;
    CondicaoEmpresas(c, sel, QStringLiteral("lc"));
    if (!porConta) {
        c.sql += QStringLiteral(" and coalesce(pc.pcordenacao, '') <> '' and coalesce(pc.pcdescricao, '') <> '' "
                                "and pc.pctipo = 'A'");
        CondicoesConta(c, f);
    }
    CondicoesLancamento(c, f, Listagem::Razao);
    Statement quMvto(ug::dmGlobal->Database1,
                     instrucaoMovimento(opcoes.razao, c.sql, porConta ? QString() : ordemContas(sel)));
    db::Params valoresMvto = c.params;
    valoresMvto.emplace_back(QStringLiteral("DATA_INI"), dataInicial);
    valoresMvto.emplace_back(QStringLiteral("DATA_FIN"), dataFinal);
    const auto abrirMvto = [&](const db::Params& extras) {
        db::Params valores = valoresMvto;
        valores.insert(valores.end(), extras.begin(), extras.end());
        ExecutarRastreado(quMvto, QStringLiteral("quMvto"), valores);
    };

    Field& fEmpresa = cds.fieldByName(QStringLiteral("PACODIGO"));
    Field& fCodigo = cds.fieldByName(QStringLiteral("PCCODIGO"));
    Field& fDescricao = cds.fieldByName(QStringLiteral("PCDESCRICAO"));
    Field& fOrdenacao = cds.fieldByName(QStringLiteral("PCORDENACAO"));
    Field& fTipo = cds.fieldByName(QStringLiteral("PCTIPO"));
    Field& fContra = cds.fieldByName(QStringLiteral("LCCONTRAPARTIDA"));
    Field& fDescricaoContra = cds.fieldByName(QStringLiteral("CONTRAPARTIDA"));
    Field& fData = cds.fieldByName(QStringLiteral("DATA"));
    Field& fDocumento = cds.fieldByName(QStringLiteral("DOCUMENTO"));
    Field& fLote = cds.fieldByName(QStringLiteral("LOTE"));
    Field& fCentroCusto = cds.fieldByName(QStringLiteral("CCUSTO"));
    Field& fHistorico = cds.fieldByName(QStringLiteral("HISTORICO"));
    Field& fDebito = cds.fieldByName(QStringLiteral("VLR_DEBITO"));
    Field& fCredito = cds.fieldByName(QStringLiteral("VLR_CREDITO"));
    Field& fAnterior = cds.fieldByName(QStringLiteral("SLD_ANTERIOR"));
    Field& fAtual = cds.fieldByName(QStringLiteral("SLD_ATUAL"));

    // A year has few days and a ledger many rows: each day's midnight is made once.
    QHash<QDate, QDateTime> meiasNoites;
    const auto meiaNoite = [&](const QDate& d) -> const QDateTime& {
        auto it = meiasNoites.find(d);
        if (it == meiasNoites.end())
            it = meiasNoites.insert(d, QDateTime(d, QTime(0, 0)));
        return *it;
    };

    Progresso progresso(int(contas.size()));
    {
        db::ControlsDisabled semControles(cds);
        // One pass: the row read and not yet written, of this or a later account.
        bool pendente = false;
        if (!porConta) {
            abrirMvto({});
            pendente = quMvto.fetch();
        }
        const auto daConta = [&](const ContaRazao& conta) {
            return pendente && quMvto.value(12).asInt() == conta.empresa && quMvto.value(0).asInt() == conta.codigo;
        };
        const auto proxima = [&](const ContaRazao& conta) {
            if (porConta)
                return quMvto.fetch();
            pendente = quMvto.fetch();
            return daConta(conta);
        };
        for (const ContaRazao& conta : contas) {
            if (porConta) {
                abrirMvto({{QStringLiteral("CONTA"), conta.codigo}});
            }
            bool linha = porConta ? quMvto.fetch() : daConta(conta);
            Currency saldo = ug::Trunc2Casas(conta.saldoInicial + antes.value({conta.empresa, conta.codigo}));
            // An account without movement shows once, with its balance, when it
            // opens the period with one or a month of the period closes other than 0.
            const bool semLancamentos = !linha && movimento != u"C" && (conta.comSaldo || saldo != Currency());
            if (linha || semLancamentos) {
                auto acrescentar = [&](const Value& codigo, const Value& descricao, const Value& ordenacao,
                                       const Value& contra, const Value& descricaoContra, const QDate& data,
                                       const Value& documento, const Value& lote, const Value& centroCusto,
                                       const Value& historico, Currency debito, Currency credito) {
                    cds.append();
                    fEmpresa.setAsInteger(conta.empresa);
                    fCodigo.setValue(codigo);
                    fDescricao.setValue(descricao);
                    fOrdenacao.setValue(ordenacao);
                    fTipo.setAsString(conta.tipo);
                    fContra.setValue(contra);
                    fDescricaoContra.setValue(descricaoContra);
                    fData.setAsDateTime(meiaNoite(data));
                    fDocumento.setValue(documento);
                    fLote.setValue(lote);
                    fCentroCusto.setValue(centroCusto);
                    fHistorico.setValue(historico);
                    fDebito.setAsCurrency(debito);
                    fCredito.setAsCurrency(credito);
                    fAnterior.setAsCurrency(saldo);
                    saldo = ug::Trunc2Casas(saldo + debito - credito);
                    fAtual.setAsCurrency(saldo);
                    cds.post();
                };
                if (!linha)
                    acrescentar(conta.codigo, conta.descricao, conta.ordenacao, 0, QString(), dataInicial, QString(),
                                0, 0, QStringLiteral("*Conta sem lançamentos no período"), Currency(), Currency());
                for (; linha; linha = proxima(conta))
                    acrescentar(quMvto.value(0), quMvto.value(1), quMvto.value(2), quMvto.value(3), quMvto.value(4),
                                quMvto.value(5).asDate(), quMvto.value(6), quMvto.value(7), quMvto.value(8),
                                quMvto.value(9), quMvto.value(10).asCurrency(), quMvto.value(11).asCurrency());
            }
            if (porConta)
                quMvto.close();
            QCoreApplication::processEvents();
            progresso.avancar();
        }
        // Both statements list the same accounts in the same order.
        if (pendente)
            throw std::logic_error("GerarRazao: movimento fora da ordem das contas");
    }
    cds.first();
}

}  // namespace ctb::reports
