// The data the LALUR window hands to the report form: the Part A rows of the
// LALUR accounts and their entries, and the Part B rows of the entries on Part B
// accounts, both for the company and the period asked.
#include "uCtbLalur.h"

#include "Statement.h"
#include "Udatamod.h"
#include "uCtbLalurRelatorios.h"
#include "uMensagens.h"

namespace ctb::ledger {

namespace {

// The period's bounds as instants: the last day counts whatever the entry's time.
db::Params periodo(int empresa, const QDate& inicial, const QDate& final)
{
    return {{QStringLiteral("empresa"), empresa},
            {QStringLiteral("inicial"), inicial.isValid() ? db::Value(QDateTime(inicial, QTime(0, 0))) : db::Value()},
            {QStringLiteral("final"), final.isValid() ? db::Value(QDateTime(final.addDays(1), QTime(0, 0))) : db::Value()}};
}

// LALUR accounts of the company with a classification code and a level. An
// analytic one gives a row per entry of the period on it (LANCAMENTO keeps two
// equal entries apart); a synthetic one gives one row when the period has entries.
const QString SqlParteA = QStringLiteral(
    "select PCCODIGO, TIPO, NIVEL, ORDENACAO, CONTA, DATA, HISTORICO, VALOR from ("
    " select pc.PCCODIGO, pc.PCTIPO as TIPO, pc.PCNIVEL as NIVEL, pc.PCORDENACAO as ORDENACAO,"
    "  pc.PCDESCRICAO as CONTA, la.LADATA as DATA,"
    "  case when coalesce(la.HCCODIGO, 0) > 0 then hc.HCDESCRICAO else la.LAHISTORICO end as HISTORICO,"
    "  la.LAVALOR as VALOR, la.LACODIGO as LANCAMENTO"
    " from ACBC15PC pc"
    " join ACBM30LA la on la.PACODIGO = pc.PACODIGO and la.LAPARTEA = pc.PCCODIGO"
    " left join ACBC16HC hc on hc.HCCODIGO = la.HCCODIGO"
    " where pc.PACODIGO = :empresa and pc.PCCLASSIFICACAO = 'L' and coalesce(pc.PCORDENACAO, '') <> ''"
    "  and coalesce(pc.PCNIVEL, '') <> '' and coalesce(pc.PCTIPO, '') <> 'S'"
    "  and la.LADATA >= :inicial and la.LADATA < :final"
    " union"
    " select pc.PCCODIGO, pc.PCTIPO, pc.PCNIVEL, pc.PCORDENACAO, pc.PCDESCRICAO, current_timestamp, '', 0, 0"
    " from ACBC15PC pc"
    " where pc.PACODIGO = :empresa and pc.PCCLASSIFICACAO = 'L' and coalesce(pc.PCORDENACAO, '') <> ''"
    "  and coalesce(pc.PCNIVEL, '') <> '' and pc.PCTIPO = 'S'"
    "  and exists (select 1 from ACBM30LA la where la.PACODIGO = :empresa"
    "   and la.LADATA >= :inicial and la.LADATA < :final)"
    ") order by DATA, ORDENACAO, NIVEL");

const QString SqlParteB = QStringLiteral(
    "select la.LADATA, la.LAHISTORICO, la.LAVALOR, coalesce(la.LAPARTEBDEBITO, 0) as LAPARTEBDEBITO,"
    " coalesce(d.PCCODIGO, 0) || coalesce(d.PCDESCRICAO, '') as CONTADEBITO,"
    " coalesce(c.PCCODIGO, 0) || coalesce(c.PCDESCRICAO, '') as CONTACREDITO"
    " from ACBM30LA la"
    " left join ACBC15PC d on d.PACODIGO = la.PACODIGO and d.PCCODIGO = la.LAPARTEBDEBITO"
    " left join ACBC15PC c on c.PACODIGO = la.PACODIGO and c.PCCODIGO = la.LAPARTEBCREDITO"
    " where la.PACODIGO = :empresa and la.LADATA >= :inicial and la.LADATA < :final"
    "  and (coalesce(la.LAPARTEBDEBITO, 0) > 0 or coalesce(la.LAPARTEBCREDITO, 0) > 0)"
    " order by la.LADATA, la.LAPARTEBDEBITO, la.LAPARTEBCREDITO");

}  // namespace

void TfmCtbLalur::GerarDadosParteA(int empresa, const QDate& inicial, const QDate& final, bool lancamentos)
{
    try {
        db::Statement s(ug::dmGlobal->Database1, SqlParteA);
        s.setParams(periodo(empresa, inicial, final));
        s.execute();
        while (s.fetch()) {
            const QString tipo = s.value(QStringLiteral("TIPO")).asString().trimmed();
            const QString ordenacao = s.value(QStringLiteral("ORDENACAO")).asString().trimmed();
            const QString conta = s.value(QStringLiteral("CONTA")).asString().trimmed();
            const Currency valor = s.value(QStringLiteral("VALOR")).asCurrency();
            // The class of a Part A account is its first digit; other classes carry no amounts.
            Currency adicao, exclusao;
            switch (ordenacao.isEmpty() ? -1 : ordenacao.at(0).digitValue()) {
            case 2:
                adicao = valor;
                break;
            case 3:
            case 4:
            case 5:
                exclusao = valor;
                break;
            default:
                break;
            }
            const QString codigo = FormataOrdenacao(ordenacao);
            const QString rotulo = tipo == u"S" ? codigo + QStringLiteral(" - ") + conta
                                                : s.value(QStringLiteral("HISTORICO")).asString();
            AdicionarRegistroParteA(s.value(QStringLiteral("DATA")).asDateTime(), rotulo.trimmed(), tipo, conta, codigo,
                                    s.value(QStringLiteral("NIVEL")).asString().trimmed().toInt(),
                                    s.value(QStringLiteral("PCCODIGO")).asInt(), adicao, adicao, exclusao, false,
                                    lancamentos);
        }
    } catch (const std::exception& e) {
        if (ug::OperacaoAbortada(e))
            throw;
        ug::MostraErro(QStringLiteral("Erro: ") + ug::TratarExcecao(e));
    }
}

bool TfmCtbLalur::GerarDadosParteB(int empresa, const QDate& inicial, const QDate& final)
{
    db::ClientDataSet& b = fmCtbLalurRelatorios->cdsParteB;
    b.emptyDataSet();
    bool achou = false;
    try {
        db::Statement s(ug::dmGlobal->Database1, SqlParteB);
        s.setParams(periodo(empresa, inicial, final));
        s.execute();
        auto campo = [&b](const char* nome) -> db::Field& { return b.fieldByName(QLatin1String(nome)); };
        while (s.fetch()) {
            achou = true;
            const QDateTime data = s.value(QStringLiteral("LADATA")).asDateTime();
            const Currency valor = s.value(QStringLiteral("LAVALOR")).asCurrency();
            // An entry on both sides is shown on its debit side.
            const bool debito = s.value(QStringLiteral("LAPARTEBDEBITO")).asInt() > 0;
            b.append();
            campo("DATA").setValue(data.date());
            campo("HISTORICO").setValue(s.value(QStringLiteral("LAHISTORICO")));
            campo("MES").setValue(data.date().month());
            campo("VALORCORRIGIR").setAsCurrency(Currency());
            campo("COEFICIENTE").setAsCurrency(Currency());
            campo("CONTA").setValue(s.value(debito ? QStringLiteral("CONTADEBITO") : QStringLiteral("CONTACREDITO")).asString().trimmed());
            campo("DEBITO").setAsCurrency(debito ? valor : Currency());
            campo("CREDITO").setAsCurrency(debito ? Currency() : valor);
            campo("SALDO").setAsCurrency(Currency());
            b.post();
        }
    } catch (const std::exception& e) {
        if (ug::OperacaoAbortada(e))
            throw;
        if (b.isEditing())
            b.cancel();
        return false;
    }
    return achou;
}

}  // namespace ctb::ledger
