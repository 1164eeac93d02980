// Two clerks on one database: clerk A reads a row, clerk B (another attachment)
// saves it, then A saves over it or deletes it. A's write is refused with the
// dataset layer's message, A's dataset shows B's row, and nothing of A's is
// written (the mirror of an entry included); A's own successive saves are never
// refused.
#include "Connection.h"
#include "DbError.h"
#include "FrameFixture.h"
#include "LinhasLidas.h"
#include "Statement.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <functional>

using namespace ctb;
using namespace ctb::db;
using namespace ctb::frame;

namespace {

struct Caso {
    const char* nome;
    // A reads the row: the dataset, current on it.
    std::function<Query&()> ler;
    // B's save, committed.
    const char* salvaB;
    // A's edit of another column; the mirror question's answer ("" none asked).
    std::function<void(Query&)> editaA;
    const char* pergunta;
    // The rows that B's save and A's refusal must leave as B left them.
    const char* linhas;
    // What A's dataset shows after the refusal: a field and B's value, as text.
    const char* campo;
    const char* valorB;
    // The question a delete of the row asks before it writes ("" none), answered "Sim".
    const char* perguntaExclusao;
};

class RegistroAlteradoTest : public FrameTest {
public:
    qint64 auditoria() { return scalar("select count(*) from AUGC04LG").asInt(); }
    void confirmar() { dm->IBTransaction1().commitRetaining(); }

protected:
    // A's dataset on the row, current.
    Query& lancamentos(int sequencia)
    {
        Query& q = data().quCtbLanc;
        q.setParam("pEmpresaAtiva", 1);
        q.open();
        EXPECT_TRUE(q.locate("LCSEQUENCIA", {sequencia}));
        return q;
    }
    // The rows of each case written, and the cases: an entry with its mirror, one
    // without, the chart, an assessment and an EPP guide.
    std::vector<Caso> casosComSuasLinhas()
    {
        dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCLOTE, LCVALORDEBITO, "
                              "LCVALORCREDITO, LCDOCUMENTO, LCCONTRAPARTIDASEQ, LCHISTORICO, LCDATAINCLUSAO, "
                              "LCDATALANCAMENTO, LCID, PACODIGO) values (900, 5, 0, 3, 10, 0, 'A', 0, 'Sem contra', "
                              "'2024-03-06', '2024-03-06', 'N', 1)");
        dm->Database1.execute("insert into ALFM20AP (APCODIGO, APDATA_INICIO, APDATA_FIM, APFILIAL, IMCODIGO) "
                              "values (1, '2024-03-01', '2024-03-31', '01', 7)");
        dm->Database1.execute("insert into ALFC26EG (PACODIGO, EGPERIODO, EGCODIGO, EGFOLHASALARIO, EGDESPESAMES) "
                              "values (1, '2024-03-01', 1, 100, 10)");
        dm->IBTransaction1().commitRetaining();

