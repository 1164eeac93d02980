// The fiscal-book line search: its filters, orders and kinds over a small set of
// lines, the choice it returns, and the export the main program calls.
#include "Controls.h"
#include "DbGrid.h"
#include "FiscalFixture.h"
#include "FrameFixture.h"
#include "PtBr.h"
#include "SearchRows.h"
#include "uPesqLFMov.h"

#include <QApplication>
#include <QTest>
#include <dlfcn.h>

using namespace ctb;
using namespace ctb::fiscal_books;

namespace {

// One search as typed; the documents it finds, in document order.
struct Caso {
    const char* nome;
    const char* movimento = "";
    const char* cfop = "";
    const char* documento = "";
    const char* emitente = "";
    int onde = 1;
    bool dataMovimento = false;
    const char* dataIni = "";
    const char* dataFim = "";
    const char* valorIni = "0";
    const char* valorFim = "0";
    bool servicos = false;
    QStringList documentos;
};

}  // namespace

class PesqLFMovTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        test::FiscalFixture fx(dm->Database1);
        fx.cliente({.codigo = "00101", .nome = "ABC Ltda"});
        fx.cliente({.codigo = "00102", .nome = "Casa ABC"});
        fx.fornecedor({.codigo = "00103", .nome = "Distribuidora Zeta"});
        auto linha = [&](const char* numero, const char* movimento, std::optional<QString> tipo, const char* emitente,
                         const char* cfop, QDate doc, QDate mov, int valor) {
            test::LinhaLivro l;
            l.numero = numero;
            l.movimento = movimento;
            l.tipo = tipo;
            l.emitente = emitente;
            l.cfop = cfop;
            l.data = doc;
            l.dataMovimento = mov;
            l.valor = Currency(valor);
            return l;
        };
        const QString imp = "IMP";
        auto l1 = linha("000001", "S", imp, "00101", "05102", QDate(2024, 3, 10), QDate(2024, 3, 11), 100);
        auto l2 = linha("000002", "E", imp, "00103", "01102", QDate(2024, 3, 5), QDate(2024, 3, 20), 250);
        l2.documento = 4321;  // converted at item level
        auto l3 = linha("000003", "S", std::nullopt, "00102", "05405", QDate(2024, 3, 20), QDate(2024, 3, 1), 50);
        l3.cancelado = QString("S");
        auto l4 = linha("000004", "S", QString("ISS"), "00101", "05933", QDate(2024, 3, 12), QDate(2024, 3, 12), 300);
        auto l5 = linha("000005", "E", imp, "00103", "01102", QDate(2024, 3, 15), QDate(2024, 3, 15), 75);
        l5.cancelado = QString("S");
        auto l6 = linha("000006", "S", imp, "00101", "05102", QDate(2024, 3, 10), QDate(2024, 3, 10), 100);
        l6.empresa = 2;
        auto l8 = linha("000008", "C", imp, "00101", "05102", QDate(2024, 3, 25), QDate(2024, 3, 25), 500);
        for (const auto& l : {l1, l2, l3, l4, l5, l6, l8})
            codigos[l.numero] = fx.linhaLivro(l);
        dm->IBTransaction1().commitRetaining();
    }

    // The documents found, in document order.
    static QStringList documentos(db::Query& q)
    {
        QStringList d = columnOf(q, "NUMERO_DOCUMENTO");
        d.sort();
        return d;
    }
    // Runs the search modal: `act` drives it, then it closes with `result` unless act closed it.
    bool selecionar(std::function<void(TfmPesquisaLFMovimento&)> act, ui::ModalResult result, LinhaLFMovimento& linha)
    {
        driver.expectForm(
            "fmPesquisaLFMovimento", [act](ui::Form& f) { act(static_cast<TfmPesquisaLFMovimento&>(f)); }, result);
        return SelecionaLFMovimentoLinha(linha);
    }
    static void porDocumento(TfmPesquisaLFMovimento& f, const char* numero)
    {
        f.edDocumento->setText(numero);
        f.Pesquisar();
        ASSERT_EQ(f.quConsulta.recordCount(), 1);
    }
    std::map<QString, int> codigos;
};

