// The payable and receivable instalments the base module makes from a due-date table, and the
// loader of a document's instalments.
#include "Abort.h"
#include "BaseFixture.h"
#include "Connection.h"
#include "DbError.h"
#include "PtBr.h"
#include "Statement.h"
#include "uDados.h"
#include "uTitulos.h"

using namespace ctb;
using namespace ctb::db;
using namespace ug;

namespace {

// The parse result is dereferenced unchecked, so a literal passed here has to be a valid pt-BR
// amount: "1.000,00" is one thousand.
Currency valor(const char* texto) { return *ptbr::parseCurrency(QString::fromUtf8(texto)); }

}  // namespace

// Each test writes its own due-date tables, splits documents that share the number 00123 and reads
// the rows back through the same uncommitted connection.
class TitulosTest : public BaseTest {
protected:
    // The count and the interval are Values so that a test can leave them null with Value(); the
    // first delay is text and can be blank.
    void tabela(const char* codigo, const Value& vezes, const char* inicial, const Value& variavel)
    {
        dm->Database1.execute("insert into AFVT0101 (CODIGO, DESCRICAO, QUANTAS_VEZES, DIA__INICIAL, DIA_VARIAVEIL) "
                              "values (:c, 'Tabela', :q, :i, :v)",
                              {{"c", codigo}, {"q", vezes}, {"i", inicial}, {"v", variavel}});
    }
    // The issue date, 10 March 2024, is the day the expected due dates count from, so changing it
    // shifts the dates expected in the tests below.
    DadosDesdobraPagar documento(const char* tabela, const char* total, const char* fornecedor = "00001")
    {
        DadosDesdobraPagar d;
        d.filial = "02";
        d.numero = "00123";
        d.fornecedor = fornecedor;
        d.tabela = tabela;
        d.texto5 = "D";
        d.emissao = QDate(2024, 3, 10);
        d.valor = valor(total);
        d.historico = "Gerado pelo Livro Fiscal";
        d.serie = "A";
        return d;
    }
    // "sequence|due date|value|branch|series|situation|history", by sequence.
    QStringList parcelas(const QString& condicao = "where NUMERO_DOCUMENTO = '00123'")
    {
        // The condition is joined to the statement as text, so pass literals written in the test.
        // The order by sequence lets a test compare whole lists.
        Statement s(dm->Database1, "select SEQUENCIA_DOCUMENTO, DATA_VCTO, VALOR_DCTO, PGVALORORIGINAL, PGLOCAL, "
                                   "SERIE_DCTO, SITUACAO, OBSERVACAO, DATA_EMISSAO from ACPC6001 "
                                       + condicao + " order by SEQUENCIA_DOCUMENTO");
        s.execute();
        QStringList out;
        while (s.fetch()) {
            // Both amount columns must agree in the rows read, and the issue date must be the
            // document's; checking it here covers the tests that call this helper.
            EXPECT_EQ(s.value(2).asCurrency(), s.value(3).asCurrency());
            EXPECT_EQ(s.value(8).asDate(), QDate(2024, 3, 10));
            out << QStringList{s.value(0).asString(), s.value(1).asDate().toString("dd/MM/yyyy"),
                               ptbr::formatNumber(s.value(2).asScaled(), "#,##0.00"), s.value(4).asString(),
                               s.value(5).asString(), s.value(6).asString(), s.value(7).asString()}
                       .join('|');
        }
        return out;
    }
};

