#include "GridTextFit.h"
#include "ArgumentosDARF.h"
#include "Connection.h"
#include "DataSet.h"
#include "Controls.h"
#include "DbGrid.h"
#include "JanelaPrincipal.h"
#include "Programa.h"
#include "QtPrinters.h"
#include "RetencoesTitulo.h"
#include "SampleDatabase.h"
#include "TabelasLidas.h"
#include "UiDriver.h"

#include <QDir>
#include <QDirIterator>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList databasesUnder(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, {"*.fdb"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

}  // namespace

TEST(Host, CreatesTheDatabaseOnFirstRunAndReusesItAfter)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("dados"), machine = machineIn(dir);
    const Saida first = run(data, machine);
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("fmLFCadastroImposto\tPlf30 - Tabelas de Impostos & Taxas\n"));
    const QString db = QDir(data).filePath("ctb.fdb");
    EXPECT_TRUE(first.out.startsWith("Banco de dados: " + db + "\n")) << first.out.toStdString();
    // The sample company starts on its own processing date.
    EXPECT_TRUE(first.out.contains("Empresa 1 - Serra Azul Comércio de Alimentos Ltda | Data de processamento: 01/03/2024"))
        << first.out.toStdString();
    ASSERT_TRUE(QFile::exists(db));
    ctb::db::ConnectionParams p;
    p.database = db;
    {
        ctb::db::Connection c(p);
        c.open();
        EXPECT_EQ(c.scalar("select count(*) from ACBM19LC").asInt(), 34);  // the sample company
        c.execute("insert into AUGC02CF values (1, 'MARCA', 'primeira execução')");
        c.shared().commit();
    }
    const Saida second = run(data, machine);
    EXPECT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_EQ(first.out, second.out);
    ctb::db::Connection c(p);
    c.open();
    EXPECT_EQ(c.scalar("select CFVALOR from AUGC02CF where CFCHAVE = 'MARCA'").asString(), "primeira execução");
}

TEST(Host, TheReadmeListsTheWindowsAsTheProgramDoes)
{
    QTemporaryDir dir;
    const Saida saida = run(dir.filePath("dados"), machineIn(dir));
    ASSERT_EQ(saida.code, 0) << saida.err.toStdString();
    // The program: after the database and the status line, "name<TAB>caption" a window.
    QStringList programa;
    for (const QString& linha : saida.out.split(u'\n', Qt::SkipEmptyParts))
        if (linha.contains(u'\t'))
            programa << linha;
    ASSERT_FALSE(programa.isEmpty()) << saida.out.toStdString();
    // The README: its table of windows, "| `name` | "caption" |" a row.
    QFile readme(CTB_README);
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    static const QRegularExpression linhaTabela(QStringLiteral("^\\| `(\\w+)` \\| \"(.*)\" \\|$"));
    QStringList documentadas;
    for (const QString& linha : QString::fromUtf8(readme.readAll()).split(u'\n')) {
        const auto m = linhaTabela.match(linha);
        if (m.hasMatch())
            documentadas << m.captured(1) + u'\t' + m.captured(2);
    }
    EXPECT_EQ(documentadas, programa);
}

TEST(Host, BadDatabaseSettingsStopTheStartAndCreateNothing)
{
    const QString rule = QStringLiteral(". Informe um número inteiro de segundos de 1 a 32767.");
    const struct Case {
        QByteArray ini;  // the [Database] lines of ctb.ini; empty: no file
        QStringList env;
        QString message;  // "%1" is the temporary folder
    } cases[] = {
        {"Path=livros/empresa.fdb", {}, "Banco de dados não encontrado: %1/dados/livros/empresa.fdb"},
        {"Path=%1/outra.fdb", {}, "Banco de dados não encontrado: %1/outra.fdb"},
        {{}, {"CTB_DATABASE=%1/nada.fdb"}, "Banco de dados não encontrado: %1/nada.fdb"},
        {"LockTimeout=abc", {}, "LockTimeout inválido em ctb.ini: \"abc\"" + rule},
        {"LockTimeout=-5", {}, "LockTimeout inválido em ctb.ini: \"-5\"" + rule},
        {"LockTimeout=0", {}, "LockTimeout inválido em ctb.ini: \"0\"" + rule},
        {"LockTimeout=1,5", {}, "LockTimeout inválido em ctb.ini: \"1,5\"" + rule},
        {"LockTimeout=1, 5", {}, "LockTimeout inválido em ctb.ini: \"1, 5\"" + rule},
        {{}, {"CTB_LOCK_TIMEOUT=abc"}, "CTB_LOCK_TIMEOUT inválido: \"abc\"" + rule},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString data = dir.filePath("dados");
        auto inDir = [&](QString text) { return text.replace("%1", dir.path()); };
        if (!c.ini.isEmpty())
            write(QDir(data).filePath("ctb.ini"), "[Database]\n" + inDir(QString::fromUtf8(c.ini)).toUtf8() + "\n");
        QStringList env;
        for (const QString& e : c.env)
            env << inDir(e);
        const QString message = inDir(c.message);
        const Saida s = run(data, machineIn(dir), env);
        EXPECT_NE(s.code, 0) << message.toStdString();
        EXPECT_EQ(s.err.trimmed().section(u'\n', -1), message);
        EXPECT_EQ(databasesUnder(dir.path()), QStringList()) << message.toStdString();
        if (c.ini.isEmpty()) {
            EXPECT_FALSE(QFile::exists(data)) << message.toStdString();
        }
    }
}

