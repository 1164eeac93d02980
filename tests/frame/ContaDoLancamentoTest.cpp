// An entry lands only on an account the chart holds, as the chart is when the
// entry is saved: another clerk moves the account to another code or deletes it
// or makes it synthetic after the entry was typed, and neither the journal nor the
// entry routine of the monthly routines writes the entry.
#include "Connection.h"
#include "FrameFixture.h"
#include "Statement.h"
#include "uLancamento.h"

#include <vector>

using namespace ctb;
using namespace ctb::db;
using namespace ctb::frame;

namespace {

const QString ContaInvalida =
    QStringLiteral("Conta Inválida. Lançamentos devem ser realizados apenas em contas analíticas.");

// What the other clerk does to an account of company 1 (":c"), committed.
struct Mudanca {
    const char* nome;
    const char* sql;
};
const Mudanca Mudancas[] = {
    {"código trocado", "update ACBC15PC set PCCODIGO = :c + 900 where PACODIGO = 1 and PCCODIGO = :c"},
    {"excluída", "delete from ACBC15PC where PACODIGO = 1 and PCCODIGO = :c"},
    {"sintética", "update ACBC15PC set PCTIPO = 'S' where PACODIGO = 1 and PCCODIGO = :c"},
};

class ContaDoLancamentoTest : public FrameTest {
protected:
    // The other clerk's change, on another attachment.
    void mudar(const Mudanca& m, int conta)
    {
        Connection b(params);
        b.open();
        b.execute(QString::fromUtf8(m.sql), {{"c", conta}});
        b.shared().commit();
    }
    qint64 lancamentos() { return scalar("select count(*) from ACBM19LC").asInt(); }
    // Analytic accounts of the sample other than 5, one for each case.
    std::vector<int> contas()
    {
        std::vector<int> out;
        Statement s(dm->Database1, "select PCCODIGO from ACBC15PC where PACODIGO = 1 and PCTIPO = 'A' and "
                                   "PCCODIGO > 5 and coalesce(PCCCUSTOOBRIG, 'N') <> 'S' order by PCCODIGO");
        s.execute();
        while (s.fetch())
            out.push_back(int(s.value(0).asInt()));
        return out;
    }
};

}  // namespace

TEST_F(ContaDoLancamentoTest, TheJournalRefusesAnEntryWhoseAccountLeftTheChartAfterItWasTyped)
{
    const std::vector<int> livres = contas();
    auto conta = livres.begin();
    Query& q = data().quCtbLanc;
    q.setParam("pEmpresaAtiva", 1);
    q.open();
    for (const bool contraPartida : {false, true})
        for (const Mudanca& m : Mudancas) {
            SCOPED_TRACE(std::string(m.nome) + (contraPartida ? " (contra partida)" : " (conta)"));
            ASSERT_NE(conta, livres.end());
            const int mudada = *conta++;
            q.append();
            q.fieldByName("LCDATALANCAMENTO").setValue(QDate(2024, 3, 20));
            q.fieldByName("PCCODIGO").setValue(contraPartida ? 5 : mudada);
            q.fieldByName("LCCONTRAPARTIDA").setValue(contraPartida ? mudada : 5);
            q.fieldByName("LCVALORDEBITO").setValue(100);
            q.fieldByName("LCHISTORICO").setValue("Digitado antes da mudança");
            const qint64 antes = lancamentos();
            mudar(m, mudada);
            driver.expectWarning(ContaInvalida);
            EXPECT_THROW(q.post(), ctb::Abort);
            EXPECT_EQ(q.state(), DataSetState::Insert);
            EXPECT_EQ(lancamentos(), antes);
            q.cancel();
        }
}