TEST_F(TitulosTest, ADocumentIsSplitByItsDueDateTable)
{
    // The first due date is 30 days after issue and the others follow at 30: 10 March gives 9
    // April, 9 May and 8 June. 1.000,00 in three is 333,33, and the last instalment takes the odd
    // cent.
    tabela("T3", 3, "30", "30");
    tabela("T2", 2, "0", Value());   // blank interval: 30 days
    tabela("T1", 0, "", "15");       // no count: one instalment, no first delay
    // 0,03 in four is 0,0075, cut to 0,00 and not rounded up to 0,01, so the last instalment
    // carries the whole 0,03. The dates run 10 days after issue, then every 7.
    tabela("TX", 4, "10", "7");
    const QString h = "|02|A| |Gerado pelo Livro Fiscal";
    struct Case {
        const char* tabela;
        const char* total;
        QStringList esperadas;
    } cases[] = {
        {"T3", "1.000,00", {"01|09/04/2024|333,33" + h, "02|09/05/2024|333,33" + h, "03|08/06/2024|333,34" + h}},
        {"T2", "100,01", {"01|10/03/2024|50,00" + h, "02|09/04/2024|50,01" + h}},
        {"T1", "80,00", {"01|10/03/2024|80,00" + h}},
        {"TX", "0,03", {"01|20/03/2024|0,00" + h, "02|27/03/2024|0,00" + h, "03|03/04/2024|0,00" + h,
                        "04|10/04/2024|0,03" + h}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabela);
        // The cases share one document number, so rows left by the case before would be read back
        // with the new ones.
        dm->Database1.execute("delete from ACPC6001 where NUMERO_DOCUMENTO = '00123'");
        EXPECT_EQ(DesdobraContasPagar(documento(c.tabela, c.total)), c.esperadas.size());
        EXPECT_EQ(parcelas(), c.esperadas);
    }
    // Nothing is committed: the caller decides.
    Connection outra(params);
    // A second connection sees committed rows only. The first still holds the four instalments of
    // TX, so a count of 0 here shows the split left its transaction open.
    outra.open();
    EXPECT_EQ(outra.scalar("select count(*) from ACPC6001 where NUMERO_DOCUMENTO = '00123'").asInt(), 0);
}

TEST_F(TitulosTest, AnUnknownTableWritesNoInstalment)
{
    // The missing table must be reported to the user and then stop the split with Abort before a
    // row is written.
    driver.expectWarning("Tabela de vencimento \"99\" não encontrada.");
    EXPECT_THROW(DesdobraContasPagar(documento("99", "10,00")), Abort);
    EXPECT_TRUE(parcelas().isEmpty());
}

TEST_F(TitulosTest, TheInstalmentsOfOneSuppliersDocumentAreLoadedInOrder)
{
    tabela("T2", 2, "30", "30");
    DesdobraContasPagar(documento("T2", "10,00"));
    DesdobraContasPagar(documento("T2", "99,00", "00002"));
    // Same supplier and number as the first document, but another series and branch, so the series
    // alone tells the two apart when loading.
    DadosDesdobraPagar outraSerie = documento("T2", "7,00");
    outraSerie.serie = "B";
    outraSerie.filial = "03";
    DesdobraContasPagar(outraSerie);
    // The loader fills a query shared through dmGlobal, so the helper closes it after reading and
    // the next call starts afresh.
    auto carregadas = [&](const QString& serie) {
        CarregaParcelasPagar("00001", "00123", serie);
        Query& q = dmGlobal->quParcelas;
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName("PARCELA").asString() + '|' + q.fieldByName("VENCIMENTO").asDate().toString("dd/MM")
                       + '|' + ptbr::formatNumber(q.fieldByName("VALOR").asScaled(), "#,##0.00");
        q.close();
        out.sort();  // the two series share their sequences
        return out;
    };
    EXPECT_EQ(carregadas("A"), (QStringList{"01|09/04|5,00", "02|09/05|5,00"}));
    // A blank series filters nothing and brings both documents of supplier 00001. The 49,50
    // instalments of supplier 00002 must not appear.
    EXPECT_EQ(carregadas(""), (QStringList{"01|09/04|3,50", "01|09/04|5,00", "02|09/05|3,50", "02|09/05|5,00"}));
    EXPECT_EQ(carregadas("Z"), QStringList{});
}

