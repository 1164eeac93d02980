// The classification register and the rate file: the reader under either locale
// and its refusals; the update per classification over the NCM's three forms;
// the import per branch, again, with a failing row and with no branch; the rate
// view behind the labels; the monophasic code, its search and the linked windows;
// the keyboard and closing.
#include "DbControls.h"
#include "DbGrid.h"
#include "JanelaLivroFiscalTest.h"
#include "ProgressWindow.h"
#include "TestDirs.h"
#include "uCadRecGNRE.h"
#include "uClasFisc.h"
#include "uClasMonofasico.h"
#include "uJanela.h"
#include "uLFClasMonofasicos.h"
#include "uLFClassificacao.h"
#include "uLog.h"
#include "uRegistro.h"
#include "uTabelaIBPT.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <clocale>
#include <functional>

using namespace ctb;
using namespace ctb::fiscal_books;

namespace {

QString fixture(const char* nome) { return QStringLiteral(CTB_IBPT_FIXTURES "/") + QString::fromLatin1(nome); }

QByteArray conteudo(const char* nome)
{
    QFile f(fixture(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll();
}

const char* const kVirgula = "Linha 4 inválida: alíquota nacional \"13,45\" inválida. Nada foi atualizado.";

// The classifications each case looks at: code, number.
const std::pair<int, const char*> kClassificacoes[] = {
    {601, "0101.21.00"}, {602, "0101.2100"},  {603, "01012100"},   {604, "010121009"},
    {605, "0101.22.00"}, {606, "1012100"},    {607, "0201.10.00"}, {608, "01012101"},
};

}  // namespace

TEST(TabelaIBPT, TheFileReadsTheSameUnderAPtBrAndACLocale)
{
    const QLocale antes;
    const std::string numerico = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* local : {"pt_BR", "C"}) {
        SCOPED_TRACE(local);
        QLocale::setDefault(QLocale(QString::fromLatin1(local)));
        std::setlocale(LC_NUMERIC, std::string(local) == "C" ? "C" : "pt_BR.UTF-8");
        const ArquivoIBPT a = LerArquivoIBPT(conteudo("tabela.csv"));
        EXPECT_EQ(a.linhasDados, 4);
        QStringList lidas;
        for (const LinhaIBPT& l : a.linhas)
            lidas << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                         .arg(l.linha)
                         .arg(l.ncm, l.comPontos(), l.meioPonto(), QString::fromStdString(l.nacional.toString()),
                              QString::fromStdString(l.importado.toString()),
                              QString::fromStdString(l.estadual.toString()),
                              QString::fromStdString(l.municipal.toString()), l.versao);
        // The variation (line 3) left alone; the first data line kept; blanks trimmed;
        // an empty rate 0.
        EXPECT_EQ(lidas, (QStringList{
                             "2 01012100 0101.21.00 0101.2100 4.2000 6.5000 17.0000 0.0000 24.1.A",
                             "4 07133319 0713.33.19 0713.3319 13.4500 15.4500 12.0000 0.0000 24.1.A",
                             "5 02011000 0201.10.00 0201.1000 3.1000 5.2000 12.0000 0.0000 24.1.A",
                         }));
    }
    QLocale::setDefault(antes);
    std::setlocale(LC_NUMERIC, numerico.c_str());
}

TEST(TabelaIBPT, ABadLineIsNamedAndNothingIsTaken)
{
    const QString cabecalho = QStringLiteral("codigo;ex;tipo;descricao;nac;imp;est;mun;ini;fim;versao\n");
    const struct {
        const char* linha;
        const char* motivo;
    } casos[] = {
        {";;0;sem NCM;1;2;3;4;;;v", "sem NCM"},
        {"  ;;0;NCM em branco;1;2;3;4;;;v", "sem NCM"},
        {"01012100;;0;virgula;4,20;2;3;4;;;v", "alíquota nacional \"4,20\" inválida"},
        {"01012100;;0;negativa;1;-2;3;4;;;v", "alíquota de importação \"-2\" inválida"},
        {"01012100;;0;cinco casas;1;2;3.12345;4;;;v", "alíquota estadual \"3.12345\" inválida"},
        {"01012100;;0;texto;1;2;3;abc;;;v", "alíquota municipal \"abc\" inválida"},
        {"01012100;;0;versao;1;2;3;4;;;123456789012345678901", "versão com mais de 20 caracteres"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        const QByteArray arquivo = (cabecalho + QStringLiteral("02011000;;0;boa;1;2;3;4;;;v\n") + QString::fromUtf8(c.linha)
                                    + QStringLiteral("\n07133319;;0;depois;1;2;3;4;;;v\n"))
                                       .toUtf8();
        try {
            LerArquivoIBPT(arquivo);
            ADD_FAILURE() << "accepted";
        } catch (const ErroArquivoIBPT& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Linha 3 inválida: %1. Nada foi atualizado.").arg(QString::fromUtf8(c.motivo)));
        }
    }
    // A variation line is not read at all, bad rates and all.
    EXPECT_EQ(LerArquivoIBPT((cabecalho + QStringLiteral("x;01;0;var;a,b;;;;;;v\n")).toUtf8()).linhas.size(), 0u);
}

// Codes of other lengths (services, chapters) are read as the file writes them,
// trimmed; only the per-classification update needs eight digits.
TEST(TabelaIBPT, CodesOfOtherLengthsAreReadAsTheyStand)
{
    const QString cabecalho = QStringLiteral("codigo;ex;tipo;descricao;nac;imp;est;mun;ini;fim;versao\n");
    const struct {
        const char* codigo;
        const char* lido;
        bool oito;
    } casos[] = {
        {"0107", "0107", false},
        {"101011000", "101011000", false},
        {" 0101210 ", "0101210", false},
        {"0101.21.00", "0101.21.00", false},
        {"1234567890123", "1234567890123", false},
        {"01012100", "01012100", true},
        {" 07133319", "07133319", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        const ArquivoIBPT a = LerArquivoIBPT(
            (cabecalho + QString::fromUtf8(c.codigo) + QStringLiteral(";;1;servico;1.5;2;3;4;;;v\n")).toUtf8());
        ASSERT_EQ(a.linhas.size(), 1u);
        EXPECT_EQ(a.linhas[0].ncm, QString::fromUtf8(c.lido));
        EXPECT_EQ(a.linhas[0].oitoDigitos(), c.oito);
        EXPECT_EQ(a.linhas[0].nacional, Scaled::parse("1.5000").value());
    }
}

class ClassificacaoTest : public JanelaLivroFiscalTest {
protected:
    void SetUp() override
    {
        JanelaLivroFiscalTest::SetUp();
        if (IsSkipped())
            return;
        dm->Database1.execute("delete from AFVC1201IBPT");
        dm->Database1.execute("delete from AFVC1201 where CODIGO >= 600");
        for (const auto& [codigo, numero] : kClassificacoes)
            dm->Database1.execute("insert into AFVC1201 (CODIGO, NUMERO_CF, DESCRICAO_CF, FLALIQIMPOSTONAC, "
                                  "FLALIQIMPOSTOIMP) values (:c, :n, 'Xyzzy', 1, 1)",
                                  {{"c", codigo}, {"n", numero}});
        dm->Database1.execute("insert into EA (CODIGO, NOME, ESTADO) values ('02', 'Filial Curitiba', 'PR')");
        dm->IBTransaction1().commitRetaining();
        ug::DefinirDestinoLog([this](const ug::LinhaLog& l) {
            if (l.mark.startsWith(u"[TfmLFClassificacao."))
                rastro << l.mark + u' ' + l.text;
        });
    }
    void TearDown() override
    {
        ug::DefinirDestinoLog(nullptr);
        JanelaLivroFiscalTest::TearDown();
    }
    void fecharJanelas() override
    {
        for (auto* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TfmLFClasMonofasicos*>(w); f && !f->isReleased())
                fechar(f, ug::quClasMonofasico());
        if (fmCadRecGNRE)
            fechar(fmCadRecGNRE.get(), frame::dmCtb->quClasRecGNRE);
        if (fmLFClassificacao)
            fechar(fmLFClassificacao.get(), q());
    }
    db::Query& q() { return ug::quClasFisc(); }
    void modo(const char* valor) { dm->GravarConfigEmpresa("MODO_IBPT", valor); }
    TfmLFClassificacao& janela()
    {
        data();
        auto* f = static_cast<TfmLFClassificacao*>(InstanciaLFClassificacao());
        f->Show();
        QApplication::setActiveWindow(f);
        EXPECT_TRUE(q().isActive());
        return *f;
    }
    // Clicks the import, gathering the progress bar's steps as "value/maximum".
    QStringList importarVendoProgresso(TfmLFClassificacao& f)
    {
        QStringList progresso;
        QMetaObject::Connection conexao =
            QObject::connect(ug::SplashForm().gauge(), &QProgressBar::valueChanged, [&progresso](int valor) {
                if (valor > 0)
                    progresso << QStringLiteral("%1/%2").arg(valor).arg(ug::SplashForm().gauge()->maximum());
            });
        f.btnImportar->click();
        QObject::disconnect(conexao);
        return progresso;
    }
    // "number nac/imp" of the classifications of the cases, by code.
    QString aliquotas()
    {
        return scalar("select list(NUMERO_CF || ' ' || cast(coalesce(FLALIQIMPOSTONAC, 0) as numeric(9,2)) || '/' || "
                      "cast(coalesce(FLALIQIMPOSTOIMP, 0) as numeric(9,2)), ', ') from "
                      "(select * from AFVC1201 where CODIGO >= 600 or CODIGO = 2 order by CODIGO)")
            .asString();
    }
    // "code branch state NCM nac/imp/est/mun version" of every branch rate, by code.
    QString ibpt()
    {
        return scalar("select list(IBPTCODIGO || ' ' || IBPTFILIAL || ' ' || IBPTUF || ' ' || IBPTCLASSIFICACAO || ' ' "
                      "|| cast(IBPTNACIONAL as numeric(9,2)) || '/' || cast(IBPTIMPORTADO as numeric(9,2)) || '/' || "
                      "cast(IBPTESTADUAL as numeric(9,2)) || '/' || cast(IBPTMUNICIPAL as numeric(9,2)) || ' ' || "
                      "IBPTVERSAO, ', ') from (select * from AFVC1201IBPT order by IBPTCODIGO)")
            .asString();
    }
    // The branch chooser answered with the branch (empty: the empty item).
    void filial(const QString& codigo)
    {
        driver.expectForm("fmSelecionaFilial", [codigo](ui::Form& f) {
            EXPECT_EQ(f.caption(), "Filial");
            auto* c = f.findChild<ui::ComboBox*>("cbFilial");
            QStringList itens;
            for (int i = 0; i < c->count(); ++i)
                itens << c->itemText(i);
            EXPECT_EQ(itens, (QStringList{"", "01 - Serra Azul Comércio de Alimentos Ltda", "02 - Filial Curitiba"}));
            c->setCurrentIndex(codigo.isEmpty() ? 0 : c->findText(codigo, Qt::MatchStartsWith));
            f.findChild<ui::Button*>("btOK")->click();
        });
    }
    // The rows the rate view shows for the current classification, after its title.
    // What a label shows, clicked, or from the keyboard: Tab reaches it, Enter runs it.
    QStringList vista(ui::Label* rotulo, bool teclado = false)
    {
        QStringList linhas;
        driver.expectForm("fmPesquisa", [&linhas](ui::Form& f) {
            auto* g = f.findChild<ui::DbGrid*>("dbgdGeral");
            QStringList titulos;
            for (int c = 0; c < g->model()->columnCount(); ++c)
                titulos << g->model()->headerData(c, Qt::Horizontal).toString();
            linhas << f.caption() + u':' + titulos.join(u' ');
            for (int r = 0; r < g->model()->rowCount(); ++r) {
                QStringList celulas;
                for (int c = 0; c < g->model()->columnCount(); ++c)
                    celulas << g->model()->index(r, c).data().toString().trimmed();
                linhas << celulas.join(u' ');
            }
        });
        if (teclado) {
            QApplication::setActiveWindow(rotulo->window());
            rotulo->setFocus(Qt::TabFocusReason);
            EXPECT_TRUE(rotulo->hasFocus());
            QTest::keyClick(rotulo, Qt::Key_Return);
        } else {
            QTest::mouseClick(rotulo, Qt::LeftButton);
        }
        driver.verify();
        return linhas;
    }

    QStringList rastro;
};

TEST_F(ClassificacaoTest, PerClassificationTheNCMUpdatesItsThreeFormsAndNoOthers)
{
    modo("0");
    TfmLFClassificacao& f = janela();
    EXPECT_TRUE(f.dbedImpostoNacional->isVisibleTo(&f));
    EXPECT_FALSE(f.lbNumeroCF->isLink());
    const QString antes = aliquotas();
    // A bad line: nothing written, and it says which.
    driver.expectOpenFile(fixture("virgula.csv"));
    driver.expectWarning(QString::fromUtf8(kVirgula));
    f.btnImportar->click();
    driver.verify();
    EXPECT_EQ(aliquotas(), antes);

    driver.expectOpenFile(fixture("tabela.csv"));
    driver.expectWarning("Atualização da Tabela de Impostos finalizada");
    const QStringList progresso = importarVendoProgresso(f);
    driver.verify();
    // Two steps a line, the bar full at the end.
    ASSERT_FALSE(progresso.isEmpty());
    EXPECT_EQ(progresso.last(), "6/6");
    EXPECT_FALSE(ug::SplashForm().isVisible());
    // The file dialog's title and filter.
    for (const test::SeenDialog& d : driver.seen())
        if (d.shown.kind == ui::DialogKind::OpenFile) {
            EXPECT_EQ(d.shown.title, "Selecionar Arquivo da Tabela de Impostos");
            EXPECT_EQ(d.shown.buttons, QStringList{"CSV (*.csv)"});
        }
    EXPECT_EQ(aliquotas(), "0713.33.19 13.45/15.45, 0101.21.00 4.20/6.50, 0101.2100 4.20/6.50, 01012100 4.20/6.50, "
                           "010121009 4.20/6.50, 0101.22.00 1.00/1.00, 1012100 1.00/1.00, 0201.10.00 3.10/5.20, "
                           "01012101 1.00/1.00");
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
    // The list shows what the table holds.
    ASSERT_TRUE(q().locate("CODIGO", {601}));
    EXPECT_EQ(q().fieldByName("FLALIQIMPOSTONAC").asString(), "4,2");
}

// A code that is not eight digits is no classification's number: a prefix of
// four would set a whole chapter. The update leaves such lines out and says how
// many it left.
TEST_F(ClassificacaoTest, PerClassificationCodesOfOtherLengthsAreSkippedAndCounted)
{
    modo("0");
    dm->Database1.execute("insert into AFVC1201 (CODIGO, NUMERO_CF, DESCRICAO_CF, FLALIQIMPOSTONAC, FLALIQIMPOSTOIMP) "
                          "values (609, '0107.00.00', 'Xyzzy', 1, 1)");
    dm->Database1.execute("insert into AFVC1201 (CODIGO, NUMERO_CF, DESCRICAO_CF, FLALIQIMPOSTONAC, FLALIQIMPOSTOIMP) "
                          "values (610, '1010110001', 'Xyzzy', 1, 1)");
    dm->IBTransaction1().commitRetaining();
    TfmLFClassificacao& f = janela();
    driver.expectOpenFile(fixture("servicos.csv"));
    driver.expectWarning("Atualização da Tabela de Impostos finalizada\r"
                         "3 linhas ignoradas por não terem NCM de oito dígitos.");
    const QStringList progresso = importarVendoProgresso(f);
    driver.verify();
    ASSERT_FALSE(progresso.isEmpty());
    EXPECT_EQ(progresso.last(), "8/8");
    // Only 02011000 applied.
    EXPECT_EQ(aliquotas(), "0713.33.19 0.00/0.00, 0101.21.00 1.00/1.00, 0101.2100 1.00/1.00, 01012100 1.00/1.00, "
                           "010121009 1.00/1.00, 0101.22.00 1.00/1.00, 1012100 1.00/1.00, 0201.10.00 3.10/5.20, "
                           "01012101 1.00/1.00, 0107.00.00 1.00/1.00, 1010110001 1.00/1.00");
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());

    // One such line alone: the message in the singular, nothing written.
    QTemporaryDir pasta;
    const QString um = pasta.filePath("um.csv");
    QFile arquivo(um);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("codigo;ex;tipo;descricao;nac;imp;est;mun;ini;fim;versao\r\n0107;;1;x;9;9;9;9;;;v\r\n");
    arquivo.close();
    const QString antes = aliquotas();
    driver.expectOpenFile(um);
    driver.expectWarning("Atualização da Tabela de Impostos finalizada\r"
                         "1 linha ignorada por não ter NCM de oito dígitos.");
    f.btnImportar->click();
    driver.verify();
    EXPECT_EQ(aliquotas(), antes);
}

TEST_F(ClassificacaoTest, PerClassificationTheLayoutAndEachUpdateAreShownWhenAsked)
{
    modo("0");
    TfmLFClassificacao& f = janela();
    ug::dmGlobal->bDetectarErroSQL = true;
    driver.expectOpenFile(fixture("tabela.csv"));
    driver.expectWarning("Padrão do Arquivo:\r    Coluna 1  -->  NCM\r    Coluna 2  -->  Variação\r    Coluna 3  -->  "
                         "Tabela\r    Coluna 5  -->  Imposto Nacional\r    Coluna 6  -->  Imposto Importação\r\r*** Só "
                         "são importados, dos NCM, os valores SEM variação");
    // Sorted by NCM.
    driver.expectWarning("NCM:01012100(0101.21.00)    Imposto Importação:6.50    Imposto Nacional:4.20");
    driver.expectWarning("NCM:02011000(0201.10.00)    Imposto Importação:5.20    Imposto Nacional:3.10");
    driver.expectWarning("NCM:07133319(0713.33.19)    Imposto Importação:15.45    Imposto Nacional:13.45");
    driver.expectWarning("Atualização da Tabela de Impostos finalizada");
    f.btnImportar->click();
    ug::dmGlobal->bDetectarErroSQL = false;
    driver.verify();
}

TEST_F(ClassificacaoTest, PerClassificationAFailedUpdateIsShownAndTheLinesBeforeItStay)
{
    modo("0");
    dm->Database1.execute("create exception E_CF_TESTE 'classificacao bloqueada'");
    dm->Database1.execute("create trigger T_CF_TESTE for AFVC1201 before update as begin "
                          "if (new.NUMERO_CF = '0201.10.00') then exception E_CF_TESTE; end");
    dm->IBTransaction1().commitRetaining();
    TfmLFClassificacao& f = janela();
    driver.expectOpenFile(fixture("tabela.csv"));
    driver.expectError("classificacao bloqueada");
    f.btnImportar->click();
    driver.verify();
    // 01012100 went before the failure and stays; 02011000 failed; 07133319 never ran.
    EXPECT_EQ(aliquotas(), "0713.33.19 0.00/0.00, 0101.21.00 4.20/6.50, 0101.2100 4.20/6.50, 01012100 4.20/6.50, "
                           "010121009 4.20/6.50, 0101.22.00 1.00/1.00, 1012100 1.00/1.00, 0201.10.00 1.00/1.00, "
                           "01012101 1.00/1.00");
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
}

TEST_F(ClassificacaoTest, PerBranchTheFileIsInsertedOnceAndThenUpdated)
{
    modo("2");
    // A code already taken further on: the new ones come after it.
    dm->Database1.execute("insert into AFVC1201IBPT (IBPTCODIGO, IBPTFILIAL, IBPTUF, IBPTCLASSIFICACAO, IBPTNACIONAL, "
                          "IBPTIMPORTADO, IBPTESTADUAL, IBPTMUNICIPAL, IBPTVERSAO) values (40, '02', 'PR', '01012100', "
                          "1, 1, 1, 1, 'velha')");
    dm->IBTransaction1().commitRetaining();
    TfmLFClassificacao& f = janela();
    EXPECT_FALSE(f.dbedImpostoNacional->isVisibleTo(&f));
    EXPECT_FALSE(f.lbImpostoImportacao->isVisibleTo(&f));
    EXPECT_TRUE(f.lbNumeroCF->isLink());

    // The button is off while the rows go in.
    QStringList ativo;
    QMetaObject::Connection conexao = QObject::connect(ug::SplashForm().gauge(), &QProgressBar::valueChanged,
                                                       [&ativo, &f](int valor) {
                                                           if (valor > 0)
                                                               ativo << (f.btnImportar->isEnabled() ? "sim" : "não");
                                                       });
    driver.expectOpenFile(fixture("tabela.csv"));
    filial("01");
    driver.expectWarning("Operação efetuada com sucesso!");
    f.btnImportar->click();
    QObject::disconnect(conexao);
    driver.verify();
    ASSERT_FALSE(ativo.isEmpty());
    EXPECT_EQ(ativo.count("não"), ativo.size());
    EXPECT_TRUE(f.btnImportar->isEnabled());
    const QString primeira = "40 02 PR 01012100 1.00/1.00/1.00/1.00 velha, "
                             "41 01 SC 01012100 4.20/6.50/17.00/0.00 24.1.A, "
                             "42 01 SC 07133319 13.45/15.45/12.00/0.00 24.1.A, "
                             "43 01 SC 02011000 3.10/5.20/12.00/0.00 24.1.A";
    EXPECT_EQ(ibpt(), primeira);
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
    EXPECT_EQ(rastro.mid(0, 11),
              (QStringList{"[TfmLFClassificacao.ImportarDadosTabelaIbpt] ***INICIO",
                           "[TfmLFClassificacao.ExisteRegistroIbpt] ***INICIO",
                           "[TfmLFClassificacao.ExisteRegistroIbpt] select coalesce(max(IBPTCODIGO), 0) from "
                           "AFVC1201IBPT where IBPTFILIAL = :filial",
                           "[TfmLFClassificacao.ExisteRegistroIbpt] ***FIM",
                           "[TfmLFClassificacao.ImportarDadosTabelaIbpt] NCM:01012100",
                           "[TfmLFClassificacao.ImportarDadosTabelaIbpt] Variação:",
                           "[TfmLFClassificacao.ImportarDadosTabelaIbpt] Tabela:0",
                           "[TfmLFClassificacao.ImportarDadosTabelaIbpt] Descrição:Cavalos reprodutores de raça pura",
                           "[TfmLFClassificacao.ImportarDadosTabelaIbpt] Imposto Nacional:4.20",
                           "[TfmLFClassificacao.ImportarDadosTabelaIbpt] Imposto Importação:6.50",
                           "[TfmLFClassificacao.ImportarDadosTabelaIbpt] Imposto Estadual:17.00"}));
    EXPECT_EQ(rastro.last(), "[TfmLFClassificacao.ImportarDadosTabelaIbpt] ***FIM");

    // Again for the same branch: every row updated, none inserted, the codes kept.
    dm->Database1.execute("update AFVC1201IBPT set IBPTNACIONAL = 0, IBPTVERSAO = 'x' where IBPTFILIAL = '01'");
    dm->IBTransaction1().commitRetaining();
    driver.expectOpenFile(fixture("tabela.csv"));
    filial("01");
    driver.expectWarning("Operação efetuada com sucesso!");
    f.btnImportar->click();
    driver.verify();
    EXPECT_EQ(ibpt(), primeira);

    // A bad line: nothing written in this mode either.
    dm->Database1.execute("update AFVC1201IBPT set IBPTNACIONAL = 2 where IBPTCODIGO = 42");
    dm->IBTransaction1().commitRetaining();
    const QString antes = ibpt();
    driver.expectOpenFile(fixture("virgula.csv"));
    driver.expectWarning(QString::fromUtf8(kVirgula));
    f.btnImportar->click();
    driver.verify();
    EXPECT_EQ(ibpt(), antes);
}

// "&Cancelar" between lines of the per-branch import: the lines done stay, each
// committed as it went; no success is claimed.
TEST_F(ClassificacaoTest, PerBranchCancelStopsBetweenLinesKeepingThoseDone)
{
    modo("2");
    TfmLFClassificacao& f = janela();
    int linhas = 0;
    ug::DefinirDestinoLog([&](const ug::LinhaLog& l) {
        if (l.text.startsWith(u"NCM:") && ++linhas == 2)
            ug::SplashForm().findChild<QAbstractButton*>("bbCancelar")->click();
    });
    driver.expectOpenFile(fixture("tabela.csv"));
    filial("01");
    driver.expectWarning("Operação cancelada pelo usuário.\rLinhas importadas: 2 de 3.");
    f.btnImportar->click();
    driver.verify();
    EXPECT_EQ(linhas, 2);
    EXPECT_EQ(scalar("select list(IBPTFILIAL || ' ' || IBPTCLASSIFICACAO, ', ') from (select * from AFVC1201IBPT "
                     "order by IBPTCODIGO)")
                  .asString(),
              "01 01012100, 01 07133319");
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
    EXPECT_FALSE(ug::SplashForm().isVisible());
    EXPECT_TRUE(f.btnImportar->isEnabled());
}

// Per branch the code is column 1 as the file writes it, trimmed and cut to the
// column's 11 characters.
TEST_F(ClassificacaoTest, PerBranchCodesOfOtherLengthsAreWrittenAsTheyStand)
{
    modo("2");
    TfmLFClassificacao& f = janela();
    // Twice: inserted, then the same rows updated, the long code found by its 11
    // characters.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        driver.expectOpenFile(fixture("servicos.csv"));
        filial("02");
        driver.expectWarning("Operação efetuada com sucesso!");
        f.btnImportar->click();
        driver.verify();
        EXPECT_EQ(ibpt(), "1 02 PR 0107 13.45/15.45/0.00/2.00 24.1.A, 2 02 PR 101011000 10.00/12.00/0.00/3.00 24.1.A, "
                          "3 02 PR 02011000 3.10/5.20/12.00/0.00 24.1.A, 4 02 PR 12345678901 1.00/2.00/3.00/4.00 "
                          "24.1.A");
        EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
        dm->Database1.execute("update AFVC1201IBPT set IBPTNACIONAL = 0");
        dm->IBTransaction1().commitRetaining();
    }
}

TEST_F(ClassificacaoTest, PerBranchAFailingRowIsShownAndTheOthersWritten)
{
    modo("2");
    dm->Database1.execute("create exception E_IBPT_TESTE 'linha recusada'");
    dm->Database1.execute("create trigger T_IBPT_TESTE for AFVC1201IBPT before insert as begin "
                          "if (new.IBPTCLASSIFICACAO = '07133319') then exception E_IBPT_TESTE; end");
    dm->IBTransaction1().commitRetaining();
    TfmLFClassificacao& f = janela();
    driver.expectOpenFile(fixture("tabela.csv"));
    filial("02");
    driver.expectWarning("Não foi possível inserir o registro do IBPT.\rErro -> ");
    driver.expectWarning("Operação efetuada com sucesso!");
    f.btnImportar->click();
    driver.verify();
    bool nomeiaErro = false;
    for (const test::SeenDialog& d : driver.seen())
        nomeiaErro = nomeiaErro || (d.shown.text.contains("IBPT.") && d.shown.text.contains("linha recusada"));
    EXPECT_TRUE(nomeiaErro);
    EXPECT_EQ(ibpt(), "1 02 PR 01012100 4.20/6.50/17.00/0.00 24.1.A, 3 02 PR 02011000 3.10/5.20/12.00/0.00 24.1.A");
    EXPECT_TRUE(rastro.contains("[TfmLFClassificacao.InserirImpostoIbpt]  EXCEPTION --> linha recusada")
                || std::any_of(rastro.begin(), rastro.end(), [](const QString& l) {
                       return l.startsWith("[TfmLFClassificacao.InserirImpostoIbpt]  EXCEPTION --> ");
                   }));
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
}

TEST_F(ClassificacaoTest, PerBranchWithoutAFileOrABranchNothingHappens)
{
    modo("2");
    TfmLFClassificacao& f = janela();
    driver.expectOpenFile(std::nullopt);
    f.btnImportar->click();
    driver.verify();
    EXPECT_TRUE(rastro.contains("[TfmLFClassificacao.ImportarDadosTabelaIbpt] Não selecionou o arquivo"));

    driver.expectOpenFile(fixture("tabela.csv"));
    filial("");
    driver.expectWarning("Informe a Filial Corretamente");
    f.btnImportar->click();
    driver.verify();
    EXPECT_EQ(ibpt(), "");
}

TEST_F(ClassificacaoTest, TheLabelsShowTheBranchRatesOnlyPerBranch)
{
    dm->Database1.execute("insert into AFVC1201IBPT (IBPTCODIGO, IBPTFILIAL, IBPTUF, IBPTCLASSIFICACAO, IBPTNACIONAL, "
                          "IBPTIMPORTADO, IBPTESTADUAL, IBPTMUNICIPAL, IBPTVERSAO) values (1, '01', 'SC', '01012100', "
                          "4.2, 6.5, 17, 0, '24.1.A')");
    dm->Database1.execute("insert into AFVC1201IBPT (IBPTCODIGO, IBPTFILIAL, IBPTUF, IBPTCLASSIFICACAO, IBPTNACIONAL, "
                          "IBPTIMPORTADO, IBPTESTADUAL, IBPTMUNICIPAL, IBPTVERSAO) values (2, '02', 'PR', '02011000', "
                          "3.1, 5.2, 12, 0, '24.1.A')");
    dm->IBTransaction1().commitRetaining();
    for (const char* m : {"0", "1", "x"}) {
        SCOPED_TRACE(m);
        modo(m);
        TfmLFClassificacao& f = janela();
        ASSERT_TRUE(q().locate("CODIGO", {601}));
        // No window: the driver fails on anything shown.
        for (ui::Label* l : {f.lbNumeroCF, f.lbNVE, f.lbEXTIPI}) {
            QTest::mouseClick(l, Qt::LeftButton);
            EXPECT_FALSE(l->isLink());
            EXPECT_EQ(l->focusPolicy(), Qt::NoFocus);
        }
        f.Close();
        QApplication::processEvents();
    }
    modo("2");
    TfmLFClassificacao& f = janela();
    ASSERT_TRUE(q().locate("CODIGO", {601}));
    const QStringList esperado = {"IBPT:Filial UF Aliq_Importacao Aliq_Nacional Aliq_Estadual Aliq_Municipal Versao",
                                  "01 SC 6,5 4,2 17 0 24.1.A"};
    for (ui::Label* l : {f.lbNumeroCF, f.lbNVE, f.lbEXTIPI}) {
        EXPECT_EQ(vista(l), esperado) << l->text().toStdString();
        // A link to the eye and to the keyboard.
        EXPECT_TRUE(l->isLink());
        EXPECT_TRUE(l->font().underline());
        EXPECT_EQ(l->foregroundRole(), QPalette::Link);
        EXPECT_EQ(vista(l, true), esperado) << l->text().toStdString();
    }
    ASSERT_TRUE(q().locate("CODIGO", {605}));
    EXPECT_EQ(vista(f.lbNumeroCF), QStringList{esperado[0]});
}

TEST_F(ClassificacaoTest, TheMonophasicCodeIsChosenAndTheLinkedWindowsOpen)
{
    modo("0");
    dm->Database1.execute("delete from ACEC16NCNT");
    dm->Database1.execute("insert into ACEC16NCNT (NCNTCODIGO, NCNTCODIGOSPED, NCNTDESCRICAO) values (7, '101', "
                          "'Gasolina Xyzzy')");
    dm->Database1.execute("insert into ACEC16NCNT (NCNTCODIGO, NCNTCODIGOSPED, NCNTDESCRICAO) values (8, '102', "
                          "'Diesel Xyzzy')");
    dm->IBTransaction1().commitRetaining();
    TfmLFClassificacao& f = janela();
    ASSERT_TRUE(q().locate("CODIGO", {601}));
    EXPECT_EQ(f.edCodigoSPED->text(), "");
    driver.expectForm("fmPesquisaGeral", test::escolheNaPesquisa("Diesel Xyzzy", "Pesquisa de Códigos Monofásicos"));
    f.bbPesqClasMonof->click();
    driver.verify();
    EXPECT_EQ(q().state(), db::DataSetState::Edit);
    EXPECT_EQ(f.edCodigoSPED->text(), "102");
    EXPECT_EQ(f.dblcMonofasico->currentText(), "Diesel Xyzzy");
    f.bbSalvar->click();
    EXPECT_EQ(scalar("select NCNTCODIGO from AFVC1201 where CODIGO = 601").asInt(), 8);
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());