TEST(Host, ARelativePathOpensBesideCtbIniWhateverTheWorkingFolder)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("dados"), books = dir.filePath("dados/livros/empresa.fdb");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("dados/livros")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("trabalho/livros")));
    ASSERT_TRUE(QFile::copy(ctb::test::sampleFile(), books));
    QFile(books).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    write(QDir(data).filePath("ctb.ini"), "[Database]\nPath=livros/empresa.fdb\n");

    const Saida s = run(data, machineIn(dir), {}, dir.filePath("trabalho"));
    ASSERT_EQ(s.code, 0) << s.err.toStdString();
    EXPECT_TRUE(s.out.startsWith("Banco de dados: " + books + "\n")) << s.out.toStdString();
    EXPECT_EQ(databasesUnder(dir.path()), QStringList{books});
}

TEST(Host, ARelativePasswordFileIsReadBesideCtbIniWhateverTheWorkingFolder)
{
    const struct Case {
        QFileDevice::Permissions permissions;
        QString refusal;  // empty: the program starts; "%1" is the data folder
    } cases[] = {
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner, {}},
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther,
         "O arquivo de senha deve ser legível só pelo seu dono: %1/segredos/senha"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString data = dir.filePath("dados");
        ASSERT_TRUE(QDir().mkpath(dir.filePath("trabalho/segredos")));
        write(QDir(data).filePath("ctb.ini"), "[Database]\nPasswordFile=segredos/senha\n");
        write(QDir(data).filePath("segredos/senha"), "s3nh4\n");
        QFile(QDir(data).filePath("segredos/senha")).setPermissions(c.permissions);
        // The same name under the working folder, which is not the one read.
        write(dir.filePath("trabalho/segredos/senha"), "outra\n");
        QFile(dir.filePath("trabalho/segredos/senha")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        const Saida s = run(data, machineIn(dir), {}, dir.filePath("trabalho"));
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(s.code, 0) << s.err.toStdString();
        } else {
            EXPECT_NE(s.code, 0);
            EXPECT_EQ(s.err.trimmed().section(u'\n', -1), QString(c.refusal).arg(data));
        }
    }
}

namespace {

// The modules loaded once, over a copy of the sample database in the default place.
class HostWindowTest : public ctb::test::UiTest {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        const QString data = s_dir->filePath("dados");
        QDir().mkpath(data);
        const QString db = QDir(data).filePath("ctb.fdb");
        QFile::copy(ctb::test::sampleFile(), db);
        QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        s_base = new Modulo;
        s_contabil = new Modulo;
        if (!s_base->carregar(caminhoModulo("libTavoUg70.so")) || !s_contabil->carregar(caminhoModulo("libTavoCtb70.so")))
            return;
        if (auto* iniciar = s_base->simbolo<int(const char*, const char*, const char*)>("UgIniciar"))
            s_iniciado = iniciar(data.toUtf8().constData(), CTB_SCHEMA_DIR, machineIn(*s_dir).toUtf8().constData()) == 0;
    }
    static void TearDownTestSuite()
    {
        if (s_iniciado)
            s_base->simbolo<void()>("UgFinalizar")();
        delete s_contabil;
        delete s_base;
        delete s_dir;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_iniciado) << s_base->erro().toStdString() << s_contabil->erro().toStdString();
    }

    Modulo& base() { return *s_base; }
    Modulo& contabil() { return *s_contabil; }
    QString ug(const char* export_) { return QString::fromUtf8(s_base->simbolo<const char*()>(export_)()); }
    static QString database() { return s_dir->filePath("dados/ctb.fdb"); }

    static ctb::ui::Form* visibleForm(const QString& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return dynamic_cast<ctb::ui::Form*>(w);
        return nullptr;
    }

    static QTemporaryDir* s_dir;
    static Modulo* s_base;
    static Modulo* s_contabil;
    static bool s_iniciado;
};
QTemporaryDir* HostWindowTest::s_dir = nullptr;
Modulo* HostWindowTest::s_base = nullptr;
Modulo* HostWindowTest::s_contabil = nullptr;
bool HostWindowTest::s_iniciado = false;

}  // namespace