TEST_F(TitulosTest, DeletaRegistrosTakesOnlyTheRowsItsBoundConditionSelects)
{
    tabela("T1", 1, "0", "30");
    DesdobraContasPagar(documento("T1", "10,00"));
    DesdobraContasPagar(documento("T1", "10,00", "00002"));
    // Spliced between quotes, this value would make the condition true for every row. Bound, it is
    // just a history no row has, so both rows stay.
    DeletaRegistros("ACPC6001", "where OBSERVACAO = :h", {{"h", "Gerado' or '1' = '1"}});
    EXPECT_EQ(parcelas().size(), 2);
    DeletaRegistros("ACPC6001", "where CODIGO_FORNECEDOR = :f and NUMERO_DOCUMENTO = :n", {{"f", "00001"}, {"n", "00123"}});
    EXPECT_EQ(parcelas("where NUMERO_DOCUMENTO = '00123'").size(), 1);
    EXPECT_EQ(scalar("select CODIGO_FORNECEDOR from ACPC6001 where NUMERO_DOCUMENTO = '00123'").asString(), "00002");
    // A table name cannot be a bound parameter, so text that is more than a name is refused with
    // UsageError.
    EXPECT_THROW(DeletaRegistros("ACPC6001 --", ""), UsageError);
}

// Receivables split the same way, from the issue date the caller passes, and
// load for the one client's document only.
TEST_F(TitulosTest, AReceivableDocumentIsSplitAndItsInstalmentsLoadForItsClient)
{
    tabela("T3", 3, "30", "30");
    auto documentoReceber = [](const char* cliente, const char* total) {
        DadosDesdobraReceber d;
        d.valor = valor(total);
        d.tabela = "T3";
        d.numero = "00123";
        d.cliente = cliente;
        d.emissao = QDate(2024, 3, 10);
        d.serie = "A";
        d.filial = "02";
        return d;
    };
    EXPECT_EQ(DesdobraContasReceber(documentoReceber("00007", "1.000,00")), 3);
    // A second client with the same document number: its 3,00 instalments must stay out of both
    // readings below.
    DesdobraContasReceber(documentoReceber("00008", "9,00"));
    Statement s(dm->Database1, "select SEQUENCIA, DATA_EMISSAO, DATA_VENCIMENTO, VALOR_DOCUMENTO, PAG10, CODIGO_FILIAL "
                               "from ACRC5001 where CODIGO_CLIENTE = '00007' order by SEQUENCIA");
    s.execute();
    QStringList linhas;
    while (s.fetch()) {
        EXPECT_EQ(s.value(1).asDate(), QDate(2024, 3, 10));
        EXPECT_EQ(s.value(3).asCurrency(), s.value(4).asCurrency());
        linhas << s.value(0).asString() + '|' + s.value(2).asDate().toString("dd/MM/yyyy") + '|'
                      + ptbr::formatNumber(s.value(3).asScaled(), "#,##0.00") + '|' + s.value(5).asString();
    }
    // The table stores the sequence as "1", while the loader below gives the instalment as "01".
    EXPECT_EQ(linhas, (QStringList{"1|09/04/2024|333,33|02", "2|09/05/2024|333,33|02", "3|08/06/2024|333,34|02"}));

    CarregaParcelasReceber("00007", "00123");
    Query& q = dmGlobal->quParcelas;
    QStringList carregadas;
    for (q.first(); !q.eof(); q.next())
        carregadas << q.fieldByName("PARCELA").asString() + '|' + q.fieldByName("VENCIMENTO").asDate().toString("dd/MM")
                          + '|' + ptbr::formatNumber(q.fieldByName("VALOR").asScaled(), "#,##0.00");
    q.close();
    EXPECT_EQ(carregadas, (QStringList{"01|09/04|333,33", "02|09/05|333,33", "03|08/06|333,34"}));

    driver.expectWarning("Tabela de vencimento \"99\" não encontrada.");
    // A client not used above keeps the final count free of the rows already written.
    DadosDesdobraReceber semTabela = documentoReceber("00009", "5,00");
    semTabela.tabela = "99";
    EXPECT_THROW(DesdobraContasReceber(semTabela), Abort);
    EXPECT_EQ(scalar("select count(*) from ACRC5001 where CODIGO_CLIENTE = '00009'").asInt(), 0);
}
