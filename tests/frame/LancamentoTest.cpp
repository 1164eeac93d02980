#include "Abort.h"
#include "DbError.h"
#include "FrameFixture.h"
#include "Statement.h"

using namespace ctb;
using namespace ctb::db;
using namespace ctb::frame;

namespace {

class LancamentoTest : public FrameTest {
protected:
    Query& entries()
    {
        Query& q = data().quCtbLanc;
        q.setParam("pEmpresaAtiva", 1);
        q.open();
        return q;
    }
    // A new entry of account 5 against 6, debit 100, on 20/03/2024.
    void fill(Query& q, int conta = 5, int contra = 6, const char* debito = "100", const char* credito = "0")
    {
        q.append();
        q.fieldByName("LCDATALANCAMENTO").setValue(QDate(2024, 3, 20));
        q.fieldByName("PCCODIGO").setValue(conta);
        q.fieldByName("LCCONTRAPARTIDA").setValue(contra);
        q.fieldByName("LCVALORDEBITO").setValue(*Scaled::parse(debito));
        q.fieldByName("LCVALORCREDITO").setValue(*Scaled::parse(credito));
        q.fieldByName("LCHISTORICO").setValue("Depósito em dinheiro");
    }
    // "account/contra/debit/credit/contraseq/kind" of a stored entry.
    QString row(qint64 seq)
    {
        return scalar("select PCCODIGO || '/' || LCCONTRAPARTIDA || '/' || cast(LCVALORDEBITO as numeric(18,2)) || '/' "
                      "|| cast(LCVALORCREDITO as numeric(18,2)) || '/' || LCCONTRAPARTIDASEQ || '/' || LCTIPO "
                      "from ACBM19LC where LCSEQUENCIA = :s",
                      {{"s", seq}})
            .asString();
    }
    qint64 entryCount() { return scalar("select count(*) from ACBM19LC").asInt(); }
    QStringList auditActions()
    {
        QStringList out;
        Statement s(dm->Database1, "select LGACAO from AUGC04LG where LGTABELA = 'ACBM19LC' order by LGCODIGO");
        s.execute();
        while (s.fetch())
            out << s.value(0).asString();
        return out;
    }
};

}  // namespace

TEST_F(LancamentoTest, ThePostingWritesItsMirrorAndTheQuestionGovernsItsUpdate)
{
    Query& q = entries();
    fill(q);
    EXPECT_EQ(q.fieldByName("LCSEQUENCIA").asInteger(), 35);
    EXPECT_EQ(q.fieldByName("LCID").displayText(), "Normal");
    EXPECT_EQ(q.fieldByName("LCDATAINCLUSAO").asDate(), QDate::currentDate());
    EXPECT_EQ(q.fieldByName("PCDESCRICAO").asString(), "Caixa Geral");
    q.post();
    EXPECT_EQ(row(35), "5/6/100.00/0.00/36/P");
    EXPECT_EQ(row(36), "6/5/0.00/100.00/35/C");
    EXPECT_EQ(q.fieldByName("LCCONTRAPARTIDADESCRICAO").asString(), "Banco do Brasil S.A. - C/C 12.345-6");
    EXPECT_EQ(auditActions(), QStringList{"Lançamento Incluído:35"});
    EXPECT_EQ(scalar("select LGDETALHE from AUGC04LG").asString(), "Lote: 20 Data Lcto.: 20/03/2024 Valor R$100,00 D");
    EXPECT_EQ(data().UltimoLoteLancamento, 20);
    EXPECT_EQ(data().UltimaContraPartidaLancamento, 6);

    // "Sim" moves the mirror to the new contra account, found by the old one.
    q.edit();
    q.fieldByName("LCCONTRAPARTIDA").setValue(9);
    q.fieldByName("LCVALORDEBITO").setValue(250);
    driver.expectQuestion("Deseja atualizar o lançamento de contra partida?", "Sim");
    q.post();
    EXPECT_EQ(row(36), "9/5/0.00/250.00/35/C");
    EXPECT_EQ(auditActions().last(), "Lançamento Alterado:35");

    q.edit();
    q.fieldByName("LCVALORDEBITO").setValue(300);
    driver.expectQuestion("Deseja atualizar o lançamento de contra partida?", "Não");
    q.post();
    EXPECT_EQ(row(35), "5/9/300.00/0.00/36/P");
    EXPECT_EQ(row(36), "9/5/0.00/250.00/35/C");

    // A mirror deleted since the row was read refuses the save, naming it; the
    // row read again saves, and the user is told the mirror is missing.
    dm->Database1.execute("delete from ACBM19LC where LCSEQUENCIA = 36");
    q.edit();
    q.fieldByName("LCHISTORICO").setValue("outro");
    driver.expectQuestion("Deseja atualizar", "Sim");
    EXPECT_THROW(q.post(), RecordChangedError);
    driver.verify();
    q.edit();
    q.fieldByName("LCHISTORICO").setValue("outro");
    driver.expectQuestion("Deseja atualizar", "Sim");
    driver.expectWarning("Lançamento de contra partida não encontrado");
    q.post();
    EXPECT_EQ(scalar("select LCHISTORICO from ACBM19LC where LCSEQUENCIA = 35").asString(), "outro");
}