TEST_F(HostWindowTest, LoadsTheModulesAndOpensWindowsByName)
{
    EXPECT_EQ(contabil().simbolo<void()>("NaoExiste"), nullptr);
    EXPECT_EQ(ug("UgBancoDeDados"), database());
    JanelaPrincipal janela(base(), contabil());
    // The module's own list: name and caption, opened by the name.
    ASSERT_EQ(janela.lista()->count(), 20);
    const QListWidgetItem* lote = janela.lista()->item(6);
    EXPECT_EQ(lote->text(), "fmCtbLancamentoLote — Pesquisa Lotes de Lançamentos Contábeis");
    EXPECT_EQ(lote->data(JanelaPrincipal::PapelNome).toString(), "fmCtbLancamentoLote");
    EXPECT_EQ(janela.caption(), "Contabilidade e Livros Fiscais - Empresa 1");
    driver.expectPlain("Janela não encontrada!");
    janela.abrir("fmctblancamento");
    EXPECT_TRUE(janela.ativarEmpresa());
}

TEST_F(HostWindowTest, EnterInTheListOpensTheWindowAndNothingElse)
{
    JanelaPrincipal janela(base(), contabil());
    janela.Show();
    janela.abrir("fmCtbLancamento");  // a module window open behind
    ASSERT_NE(visibleForm("fmCtbLancamento"), nullptr);
    janela.activateWindow();
    janela.lista()->setFocus();
    janela.lista()->setCurrentRow(6);  // fmCtbLancamentoLote
    QTest::keyClick(janela.lista(), Qt::Key_Return);
    EXPECT_NE(visibleForm("fmCtbLancamentoLote"), nullptr);
    EXPECT_TRUE(driver.seen().empty());  // "Ativar" was not pressed: no warning
}

TEST_F(HostWindowTest, TheFiscalReportWindowOpensFromTheList)
{
    JanelaPrincipal janela(base(), contabil());
    janela.Show();
    const QListWidgetItem* item = janela.lista()->item(18);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "fmLFRelatorios64 — Relatórios dos Livros Fiscais");
    janela.activateWindow();
    janela.lista()->setFocus();
    janela.lista()->setCurrentRow(18);
    QTest::keyClick(janela.lista(), Qt::Key_Return);
    ctb::ui::Form* relatorios = visibleForm("fmLFRelatorios64");
    ASSERT_NE(relatorios, nullptr);
    EXPECT_EQ(relatorios->caption(), "Relatórios dos Livros Fiscais");
    EXPECT_TRUE(driver.seen().empty());
}