        return {
            {"lançamento, contra partida atualizada", [this]() -> Query& { return lancamentos(5); },
             "update ACBM19LC set LCVALORDEBITO = 9000 where LCSEQUENCIA = 5; "
             "update ACBM19LC set LCVALORCREDITO = 9000 where LCSEQUENCIA = 6",
             [](Query& q) { q.fieldByName("LCHISTORICO").setValue("Venda NF 101 corrigida"); }, "Sim",
             "select LCSEQUENCIA, LCVALORDEBITO, LCVALORCREDITO, LCHISTORICO from ACBM19LC "
             "where LCSEQUENCIA in (5, 6) order by 1",
             "LCVALORDEBITO", "9000", ""},
            {"lançamento, contra partida mantida", [this]() -> Query& { return lancamentos(5); },
             "update ACBM19LC set LCVALORDEBITO = 9500 where LCSEQUENCIA = 5; "
             "update ACBM19LC set LCVALORCREDITO = 9500 where LCSEQUENCIA = 6",
             [](Query& q) { q.fieldByName("LCHISTORICO").setValue("Venda NF 101 corrigida"); }, "Não",
             "select LCSEQUENCIA, LCVALORDEBITO, LCVALORCREDITO, LCHISTORICO from ACBM19LC "
             "where LCSEQUENCIA in (5, 6) order by 1",
             "LCVALORDEBITO", "9500", ""},
            {"lançamento sem contra partida", [this]() -> Query& { return lancamentos(900); },
             "update ACBM19LC set LCDOCUMENTO = 'B' where LCSEQUENCIA = 900",
             [](Query& q) { q.fieldByName("LCHISTORICO").setValue("Outro histórico"); }, "",
             "select LCDOCUMENTO, LCHISTORICO from ACBM19LC where LCSEQUENCIA = 900", "LCDOCUMENTO", "B", ""},
            {"plano de contas",
             [this]() -> Query& {
                 data().CarregaCtbConta(5, 1);
                 return data().quCtbContas;
             },
             "update ACBC15PC set PCDESCRICAO = 'Caixa Matriz' where PCCODIGO = 5 and PACODIGO = 1",
             [](Query& q) { q.fieldByName("PCPULAPAGINA").setValue("S"); }, "",
             "select PCDESCRICAO, PCPULAPAGINA from ACBC15PC where PCCODIGO = 5 and PACODIGO = 1", "PCDESCRICAO",
             "Caixa Matriz", "A conta possui"},
            {"apuração de impostos",
             [this]() -> Query& {
                 Query& q = data().quLFApuracaoImp;
                 q.open();
                 EXPECT_TRUE(q.locate("APCODIGO", {1}));
                 return q;
             },
             "update ALFM20AP set APFILIAL = '02' where APCODIGO = 1",
             [](Query& q) { q.fieldByName("NUMERO_DOCUMENTO").setValue("0000310"); }, "",
             "select APFILIAL, NUMERO_DOCUMENTO from ALFM20AP", "APFILIAL", "02", ""},
            {"guia EPP",
             [this]() -> Query& {
                 Query& q = data().quLFGuiaEPP;
                 q.setParam("egCodigo", 1);
                 q.open();
                 return q;
             },
             "update ALFC26EG set EGFOLHASALARIO = 1500 where EGCODIGO = 1",
             [](Query& q) { q.fieldByName("EGDESPESAMES").setValue(50); }, "",
             "select EGFOLHASALARIO, EGDESPESAMES from ALFC26EG", "EGFOLHASALARIO", "1500", ""},
        };
    }
};

const QString Alterado =
    QStringLiteral("O registro foi alterado ou excluído por outro usuário. Atualize a consulta e tente novamente.");

QStringList linhas(Connection& c, const QString& sql)
{
    Statement s(c, sql);
    s.execute();
    return LinhasLidas(s);
}

}  // namespace

// For each case: A reads the row, B saves it, then A's write (`escreve`) is
// refused with the dataset layer's message (`mensagem`); A sees B's row, and B's
// rows and the audit stay as B left them. `depois`, when given, runs on A's
// dataset afterwards.
static void RecusadoSobreB(RegistroAlteradoTest& t, const std::vector<Caso>& casos, Connection& b,
                    const std::function<void(const Caso&, Query&)>& escreve,
                    const std::function<QString(const Caso&)>& mensagem,
                    const std::function<void(const Caso&, Query&)>& depois = {})
{
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Query& q = c.ler();
        ASSERT_FALSE(q.isEmpty());
        for (const QString& sql : QString::fromUtf8(c.salvaB).split(u';'))
            b.execute(sql.trimmed());
        b.shared().commit();
        const QStringList deB = linhas(b, c.linhas);
        const qint64 auditoria = t.auditoria();
        try {
            escreve(c, q);
            ADD_FAILURE() << "A's write over B's row went through";
        } catch (const RecordChangedError& e) {
            EXPECT_EQ(e.text(), mensagem(c));
        }
        EXPECT_EQ(q.state(), DataSetState::Browse);
        const Field& f = q.fieldByName(QString::fromLatin1(c.campo));
        EXPECT_EQ(f.value(), f.coerce(QString::fromUtf8(c.valorB)));
        t.confirmar();
        EXPECT_EQ(linhas(b, c.linhas), deB);
        EXPECT_EQ(t.auditoria(), auditoria);
        if (depois)
            depois(c, q);
        q.close();
    }
}

