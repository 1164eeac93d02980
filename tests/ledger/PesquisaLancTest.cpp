#include "Controls.h"
#include "DbGrid.h"
#include "FrameFixture.h"
#include "SearchRows.h"
#include "PtBr.h"
#include "uPesqCtbConta.h"
#include "uPesqCtbLanc.h"

#include <QCoreApplication>
#include <map>

using namespace ctb;
using namespace ctb::ledger;

namespace {

QStringList sequencias(db::Query& q) { return columnOf(q, "LCSEQUENCIA"); }

QStringList range(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

// One search: the texts and values typed, the free field, and the entries found.
struct Caso {
    const char* nome;
    const char* conta = "";
    const char* dataLIni = "  /  /  ";
    const char* dataLFim = "  /  /  ";
    const char* dataIIni = "  /  /  ";
    const char* dataIFim = "  /  /  ";
    const char* cCusto = "";
    const char* hist = "";
    const char* valorIni = "0";
    const char* valorFim = "0";
    int onde = 1;
    const char* campo = "";
    const char* alternativo = "";
    QStringList esperadas;
};

std::vector<Caso> casosDePesquisa()
{
    return {
        {.nome = "nenhum", .esperadas = range(1, 34)},
        {.nome = "valor desde 100", .valorIni = "100", .esperadas = range(1, 30) + QStringList{"33", "34"}},
        {.nome = "valor de 1000 a 5100",
         .valorIni = "1000,00",
         .valorFim = "5.100,00",
         .esperadas = {"7", "8", "9", "10", "13", "14", "15", "16", "21", "22", "29", "30"}},
        {.nome = "lançamento entre datas", .dataLIni = "06/03/24", .dataLFim = "12/03/24", .esperadas = range(5, 16)},
        {.nome = "lançamento só até", .dataLFim = "04/03/24", .esperadas = range(1, 4)},
        {.nome = "inclusão desde", .dataIIni = "31/03/24", .esperadas = range(31, 34)},
        {.nome = "histórico termina", .hist = "março", .onde = 2, .esperadas = {"25", "26"}},
        {.nome = "histórico começa", .hist = "venda", .onde = 0, .esperadas = {"5", "6", "11", "12"}},
        {.nome = "histórico contém", .hist = "nf 101", .esperadas = {"5", "6", "7", "8", "9", "10", "17", "18"}},
        {.nome = "conta", .conta = "caixa", .esperadas = {"28", "29"}},
        {.nome = "centro de custo", .cCusto = "comercial", .esperadas = {"27", "28"}},
        {.nome = "campo lote", .campo = "LCLOTE", .alternativo = "7", .esperadas = range(21, 24)},
        {.nome = "campo documento", .campo = "LCDOCUMENTO", .alternativo = "APUR03", .esperadas = range(31, 34)},
        {.nome = "campo data", .campo = "LCDATALANCAMENTO", .alternativo = "27/03/2024", .esperadas = {"27", "28"}},
        {.nome = "campo longo demais", .campo = "LCDOCUMENTO", .alternativo = "APUR03APUR03", .esperadas = {}},
        {.nome = "descrição da conta", .campo = "PCDESCRICAO", .alternativo = "%CAIXA%", .esperadas = {"28", "29"}},
        {.nome = "descrição da contra partida",
         .campo = "LCCONTRAPARTIDADESCRICAO",
         .alternativo = "%CAIXA%",
         .esperadas = {"27", "30"}},
        {.nome = "centro de custo pelo campo", .campo = "CCDESCRICAO", .alternativo = "%LOG%", .esperadas = {"23", "24"}},
        {.nome = "tipo da conta", .campo = "PCTIPO", .alternativo = "S", .esperadas = {}},
        {.nome = "texto hostil", .hist = "' or ''='", .esperadas = {}},
        {.nome = "campo hostil", .campo = "LCHISTORICO", .alternativo = "X' OR 1=1 --", .esperadas = {}},
        {.nome = "inclusão entre datas", .dataIIni = "01/03/24", .dataIFim = "02/03/24", .esperadas = range(1, 2)},
        {.nome = "histórico e valor", .hist = "nf 10", .valorIni = "1000", .esperadas = range(5, 18)},
        {.nome = "conta, centro de custo e contra partida",
         .conta = "caixa",
         .cCusto = "comercial",
         .campo = "LCCONTRAPARTIDADESCRICAO",
         .alternativo = "%VENDAS%",
         .esperadas = {"28"}},
    };
}

}  // namespace

class PesquisaLancTest : public FrameTest {
protected:
    void pesquisar(std::function<void(TfmPesquisaCtbLancamento&)> act, ui::ModalResult result = ui::ModalResult::Cancel)
    {
        driver.expectForm(
            "fmPesquisaCtbLancamento", [act](ui::Form& f) { act(static_cast<TfmPesquisaCtbLancamento&>(f)); },
            result);
        int sequencia = -1;
        SelecionaCtbLancamento(sequencia);
    }
};

TEST_F(PesquisaLancTest, EachCriterionFindsItsEntries)
{
    const std::vector<Caso> casos = casosDePesquisa();
    trace.clear();
    pesquisar([&](TfmPesquisaCtbLancamento& f) {
        EXPECT_EQ(f.caption(), "Pesquisa dos Lançamentos Contábeis de " + ug::dmGlobal->sEmpresaNome);
        ASSERT_GT(f.cbCampos->count(), 20);
        EXPECT_EQ(f.cbCampos->itemText(0), "PCCODIGO");
        f.rgOrdem->setItemIndex(6);  // by sequence, for stable lists
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            f.rgOnde->setItemIndex(c.onde);
            f.cbCampos->setCurrentIndex(*c.campo ? f.cbCampos->findText(c.campo) : -1);
            f.edAlternativo->setText(c.alternativo);
            f.Pesquisar(QString::fromUtf8(c.conta), c.dataLIni, c.dataLFim, c.dataIIni, c.dataIFim,
                        QString::fromUtf8(c.cCusto), QString::fromUtf8(c.hist), *ptbr::parseCurrency(c.valorIni),
                        *ptbr::parseCurrency(c.valorFim));
            const QString result = f.AguardarContagem();
            EXPECT_EQ(sequencias(f.quConsulta), c.esperadas);
            EXPECT_EQ(result, QStringLiteral("Registros Encontrados: %1").arg(c.esperadas.size()));
            EXPECT_EQ(f.stInformacao->panelText(1), result);
            EXPECT_EQ(gridRows(*f.dbgdPesquisaCtbLancamento), int(c.esperadas.size()));
            EXPECT_EQ(f.stInformacao->panelText(0), "Total de Registros: 34");
        }
    });
    EXPECT_EQ(scalar("select count(*) from ACBM19LC").asInt(), 34);
    int opens = 0;
    for (const auto& l : trace)
        if (l.mark == "quConsultaOpen" && l.text == "***INICIO")
            ++opens;
    EXPECT_EQ(opens, int(casos.size()));
}

