#include "Controls.h"
#include "DbGrid.h"
#include "FrameFixture.h"
#include "SearchRows.h"

#include <algorithm>
#include "Statement.h"
#include "uPesqCtbConta.h"

using namespace ctb;
using namespace ctb::ledger;

namespace {

struct Busca {
    const char* conta;
    const char* descricao;
    const char* nivel;
    const char* tipo;
    const char* ordenacao;
    int onde;
    QStringList codigos;  // in account order; empty: only the count is checked
    int total;
};

}  // namespace

class PesquisaContaTest : public FrameTest {
protected:
    // Runs the search modal; `act` drives it, then it closes with `result`.
    bool selecionar(std::function<void(TfmPesquisaCtbConta&)> act, ui::ModalResult result, int& codigo,
                    QString& descricao)
    {
        driver.expectForm(
            "fmPesquisaCtbConta", [act](ui::Form& f) { act(static_cast<TfmPesquisaCtbConta&>(f)); }, result);
        return SelecionaCtbConta(codigo, descricao);
    }
};

TEST_F(PesquisaContaTest, WhereTheTextMatchesAndWhichFieldsItMatches)
{
    const std::vector<Busca> casos = {
        {"", "cai", "", "", "", 0, {"4", "5"}, 2},
        {"", "receita", "", "", "", 0, {"34", "35", "36"}, 3},
        {"", "receita", "", "", "", 1, {"34", "35", "36", "39"}, 4},
        {"", "recolher", "", "", "", 2, {"23", "24", "25", "26"}, 4},
        {"", "Ç", "", "", "", 1, {"15", "22", "39"}, 3},
        {"5", "", "", "", "", 0, {"5", "50", "51", "52", "53", "54", "55", "56", "57"}, 9},
        {"7", "", "", "", "", 2, {"7", "17", "27", "37", "47", "57"}, 6},
        {"12", "", "", "", "", 1, {"12"}, 1},
        {"", "", "4", "", "", 1, {"4", "8", "11", "15", "20", "23", "29", "32", "37", "40", "47", "51", "56"}, 13},
        {"", "", "", "Sintética", "", 1, {}, 37},
        {"", "", "", "Analítica", "", 1, {}, 20},
        {"", "", "", "", "111", 0, {"3", "4", "5", "6"}, 4},
        {"", "", "", "", "", 1, {}, 57},
        {"", "vendas", "", "Analítica", "", 1, {"41", "57"}, 2},
        {"", "' or 1=1 --", "", "", "", 1, {}, 0},
        {"", "x'; drop table ACBC15PC", "", "", "", 0, {}, 0},
    };
    int codigo = 0;
    QString descricao;
    selecionar(
        [&](TfmPesquisaCtbConta& f) {
            for (const auto& c : casos) {
                SCOPED_TRACE(std::string(c.conta) + "|" + c.descricao + "|" + c.nivel + "|" + c.tipo + "|"
                             + c.ordenacao);
                f.rgOnde->setItemIndex(c.onde);
                const QString result = f.Pesquisar(c.conta, QString::fromUtf8(c.descricao), c.nivel,
                                                   QString::fromUtf8(c.tipo), c.ordenacao);
                EXPECT_EQ(result, QStringLiteral("Registros Encontrados: %1").arg(c.total));
                EXPECT_EQ(f.stInformacao->panelText(1), result);
                EXPECT_EQ(f.stInformacao->panelText(0), "Total de Registros: 57");
                EXPECT_EQ(gridRows(*f.dbgdPlanoContas), c.total);
                if (!c.codigos.isEmpty()) {
                    EXPECT_EQ(columnOf(f.quConsulta, "PCCODIGO"), c.codigos);
                }
            }
        },
        ui::ModalResult::Cancel, codigo, descricao);
    EXPECT_EQ(scalar("select count(*) from ACBC15PC").asInt(), 57);
    EXPECT_FALSE(ug::dmGlobal->quGeral.isActive());  // the count query is closed after each search
}