TEST_F(LancamentoTest, AFailedWriteLeavesNeitherRowAndASecondSaveWritesBoth)
{
    Query& q = entries();
    const qint64 before = entryCount();
    fill(q);
    q.fieldByName("LCSEQUENCIA").setValue(1);  // the key of an existing row: the row's write fails
    EXPECT_THROW(q.post(), KeyViolation);
    EXPECT_EQ(entryCount(), before);
    EXPECT_TRUE(auditActions().isEmpty());
    EXPECT_EQ(q.state(), DataSetState::Insert);
    EXPECT_EQ(q.fieldByName("LCCONTRAPARTIDASEQ").asInteger(), 0);

    q.fieldByName("LCSEQUENCIA").setValue(500);
    q.post();
    EXPECT_EQ(entryCount(), before + 2);
    const qint64 mirror = q.fieldByName("LCCONTRAPARTIDASEQ").asInteger();
    EXPECT_EQ(row(mirror), "6/5/0.00/100.00/500/C");
    EXPECT_EQ(auditActions(), QStringList{"Lançamento Incluído:500"});
}

TEST_F(LancamentoTest, TheChecksBeforeAPostInTheirOrder)
{
    dm->Database1.execute("update ACBC15PC set PCCCUSTOOBRIG = 'S' where PCCODIGO = 9");
    struct Case {
        const char* name;
        std::function<void(Query&)> setup;
        const char* message;  // nullptr: abandoned without a message
    } cases[] = {
        {"date before processing", [](Query& q) { q.fieldByName("LCDATALANCAMENTO").setValue(QDate(2024, 2, 28)); },
         "Você não pode fazer lançamento com data anterior a data de processamento."},
        {"empty date", [](Query& q) { q.fieldByName("LCDATALANCAMENTO").clear(); },
         "Você não pode fazer lançamento com data anterior a data de processamento."},
        {"date checked before the contra", [](Query& q) {
             q.fieldByName("LCDATALANCAMENTO").setValue(QDate(2024, 1, 1));
             q.fieldByName("LCCONTRAPARTIDA").setValue(5);
         },
         "Você não pode fazer lançamento com data anterior a data de processamento."},
        {"no account", [](Query& q) { q.fieldByName("PCCODIGO").clear(); },
         "Conta Inválida. Lançamentos devem ser realizados apenas em contas analíticas."},
        {"contra equal to account", [](Query& q) { q.fieldByName("LCCONTRAPARTIDA").setValue(5); },
         "Contra partida deve ser diferente da conta do lançamento."},
        {"no amount", [](Query& q) { q.fieldByName("LCVALORDEBITO").setValue(0); },
         "Valor de débito e/ou crédito inválidos."},
        {"unknown cost centre", [](Query& q) {
             Field& cc = q.fieldByName("CCCODIGO");
             DetachedHandler h(cc.onChange);
             cc.setValue(77);
         },
         "Centro de Custo informado é inválido!"},
        {"cost centre required", [](Query& q) { q.fieldByName("PCCODIGO").setValue(9); },
         "Aviso: operação abortada!\rCentro de Custo Obrigatório para Lançamento."},
        {"debit and credit", [](Query& q) { q.fieldByName("LCVALORCREDITO").setValue(5); },
         "Não é possível salvar lançamento com Valor de Débito e Crédito maior que zero!"},
    };
    Query& q = entries();
    for (const auto& c : cases) {
        fill(q);
        c.setup(q);
        expectRefusedPost(q, c.name, c.message);
    }
    EXPECT_TRUE(auditActions().isEmpty());
    EXPECT_EQ(hooks.filter("BEFOREPOST").size(), 0);

    // The period lock abandons with its own message, on the new date and on the stored one.
    dm->Database1.execute("insert into AUGC03BP values (1, 'CB', '2024-03-01', '2024-03-15')");
    fill(q);
    q.fieldByName("LCDATALANCAMENTO").setValue(QDate(2024, 3, 10));
    driver.expectWarning("Período bloqueado para alterações: 10/03/2024.");
    EXPECT_THROW(q.post(), ctb::Abort);
    q.cancel();
    ASSERT_TRUE(q.locate("LCSEQUENCIA", {1}));  // an entry of 01/03/2024, locked
    q.edit();
    q.fieldByName("LCDATALANCAMENTO").setValue(QDate(2024, 3, 20));
    driver.expectWarning("Período bloqueado para alterações: 01/03/2024.");
    EXPECT_THROW(q.post(), ctb::Abort);
    // A refused delete gives the edit back as it was.
    driver.expectWarning("Período bloqueado para alterações: 01/03/2024.");
    EXPECT_THROW(q.deleteRecord(), ctb::Abort);
    EXPECT_EQ(q.state(), DataSetState::Edit);
    EXPECT_EQ(q.fieldByName("LCDATALANCAMENTO").asDate(), QDate(2024, 3, 20));
    q.cancel();
    EXPECT_TRUE(auditActions().isEmpty());
}

