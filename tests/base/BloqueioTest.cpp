// The period lock where entries are written: a lock another program committed
// refuses a write of an entry, its group link or its value in another currency
// into the locked period, whatever the isolation of the writing transaction (a
// snapshot taken before the lock included), and names the period; a write that
// changes nothing, a write of an open month and the chart's rename pass.

#include "BaseFixture.h"
#include "DbError.h"
#include "Transaction.h"
#include "uBloqueio.h"

using namespace ctb;

namespace {

const QString kMarco = QStringLiteral("Período bloqueado para alterações: 01/03/2024 a 31/03/2024.");

}  // namespace

TEST_F(BaseTest, AWriteIntoAPeriodLockedByAnotherProgramIsRefusedWhateverTheIsolation)
{
    // A stored entry of March and one of April.
    dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, "
                          "LCDATALANCAMENTO, PACODIGO) values (99003, 5, 1, 10, 0, '2024-03-15', 1)");
    dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, "
                          "LCDATALANCAMENTO, PACODIGO) values (99004, 5, 1, 10, 0, '2024-04-15', 1)");
    dm->IBTransaction1().commitRetaining();
    db::Connection outra(params);
    outra.open();

    // Company 2 holds the same period locked: a refusal names the company written, not every company locked.
    const QString marcoDa2 = QStringLiteral("Período bloqueado para alterações: 01/03/2024 a 31/03/2024 (empresa 2).");
    struct Caso {
        const char* nome;
        const char* sql;
        bool recusado;
        bool daEmpresa2 = false;
    } casos[] = {
        {"an entry of March posted",
         "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO, "
         "PACODIGO) values (99005, 5, 1, 10, 0, '2024-03-20', 1)",
         true},
        {"an entry of March changed", "update ACBM19LC set LCVALORDEBITO = 20 where LCSEQUENCIA = 99003", true},
        {"an entry of April moved into March",
         "update ACBM19LC set LCDATALANCAMENTO = '2024-03-31' where LCSEQUENCIA = 99004", true},
        {"an entry of March deleted", "delete from ACBM19LC where LCSEQUENCIA = 99003", true},
        {"a group link of an entry of March", "insert into ACBM19LCRE values (999001, 1, 99003, 0)", true},
        {"a currency value of an entry of March", "insert into ACBM19VC values (6, 99003, '01', 1, 0)", true},
        {"a change that changes nothing", "update ACBM19LC set LCVALORDEBITO = 10 where LCSEQUENCIA = 99003", false},
        {"an entry of April changed", "update ACBM19LC set LCVALORDEBITO = 20 where LCSEQUENCIA = 99004", false},
        {"an entry of March of a company whose March is open",
         "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO, "
         "PACODIGO) values (99006, 5, 1, 10, 0, '2024-03-20', 3)",
         false},
        {"company 2's entry of March",
         "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO, "
         "PACODIGO) values (99007, 5, 1, 10, 0, '2024-03-20', 2)",
         true, true},
    };
    for (db::Isolation isolamento : {db::Isolation::ReadCommitted, db::Isolation::Snapshot}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + (isolamento == db::Isolation::Snapshot ? ", snapshot" : ""));
            db::TransactionOptions opcoes;
            opcoes.isolation = isolamento;
            auto tx = dm->Database1.beginTransaction(opcoes);
            // The writer's view is taken before the lock exists.
            EXPECT_EQ(dm->Database1.scalar("select count(*) from AUGC03BP", {}, tx.get()).asInt(), 0);
            outra.execute("insert into AUGC03BP values (1, 'CB', '2024-03-01', '2024-03-31')");
            outra.execute("insert into AUGC03BP values (2, 'CB', '2024-03-01', '2024-03-31')");
            outra.shared().commitRetaining();
            try {
                dm->Database1.execute(QString::fromUtf8(c.sql), {}, tx.get());
                EXPECT_FALSE(c.recusado);
            } catch (const db::DbError& e) {
                EXPECT_TRUE(c.recusado) << e.engineText().toStdString();
                EXPECT_EQ(ug::BloqueioNaGravacao(e), std::optional<QString>(c.daEmpresa2 ? marcoDa2 : kMarco));
            }
            tx->rollback();
            outra.execute("delete from AUGC03BP");
            outra.shared().commitRetaining();
        }
    }
}