TEST_F(PesqLFMovTest, EachFilterFindsItsLinesOfTheActiveCompanyOnly)
{
    const Caso casos[] = {
        {.nome = "nothing typed: goods lines", .documentos = {"000001", "000002", "000003", "000005", "000008"}},
        {.nome = "Serviços", .servicos = true, .documentos = {"000004"}},
        {.nome = "Entrada", .movimento = "Entrada", .documentos = {"000002", "000005"}},
        {.nome = "Saída", .movimento = "Saída", .documentos = {"000001", "000003"}},
        {.nome = "Cancelado, whatever the movement", .movimento = "Cancelado", .documentos = {"000003", "000005"}},
        {.nome = "Todos", .movimento = "Todos", .documentos = {"000001", "000002", "000003", "000005", "000008"}},
        {.nome = "CFOP starting", .cfop = "05", .onde = 0, .documentos = {"000001", "000003", "000008"}},
        {.nome = "document ending", .documento = "5", .onde = 2, .documentos = {"000005"}},
        {.nome = "name starting with ABC", .emitente = "abc", .onde = 0, .documentos = {"000001", "000008"}},
        {.nome = "name containing ABC", .emitente = "ABC", .documentos = {"000001", "000003", "000008"}},
        {.nome = "a supplier's name", .emitente = "zeta", .documentos = {"000002", "000005"}},
        {.nome = "document dates", .dataIni = "01/03/24", .dataFim = "10/03/24", .documentos = {"000001", "000002"}},
        {.nome = "movement dates", .dataMovimento = true, .dataIni = "01/03/24", .dataFim = "10/03/24",
         .documentos = {"000003"}},
        {.nome = "from a date on", .dataIni = "20/03/24", .documentos = {"000003", "000008"}},
        {.nome = "value range", .valorIni = "60,00", .valorFim = "200,00", .documentos = {"000001", "000005"}},
        {.nome = "value up to", .valorFim = "75,00", .documentos = {"000003", "000005"}},
        {.nome = "hostile document", .documento = "'; drop table alfm2001", .documentos = {}},
        {.nome = "hostile name", .emitente = "' or ''='", .documentos = {}},
    };
    TfmPesquisaLFMovimento f;
    trace.clear();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        f.cbMovimento->setCurrentIndex(f.cbMovimento->findText(QString::fromUtf8(c.movimento)));
        f.edCodigoFiscal->setText(c.cfop);
        f.edDocumento->setText(QString::fromUtf8(c.documento));
        f.edNome->setText(QString::fromUtf8(c.emitente));
        f.rgOnde->setItemIndex(c.onde);
        if ((f.laData->text() == "Data Movimento") != c.dataMovimento)
            QTest::mouseClick(f.laData, Qt::LeftButton);
        EXPECT_EQ(f.laData->text(), c.dataMovimento ? "Data Movimento" : "Data Documento");
        f.mdDataInicio->setText(c.dataIni);
        f.mdDataFinal->setText(c.dataFim);
        f.edValorInicio->setValue(*ptbr::parseCurrency(c.valorIni));
        f.edValorFinal->setValue(*ptbr::parseCurrency(c.valorFim));
        f.rgImpostos->setItemIndex(c.servicos ? 1 : 0);
        const QString found = f.Pesquisar();
        EXPECT_EQ(documentos(f.quConsulta), c.documentos);
        EXPECT_EQ(found, QStringLiteral("Registros Encontrados: %1").arg(c.documentos.size()));
        EXPECT_EQ(f.stInformacao->panelText(1), found);
        EXPECT_EQ(f.stInformacao->panelText(0), "Total de Registros: 7");
        EXPECT_EQ(gridRows(*f.dbgdMovimento), int(c.documentos.size()));
    }
    EXPECT_EQ(scalar("select count(*) from ALFM2001").asInt(), 7);
    EXPECT_EQ(traceOf("[quConsultaOpen]").count("***INICIO"), int(std::size(casos)));
}

