// The legacy report window: the hand-off files and their parameter block, the
// month-by-month rebuild, the outside program run and waited for, and its listing
// shown or printed.
#include "ArquivosEntrega.h"
#include "Controls.h"
#include "FrameFixture.h"
#include "Output.h"
#include "PtBr.h"
#include "SaldosGravados.h"
#include "TextoHostil.h"
#include "DbGrid.h"
#include "uCTBRelatoriosNovosSaldos.h"
#include "uCtbRelatorios.h"
#include "uPesqCtbConta.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QApplication>

using namespace ctb;
using namespace ctb::reports;

namespace {

// Raw bytes, for checks on the encoding and the line ends that a decoded text would hide.
QByteArray ler(const QString& caminho) { return test::lerArquivo(caminho); }

// The lines of a hand-off file that must be there, decoded.
QStringList linhas(const QString& caminho)
{
    const QByteArray b = ler(caminho);
    // An EXPECT, because the fatal ASSERT macros return without a value and cannot stand in a
    // function that returns one. The test goes on with whatever lines there are.
    EXPECT_FALSE(b.isEmpty()) << caminho.toStdString();
    return test::linhasCrLf(b);
}

}  // namespace

// Drives the report window from selection to hand-off files and outside program. A test states the
// dialogs it expects on driver, sets the selection, clicks, and then reads the files in sistema or
// the balances table. A run closes the window, so fm() may give a new window, with its defaults,
// on the next call.
class RelatoriosLegadoTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        // The hand-off files, the listing and NumLinha.ini are all looked for in this directory.
        sistema = QDir(dm->sCaminhoSistema);
        ::CriarDataCtb();
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp or a run that closed the window, so there may
        // be nothing to close.
        if (fmCtbRelatorios)
            fmCtbRelatorios->Close();
        // A text viewer outlives the report window that opened it, so it is found by name among
        // the top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"fmVisualizadorTexto")
                w->close();
        // The window's queries go before the connection they run on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Comes last: the deferred deletions above have to be carried out while the base fixture's
        // connection is still there.
        FrameTest::TearDown();
    }

    // Opens the window on first use and again after a run has closed it. Do not keep the returned
    // reference across a click that ends in a run; call fm() again.
    TfmCtbRelatorios& fm()
    {
        if (!fmCtbRelatorios) {
            InstanciaCtbRelatorios();
            fmCtbRelatorios->Show();
            fmCtbRelatorios->activateWindow();
            // Its first activation fills the dates; only then the test types.
            test::waitFor([] { return fmCtbRelatorios->caption().contains("da Empresa"); });
        }
        return *fmCtbRelatorios.get();
    }
    // The entry dates and the report, as typed.
    void selecao(const QDate& inicio, const QDate& fim, int relatorio = 3)
    {
        // Settings other than these three keep the values the window opened with, or those typed
        // since. The item index is also the report number written to the files: item 3 gives "03".
        fm().mdDataLInicio->setDate(inicio);
        fm().mdDataLFinal->setDate(fim);
        fm().cbRelatorio->setItemIndex(relatorio);
    }
    // The stub program: reads the hand-off files and writes the listing.
    void programa(const QString& corpo)
    {
        const QString script = dir.filePath("pcb03.sh");
        QFile f(script);
        // This ASSERT leaves the helper and not the calling test, which would carry on without a
        // program configured.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\n" + corpo + "\n").toUtf8());
        f.close();
        // The script is passed to /bin/sh as an argument, so the file needs no execute permission.
        dm->ConfigMaquina().setValue("Relatorios/Programa", "/bin/sh " + script);
    }
    void listagemDoPrograma()
    {
        // The listing holds a title with the first argument, the report line copied from the
        // entries file and the line count of the accounts file, which shows that both files
        // existed when the program ran. The octal escapes give the accented letters as Latin-1
        // bytes, and grep needs -a because such bytes could make it treat the file as binary.
        programa("{ printf 'Relat\\363rio Cont\\341bil %s\\r\\n' \"$1\"; grep -a '^+ Relatorio' acbm19.txt; "
                 "wc -l < acbc15.txt; } > cobsp1.lst");
    }
    // Runs the window's program and waits for its end in the waiting window.
    void esperarPrograma()
    {
        // Only registers the handler, so it has to be called before the click. The handler holds
        // the waiting window until it hides itself, or for twenty seconds at most.
        driver.expectForm("fmAguardaPrograma", [](ui::Form& f) { test::waitFor([&] { return !f.isVisible(); }, 20000); });
    }
    qint64 saldos(const QString& condicao = "1 = 1")
    {
        // The condition is pasted into the statement as it stands, and rows of any currency count
        // unless it names one.
        return scalar("select count(*) from ACBC21SC where PACODIGO = 1 and " + condicao).asInt();
    }
    QString arquivo(const char* nome) const { return sistema.filePath(QString::fromLatin1(nome)); }

    QDir sistema;
};