TEST_F(HostWindowTest, TheCompanyStartsOnItsOwnDateAndATypedDateHoldsForTheSession)
{
    JanelaPrincipal janela(base(), contabil());
    janela.Show();
    auto* empresa = janela.findChild<QSpinBox*>("edEmpresa");
    auto* data = janela.findChild<ctb::ui::DateEdit*>("deDataProcessamento");
    auto* ativar = janela.findChild<ctb::ui::Button*>("btAtivar");
    ASSERT_TRUE(empresa && data && ativar);
    auto type = [&](const char* text) {
        data->setFocus();
        data->setDate(std::nullopt);
        data->setCursorPosition(0);
        QTest::keyClicks(data, text);
    };
    auto active = [&] {
        return janela.status()->panelText(0) + " | " + janela.status()->panelText(1) + " | " + ug("UgDataProcessamento");
    };
    const QString company1 = "Empresa 1 - Serra Azul Comércio de Alimentos Ltda";
    const QString today = QDate::currentDate().toString("dd/MM/yyyy") + " | " + QDate::currentDate().toString(Qt::ISODate);

    EXPECT_EQ(data->date(), QDate(2024, 3, 1));
    EXPECT_EQ(active(), company1 + " | Data de processamento: 01/03/2024 | 2024-03-01");
    // At the window's opening size the status line shows its whole text.
    QApplication::processEvents();
    EXPECT_TRUE(ctb::test::panelFits(*janela.status(), 1));

    type("15032024");
    QTest::mouseClick(ativar, Qt::LeftButton);
    EXPECT_EQ(active(), company1 + " | Data de processamento: 15/03/2024 | 2024-03-15");
    QTest::mouseClick(ativar, Qt::LeftButton);  // again: the typed date stays
    EXPECT_EQ(active(), company1 + " | Data de processamento: 15/03/2024 | 2024-03-15");

    // Another company: the date goes blank, and blank is the company's own.
    {
        ctb::db::ConnectionParams p;
        p.database = database();
        ctb::db::Connection c(p);
        c.open();
        c.execute("update or insert into AUGC01PA (PACODIGO, PAEMPRAZAO) values (2, 'Filial Norte') matching (PACODIGO)");
        c.shared().commit();
    }
    empresa->setValue(2);
    EXPECT_TRUE(data->isBlank());
    QTest::mouseClick(ativar, Qt::LeftButton);
    EXPECT_EQ(active(), "Empresa 2 - Filial Norte | Data de processamento: " + today);  // no date of its own: today
    // A code no company has is refused, and the active company stays.
    empresa->setValue(77);
    driver.expectError("Empresa 77 não cadastrada.");
    QTest::mouseClick(ativar, Qt::LeftButton);
    EXPECT_EQ(active(), "Empresa 2 - Filial Norte | Data de processamento: " + today);
    EXPECT_EQ(ug("UgEmpresaNome"), "Filial Norte");
    empresa->setValue(1);
    QTest::mouseClick(ativar, Qt::LeftButton);
    EXPECT_EQ(active(), company1 + " | Data de processamento: 01/03/2024 | 2024-03-01");

    // A date that is no date is refused and changes nothing.
    type("31022024");
    driver.expectWarning("Data de processamento inválida.");
    QTest::mouseClick(ativar, Qt::LeftButton);
    EXPECT_EQ(active(), company1 + " | Data de processamento: 01/03/2024 | 2024-03-01");

    // A module window open keeps the company: its queries and fields belong to it.
    janela.abrir("fmCtbRotinaMensal");
    QPointer<QWidget> rotinas = visibleForm("fmCtbRotinaMensal");
    ASSERT_TRUE(rotinas);
    empresa->setValue(2);
    driver.expectWarning("Feche as janelas abertas antes de trocar a empresa ou a data.");
    QTest::mouseClick(ativar, Qt::LeftButton);
    driver.verify();
    EXPECT_EQ(active(), company1 + " | Data de processamento: 01/03/2024 | 2024-03-01");
    rotinas->close();
    empresa->setValue(1);

    // The session's date is not stored: the setting keeps the company's own.
    ctb::db::ConnectionParams p;
    p.database = database();
    ctb::db::Connection c(p);
    c.open();
    EXPECT_EQ(c.scalar("select CFVALOR from AUGC02CF where PACODIGO = 1 and CFCHAVE = 'DATA_PROCESSAMENTO'").asString(),
              "2024-03-01");
}

TEST_F(HostWindowTest, TheDARFCommandShowsTheModulesDatesAndOpensTheFilledForm)
{
    JanelaPrincipal janela(base(), contabil());
    janela.Show();
    auto* comando = janela.findChild<ctb::ui::Button*>("btDARF");
    ASSERT_TRUE(comando && comando->isEnabled());
    driver.expectForm("fmArgumentosDARF", [&](ctb::ui::Form& f) {
        auto& a = dynamic_cast<ArgumentosDARF&>(f);
        auto datas = [&] { return a.lbPeriodoApuracao->text() + " | " + a.lbVencimento->text(); };
        QTest::keyClicks(a.edCodigoReceita, "1708");
        QTest::keyClicks(a.edDocumento, "0000042");
        QTest::keyClicks(a.edComplemento, "NF 123");
        QTest::keyClicks(a.edCNPJ, "12.345.678/0001-90");
        a.ceValor->selectAll();
        QTest::keyClicks(a.ceValor, "1234,5");
        a.deDataApuracao->setDate(QDate(2024, 3, 16));
        a.deDataVencimento->setDate(QDate(2024, 3, 16));
        // Each rule as the module computes it; a code outside the rules gives the zero date.
        const struct Caso {
            const char *apuracao, *vencimento, *datas;
        } casos[] = {
            {"1", "1", "31/03/2024 | 20/04/2024"},
            {"2", "2", "31/03/2024 | 30/04/2024"},
            {"9", "1", "30/12/1899 | 20/04/2024"},
            {"1", "1", "31/03/2024 | 20/04/2024"},
        };
        for (const Caso& c : casos) {
            a.edPeriodicidadeApuracao->setText(c.apuracao);
            a.edPeriodicidadeVencimento->setText(c.vencimento);
            EXPECT_EQ(datas(), c.datas) << c.apuracao << c.vencimento;
        }
        a.deDataVencimento->setDate(std::nullopt);
        EXPECT_EQ(datas(), "31/03/2024 | data inválida");
        a.deDataVencimento->setDate(QDate(2024, 3, 16));
        QTest::mouseClick(a.btImprimir, Qt::LeftButton);
    });
    QStringList campos;
    driver.expectForm("fmDARF", [&](ctb::ui::Form& f) {
        for (const char* nome : {"ed01", "ma02", "ma03", "ma04", "ma06", "ce07", "ce10"})
            campos << f.findChild<QLineEdit*>(nome)->text();
    });
    QTest::mouseClick(comando, Qt::LeftButton);
    EXPECT_EQ(campos, (QStringList{"Serra Azul Comércio de Alimentos Ltda / (48) 3222-4150", "31/03/2024",
                                   "34.567.891/0001-84", "1708", "20/04/2024", "1.234,50", "1.234,50"}));
}

