#include "Abort.h"
#include "Controls.h"
#include "ExportacaoFixture.h"
#include "FrameFixture.h"
#include "PtBr.h"
#include "ReadOnlyFolder.h"
#include "TestDirs.h"
#include "uArquivoExportacao.h"
#include "uArquivoTexto.h"
#include "uCtbRotinaMensal.h"
#include "uTextos.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

using namespace ctb;
using namespace ctb::monthly_routines;

// Each layout's file, byte for byte; CTB_ATUALIZAR_GOLDEN=1 writes them anew.
TEST_F(ExportacaoTest, EachLayoutWritesItsGoldenFile)
{
    struct Caso {
        QRadioButton* TfmCtbRotinaMensal::*botao;
        const char* base;
        const char* golden;
        bool questor, contabil;
    };
    const Caso casos[] = {
        {&TfmCtbRotinaMensal::opLayout01, "ExpLanc", "layout01.txt", false, false},
        {&TfmCtbRotinaMensal::opLayout03, "ExpLancSCI", "layout03.txt", false, false},
        {&TfmCtbRotinaMensal::opLayout05, "ExpLancQUESTOR", "layout05.txt", true, false},
        {&TfmCtbRotinaMensal::opLayout06, "ExpLanc", "layout06.txt", false, false},
        {&TfmCtbRotinaMensal::opLayout07, "ExpLanc_Contabil_", "layout07.txt", false, true},
    };
    TfmCtbRotinaMensal& f = abrir();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.golden);
        const QString arquivo = caminho(c.base);
        QFile::remove(arquivo);
        if (c.questor)
            questor("0042", "7");
        sucesso(arquivo, c.contabil);
        gerar(f, f.*c.botao);
        driver.verify();
        const QString golden = kGolden + "/" + c.golden;
        if (qEnvironmentVariableIsSet("CTB_ATUALIZAR_GOLDEN")) {
            QFile::remove(golden);
            QFile::copy(arquivo, golden);
        }
        EXPECT_EQ(lerBytes(arquivo), lerBytes(golden));
    }
    EXPECT_EQ(mostrados.size(), 5);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Layout 1: a debit row's account in the third field, a credit row's in the