TEST_F(RelatoriosLegadoTest, ParameterBlockEndsTheEntriesFileInOrderAsHeld)
{
    // The accent is there to check the encoding and the ampersand to check that it reaches the
    // file unchanged.
    dm->GravarConfigEmpresa("TITULAR_NOME", "Relatórios & Filhos");
    dm->GravarConfigEmpresa("CONTADOR_CRC", "SC-012345/O");
    dm->GravarConfigEmpresa("USAR_IPI", "S");
    // The blanks around 66 are expected in the file as well: settings are written as held, without
    // trimming.
    dm->GravarConfigEmpresa("LINHAS_PAGINA", " 66 ");
    selecao({2024, 2, 1}, {2024, 2, 29}, 7);
    // The end of the inclusion range stays empty, which the block writes as a date mask without
    // digits, "  /  /  ".
    fm().mdDataIInicio->setDate(QDate(2024, 1, 2));
    fm().edOrdIni->setText("1");
    fm().edOrdFim->setText("2");
    fm().mdDataRef->setDate(QDate(2024, 12, 31));
    driver.expectWarning("Programa de relatórios não configurado. Arquivos gerados em ");
    fm().bbVisualiza->click();
    EXPECT_FALSE(fmCtbRelatorios);  // the run closes the window

    const QStringList l = linhas(arquivo("acbm19.txt"));
    // Guards the cut below: with fewer than 36 lines the start position would be negative.
    ASSERT_GE(l.size(), 36);
    const QStringList bloco = l.mid(l.size() - 36);
    // One line per item in a fixed order, with the label padded before its colon. An item without
    // a value keeps its line, so later items do not move up. Values from the branch and address
    // tables are queried here, not written out, and so follow the sample data.
    const QStringList esperado = {
        "+ Relatorio    : 07",
        "+ Data Inclusao: 02/01/24 a   /  /  ",
        "+ Data Lancamen: 01/02/24 a 29/02/24",
        "+ Ordenacao    : 1 a 2",
        "+ Tipo Conta   : Reduzido",
        "+ Nivel        : 5",
        "+ Lancamento   : Todas Contas",
        "+ Livro        : 0",
        "+ Pagina       : 0",
        "+ Moeda        : 00 - Moeda Padrão",
        "+ EmpProc      : ",
        "+ JuntaDt      : ",
        "+ Titular Nome : Relatórios & Filhos",
        "+ CRC          : SC-012345/O",
        "+ Nome Contador: ",
        "+ NIRC         : ",
        "+ FONE CONTADOR: ",
        "+ FAX CONT     : ",
        "+ CPF CONT     : ",
        "+ MASCARA      : " + dm->sMascaraConta,
        "+ RAZAO SOCIAL : " + dm->sEmpresaNome,
        "+ ENDERECO     : " + scalar("select e.ENDERECO from AUGC01PA p join EA e on e.CODIGO = p.PAEMPLOCAL "
                                     "where p.PACODIGO = 1").asString(),
        "+ COMPL        : ",
        "+ END NUM      : " + scalar("select e.NUMERO from AUGC01PA p join EA e on e.CODIGO = p.PAEMPLOCAL "
                                     "where p.PACODIGO = 1").asString(),
        "+ BAIRRRO      : " + scalar("select PAEMPBAIRRO from AUGC01PA where PACODIGO = 1").asString(),
        "+ CNPJ         : " + scalar("select e.CICCGC from AUGC01PA p join EA e on e.CODIGO = p.PAEMPLOCAL "
                                     "where p.PACODIGO = 1").asString(),
        "+ INSCEST      : " + scalar("select e.INSC_EST from AUGC01PA p join EA e on e.CODIGO = p.PAEMPLOCAL "
                                     "where p.PACODIGO = 1").asString(),
        "+ INSMUN       : ",
        "+ CTA RES DRE  : " + scalar("select coalesce(cast(PACODIGOCTARESDRE as varchar(12)), '') from AUGC01PA "
                                     "where PACODIGO = 1").asString(),
        "+ CTA PARAM    : ",
        "+ CTA LIQ DRE  : ",
        "+ CTA CHAVE DRE: ",
        "+ Linhas P/Pág.:  66 ",
        "+ Base Calc. IR: ",
        "+ USAR IPI     : S",
        "+ Data de Ref. : 31/12/24",
    };
    EXPECT_EQ(bloco, esperado);
    // Checks the bytes: "ó" is the single Latin-1 byte F3 and the line ends in CR LF, neither of
    // which the decoded comparison above can show.
    EXPECT_TRUE(ler(arquivo("acbm19.txt")).contains("+ Titular Nome : Relat\xf3rios & Filhos\r\n"));
    // One file: no second name that differs only in case.
    EXPECT_EQ(sistema.entryList({"*.txt", "*.TXT"}, QDir::Files, QDir::Name),
              (QStringList{"acbc15.txt", "acbm19.txt"}));
}

TEST_F(RelatoriosLegadoTest, FilesHoldTheirFieldsInOrderAtTheirWidths)
{
    struct Caso {
        int relatorio;
        bool previsoes;
    };
    // Reports 20 and 27 write the forecast file and reports 25 and 18 do not. The last pass leaves
    // the accounts and entries files that the rest of the test reads.
    for (const Caso c : {Caso{20, true}, Caso{25, false}, Caso{27, true}, Caso{18, false}}) {
        // A file left by the previous pass would make a report that writes none look as if it had.
        QFile::remove(arquivo("acbc22.txt"));
        dm->Database1.execute("insert into ACBC22FC (CCCODIGO, MOMOEDA, PCCODIGO, FCPERIODO, FCVALOR, PACODIGO) "
                              "values (1, '00', 5, '202403', 1234.5, 1)");
        selecao({2024, 3, 1}, {2024, 3, 31}, c.relatorio);
        fm().Pesquisar();
        driver.expectWarning("Programa de relatórios não configurado.");
        fm().bbImprimir->click();
        // Removed after each pass, so that the next insert again leaves exactly one forecast in
        // the file.
        dm->Database1.execute("delete from ACBC22FC");
        EXPECT_EQ(QFile::exists(arquivo("acbc22.txt")), c.previsoes) << c.relatorio;
        if (c.previsoes) {
            const QStringList p = linhas(arquivo("acbc22.txt"));
            // No line of names here, just the row: 21 + 2 + 21 + 6 + 21 + 50 + 60 = 181
            // characters, numbers to the right and texts to the left.
            ASSERT_EQ(p.size(), 1);
            // CCCODIGO, MOMOEDA, PCCODIGO, FCPERIODO, FCVALOR, CCDESCRICAO, PCDESCRICAO
            EXPECT_EQ(p[0], QString("1").rightJustified(21) + "00" + QString("5").rightJustified(21) + "202403" +
                                QString("1234,5000").rightJustified(21) + QString("Administrativo").leftJustified(50) +
                                QString("Caixa Geral").leftJustified(60));
        }
    }

    // Accounts: a line of names, then a line per account, at the fields' widths.
    const QStringList contas = linhas(arquivo("acbc15.txt"));
    ASSERT_GT(contas.size(), 2);
    const QStringList nomes = {"PCCODIGO", "PCDESCRICAO", "PCDREEXCLUSIVO", "PCLETRA", "PCLOCAL", "PCNIVEL",
                               "PCORDENACAO", "PCPULAPAGINA", "PCTIPO", "MOMOEDA", "TOTDEB", "TOTCRED",
                               "SALDOANT", "SALDOATU", "PCLETRACONTA", "PCORDENACAODRE"};
    // Widths in the order of the names above. A reader of the file finds a field by adding up the
    // widths before it, so changing one moves what follows.
    const int larguras[] = {21, 60, 1, 20, 2, 1, 20, 1, 1, 2, 21, 21, 21, 21, 1, 10};
    QString cabecalho;
    // A name longer than its column is cut: PCDREEXCLUSIVO has width 1 and appears as "P".
    for (int i = 0; i < nomes.size(); ++i)
        cabecalho += nomes[i].left(larguras[i]).leftJustified(larguras[i]);
    EXPECT_EQ(contas[0], cabecalho);
    // The first line holds the names and is not an account.
    EXPECT_EQ(contas.size() - 1, scalar("select count(*) from ACBC15PC where PACODIGO = 1").asInt());
    QString caixa;
    // The code is the first field, right-aligned in 21 characters, so the padded "5" cannot match
    // 15 or 50.
    for (const QString& l : contas)
        if (l.startsWith(QString("5").rightJustified(21)))
            caixa = l;
    ASSERT_FALSE(caixa.isEmpty());
    EXPECT_EQ(caixa.size(), cabecalho.size());
    EXPECT_EQ(caixa.mid(21, 60).trimmed(), "Caixa Geral");
    // The classification starts at 21 + 60 + 1 + 20 + 2 + 1 = 105.
    EXPECT_EQ(caixa.mid(21 + 60 + 1 + 20 + 2 + 1, 20).trimmed(), "11101001");
    // The query has no date limit, so it equals the file's total for March only while account 5
    // has no debits in other months.
    const Currency debitos = scalar("select sum(LCVALORDEBITO) from ACBM19LC where PACODIGO = 1 and PCCODIGO = 5").asCurrency();
    // TOTDEB starts at 129, the sum of the ten widths before it; amounts are written with four
    // decimals and a decimal comma.
    const int totdeb = 21 + 60 + 1 + 20 + 2 + 1 + 20 + 1 + 1 + 2;
    EXPECT_EQ(caixa.mid(totdeb, 21), ptbr::formatNumber(debitos, "0.0000").rightJustified(21));

    // Entries: the search's rows, no names line, dates dd/mm/yyyy.
    const QStringList lanc = linhas(arquivo("acbm19.txt"));
    const qint64 marco = scalar("select count(*) from ACBM19LC where PACODIGO = 1 and LCDATALANCAMENTO "
                                "between '2024-03-01' and '2024-03-31'").asInt();
    // One line per entry of the month plus the 36 lines of the parameter block, with no line of
    // names.
    ASSERT_EQ(lanc.size(), marco + 36);
    // CCCODIGO, HCCODIGO, LCCONTRAPARTIDA, LCCONTRAPARTIDASEQ, LCDOCUMENTO, LCHISTORICO, LCDATAINCLUSAO, ...
    QString primeira;
    // Four fields of 21 put the document at 84; the contra-account is the third of them, at 42.
    // Both are tested, because the other leg of the entry carries the same document.
    for (const QString& l : lanc)
        if (l.mid(84, 8) == "CONTR01 " && l.mid(42, 21).trimmed() == "30")
            primeira = l;
    ASSERT_FALSE(primeira.isEmpty());
    // A null cost centre is written as 0, right-aligned like a number, and not left blank.
    EXPECT_EQ(primeira.left(21), QString("0").rightJustified(21));  // no cost centre
    EXPECT_EQ(primeira.mid(84, 8), "CONTR01 ");
    EXPECT_EQ(primeira.mid(92, 400).trimmed(), "Integralização de capital social conf. contrato");
    // The history takes 400 characters from 92, so the two dates start at 492. They follow each
    // other without a separator: inclusion first, then entry.
    EXPECT_EQ(primeira.mid(492, 20), "01/03/202401/03/2024");
}

