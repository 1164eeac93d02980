// The movement by cost centre and account (cdsMvtoCCus).
#include "Abort.h"
#include "Udatamod.h"
#include "uCTBRelatoriosNovosListagens.h"
#include "uCTBRelatoriosNovosListagensComum.h"
#include "uDados.h"
#include "uDataCtb.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uValores.h"

#include <QCoreApplication>

namespace ctb::reports {

using namespace ctb::db;
using namespace listagens;

namespace {

// Builds a row in cdsMvtoCCus for each pair of account and cost centre that has entries in the
// period, with the balance before it, the debits, the credits and the resulting balance.
// GerarMvtoCentroCustoConta lists the pairs on the shared query quGeral, has somar total each pair
// on a second query, and hands the totals to GravarRegistroMvtoCentroCusto, which works out the
// prior balance and posts the row. The list stays open through the whole loop, so the inner
// statements need queries of their own. One company selection serves the list, the period's totals
// and the prior balances, which keeps the three comparable.
const QString Marca = QStringLiteral("[TfmCTBRelatoriosNovos.GerarMvtoCentroCustoConta]");

// Debits and credits of one account and cost centre over the companies, from
// `inicio` to `fim`, under the extra conditions. The cost centre is the
// register's: a null one stands for the entries without a cost centre, or with
// one the register lacks, as the trial balance's detail groups them.
struct Soma {
    // The query turns a null sum into 0, so a pair without entries in the dates gives zeros here.
    Currency debito, credito;
};
Soma somar(Query& q, const SelecaoEmpresas& empresas, qint64 conta, const Value& centroCusto, const QDate& inicio,
           const QDate& fim, const frame::Condicoes& extras, const QString& titulo)
{
    // The conditions' text is appended straight after the where clause and their parameters travel
    // in the same object, so text and values have to be added together.
    frame::Condicoes c;
    CondicaoEmpresas(c, empresas, QStringLiteral("lc"));
    c.add(extras.sql, extras.params);
    c.params.emplace_back(QStringLiteral("CONTA"), conta);
    c.params.emplace_back(QStringLiteral("CCUSTO"), centroCusto);
    c.params.emplace_back(QStringLiteral("DATA_INI"), inicio);
    c.params.emplace_back(QStringLiteral("DATA_FIN"), fim);
    // A plain equality would drop the rows where both sides are null; "is not distinct from"
    // matches null with null. An entry with cost centre 7, when augc19cc has no 7, gets a null
    // cc.cccodigo from the left join and so is summed with the entries that have none. Both dates
    // are included.
    AbrirComCondicoes(q,
                      QStringLiteral("select coalesce(sum(lc.lcvalordebito), 0) as DEBITO, "
                                     "coalesce(sum(lc.lcvalorcredito), 0) as CREDITO from acbm19lc lc "
                                     "left join augc19cc cc on cc.cccodigo = lc.cccodigo "
                                     "where lc.pccodigo = :CONTA and cc.cccodigo is not distinct from :CCUSTO "
                                     "and lc.lcdatalancamento between :DATA_INI and :DATA_FIN") +
                          c.sql,
                      c, titulo);
    // An aggregate without group by returns exactly one row, so the fields are read without
    // testing for the end of the query.
    const Soma s{q.fieldByName(QStringLiteral("DEBITO")).asCurrency(),
                 q.fieldByName(QStringLiteral("CREDITO")).asCurrency()};
    // The values are already copied into s; closing here lets the caller pass the same query for
    // the next pair.
    q.close();
    return s;
}

}  // namespace

void GravarRegistroMvtoCentroCusto(DadosRelatorio& dados, int sequencia, int empresa, const Value& centroCusto,
                                   qint64 conta, const QString& descricaoCentroCusto, const QString& descricaoConta,
                                   const SelecaoEmpresas& empresas, Currency debitos, Currency creditos,
                                   const QDate& dataInicial, const QDate& dataFinal)
{
    Currency anterior;
    // The prior balance runs from 1 January to the day before the start: a start of 10 March 2024
    // sums 1 January to 9 March. A start in January skips the query and leaves the initial value.
    if (dataInicial.month() != 1) {
        const auto q = ug::CriarIbQuery();
        // The switch shows this statement for one account only, as a sample.
        const Soma s = somar(*q, empresas, conta, centroCusto, QDate(dataInicial.year(), 1, 1),
                             dataInicial.addDays(-1), {}, conta == 15 ? QStringLiteral("Lançamentos: \r") : QString());
        anterior = ug::Trunc2Casas(s.debito - s.credito);
    }
    Q_UNUSED(dataFinal);
    ClientDataSet& cds = dados.cdsMvtoCCus;
    cds.append();
    cds.fieldByName(QStringLiteral("SEQUENCIA")).setAsInteger(sequencia);
    cds.fieldByName(QStringLiteral("PACODIGO")).setAsInteger(empresa);
    // The entries without a cost centre: no code, "Não Especificado".
    if (!centroCusto.isNull())
        cds.fieldByName(QStringLiteral("CCCODIGO")).setAsInteger(centroCusto.asInt());
    cds.fieldByName(QStringLiteral("CCDESCRICAO")).setAsString(descricaoCentroCusto.trimmed());
    cds.fieldByName(QStringLiteral("PCCODIGO")).setAsInteger(conta);
    cds.fieldByName(QStringLiteral("PCDESCRICAO")).setAsString(descricaoConta.trimmed());
    cds.fieldByName(QStringLiteral("PCTIPO")).setAsString(QStringLiteral("S"));
    cds.fieldByName(QStringLiteral("SALDO_ANTERIOR")).setAsCurrency(anterior);
    cds.fieldByName(QStringLiteral("ID_SLD_ANTERIOR")).setAsString(frame::RetornaIDSaldo(anterior));
    cds.fieldByName(QStringLiteral("VLR_DEBITO")).setAsCurrency(ug::Trunc2Casas(debitos));
    cds.fieldByName(QStringLiteral("VLR_CREDITO")).setAsCurrency(ug::Trunc2Casas(creditos));
    // The balance is worked out from the sums as received, not from the two fields just written:
    // 50.00 of debits, 30.00 of credits and a prior 100.00 give 120.00.
    const Currency saldo = ug::Trunc2Casas(debitos - creditos + anterior);
    cds.fieldByName(QStringLiteral("SALDO")).setAsCurrency(saldo);
    cds.fieldByName(QStringLiteral("ID_SLD_ATUAL")).setAsString(frame::RetornaIDSaldo(saldo));
    cds.fieldByName(QStringLiteral("MES")).setAsInteger(dataInicial.month());
    // The year is stored as text padded to four digits, while the month above is a number.
    cds.fieldByName(QStringLiteral("ANO"))
        .setAsString(QStringLiteral("%1").arg(dataInicial.year(), 4, 10, QLatin1Char('0')));
    cds.post();
}

void GerarMvtoCentroCustoConta(DadosRelatorio& dados, const OpcoesListagens& opcoes, int empresa,
                               qint64 codResumidoIni, qint64 codResumidoFin, int nivel, qint64 loteIni,
                               qint64 loteFin, qint64 ccustoIni, qint64 ccustoFin, const QString& ordenacaoIni,
                               const QString& ordenacaoFin, const QString& tipoCodigo, const QString& movimento,
                               const QDate& dataInicial, const QDate& dataFinal)
{
    // Filled by position, so the order here has to follow the declaration of Filtros; several
    // neighbours share a type and a swap would still compile.
    const Filtros f{codResumidoIni, codResumidoFin, nivel,        loteIni,    loteFin,     ccustoIni, ccustoFin,
                    ordenacaoIni,   ordenacaoFin,   tipoCodigo,   movimento,  dataInicial, dataFinal};
    ClientDataSet& cds = dados.cdsMvtoCCus;
    LimparClientDataSet(cds);
    const SelecaoEmpresas sel = EmpresasSemLista(empresa, opcoes.ckEmiteConsolidados);

    // The pairs of account and cost centre that moved, on the base module's query.
    frame::Condicoes c;
    CondicaoEmpresas(c, sel, QStringLiteral("lc"));
    CondicoesConta(c, f, QStringLiteral("lc.pccodigo"));
    CondicoesLancamento(c, f, Listagem::CentroCusto);
    c.params.emplace_back(QStringLiteral("DATA_INI"), dataInicial);
    c.params.emplace_back(QStringLiteral("DATA_FIN"), dataFinal);
    // A reference to the shared query, not a copy: whatever else opens quGeral during the loop
    // would replace this list.
    Query& lista = ug::dmGlobal->quGeral;
    try {
        // Grouping by the register's code folds the entries with unknown cost centres into the
        // null group, which somar then matches. The max() calls pick one description when several
        // companies describe the account differently. The order by account, then cost centre,
        // becomes the order of SEQUENCIA.
        AbrirComCondicoes(lista,
                          QStringLiteral("select lc.pccodigo as PCCODIGO, cc.cccodigo as CCCODIGO, "
                                         "coalesce(max(cc.ccdescricao), 'Não Especificado') as CCDESCRICAO, "
                                         "max(pc.pcdescricao) as PCDESCRICAO, "
                                         "max(pc.pctipo) as PCTIPO from acbm19lc lc "
                                         "left join acbc15pc pc on pc.pacodigo = lc.pacodigo "
                                         "and pc.pccodigo = lc.pccodigo "
                                         "left join augc19cc cc on cc.cccodigo = lc.cccodigo "
                                         "where lc.lcdatalancamento between :DATA_INI and :DATA_FIN") +
                              c.sql + QStringLiteral(" group by lc.pccodigo, cc.cccodigo order by 1, 2"),
                          c, QStringLiteral("Contas do Mvto. Centro de Custo: \r"));
    } catch (const Abort&) {
        // Caught ahead of the general handler, so a cancelled operation passes on without being
        // logged or reported as an error.
        throw;
    } catch (const std::exception& e) {
        lista.close();
        ug::Log(Marca, QStringLiteral(" EXCEPTION --> ") + ug::TratarExcecao(e));
        ug::MostraAviso(
            QStringLiteral("Erro: operação abortada.\rAo abrir consulta Contas do Movimento Centro Custo!"), true);
    }

    // The sums follow the list's lot and movement conditions too, so a range of
    // lots shows those lots' movement.
    frame::Condicoes extras;
    // Built afresh instead of reusing c, because somar adds the companies, the account and the
    // dates itself.
    CondicoesLancamento(extras, f, Listagem::CentroCusto);
    const auto quSoma = ug::CriarIbQuery();
    Progresso progresso(lista.recordCount());
    {
        // The inner block ends this guard before the final cds.first(), so the controls are active
        // again when the first row is selected.
        db::ControlsDisabled semControles(cds);
        try {
            int sequencia = 0;
            // Lets the statement's title through for the first pair alone; the later ones pass an
            // empty title.
            bool mostrada = false;
            for (lista.first(); !lista.eof(); lista.next()) {
                const qint64 conta = lista.fieldByName(QStringLiteral("PCCODIGO")).asInteger();
                // Kept as a Value and not as a number, so that a null cost centre stays distinct
                // from code 0.
                const Value centroCusto = lista.fieldByName(QStringLiteral("CCCODIGO")).value();
                const Soma s = somar(*quSoma, sel, conta, centroCusto, dataInicial, dataFinal, extras,
                                     mostrada ? QString() : QStringLiteral("Lançamentos: \r"));
                mostrada = true;
                GravarRegistroMvtoCentroCusto(dados, ++sequencia, empresa, centroCusto, conta,
                                              lista.fieldByName(QStringLiteral("CCDESCRICAO")).asString(),
                                              lista.fieldByName(QStringLiteral("PCDESCRICAO")).asString(), sel, s.debito,
                                              s.credito, dataInicial, dataFinal);
                // Lets the window handle pending events while a long list is processed.
                QCoreApplication::processEvents();
                progresso.avancar();
            }
        } catch (...) {
            // Releases the shared query on any failure, then passes the error on; rows already
            // posted stay in the dataset.
            lista.close();
            throw;
        }
    }
    lista.close();
    cds.first();
}

}  // namespace ctb::reports