TEST_F(LancamentoTest, FieldRulesAsTheUserTypes)
{
    Query& q = entries();
    q.append();
    EXPECT_EQ(q.fieldByName("LCDATALANCAMENTO").asDate(), QDate(2024, 3, 1));
    EXPECT_EQ(q.fieldByName("LCLOTE").asInteger(), 1);  // the day of the remembered date
    driver.expectWarning("Conta Inválida. Lançamentos devem ser realizados apenas em contas analíticas.");
    EXPECT_THROW(q.fieldByName("PCCODIGO").setValue(4), ctb::Abort);  // synthetic
    EXPECT_TRUE(q.fieldByName("PCCODIGO").isNull());
    driver.expectWarning("Conta Inválida.");
    EXPECT_THROW(q.fieldByName("LCCONTRAPARTIDA").setValue(99999), ctb::Abort);
    driver.expectWarning("Centro de Custo Inválido!");
    EXPECT_THROW(q.fieldByName("CCCODIGO").setValue(77), ctb::Abort);
    q.fieldByName("CCCODIGO").setValue(2);
    EXPECT_EQ(q.fieldByName("CCDESCRICAO").asString(), "Comercial");

    q.fieldByName("LCHISTORICO").setValue("Pagto");
    q.fieldByName("HCCODIGO").setValue(5);
    EXPECT_EQ(q.fieldByName("LCHISTORICO").asString(), "Pagto Pagamento de despesa conf. documento ;");
    driver.expectWarning("Histórico Inválido");
    EXPECT_THROW(q.fieldByName("HCCODIGO").setValue(999), ctb::Abort);

    q.fieldByName("LCDATALANCAMENTO").setText("07/03/24");
    EXPECT_EQ(q.fieldByName("LCLOTE").asInteger(), 7);
    EXPECT_EQ(q.fieldByName("LCDOCUMENTO").asString(), "07");
    driver.expectError("Data informada inválida.");
    EXPECT_THROW(q.fieldByName("LCDATALANCAMENTO").setText("31/02/24"), ctb::Abort);
    EXPECT_EQ(q.fieldByName("LCDATALANCAMENTO").asDate(), QDate(2024, 3, 7));
    q.fieldByName("LCDATAINCLUSAO").setText("  /  /  ");
    EXPECT_TRUE(q.fieldByName("LCDATAINCLUSAO").isNull());

    q.fieldByName("LCVALORDEBITO").setText("12,345");
    EXPECT_EQ(q.fieldByName("LCVALORDEBITO").asCurrency().toString(), "12.3400");
    driver.expectWarning("Valor abc inválido.");
    EXPECT_THROW(q.fieldByName("LCVALORDEBITO").setText("abc"), ctb::Abort);
    EXPECT_EQ(q.fieldByName("LCVALORDEBITO").asCurrency().toString(), "12.3400");
    q.fieldByName("LCID").setText("Encerramento");
    EXPECT_EQ(q.fieldByName("LCID").asString(), "E");
    EXPECT_EQ(q.fieldByName("LCID").displayText(), "Encerramento");
    q.cancel();

    // The Ctrl+R pair starts the next entry; no day-numbered lots when the company says so.
    data().ContaRepetida = 6;
    data().ContraPartidaRepetida = 5;
    dm->GravarConfigEmpresa("LOTE_DIA", "N");
    data().UltimoLoteLancamento = 42;
    q.append();
    EXPECT_EQ(q.fieldByName("PCCODIGO").asInteger(), 6);
    EXPECT_EQ(q.fieldByName("PCDESCRICAO").asString(), "Banco do Brasil S.A. - C/C 12.345-6");
    EXPECT_EQ(q.fieldByName("LCCONTRAPARTIDADESCRICAO").asString(), "Caixa Geral");
    EXPECT_EQ(q.fieldByName("LCLOTE").asInteger(), 42);
    q.cancel();
}