// A text holding line breaks, tabs, a quote and separators in every text the
// hand-off files carry (the entries' histories and documents, the accounts'
// names, the cost centres', the company's and its branch's data, the settings
// of the parameter block) leaves each file its lines: every row at the width
// the plain texts give it, and the parameter block its 36 lines.
TEST_F(RelatoriosLegadoTest, TextsHoldingLineBreaksLeaveTheFilesTheirLines)
{
    // Performs one complete run and reduces the three files to their shapes, so that runs with
    // different texts can be compared. It puts in a forecast and chooses report 20 because
    // otherwise acbc22.txt would not be written.
    auto formas = [&] {
        dm->Database1.execute("insert into ACBC22FC (CCCODIGO, MOMOEDA, PCCODIGO, FCPERIODO, FCVALOR, PACODIGO) "
                              "values (1, '00', 5, '202403', 1234.5, 1)");
        selecao({2024, 3, 1}, {2024, 3, 31}, 20);
        fm().Pesquisar();
        driver.expectWarning("Programa de relatórios não configurado.");
        fm().bbImprimir->click();
        // Checks the dialogs of this run at once, before the next run registers its own.
        driver.verify();
        dm->Database1.execute("delete from ACBC22FC");
        return test::formasDosArquivos(sistema, {"acbc15.txt", "acbc22.txt", "acbm19.txt"});
    };
    // Taken before the texts are changed: this is the reference for the comparison at the end. The
    // entries file is last in the list, so its shape must show the 36 lines that begin with "+".
    const auto simples = formas();
    ASSERT_EQ(simples.last().count("+"), 36);

    for (const char* chave : {"TITULAR_NOME", "CONTADOR_CRC", "CONTADOR_NOME", "COMPLEMENTO", "EMP_PROC", "NIRC"})
        dm->GravarConfigEmpresa(QString::fromLatin1(chave), test::kTextoHostil);
    // Table, column and the condition choosing the rows that receive the text.
    test::GravarTextoHostil(dm->Database1, {
        {"AUGC01PA", "PAEMPRAZAO", "PACODIGO = 1"},
        {"AUGC01PA", "PAEMPBAIRRO", "PACODIGO = 1"},
        {"EA", "ENDERECO", "1 = 1"},
        {"EA", "NUMERO", "1 = 1"},
        {"EA", "CICCGC", "1 = 1"},
        {"EA", "INSC_EST", "1 = 1"},
        {"ACBC15PC", "PCDESCRICAO", "PACODIGO = 1"},
        {"ACBC15PC", "PCLETRA", "PACODIGO = 1"},
        {"AUGC19CC", "CCDESCRICAO", "1 = 1"},
        {"ACBM19LC", "LCHISTORICO", "PACODIGO = 1"},
        {"ACBM19LC", "LCDOCUMENTO", "PACODIGO = 1"},
    });
    dm->IBTransaction1().commitRetaining();
    // The company is activated again because dm holds its name in memory; without this the block
    // would still be written with the plain one.
    dm->AtivarEmpresa(1);
    // Makes sure that the line break really reached the module, as the comparison would otherwise
    // hold without testing anything.
    ASSERT_TRUE(dm->sEmpresaNome.contains(u'\n'));
    EXPECT_EQ(formas(), simples);
}