TEST_F(HostWindowTest, PesquisaLivroFiscalRunsTheModulesBookLineSearch)
{
    JanelaPrincipal janela(base(), contabil());
    auto* botao = janela.findChild<ctb::ui::Button*>("btPesquisaLivroFiscal");
    ASSERT_NE(botao, nullptr);
    driver.expectForm("fmPesquisaLFMovimento", [](ctb::ui::Form& f) {
        EXPECT_TRUE(f.caption().startsWith("Pesquisa Movimento Livro Fiscal - Empresa: ")) << f.caption().toStdString();
        f.findChild<ctb::ui::Button*>("bbPesquisa")->click();
    }, ctb::ui::ModalResult::Cancel);
    driver.expectPlain("Nenhuma escolha.");
    botao->click();
    EXPECT_EQ(driver.seen().size(), 2u);
}

TEST_F(HostWindowTest, PesquisaGeralRunsTheModulesLookupAndShowsWhatCameBack)
{
    JanelaPrincipal janela(base(), contabil());
    auto* botao = janela.findChild<ctb::ui::Button*>("btPesquisaGeral");
    ASSERT_NE(botao, nullptr);
    EXPECT_EQ(botao->text(), "&Pesquisa geral");
    // The request: a kind by its name and three column names.
    auto pedido = [](const char* tipo, QStringList campos) {
        return [=](ctb::ui::Form& f) {
            auto* cb = f.findChild<ctb::ui::ComboBox*>("cbTipo");
            ASSERT_EQ(cb->count(), 40);
            cb->setCurrentIndex(cb->findText(tipo));
            for (int i = 0; i < 3; ++i)
                f.findChild<ctb::ui::Edit*>(QString("edCampo%1").arg(i))->setText(campos[i]);
        };
    };
    driver.expectForm("fmPedidoPesquisaGeral", pedido("tpCtbHistorico", {"hcCodigo", "hcDescricao", "hcTipo"}));
    driver.expectForm("fmPesquisaGeralCtb", [](ctb::ui::Form& f) {
        EXPECT_EQ(f.caption(), "Pesquisa de Histórico Padrão");
        f.findChild<ctb::ui::MaskEdit*>("mdCampo1")->setText("capital");
        f.findChild<ctb::ui::Button*>("bbPesquisa")->click();
        f.findChild<ctb::ui::DbGrid*>("dbgdGeral")->OnDblClick();
    }, ctb::ui::ModalResult::None);
    driver.expectPlain("hcCodigo: 8\rhcDescricao: Integralização de capital social\rhcTipo: A");
    botao->click();

    // A lookup left without a choice, and a kind without a configuration.
    driver.expectForm("fmPedidoPesquisaGeral", pedido("TpLancamentoISSQNctb", {"CODIGO", "", ""}));
    driver.expectForm("fmPesquisaGeralCtb", [](ctb::ui::Form&) {}, ctb::ui::ModalResult::Cancel);
    driver.expectPlain("Nenhuma escolha.");
    botao->click();
    driver.expectForm("fmPedidoPesquisaGeral", pedido("tpProduto", {"CODIGO", "", ""}));
    driver.expectPlain("Nenhuma escolha.");
    botao->click();
    // The request cancelled: no lookup, no message.
    driver.expectForm("fmPedidoPesquisaGeral", [](ctb::ui::Form&) {}, ctb::ui::ModalResult::Cancel);
    botao->click();
    EXPECT_EQ(driver.seen().size(), 9u);

    // The suite's registers: the base module's cost centres, a sibling module's vehicles.
    driver.expectForm("fmPedidoPesquisaGeral", pedido("tpCCusto", {"cccodigo", "ccdescricao", "CCDESCRICAO"}));
    driver.expectForm("fmPesquisaGeralCtb", [](ctb::ui::Form& f) {
        EXPECT_EQ(f.caption(), "Pesquisa de Centro de Custo");
        f.findChild<ctb::ui::MaskEdit*>("mdCampo1")->setText("comer");
        f.findChild<ctb::ui::Button*>("bbPesquisa")->click();
        f.findChild<ctb::ui::DbGrid*>("dbgdGeral")->OnDblClick();
    }, ctb::ui::ModalResult::None);
    driver.expectPlain("cccodigo: 2\rccdescricao: Comercial\rCCDESCRICAO: Comercial");
    botao->click();
    driver.expectForm("fmPedidoPesquisaGeral", pedido("TpVeiculo", {"EVCODIGO", "EVPLACA", ""}));
    driver.expectForm("fmPesquisaGeralCtb", [](ctb::ui::Form& f) {
        EXPECT_EQ(f.caption(), "Pesquisa de Veículos e Equipamentos");
        EXPECT_GT(f.findChild<ctb::ui::ComboBox*>("cbCampos")->count(), 0);
        f.findChild<ctb::ui::Button*>("bbPesquisa")->click();
        EXPECT_EQ(f.findChild<ctb::ui::StatusBar*>("stInformacao")->panelText(1), "Registros Encontrados: 0");
    }, ctb::ui::ModalResult::Cancel);
    driver.expectPlain("Nenhuma escolha.");
    botao->click();
    EXPECT_EQ(driver.seen().size(), 15u);
}