TEST_F(PesquisaLancTest, TheFirstScreenShowsAtOnceAndTheCountsFollow)
{
    // Committed rows: the counts run on a connection of their own and reach
    // the window afterwards. A row written and not committed, which only the
    // shared transaction sees: the counts run on it at once, and count it.
    struct Caso {
        const char* nome;
        bool pendente;
        const char* logoDepois;  // panel 1 as Pesquisar returns
        int linhas;
    };
    const Caso casos[] = {{"gravadas", false, "", 34}, {"uma pendente", true, "Registros Encontrados: 35", 35}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dm->Database1.shared().commitRetaining();
        if (c.pendente)
            dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCVALORDEBITO, LCVALORCREDITO, "
                                  "LCDATALANCAMENTO, PACODIGO) select first 1 999999, PCCODIGO, 1, 0, "
                                  "LCDATALANCAMENTO, PACODIGO from ACBM19LC where PACODIGO = 1");
        ASSERT_EQ(dm->Database1.shared().hasPendingWork(), c.pendente);
        pesquisar([&](TfmPesquisaCtbLancamento& f) {
            f.Pesquisar("", "  /  /  ", "  /  /  ", "  /  /  ", "  /  /  ", "", "", Currency(), Currency());
            EXPECT_EQ(gridRows(*f.dbgdPesquisaCtbLancamento), c.linhas);
            EXPECT_EQ(f.stInformacao->panelText(1), c.logoDepois);
            EXPECT_EQ(f.AguardarContagem(), QStringLiteral("Registros Encontrados: %1").arg(c.linhas));
            EXPECT_EQ(f.stInformacao->panelText(0), QStringLiteral("Total de Registros: %1").arg(c.linhas));
        });
    }
}