TEST_F(RelatoriosLegadoTest, MonthByMonthRebuildFollowsTheEntryDates)
{
    dm->GravarConfigEmpresa("SALDOS_MES_A_MES", "S");
    struct Caso {
        QDate inicio, fim;
        bool pergunta;
        QStringList meses;  // months written, as yyyy-mm
    };
    // Every month the dates touch; the month after the last holds its closing
    // carried as its opening.
    const Caso casos[] = {
        {{2024, 1, 1}, {2024, 3, 31}, true, {"2024-01", "2024-02", "2024-03", "2024-04"}},
        {{2024, 1, 15}, {2024, 3, 10}, true, {"2024-01", "2024-02", "2024-03", "2024-04"}},
        {{2024, 1, 31}, {2024, 2, 1}, true, {"2024-01", "2024-02", "2024-03"}},
        {{2023, 12, 20}, {2024, 1, 5}, true, {"2023-12", "2024-01", "2024-02"}},
        {{2024, 3, 1}, {2024, 3, 1}, false, {"2024-03", "2024-04"}},
        {{2024, 2, 29}, {2024, 2, 29}, false, {"2024-02", "2024-03"}},
        {{2024, 3, 5}, {2024, 3, 20}, false, {"2024-03", "2024-04"}},
    };
    // Only the window's own rebuild writes: the months before are known current.
    auto semSaldos = [this] {
        // Clears the table and then marks earlier months as up to date; otherwise a run could fill
        // months outside the dates and the list read below would include them.
        dm->Database1.execute("delete from ACBC21SC");
        test::SaldosGravadosEmDia(dm->Database1);
    };
    for (const Caso& c : casos) {
        semSaldos();
        selecao(c.inicio, c.fim);
        // This warning comes in each case, whatever the range; the question follows only if the
        // two dates lie in different months, even if just one day apart.
        driver.expectWarning("ATENÇÃO: para recálculo dos saldos anteriores, informe um período maior que um mês!");
        if (c.pergunta)
            driver.expectQuestion("Seleção da data de lançamento refere-se a meses distinto", "Sim");
        driver.expectWarning("Programa de relatórios não configurado.");
        fm().bbVisualiza->click();
        QStringList meses;
        // Reads the months actually written. For 31/01 to 01/02 these are January and February,
        // each touched by a single day, and March for the carried opening.
        db::Statement s(dm->Database1, "select distinct SCPERIODO from ACBC21SC where PACODIGO = 1 order by 1");
        s.execute();
        while (s.fetch())
            meses << s.value(0).asDateTime().toString("yyyy-MM");
        EXPECT_EQ(meses, c.meses) << c.inicio.toString().toStdString();
        EXPECT_TRUE(QFile::exists(arquivo("acbc15.txt")));
    }
    // January to March rebuilt every analytic account in each month.
    const qint64 analiticas = scalar("select count(*) from ACBC15PC where PACODIGO = 1 and PCTIPO = 'A'").asInt();
    // Starts again from an empty table: the last case had written other months.
    semSaldos();
    selecao({2024, 1, 1}, {2024, 3, 31});
    driver.expectWarning("ATENÇÃO");
    driver.expectQuestion("meses distinto", "Sim");
    driver.expectWarning("Programa de relatórios não configurado.");
    fm().bbVisualiza->click();
    // A month in the middle of the range gets a row for each analytic account, with or without
    // entries.
    EXPECT_EQ(saldos("SCPERIODO = '2024-02-01'"), analiticas);
    // acbc15.txt comes from the last month: the March totals.
    EXPECT_EQ(saldos("SCPERIODO = '2024-03-01' and SCVALORDEBITO > 0"),
              scalar("select count(distinct PCCODIGO) from ACBM19LC where PACODIGO = 1 and LCVALORDEBITO > 0").asInt());
    // "Não" stops before anything is written.
    semSaldos();
    // The file is left from the previous run and must be gone for its absence to mean that nothing
    // was written.
    QFile::remove(arquivo("acbc15.txt"));
    selecao({2024, 1, 1}, {2024, 3, 31});
    driver.expectWarning("ATENÇÃO");
    driver.expectQuestion("meses distinto", "Não");
    fm().bbVisualiza->click();
    EXPECT_EQ(saldos(), 0);
    EXPECT_FALSE(QFile::exists(arquivo("acbc15.txt")));
    EXPECT_TRUE(fmCtbRelatorios);  // a stop in the balances keeps the window
}

TEST_F(RelatoriosLegadoTest, OtherModeOutsideTheProcessingMonthWritesFilesButNoBalance)
{
    // February is not the processing month. Without the month-by-month setting the run still
    // writes both files but leaves the balances table empty.
    selecao({2024, 2, 1}, {2024, 2, 29});
    driver.expectWarning("Programa de relatórios não configurado.");
    fm().bbImprimir->click();
    EXPECT_EQ(saldos(), 0);
    EXPECT_TRUE(QFile::exists(arquivo("acbc15.txt")));
    EXPECT_TRUE(QFile::exists(arquivo("acbm19.txt")));

    // The processing month, once: every analytic account written, and the button says so.
    selecao({2024, 3, 1}, {2024, 3, 31});
    driver.expectWarning("Atualizado Com Sucesso!");
    fm().bbAtualizaSaldo->click();
    // Only company 1's analytic accounts are counted; the synthetic ones get no row.
    EXPECT_EQ(saldos("SCPERIODO = '2024-03-01'"),
              scalar("select count(*) from ACBC15PC where PACODIGO = 1 and PCTIPO = 'A'").asInt());
}

TEST_F(RelatoriosLegadoTest, ResultInversionIsTheCompanySetting)
{
    // A result account (classification from "3") with a debit: inverted, the month closes negative.
    const int conta = int(scalar("select first 1 lc.PCCODIGO from ACBM19LC lc join ACBC15PC pc on pc.PACODIGO = 1 "
                                 "and pc.PCCODIGO = lc.PCCODIGO where lc.PACODIGO = 1 and pc.PCORDENACAO >= '3' "
                                 "and lc.LCVALORDEBITO > 0 and lc.LCDATALANCAMENTO >= '2024-03-01'")
                              .asInt());
    // A query that finds no such account gives 0 here, and the comparison below would then have no
    // balance to work on.
    ASSERT_GT(conta, 0);
    // Read again after each rebuild; the currency is fixed so that a single row matches.
    auto saldoAtual = [&] {
        return scalar("select SCSALDOATUAL from ACBC21SC where PACODIGO = 1 and PCCODIGO = :c and MOMOEDA = '00' "
                      "and SCPERIODO = '2024-03-01'",
                      {{"c", conta}})
            .asCurrency();
    };
    selecao({2024, 3, 1}, {2024, 3, 31});
    driver.expectWarning("Atualizado Com Sucesso!");
    fm().bbAtualizaSaldo->click();
    const Currency normal = saldoAtual();
    dm->GravarConfigEmpresa("INVERTER_RESULTADO", "S");
    // The rows of the first rebuild are removed, so the second value can only come from the
    // rebuild with the inversion on.
    dm->Database1.execute("delete from ACBC21SC");
    driver.expectWarning("Atualizado Com Sucesso!");
    fm().bbAtualizaSaldo->click();
    // Zero equals its own negative, so without this check an empty balance would satisfy the next
    // line.
    EXPECT_NE(normal, Currency());
    EXPECT_EQ(saldoAtual(), Currency() - normal);
}