TEST_F(HostWindowTest, RetencoesPositionsATitleAndRunsTheModulesWithholdingExports)
{
    {
        ctb::db::ConnectionParams p;
        p.database = database();
        ctb::db::Connection c(p);
        c.open();
        c.execute("insert into ACPC6001 (PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, SEQUENCIA_DOCUMENTO, "
                  "DATA_EMISSAO, DATA_VCTO, VALOR_DCTO, PGVALORORIGINAL, OBSERVACAO) "
                  "values ('01', '0000777', '00002', '1', '2024-03-05', '2024-03-20', 993.5, 1000, 'Frete')");
        c.execute("insert into ALFM40IC (ICCODIGO, PGEMITENTE, PGDOCUMENTO, PGLOCAL, PGSEQUENCIA, IMCODIGO, "
                  "ICBASECALCULO, ICALIQUOTA, ICVALOR, ICCONTABILIZAR) "
                  "values (901, '00002', '0000777', '01', '1', 5, 1000, 0.65, 6.5, 'N')");
        c.shared().commit();
    }
    JanelaPrincipal janela(base(), contabil());
    auto* comando = janela.findChild<ctb::ui::Button*>("btRetencoes");
    ASSERT_NE(comando, nullptr);
    driver.expectForm("fmRetencoesTitulo", [&](ctb::ui::Form& f) {
        auto& r = dynamic_cast<RetencoesTitulo&>(f);
        ASSERT_TRUE(r.btRetencoes->isEnabled() && r.btGerar->isEnabled());
        QTest::keyClicks(r.edFilial, "01");
        QTest::keyClicks(r.edNumero, "0000777");
        QTest::keyClicks(r.edEmitente, "00002");
        QTest::keyClicks(r.edSequencia, "1");
        driver.expectForm("fmPesquisa", [](ctb::ui::Form& g) {
            EXPECT_EQ(g.caption(), "Retenção de Impostos");
            EXPECT_EQ(g.findChild<ctb::ui::DbGrid*>("dbgdGeral")->dataSet()->recordCount(), 1);
        });
        r.btRetencoes->click();
        EXPECT_EQ(r.lbTotal->text(), "6,50");
        driver.expectWarning("Foram geradas parcelas a pagar das retenções: \rDocumento: 0000001  Sequência: 1\r");
        r.btGerar->click();
        // Nothing more to make; and a key that finds no title.
        r.btGerar->click();
        r.edNumero->setText("0000778");
        driver.expectError("Título a pagar não encontrado.");
        r.btRetencoes->click();
    });
    comando->click();
    EXPECT_EQ(driver.seen().size(), 4u);
}