// An entry with its mirror, its contra account changed and saved: while the
// mirror's question waits, another clerk changes that account; "Sim" writes
// neither the entry nor its mirror.
TEST_F(ContaDoLancamentoTest, TheJournalRefusesAMirrorWhoseAccountLeftTheChartWhileTheQuestionWaited)
{
    Query& q = data().quCtbLanc;
    q.setParam("pEmpresaAtiva", 1);
    q.open();
    ASSERT_TRUE(q.locate("LCSEQUENCIA", {5}));
    // Accounts other than the pair's own.
    std::vector<int> livres = contas();
    std::erase_if(livres, [&](int c) {
        return c == q.fieldByName("PCCODIGO").asInteger() || c == q.fieldByName("LCCONTRAPARTIDA").asInteger();
    });
    auto conta = livres.begin();
    auto par = [this] {
        return scalar("select list(PCCODIGO || '/' || LCCONTRAPARTIDA || '/' || LCVALORDEBITO || '/' || "
                      "LCVALORCREDITO, ' ') from (select * from ACBM19LC where LCSEQUENCIA in (5, 6) order by "
                      "LCSEQUENCIA)")
            .asString();
    };
    const QString antes = par();
    for (const Mudanca& m : Mudancas) {
        SCOPED_TRACE(m.nome);
        ASSERT_NE(conta, livres.end());
        const int mudada = *conta++;
        ASSERT_TRUE(q.locate("LCSEQUENCIA", {5}));
        q.edit();
        q.fieldByName("LCCONTRAPARTIDA").setValue(mudada);
        driver.expectQuestion("Deseja atualizar o lançamento de contra partida?", "Sim", [&] { mudar(m, mudada); });
        driver.expectWarning(ContaInvalida);
        EXPECT_THROW(q.post(), ctb::Abort);
        EXPECT_EQ(q.state(), DataSetState::Edit);
        q.cancel();
        dm->IBTransaction1().commitRetaining();
        EXPECT_EQ(par(), antes);
    }
}

TEST_F(ContaDoLancamentoTest, TheEntryRoutineWritesNothingOnAnAccountTheChartLacksOrMadeSynthetic)
{
    auto lancamento = [](int conta, int contra) {
        ug::DadosLancamento d;
        d.conta = conta;
        d.contraPartida = contra;
        d.lote = 700;
        d.historico = QStringLiteral("Rotina");
        d.debito = Currency(10);
        d.data = QDate(2024, 3, 20);
        d.empresa = 1;
        return d;
    };
    const std::vector<int> livres = contas();
    auto conta = livres.begin();
    for (const bool contraPartida : {false, true})
        for (const Mudanca& m : Mudancas) {
            SCOPED_TRACE(std::string(m.nome) + (contraPartida ? " (contra partida)" : " (conta)"));
            ASSERT_NE(conta, livres.end());
            const int mudada = *conta++;
            const ug::DadosLancamento d = contraPartida ? lancamento(5, mudada) : lancamento(mudada, 5);
            mudar(m, mudada);
            const qint64 antes = lancamentos();
            try {
                ug::InserirCtbLancamento(d);
                ADD_FAILURE() << "posted";
            } catch (const std::exception& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), ContaInvalida + QStringLiteral("\rConta: %1").arg(mudada));
            }
            EXPECT_EQ(lancamentos(), antes);
        }
    // Account 0, a line without its account, is none either; an entry without a
    // contra account (0) posts.
    EXPECT_ANY_THROW(ug::InserirCtbLancamento(lancamento(0, 5)));
    const int s = ug::InserirCtbLancamento(lancamento(5, 0));
    EXPECT_EQ(scalar("select PCCODIGO || '/' || LCCONTRAPARTIDA from ACBM19LC where LCSEQUENCIA = :s", {{"s", s}})
                  .asString(),
              "5/0");
}

TEST_F(ContaDoLancamentoTest, ACorrelatedLegRewrittenOntoAnAccountThatTakesNoEntriesIsRefused)
{
    const std::vector<int> livres = contas();
    auto conta = livres.begin();
    for (const Mudanca& m : Mudancas) {
        SCOPED_TRACE(m.nome);
        ASSERT_NE(conta, livres.end());
        ug::DadosLancamento d;
        d.conta = *conta++;
        d.lote = 3;
        d.debito = Currency(8500);
        d.data = QDate(2024, 3, 6);
        d.empresa = 1;
        mudar(m, d.conta);
        try {
            ug::CtbAtualizarLancamentoCorrelacionado(d, 6, "N");
            ADD_FAILURE() << "rewritten";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), ContaInvalida + QStringLiteral("\rConta: %1").arg(d.conta));
        }
        EXPECT_EQ(scalar("select PCCODIGO from ACBM19LC where LCSEQUENCIA = 6").asInt(), 38);
    }
}