TEST_F(RelatoriosLegadoTest, ObservationFileIsCreatedAndEditedBeforeTheProgram)
{
    listagemDoPrograma();
    selecao({2024, 3, 1}, {2024, 3, 31});
    fm().ckInformarObs->setChecked(true);
    // The run itself has to create the file, so it must not be there beforehand.
    ASSERT_FALSE(QFile::exists(arquivo("CtbObs.txt")));
    // Both facts hold only while the editor is open, so the handler records them and the test
    // checks them afterwards.
    bool vazio = false, antesDoPrograma = false;
    driver.expectForm("fmEditorTexto", [&](ui::Form& f) {
        vazio = QFile::exists(arquivo("CtbObs.txt")) && ler(arquivo("CtbObs.txt")).isEmpty();
        // No listing yet means that the program has not run: the user writes the observation
        // before the program can read it.
        antesDoPrograma = !QFile::exists(arquivo("cobsp1.lst"));
        f.findChild<ui::Memo*>("meTexto")->setText("Observação do mês");
        f.findChild<ui::Button*>("bbSalvar")->click();
    });
    esperarPrograma();
    fm().bbVisualiza->click();
    EXPECT_TRUE(vazio);
    EXPECT_TRUE(antesDoPrograma);
    // Saved as Latin-1, with a CR LF the typed text did not have.
    EXPECT_EQ(ler(arquivo("CtbObs.txt")), QByteArray("Observa\xe7\xe3o do m\xeas\r\n"));
    EXPECT_TRUE(QFile::exists(arquivo("cobsp1.lst")));
}

TEST_F(RelatoriosLegadoTest, ListingShownByVisualizarAndPrintedByImprimir)
{
    listagemDoPrograma();
    // Reports 9 and 10 are used for the two halves, so the report number in the text tells which
    // run a listing came from.
    selecao({2024, 3, 1}, {2024, 3, 31}, 9);
    esperarPrograma();
    fm().bbVisualiza->click();
    QWidget* visualizador = nullptr;
    // The visible viewer is searched for by name, because the report window that opened it has
    // closed.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"fmVisualizadorTexto" && w->isVisible())
            visualizador = w;
    ASSERT_NE(visualizador, nullptr);
    const QString texto = visualizador->findChild<ui::Memo*>("meTexto")->text();
    // The viewer decodes the Latin-1 bytes and turns the line ends into "\n". "/p:1" is the first
    // argument the program received.
    EXPECT_TRUE(texto.startsWith("Relatório Contábil /p:1\n+ Relatorio    : 09\n")) << texto.toStdString();
    EXPECT_TRUE(visualizador->findChild<ui::Memo*>("meTexto")->isReadOnly());

    const QString pdf = dir.filePath("cobsp1.pdf");
    selecao({2024, 3, 1}, {2024, 3, 31}, 10);
    esperarPrograma();
    // Registered after the waiting window, in the order in which the two appear: the program ends
    // first, then its listing is printed.
    driver.expectPrintToPdf(pdf);
    fm().bbImprimir->click();
    QProcess p;
    // Needs pdftotext on the machine; the printed page is checked through the text extracted from
    // the PDF.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished());
    const QString impresso = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(impresso.contains("Relatório Contábil /p:1")) << impresso.toStdString();
    EXPECT_TRUE(impresso.contains("+ Relatorio    : 10")) << impresso.toStdString();
}

TEST_F(RelatoriosLegadoTest, MissingListingOrViewerAndACancelledWait)
{
    // The program leaves no listing.
    programa("true");
    selecao({2024, 3, 1}, {2024, 3, 31});
    // The program runs and ends normally here, so the waiting window comes before the warning
    // about the missing listing.
    esperarPrograma();
    driver.expectWarning("Relatório não encontrado: cobsp1.lst.");
    fm().bbVisualiza->click();

    // A configured viewer that does not exist.
    listagemDoPrograma();
    // The listing exists this time, so what stops the run is the viewer's path. The setting stays
    // for the rest of the test.
    dm->ConfigMaquina().setValue("Relatorios/Visualizador", dir.filePath("nao-existe"));
    selecao({2024, 3, 1}, {2024, 3, 31});
    esperarPrograma();
    driver.expectWarning("Visualizador de relatórios não encontrado.");
    fm().bbVisualiza->click();

    // Cancelling the wait ends the program; nothing is shown after it.
    programa("exec sleep 30");
    // The step before left a listing; it is removed so that nothing is there to show once the wait
    // is cancelled.
    QFile::remove(arquivo("cobsp1.lst"));
    selecao({2024, 3, 1}, {2024, 3, 31});
    QElapsedTimer relogio;
    relogio.start();
    // Pending events are handled before the click, so that the waiting window is fully up when it
    // is cancelled.
    driver.expectForm("fmAguardaPrograma", [](ui::Form& f) {
        QCoreApplication::processEvents();
        f.findChild<ui::Button*>("bbCancelar")->click();
    });
    fm().bbVisualiza->click();
    // The script replaces its shell by a sleep of thirty seconds, so returning within ten shows
    // that the cancel did not wait for it to finish.
    EXPECT_LT(relogio.elapsed(), 10000);
    EXPECT_FALSE(fmCtbRelatorios);
}

