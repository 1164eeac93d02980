// The legacy fiscal-book report window: the quick view's statement and rows, the
// hand-off files with their parameter block, the outside program run through a
// stub, and what the window does after it.
#include "ArquivosEntrega.h"
#include "FiscalFixture.h"
#include "FrameFixture.h"
#include "ReadOnlyFolder.h"
#include "TextoHostil.h"
#include "TestDirs.h"

#include "Abort.h"
#include "Controls.h"
#include "DbGrid.h"
#include "Output.h"
#include "TavoCtb70.h"
#include "uArquivoTexto.h"
#include "uLFRel.h"
#include "uLFRelSintegra.h"
#include "CancelarProgresso.h"
#include "uJanela.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QTest>

using namespace ctb;
using namespace ctb::fiscal_books;
using ctb::test::LinhaLivro;
using ctb::test::lerArquivo;
using ctb::test::linhasCrLf;

// Each test here seeds book lines through the fixture, sets filters on the single live window,
// then calls Pesquisar or clicks a button and reads back the grid's query and the files left in
// the system folder. Dialogs that open during a click are answered by the driver, so their
// expectations have to be queued before the click that raises them. The program that makes the
// listing is replaced by a shell script named in the machine settings, and the viewer by a hook
// that stores what it was asked to show. The window lives in the global fmLFRelatorios, which
// becomes null once it closes, and many tests check just that.
class LFRelTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A skip inside the base SetUp returns only from that function, so without this check the
        // lines below would go on with a setup that was given up.
        if (IsSkipped())
            return;
        sistema = QDir(dm->sCaminhoSistema);
        fx = std::make_unique<ctb::test::FiscalFixture>(dm->Database1);
        // The hook reads the file at the moment it is called, so mostrados keeps the listing as it
        // was then, even if a later run rewrites or removes the file.
        ug::DefinirMostrarArquivo([this](const QString& arquivo) { mostrados.push_back(lerArquivo(arquivo)); });
    }
    void TearDown() override
    {
        // The hook captures this test object, so it has to be dropped before the object goes away.
        ug::DefinirMostrarArquivo(nullptr);
        if (fmLFRelatorios)
            fmLFRelatorios->Close();
        // Delivers pending deleteLater requests now. A plain processEvents may leave them queued,
        // and the objects would then outlive the fixture that the base TearDown takes apart.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FrameTest::TearDown();
    }

    // Creates and shows the window on first use and returns the same one afterwards. After the
    // window has closed, a further call opens a new one with fresh filters, so a test that wants
    // to know whether the window stayed looks at fmLFRelatorios itself.
    TfmLFRelatorios& fm()
    {
        if (!fmLFRelatorios) {
            InstanciaLFRelatorios();
            fmLFRelatorios->Show();
            QCoreApplication::processEvents();
        }
        return *fmLFRelatorios.get();
    }
    // A book line of company 1 with its document key; returns its code.
    int linha(const QString& numero, const QString& cfop, const QDate& data, const QString& especie = "NF",
              const QString& emitente = "00001", int empresa = 1)
    {
        // The document date and the movement date get the same day, so a line falls in or out of
        // both date filters together. The amount is 100 for every line made here.
        const int codigo = fx->linhaLivro(LinhaLivro{.cfop = cfop, .valor = Currency(100), .empresa = empresa,
                                                     .data = data, .numero = numero, .emitente = emitente,
                                                     .dataMovimento = data, .serie = "1", .filial = "01"});
        // The kind is not among the values handed to the fixture, so it is written afterwards to
        // the row found by the returned code.
        dm->Database1.execute("update ALFM2001 set ESPECIE = :e where CODIGO = :c", {{"e", especie}, {"c", codigo}});
        return codigo;
    }
    // Writes corpo as a shell script and makes it the configured report program. An ASSERT that
    // fails here returns from this helper only, and the calling test goes on.
    void programa(const QString& corpo)
    {
        const QString script = dir.filePath("plf03.sh");
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\n" + corpo + "\n").toUtf8());
        f.close();
        // Naming /bin/sh in the command means that the script needs no execute permission.
        dm->ConfigMaquina().setValue("Relatorios/ProgramaLivrosFiscais", "/bin/sh " + script);
    }
    // The stub: the listing is the data file as the program read it.
    void programaCopia() { programa("echo \"$1\" > argumento.txt; cp ALFM20.Txt cobsp1.lst"); }
    // Must be queued before the click that starts the program. The handler holds on until the
    // waiting window hides itself, or for at most 20 seconds, so the test does not close it.
    void esperarPrograma()
    {
        driver.expectForm("fmAguardaPrograma",
                          [](ui::Form& f) { test::waitFor([&] { return !f.isVisible(); }, 20000); });
    }
    // Sets the movement dates only; the document date filters keep what they had.
    void periodo(const QDate& inicio, const QDate& fim)
    {
        fm().mdDataMovIni->setDate(inicio);
        fm().mdDataMovFim->setDate(fim);
    }
    QString arquivo(const char* nome) const { return sistema.filePath(QString::fromLatin1(nome)); }
    // Lists the quick view in its current order as number/CFOP, for example "000100/05102", or
    // "000011/" where the CFOP is empty. It walks the window's own query and leaves it past the
    // last row, so a test must reposition before reading fields.
    QStringList documentos()
    {
        QStringList d;
        db::Query& q = fm().quRelLF;
        for (q.first(); !q.eof(); q.next())
            d << q.fieldByName("NUMERO_DOCUMENTO").asString().trimmed() + "/" +
                     q.fieldByName("CODIGO_FISCAL").asString();
        return d;
    }

    // The folder the window writes the hand-off files to. The stub program runs there too, so
    // relative names in its script land in it.
    QDir sistema;
    std::unique_ptr<ctb::test::FiscalFixture> fx;
    // The contents, not the paths, of each listing shown, in the order shown.
    std::vector<QByteArray> mostrados;
};