TEST_F(LancamentoTest, DeletingAnEntryAndItsMirror)
{
    Query& q = entries();
    // Without a mirror: nothing is asked.
    fill(q, 5, 0);
    q.post();
    const qint64 alone = q.fieldByName("LCSEQUENCIA").asInteger();
    q.deleteRecord();
    EXPECT_TRUE(row(alone).isEmpty());
    EXPECT_EQ(auditActions().last(), QString("Lançamento Excluído:%1").arg(alone));

    // "Não" keeps the mirror; "Sim" deletes it and hides it; twice, the filter adds up.
    fill(q);
    q.post();
    const qint64 first = q.fieldByName("LCSEQUENCIA").asInteger(), firstMirror = first + 1;
    driver.expectQuestion("Deseja excluir contra partida?", "Não");
    q.deleteRecord();
    EXPECT_FALSE(row(firstMirror).isEmpty());
    EXPECT_FALSE(q.filtered());

    QList<qint64> mirrors;
    for (int i = 0; i < 2; ++i) {
        fill(q);
        q.post();
        mirrors << q.fieldByName("LCCONTRAPARTIDASEQ").asInteger();
        q.refresh();
    }
    q.close();
    q.open();  // the grid shows the mirrors now
    for (qint64 m : mirrors) {
        ASSERT_TRUE(q.locate("LCSEQUENCIA", {m - 1}));
        driver.expectQuestion("Deseja excluir contra partida?", "Sim");
        q.deleteRecord();
        EXPECT_TRUE(row(m).isEmpty());
    }
    EXPECT_TRUE(q.filtered());
    EXPECT_EQ(q.filter(), QString("LCSEQUENCIA <> %1 and LCSEQUENCIA <> %2").arg(mirrors[0]).arg(mirrors[1]));
    EXPECT_FALSE(q.locate("LCSEQUENCIA", {mirrors[0]}));
}