    // The monophasic register, a new one on each click.
    QTest::mouseClick(f.lbMonofasico, Qt::LeftButton);
    ASSERT_TRUE(fmLFClasMonofasicos);
    TfmLFClasMonofasicos* primeiro = fmLFClasMonofasicos.get();
    EXPECT_TRUE(primeiro->isVisible());
    // In front of the register, which stays on top.
    EXPECT_TRUE(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(primeiro->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QTest::mouseClick(f.lbMonofasico, Qt::LeftButton);
    EXPECT_NE(fmLFClasMonofasicos.get(), primeiro);
    // From the keyboard too: Space on the link.
    TfmLFClasMonofasicos* segundo = fmLFClasMonofasicos.get();
    QApplication::setActiveWindow(&f);
    f.lbMonofasico->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.lbMonofasico, Qt::Key_Space);
    EXPECT_NE(fmLFClasMonofasicos.get(), segundo);
    EXPECT_TRUE(fmLFClasMonofasicos->isVisible());

    // The GNRE links of the current classification, which "&Novo" takes.
    dm->Database1.execute("delete from AFVC12RECGNRE");
    dm->Database1.execute("insert into AFVC12RECGNRE (RECODIGO, RECODIGO_CF, REESTADO, RECONVENIO) values (1, 601, "
                          "'MG', 'ICMS 52/17')");
    dm->Database1.execute("insert into AFVC12RECGNRE (RECODIGO, RECODIGO_CF, REESTADO, RECONVENIO) values (2, 602, "
                          "'SP', 'ICMS 142/18')");
    dm->IBTransaction1().commitRetaining();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(q().locate("CODIGO", {602}));
    f.lbConvenio->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.lbConvenio, Qt::Key_Return);
    ASSERT_TRUE(fmCadRecGNRE);
    EXPECT_TRUE(fmCadRecGNRE->isVisible());
    EXPECT_TRUE(fmCadRecGNRE->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(fmCadRecGNRE->codigoClassificacao, 602);
    db::Query& vinculos = frame::dmCtb->quClasRecGNRE;
    EXPECT_EQ(vinculos.recordCount(), 1);
    EXPECT_EQ(vinculos.fieldByName("REESTADO").asString(), "SP");
}

TEST_F(ClassificacaoTest, TheFieldsKeepTheirCodesAndTheNCMListsAreAsked)
{
    modo("0");
    TfmLFClassificacao& f = janela();
    EXPECT_EQ(f.caption(), "Classificação Fiscal");
    ASSERT_TRUE(q().locate("CODIGO", {601}));
    // The CST lists: code and description, the code stored.
    EXPECT_EQ(f.dbcbCSTPIS->count(), 34);
    EXPECT_EQ(f.dbcbCSTPIS->itemText(4), "04 - Operação Tributável Monofásica - Revenda a Alíquota Zero");
    EXPECT_EQ(f.dbcbCSTCOFINS->itemText(33), "99 - Outras Operações");
    const struct {
        ui::DbComboBox* lista;
        const char* item;
        const char* campo;
        const char* guardado;
    } casos[] = {
        {f.dbcbCSTPIS, "04 - ", "FLCSTPIS", "04"},
        {f.dbcbCSTCOFINS, "50 - ", "FLCSTCOFINS", "50"},
        {f.dbcbIncidenciaPrev, "Não", "FLINCIDENCIAPREV", "N"},
        {f.dbcbIncidenciaPrev, "Sim", "FLINCIDENCIAPREV", "S"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        QApplication::setActiveWindow(&f);
        const int i = c.lista->findText(QString::fromUtf8(c.item), Qt::MatchStartsWith);
        ASSERT_GE(i, 0);
        c.lista->setCurrentIndex(i);
        emit c.lista->activated(i);
        f.bbSalvar->click();
        EXPECT_EQ(scalar(QStringLiteral("select %1 from AFVC1201 where CODIGO = 601").arg(c.campo)).asString(),
                  c.guardado);
        EXPECT_EQ(c.lista->currentText().left(3), QString::fromUtf8(c.item).left(3));
    }
    EXPECT_EQ(f.dbcbIncidenciaPrev->toolTip(), "Bloco P (SPED Fiscal)");
    EXPECT_EQ(f.dbedPercIncidenciaPrev->toolTip(), "Bloco P (SPED Fiscal)");
    EXPECT_TRUE(f.dbedDescNCM->isReadOnly());
    EXPECT_FALSE(f.sbHalvoCreator->isVisibleTo(&f));
    EXPECT_EQ(f.sbHalvoCreator->toolTip(), "Campos Criados no HalvoCreator");

    // The NCM lists: each answer but "Cancelar" asks for the four kinds.
    const QString pergunta = "Você deseja cadastrar os NCMs que não estão registrados na base de dados ou apenas "
                             "atualizar as descrições dos que já estão cadastrados?";
    for (const char* resposta : {"Cancelar", "", "Ambos"}) {
        SCOPED_TRACE(resposta);
        driver.expectQuestion(pergunta, QString::fromUtf8(resposta));
        if (std::string(resposta) == "Ambos")
            for (int i = 0; i < 4; ++i)
                driver.expectWarning("Atualização das tabelas oficiais não disponível.");
        f.SbAtualizaNCM->click();
        driver.verify();
    }
    EXPECT_EQ(driver.seen().front().buttons, (QStringList{"Registrar", "Atualizar", "Ambos", "Cancelar"}));
}

TEST_F(ClassificacaoTest, TheKeyboardReachesEveryControlAndClosingSavesOrSaysWhy)
{
    // The links come before their fields: the monophasic register and the GNRE links always.
    const QStringList todos = {"dbedCodigo", "sbProxReg", "bbPesquisar", "btnImportar", "SbAtualizaNCM", "dbedNumeroCF",
                               "dbedDescricao", "dbedPIS", "dbedCOFINS", "dbcbCSTPIS", "dbcbCSTCOFINS", "lbMonofasico",
                               "dblcMonofasico", "bbPesqClasMonof", "dbedLegenda", "dbedTextoLegenda", "dbedIPICompra",
                               "dbedImpostoNacional", "dbedImpostoImportacao", "dbcbIncidenciaPrev",
                               "dbedPercIncidenciaPrev", "dbedNVE", "dbedEXTIPI", "lbConvenio", "dbedConvenio",
                               "bbAnterior", "bbProximo", "bbNovo", "bbSalvar", "bbCancelar", "bbExcluir", "bbImprimir",
                               "bbSair", "dbgdRegistros"};
    // Per branch the two rate fields are hidden and out of the way, and the number,
    // NVE and EX labels are links.
    {
        modo("2");
        TfmLFClassificacao& g = janela();
        g.bbNovo->click();
        const QStringList caminho = test::tabWalk(g);
        QStringList semTaxas = todos;
        semTaxas.removeAll("dbedImpostoNacional");
        semTaxas.removeAll("dbedImpostoImportacao");
        for (const char* campo : {"dbedNumeroCF", "dbedNVE", "dbedEXTIPI"})
            semTaxas.insert(semTaxas.indexOf(campo), QString(campo).replace("dbed", "lb"));
        EXPECT_EQ(caminho, semTaxas);
        EXPECT_EQ(test::notReached(g, caminho), QStringList{});
        ug::CancelarAlteracoes(q());
        fechar(&g, q());
        QApplication::processEvents();
        ASSERT_FALSE(fmLFClassificacao);
        modo("0");
    }
    TfmLFClassificacao& f = janela();
    EXPECT_EQ(f.lbGrade->text(), "Classificações Cadastradas");
    QStringList titulos;
    for (int i = 0; i < f.dbgdRegistros->columnCount(); ++i)
        titulos << f.dbgdRegistros->column(i).title();
    EXPECT_EQ(titulos, (QStringList{"Código", "Nº C.F.", "Descrição"}));
    EXPECT_EQ(f.stAviso->panelText(0),
              "Aviso: Insira na primeira posição da descrição o C.F. a ser impresso na nota fiscal");
    EXPECT_EQ(f.btnImportar->toolTip(), "Atualizar Tabela de Impostos");
    f.bbNovo->click();
    const QStringList caminho = test::tabWalk(f);
    EXPECT_EQ(caminho, todos);
    EXPECT_EQ(test::notReached(f, caminho), QStringList{});
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/fiscal_classification.png"));

    // A half-typed row with a code already used: the window stays, and says why.
    digita(f.dbedCodigo, "601");
    digita(f.dbedDescricao, "Nova");
    driver.expectWarning("Já existe um registro com o código 601.");
    f.bbSair->click();
    driver.verify();
    ASSERT_TRUE(fmLFClassificacao);
    // With a free code it is saved on the way out.
    QApplication::setActiveWindow(&f);
    digita(f.dbedCodigo, "609");
    f.bbSair->click();
    QApplication::processEvents();
    EXPECT_FALSE(fmLFClassificacao);
    EXPECT_FALSE(q().isActive());
    EXPECT_EQ(scalar("select DESCRICAO_CF from AFVC1201 where CODIGO = 609").asString(), "Nova");
}

TEST_F(ClassificacaoTest, PrintingPreviewsTheGridAfterSavingTheTypedRow)
{
    modo("0");
    TfmLFClassificacao& f = janela();
    ASSERT_TRUE(q().locate("CODIGO", {601}));
    digita(f.dbedDescricao, "Cavalos Xyzzy");
    const QString pagina = textoVisualizado(f.bbImprimir);
    for (const char* texto : {"Classificação Fiscal", "Nº C.F.", "0101.21.00", "Cavalos Xyzzy"})
        EXPECT_TRUE(pagina.contains(QString::fromUtf8(texto))) << texto;
    EXPECT_EQ(q().state(), db::DataSetState::Browse);
    EXPECT_EQ(scalar("select DESCRICAO_CF from AFVC1201 where CODIGO = 601").asString(), "Cavalos Xyzzy");
}


TEST_F(ClassificacaoTest, PerBranchAFailureBeforeTheRowsEndsTheImportWithItsMessage)
{
    modo("2");
    // Without the code generator no row can be given a code.
    dm->Database1.execute("drop generator GEN_IBPTCODIGO");
    dm->IBTransaction1().commitRetaining();
    TfmLFClassificacao& f = janela();
    driver.expectOpenFile(fixture("tabela.csv"));
    filial("01");
    driver.expectWarning("GEN_IBPTCODIGO");
    f.btnImportar->click();
    driver.verify();
    QString aviso = driver.seen().back().shown.text;
    aviso.replace(u'\n', u'\r');
    EXPECT_TRUE(aviso.startsWith("Ocorreu um erro na importação dos dados para a tabela do ibpt.\rErro -> "))
        << aviso.toStdString();
    for (const test::SeenDialog& d : driver.seen())
        EXPECT_FALSE(d.shown.text.contains("sucesso")) << d.shown.text.toStdString();
    EXPECT_EQ(ibpt(), "");
    EXPECT_TRUE(f.btnImportar->isEnabled());
    EXPECT_TRUE(std::any_of(rastro.begin(), rastro.end(), [](const QString& l) {
        return l.startsWith("[TfmLFClassificacao.ImportarDadosTabelaIbpt]  EXCEPTION --> ") && l.contains("GEN_IBPTCODIGO");
    }));
    EXPECT_EQ(rastro.last(), "[TfmLFClassificacao.ImportarDadosTabelaIbpt] ***FIM");
}

// The import and the GNRE links work on stored rows: a typed row is saved first,
// or its refusal is shown and nothing else happens.
TEST_F(ClassificacaoTest, TheImportAndTheGNRELinksSaveTheTypedRowFirstOrSayWhy)
{
    modo("0");
    TfmLFClassificacao& f = janela();
    const struct {
        const char* acao;
        std::function<void()> clica;
        std::function<void()> depois;  // what the saved row leads to
    } casos[] = {
        {"importar", [&f] { f.btnImportar->click(); }, [this] { driver.expectOpenFile(std::nullopt); }},
        {"convenio", [&f] { QTest::mouseClick(f.lbConvenio, Qt::LeftButton); }, [] {}},
    };
    int codigo = 609;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.acao);
        QApplication::setActiveWindow(&f);
        f.bbNovo->click();
        digita(f.dbedCodigo, "601");
        digita(f.dbedDescricao, "Nova");
        driver.expectWarning("Já existe um registro com o código 601.");
        c.clica();
        driver.verify();
        EXPECT_EQ(q().state(), db::DataSetState::Insert);
        EXPECT_FALSE(fmCadRecGNRE);

        QApplication::setActiveWindow(&f);
        digita(f.dbedCodigo, QString::number(codigo));
        c.depois();
        c.clica();
        driver.verify();
        EXPECT_EQ(scalar(QStringLiteral("select DESCRICAO_CF from AFVC1201 where CODIGO = %1").arg(codigo)).asString(),
                  "Nova");
        EXPECT_EQ(q().state(), db::DataSetState::Browse);
        ++codigo;
    }
    ASSERT_TRUE(fmCadRecGNRE);
    EXPECT_EQ(fmCadRecGNRE->codigoClassificacao, 610);
}