TEST_F(PesquisaLancTest, ASearchRunAgainShowsOnlyItsOwnCounts)
{
    // The first search's counts, still queued when the second starts, never
    // reach the window.
    const int todas = scalar("select count(*) from ACBM19LC where PACODIGO = 1").asInt();
    const int vendas =
        scalar("select count(*) from ACBM19LC where PACODIGO = 1 and upper(LCHISTORICO) like '%VENDA%'").asInt();
    ASSERT_NE(todas, vendas);
    dm->Database1.shared().commitRetaining();
    pesquisar([&](TfmPesquisaCtbLancamento& f) {
        f.rgOnde->setItemIndex(1);
        f.Pesquisar("", "  /  /  ", "  /  /  ", "  /  /  ", "  /  /  ", "", "", Currency(), Currency());
        f.Pesquisar("", "  /  /  ", "  /  /  ", "  /  /  ", "  /  /  ", "", "venda", Currency(), Currency());
        QCoreApplication::sendPostedEvents(&f, QEvent::MetaCall);
        EXPECT_EQ(f.stInformacao->panelText(1), "");
        EXPECT_EQ(f.AguardarContagem(), QStringLiteral("Registros Encontrados: %1").arg(vendas));
    });
}

TEST_F(PesquisaLancTest, AWindowClosedWhileItCountsLeavesNoConnectionBehind)
{
    // Closed right after "Pesquisar", its counts under way or queued: they
    // never reach a window, their connection goes with it, and the next
    // window counts its own search.
    auto outrasConexoes = [&] {
        auto t = dm->Database1.beginTransaction();
        return dm->Database1
            .scalar("select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0 "
                    "and MON$ATTACHMENT_ID <> current_connection",
                    {}, t.get())
            .asInt();
    };
    const int vendas =
        scalar("select count(*) from ACBM19LC where PACODIGO = 1 and upper(LCHISTORICO) like '%VENDA%'").asInt();
    dm->Database1.shared().commitRetaining();
    const qint64 antes = outrasConexoes();
    pesquisar([&](TfmPesquisaCtbLancamento& f) {
        f.Pesquisar("", "  /  /  ", "  /  /  ", "  /  /  ", "  /  /  ", "", "", Currency(), Currency());
        EXPECT_EQ(f.stInformacao->panelText(1), "");
    });
    EXPECT_EQ(outrasConexoes(), antes);
    pesquisar([&](TfmPesquisaCtbLancamento& f) {
        EXPECT_EQ(f.stInformacao->panelText(1), "");
        f.rgOnde->setItemIndex(1);
        f.Pesquisar("", "  /  /  ", "  /  /  ", "  /  /  ", "  /  /  ", "", "venda", Currency(), Currency());
        EXPECT_EQ(f.AguardarContagem(), QStringLiteral("Registros Encontrados: %1").arg(vendas));
    });
    EXPECT_EQ(outrasConexoes(), antes);
}