TEST_F(LFRelTest, TheParameterBlockIsTheGoldenFile)
{
    dm->GravarConfigEmpresa("TITULAR_NOME", "Relatórios & Filhos");
    dm->GravarConfigEmpresa("CONTADOR_CRC", "SC-012345/O");
    dm->GravarConfigEmpresa("USAR_IPI", "S");
    dm->GravarConfigEmpresa("PERC_IR", "15");
    dm->GravarConfigEmpresa("SINTEGRA_CONTATO", "Maria Conceição");
    dm->Database1.execute("update EA set FONE = '(48) 3222-1000', CEP = '88015-200' where CODIGO = :f",
                          {{"f", dm->sFilial}});
    dm->Database1.execute("update AUGC01PA set PAEMPCEP = '88010-000' where PACODIGO = 1");
    // Comes after the direct updates to EA and AUGC01PA, so that whatever activation reads is
    // already the changed data.
    dm->AtivarEmpresa(1);
    linha("000101", "05102", {2024, 3, 5});
    periodo({2024, 3, 1}, {2024, 3, 31});
    fm().Pesquisar();
    fm().edObs->setText("Março");
    // The index counts from 0 and the block's names from 1: edValor[0] comes out as Valor01 and
    // edValor[5] as Valor06. Five integer digits and two decimals are written, with a minus sign
    // in front as an extra character: 1234.5 gives "01234,50" and -7 gives "-00007,00".
    fm().edValor[0]->setValue(*Currency::parse("1234.5"));
    fm().edValor[5]->setValue(*Currency::parse("-7"));
    fm().edMsg[1]->setText("Segunda mensagem");
    // No report is chosen on purpose. The index -1 goes through the same two-digit padding and is
    // written as "-01".
    ASSERT_EQ(fm().cbRelatorio->itemIndex(), -1);
    driver.expectWarning("Programa de relatórios não configurado. Arquivos gerados em " +
                         QDir::toNativeSeparators(sistema.absolutePath()) + ".");
    fm().bbVisualiza->click();
    EXPECT_TRUE(fmLFRelatorios);  // no listing shown: the window stays

    const QByteArray bytes = lerArquivo(arquivo("ALFM20.Txt"));
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // Equal counts mean that every line feed has its carriage return; a lone one would split a
    // record for a program reading CR LF lines.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    const QStringList l = linhasCrLf(bytes);
    ASSERT_EQ(l.size(), 1 + 72);  // the one row searched, then the block
    EXPECT_TRUE(l[0].contains("000101")) << l[0].toStdString();

    // The golden file holds the sample company's block with the settings above.
    const QByteArray golden = lerArquivo(QString(CTB_SINTEGRA_GOLDEN) + "/lfrel_parametros.txt");
    ASSERT_FALSE(golden.isEmpty());
    const qsizetype inicio = bytes.indexOf("+ Relatorio: ");
    // An offset of zero would mean that the block starts the file, while the searched row has to
    // come first. The comparison then runs to the end of the file, so anything written after the
    // block fails it too.
    ASSERT_GT(inicio, 0);
    EXPECT_EQ(bytes.mid(inicio), golden) << bytes.mid(inicio).toStdString();
    // Spot checks that name the line at fault when the whole-block comparison fails. "Mar\xe7o"
    // shows the text going out as Latin-1, one byte per accented letter.
    for (const char* esperado : {"+ Relatorio: -01\r\n", "+ Documento:        a       \r\n",
                                 "+ Valor01  : 01234,50\r\n", "+ Valor06  : -00007,00\r\n",
                                 "+ Observaca: Mar\xe7o\r\n", "+ UF    Sin: \r\n"})
        EXPECT_TRUE(bytes.contains(esperado)) << esperado;
}

// A text holding line breaks, tabs, a quote and separators in every text the
// hand-off files carry (the book lines' and invoices' texts, the tax register's,
// the company's, its branch's and the settings of the parameter block) leaves
// each file its lines: every row at the width the plain texts give it, and the
// parameter block its 72 lines.
TEST_F(LFRelTest, TextsHoldingLineBreaksLeaveTheFilesTheirLines)
{
    fx->nota(test::Nota{});
    linha("000101", "05102", {2024, 3, 5});
    periodo({2024, 3, 1}, {2024, 3, 31});
    // Runs a whole search and hand-off and returns the shape of each file's lines. Report 14 is
    // used because it also writes acem14.txt, and cancelling its options dialog does not stop the
    // files from being written.
    auto formas = [&] {
        fm().cbRelatorio->setItemIndex(kRelatorioSintegra);
        fm().Pesquisar();
        driver.expectForm("fmLFRelatorioSintegra", [](ui::Form&) {}, ui::ModalResult::Cancel);
        driver.expectWarning("Programa de relatórios não configurado.");
        fm().bbVisualiza->click();
        driver.verify();
        return test::formasDosArquivos(sistema, {"ALFM20.Txt", "ALFC30IM.txt", "acem14.txt"});
    };
    // The reference run, which has to come before the texts are changed below.
    const auto simples = formas();
    // A parameter line has the bare shape "+", so its width is not compared: texts of different
    // lengths are expected there and only the count of 72 must hold.
    ASSERT_EQ(simples.first().count("+"), 72);
    // More than 72 entries proves that at least one book line is compared along with the block.
    ASSERT_GT(simples.first().size(), 72);
    for (const QStringList& f : simples)
        ASSERT_FALSE(f.isEmpty());

    for (const char* chave : {"TITULAR_NOME", "CONTADOR_CRC", "CONTADOR_NOME", "SINTEGRA_CONTATO", "COMPLEMENTO",
                              "TIPO_EMPRESA", "INSC_MUNICIPAL_FILIAL"})
        dm->GravarConfigEmpresa(QString::fromLatin1(chave), test::kTextoHostil);
    // Each entry is a table, a column and the condition for the rows to change; "1 = 1" takes the
    // whole table.
    test::GravarTextoHostil(dm->Database1, {
        {"AUGC01PA", "PAEMPRAZAO", "PACODIGO = 1"}, {"AUGC01PA", "PAEMPBAIRRO", "PACODIGO = 1"},
        {"EA", "NOME", "1 = 1"},                    {"EA", "ENDERECO", "1 = 1"},
        {"EA", "CIDADE", "1 = 1"},                  {"EA", "FONE", "1 = 1"},
        {"EA", "CICCGC", "1 = 1"},                  {"ALFM2001", "FMHISTORICO", "1 = 1"},
        {"ALFM2001", "FMOBSERVACAO", "1 = 1"},      {"ALFM2001", "SAUX3", "1 = 1"},
        {"ACEM1401", "OBSERVACAO_NF", "1 = 1"},     {"ALFC30IM", "IMDESCRICAO", "1 = 1"},
        {"ALFC30IM", "IMCODIGORECEITA", "1 = 1"},   {"ALFC30IM", "IMNUMEROREF", "1 = 1"},
    });
    dm->IBTransaction1().commitRetaining();
    dm->AtivarEmpresa(1);
    EXPECT_EQ(formas(), simples);
}