TEST_F(RelatoriosLegadoTest, AListingOfAnEarlierRunIsNeitherShownNorPrinted)
{
    const QString naoInicia = dir.filePath("nao-existe/pcb03");
    // Crosses the two buttons with the two ways in which a run can end without a listing of its
    // own: the program does not start, or it starts and writes nothing.
    const struct {
        const char* caso;
        bool imprimir;
        bool inicia;  // the program starts (and ends without a listing)
    } casos[] = {
        {"shown, program missing", false, false},
        {"printed, program missing", true, false},
        {"shown, no listing written", false, true},
        {"printed, no listing written", true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        {
            // The block closes the file before the run, so the old listing is completely on disk
            // by then.
            QFile antiga(arquivo("cobsp1.lst"));
            ASSERT_TRUE(antiga.open(QIODevice::WriteOnly));
            antiga.write("Listagem de outra empresa\r\n");
        }
        if (c.inicia) {
            // The script records whether it still saw the old listing by writing antiga.txt. The
            // final true makes it end with success either way.
            programa("test -e cobsp1.lst && echo ainda > antiga.txt; true");
            esperarPrograma();
            driver.expectWarning("Relatório não encontrado: cobsp1.lst.");
        } else {
            dm->ConfigMaquina().setValue("Relatorios/Programa", naoInicia);
            driver.expectWarning("Não foi possível iniciar o programa de relatórios (" + naoInicia + "): ");
        }
        selecao({2024, 3, 1}, {2024, 3, 31});
        // No print dialog is expected: the driver fails the test on one.
        (c.imprimir ? fm().bbImprimir : fm().bbVisualiza)->click();
        // Called within the loop, so that a dialog missing in one case is reported under that
        // case.
        driver.verify();
        if (!c.inicia) {
            // The reason follows the command.
            const QString aviso = driver.seen().back().shown.text;
            // The text after the first "): " is the reason the start failed; the check asks for
            // some text without fixing the wording.
            EXPECT_FALSE(aviso.section("): ", 1).trimmed().isEmpty()) << aviso.toStdString();
        }
        // The old listing is gone even when the program could not be started, so its removal does
        // not depend on the program.
        EXPECT_FALSE(QFile::exists(arquivo("cobsp1.lst")));
        EXPECT_FALSE(QFile::exists(arquivo("antiga.txt")));  // gone before the program ran
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->objectName() == u"fmVisualizadorTexto" && w->isVisible());
        EXPECT_FALSE(fmCtbRelatorios);
    }
}

TEST_F(RelatoriosLegadoTest, SamplesOfTheReports)
{
    // Two sample files are made. Everything else in the table must manage without one.
    for (const char* nome : {"pcb03.lst", "pcb36.lst"}) {
        QFile f(arquivo(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("Exemplo ") + nome + " Relat\xf3rio\r\n");
    }
    struct Caso {
        int indice;
        QString memo;
    };
    // The index is not the number in the file's name: item 31 reads pcb36.lst. Items 0, 1, 2, 32
    // and 33 leave the memo empty, while item 4, whose sample is missing, shows the message.
    const Caso casos[] = {
        {0, ""},
        {1, ""},
        {2, ""},
        {32, ""},
        {33, ""},
        {3, "Exemplo pcb03.lst Relatório\n"},
        {31, "Exemplo pcb36.lst Relatório\n"},
        {4, "Não foi possível encontrar exemplo."},
    };
    for (const Caso& c : casos) {
        // The item is both selected and passed, so the two agree as they would after a choice in
        // the list.
        fm().cbRelatorio->setItemIndex(c.indice);
        fm().MostraExemploRelatorioContabil(c.indice);
        EXPECT_EQ(fm().meExemplo->text(), c.memo) << c.indice;
    }
    // Items 0 to 33; an item added or removed would shift the indexes used here and in the other
    // tests.
    EXPECT_EQ(fm().cbRelatorio->count(), 34);
}

TEST_F(RelatoriosLegadoTest, SearchBindsEveryValueAndRefusesBadInput)
{
    selecao({2024, 3, 1}, {2024, 3, 31});
    // Hostile classification: compared as text (only "1" sorts below it), harms nothing.
    fm().edOrdFim->setText("1' or '1'='1");
    fm().Pesquisar();
    // Compared as text, the bound ends the range before the classifications that have entries, so
    // the search finds nothing. Had it run as SQL, its second half would have let rows through.
    EXPECT_TRUE(fm().quPesqCtbMov.isEmpty());
    // The typed value travels as a parameter and does not occur in the statement's text.
    EXPECT_FALSE(fm().quPesqCtbMov.sql().contains("'1'='1"));
    fm().edOrdFim->clear();

    // The code list: whole numbers only, bound.
    fm().AlternarCodigos();
    // Typed after the switch to the list, since switching clears the field it hides.
    fm().edCodRedAleatorio->setText("5,6");
    fm().Pesquisar();
    // The search is still limited to March while this count has no dates, so the two agree only as
    // long as the entries of accounts 5 and 6 lie in that month.
    EXPECT_EQ(fm().quPesqCtbMov.recordCount(),
              scalar("select count(*) from ACBM19LC where PACODIGO = 1 and PCCODIGO in (5, 6)").asInt());
    // Anything but whole numbers and commas is refused with a message before the search opens.
    fm().edCodRedAleatorio->setText("5) or (1=1");
    driver.expectWarning("Informe os códigos reduzidos separados por vírgula");
    EXPECT_THROW(fm().Pesquisar(), Abort);

    // Dates: both required, real dates only.
    fm().edCodRedAleatorio->clear();
    fm().mdDataLFinal->setDate(std::nullopt);
    driver.expectWarning("Informe o período dos lançamentos.");
    EXPECT_THROW(fm().Pesquisar(), Abort);
    // Put in as raw text, because setDate takes a real date and could not hold 31 February. It
    // ends in an error, where a blank date gives a warning.
    fm().mdDataLFinal->setStoredText("31/02/24");
    driver.expectError("Data informada inválida.");
    EXPECT_THROW(fm().Pesquisar(), Abort);

    // The open trace: start, the statement with its values, end.
    fm().mdDataLFinal->setDate(QDate(2024, 3, 31));
    // Drops the traces of the earlier searches, so the three expected lines belong to the next
    // one.
    trace.clear();
    fm().Pesquisar();
    const QStringList t = traceOf("[quPesqCtbMovOpen]");
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0], "***INICIO");
    EXPECT_TRUE(t[1].contains("ACBM19LC")) << t[1].toStdString();
    EXPECT_EQ(t[2], "***FIM");
}

TEST_F(RelatoriosLegadoTest, CurrencyCheckAndTheCodeLabelSwitch)
{
    fm().edMoeda->setText("77");
    driver.expectWarning("Moeda Desconhecida");
    // An unknown code is not left in the field: it goes back to "00" and the description follows.
    fm().VerificarMoeda();
    EXPECT_EQ(fm().edMoeda->text(), "00");
    EXPECT_EQ(fm().laDescMoeda->text(), "Moeda Padrão");
    fm().edMoeda->setText("02");
    fm().VerificarMoeda();
    EXPECT_EQ(fm().laDescMoeda->text(), "Euro");

    // The label switches between the range and the list, clearing what it hides.
    fm().edCodRedInicio->setText("5");
    // Called twice in this test, once in each direction; what was typed in the hidden field must
    // not narrow a later search unseen.
    fm().AlternarCodigos();
    EXPECT_TRUE(fm().edCodRedInicio->text().isEmpty());
    // Asks whether the field is shown within the window, which does not depend on the window
    // itself being on the screen.
    EXPECT_TRUE(fm().edCodRedAleatorio->isVisibleTo(&fm()));
    fm().edCodRedAleatorio->setText("9");
    fm().AlternarCodigos();
    EXPECT_TRUE(fm().edCodRedAleatorio->text().isEmpty());
    EXPECT_TRUE(fm().edCodRedInicio->isVisibleTo(&fm()));
}

