// The module's face: the exports the main program calls, the dispatcher's rows
// and the one list that registers every folder's windows.
#include "DbGrid.h"
#include "Form.h"
#include "PackageFixture.h"
#include "uCtbImpTermo.h"
#include "uRegistroJanelas.h"

#include <QApplication>
#include <QPointer>
#include <set>

using namespace ctb;
using namespace ctb::db;
using namespace ctb::frame;

TEST_F(PackageTest, TheDispatcherShowsEachWindowOnceAndRebuildsItAfterRelease)
{
    EXPECT_EQ(NomesJanelas().size(), 20);
    EXPECT_EQ(NomesJanelas().at(16), "fmLFCadastroImposto");
    // The GNRE revenue window is the main program's own, not the dispatcher's.
    for (const char* name : {"fmctblancamento", "nada", "fmLFGNREReceitas"}) {
        driver.expectPlain("Janela não encontrada!");
        ShowJanelaCtb(name);
    }

    ui::FormVar<ui::Form> fmCtbTermo;
    int created = 0;
    RegistrarJanela("fmCtbTermo", [&]() -> ui::Form* {
        if (!fmCtbTermo) {
            ++created;
            auto* f = ui::createForm(fmCtbTermo, QStringLiteral("fmCtbTermo"));
            f->setCaption("Impressão de Termos");
            f->setDefaultCloseAction(ui::CloseAction::Free);
        }
        return fmCtbTermo.get();
    });
    ShowJanelaCtb("fmCtbTermo");
    ui::Form* first = fmCtbTermo.get();
    ShowJanelaCtb("fmCtbTermo");
    EXPECT_EQ(created, 1);
    EXPECT_EQ(fmCtbTermo.get(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_NE(dmCtb, nullptr);  // the dispatcher made the data module
    first->Close();
    EXPECT_FALSE(fmCtbTermo);
    ShowJanelaCtb("fmCtbTermo");
    EXPECT_EQ(created, 2);
    fmCtbTermo->Close();
    // The ledger's own window back for the tests that follow.
    RegistrarJanela("fmCtbTermo", &ctb::ledger::InstanciaCtbTermo);
}


// Every row of the dispatcher, as the main program lists it: a built window opens
// modeless under its caption (on top unless the row says otherwise), the generic
// grids open modal, and a row whose window is not built says so.
TEST_F(PackageTest, EveryDispatcherRowOpensThroughShowJanelaCtb)
{
    enum class Abre { Janela, Modal, Ausente };
    struct Linha {
        const char* nome;
        Abre abre;
        bool noTopo;
        const char* legenda = nullptr;  // the caption a window sets on show, when not the row's
    };
    const Linha linhas[] = {
        {"fmCtbHistorico", Abre::Janela, true},
        {"fmCtbLancamento", Abre::Janela, true},
        {"fmCtbRelatorios", Abre::Janela, true},
        {"fmCtbRelatoriosNovo", Abre::Janela, true},
        {"fmCtbPlanoContas", Abre::Janela, true},
        {"fmCtbRotinaMensal", Abre::Janela, true},
        {"fmCtbLancamentoLote", Abre::Janela, true},
        {"fmCtbTermo", Abre::Janela, true},
        {"fmLFMovimento", Abre::Janela, true, "Plf10 - Manutenção de Movimento Fiscal - Empresa: "},
        {"fmLFMovimentoApurado", Abre::Janela, true},
        {"fmLFNaturezaOperacao", Abre::Janela, true},
        {"fmLFClassificacao", Abre::Janela, true},
        {"fmLFRelatorios", Abre::Janela, true, "Plf03 - Relatórios de Livros Fiscais - Empresa: "},
        {"fmLFConversao", Abre::Janela, true},
        {"fmLFGuiaEPP", Abre::Janela, true},
        {"fmLFCadastroFaixaEPP", Abre::Modal, false},
        {"fmLFCadastroImposto", Abre::Modal, false},
        {"fmLFCadastroISS", Abre::Janela, false},
        {"fmLFRelatorios64", Abre::Janela, true},
        {"fmCtbConciliacaoBancaria", Abre::Janela, true},
    };
    const char* nome = "antes";
    const char* titulo = "antes";
    for (int fora : {-1, int(std::size(linhas))})
        EXPECT_EQ(JanelaCtb(fora, &nome, &titulo), 0) << fora;
    EXPECT_STREQ(nome, "antes");
    EXPECT_STREQ(titulo, "antes");
    QStringList nomes;
    for (int i = 0; JanelaCtb(i, &nome, &titulo); ++i)
        nomes << QString::fromUtf8(nome);
    EXPECT_EQ(nomes, NomesJanelas());
    ASSERT_EQ(nomes.size(), int(std::size(linhas)));

    for (int i = 0; i < int(std::size(linhas)); ++i) {
        const Linha& l = linhas[i];
        SCOPED_TRACE(l.nome);
        ASSERT_EQ(JanelaCtb(i, &nome, &titulo), 1);
        ASSERT_STREQ(nome, l.nome);
        const QString caption = QString::fromUtf8(titulo);
        EXPECT_FALSE(caption.isEmpty());
        switch (l.abre) {
        case Abre::Ausente:
            driver.expectPlain("Janela não encontrada!");
            ShowJanelaCtb(nome);
            break;
        case Abre::Modal:
            driver.expectForm("fmPesquisa", [&](ui::Form& f) {
                EXPECT_EQ(f.caption(), caption);
                EXPECT_EQ(f.formStyle(), ui::FormStyle::Normal);
            });
            ShowJanelaCtb(nome);
            break;
        case Abre::Janela: {
            const std::set<QWidget*> antes = visibleForms();
            ShowJanelaCtb(nome);
            // Guarded: a window whose server is lost while it opens closes itself.
            const QPointer<ui::Form> f = newForm(antes);
            ASSERT_TRUE(f);
            // Some windows add the company to their caption.
            EXPECT_TRUE(f->caption().startsWith(l.legenda ? QString::fromUtf8(l.legenda) : caption))
                << f->caption().toStdString();
            EXPECT_EQ(f->windowFlags().testFlag(Qt::WindowStaysOnTopHint), l.noTopo);
            ShowJanelaCtb(nome);  // a second call only brings it forward
            EXPECT_EQ(newForm(antes), f.data());
            ASSERT_TRUE(f);
            f->Close();
            EXPECT_TRUE(!f || !f->isVisible());
            break;
        }
        }
    }
}

// The windows the main program creates itself.
TEST_F(PackageTest, TheProgramsOwnWindowsOpenThroughCriaJanelaCtb)
{
    for (const char* nome : {"fmCtbLancamentoCorrelacionados", "fmCtbLalur", "fmCtbDLPAFatContab", "fmCtbDLPADemonstracao",
                             "fmLFGNREReceitas"}) {
        SCOPED_TRACE(nome);
        const std::set<QWidget*> antes = visibleForms();
        CriaJanelaCtb(nome);
        const QPointer<ui::Form> f = newForm(antes);
        ASSERT_TRUE(f);
        CriaJanelaCtb(nome);
        EXPECT_EQ(newForm(antes), f.data());
        ASSERT_TRUE(f);
        f->Close();
        EXPECT_TRUE(!f || !f->isVisible());
    }
    driver.expectPlain("Janela não encontrada!");
    CriaJanelaCtb("fmCtbLancamento");  // a dispatcher row, not one of these
}

TEST_F(PackageTest, TheGenericGridRowsAreModalEachTimeAndCloseTheirDataset)
{
    for (int round = 0; round < 2; ++round) {
        driver.expectForm("fmPesquisa", [&](ui::Form& f) {
            EXPECT_EQ(f.caption(), "Plf30 - Tabelas de Impostos & Taxas");
            EXPECT_EQ(f.formStyle(), ui::FormStyle::Normal);
            Query& q = dmCtb->quLFImposto;
            EXPECT_TRUE(q.isActive());
            auto* grid = f.findChild<ui::DbGrid*>("dbgdGeral");
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(grid->column(0).title(), "Descrição");
            EXPECT_EQ(grid->column(1).title(), "Alíquota %");
            EXPECT_EQ(grid->column(2).width(), 70);
            q.append();
            EXPECT_EQ(q.fieldByName("IMCODIGO").asInteger(), 8 + round);
            q.fieldByName("IMDESCRICAO").setValue(QString("Taxa %1").arg(round));
            q.post();
        });
        ShowJanelaCtb("fmLFCadastroImposto");
        EXPECT_FALSE(dmCtb->quLFImposto.isActive());
    }
    EXPECT_EQ(scalar("select count(*) from ALFC30IM").asInt(), 9);

    // A tax typed without its description: closing says what is missing and stays.
    for (const char* descricao : {"", "   "}) {
        SCOPED_TRACE(std::string("\"") + descricao + "\"");
        driver.expectForm("fmPesquisa", [&](ui::Form& f) {
            Query& q = dmCtb->quLFImposto;
            q.append();
            q.fieldByName("IMALIQUOTA").setValue(5);
            q.fieldByName("IMDESCRICAO").setValue(descricao);
            driver.expectWarning("Campo obrigatório não informado: Descrição.");
            f.Close();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(q.state(), DataSetState::Insert);
            q.fieldByName("IMDESCRICAO").setValue("Taxa de fiscalização");
            f.Close();
            EXPECT_FALSE(f.isVisible());
        });
        ShowJanelaCtb("fmLFCadastroImposto");
        driver.verify();
    }
    EXPECT_EQ(scalar("select count(*) from ALFC30IM where IMDESCRICAO = 'Taxa de fiscalização'").asInt(), 2);

    driver.expectForm("fmPesquisa", [&](ui::Form& f) {
        EXPECT_EQ(f.caption(), "Plf29 - Cadastro de Faixas do EPP");
        auto* grid = f.findChild<ui::DbGrid*>("dbgdGeral");
        EXPECT_EQ(grid->column(1).title(), "Valor inicial UPF");
        EXPECT_TRUE(dmCtb->quLFFaixasEPP.isActive());
    });
    ShowJanelaCtb("fmLFCadastroFaixaEPP");
    EXPECT_FALSE(dmCtb->quLFFaixasEPP.isActive());
}