TEST_F(RegistroAlteradoTest, ASaveOverARowAnotherClerkSavedIsRefusedAndWritesNothing)
{
    Connection b(params);
    b.open();
    // Nothing of A's is stored, the mirror included; A's saves over what is
    // stored now, twice in a row, are never refused.
    auto salva = [this](const Caso& c, Query& q) {
        q.edit();
        c.editaA(q);
        if (*c.pergunta)
            driver.expectQuestion("Deseja atualizar o lançamento de contra partida?", QString::fromUtf8(c.pergunta));
        q.post();
    };
    // A save answering "Sim" meets B's other leg first, and names it.
    auto mensagem = [](const Caso& c) {
        return (*c.pergunta == 'S' ? QStringLiteral("Lançamento de contra partida 6: ") : QString()) + Alterado;
    };
    RecusadoSobreB(*this, casosComSuasLinhas(), b, salva, mensagem, [&](const Caso& c, Query& q) {
        for (int vez = 0; vez < 2; ++vez)
            salva(c, q);
    });
}

TEST_F(RegistroAlteradoTest, ADeleteOfARowAnotherClerkSavedIsRefusedAndDeletesNothing)
{
    Connection b(params);
    b.open();
    RecusadoSobreB(
        *this, casosComSuasLinhas(), b,
        [this](const Caso& c, Query& q) {
            if (*c.perguntaExclusao)
                driver.expectQuestion(QString::fromUtf8(c.perguntaExclusao), "Sim");
            q.deleteRecord();
        },
        [](const Caso&) { return Alterado; });
}



// A deletes an entry and answers "Sim" to deleting its mirror, which B moved to
// another account meanwhile: the mirror is B's now, kept, listed, and A is told.
TEST_F(RegistroAlteradoTest, AMirrorAnotherClerkMovedIsNotDeletedAndTheClerkIsTold)
{
    Query& q = lancamentos(5);
    Connection b(params);
    b.open();
    b.execute("update ACBM19LC set PCCODIGO = 41 where LCSEQUENCIA = 6");
    b.shared().commit();
    driver.expectQuestion("Deseja excluir contra partida?", "Sim");
    driver.expectWarning("Lançamento de contra partida 6: " + Alterado);
    q.deleteRecord();
    driver.verify();
    EXPECT_EQ(linhas(b, "select LCSEQUENCIA || '/' || PCCODIGO from ACBM19LC where LCSEQUENCIA in (5, 6)"),
              QStringList{"6/41"});
    EXPECT_TRUE(q.locate("LCSEQUENCIA", {6}));
}