TEST_F(PesqLFMovTest, EachOrderAndTheEmitterName)
{
    const struct Ordem {
        const char* campo;
        QStringList valores;
    } ordens[] = {
        {"TIPO_MOVIMENTO_ESC", {"C", "E", "E", "S", "S"}},
        {"CODIGO_FISCAL", {"01102", "01102", "05102", "05102", "05405"}},
        {"NUMERO_DOCUMENTO", {"000001", "000002", "000003", "000005", "000008"}},
        {"EMITENTE", {"00101", "00101", "00102", "00103", "00103"}},
        {"DATA_DOC_FIS", {"05/03/2024", "10/03/2024", "15/03/2024", "20/03/2024", "25/03/2024"}},
        {"VALOR_CONTABIL", {"50.0000", "75.0000", "100.0000", "250.0000", "500.0000"}},
    };
    TfmPesquisaLFMovimento f;
    for (int i = 0; i < int(std::size(ordens)); ++i) {
        f.rgOrdem->setItemIndex(i);
        f.Pesquisar();
        QStringList valores;
        for (f.quConsulta.first(); !f.quConsulta.eof(); f.quConsulta.next()) {
            const db::Field& campo = f.quConsulta.fieldByName(ordens[i].campo);
            if (campo.dataType() == db::FieldType::DateTime || campo.dataType() == db::FieldType::Date)
                valores << campo.asDateTime().date().toString("dd/MM/yyyy");
            else if (campo.dataType() == db::FieldType::Numeric)
                valores << QString::fromStdString(campo.asCurrency().toString());
            else
                valores << campo.asString();
        }
        EXPECT_EQ(valores, ordens[i].valores) << ordens[i].campo;
    }
    // "Data" follows the date label.
    QTest::mouseClick(f.laData, Qt::LeftButton);
    f.rgOrdem->setItemIndex(4);
    f.Pesquisar();
    EXPECT_EQ(columnOf(f.quConsulta, "NUMERO_DOCUMENTO"), (QStringList{"000003", "000001", "000005", "000002", "000008"}));

    // The name: the supplier's for an entry, the customer's for an exit; a line
    // with neither goes by the operation's type.
    f.rgOrdem->setItemIndex(2);
    f.Pesquisar();
    EXPECT_EQ(columnOf(f.quConsulta, "NomeEmitente"),
              (QStringList{"ABC Ltda", "Distribuidora Zeta", "Casa ABC", "Distribuidora Zeta", "ABC Ltda"}));
    EXPECT_EQ(f.quConsulta.fieldByName("VALOR_CONTABIL").displayText(), "500,00");
}

TEST_F(PesqLFMovTest, ServicesRetitleAndHideColumnsAndGoodsGiveThemBack)
{
    TfmPesquisaLFMovimento f;
    auto coluna = [&](const char* campo) -> ui::GridColumn& {
        for (int i = 0; i < f.dbgdMovimento->columnCount(); ++i)
            if (f.dbgdMovimento->column(i).fieldName() == campo)
                return f.dbgdMovimento->column(i);
        throw std::runtime_error(campo);
    };
    const char* ocultas[] = {"VALOR_CONTABIL", "VALOR_IPI", "CODIGO_FISCAL", "OPERACAO", "TIPO_MOVIMENTO_ESC"};
    for (int vez = 0; vez < 2; ++vez) {
        f.rgImpostos->button(1)->click();
        EXPECT_EQ(coluna("BASE_CALCULO").title(), "Valor Serviço ");
        EXPECT_EQ(coluna("VL_ICMS").title(), "Valor ISSQN ");
        for (const char* c : ocultas)
            EXPECT_FALSE(coluna(c).visible()) << c;
        EXPECT_TRUE(coluna("NUMERO_DOCUMENTO").visible());
        f.rgImpostos->button(0)->click();
        EXPECT_EQ(coluna("BASE_CALCULO").title(), "BCI");
        EXPECT_EQ(coluna("VL_ICMS").title(), "Valor ICMS");
        for (const char* c : ocultas)
            EXPECT_TRUE(coluna(c).visible()) << c;
    }
}

TEST_F(PesqLFMovTest, TheWindowOnShowAndAnUnreadableDateKeepsItOpen)
{
    dm->GravarConfigEmpresa("PULAR_CONTAGEM", "S");
    LinhaLFMovimento linha{-1, -1, "x"};
    EXPECT_FALSE(selecionar(
        [&](TfmPesquisaLFMovimento& f) {
            EXPECT_EQ(f.caption(), "Pesquisa Movimento Livro Fiscal - Empresa: " + dm->sEmpresaNome);
            EXPECT_EQ(f.focusWidget(), f.edNome);
            f.mdDataInicio->setText("32/13/24");
            driver.expectError("32/13/24");
            f.bbPesquisa->click();
            EXPECT_TRUE(f.isVisible());
            f.mdDataInicio->setText("");
            f.bbPesquisa->click();
            EXPECT_EQ(f.stInformacao->panelText(1), "Registros Encontrados: 5");
            EXPECT_EQ(f.stInformacao->panelText(0), "");  // the company skips the whole count
        },
        ui::ModalResult::Cancel, linha));
    EXPECT_EQ(linha.codigo, -1);
    EXPECT_EQ(linha.fmnfcodigo, -1);
    EXPECT_EQ(linha.aux1, "x");
}