TEST_F(HostWindowTest, TheProgramClosesAndFreesItsWindowsBeforeTheDataModule)
{
    QPointer<QWidget> lancamento, termo, rotinas;
    {
        JanelaPrincipal janela(base(), contabil());
        janela.Show();
        janela.abrir("fmCtbLancamento");
        janela.abrir("fmCtbTermo");
        lancamento = visibleForm("fmCtbLancamento");
        termo = visibleForm("fmCtbTermo");
        ASSERT_TRUE(lancamento && termo);

        // A new term without its name: closing the main window asks it to close,
        // it refuses with its rule's message, and the program goes on.
        termo->findChild<ctb::ui::Button*>("bbNovo")->click();
        auto* texto = termo->findChild<QWidget*>("dbmeTexto");
        texto->setFocus();
        QTest::keyClicks(texto, "Termo sem nome");
        driver.expectError("Nome do termo inválido");
        janela.Close();
        driver.verify();
        EXPECT_TRUE(janela.isVisible());
        ASSERT_TRUE(termo && termo->isVisible());

        auto* nome = termo->findChild<QLineEdit*>("dbedNome");
        nome->setFocus();
        QTest::keyClicks(nome, "Diario Geral");
        janela.Close();
        EXPECT_FALSE(janela.isVisible());
        // Each window is gone once it is closed, before anything else is freed.
        EXPECT_TRUE(lancamento.isNull());
        EXPECT_TRUE(termo.isNull());
        ctb::db::ConnectionParams p;
        p.database = database();
        ctb::db::Connection c(p);
        c.open();
        EXPECT_EQ(c.scalar("select count(*) from AUGC39CI where CICODIGOCORRECAO = 'Diario Geral'").asInt(), 1);
    }
    // The main program's end with windows still open: they are freed with it.
    {
        JanelaPrincipal janela(base(), contabil());
        janela.Show();
        janela.abrir("fmCtbLancamento");
        janela.abrir("fmCtbRotinaMensal");
        lancamento = visibleForm("fmCtbLancamento");
        rotinas = visibleForm("fmCtbRotinaMensal");
        ASSERT_TRUE(lancamento && rotinas);
    }
    EXPECT_TRUE(lancamento.isNull());
    EXPECT_TRUE(rotinas.isNull());
}

TEST_F(HostWindowTest, TheIssqnWindowsSupplierRegisterCommandIsAnsweredByTheProgram)
{
    JanelaPrincipal janela(base(), contabil());
    janela.Show();
    janela.abrir("fmLFCadastroISS");
    ctb::ui::Form* iss = visibleForm("fmLfMovIss1");
    ASSERT_NE(iss, nullptr);
    EXPECT_EQ(iss->caption(), "Lançamento de ISSQN");
    auto* rotulo = iss->findChild<ctb::ui::Label*>("lbFornecedor");
    ASSERT_NE(rotulo, nullptr);
    driver.expectWarning("Cadastro não disponível neste programa.");
    rotulo->OnClick();
    iss->Close();
}

// The book-entry window's labels: the module's own history register opens as its
// window; another module's register is not in this program.
TEST_F(HostWindowTest, TheBookEntryLabelsOpenTheModulesRegistersOrSayTheyAreNotHere)
{
    JanelaPrincipal janela(base(), contabil());
    janela.Show();
    janela.abrir("fmLFMovimento");
    ctb::ui::Form* livro = visibleForm("fmLFMovimento");
    ASSERT_NE(livro, nullptr);
    auto clicar = [&](const char* nome) {
        auto* rotulo = livro->findChild<ctb::ui::Label*>(nome);
        ASSERT_NE(rotulo, nullptr) << nome;
        rotulo->OnClick();
    };
    clicar("lbHistorico");
    ctb::ui::Form* historico = visibleForm("fmCtbHistorico");
    ASSERT_NE(historico, nullptr);
    historico->Close();
    for (const char* nome : {"lbOperacao", "lbMensagem"}) {
        driver.expectWarning("Cadastro não disponível neste programa.");
        clicar(nome);
    }
    driver.expectQuestion("Deseja cadastrar cliente ou fornecedor?", "Cliente");
    driver.expectWarning("Cadastro não disponível neste programa.");
    clicar("lbEmitente");
    livro->Close();
}

namespace {

// The look: Down, Up, PgDn and PgUp, three times each, from where the window's
// focus is, Tab round every control and Shift+Tab back; then the close, by the
// window system (as Alt+F4) or by Esc. Anything asked fails through the driver.
void olhar(ctb::ui::Form& janela, ctb::test::CloseBy fechar)
{
    SCOPED_TRACE(janela.objectName().toStdString());
    QApplication::setActiveWindow(&janela);
    QWidget* foco = QApplication::focusWidget();
    for (QWidget* w = janela.nextInFocusChain(); (!foco || foco->window() != &janela) && w != &janela;
         w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&janela) && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            foco = QApplication::focusWidget();
        }
    ASSERT_NE(foco, nullptr);
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp})
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), k);
    ctb::test::walkRoundAndClose(janela, fechar);
}