// Writes the database refuses, through a trigger on rows whose document is "TRAVADO".
TEST_F(LancamentoTest, AWriteTheDatabaseRefusesLeavesNoHalfOfIt)
{
    dm->Database1.execute("create exception E_TRAVADO 'Registro travado'");
    dm->Database1.execute("create trigger T_TRAVADO for ACBM19LC before update or delete as begin "
                          "if (old.LCDOCUMENTO = 'TRAVADO') then exception E_TRAVADO; end");
    dm->Database1.shared().commitRetaining();
    Query& q = entries();
    auto pair = [&](const char* locked) {  // a new entry and its mirror; `locked`: "row" or "mirror"
        fill(q);
        q.post();
        const qint64 seq = q.fieldByName("LCSEQUENCIA").asInteger();
        dm->Database1.execute("update ACBM19LC set LCDOCUMENTO = 'TRAVADO' where LCSEQUENCIA = :s",
                              {{"s", QString(locked) == "row" ? seq : seq + 1}});
        q.close();
        q.open();  // the grid shows the mirror too
        EXPECT_TRUE(q.locate("LCSEQUENCIA", {seq}));
        return seq;
    };
    const int lines = auditActions().size();

    // The row's delete fails: it stays, and so does its audit line's absence.
    qint64 seq = pair("row");
    EXPECT_THROW(q.deleteRecord(), DbError);
    EXPECT_EQ(row(seq), "5/6/100.00/0.00/" + QString::number(seq + 1) + "/P");
    EXPECT_EQ(auditActions().size(), lines + 1);  // the insert's line only

    // The mirror's update after "Sim" fails: neither the row nor the mirror changes.
    seq = pair("mirror");
    q.edit();
    q.fieldByName("LCVALORDEBITO").setValue(250);
    driver.expectQuestion("Deseja atualizar o lançamento de contra partida?", "Sim");
    EXPECT_THROW(q.post(), DbError);
    EXPECT_EQ(q.state(), DataSetState::Edit);
    q.cancel();
    EXPECT_EQ(row(seq), "5/6/100.00/0.00/" + QString::number(seq + 1) + "/P");
    EXPECT_EQ(row(seq + 1), "6/5/0.00/100.00/" + QString::number(seq) + "/C");
    EXPECT_EQ(auditActions().size(), lines + 2);

    // The mirror's delete fails: it is shown, and the mirror stays visible in the grid.
    driver.expectQuestion("Deseja excluir contra partida?", "Sim").expectError("Registro travado");
    q.deleteRecord();
    EXPECT_TRUE(row(seq).isEmpty());
    EXPECT_FALSE(row(seq + 1).isEmpty());
    EXPECT_FALSE(q.filtered());
    EXPECT_TRUE(q.locate("LCSEQUENCIA", {seq + 1}));
}

TEST_F(LancamentoTest, DctfCodesComeInSequenceAndAnEditKeepsItsEntry)
{
    TdmCtb& d = data();
    Query& lanc = entries();
    ASSERT_TRUE(lanc.locate("LCSEQUENCIA", {3}));
    Query& q = d.quLFLancDCTF;
    q.open();
    q.append();
    const qint64 code = q.fieldByName("EDCODIGO").asInteger();
    q.post();
    EXPECT_EQ(q.fieldByName("LCSEQUENCIA").asInteger(), 3);
    q.append();
    EXPECT_EQ(q.fieldByName("EDCODIGO").asInteger(), code + 1);
    q.cancel();

    ASSERT_TRUE(lanc.locate("LCSEQUENCIA", {7}));
    ASSERT_TRUE(q.locate("EDCODIGO", {code}));
    q.edit();
    q.fieldByName("EDNUMREFERENCIA").setValue("123");
    q.post();
    EXPECT_EQ(q.fieldByName("LCSEQUENCIA").asInteger(), 3);
}