TEST_F(PesquisaLancTest, WrongValuesAreRefusedWithAMessage)
{
    pesquisar([&](TfmPesquisaCtbLancamento& f) {
        f.mdDataLInicio->setText("31/02/24");
        driver.expectError("Data informada inválida.");
        f.bbPesquisa->click();
        EXPECT_FALSE(f.quConsulta.isActive());
        f.mdDataLInicio->setText("");

        for (const char* campo : {"LCLOTE", "LCDATALANCAMENTO", "LCVALORDEBITO"}) {
            f.cbCampos->setCurrentIndex(f.cbCampos->findText(campo));
            f.edAlternativo->setText("ABC");
            driver.expectWarning(QStringLiteral("O valor \"ABC\" não serve para o campo %1.").arg(campo));
            f.bbPesquisa->click();
            EXPECT_FALSE(f.quConsulta.isActive()) << campo;
        }
    });
}

TEST_F(PesquisaLancTest, TheLookupButtonsAndTheFieldPickerFillTheirEdits)
{
    pesquisar([&](TfmPesquisaCtbLancamento& f) {
        driver.expectForm("fmPesquisaCtbConta", [](ui::Form& form) {
            auto& conta = static_cast<TfmPesquisaCtbConta&>(form);
            conta.Pesquisar("5", "", "", "", "");
            conta.dbgdPlanoContas->OnDblClick();
        }, ui::ModalResult::None);
        f.sbPesqConta->click();
        EXPECT_EQ(f.edConta->text(), "Caixa Geral");

        driver.expectForm("fmSelecionaLista", [](ui::Form& form) {
            auto* lista = form.findChild<ui::ComboBox*>("cbLista");
            ASSERT_NE(lista, nullptr);
            lista->setCurrentIndex(lista->findText("LCHISTORICO"));
            form.findChild<ui::Button*>("btOK")->click();
        }, ui::ModalResult::None);
        f.edAlternativoDblClick();
        EXPECT_EQ(f.cbCampos->currentText(), "LCHISTORICO");
        f.edAlternativo->setText("%CHEQUE%");
        f.bbPesquisa->click();
        EXPECT_EQ(sequencias(f.quConsulta), (QStringList{"29"}));  // account "Caixa Geral" and a cheque
    });
}

TEST_F(PesquisaLancTest, TheChosenSequenceAndTheDefaultOrder)
{
    driver.expectForm(
        "fmPesquisaCtbLancamento",
        [](ui::Form& form) {
            auto& f = static_cast<TfmPesquisaCtbLancamento&>(form);
            ASSERT_EQ(f.dbgdPesquisaCtbLancamento->columnCount(), 16);
            EXPECT_EQ(f.dbgdPesquisaCtbLancamento->column(10).title(), "Descrição Contra Partida");
            EXPECT_EQ(f.rgOrdem->itemIndex(), 0);
            f.bbPesquisa->click();  // no criterion: every entry, in account order
            QStringList contas;
            for (f.quConsulta.first(); !f.quConsulta.eof(); f.quConsulta.next())
                contas << f.quConsulta.fieldByName("PCCODIGO").asString();
            ASSERT_EQ(contas.size(), 34);
            EXPECT_EQ(contas.first(), "5");
            EXPECT_EQ(contas.last(), "57");
            f.edHist->setText("cheque 451");
            f.bbPesquisa->click();
            f.quConsulta.locate("LCSEQUENCIA", {30});
            f.dbgdPesquisaCtbLancamento->OnDblClick();
        },
        ui::ModalResult::None);
    int sequencia = 0;
    EXPECT_EQ(::SelecionaCtbLancamento(&sequencia), 1);
    EXPECT_EQ(sequencia, 30);
    EXPECT_FALSE(fmPesquisaCtbLancamento);

    // The company's column settings hide the contra-account and cost-centre columns.
    dm->GravarConfigEmpresa("COLUNA_CONTRAPARTIDA", "N");
    driver.expectForm(
        "fmPesquisaCtbLancamento",
        [](ui::Form& form) {
            auto& g = *static_cast<TfmPesquisaCtbLancamento&>(form).dbgdPesquisaCtbLancamento;
            for (int c = 0; c < g.columnCount(); ++c)
                EXPECT_EQ(g.column(c).visible(), c < 9 || c > 11) << c;
        },
        ui::ModalResult::Cancel);
    EXPECT_EQ(::SelecionaCtbLancamento(&sequencia), 0);
    EXPECT_EQ(sequencia, 30);
}