// The chart's code change renames an account on the entries of every period:
// under its mark the rename passes a locked month, and the mark goes with it.
TEST_F(BaseTest, TheAccountRenamePassesALockedMonthAndOnlyWhileItLasts)
{
    dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, "
                          "LCDATALANCAMENTO, PACODIGO) values (99003, 5, 1, 10, 0, '2024-03-15', 1)");
    dm->Database1.execute("insert into AUGC03BP values (1, '', '2024-03-01', '2024-03-31')");
    dm->IBTransaction1().commitRetaining();
    const QString renomear = "update ACBM19LC set PCCODIGO = 777 where LCSEQUENCIA = 99003";
    {
        ug::RenomeacaoDeConta renomeacao;
        dm->Database1.execute(renomear);
    }
    EXPECT_EQ(scalar("select PCCODIGO from ACBM19LC where LCSEQUENCIA = 99003").asInt(), 777);
    try {
        dm->Database1.execute("update ACBM19LC set PCCODIGO = 5 where LCSEQUENCIA = 99003");
        ADD_FAILURE() << "written into a locked month after the rename";
    } catch (const db::DbError& e) {
        EXPECT_EQ(ug::BloqueioNaGravacao(e), std::optional<QString>(kMarco));
    }
}

// The rename's mark is a context variable any connection can set: under it, a
// write into a locked month passes only when it changes nothing but the columns
// that name an account. Another program setting it changes no amount of a locked
// February, posts nothing into it and deletes nothing from it.
TEST_F(BaseTest, UnderTheRenamesMarkOnlyAChangeOfTheAccountColumnsPassesALockedMonth)
{
    dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCLOTE, LCVALORDEBITO, "
                          "LCVALORCREDITO, LCDATALANCAMENTO, PACODIGO) values (99003, 5, 6, 1, 7869.69, 0, "
                          "'2024-02-15', 1)");
    dm->Database1.execute("insert into ACBM19VC values (6, 99003, '01', 1, 0)");
    dm->Database1.execute("insert into AUGC03BP values (1, 'CB', '2024-02-01', '2024-02-29')");
    dm->IBTransaction1().commitRetaining();
    const QString fevereiro = QStringLiteral("Período bloqueado para alterações: 01/02/2024 a 29/02/2024.");
    const struct {
        const char* nome;
        const char* sql;
        bool passa;
    } casos[] = {
        {"the amount", "update ACBM19LC set LCVALORDEBITO = 7870.69 where LCSEQUENCIA = 99003", false},
        {"the account and the amount",
         "update ACBM19LC set PCCODIGO = 777, LCVALORDEBITO = 7870.69 where LCSEQUENCIA = 99003", false},
        {"the date", "update ACBM19LC set LCDATALANCAMENTO = '2024-02-16' where LCSEQUENCIA = 99003", false},
        {"the history", "update ACBM19LC set LCHISTORICO = 'outro' where LCSEQUENCIA = 99003", false},
        {"an entry posted",
         "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO, "
         "PACODIGO) values (99005, 5, 1, 10, 0, '2024-02-20', 1)",
         false},
        {"the entry deleted", "delete from ACBM19LC where LCSEQUENCIA = 99003", false},
        {"a group link", "insert into ACBM19LCRE values (999001, 1, 99003, 0)", false},
        {"a currency value's amount", "update ACBM19VC set VCVALORDEBITO = 2 where LCSEQUENCIA = 99003", false},
        {"the account", "update ACBM19LC set PCCODIGO = 777 where LCSEQUENCIA = 99003", true},
        {"the contra-account", "update ACBM19LC set LCCONTRAPARTIDA = 778 where LCSEQUENCIA = 99003", true},
        {"a currency value's discharge account", "update ACBM19VC set DCCODIGO = 779 where LCSEQUENCIA = 99003",
         true},
    };
    db::Connection outra(params);
    outra.open();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto tx = outra.beginTransaction(db::TransactionOptions());
        outra.scalar("select rdb$set_context('USER_TRANSACTION', 'CTB_RENOMEIA_CONTA', 'S') from rdb$database", {},
                     tx.get());
        try {
            outra.execute(QString::fromUtf8(c.sql), {}, tx.get());
            EXPECT_TRUE(c.passa);
        } catch (const db::DbError& e) {
            EXPECT_FALSE(c.passa) << e.engineText().toStdString();
            EXPECT_EQ(ug::BloqueioNaGravacao(e), std::optional<QString>(fevereiro));
        }
        tx->rollback();
    }
    EXPECT_EQ(scalar("select LCVALORDEBITO from ACBM19LC where LCSEQUENCIA = 99003").asCurrency(),
              *Currency::parse("7869.69"));
}