TEST_F(LFRelTest, OrderClausesByOrderAndReport)
{
    struct Caso {
        int ordem, relatorio;
        const char* clausula;
    };
    // The numbers are column positions in the select, so moving a column there changes the order
    // without any error. Report 14 adds ", 8", the CFOP, except for order 3, which already begins
    // with it. Order -1 gives no clause whatever the report. The texts are compared exactly,
    // spaces included.
    const Caso casos[] = {
        {-1, 0, ""},
        {-1, 14, ""},
        {0, 0, "order by 11, 10, 22, 17 "},
        {0, 14, "order by 11, 10, 22, 17 , 8"},
        {1, 14, "order by 17 , 8"},
        {2, 1, "order by 12 "},
        {2, 14, "order by 12 , 8"},
        {3, 0, "order by 8, 17  "},
        {3, 14, "order by 8, 17  "},
        {4, 14, "order by 22 , 8"},
        {5, 5, "order by 10 , 11 "},
        {5, 14, "order by 10 , 11 , 8"},
        {6, 30, "order by 11, 12   "},
        {6, 14, "order by 11, 12   , 8"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ClausulaOrdem(c.ordem, c.relatorio), c.clausula) << c.ordem << "/" << c.relatorio;

    // The positions hold: ordered by document, then by movement date.
    linha("000300", "05102", {2024, 3, 2});
    linha("000100", "05102", {2024, 3, 9});
    linha("000200", "05102", {2024, 3, 1});
    // The lines went in as 300, 100, 200, which is neither order under test: by document they are
    // 100, 200, 300, and by date (1, 2 and 9 March) 200, 300, 100. A missing clause cannot pass as
    // either by insertion order.
    fm().cbOrdem->setItemIndex(1);
    fm().Pesquisar();
    EXPECT_EQ(documentos(), (QStringList{"000100/05102", "000200/05102", "000300/05102"}));
    fm().cbOrdem->setItemIndex(0);
    fm().Pesquisar();
    EXPECT_EQ(documentos(), (QStringList{"000200/05102", "000300/05102", "000100/05102"}));
}

TEST_F(LFRelTest, ReportFourteenAddsTheCancelledInvoicesInTheSameColumns)
{
    // Same document and same day as the line before, so only the CFOP added to the order for
    // report 14 decides which of the two comes first.
    linha("000010", "05102", {2024, 3, 5});
    linha("000010", "06102", {2024, 3, 5});
    const char* ne = "insert into ACEM14NE (MEDOCUMENTO, MESERIE, MEFILIAL, CLCODIGO, OFCODIGO, NEDATA, NECODIGOMOTIVO) "
                     "values (:d, '1', '01', '00002', '501', :n, :m)";
    // The one of the three that qualifies: reason 102 and a date inside March. The next two each
    // miss exactly one of these conditions.
    dm->Database1.execute(ne, {{"d", "000011"}, {"n", QDate(2024, 3, 6)}, {"m", 102}});
    dm->Database1.execute(ne, {{"d", "000012"}, {"n", QDate(2024, 3, 7)}, {"m", 101}});  // another reason
    dm->Database1.execute(ne, {{"d", "000013"}, {"n", QDate(2024, 4, 1)}, {"m", 102}});  // another month
    periodo({2024, 3, 1}, {2024, 3, 31});
    fm().cbOrdem->setItemIndex(0);
    fm().cbRelatorio->setItemIndex(kRelatorioSintegra);
    fm().Pesquisar();
    // The clause has to end the statement, so that book lines and cancelled invoices are sorted
    // together; the invoice of 6 March then follows the two lines of 5 March.
    EXPECT_TRUE(fm().quRelLF.sql().endsWith("order by 11, 10, 22, 17 , 8")) << fm().quRelLF.sql().toStdString();
    EXPECT_EQ(documentos(), (QStringList{"000010/05102", "000010/06102", "000011/"}));
    db::Query& q = fm().quRelLF;
    // documentos() left the query past its last row, so the invoice is located before its fields
    // are read.
    ASSERT_TRUE(q.locate("NUMERO_DOCUMENTO", {QString("000011")}));
    EXPECT_EQ(q.fieldByName("A_NF").asString(), "000011");
    EXPECT_EQ(q.fieldByName("EMITENTE").asString(), "00002");
    // One stored value fills two columns: OFCODIGO 501 appears here and in COD_NATUREZA, just as
    // NEDATA fills both dates below. Columns with no source in ACEM14NE hold constants of the same
    // type, such as a zero amount and code 0.
    EXPECT_EQ(q.fieldByName("OPERACAO").asString(), "501");
    EXPECT_EQ(q.fieldByName("COD_NATUREZA").asString(), "501");
    EXPECT_EQ(q.fieldByName("MODELO").asString(), "55");
    EXPECT_EQ(q.fieldByName("CODIGO_CONTABIL").asString(), "0000");
    EXPECT_EQ(q.fieldByName("DATA_MOV_ENT").asDate(), QDate(2024, 3, 6));
    EXPECT_EQ(q.fieldByName("DATA_DOC_FIS").asDate(), QDate(2024, 3, 6));
    EXPECT_EQ(q.fieldByName("VALOR_CONTABIL").asCurrency(), Currency());
    EXPECT_EQ(q.fieldByName("CODIGO").asInteger(), 0);
    EXPECT_EQ(q.fieldByName("NOME").asString(), "");

    // Another report leaves them out (and the CFOP out of the order).
    fm().cbRelatorio->setItemIndex(0);
    fm().Pesquisar();
    // Without the CFOP in the order, the two lines of document 000010 tie on every sort column and
    // may come in either sequence, so the list is sorted before comparing.
    QStringList outro = documentos();
    outro.sort();
    EXPECT_EQ(outro, (QStringList{"000010/05102", "000010/06102"}));
}

TEST_F(LFRelTest, TheTypedCfopListIsQuotedFiveDigitCodesOrNothingRuns)
{
    linha("000001", "05102", {2024, 3, 5});
    linha("000002", "06102", {2024, 3, 5});
    linha("000003", "05405", {2024, 3, 5});
    fm().cbOrdem->setItemIndex(1);
    fm().edCodFiscalAle->setText("'05102','06102'");
    fm().Pesquisar();
    EXPECT_EQ(documentos(), (QStringList{"000001/05102", "000002/06102"}));
    // Each text breaks one rule: a condition added after the list, no quotes, four digits, a
    // trailing comma, a letter among the digits, and two codes without a comma between them.
    for (const char* ruim : {"'05102') or (1=1", "05102", "'5102'", "'05102',", "'0510A'", "'05102' '06102'"}) {
        fm().edCodFiscalAle->setText(ruim);
        driver.expectWarning("Lista de códigos fiscais inválida.");
        // The user gets a warning and the search ends by throwing Abort, so a caller that goes on
        // after Pesquisar would have to catch it. The view is closed as well, so rows of the
        // earlier good search do not stay on screen as if they answered the new filter.
        EXPECT_THROW(fm().Pesquisar(), Abort) << ruim;
        EXPECT_FALSE(fm().quRelLF.isActive()) << ruim;
    }
    driver.verify();
}

TEST_F(LFRelTest, TheBooksSetTheirCfopRangeAndTheSample)
{
    QFile exemplo(arquivo("plf00.lst"));
    ASSERT_TRUE(exemplo.open(QIODevice::WriteOnly));
    // The literal is split after \xed because a hexadecimal escape takes as many digits as follow,
    // and the d and a of "da" would both be read as part of it.
    exemplo.write("Livro de Sa\xed" "da\r\nModelo P2\r\n");
    exemplo.close();
    struct Caso {
        int indice;
        const char *de, *ate, *exemplo;
    };
    // Values that no book sets, so that the first case can show report 2 leaving the range alone.
    fm().edCFOPini->setText("01");
    fm().edCFOPfim->setText("02");
    // The sequence matters. Report 2 runs while the range is still 01 to 02; report 5 follows
    // report 0 with the same range, which shows the sample text being emptied when the chosen
    // report has no sample file.
    const Caso casos[] = {
        {2, "01", "02", ""},
        {0, "05000", "09999", "Livro de Saída\nModelo P2\n"},
        {5, "05000", "09999", ""},
        {1, "00000", "04999", ""},
    };
    // RelatorioEscolhido is called directly after the index is set, so that the effect of the
    // choice is tested without relying on a signal from the combo box.
    for (const Caso& c : casos) {
        fm().cbRelatorio->setItemIndex(c.indice);
        fm().RelatorioEscolhido();
        EXPECT_EQ(fm().edCFOPini->text(), c.de) << c.indice;
        EXPECT_EQ(fm().edCFOPfim->text(), c.ate) << c.indice;
        EXPECT_EQ(fm().meExemplo->text(), c.exemplo) << c.indice;
    }
    EXPECT_EQ(fm().cbRelatorio->count(), 31);

    // "Livro de Saída" keeps the exits only.
    linha("000001", "01102", {2024, 3, 5});
    linha("000002", "05102", {2024, 3, 5});
    fm().cbRelatorio->setItemIndex(0);
    fm().RelatorioEscolhido();
    fm().Pesquisar();
    EXPECT_EQ(documentos(), (QStringList{"000002/05102"}));
}

TEST_F(LFRelTest, TheCountsTakeEveryLineOfTheDocument)
{
    linha("000050", "05102", {2024, 3, 5});
    linha("000050", "05102", {2024, 3, 5});
    linha("000050", "06102", {2024, 2, 5});  // same document, outside the dates
    linha("000050", "05102", {2024, 3, 5}, "CF");  // another kind
    linha("000051", "05102", {2024, 3, 5});
    periodo({2024, 3, 1}, {2024, 3, 31});
    fm().cbRelatorio->setItemIndex(kRelatorioSintegra);
    fm().cbOrdem->setItemIndex(1);
    fm().Pesquisar();
    db::Query& q = fm().quRelLF;
    QStringList contagens;
    for (q.first(); !q.eof(); q.next())
        contagens << QString("%1 %2 %3/%4")
                         .arg(q.fieldByName("NUMERO_DOCUMENTO").asString(), q.fieldByName("ESPECIE").asString())
                         .arg(q.fieldByName("Registros").asInteger())
                         .arg(q.fieldByName("RegistrosSintegra").asInteger());
    // The order is by document and leaves the rows of 000050 tied, so the strings are sorted
    // first.
    contagens.sort();
    // Document 000050 of kind NF has three lines in the book, so Registros is 3 although only two
    // rows are shown. The February line, which also has another CFOP, is left out of
    // RegistrosSintegra, giving 3/2. The CF line counts apart as 1/1, since the kind is part of
    // the document's key.
    EXPECT_EQ(contagens, (QStringList{"000050 CF 1/1", "000050 NF 3/2", "000050 NF 3/2", "000051 NF 1/1"}));
}

TEST_F(LFRelTest, ReportFourteenCancelledOrConfirmedRunsAndKeepsTheWindow)
{
    programaCopia();
    // Moves every sample invoice into the period, and the count taken next is the number of lines
    // acem14.txt has to have.
    dm->Database1.execute("update ACEM1401 set DATA = '2024-03-10'");
    const qint64 notasMarco = scalar("select count(*) from ACEM1401 where DATA between '2024-03-01' and '2024-03-31'").asInt();
    periodo({2024, 3, 1}, {2024, 3, 31});
    fm().cbRelatorio->setItemIndex(kRelatorioSintegra);
    // Cancelling the options dialog does not cancel the run: the program is still started, and the
    // Sintegra options are written empty.
    driver.expectForm("fmLFRelatorioSintegra", [](ui::Form&) {}, ui::ModalResult::Cancel);
    esperarPrograma();
    driver.expectWarning("Arquivo Sintegra gerado com sucesso!");
    fm().bbimprime->click();
    driver.verify();
    ASSERT_TRUE(fmLFRelatorios);
    const QStringList l = linhasCrLf(lerArquivo(arquivo("ALFM20.Txt")));
    ASSERT_GE(l.size(), 72);
    // Starts seven lines from the end and takes six, so the very last line of the block is not
    // compared here.
    EXPECT_EQ(l.mid(l.size() - 7, 6),
              (QStringList{"+ UF    Sin: ", "+ 70    Sin: ", "+ 75    Sin: ", "+ 54    Sin: ", "+ 77    Sin: ",
                           "+ USAR IPI : "}));
    EXPECT_EQ(l[l.size() - 72], "+ Relatorio: 14");
    EXPECT_EQ(linhasCrLf(lerArquivo(arquivo("acem14.txt"))).size(), notasMarco);
    // The stub writes its first argument to a relative name, so finding the file here proves two
    // things: what was passed, and that the program runs with the system folder as its working
    // directory.
    EXPECT_EQ(lerArquivo(arquivo("argumento.txt")), "/p:1\n");

    // Confirmed: the state and the records as the program reads them.
    driver.expectForm("fmLFRelatorioSintegra", [](ui::Form& f) {
        auto& d = static_cast<TfmLFRelatorioSintegra&>(f);
        d.cbEstado->setText("SC");
        d.ck70->setChecked(true);
        d.ck54->setChecked(true);
        d.bbOk->click();
    });
    esperarPrograma();
    driver.expectWarning("Arquivo Sintegra gerado com sucesso!");
    fm().bbVisualiza->click();
    const QStringList m = linhasCrLf(lerArquivo(arquivo("ALFM20.Txt")));
    // After confirming, an unticked box is written as "75=False", which differs from the empty
    // value left by a cancelled dialog.
    EXPECT_EQ(m.mid(m.size() - 7, 5), (QStringList{"+ UF    Sin: SC", "+ 70    Sin: 70=True", "+ 75    Sin: 75=False",
                                                   "+ 54    Sin: 54=True", "+ 77    Sin: 77=False"}));
    EXPECT_TRUE(fmLFRelatorios);
    // The stub did produce cobsp1.lst, yet report 14 neither shows it nor closes the window,
    // unlike the other reports.
    EXPECT_TRUE(mostrados.empty());
}

// The file reads the quick view once; the window that stays after report 14
// shows the search's rows again, and a second run writes them again.
TEST_F(LFRelTest, ReportFourteenShowsTheSearchedRowsAgainAfterItsRun)
{
    for (const char* numero : {"000101", "000102", "000103"})
        linha(numero, "05102", {2024, 3, 5});
    periodo({2024, 3, 1}, {2024, 3, 31});
    fm().cbRelatorio->setItemIndex(kRelatorioSintegra);
    fm().Pesquisar();
    ASSERT_EQ(fm().quRelLF.recordCount(), 3);
    // The second round matters most: the view has been read to its end by the file and by
    // documentos(), and the run still has to write all three rows.
    for (int vez = 0; vez < 2; ++vez) {
        driver.expectForm("fmLFRelatorioSintegra", [](ui::Form&) {}, ui::ModalResult::Cancel);
        driver.expectWarning("Programa de relatórios não configurado.");
        fm().bbVisualiza->click();
        driver.verify();
        const QStringList l = linhasCrLf(lerArquivo(arquivo("ALFM20.Txt")));
        // The lines beyond the parameter block are the data rows.
        EXPECT_EQ(l.size() - fm().Parametros().size(), 3) << vez;
        ASSERT_TRUE(fm().quRelLF.isActive());
        EXPECT_EQ(documentos(), (QStringList{"000101/05102", "000102/05102", "000103/05102"}));
    }
}

TEST_F(LFRelTest, AnotherReportShowsTheListingAndCloses)
{
    programaCopia();
    linha("000001", "05102", {2024, 3, 5});
    periodo({2024, 3, 1}, {2024, 3, 31});
    fm().cbRelatorio->setItemIndex(2);
    fm().Pesquisar();
    // A listing left by an earlier run never stands for this one.
    QFile antiga(arquivo("cobsp1.lst"));
    ASSERT_TRUE(antiga.open(QIODevice::WriteOnly));
    antiga.write("antiga\r\n");
    antiga.close();
    esperarPrograma();
    fm().bbVisualiza->click();
    // The window closes once the listing has been shown, so from here on the test must not call
    // fm(), which would open a new one.
    EXPECT_FALSE(fmLFRelatorios);
    ASSERT_EQ(mostrados.size(), 1u);
    // The stub copies the data file to the listing, so equality proves that the new listing was
    // shown; the old one would have given "antiga".
    EXPECT_EQ(mostrados[0], lerArquivo(arquivo("ALFM20.Txt")));
    EXPECT_TRUE(mostrados[0].contains("+ Relatorio: 02\r\n"));
    // The filters were padded and stay so.
    EXPECT_TRUE(mostrados[0].contains("+ Natureza :       a      \r\n"));
}

TEST_F(LFRelTest, ACancelledWaitShowsNothing)
{
    // With exec, the sleep takes the shell's place, so ending the started process ends the sleep
    // itself instead of leaving it running behind.
    programa("exec sleep 30");
    fm().cbRelatorio->setItemIndex(3);
    driver.expectForm("fmAguardaPrograma", [](ui::Form& f) {
        QCoreApplication::processEvents();
        f.findChild<ui::Button*>("bbCancelar")->click();
    });
    fm().bbVisualiza->click();
    EXPECT_TRUE(mostrados.empty());
    EXPECT_FALSE(QFile::exists(arquivo("cobsp1.lst")));
    EXPECT_TRUE(fmLFRelatorios);
}

// A run that shows no listing (its program not set up, or not started) writes
// the files, says why, and leaves the window open as it was: the report, the
// filters and the quick view's rows, for Alt+F4 to close.
TEST_F(LFRelTest, ARunThatShowsNoListingLeavesTheWindowWithItsFilters)
{
    for (const char* numero : {"000101", "000102", "000103"})
        linha(numero, "05102", {2024, 3, 5});
    // Falls outside the document date, number and CFOP filters set below, so a filter lost in the
    // run could let it back into the list.
    linha("000104", "01102", {2024, 3, 6});
    struct Caso {
        const char* comando;  // "" not set up
        QString aviso;
        bool imprimir;
    } casos[] = {
        {"", "Programa de relatórios não configurado. Arquivos gerados em " +
                 QDir::toNativeSeparators(sistema.absolutePath()) + ".", false},
        {"", "Programa de relatórios não configurado.", true},
        {"/nao/existe/plf03", "Não foi possível iniciar o programa de relatórios (/nao/existe/plf03)", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.comando) + (c.imprimir ? " printing" : " viewing"));
        // An empty command removes the setting instead of storing an empty text, so the program is
        // truly not set up.
        if (*c.comando)
            dm->ConfigMaquina().setValue("Relatorios/ProgramaLivrosFiscais", QString::fromLatin1(c.comando));
        else
            dm->ConfigMaquina().remove("Relatorios/ProgramaLivrosFiscais");
        periodo({2024, 3, 1}, {2024, 3, 31});
        fm().mdDataDocIni->setDate(QDate(2024, 3, 5));
        fm().cbRelatorio->setItemIndex(2);
        fm().Edit3->setText("000101");
        fm().Edit4->setText("000103");
        fm().edCFOPini->setText("05000");
        fm().edCFOPfim->setText("05999");
        fm().edObs->setText("Março");
        fm().cbSeparaDia->setItemIndex(0);
        fm().Pesquisar();
        ASSERT_EQ(documentos(), (QStringList{"000101/05102", "000102/05102", "000103/05102"}));
        driver.expectWarning(c.aviso);
        (c.imprimir ? fm().bbimprime : fm().bbVisualiza)->click();
        driver.verify();
        ASSERT_TRUE(fmLFRelatorios);
        EXPECT_TRUE(fm().isVisible());
        EXPECT_TRUE(QFile::exists(arquivo("ALFM20.Txt")));
        EXPECT_EQ(fm().mdDataMovIni->date(), QDate(2024, 3, 1));
        EXPECT_EQ(fm().mdDataMovFim->date(), QDate(2024, 3, 31));
        EXPECT_EQ(fm().mdDataDocIni->date(), QDate(2024, 3, 5));
        EXPECT_EQ(fm().cbRelatorio->itemIndex(), 2);
        EXPECT_EQ(fm().Edit3->text(), "000101");
        EXPECT_EQ(fm().Edit4->text(), "000103");
        EXPECT_EQ(fm().edCFOPini->text(), "05000");
        EXPECT_EQ(fm().edCFOPfim->text(), "05999");
        EXPECT_EQ(fm().edObs->text(), "Março");
        EXPECT_EQ(fm().cbSeparaDia->itemIndex(), 0);
        EXPECT_EQ(documentos(), (QStringList{"000101/05102", "000102/05102", "000103/05102"}));
        // Searching once more shows that the filters still work as filters, beyond their boxes
        // showing the same text.
        fm().Pesquisar();
        EXPECT_EQ(documentos(), (QStringList{"000101/05102", "000102/05102", "000103/05102"}));
        EXPECT_TRUE(mostrados.empty());
    }
    // Alt+F4, which the window system sends to this window, closes it.
    fmLFRelatorios->windowHandle()->close();
    EXPECT_FALSE(fmLFRelatorios);
}