TEST_F(PesquisaContaTest, TheControlsAndTheChosenOrder)
{
    int codigo = 0;
    QString descricao;
    selecionar(
        [&](TfmPesquisaCtbConta& f) {
            EXPECT_EQ(f.rgOnde->items(), (QStringList{"Começando com", "Contendo", "Terminando com"}));
            EXPECT_EQ(f.rgOnde->itemIndex(), 1);
            EXPECT_EQ(f.rgOrdem->title(), "Ordenar por ");
            EXPECT_EQ(f.rgOrdem->itemIndex(), 0);
            EXPECT_EQ(f.edConta->maxLength(), 7);
            EXPECT_EQ(f.edDescricao->maxLength(), 28);
            EXPECT_EQ(f.edOrdenacao->editMask().keepsLiterals(), false);
            EXPECT_EQ(f.bbPesquisa->text(), "OK");
            EXPECT_TRUE(f.bbPesquisa->isDefault());
            EXPECT_EQ(f.formStyle(), ui::FormStyle::StayOnTop);

            // Each order over the five accounts whose description holds "VENDAS".
            const std::vector<std::pair<const char*, QStringList>> ordens = {
                {"PCCODIGO", {"37", "40", "41", "55", "57"}},
                {"PCCODIGO", {"55", "57", "41", "40", "37"}},
                {"PCNIVEL", {"3", "4", "4", "5", "5"}},
                {"PCTIPO", {"A", "A", "S", "S", "S"}},
                {"PCORDENACAO", {"31101", "31201", "31201001", "422", "42201001"}},
            };
            for (int i = 0; i < 5; ++i) {
                f.rgOrdem->setItemIndex(i);
                f.edDescricao->setText("Vendas");
                f.bbPesquisa->click();
                EXPECT_EQ(columnOf(f.quConsulta, ordens[i].first), ordens[i].second) << i;
            }
            // Ordering by "Ordenação" lists the whole chart in chart order.
            f.edDescricao->clear();
            f.bbPesquisa->click();
            const QStringList ordem = columnOf(f.quConsulta, "PCORDENACAO");
            ASSERT_EQ(ordem.size(), 57);
            QStringList sorted = ordem;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(ordem, sorted);

            // The grid's columns and the codes shown as words.
            ASSERT_EQ(f.dbgdPlanoContas->columnCount(), 11);
            EXPECT_EQ(f.dbgdPlanoContas->column(0).title(), "Conta");
            EXPECT_EQ(f.dbgdPlanoContas->column(6).title(), "DRE");
            EXPECT_EQ(f.dbgdPlanoContas->column(9).title(), "Pula Página");
            EXPECT_EQ(f.dbgdPlanoContas->column(10).title(), "Centro de Custo");
            f.rgOrdem->setItemIndex(0);
            f.edConta->setText("5");
            f.rgOnde->setItemIndex(0);
            f.bbPesquisa->click();
            db::Query& q = f.quConsulta;
            q.first();
            EXPECT_EQ(q.fieldByName("PCCODIGO").displayText(), "0000005");
            EXPECT_EQ(q.fieldByName("PCTIPO").displayText(), "Analítica");
            EXPECT_EQ(q.fieldByName("PCSALDO").displayText(), "Débito");
            EXPECT_EQ(q.fieldByName("PCDREEXCLUSIVO").displayText(), "Outros (Exceto DRE)");
            EXPECT_EQ(q.fieldByName("PCORDENACAO").displayText(), "1.1.1.01.001");
        },
        ui::ModalResult::Cancel, codigo, descricao);
}

TEST_F(PesquisaContaTest, ConfirmingReturnsTheAccountAndCancellingLeavesTheArguments)
{
    int codigo = 99;
    QString descricao = "antes";
    EXPECT_FALSE(selecionar([](TfmPesquisaCtbConta& f) { f.Pesquisar("", "caixa", "", "", ""); },
                            ui::ModalResult::Cancel, codigo, descricao));
    EXPECT_EQ(codigo, 99);
    EXPECT_EQ(descricao, "antes");
    EXPECT_FALSE(fmPesquisaCtbConta);

    trace.clear();
    EXPECT_TRUE(selecionar(
        [](TfmPesquisaCtbConta& f) {
            EXPECT_EQ(f.caption(), "Pesquisa do Plano de Contas da Empresa " + ug::dmGlobal->sEmpresaNome);
            f.edDescricao->setText("caixa");
            f.bbPesquisa->click();
            f.quConsulta.next();  // the second of "CAIXA E BANCOS" and "Caixa Geral"
            f.dbgdPlanoContas->OnDblClick();
        },
        ui::ModalResult::None, codigo, descricao));
    EXPECT_EQ(codigo, 5);
    EXPECT_EQ(descricao, "Caixa Geral");
    EXPECT_FALSE(fmPesquisaCtbConta);
    EXPECT_FALSE(ug::dmGlobal->quGeral.isActive());
    const QStringList marks = traceOf("[quConsultaOpen]");
    ASSERT_EQ(marks.size(), 3);
    EXPECT_EQ(marks[0], "***INICIO");
    EXPECT_TRUE(marks[1].contains("'%CAIXA%'")) << marks[1].toStdString();
    EXPECT_EQ(marks[2], "***FIM");

    // The C export: the description comes back as UTF-8, cut to the buffer.
    driver.expectForm("fmPesquisaCtbConta", [](ui::Form& form) {
        auto& f = static_cast<TfmPesquisaCtbConta&>(form);
        f.Pesquisar("16", "", "", "", "");
        f.dbgdPlanoContas->OnDblClick();
    }, ui::ModalResult::None);
    int c = 0;
    char buffer[8] = "x";
    EXPECT_EQ(::SelecionaCtbConta(&c, buffer, sizeof buffer), 1);
    EXPECT_EQ(c, 16);
    EXPECT_STREQ(buffer, "Móveis");  // "Móveis e" would be 9 bytes
}

TEST_F(PesquisaContaTest, NoActiveCompanyIsRefused)
{
    dm->AtivarEmpresa(77);
    int codigo = 1;
    QString descricao = "x";
    driver.expectForm(
        "fmPesquisaCtbConta",
        [&](ui::Form& form) {
            auto& f = static_cast<TfmPesquisaCtbConta&>(form);
            driver.expectWarning(
                "Não foi possível efetuar operação! Para continuar é necessário uma Empresa Ativa. ");
            f.bbPesquisa->click();
            EXPECT_FALSE(f.quConsulta.isActive());
            EXPECT_EQ(f.stInformacao->panelText(1), "");
        },
        ui::ModalResult::Cancel);
    EXPECT_FALSE(SelecionaCtbConta(codigo, descricao));
    EXPECT_EQ(codigo, 1);
}