QSet<QWidget*> visiveis()
{
    QSet<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<ctb::ui::Form*>(w) && w->isVisible())
            out << w;
    return out;
}

}  // namespace

// A look at every window of the main list and every window a button of the main
// window opens, as the user opens them: the browse keys, Tab through every control
// and Shift+Tab back, closed by Alt+F4 and, again, by Esc. Every table reads the
// same from another attachment after each window, and after the program's end.
TEST_F(HostWindowTest, ALookAtEveryWindowWritesNothing)
{
    ctb::db::ConnectionParams p;
    p.database = database();
    ctb::db::Connection outra(p);
    outra.open();
    const TabelasLidas inicio = LerTabelas(outra);
    TabelasLidas antes = inicio;
    // The windows that run modally, by what opens them, and what their close shows.
    const std::map<QString, std::pair<QString, QString>> modais = {
        {"fmLFCadastroFaixaEPP", {"fmPesquisa", ""}},
        {"fmLFCadastroImposto", {"fmPesquisa", ""}},
        {"btDARF", {"fmArgumentosDARF", ""}},
        {"btPesquisaGeral", {"fmPedidoPesquisaGeral", ""}},
        {"btPesquisaLivroFiscal", {"fmPesquisaLFMovimento", "Nenhuma escolha."}},
        {"btRetencoes", {"fmRetencoesTitulo", ""}},
    };
    int janelas = 0;
    {
        JanelaPrincipal principal(base(), contabil());
        principal.Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
        // Each way in: a row of the list (Enter on it), or a button (Space on it).
        std::vector<std::pair<QString, std::function<void()>>> entradas;
        for (int i = 0; i < principal.lista()->count(); ++i)
            entradas.emplace_back(principal.lista()->item(i)->data(JanelaPrincipal::PapelNome).toString(), [&principal, i] {
                principal.lista()->setFocus();
                principal.lista()->setCurrentRow(i);
                QTest::keyClick(principal.lista(), Qt::Key_Return);
            });
        for (auto* b : principal.findChildren<ctb::ui::Button*>())
            if (b->objectName() != "btAtivar" && b->objectName() != "btAbrir")
                entradas.emplace_back(b->objectName(), [b] {
                    b->setFocus();
                    QTest::keyClick(b, Qt::Key_Space);
                });
        for (const auto& [nome, abrir] : entradas)
            for (ctb::test::CloseBy fechar : {ctb::test::CloseBy::WindowSystem, ctb::test::CloseBy::Esc}) {
                SCOPED_TRACE(nome.toStdString() + (fechar == ctb::test::CloseBy::Esc ? " Esc" : " Alt+F4"));
                QApplication::setActiveWindow(&principal);
                const auto modal = modais.find(nome);
                if (modal != modais.end()) {
                    driver.expectForm(modal->second.first, [fechar](ctb::ui::Form& f) { olhar(f, fechar); },
                                      ctb::ui::ModalResult::None);
                    if (!modal->second.second.isEmpty())
                        driver.expectPlain(modal->second.second);
                    abrir();
                    driver.verify();
                } else {
                    const auto antes = visiveis();
                    abrir();
                    const auto novas = visiveis() - antes;
                    ASSERT_EQ(novas.size(), 1);
                    auto* f = static_cast<ctb::ui::Form*>(*novas.begin());
                    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
                    olhar(*f, fechar);
                }
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                ++janelas;
                TabelasLidas depois = LerTabelas(outra);
                const QStringList diferencas = DiferencasEntre(antes, depois);
                EXPECT_TRUE(diferencas.isEmpty()) << diferencas.join(u'\n').toStdString();
                antes = std::move(depois);  // each window answers for its own look
            }
    }
    EXPECT_EQ(janelas, 2 * (20 + 12));
    // The program's orderly end commits whatever was left pending: nothing.
    base().simbolo<void()>("UgFinalizar")();
    const QStringList diferencas = DiferencasEntre(inicio, LerTabelas(outra));
    EXPECT_TRUE(diferencas.isEmpty()) << diferencas.join(u'\n').toStdString();
    s_iniciado = base().simbolo<int(const char*, const char*, const char*)>("UgIniciar")(
                     s_dir->filePath("dados").toUtf8().constData(), CTB_SCHEMA_DIR,
                     machineIn(*s_dir).toUtf8().constData()) == 0;
}