TEST_F(RelatoriosLegadoTest, OpensFromTheDispatcherWithTheProcessingMonth)
{
    dm->dDataProcessamento = QDate(2024, 3, 15);  // mid-month: still the whole month
    // Opened by name through the dispatcher and not by fm(), whose own creation of the window
    // would hide a dispatcher that opens nothing.
    ShowJanelaCtb("fmCtbRelatorios");
    ASSERT_TRUE(fmCtbRelatorios);
    QCoreApplication::processEvents();
    TfmCtbRelatorios& f = *fmCtbRelatorios.get();
    f.activateWindow();
    // The caption changes with the first activation, which also fills the dates; reading them
    // earlier would find them empty.
    test::waitFor([&] { return f.caption().contains("da Empresa"); });
    EXPECT_EQ(f.caption(), "Pcb03 - Relatórios Contábeis da Empresa: " + dm->sEmpresaNome);
    // The 15th becomes the first and the last day of its month.
    EXPECT_EQ(f.mdDataLInicio->storedText(), "01/03/24");
    EXPECT_EQ(f.mdDataLFinal->storedText(), "31/03/24");
    EXPECT_EQ(f.cbNivel->text(), "5");
    EXPECT_EQ(f.formStyle(), ui::FormStyle::StayOnTop);
    // The lines per page live in NumLinha.ini from one window to the next.
    f.edLinhaPagina->setText("60");
    // The reference f must not be used after this line, as closing the window also releases it.
    f.Close();
    EXPECT_FALSE(fmCtbRelatorios);
    EXPECT_EQ(ler(arquivo("NumLinha.ini")), QByteArray("60\r\n"));
    // This call to fm() builds a new window, so the 60 can only have come from the file.
    EXPECT_EQ(fm().edLinhaPagina->text(), "60");
}

TEST_F(RelatoriosLegadoTest, AnotherCurrencyGoesThroughTheWorkTableWithinTheSelection)
{
    // March in euros: the entries converted at the month's rates, the classification
    // range narrowing both the rebuild and the files.
    selecao({2024, 3, 1}, {2024, 3, 31});
    fm().edMoeda->setText("02");
    // Typing the code is not enough by itself; this check accepts it and fills the description
    // that the block repeats.
    fm().VerificarMoeda();
    // The bounds are texts: "11101999" closes the group that begins with "11101".
    fm().edOrdIni->setText("11101");
    fm().edOrdFim->setText("11101999");
    driver.expectWarning("Programa de relatórios não configurado.");
    fm().bbVisualiza->click();

    const qint64 caixaEBancos = scalar("select count(*) from ACBC15PC where PACODIGO = 1 and PCTIPO = 'A' "
                                       "and PCORDENACAO between '11101' and '11101999'").asInt();
    ASSERT_GT(caixaEBancos, 0);
    EXPECT_EQ(saldos("MOMOEDA = '02' and SCPERIODO = '2024-03-01'"), caixaEBancos);
    // A run in euros leaves no rows in the standard currency, not even for the accounts it
    // converted.
    EXPECT_EQ(saldos("MOMOEDA = '00'"), 0);
    // Account 6's debits, each at the sample's rate of its day (5,40 from 01/03, 5,50 from 15/03)
    // and to the cent, half up.
    Currency esperado;
    db::Statement d(dm->Database1, "select LCVALORDEBITO, LCDATALANCAMENTO from ACBM19LC where PACODIGO = 1 "
                                   "and PCCODIGO = 6 and LCVALORDEBITO > 0 "
                                   "and LCDATALANCAMENTO between '2024-03-01' and '2024-03-31'");
    d.execute();
    while (d.fetch()) {
        // The day of the entry chooses the rate: an entry of 14/03 is divided by 5.4 and one of
        // 15/03 by 5.5.
        const Scaled taxa = *Scaled::parse(d.value(1).asDate() >= QDate(2024, 3, 15) ? "5.5" : "5.4");
        // Each entry is rounded before it is added, so the total may differ from the converted
        // sum. At 5.4, two entries of 100 give 18.52 + 18.52 = 37.04, while 200 gives 37.04 and
        // 300 gives 55.56; other amounts can part by a cent.
        esperado = esperado + Currency::fromScaled(Scaled::divide(d.value(0).asCurrency().toScaled(), taxa, 2,
                                                                  RoundMode::HalfAwayFromZero));
    }
    // Without a debit in the month, zero would equal zero and the comparison would show nothing.
    EXPECT_GT(esperado, Currency());
    EXPECT_EQ(scalar("select SCVALORDEBITO from ACBC21SC where PACODIGO = 1 and PCCODIGO = 6 and MOMOEDA = '02' "
                     "and SCPERIODO = '2024-03-01'")
                  .asCurrency(),
              esperado);

    const QStringList contas = linhas(arquivo("acbc15.txt"));
    // The file lists accounts of any type in the range, whereas the balance rows above were
    // counted for the analytic ones.
    EXPECT_EQ(contas.size() - 1, scalar("select count(*) from ACBC15PC where PACODIGO = 1 "
                                        "and PCORDENACAO between '11101' and '11101999'").asInt());
    const QStringList lanc = linhas(arquivo("acbm19.txt"));
    // The entries are narrowed through the classification of their account, which the entry itself
    // does not hold, hence the join.
    const qint64 entradas = scalar("select count(*) from ACBM19LC lc join ACBC15PC pc on pc.PACODIGO = 1 and "
                                   "pc.PCCODIGO = lc.PCCODIGO where lc.PACODIGO = 1 and pc.PCORDENACAO between "
                                   "'11101' and '11101999' and lc.LCDATALANCAMENTO between '2024-03-01' and '2024-03-31'")
                                .asInt();
    ASSERT_EQ(lanc.size(), entradas + 36);
    EXPECT_TRUE(lanc.last(36).first().startsWith("+ Relatorio    : 03"));
    // The block begins right after the entries, so its tenth line is at entradas + 9.
    EXPECT_EQ(lanc.value(int(entradas) + 9), "+ Moeda        : 02 - Euro");
}