// fourth, the sixth always 0; an entry without history keeps its line.
TEST_F(ExportacaoTest, LayoutOnePutsDebitAndCreditRowsInTheirFields)
{
    const auto l = exportar(&TfmCtbRotinaMensal::opLayout01, "ExpLanc");
    ASSERT_EQ(l.size(), 9);
    struct Caso {
        int linha;
        QByteArray esperado;
    };
    const Caso casos[] = {
        {0, "1|5/3/2012|5|0|1234.50|0|Venda \xe0 vista; cobran\xe7" "a"},
        {1, "1|5/3/2012|0|38|1234.50|0|Venda \xe0 vista; cobran\xe7" "a"},
        {2, "1|5/3/2012|38|0|12345678.90|0|Linha umLinha dois"},
        {6, "1|6/3/2012|0|5|10.05|0|" + QString("Texto de quatrocentos ").repeated(20).left(400).toLatin1()},
        {7, "1|6/3/2012|9|0|7.00|0|"},
        {8, "1|6/3/2012|0|5|7.00|0|"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(l.at(c.linha), c.esperado) << c.linha;
}

// Layout 3: one line per posting, two when the cost centres differ; the lot list
// takes exactly the lots typed; the apportionment follows the class-3 account.
TEST_F(ExportacaoTest, LayoutThreeGroupsPostingsAndReadsTheLotList)
{
    // One line per posting: the pair whose cost centres differ gives one, each
    // side with its own row's centre (the credit account 9 is not of class 3),
    // and the pair over two dates one, on its first row's date.
    const auto todos = exportar(&TfmCtbRotinaMensal::opLayout03, "ExpLancSCI");
    ASSERT_EQ(todos.size(), 5);
    EXPECT_EQ(todos.at(0), "1,20120305,5,38,1234.50,1,Venda \xe0 vista; cobran\xe7" "a,DCTO100,12,D,' ',0.00,C,1,1234.50");
    EXPECT_EQ(todos.at(1), "2,20120305,38,9,12345678.90,2,Linha umLinha dois,DCTO200,15,D,2,12345678.90,C,' ',0.00");
    EXPECT_EQ(todos.at(2), "3,20120305,0,9,50.00,," + QString("Historico longo ").repeated(16).left(200).trimmed().toLatin1() +
                               ",DCTO300,12,D,' ',0.00,C,' ',0.00");
    EXPECT_TRUE(todos.at(3).startsWith("4,20120305,123456,5,10.05,1,"));
    EXPECT_TRUE(todos.at(4).startsWith("5,20120306,9,5,7.00,,,DCTO,,D,' ',0.00,C,' ',0.00"));

    struct Caso {
        QString lotes;
        QList<QByteArray> inicios;
    };
    const Caso casos[] = {
        {"12,15", {"1,20120305,5,38,", "2,20120305,38,9,", "3,20120305,0,9,", "4,20120305,123456,5,"}},
        {" 12 ", {"1,20120305,5,38,", "2,20120305,0,9,"}},
    };
    for (const Caso& c : casos) {
        const auto l = exportar(&TfmCtbRotinaMensal::opLayout03, "ExpLancSCI", c.lotes);
        ASSERT_EQ(l.size(), c.inicios.size()) << c.lotes.toStdString();
        for (int i = 0; i < l.size(); ++i)
            EXPECT_TRUE(l.at(i).startsWith(c.inicios.at(i))) << l.at(i).toStdString();
    }
}

TEST_F(ExportacaoTest, LayoutThreeRefusesALotTextOtherThanWholeNumbers)
{
    TfmCtbRotinaMensal& f = abrir();
    for (const QString lotes : QStringList{"12;15", "12,,15", "12,a", "-3", "99999999999"}) {
        driver.expectWarning(QString::fromUtf8("Lotes inválidos."));
        gerar(f, f.opLayout03, lotes);
        driver.verify();
    }
    EXPECT_FALSE(QFile::exists(caminho("ExpLancSCI")));
    EXPECT_TRUE(mostrados.isEmpty());
    EXPECT_TRUE(f.lbMensagem->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Layout 5: the first row of each posting in date and sequence order; its
// contra-row is skipped even on a later date. The codes are asked until whole.
TEST_F(ExportacaoTest, LayoutFiveAsksItsCodesAndSkipsContraRows)
{
    TfmCtbRotinaMensal& f = abrir();
    const QString prompt = QString::fromUtf8("Informe o Código Cadastrado na Questor.");
    driver.expectInput(prompt, "").expectInput(prompt, "abc").expectInput(prompt, "0042");
    driver.expectInput(prompt, " ").expectInput(prompt, "7");
    sucesso(caminho("ExpLancQUESTOR"));
    gerar(f, f.opLayout05);
    driver.verify();
    const auto l = linhasDe(lerBytes(caminho("ExpLancQUESTOR")));
    ASSERT_EQ(l.size(), 5);
    // The history's ";" as "-": the amount stays the ninth field.
    EXPECT_EQ(l.at(0), "AA;42;7;05/03/2012;5;38;1;Venda \xe0 vista- cobran\xe7" "a;1234.50;#13");
    EXPECT_EQ(l.at(1), "AA;42;7;05/03/2012;38;9;2;Linha umLinha dois;12345678.90;#13");
    EXPECT_TRUE(l.at(2).startsWith("AA;42;7;05/03/2012;0;9;0;Historico longo"));
    EXPECT_TRUE(l.at(3).startsWith("AA;42;7;05/03/2012;123456;5;1;Texto de"));
    EXPECT_TRUE(l.at(3).endsWith("Texto de quatr;10.05;#13")) << "the history cut at 300";
    EXPECT_EQ(l.at(4), "AA;42;7;06/03/2012;9;5;0;;7.00;#13");
}

TEST_F(ExportacaoTest, LayoutFiveCancelledPromptWritesNothing)
{
    TfmCtbRotinaMensal& f = abrir();
    const QString prompt = QString::fromUtf8("Informe o Código Cadastrado na Questor.");
    driver.expectInput(prompt, "1").expectInput(prompt, std::nullopt);
    gerar(f, f.opLayout05);
    driver.verify();
    EXPECT_FALSE(QFile::exists(caminho("ExpLancQUESTOR")));
    EXPECT_TRUE(mostrados.isEmpty());
}

// Layout 6: the counter starts again on each date; both rows of a posting, own
// account first; fields at their minimum widths.
TEST_F(ExportacaoTest, LayoutSixCountsEachDateFromOne)
{
    const auto l = exportar(&TfmCtbRotinaMensal::opLayout06, "ExpLanc");
    ASSERT_EQ(l.size(), 9);
    QStringList contadores;
    for (const QByteArray& x : l)
        contadores << QString::fromLatin1(x.left(16));
    EXPECT_EQ(contadores, QStringList({"0000001,05032012", "0000002,05032012", "0000003,05032012", "0000004,05032012",
                                       "0000005,05032012", "0000006,05032012", "0000001,06032012", "0000002,06032012",
                                       "0000003,06032012"}));
    EXPECT_TRUE(l.at(1).startsWith("0000002,05032012,00000038,00000005,0000000001234.50,00000001,Venda"));
    EXPECT_TRUE(l.at(4).startsWith("0000005,05032012,00000009,00000000,0000000000050.00,00000000,Historico"));
    EXPECT_TRUE(l.at(7).endsWith(",00000000," + QByteArray(200, ' ') + "," + QByteArray(15, ' ') + "," +
                                 QByteArray(15, ' ') + ",00.000.000/0000-00"));
}

// Layout 7: ";" in a history becomes "-", the history fills 400 characters, a
// six-digit account is written whole.
TEST_F(ExportacaoTest, LayoutSevenKeepsItsSeparatorOutOfTheHistory)
{
    const auto l = exportar(&TfmCtbRotinaMensal::opLayout07, "ExpLanc_Contabil_", {}, true);
    ASSERT_EQ(l.size(), 9);
    const QByteArray historico = QByteArray("Venda \xe0 vista- cobran\xe7" "a").leftJustified(400, ' ');
    EXPECT_EQ(l.at(0), "00005;00038;05032012;0000000001234.50;" + historico + ";00.000.000/0000-00");
    EXPECT_TRUE(l.at(5).startsWith("123456;00005;05032012;0000000000010.05;Texto"));
    EXPECT_TRUE(l.at(2).startsWith("00038;00009;05032012;0000012345678.90;Linha umLinha dois  "));
    for (const QByteArray& x : l)
        EXPECT_EQ(x.count(';'), 5) << x.toStdString();
}

// The typed branch and lot are values, never SQL: a hostile text matches nothing.
TEST_F(ExportacaoTest, AHostileBranchOrLotTextExportsNothingAndFailsNothing)
{
    TfmCtbRotinaMensal& f = abrir();
    for (const QString& texto : QStringList{"01' or '1'='1", "0'; delete from ACBM19LC; --", QString(100, u'x')}) {
        for (auto* layout : {f.opLayout01, f.opLayout06}) {
            sucesso(caminho("ExpLanc"));
            gerar(f, layout, {}, texto);
            driver.verify();
            EXPECT_EQ(lerBytes(caminho("ExpLanc")), QByteArray());
            sucesso(caminho("ExpLanc"));
            gerar(f, layout, texto, {});
            driver.verify();
            EXPECT_EQ(lerBytes(caminho("ExpLanc")), QByteArray());
        }
    }
    EXPECT_EQ(scalar("select count(*) from ACBM19LC where LCSEQUENCIA >= 900001").asInt(), 10);
}

// The branch filter takes the rows of the branch typed; an empty period gives an
// empty file and the success message.
TEST_F(ExportacaoTest, BranchFilterAndAnEmptyPeriod)
{
    TfmCtbRotinaMensal& f = abrir();
    sucesso(caminho("ExpLanc"));
    gerar(f, f.opLayout01, {}, "02");
    driver.verify();
    EXPECT_EQ(linhasDe(lerBytes(caminho("ExpLanc"))).size(), 2);
    sucesso(caminho("ExpLanc"));
    gerar(f, f.opLayout01, {}, {}, "01/01/11", "31/01/11");
    driver.verify();
    EXPECT_EQ(lerBytes(caminho("ExpLanc")), QByteArray());
}

// With the SQL watch on, each layout's main statement is shown before it runs.
TEST_F(ExportacaoTest, WatchedSqlIsShownBeforeItRuns)
{
    dm->bDetectarErroSQL = true;
    TfmCtbRotinaMensal& f = abrir();
    driver.expectWarning("from ACBM19LC l left join EA e");
    sucesso(caminho("ExpLanc"));
    gerar(f, f.opLayout01);
    driver.verify();
}

// Layouts written elsewhere get the tab's values; one still missing says so.
TEST_F(ExportacaoTest, OtherLayoutsAreTableEntries)
{
    TfmCtbRotinaMensal& f = abrir();
    f.rotinasExportar.ExportaCTB_Layout02_Dominio = nullptr;
    driver.expectWarning(QString::fromUtf8("A exportação \"Layout 2 - Domínio\" ainda não está disponível"));
    gerar(f, f.opLayout02);
    driver.verify();
    QStringList chamadas;
    f.rotinasExportar.ExportaCTB_Layout09_Contimatic = [&](Janela&, const QDate& i, const QDate& fim,
                                                           const QString& lote, const QString& filial) {
        chamadas << i.toString(Qt::ISODate) << fim.toString(Qt::ISODate) << lote << filial;
    };
    gerar(f, f.opLayout09, "12", "01");
    EXPECT_EQ(chamadas, QStringList({"2012-03-05", "2012-03-06", "12", "01"}));
    driver.expectWarning(QString::fromUtf8("Informe o período"));
    gerar(f, f.opLayout01, {}, {}, "", "06/03/12");
    driver.verify();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A fixed-width layout whose amount does not fit stops with the field named and
// leaves no file.
TEST_F(ExportacaoTest, AnAmountThatDoesNotFitRefusesTheExport)
{
    TfmCtbRotinaMensal& f = abrir();
    const QString arquivo = caminho("Fixo");
    f.rotinasExportar.ExportaCTB_Layout04_CMilenium = [&](Janela&, auto&&...) {
        QStringList linhas{RegistroFixo(20).texto(1, 5, "ab").valor("Valor", 6, 10, Currency(1000)).linha()};
        linhas << RegistroFixo(20).valor("Valor", 6, 10, *ptbr::parseCurrency("123456789,00")).linha();
        GravaExportacao(linhas, arquivo, MensagemExportacao(arquivo));
    };
    driver.expectError(QString::fromUtf8("Valor não cabe no campo Valor: 123.456.789,00. Operação Cancelada."));
    gerar(f, f.opLayout04);
    driver.verify();
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_TRUE(mostrados.isEmpty());
}

// A folder that cannot be written: the message, no file and no temporary file.
TEST_F(ExportacaoTest, AFolderWithoutWritePermissionLeavesNothing)
{
    const QString pasta = dir.filePath("sistema/ctb_exportacao");
    QDir().mkpath(pasta);
    test::ReadOnlyFolder bloqueada(pasta);
    if (!bloqueada.holds())
        GTEST_SKIP() << "the folder stays writable here";
    const QString arquivo = pasta + "/ExpLanc" + kCarimbo + ".txt";
    driver.expectError(QString::fromUtf8("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(arquivo)));
    EXPECT_THROW(GravaExportacao({"linha"}, arquivo, MensagemExportacao(arquivo)), Abort);
    driver.verify();
    EXPECT_TRUE(QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(mostrados.isEmpty());
}

// A run that stops half-way, with more lines than one write, leaves no file
// and no temporary file; an earlier file of the same name stays as it was.
TEST_F(ExportacaoTest, ARunStoppedHalfWayLeavesNoFile)
{
    const QString pasta = dir.filePath("sistema/ctb_exportacao");
    const QString novo = pasta + "/novo.txt", antigo = pasta + "/antigo.txt";
    QDir().mkpath(pasta);
    {
        QFile f(antigo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antes\r\n");
    }
    for (const QString& arquivo : {novo, antigo}) {
        ArquivoExportacao a(arquivo);
        for (int i = 0; i < 2000; ++i)
            a.linha(QString(100, u'x'));
    }
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"antigo.txt"});
    EXPECT_EQ(lerBytes(antigo), "antes\r\n");
}

// Windows-1252 bytes, CR LF, a character without a form of its own as "?"; the
// file shown in the built-in viewer when no program is set.
TEST_F(ExportacaoTest, FilesAreWindows1252AndShownInTheViewer)
{
    ug::DefinirMostrarArquivo(nullptr);
    const QString arquivo = dir.filePath("sistema/ctb_exportacao/kit.txt");
    driver.expectWarning(MensagemExportacao(arquivo));
    GravaExportacao({QString::fromUtf8("ç中"), "b\rc\r\nd\ne"}, arquivo, MensagemExportacao(arquivo));
    driver.verify();
    EXPECT_EQ(lerBytes(arquivo), QByteArray("\xe7?\r\nb\r\nc\r\nd\r\ne\r\n"));
    bool mostrado = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"fmVisualizadorTexto" && w->isVisible()) {
            mostrado = true;
            EXPECT_EQ(w->windowTitle(), "kit.txt");
            w->close();
        }
    EXPECT_TRUE(mostrado);
}

// With a program set for this machine, it gets the file's path; one that does
// not start says so.
TEST_F(ExportacaoTest, TheMachinesViewerProgramGetsTheFilesPath)
{
    ug::DefinirMostrarArquivo(nullptr);
    const QString script = dir.filePath("visualizador.sh"), recebido = dir.filePath("recebido.txt");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(recebido).toUtf8());
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSettings maquina(dir.filePath("maquina.ini"), QSettings::IniFormat);
    maquina.setValue("Relatorios/Visualizador", script);
    maquina.sync();
    TfmCtbRotinaMensal& f = abrir();
    sucesso(caminho("ExpLanc"));
    gerar(f, f.opLayout01);
    driver.verify();
    EXPECT_TRUE(test::waitFor([&] { return QFile::exists(recebido) && QFile(recebido).size() > 0; }, 5000));
    EXPECT_EQ(lerBytes(recebido), caminho("ExpLanc").toUtf8());

    maquina.setValue("Relatorios/Visualizador", dir.filePath("nao-existe"));
    maquina.sync();
    sucesso(caminho("ExpLanc"));
    driver.expectWarning(QString::fromUtf8("Visualizador de relatórios não encontrado."));
    gerar(f, f.opLayout01);
    driver.verify();
}

// The tab from the keyboard: Tab reaches its fields, the layout group, the
// option and the button; the arrows choose the layout; Space runs the export.
TEST_F(ExportacaoTest, TheTabWalksFromTheKeyboardAndIsPictured)
{
    TfmCtbRotinaMensal& f = abrir();
    const QStringList percurso = test::tabWalk(f);
    EXPECT_EQ(percurso, QStringList({"qt_tabwidget_tabbar", "ScrollLeftButton", "edExpFilial", "mdEXPDataINI",
                                     "mdEXPDataFIN", "edExpLote", "opLayout01", "ckExcluirImpostoLayout4",
                                     "btnExpTXT", "bbPesquisar", "bbExecutar", "bbRelatorio", "bbSair"}));
    EXPECT_EQ(test::notReached(f, percurso), QStringList{});
    // The layouts are one group: the arrows move the choice.
    f.opLayout01->setFocus();
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_TRUE(f.opLayout03->isChecked());
    EXPECT_TRUE(f.opLayout08->isHidden());
    EXPECT_TRUE(f.lbMensagem->isHidden());
    f.mdEXPDataINI->setText("05/03/12");
    f.mdEXPDataFIN->setText("06/03/12");
    sucesso(caminho("ExpLancSCI"));
    QTest::keyClick(f.btnExpTXT, Qt::Key_Space);
    driver.verify();
    EXPECT_TRUE(QFile::exists(caminho("ExpLancSCI")));
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/rotina_mensal_exportacao.png"));
}

// The kit's field texts, whatever the machine's locale.
TEST(ExportacaoKit, FieldTextsAndFixedRecords)
{
    struct Caso {
        QString obtido, esperado;
    };
    const Currency v = *ptbr::parseCurrency("1234,5");
    const Currency grande = *ptbr::parseCurrency("12345678,905");
    const QDate d(2012, 3, 5);
    const std::vector<Caso> casos = {
        {ug::RetornaCampoTamanho("ab", 4), "ab  "},
        {ug::RetornaCampoTamanho("abcd", 4), "abcd"},
        {ug::RetornaCampoTamanho("abcdef", 4), "abcd"},
        {ug::RetornaCampoTamanho("", 2), "  "},
        {ug::RetornaCampoTamanhoCaracter("7", 3, "0"), "007"},
        {ug::RetornaCampoTamanhoCaracter("123", 3, "0"), "123"},
        {ug::RetornaCampoTamanhoCaracter("12345", 3, "0"), "123"},
        {ug::RetornaCampoTamanhoCaracter("", 3, "0"), "000"},
        {ug::RetornaCampoTamanhoCaracterEsquerda("7", 3, "0"), "700"},
        {ug::RetornaCampoTamanhoCaracterEsquerda("123", 3, " "), "123"},
        {ug::RetornaCampoTamanhoCaracterEsquerda("12345", 3, " "), "123"},
        {ug::RetornaCampoTamanhoCaracterEsquerda("", 3, " "), "   "},
        {ug::RemoveAcento(QString::fromUtf8("Ação çÇ éÉ ñ ü Ã x")), "Acao cC eE n u A x"},
        {SemQuebras("a\r\nb\nc\rd"), "abcd"},
        {CampoSeparado(QString::fromUtf8("a;b|c,d\"e\r\nf\tg\x1fh"), u';'), "a-b|c,d\"ef g h"},
        {CampoSeparado("a;b|c,d", u'|'), "a;b-c,d"},
        {LinhaSeparada({"1", "a,b", "", "c\td"}, u','), "1,a-b,,c d"},
        {ValorPonto(v), "1234.50"},
        {ValorPonto(grande), "12345678.91"},
        {ValorMilhar(v), "1.234,50"},
        {ValorMilhar(grande), "12.345.678,91"},
        {ValorFormatoPonto(v, "0000000000000.00"), "0000000001234.50"},
        {ValorFormatoPonto(Currency(), "0000000000000.00"), "0000000000000.00"},
        {ValorFormatoPonto(*ptbr::parseCurrency("0,005"), "000.00"), "000.01"},
        {ValorFormatoPonto(-v, "000000.00"), "-001234.50"},
        {ValorCentavos(v), "123450"},
        {ValorCurto(v), "1234,5"},
        {ValorCurto(Currency(12)), "12"},
        {ValorCurto(*ptbr::parseCurrency("0,05")), "0,05"},
        {NumeroFormato(38, "00000"), "00038"},
        {NumeroFormato(123456, "00000"), "123456"},
        {NumeroFormato(0, "00000000"), "00000000"},
        {NumeroFormato(-7, "000"), "-007"},
        {DataDDMMAAAA(QDate(2023, 12, 1)), "01122023"},
        {DataAAAAMMDD(d), "20120305"},
        {DataDDMMAAAA(d), "05032012"},
        {DataDMA(d), "5/3/2012"},
        {RegistroFixo(14).texto(1, 4, "ab\r\ncdef").codigo("Conta", 5, 3, 7).valor("Valor", 8, 6, v).linha(),
         "abcd007123450 "},
        {RegistroFixo(10).texto(3, 4, QString::fromUtf8("中é"), u'0', true).linha(), "  00?é    "},
        {RegistroFixo(8).codigoTexto("Valor", 1, 8, "1234,5", u'0', true).linha(), "001234,5"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.obtido, c.esperado) << c.esperado.toStdString();

    struct Estouro {
        std::function<void()> registro;
        QString mensagem;
    };
    const Estouro estouros[] = {
        {[] { RegistroFixo(10).codigo("Conta", 1, 5, 123456); }, "Valor não cabe no campo Conta: 123456. Operação Cancelada."},
        {[] { RegistroFixo(10).codigo("Centro de Custo", 1, 2, -1); },
         "Valor não cabe no campo Centro de Custo: -1. Operação Cancelada."},
        {[&] { RegistroFixo(10).valor("Valor", 1, 5, v); }, "Valor não cabe no campo Valor: 1.234,50. Operação Cancelada."},
        {[] { RegistroFixo(10).codigoTexto("Lote", 1, 5, "123456"); }, "Valor não cabe no campo Lote: 123456. Operação Cancelada."},
    };
    for (const Estouro& e : estouros) {
        try {
            e.registro();
            ADD_FAILURE() << e.mensagem.toStdString();
        } catch (const CampoNaoCabe& x) {
            EXPECT_EQ(x.mensagem(), e.mensagem);
        }
    }
}

TEST(ExportacaoKit, LotListsAreWholeNumbersAndCommasOnly)
{
    EXPECT_EQ(ug::ListaInteiros("12,15"), (QList<int>{12, 15}));
    EXPECT_EQ(ug::ListaInteiros(" 7 , 0012 "), (QList<int>{7, 12}));
    for (const char* ruim : {"", ",", "12,", "1 2", "12;15", "-1", "+1", "1.5", "2147483648", "12,x"})
        EXPECT_FALSE(ug::ListaInteiros(ruim).has_value()) << ruim;
}

// Layout 3's apportionment by the classes of both accounts: both of class "3"
// carry the cost centre twice; a posting without one writes blanks whatever the class.
TEST_F(ExportacaoTest, LayoutThreeApportionsByTheClassOfEachAccount)
{
    dm->Database1.execute("insert into ACBC15PC (PACODIGO, PCCODIGO, PCORDENACAO, PCDESCRICAO, PCTIPO) "
                          "values (1, 777, '31109777', 'Outra receita', 'A')");
    const QDate d(2012, 3, 5);
    const Lanc ls[] = {
        {900011, d, 38, 777, 900012, "3,00", "0", 1, 20, 4, "Entre receitas", "500", "01"},
        {900012, d, 777, 38, 900011, "0", "3,00", 1, 20, 4, "Entre receitas", "500", "01"},
        {900013, d, 777, 5, 900014, "4,00", "0", 1, 20, {}, "Sem centro", "600", "01"},
        {900014, d, 5, 777, 900013, "0", "4,00", 1, 20, {}, "Sem centro", "600", "01"},
    };
    for (const Lanc& l : ls)
        lancar(l);
    dm->IBTransaction1().commitRetaining();
    const auto l = exportar(&TfmCtbRotinaMensal::opLayout03, "ExpLancSCI", "20");
    EXPECT_EQ(l, (QList<QByteArray>{"1,20120305,38,777,3.00,1,Entre receitas,DCTO500,20,D,4,3.00,C,4,3.00",
                                    "2,20120305,777,5,4.00,1,Sem centro,DCTO600,20,D,' ',0.00,C,' ',0.00"}));
}