TEST_F(PesqLFMovTest, ConfirmingReturnsTheLineByDoubleClickEnterOrOkOnTheGrid)
{
    const struct Caso {
        const char* nome;
        const char* documento;
        std::function<void(TfmPesquisaLFMovimento&)> confirmar;
        QString aux1;
    } casos[] = {
        {"double click", "000002", [](TfmPesquisaLFMovimento& f) { f.dbgdMovimento->OnDblClick(); }, "IMP"},
        {"Enter on the grid", "000003",
         [](TfmPesquisaLFMovimento& f) {
             f.dbgdMovimento->setFocus();
             QTest::keyClick(f.dbgdMovimento, Qt::Key_Return);
         },
         ""},
        {"OK with the grid focused", "000001",
         [](TfmPesquisaLFMovimento& f) {
             f.dbgdMovimento->setFocus();
             QTest::mouseClick(f.bbPesquisa, Qt::LeftButton);
         },
         "IMP"},
    };
    for (const auto& c : casos) {
        LinhaLFMovimento linha;
        EXPECT_TRUE(selecionar(
            [&](TfmPesquisaLFMovimento& f) {
                QApplication::setActiveWindow(&f);  // focus follows only in the active window
                porDocumento(f, c.documento);
                c.confirmar(f);
            },
            ui::ModalResult::Cancel, linha))
            << c.nome;
        EXPECT_EQ(linha.codigo, codigos[c.documento]) << c.nome;
        EXPECT_EQ(linha.aux1, c.aux1) << c.nome;
    }
    // OK elsewhere searches again and keeps the window.
    LinhaLFMovimento linha;
    EXPECT_FALSE(selecionar(
        [&](TfmPesquisaLFMovimento& f) {
            QApplication::setActiveWindow(&f);
            porDocumento(f, "000001");
            f.edDocumento->setFocus();
            f.edDocumento->setText("000002");
            QTest::mouseClick(f.bbPesquisa, Qt::LeftButton);
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(columnOf(f.quConsulta, "NUMERO_DOCUMENTO"), QStringList{"000002"});
        },
        ui::ModalResult::Cancel, linha));
}

TEST_F(PesqLFMovTest, TheExportReturnsTheDocumentCodeInModeOAndLeavesTheArgumentsOnCancel)
{
    using Seleciona = int(int*, char*, int);
    auto* seleciona = reinterpret_cast<Seleciona*>(dlsym(RTLD_DEFAULT, "SelecionaLFMovimento"));
    ASSERT_NE(seleciona, nullptr);
    const struct Caso {
        const char* modo;
        const char* documento;
        int codigo;  // 0: the line's own
    } casos[] = {
        {"", "000002", 0},
        {"X", "000002", 0},  // anything but "O" and "S" is classic
        {"O", "000002", 4321},
        {"O", "000001", -1},  // a classic line has no document: 0
    };
    for (const auto& c : casos) {
        dm->GravarConfigEmpresa("LFOPERACAOITEM", c.modo);
        driver.expectForm("fmPesquisaLFMovimento", [&](ui::Form& f) {
            auto& janela = static_cast<TfmPesquisaLFMovimento&>(f);
            porDocumento(janela, c.documento);
            janela.dbgdMovimento->OnDblClick();
        });
        int codigo = -7;
        char tipo[8] = "?";
        EXPECT_EQ(seleciona(&codigo, tipo, sizeof tipo), 1) << c.modo << c.documento;
        EXPECT_EQ(codigo, c.codigo == 0 ? codigos[c.documento] : std::max(c.codigo, 0)) << c.modo << c.documento;
        EXPECT_STREQ(tipo, "IMP");
    }
    driver.expectForm("fmPesquisaLFMovimento", [&](ui::Form& f) { porDocumento(static_cast<TfmPesquisaLFMovimento&>(f), "000002"); },
                      ui::ModalResult::Cancel);
    int codigo = -7;
    char tipo[8] = "?";
    EXPECT_EQ(seleciona(&codigo, tipo, sizeof tipo), 0);
    EXPECT_EQ(codigo, -7);
    EXPECT_STREQ(tipo, "?");
}

TEST_F(PesqLFMovTest, TheKeyboardReachesEveryFilterTheOptionsAndTheGrid)
{
    LinhaLFMovimento linha{-1, -1, "x"};
    selecionar(
        [&](TfmPesquisaLFMovimento& f) {
            f.bbPesquisa->click();
            const QStringList caminho = ctb::test::tabWalk(f);
            EXPECT_EQ(caminho, (QStringList{"edNome", "laData", "mdDataInicio", "mdDataFinal", "edValorInicio", "edValorFinal",
                                            "bbPesquisa", "rgOnde0", "rgOrdem0", "rgImpostos0", "dbgdMovimento",
                                            "cbMovimento", "edCodigoFiscal", "edDocumento"}));
            EXPECT_EQ(ctb::test::notReached(f, caminho), QStringList{});
        },
        ui::ModalResult::Cancel, linha);
}