// Clerk A reads entry P and its other leg C (as entries 5 and 6 of the sample:
// 8.500,00 on 9 against 38), types a history in P and saves, answering "Sim" to
// rewriting C. Clerk B moves C, changes it or deletes it while the question
// waits, or before A typed. A's save is refused naming C, neither leg is
// written, and A's list shows both as stored; saved again, A's pair goes
// through over what B left.
TEST_F(RegistroAlteradoTest, AMirrorAnotherClerkChangedRefusesTheSaveOfBothLegs)
{
    struct Caso {
        const char* nome;
        const char* deB;  // over C, `%1` its sequence; none: B does nothing
        bool antesDeDigitar = false;
    };
    const Caso casos[] = {
        {"nothing changed", nullptr},
        {"moved to another lot", "update ACBM19LC set LCLOTE = 99 where LCSEQUENCIA = %1"},
        {"moved to another month", "update ACBM19LC set LCDATALANCAMENTO = '2024-04-06' where LCSEQUENCIA = %1"},
        {"another amount", "update ACBM19LC set LCVALORCREDITO = 9000, LCHISTORICO = 'correção B' where LCSEQUENCIA = %1"},
        {"deleted", "delete from ACBM19LC where LCSEQUENCIA = %1"},
        {"another amount, saved before A typed",
         "update ACBM19LC set LCVALORCREDITO = 9000, LCHISTORICO = 'correção B' where LCSEQUENCIA = %1", true},
    };
    Connection b(params);
    b.open();
    int p = 9000;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        p += 2;
        const int espelho = p + 1;
        for (const auto& [s, outra] : {std::pair{p, 5}, std::pair{espelho, 6}})
            dm->Database1.execute(
                "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, "
                "LCDOCUMENTO, HCCODIGO, LCCONTRAPARTIDASEQ, LCHISTORICO, LCDATAINCLUSAO, LCDATALANCAMENTO, LCID, "
                "PACODIGO, LCTIPO, LCMOVIMENTOTIPO) select :s, PCCODIGO, LCCONTRAPARTIDA, LCLOTE, LCVALORDEBITO, "
                "LCVALORCREDITO, LCDOCUMENTO, HCCODIGO, :o, LCHISTORICO, LCDATAINCLUSAO, LCDATALANCAMENTO, LCID, "
                "PACODIGO, LCTIPO, LCMOVIMENTOTIPO from ACBM19LC where LCSEQUENCIA = :k",
                {{"s", s}, {"o", s == p ? espelho : p}, {"k", outra}});
        confirmar();
        const QString ambas = QString("select * from ACBM19LC where LCSEQUENCIA in (%1, %2) order by LCSEQUENCIA")
                                  .arg(p)
                                  .arg(espelho);
        QStringList deB;
        auto mudaB = [&] {
            if (c.deB) {
                b.execute(QString::fromUtf8(c.deB).arg(espelho));
                b.shared().commit();
            }
            Statement s(b, ambas);
            s.execute();
            deB = LinhasLidas(s);
            b.shared().commit();
        };
        Query& q = lancamentos(p);
        if (c.antesDeDigitar)
            mudaB();
        const qint64 antes = auditoria();
        q.edit();
        q.fieldByName("LCHISTORICO").setValue("minha versão");
        driver.expectQuestion("Deseja atualizar o lançamento de contra partida?", "Sim",
                              c.antesDeDigitar ? std::function<void()>() : mudaB);
        if (!c.deB) {
            q.post();
            driver.verify();
            EXPECT_EQ(linhas(b, QString("select LCSEQUENCIA || '/' || LCHISTORICO || '/' || LCVALORDEBITO || '/' || "
                                        "LCVALORCREDITO from ACBM19LC where LCSEQUENCIA in (%1, %2) order by 1")
                                    .arg(p)
                                    .arg(espelho)),
                      (QStringList{QString("%1/minha versão/8500.0000/0.0000").arg(p),
                                   QString("%1/minha versão/0.0000/8500.0000").arg(espelho)}));
            q.close();
            continue;
        }
        try {
            q.post();
            ADD_FAILURE() << "A's pair went over B's leg";
        } catch (const RecordChangedError& e) {
            EXPECT_EQ(e.text(), QString("Lançamento de contra partida %1: ").arg(espelho) + Alterado);
        }
        driver.verify();
        confirmar();
        EXPECT_EQ(linhas(b, ambas), deB);
        EXPECT_EQ(auditoria(), antes);
        // A's list shows both legs as stored (a leg B deleted may stay listed until
        // the list is searched again).
        EXPECT_EQ(q.state(), DataSetState::Browse);
        ASSERT_TRUE(q.locate("LCSEQUENCIA", {p}));
        EXPECT_NE(q.fieldByName("LCHISTORICO").asString(), "minha versão");
        Statement s(b, QString("select LCLOTE, LCDATALANCAMENTO, LCVALORCREDITO, LCHISTORICO from ACBM19LC "
                               "where LCSEQUENCIA = %1")
                           .arg(espelho));
        s.execute();
        if (s.fetch()) {
            ASSERT_TRUE(q.locate("LCSEQUENCIA", {espelho}));
            for (int i = 0; i < 4; ++i) {
                const Field& f = q.fieldByName(s.column(i).name);
                EXPECT_EQ(f.value(), f.coerce(s.value(i))) << f.fieldName().toStdString();
            }
        }
        s.close();
        // Saved again over what B left, A's pair goes through (a leg B deleted is said missing).
        ASSERT_TRUE(q.locate("LCSEQUENCIA", {p}));
        q.edit();
        q.fieldByName("LCHISTORICO").setValue("minha versão");
        driver.expectQuestion("Deseja atualizar o lançamento de contra partida?", "Sim");
        if (QString(c.nome) == "deleted")
            driver.expectWarning("Lançamento de contra partida não encontrado");
        q.post();
        driver.verify();
        EXPECT_EQ(b.scalar(QString("select count(*) from ACBM19LC where LCSEQUENCIA in (%1, %2) and LCHISTORICO <> "
                                   "'minha versão'")
                               .arg(p)
                               .arg(espelho))
                      .asInt(),
                  0);
        q.close();
    }
}