TEST_F(RelatoriosLegadoTest, AccountSearchesFillTheClassificationTheRangeOrTheList)
{
    // Prepares the answer to the next search window: it looks the code up and takes the row by a
    // double-click, as a user would. It must be called before each click on a search button.
    auto escolher = [this](const char* codigo) {
        driver.expectForm("fmPesquisaCtbConta", [codigo](ui::Form& form) {
            auto& s = static_cast<ledger::TfmPesquisaCtbConta&>(form);
            s.Pesquisar(codigo, "", "", "", "");
            s.dbgdPlanoContas->OnDblClick();
        }, ui::ModalResult::None);
    };
    escolher("5");
    // A single choice fills both ends, so the range covers just that account; this button fills
    // the classification and the next one the code.
    fm().bbPesqConta->click();
    EXPECT_EQ(fm().edOrdIni->text(), "11101001");
    EXPECT_EQ(fm().edOrdFim->text(), "11101001");
    escolher("6");
    fm().bbPesqCodRed->click();
    EXPECT_EQ(fm().edCodRedInicio->text(), "6");
    EXPECT_EQ(fm().edCodRedFim->text(), "6");
    // The list takes each choice after a comma.
    fm().AlternarCodigos();
    escolher("5");
    fm().bbPesqCodRed->click();
    escolher("9");
    fm().bbPesqCodRed->click();
    // In list mode the same button adds to the field instead of replacing it, and the first choice
    // gets no comma in front.
    EXPECT_EQ(fm().edCodRedAleatorio->text(), "5,9");
}

TEST_F(RelatoriosLegadoTest, AnAccountThatCannotBeWrittenIsCountedAndTheOthersAreWritten)
{
    // The database refuses account 6's month row; the months before are known current.
    test::SaldosGravadosEmDia(dm->Database1);
    // A check constraint makes the database itself refuse the row, so the failure arises in the
    // middle of the rebuild like a real one.
    dm->Database1.execute("alter table ACBC21SC add constraint CK_SEM_CONTA_6 check (PCCODIGO <> 6)");
    dm->IBTransaction1().commitRetaining();
    selecao({2024, 3, 1}, {2024, 3, 31});
    // The refusal does not stop the rebuild: the account is counted and the total is reported once
    // at the end.
    driver.expectWarning("Saldos não atualizados para 1 conta(s).");
    fm().bbAtualizaSaldo->click();
    const qint64 analiticas = scalar("select count(*) from ACBC15PC where PACODIGO = 1 and PCTIPO = 'A'").asInt();
    EXPECT_EQ(saldos("SCPERIODO = '2024-03-01'"), analiticas - 1);
    // None of its rows; every other account carried into April.
    EXPECT_EQ(saldos("PCCODIGO = 6"), 0);
    // April has the same number of rows, so the refused account left neither its month nor a
    // carried opening behind.
    EXPECT_EQ(saldos("SCPERIODO = '2024-04-01'"), analiticas - 1);
}

// An entry of January posted after the balances were brought up to date: the
// March file opens Caixa with it, whichever way the window rebuilds (once over
// the processing month, not at all outside it, month by month from February or
// over March alone). The stored balances come up to date first, as every
// statement brings them.
TEST_F(RelatoriosLegadoTest, AnEntryOfAnEarlierMonthReachesTheFilesInEveryMode)
{
    // Brings the balances up to date before the first January entry is posted, so that each entry
    // below arrives after the months it changes were already stored.
    SaldosEmDia(1, QDate(2024, 3, 1));
    const struct Caso {
        // The four modes differ in the setting, the processing month and the first date; the end
        // date is the last of March in each, so the same figures are expected of the file.
        const char* nome;
        bool mesAMes;
        QDate processamento, inicio;
    } casos[] = {
        {"once, the processing month", false, {2024, 3, 1}, {2024, 3, 1}},
        {"once, outside the processing month", false, {2024, 6, 1}, {2024, 3, 1}},
        {"month by month from February", true, {2024, 3, 1}, {2024, 2, 1}},
        {"month by month, March alone", true, {2024, 3, 1}, {2024, 3, 1}},
    };
    // Writes an amount as the accounts file does: four decimals, right-aligned in 21 characters.
    const auto numero = [](Currency v) { return ptbr::formatNumber(v, "0.0000").rightJustified(21); };
    // The entries are not removed between cases, so each pass adds another 1000 to January and
    // needs new openings. A run that kept the old stored balance would be short by that amount.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int seq = int(scalar("select max(LCSEQUENCIA) + 1 from ACBM19LC").asInt());
        dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCVALORDEBITO, "
                              "LCVALORCREDITO, LCDATALANCAMENTO, PACODIGO) values (:s, 5, 30, 1000, 0, "
                              "'2024-01-15', 1)",
                              {{"s", seq}});
        // The credit leg keeps the entry balanced and takes the following number.
        dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCVALORDEBITO, "
                              "LCVALORCREDITO, LCDATALANCAMENTO, PACODIGO) values (:s, 30, 5, 0, 1000, "
                              "'2024-01-15', 1)",
                              {{"s", seq + 1}});
        dm->IBTransaction1().commitRetaining();
        dm->GravarConfigEmpresa("SALDOS_MES_A_MES", c.mesAMes ? "S" : "N");
        dm->dDataProcessamento = c.processamento;
        selecao(c.inicio, {2024, 3, 31});
        if (c.mesAMes) {
            driver.expectWarning("ATENÇÃO: para recálculo dos saldos anteriores");
            // The end month is March, so a start in another month brings the question; the case of
            // March alone has the warning without it.
            if (c.inicio.month() != 3)
                driver.expectQuestion("meses distinto", "Sim");
        }
        driver.expectWarning("Programa de relatórios não configurado.");
        fm().bbVisualiza->click();
        driver.verify();
        // The expected balances are summed from the entries themselves, not from the stored rows
        // being tested.
        const auto soma = [&](const char* condicao) {
            return scalar(QString("select coalesce(sum(LCVALORDEBITO - LCVALORCREDITO), 0) from ACBM19LC "
                                  "where PACODIGO = 1 and PCCODIGO = 5 and %1")
                              .arg(condicao))
                .asCurrency();
        };
        QString caixa;
        for (const QString& l : linhas(arquivo("acbc15.txt")))
            if (l.startsWith(QString("5").rightJustified(21)))
                caixa = l;
        ASSERT_FALSE(caixa.isEmpty());
        // The totals start at 129 and take two columns of 21, so 171 is where the opening begins.
        // The 42 characters hold the opening and the closing side by side: the sum before 1 March
        // and the sum up to the 31st.
        EXPECT_EQ(caixa.mid(129 + 42, 42), numero(soma("LCDATALANCAMENTO < '2024-03-01'")) +
                                               numero(soma("LCDATALANCAMENTO <= '2024-03-31'")));
    }
}