TEST_F(LFRelTest, TheTaxRegisterFileOnlyWithRows)
{
    const qint64 impostos = scalar("select count(*) from ALFC30IM").asInt();
    ASSERT_GT(impostos, 0);
    driver.expectWarning("Programa de relatórios não configurado.");
    // No search was made first: the run writes the register and the movement file without one.
    fm().bbVisualiza->click();
    EXPECT_EQ(linhasCrLf(lerArquivo(arquivo("ALFC30IM.txt"))).size(), impostos);

    dm->Database1.execute("delete from ALFC30IM");
    driver.expectWarning("Programa de relatórios não configurado.");
    fm().bbVisualiza->click();
    // The file written by the first run has to be gone. If it stayed, the program would read taxes
    // that are no longer in the table.
    EXPECT_FALSE(QFile::exists(arquivo("ALFC30IM.txt")));
    EXPECT_TRUE(QFile::exists(arquivo("ALFM20.Txt")));
}

TEST_F(LFRelTest, AFileThatCannotBeWrittenStopsBeforeTheProgram)
{
    programa("touch rodou.txt");
    fm().cbRelatorio->setItemIndex(3);
    {
        // The block bounds the time the folder is read-only, so the checks after it and the
        // cleanup work on a normal folder.
        ctb::test::ReadOnlyFolder somenteLeitura(sistema.absolutePath());
        // Some accounts, such as root, can write whatever the permission bits say; the test then
        // has nothing to check and is skipped.
        if (!somenteLeitura.holds())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        driver.expectWarning("Não foi possível gravar o arquivo");
        fm().bbVisualiza->click();
    }
    EXPECT_FALSE(QFile::exists(arquivo("rodou.txt")));
    EXPECT_FALSE(QFile::exists(arquivo("ALFM20.Txt")));
    // Hidden files are included because a temporary file's name may begin with a dot.
    EXPECT_TRUE(sistema.entryList({"*.tmp", "*ALFM20*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(fmLFRelatorios);  // the user can fix it and run again
}

// The tax register that cannot be written (a folder stands where its file goes)
// stops the run with the reason: no program, no movement file said written
// without it.
TEST_F(LFRelTest, ATaxRegisterThatCannotBeWrittenStopsTheRunWithItsReason)
{
    // The register is written only when it has rows, so an empty table would never reach the
    // failure tested here.
    ASSERT_GT(scalar("select count(*) from ALFC30IM").asInt(), 0);
    // A marker: if the program ran, it would leave rodou.txt in the system folder.
    programa("touch rodou.txt");
    ASSERT_TRUE(sistema.mkpath("ALFC30IM.txt"));
    driver.expectWarning("Registro de impostos não gravado em " + QDir::toNativeSeparators(arquivo("ALFC30IM.txt")));
    fm().bbVisualiza->click();
    EXPECT_FALSE(QFile::exists(arquivo("rodou.txt")));
    // Even with the movement data itself writable, a failed register keeps ALFM20.Txt from being
    // left behind.
    EXPECT_FALSE(QFile::exists(arquivo("ALFM20.Txt")));
    EXPECT_TRUE(fmLFRelatorios);
}

TEST_F(LFRelTest, OpensFromTheDispatcherAndTheKeyboardReachesEveryControl)
{
    ShowJanelaCtb("fmLFRelatorios");
    ASSERT_TRUE(fmLFRelatorios);
    QCoreApplication::processEvents();
    TfmLFRelatorios& w = *fmLFRelatorios.get();
    EXPECT_EQ(w.caption(), "Plf03 - Relatórios de Livros Fiscais - Empresa: " + dm->sEmpresaNome);
    EXPECT_EQ(w.edEmpresaProcessada->text(), "1");
    EXPECT_EQ(w.formStyle(), ui::FormStyle::StayOnTop);
    EXPECT_TRUE(w.keyPreview());
    EXPECT_FALSE(w.paOutros->isVisible());
    // Opened before the walk, since controls in a hidden panel cannot take the focus and would be
    // missing from the path.
    w.bbMaisInformacoes->click();
    EXPECT_TRUE(w.paOutros->isVisible());

    linha("000001", "05102", {2024, 3, 5});
    w.Pesquisar();
    // Every control in reading order: report, filters, the open panel, buttons, grid.
    const QStringList caminho = ctb::test::tabWalk(w);
    const QStringList paineis = {"edLivro", "edPagina", "edMsg01", "sbPesqMsg01", "edValor1", "edMSg02",
                                 "sbPesqMsg02", "edValor2", "edMSg03", "sbPesqMsg03", "edValor3", "edMSg04",
                                 "sbPesqMsg04", "edValor4", "edMSg05", "sbPesqMsg05", "edValor5", "edMSg06",
                                 "sbPesqMsg06", "edValor6", "bbSairOutros"};
    const QStringList botoes = {"bbpesq", "bbVisualiza", "bbimprime", "bbLimpar", "bbMaisInformacoes", "bbSair",
                                "dbgdSelecao"};
    EXPECT_EQ(caminho, QStringList({"cbRelatorio", "cbOrdem", "meExemplo", "qt_tabwidget_tabbar", "mdDataMovIni",
                                    "mdDataMovFim", "mdDataDocIni", "mdDataDocFim", "Edit3", "Edit4", "Edit5",
                                    "Edit6", "Edit7", "Edit8", "sbPesqMsg", "edCFOPini", "edCFOPfim", "sbPesqNat",
                                    "Edit12", "Edit13", "edFilialIni", "edFilialFim"}) +
                           paineis + botoes);
    // Only the controls of the active page can be reached by Tab, so each page needs its own walk;
    // both paths are joined before asking which controls were never reached.
    w.pcSelecao->setActivePage(w.tsOutras);
    QStringList outras = ctb::test::tabWalk(w);
    EXPECT_EQ(outras, QStringList({"cbRelatorio", "cbOrdem", "meExemplo", "qt_tabwidget_tabbar", "cbTipoImpostos",
                                   "edObs", "cbSeparaDia", "cbPorEstado", "edCodFiscalAle", "sbPesqCodFiscalAle",
                                   "edEmpresaProcessada"}) +
                          paineis + botoes);
    outras << caminho;
    EXPECT_EQ(ctb::test::notReached(w, outras), QStringList{});
    // QPixmap::save does not create folders, so the target has to exist first.
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(w.grab().save(QString(CTB_SCREENSHOT_DIR) + "/fiscal_book_reports.png"));

    // "Limpar" empties the code filters and the view, and keeps the dates.
    w.mdDataMovIni->setDate(QDate(2024, 3, 1));
    w.Edit3->setText("1");
    w.edObs->setText("x");
    w.bbLimpar->click();
    EXPECT_EQ(w.Edit3->text(), "");
    EXPECT_EQ(w.edObs->text(), "");
    EXPECT_FALSE(w.quRelLF.isActive());
    EXPECT_EQ(w.mdDataMovIni->date(), QDate(2024, 3, 1));
    w.bbSair->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(fmLFRelatorios);
}


TEST_F(LFRelTest, ReportFourteenWritesTheCancelledInvoicesInTheSameFixedColumns)
{
    const int codigo = linha("000101", "05102", {2024, 3, 5});
    dm->Database1.execute("insert into ACEM14NE (MEDOCUMENTO, MESERIE, MEFILIAL, CLCODIGO, OFCODIGO, NEDATA, "
                          "NECODIGOMOTIVO) values ('000011', '1', '01', '00002', '501', '2024-03-06', 102)");
    periodo({2024, 3, 1}, {2024, 3, 31});
    fm().cbOrdem->setItemIndex(1);
    // Returns only the data lines for a report, cutting the 72 lines of the parameter block from
    // the end. EscreverArquivos is called directly, so no dialog or program is involved.
    auto dados = [this](int relatorio) {
        fm().cbRelatorio->setItemIndex(relatorio);
        fm().Pesquisar();
        fm().EscreverArquivos();
        const QStringList l = linhasCrLf(lerArquivo(arquivo("ALFM20.Txt")));
        return l.mid(0, l.size() - 72);
    };
    const QStringList outro = dados(2), sintegra = dados(kRelatorioSintegra);
    ASSERT_EQ(outro.size(), 1);
    ASSERT_EQ(sintegra.size(), 2);
    // One record width whatever the report, so the program reads every row alike.
    EXPECT_EQ(sintegra[0].size(), outro[0].size());
    EXPECT_EQ(sintegra[1].size(), outro[0].size());
    // Registros, RegistrosSintegra (21 each, numbers to the right), then A_NF.
    const QString brancos(20, u' ');
    // Twenty blanks and one digit make a column of 21, so two counts fill 42 characters and A_NF
    // starts at position 42. Outside report 14 the second count is 0.
    EXPECT_EQ(outro[0].left(42), brancos + "1" + brancos + "0");
    // By document: the cancelled "000011" first, then the book line.
    EXPECT_EQ(sintegra[0].left(48), brancos + "0" + brancos + "0" + "000011");
    EXPECT_EQ(sintegra[1].left(42), brancos + "1" + brancos + "1");
    // Past the two counts, the same book line reads alike in both reports, so the choice of report
    // does not shift or change any later column.
    EXPECT_EQ(sintegra[1].mid(42), outro[0].mid(42));
    // The amounts as the book holds them, with the decimal comma, to the right of 21.
    const QString valor =
        scalar(QString("select trim(cast(cast(VALOR_CONTABIL as numeric(18, 2)) as varchar(30))) from ALFM2001 "
                       "where CODIGO = %1")
                   .arg(codigo))
            .asString()
            .replace(u'.', u',');
    // For the amount of 100 the text is "100,00", six characters, so 15 blanks have to stand
    // before it.
    EXPECT_TRUE(outro[0].contains(QString(21 - valor.size(), u' ') + valor)) << outro[0].toStdString();
    // Each date takes 19 characters with its time, and the two follow each other with nothing
    // between, so the reader can tell them apart only by position.
    EXPECT_TRUE(outro[0].contains("05/03/2024 00:00:0005/03/2024 00:00:00")) << outro[0].toStdString();
}

TEST_F(LFRelTest, AFailedSearchSaysWhyAndLeavesTheViewClosed)
{
    linha("000001", "05102", {2024, 3, 5});
    fm().Pesquisar();
    // Makes sure that there is an open view for the failed search to close.
    ASSERT_TRUE(fm().quRelLF.isActive());
    fm().edEmpresaProcessada->setText("ab");  // not a company number
    driver.expectError("Não foi possível finalizar o relatório, verifique os parâmetros e tente novamente. Erro :");
    EXPECT_THROW(fm().Pesquisar(), Abort);
    driver.verify();
    EXPECT_FALSE(fm().quRelLF.isActive());
    // Null means that no override is left on the stack: the wait cursor is taken back even when
    // the search ends by throwing.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(LFRelTest, TheKeyboardReachesEverySintegraOptionInReadingOrder)
{
    fm().cbRelatorio->setItemIndex(kRelatorioSintegra);
    // Filled while the dialog is open and compared after it has closed, hence the capture by
    // reference.
    QStringList caminho, faltam;
    driver.expectForm("fmLFRelatorioSintegra", [&](ui::Form& f) {
        // Offscreen, the dialog over the window kept on top is not made active by itself.
        QApplication::setActiveWindow(&f);
        // The focus moves only in an active window. A failure here returns from the handler alone,
        // leaving caminho empty, so the comparison below fails as well.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        caminho = ctb::test::tabWalk(f);
        faltam = ctb::test::notReached(f, caminho);
        EXPECT_EQ(f.caption(), "Informações para Sintegra");
        EXPECT_EQ(f.formStyle(), ui::FormStyle::StayOnTop);
        static_cast<TfmLFRelatorioSintegra&>(f).bbCancelar->click();
    });
    driver.expectWarning("Programa de relatórios não configurado.");
    fm().bbVisualiza->click();
    driver.verify();
    EXPECT_EQ(caminho, QStringList({"cbEstado", "ck70", "ck77", "ck75", "ck54", "ckGaraItem", "bbOk", "bbCancelar"}));
    EXPECT_EQ(faltam, QStringList{});
}

// A year of book lines written to "ALFM20.Txt" under the progress window,
// cancelled halfway: "ALFM20.Txt" and "ALFC30IM.txt" stay as they were, no
// temporary file is left, the program does not run and the window stays; not
// cancelled, the file is written whole.
TEST_F(LFRelTest, ACancelHalfwayThroughTheFileLeavesTheFilesAsTheyWere)
{
    programa("touch rodou.txt");
    // Three pages leave work to do after the first one, so the cancel arrives in mid-file. The
    // progress text below gives 500 lines for the first page, which makes 1500 lines in all.
    const int linhas = 3 * TfmLFRelatorios::LinhasPorPagina;
    // 2024 has 366 days, so i % 366 runs from 1 January to 31 December and starts over, keeping
    // every line inside the period. Starting at 100000 gives each line its own six-digit number.
    for (int i = 0; i < linhas; ++i)
        linha(QString::number(100000 + i), "05102", QDate(2024, 1, 1).addDays(i % 366));
    periodo({2024, 1, 1}, {2024, 12, 31});
    fm().cbRelatorio->setItemIndex(2);
    fm().Pesquisar();
    // Known contents put there beforehand show whether a cancelled run touches either file, the
    // tax register as well as the movement file.
    for (const char* nome : {"ALFM20.Txt", "ALFC30IM.txt"}) {
        QFile f(arquivo(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior\r\n");
    }
    {
        // Once the first page of lines is written.
        test::CancelarProgresso usuario([](ui::ProgressWindow& p) { return p.text().contains("linhas"); });
        fm().bbVisualiza->click();
        EXPECT_TRUE(usuario.cancelou());
        EXPECT_EQ(usuario.texto(), "Gravando ALFM20.Txt: 500 linhas...");
    }
    EXPECT_FALSE(ug::SplashForm().isVisible());
    for (const char* nome : {"ALFM20.Txt", "ALFC30IM.txt"})
        EXPECT_EQ(lerArquivo(arquivo(nome)), "anterior\r\n") << nome;
    // The old file has to be the only match, hidden names included; a leftover temporary copy
    // would show up here.
    EXPECT_EQ(sistema.entryList({"*ALFM20*"}, QDir::Files | QDir::Hidden), QStringList{"ALFM20.Txt"});
    EXPECT_FALSE(QFile::exists(arquivo("rodou.txt")));
    EXPECT_TRUE(fmLFRelatorios);

    // Run whole: every row, then the parameter block.
    dm->ConfigMaquina().remove("Relatorios/ProgramaLivrosFiscais");
    driver.expectWarning("Programa de relatórios não configurado.");
    // The view is still open after the cancel, and this run has to write it from the first row
    // again, not from where the cancelled one stopped.
    fm().bbVisualiza->click();
    driver.verify();
    const QStringList escritas = linhasCrLf(lerArquivo(arquivo("ALFM20.Txt")));
    EXPECT_EQ(escritas.size(), linhas + fm().Parametros().size());
    // The register, kept back by the cancel, is replaced now that the run goes through.
    EXPECT_NE(lerArquivo(arquivo("ALFC30IM.txt")), "anterior\r\n");
}