// The count reads only the lookups its conditions name; on every filter it and
// the rows equal what the statement with all three lookups gives.
TEST_F(PesquisaLancTest, TheCountJoinsOnlyWhatItsConditionsNameAndAgreesWithTheWholeStatement)
{
    const std::map<std::string, QStringList> juncoes = {
        {"conta", {"Conta"}},
        {"centro de custo", {"CCusto"}},
        {"descrição da conta", {"Conta"}},
        {"descrição da contra partida", {"Part"}},
        {"centro de custo pelo campo", {"CCusto"}},
        {"tipo da conta", {"Conta"}},
        {"conta, centro de custo e contra partida", {"CCusto", "Conta", "Part"}},
    };
    const QString todas = " left join AUGC19CC CCusto on CCusto.CCCodigo = Lanc.CCCodigo"
                          " left join ACBC15PC Conta on Conta.PCCodigo = Lanc.PCCodigo and Conta.PACodigo = :pCond1"
                          " left join ACBC15PC Part on Part.PCCodigo = Lanc.LCContraPartida and Part.PACodigo = :pCond1";
    // A statement over the search's conditions, with the query's values.
    auto executar = [&](db::Query& consulta, const QString& sql) {
        db::Statement s(dm->Database1, sql);
        for (const QString& name : consulta.paramNames())
            if (sql.contains(u':' + name))
                s.setParam(name, consulta.param(name));
        s.execute();
        QStringList out;
        while (s.fetch())
            out << s.value(0).asString();
        return out;
    };
    pesquisar([&](TfmPesquisaCtbLancamento& f) {
        f.rgOrdem->setItemIndex(6);
        for (const auto& c : casosDePesquisa()) {
            SCOPED_TRACE(c.nome);
            f.rgOnde->setItemIndex(c.onde);
            f.cbCampos->setCurrentIndex(*c.campo ? f.cbCampos->findText(c.campo) : -1);
            f.edAlternativo->setText(c.alternativo);
            f.Pesquisar(QString::fromUtf8(c.conta), c.dataLIni, c.dataLFim, c.dataIIni, c.dataIFim,
                        QString::fromUtf8(c.cCusto), QString::fromUtf8(c.hist), *ptbr::parseCurrency(c.valorIni),
                        *ptbr::parseCurrency(c.valorFim));
            const QString result = f.AguardarContagem();
            const QString sql = f.quConsulta.sql();
            const qsizetype onde = sql.indexOf(" where ");
            ASSERT_GT(onde, 0);
            const QString condicoes = sql.mid(onde, sql.indexOf(" Order by ") - onde);
            const QString inteira = "from ACBM19LC Lanc" + todas + condicoes;
            // The whole statement as the search ran it before, rows and count.
            const QStringList linhas = executar(f.quConsulta, "select Lanc.LCSEQUENCIA " + inteira + " order by 1");
            EXPECT_EQ(linhas, c.esperadas);
            EXPECT_EQ(sequencias(f.quConsulta), linhas);
            EXPECT_EQ(executar(f.quConsulta, "select count(*) " + inteira), QStringList{QString::number(linhas.size())});
            EXPECT_EQ(result, QStringLiteral("Registros Encontrados: %1").arg(linhas.size()));

            // The count's statement stays on the general query.
            const QString contagem = dm->quGeral.sql();
            QStringList unidas;
            for (const char* apelido : {"CCusto", "Conta", "Part"})
                if (contagem.contains(QStringLiteral(" %1 on ").arg(apelido)))
                    unidas << apelido;
            const auto j = juncoes.find(c.nome);
            EXPECT_EQ(unidas, j == juncoes.end() ? QStringList() : j->second) << contagem.toStdString();
            EXPECT_TRUE(contagem.endsWith(condicoes)) << contagem.toStdString();
        }
    });
}