TEST_F(RegistroAlteradoTest, AClerksOwnSavesOfAnEntryAndItsMirrorAreNeverRefused)
{
    Query& q = lancamentos(5);
    // The entry with its mirror rewritten, then the mirror itself in the same list.
    q.edit();
    q.fieldByName("LCVALORDEBITO").setValue(9000);
    driver.expectQuestion("Deseja atualizar", "Sim");
    q.post();
    ASSERT_TRUE(q.locate("LCSEQUENCIA", {6}));
    EXPECT_EQ(q.fieldByName("LCVALORCREDITO").asCurrency(), Currency(9000));
    q.edit();
    q.fieldByName("LCHISTORICO").setValue("Venda conferida");
    driver.expectQuestion("Deseja atualizar", "Sim");
    q.post();
    // The entry, which the mirror's save rewrote, saved twice more.
    ASSERT_TRUE(q.locate("LCSEQUENCIA", {5}));
    for (const char* documento : {"102", "103"}) {
        q.edit();
        q.fieldByName("LCDOCUMENTO").setValue(documento);
        driver.expectQuestion("Deseja atualizar", "Não");
        q.post();
    }
    EXPECT_EQ(scalar("select LCDOCUMENTO || '/' || LCVALORDEBITO || '/' || LCHISTORICO from ACBM19LC "
                     "where LCSEQUENCIA = 5").asString(),
              "103/9000.0000/Venda conferida");
    EXPECT_EQ(scalar("select LCHISTORICO from ACBM19LC where LCSEQUENCIA = 6").asString(), "Venda conferida");
}

namespace {

// What a save that waits shows while it waits: the waiting window's text, read
// from a timer, which only runs while the window paints.
struct Espera {
    QString texto;
    bool pintou = false;
    void ler()
    {
        pintou = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"fmAguardaRegistro" && w->isVisible())
                if (auto* l = w->findChild<QLabel*>(QStringLiteral("laMensagem")))
                    texto = l->text();
    }
};

}  // namespace

TEST_F(RegistroAlteradoTest, ASaveWaitingOnARowAnotherClerkHoldsPaintsSaysSoAndNamesTheRecord)
{
    // A lock timeout of two seconds, so the wait ends within the test.
    dm.reset();
    params.lockTimeoutSeconds = 2;
    dm = std::make_unique<ug::TdmGlobal>(params, dir.filePath("maquina.ini"));
    dm->AtivarEmpresa(1);
    dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCLOTE, LCVALORDEBITO, "
                          "LCVALORCREDITO, LCDOCUMENTO, LCCONTRAPARTIDASEQ, LCHISTORICO, LCDATAINCLUSAO, "
                          "LCDATALANCAMENTO, LCID, PACODIGO) values (900, 5, 0, 3, 10, 0, 'NF7', 0, 'Sem contra', "
                          "'2024-03-06', '2024-03-06', 'N', 1)");
    dm->IBTransaction1().commitRetaining();
    const QString registro = "Lançamento: sequência 900, conta 0000005, documento NF7";
    Query& q = lancamentos(900);
    Connection b(params);
    b.open();

    // B holds the row past the timeout: A's window paints and says what it waits
    // for; the message then names the record, and A's row stays typed.
    b.execute("update ACBM19LC set LCHISTORICO = 'De B' where LCSEQUENCIA = 900");
    q.edit();
    q.fieldByName("LCHISTORICO").setValue("De A");
    Espera espera;
    QTimer::singleShot(1000, [&] { espera.ler(); });
    try {
        q.post();
        ADD_FAILURE() << "written over a row another clerk holds";
    } catch (const DataSetError& e) {
            throw;
    } catch (const LockConflict& e) {
        EXPECT_EQ(e.userText(),
                  "O registro está sendo alterado por outro usuário. Aguarde e tente novamente.\r" + registro);
    }
    EXPECT_TRUE(espera.pintou);
    EXPECT_EQ(espera.texto, "Aguardando o registro que outro usuário está alterando:\n" + registro);
    EXPECT_EQ(q.state(), DataSetState::Edit);
    EXPECT_EQ(q.fieldByName("LCHISTORICO").asString(), "De A");

    // B saves while A waits: A's save is refused as over a changed row, and A reads B's.
    Espera outra;
    QTimer::singleShot(500, [&] {
        outra.ler();
        b.shared().commit();
    });
    EXPECT_THROW(q.post(), RecordChangedError);
    EXPECT_TRUE(outra.pintou);
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_EQ(q.fieldByName("LCHISTORICO").asString(), "De B");
    // Once B let go, A's save goes through.
    q.edit();
    q.fieldByName("LCHISTORICO").setValue("De A");
    q.post();
    EXPECT_EQ(linhas(b, "select LCHISTORICO from ACBM19LC where LCSEQUENCIA = 900"), QStringList{"De A"});
}
