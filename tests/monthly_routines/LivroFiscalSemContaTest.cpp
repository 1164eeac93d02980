// The fiscal-book import over a month typed in the book-entry window on the
// sample company as it starts: a line without its accounting code is never
// posted and never passed over in silence. The search shows every line; the
// import posts what carries a code and names the rest, with its day, its value
// and the field to fill; a period of lines never finds nothing. Figures and
// names from the test's own SQL over the book lines.
#include "ImportacaoFixture.h"
#include "MesDigitado.h"
#include "UiDriver.h"

#include "PtBr.h"
#include "uCtbRotinaMensal.h"

using namespace ctb;
using namespace ctb::monthly_routines;

class LivroFiscalSemContaTest : public ImportacaoTest {
protected:
    void TearDown() override
    {
        // A month the test stopped typing: the half-typed line goes with the window.
        if (fiscal_books::fmLFMovimento) {
            if (dm->quLFMov.state() != db::DataSetState::Browse)
                dm->quLFMov.cancel();
            fiscal_books::fmLFMovimento->Close();
        }
        ImportacaoTest::TearDown();
    }

    // The lines of the movement ("E", "S"; "" both) as the book holds them, by value:
    // "number|series|day|value|account".
    QStringList linhas(const QString& movimento)
    {
        db::Statement s(dm->Database1,
                        "select NUMERO_DOCUMENTO, SERIE, case when TIPO_MOVIMENTO_ESC = 'S' then DATA_DOC_FIS else "
                        "DATA_MOV_ENT end, trunc(VALOR_CONTABIL, 2), coalesce(CODIGO_CONTABIL, 0) from ALFM2001 where "
                        "IAUX2 = 1 and TIPO_MOVIMENTO_ESC starting with :m order by VALOR_CONTABIL");
        s.setParam("m", movimento);
        s.execute();
        QStringList out;
        while (s.fetch())
            out << QStringList{s.value(0).asString().trimmed(), s.value(1).asString().trimmed(),
                               s.value(2).asDate().toString("dd/MM/yyyy"),
                               ptbr::formatNumber(s.value(3).asCurrency(), "#,##0.00"), s.value(4).asString()}
                       .join('|');
        return out;
    }
    // The posted rows of lot 700: "account|debit|credit|document|day".
    QStringList lancados()
    {
        db::Statement s(dm->Database1,
                        "select PCCODIGO, LCVALORDEBITO, LCVALORCREDITO, LCDOCUMENTO, LCDATALANCAMENTO from ACBM19LC "
                        "where PACODIGO = 1 and LCLOTE = 700 and LCMOVIMENTOTIPO = 'LF' order by LCSEQUENCIA");
        s.execute();
        QStringList out;
        while (s.fetch())
            out << QStringList{s.value(0).asString(), ptbr::formatNumber(s.value(1).asCurrency(), "#,##0.00"),
                               ptbr::formatNumber(s.value(2).asCurrency(), "#,##0.00"), s.value(3).asString().trimmed(),
                               s.value(4).asDate().toString("dd/MM/yyyy")}
                       .join('|');
        return out;
    }
};

TEST_F(LivroFiscalSemContaTest, TheImportNamesEveryLineWithoutItsAccountingCodeAndPostsTheRest)
{
    ASSERT_EQ(scalar("select count(*) from AFVC0901").asInt(), 0);
    ctb::test::DigitarMes();
    struct Caso {
        const char* nome;
        const char* modo;    // LFOPERACAOITEM: "O" by item, where a line without a document is an item of its own
        int movimento;       // cbLFMovimento: "Entrada", "Saída", "Ambos"
        const char* codigo;  // TIPO_MOVIMENTO_ESC; "" both
        const char* mapeamento = "N";  // LF_CONTA_MAPEAMENTO: by item, the account of the operation's 'T' link
    } casos[] = {
        {"Entrada: two lines, neither with its code", "", 0, "E"},
        {"Saída: one line with its code, one without", "", 1, "S"},
        {"Ambos", "", 2, ""},
        {"by item, Entrada", "O", 0, "E"},
        {"by item, Ambos", "O", 2, ""},
        {"by item through the links, Entrada", "O", 0, "E", "S"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dm->GravarConfigEmpresa("LFOPERACAOITEM", c.modo);
        dm->GravarConfigEmpresa("LF_CONTA_MAPEAMENTO", c.mapeamento);
        // Each case on a book not posted yet.
        exec("delete from ACBM19LC where LCLOTE = 700");
        exec("update ALFM2001 set LCSEQUENCIA = 0");
        commit();
        TfmCtbRotinaMensal& f = abrirLivroFiscal();
        f.cbLFMovimento->setItemIndex(c.movimento);
        const QStringList doLivro = linhas(c.codigo);
        ASSERT_FALSE(doLivro.isEmpty());

        // The search shows every line of the period, with or without its code.
        f.bbPesquisar->click();
        EXPECT_EQ(driver.pending(), 0u);
        EXPECT_EQ(f.quPesquisa.recordCount(), doLivro.size());

        // The import posts the lines with their code and names the others, by value.
        QStringList semConta, esperados;
        for (const QString& l : doLivro) {
            const QStringList campo = l.split('|');
            if (campo[4].toInt() > 0) {
                // An exit to the customer's account 9, the line's account credited.
                esperados << QStringList{"9", campo[3], "0,00", campo[0], campo[2]}.join('|')
                          << QStringList{campo[4], "0,00", campo[3], campo[0], campo[2]}.join('|');
                continue;
            }
            semConta << QString("Documento %1, série %2, dia %3, valor %4: sem código contábil; informe o \"Código "
                                "Contábil (Operação)\" do lançamento em \"Lançamentos do Livro Fiscal\".")
                            .arg(campo[0], campo[1], campo[2], campo[3]);
        }
        ASSERT_FALSE(semConta.isEmpty());
        driver.expectLongText(QString("Linhas do livro fiscal não importadas (%1):\n").arg(semConta.size()) +
                              semConta.join('\n'));
        driver.expectWarning("Operação efetuada com sucesso!");
        f.bbExecutar->click();
        driver.verify();
        EXPECT_EQ(lancados(), esperados);
        f.Close();
    }
}
