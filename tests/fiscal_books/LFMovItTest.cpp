// The items of a fiscal-book line: the line's checks, the invoice found or made
// from the line, the items typed and checked against the line, the read-only
// and converted modes, and the dialog from the keyboard.
#include "Abort.h"
#include "Controls.h"
#include "DbGrid.h"
#include "FiscalFixture.h"
#include "FrameFixture.h"
#include "Query.h"
#include "TestDirs.h"
#include "uLFMov.h"
#include "uLFMovIt.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

using namespace ctb;
using namespace ctb::fiscal_books;
using ctb::ui::Form;

namespace {

class LFMovItTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        test::FiscalFixture fx(dm->Database1);
        fx.operacao({.codigo = "501", .cfop = "05102", .tipo = "1"});
        fx.operacao({.codigo = "502", .cfop = "05949", .tipo = "1"});
        fx.produto({.codigo = "P10", .unidade = "KG", .icms = Currency(18), .ipi = Currency(10)});
        fx.cliente({.codigo = "00001"});
        dm->IBTransaction1().commitRetaining();
    }
    // quLFMov on a stored line: sale 000050 of customer 00001, branch 01, operation 501.
    db::Query& linha(test::LinhaLivro l = {})
    {
        if (l.numero.isEmpty())
            l.numero = "000050";
        if (l.serie.isEmpty())
            l.serie = "1";
        if (l.emitente.isEmpty())
            l.emitente = "00001";
        if (l.operacao.isEmpty())
            l.operacao = "501";
        if (l.filial.isEmpty())
            l.filial = "01";
        if (!l.dataMovimento)
            l.dataMovimento = QDate(2024, 3, 10);
        if (!l.data)
            l.data = QDate(2024, 3, 9);
        test::FiscalFixture fx(dm->Database1);
        ug::CarregaLFMovimento(fx.linhaLivro(l), "IMP");
        return dm->quLFMov;
    }
    void modo(const QString& m) { dm->GravarConfigEmpresa("LFOPERACAOITEM", m); }
    db::Query& itens() { return dm->quMovItem; }
    ui::DbGrid* grade(Form& f) { return f.findChild<ui::DbGrid*>("dbgdItens"); }
    qint64 itensGravados(const char* documento = "000050")
    {
        return scalar("select count(*) from ACEM14IT where DOCUMENTO = :d", {{"d", documento}}).asInt();
    }
    // An update of the invoice's header from another connection that does not wait
    // for locks: what another user's save would meet.
    void atualizarDeOutraConexao(const char* documento)
    {
        db::Connection outra(params);
        outra.open();
        auto tx = outra.beginTransaction({db::Isolation::ReadCommitted, false});
        EXPECT_EQ(outra.execute("update ACEM1401 set MEHORA = '23:59' where DOCUMENTO = :d", {{"d", QString(documento)}},
                                tx.get()),
                  1);
        tx->commit();
    }
    // A new item of quantity × unit value, with its product.
    void item(const char* quantidade, const char* unitario, const char* produto = "P10")
    {
        itens().append();
        if (*produto)
            itens().fieldByName("CODIGOPRODUTO").setText(produto);
        itens().fieldByName("QUNATIDADEPRODUTO").setText(quantidade);
        itens().fieldByName("VALOR_UNITARIOPRODUTO").setText(unitario);
    }
    static constexpr const char* kAviso = "Valor contábil não é compatível com o Valor Total dos Itens!";
};

TEST_F(LFMovItTest, EachCheckStopsTheItemsWithItsMessageInOrder)
{
    // Case i blanks its field and every later one: its own message comes first.
    const std::pair<const char*, const char*> checks[] = {
        {"EMITENTE", "Cliente ou Fornecedor não informado."},
        {"OPERACAO", "Operação não informada."},
        {"FILIAL", "Filial não informada."},
        {"SERIE", "Série não informada."},
        {"DATA_MOV_ENT", "Data Movimento não informada."},
        {"NUMERO_DOCUMENTO", "Documento não informado."},
        {"TIPO_MOVIMENTO_ESC", "Tipo Movimento não informado."},
        {"VALOR_CONTABIL", "Valor Contábil não informado."},
    };
    db::Query& l = linha();
    for (std::size_t i = 0; i < std::size(checks); ++i) {
        l.edit();
        for (std::size_t j = i; j < std::size(checks); ++j)
            std::string(checks[j].first) == "VALOR_CONTABIL" ? l.fieldByName(checks[j].first).setValue(0)
                                                             : l.fieldByName(checks[j].first).clear();
        driver.expectWarning(QString::fromUtf8(checks[i].second));
        EXPECT_THROW(ItensLFMovimento(l), ctb::Abort) << checks[i].first;
        l.cancel();
    }
    // A negative accounting value is no value either; blanks are blank.
    l.edit();
    l.fieldByName("VALOR_CONTABIL").setText("-1");
    driver.expectWarning("Valor Contábil não informado.");
    EXPECT_THROW(ItensLFMovimento(l), ctb::Abort);
    l.fieldByName("VALOR_CONTABIL").setText("1");
    l.fieldByName("SERIE").setValue("  ");
    driver.expectWarning("Série não informada.");
    EXPECT_THROW(ItensLFMovimento(l), ctb::Abort);
    l.cancel();
    EXPECT_FALSE(itens().isActive());  // nothing opened
}

TEST_F(LFMovItTest, ASeries01LineFindsItsInvoiceUnderAnotherOperation)
{
    test::FiscalFixture fx(dm->Database1);
    fx.nota({.documento = "000050", .serie = "01", .operacao = "502",
             .itens = {{.produto = "P10", .total = Currency(30)}, {.produto = "P10", .total = Currency(70)}}});
    db::Query& l = linha({.valor = Currency(100), .serie = "01"});
    driver.expectForm("fmLFMovimentoItem", [&](Form& f) {
        // Rows are read as they come into view.
        EXPECT_TRUE(test::waitFor([&] { return grade(f)->model()->rowCount() == 2; }));
        EXPECT_EQ(dm->quMovimento.fieldByName("OPERACAO_DOC").asString(), "502");
        EXPECT_EQ(f.findChild<QLabel*>("lbTotal")->text(), "100,00");
    });
    driver.expectWarning(kAviso);  // the stored items carry no unit value
    ItensLFMovimento(l);
    // Only looked at: the invoice is left as it was stored.
    EXPECT_TRUE(scalar("select MECALCULOAUTOMATICO from ACEM1401 where DOCUMENTO = '000050' and OPERACAO_DOC = '502'")
                    .isNull());
    EXPECT_EQ(scalar("select count(*) from ACEM1401 where DOCUMENTO = '000050'").asInt(), 1);
}

TEST_F(LFMovItTest, ASeries01LineWithoutInvoiceMakesOneUnderItsOwnOperation)
{
    db::Query& l = linha({.valor = Currency(100), .serie = "01"});
    driver.expectForm("fmLFMovimentoItem", [&](Form& f) {
        EXPECT_EQ(grade(f)->model()->rowCount(), 0);
        item("1", "100");  // the header is kept once items are typed
    });
    ItensLFMovimento(l);
    EXPECT_EQ(scalar("select OPERACAO_DOC || '/' || SERIE_DOC || '/' || COD_CLI || '/' || LOCAL_DOC from ACEM1401 "
                     "where DOCUMENTO = '000050'")
                  .asString(),
              "501/01/00001/01");
}

TEST_F(LFMovItTest, AHeaderMadeFromTheLineTakesItsTotalsAndTheTime)
{
    db::Query& l = linha({.valor = Currency(1000), .base = Currency(800), .icms = Currency(144),
                          .baseIpi = Currency(1000), .ipi = Currency(100)});
    const QTime antes = QTime::currentTime();
    driver.expectForm("fmLFMovimentoItem", [&](Form&) { item("1", "1000"); });
    ItensLFMovimento(l);
    db::Statement s(dm->Database1, "select TOTAL_DOC, TOTAL_PRODUTOS, TOTAL_IPI, TOTAL_ICMS, BCI, RBCIIPI, MEHORA, "
                                   "MECALCULOAUTOMATICO, DATA, ENTRADA_SAIDA from ACEM1401 where DOCUMENTO = '000050'");
    s.execute();
    ASSERT_TRUE(s.fetch());
    EXPECT_EQ(s.value(0).asCurrency(), Currency(1000));
    EXPECT_EQ(s.value(1).asCurrency(), Currency(900));
    EXPECT_EQ(s.value(2).asCurrency(), Currency(100));
    EXPECT_EQ(s.value(3).asCurrency(), Currency(144));
    EXPECT_EQ(s.value(4).asCurrency(), Currency(800));
    EXPECT_EQ(s.value(5).asCurrency(), Currency(1000));
    const QString hora = s.value(6).asString();
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d$").match(hora).hasMatch()) << hora.toStdString();
    const QTime feita = QTime::fromString(hora, "hh:mm");
    EXPECT_TRUE(feita == QTime(antes.hour(), antes.minute()) || antes.secsTo(feita) <= 60) << hora.toStdString();
    EXPECT_EQ(s.value(7).asString(), "N");
    EXPECT_EQ(s.value(8).asDate(), QDate(2024, 3, 9));
    EXPECT_EQ(s.value(9).asString(), "S");
}

TEST_F(LFMovItTest, TypedItemsAreSavedAndCheckedAgainstTheLineTruncatedToTheCent)
{
    struct Caso {
        const char* nome;
        std::vector<std::pair<const char*, const char*>> itens;
        bool avisa;
    } casos[] = {
        {"100,004", {{"1", "100,004"}}, false},
        {"100,01", {{"1", "100,01"}}, true},
        {"two items 100,009", {{"3", "11,003"}, {"2", "33,4955"}}, false},  // 33,009 + 66,991 = 100,000
        {"99,999", {{"1", "99,999"}}, true},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString numero = QString("%1").arg(700 + ++n, 6, 10, QChar('0'));
        db::Query& l = linha({.valor = Currency(100), .numero = numero});
        driver.expectForm("fmLFMovimentoItem", [&](Form&) {
            for (const auto& [q, v] : c.itens)
                item(q, v);
        });
        if (c.avisa)
            driver.expectWarning(kAviso);
        ItensLFMovimento(l);
        driver.verify();
        EXPECT_EQ(itensGravados(numero.toLatin1().constData()), qint64(c.itens.size()));
        EXPECT_FALSE(itens().isActive());
        EXPECT_FALSE(dm->quMovimento.isActive());
    }
}

TEST_F(LFMovItTest, ANewRowWithoutProductIsDroppedOnClose)
{
    db::Query& l = linha({.valor = Currency(100)});
    driver.expectForm("fmLFMovimentoItem", [&](Form&) {
        item("1", "100");
        itens().post();
        item("5", "3", "");  // typed, no product
    });
    ItensLFMovimento(l);
    EXPECT_EQ(itensGravados(), 1);
}

TEST_F(LFMovItTest, TheProductAndOperationEllipsesFillTheItem)
{
    db::Query& l = linha({.valor = Currency(100)});
    driver.expectForm("fmLFMovimentoItem", [&](Form& f) {
        ui::DbGrid* g = grade(f);
        itens().append();
        g->setSelectedIndex(0);
        driver.expectForm("fmPesquisaGeral", [](Form& p) {
            auto* ed = p.findChild<ui::Edit*>("edFiltro");
            ed->setText("p10");
            ed->OnChange();
        });
        g->OnEditButtonClick();
        EXPECT_EQ(itens().fieldByName("CODIGOPRODUTO").asString(), "P10");
        EXPECT_EQ(itens().fieldByName("DESCRICAOPRODUTO").asString(), "Produto P10");
        EXPECT_EQ(itens().fieldByName("UNIDADE_MEDIDA").asString(), "KG");
        EXPECT_EQ(itens().fieldByName("ICMS_ITEM").asCurrency(), Currency(18));
        EXPECT_EQ(itens().fieldByName("IPI_ITEM").asCurrency(), Currency(10));
        EXPECT_EQ(itens().fieldByName("VALOR_UNITARIOPRODUTO").asCurrency(), Currency());
        EXPECT_EQ(itens().fieldByName("DESCONTOPRODUTO").asCurrency(), Currency());
        EXPECT_EQ(g->selectedIndex(), 2);
        EXPECT_EQ(g->selectedField()->fieldName(), "MEITCFOP");
        driver.expectForm("fmPesquisaGeral", [](Form& p) {
            auto* ed = p.findChild<ui::Edit*>("edFiltro");
            ed->setText("502");
            ed->OnChange();
        });
        g->OnEditButtonClick();
        EXPECT_EQ(itens().fieldByName("MEITCFOP").asString(), "502");
        // Cancelled searches leave the item alone.
        driver.expectForm("fmPesquisaGeral", [](Form&) {}, ui::ModalResult::Cancel);
        g->OnEditButtonClick();
        EXPECT_EQ(itens().fieldByName("MEITCFOP").asString(), "502");
        itens().fieldByName("QUNATIDADEPRODUTO").setText("2");
        itens().fieldByName("VALOR_UNITARIOPRODUTO").setText("50");
    });
    ItensLFMovimento(l);
    EXPECT_EQ(scalar("select MEITCFOP || '/' || ICMS_ITEM || '/' || TOTAL_IPI_ITEM from ACEM14IT "
                     "where DOCUMENTO = '000050'")
                  .asString(),
              "502/18.0000/10.0000");
}

TEST_F(LFMovItTest, ReadOnlyModeShowsTheItemsAndSavesNothing)
{
    test::FiscalFixture fx(dm->Database1);
    fx.nota({.documento = "000050", .operacao = "501", .itens = {{.produto = "P10", .total = Currency(40)}}});
    modo("S");
    db::Query& l = linha({.valor = Currency(100)});
    driver.expectForm("fmLFMovimentoItem", [&](Form& f) {
        EXPECT_EQ(f.caption(), "Digitação de Itens do Movimento Fiscal (somente leitura)");
        EXPECT_TRUE(grade(f)->isReadOnly());
        EXPECT_EQ(grade(f)->model()->rowCount(), 1);
        QApplication::setActiveWindow(&f);
        grade(f)->setFocus();
        QTest::keyClicks(grade(f), "9");
        EXPECT_FALSE(itens().isEditing());
    });
    ItensLFMovimento(l);  // no warning, though the items do not add up
    EXPECT_TRUE(scalar("select MECALCULOAUTOMATICO from ACEM1401 where DOCUMENTO = '000050'").isNull());
    EXPECT_EQ(itensGravados(), 1);
}

TEST_F(LFMovItTest, ConvertedModeShowsTheBookItemsOfTheLinesGroup)
{
    test::FiscalFixture fx(dm->Database1);
    const int doc = fx.documentoLivro({});
    const int outro = fx.documentoLivro({});
    fx.itemLivro({.documento = doc, .grupo = 1, .valor = Currency(10)});
    fx.itemLivro({.documento = doc, .grupo = 2, .valor = Currency(20)});
    fx.itemLivro({.documento = doc, .grupo = 2, .valor = Currency(25)});
    fx.itemLivro({.documento = outro, .grupo = 2, .valor = Currency(99)});
    modo("O");
    struct Caso {
        int documento;
        int grupo;
        QStringList valores;
    } casos[] = {{doc, 2, {"20", "25"}}, {doc, 1, {"10"}}, {0, 2, {}}};
    for (const Caso& c : casos) {
        db::Query& l = linha({.documento = c.documento, .grupo = c.grupo, .valor = Currency(100)});
        driver.expectForm("fmLFMovimentoItem", [&](Form& f) {
            ui::DbGrid* g = grade(f);
            db::DataSet* d = g->dataSet();
            EXPECT_EQ(d, &dm->quItensLivro);
            EXPECT_EQ(g->columnCount(), d->fieldCount());  // every column of the book items
            QStringList valores;
            for (d->first(); !d->eof(); d->next())
                valores << d->fieldByName("FMITVALORCONTABIL").asString();
            EXPECT_EQ(valores, c.valores) << c.documento << "/" << c.grupo;
            EXPECT_TRUE(g->isReadOnly());
            // Titled in words where the book's columns have titles.
            for (const char* campo : {"FMITVALORCONTABIL", "FMITCFOP", "FMITICMSBASE", "MEITCFOP"}) {
                const ui::GridColumn* col = g->columnOfField(campo);
                ASSERT_NE(col, nullptr) << campo;
                EXPECT_NE(col->title(), campo);
            }
            EXPECT_EQ(g->columnOfField("FMITVALORCONTABIL")->title(), "Vlr. Contábil");
        });
        ItensLFMovimento(l);
    }
    EXPECT_EQ(scalar("select count(*) from ACEM1401").asInt(), 0);  // no invoice made
}

TEST_F(LFMovItTest, AnItemTypedFromTheKeyboardIsSavedWhenTheDialogCloses)
{
    db::Query& l = linha({.valor = Currency(100)});
    driver.expectForm("fmLFMovimentoItem", [&](Form& f) {
        ui::DbGrid* g = grade(f);
        QApplication::setActiveWindow(&f);
        g->setFocus();
        // Tab from the grid reaches every control and comes back.
        QList<QWidget*> vistos;
        for (QWidget* w = g->nextInFocusChain(); w != g && vistos.size() < 50; w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(&f))
                vistos << w;
        ASSERT_EQ(vistos.size(), 1) << "the grid and its close button";
        EXPECT_EQ(vistos.first()->objectName(), "bbFechar");
        // The unit value shows four places while the dialog is open.
        EXPECT_EQ(itens().fieldByName("VALOR_UNITARIOPRODUTO").displayFormat(), "###,###,###,###,##0.0000");
        // Keys go where the focus is: the grid, or the cell's editor once a key opened it.
        auto digitar = [](const QString& texto) {
            for (QChar c : texto)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        itens().append();
        digitar("P10");  // on to the operation: the description is read only
        EXPECT_EQ(g->selectedField()->fieldName(), "MEITCFOP");
        QTest::keyClick(g, Qt::Key_Return);
        digitar("4");
        digitar("25");
        EXPECT_EQ(itens().fieldByName("VALOR_TOTAL_UNIT").asCurrency(), Currency(100));
        QDir().mkpath(CTB_SCREENSHOT_DIR);
        EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/book_line_items.png"));
        f.close();
        EXPECT_FALSE(f.isVisible());
    });
    ItensLFMovimento(l);
    EXPECT_EQ(itensGravados(), 1);
    EXPECT_EQ(itens().fieldByName("VALOR_UNITARIOPRODUTO").displayFormat(), "###,###,###,###,##0.00##");
}

// Tab walks the items' columns from the keyboard, as Enter does, and past the
// last cell of the last item leaves the grid for "&Fechar", as Ctrl+Tab does at
// once; Shift+Tab comes back. Tab and then Enter in the grid close nothing, and
// walking adds no item and writes nothing.
TEST_F(LFMovItTest, TabWalksTheItemsColumnsAndEnterAfterItClosesNothing)
{
    test::FiscalFixture fx(dm->Database1);
    fx.nota({.documento = "000050", .operacao = "501", .itens = {{.produto = "P10", .total = Currency(40)}}});
    dm->IBTransaction1().commitRetaining();
    db::Query& l = linha({.valor = Currency(100)});
    dm->IBTransaction1().commitRetaining();  // the fixture's line
    driver.expectForm("fmLFMovimentoItem", [&](Form& f) {
        ui::DbGrid* g = grade(f);
        QApplication::setActiveWindow(&f);
        g->setFocus();
        g->setSelectedIndex(0);  // the product code
        QStringList colunas;
        for (int i = 0; i < 20 && QApplication::focusWidget() == g; ++i) {
            colunas << g->selectedField()->fieldName();
            QTest::keyClick(g, Qt::Key_Tab);
        }
        EXPECT_EQ(colunas, (QStringList{"CODIGOPRODUTO", "MEITCFOP", "QUNATIDADEPRODUTO", "VALOR_UNITARIOPRODUTO",
                                        "ICMS_ITEM", "IPI_ITEM", "DESCONTOPRODUTO", "VALOR_TOTAL_UNIT",
                                        "TOTAL_IPI_ITEM"}));
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "bbFechar");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), g);
        g->setSelectedIndex(0);
        QTest::keyClick(g, Qt::Key_Tab);
        QTest::keyClick(g, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), g);
        EXPECT_EQ(g->selectedField()->fieldName(), "QUNATIDADEPRODUTO");
        QTest::keyClick(g, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "bbFechar");
        EXPECT_EQ(itens().state(), db::DataSetState::Browse);
        EXPECT_EQ(g->model()->rowCount(), 1);
        f.windowHandle()->close();
    }, ui::ModalResult::None);
    driver.expectWarning(kAviso);  // the stored item carries no unit value
    ItensLFMovimento(l);
    driver.verify();
    EXPECT_EQ(itensGravados(), 1);
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
}

// What the dialog wrote is durable when it closes: another connection sees the
// items and the header at once and can update the invoice (nothing left locked).
TEST_F(LFMovItTest, TypedItemsAreSeenAtOnceFromAnotherConnectionAndTheInvoiceStaysFree)
{
    test::FiscalFixture fx(dm->Database1);
    fx.nota({.documento = "000050", .operacao = "501", .itens = {{.produto = "P10", .total = Currency(40)}}});
    dm->IBTransaction1().commitRetaining();
    db::Query& l = linha({.valor = Currency(100)});
    driver.expectForm("fmLFMovimentoItem", [&](Form&) { item("2", "50"); });
    ItensLFMovimento(l);  // the stored item carries no unit value: the typed one makes the 100
    db::Connection outra(params);
    outra.open();
    auto leitura = outra.beginTransaction({db::Isolation::ReadCommitted, false, -1, true});
    EXPECT_EQ(outra.scalar("select count(*) from ACEM14IT where DOCUMENTO = '000050'", {}, leitura.get()).asInt(), 2);
    EXPECT_EQ(outra.scalar("select sum(VALOR_TOTAL_UNIT) from ACEM14IT where DOCUMENTO = '000050'", {}, leitura.get())
                  .asCurrency(),
              Currency(140));
    EXPECT_EQ(outra.scalar("select MECALCULOAUTOMATICO from ACEM1401 where DOCUMENTO = '000050'", {}, leitura.get())
                  .asString(),
              "N");
    leitura->commit();
    atualizarDeOutraConexao("000050");
}

// Opened and closed without typing: no header made, none changed, nothing locked.
TEST_F(LFMovItTest, ADialogOnlyLookedAtWritesAndLocksNothing)
{
    test::FiscalFixture fx(dm->Database1);
    fx.nota({.documento = "000050", .operacao = "501", .itens = {{.produto = "P10", .total = Currency(40)}}});
    dm->IBTransaction1().commitRetaining();
    for (const char* documento : {"000050", "000051"}) {  // with a header, and one made from the line
        SCOPED_TRACE(documento);
        db::Query& l = linha({.valor = Currency(100), .numero = documento});
        driver.expectForm("fmLFMovimentoItem", [](Form&) {});
        driver.expectWarning(kAviso);
        ItensLFMovimento(l);
        driver.verify();
        EXPECT_FALSE(dm->quMovimento.isActive());
    }
    EXPECT_TRUE(scalar("select MECALCULOAUTOMATICO from ACEM1401 where DOCUMENTO = '000050'").isNull());
    EXPECT_EQ(scalar("select count(*) from ACEM1401 where DOCUMENTO = '000051'").asInt(), 0);
    atualizarDeOutraConexao("000050");
}

// Moving through the items only: Down shows a blank new row, Up leaves it; the
// dialog closed by Esc, by its title bar or by its own button writes nothing: the
// blank row's defaults are no typing. Read from another attachment, which can also
// update the invoice at once.
TEST_F(LFMovItTest, MovingThroughTheItemsWritesNothingHoweverTheDialogIsClosed)
{
    test::FiscalFixture fx(dm->Database1);
    fx.nota({.documento = "000050", .operacao = "501", .itens = {{.produto = "P10", .total = Currency(40)}}});
    dm->IBTransaction1().commitRetaining();
    db::Connection outra(params);
    outra.open();
    enum class Fechar { Esc, BarraDeTitulo, Botao };
    for (Fechar modo : {Fechar::Esc, Fechar::BarraDeTitulo, Fechar::Botao}) {
        SCOPED_TRACE(int(modo));
        db::Query& l = linha({.valor = Currency(100)});
        dm->IBTransaction1().commitRetaining();  // the fixture's line
        driver.expectForm("fmLFMovimentoItem", [&](Form& f) {
            ui::DbGrid* g = grade(f);
            QApplication::setActiveWindow(&f);
            g->setFocus();
            QTest::keyClick(g, Qt::Key_Down);
            EXPECT_EQ(itens().state(), db::DataSetState::Insert);
            QTest::keyClick(g, Qt::Key_Up);
            EXPECT_EQ(itens().state(), db::DataSetState::Browse);
            QTest::keyClick(g, Qt::Key_Down);  // and closed on the blank row
            switch (modo) {
            case Fechar::Esc: QTest::keyClick(g, Qt::Key_Escape); break;
            case Fechar::BarraDeTitulo: f.windowHandle()->close(); break;
            case Fechar::Botao:
                if (auto* fechar = f.findChild<ui::Button*>("bbFechar"); fechar && fechar->isVisible()) {
                    EXPECT_EQ(fechar->text(), "&Fechar");
                    QTest::mouseClick(fechar, Qt::LeftButton);
                } else {
                    ADD_FAILURE() << "no visible button closes the dialog";
                }
                break;
            }
            EXPECT_FALSE(f.isVisible());
            if (f.isVisible())
                f.Close();
        }, ui::ModalResult::None);
        driver.expectWarning(kAviso);  // the stored item carries no unit value
        ItensLFMovimento(l);
        driver.verify();
        EXPECT_TRUE(outra.scalar("select MECALCULOAUTOMATICO from ACEM1401 where DOCUMENTO = '000050'").isNull());
        EXPECT_EQ(outra.scalar("select count(*) from ACEM14IT where DOCUMENTO = '000050'").asInt(), 1);
        EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
        atualizarDeOutraConexao("000050");
    }
}

// An item typed and the dialog closed by Esc: saved as on every other way of
// closing, and the invoice no longer computed.
TEST_F(LFMovItTest, EscClosesWithTheTypedItemSaved)
{
    db::Query& l = linha({.valor = Currency(100)});
    driver.expectForm("fmLFMovimentoItem", [&](Form& f) {
        item("4", "25");
        QApplication::setActiveWindow(&f);
        grade(f)->setFocus();
        QTest::keyClick(grade(f), Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    }, ui::ModalResult::None);
    ItensLFMovimento(l);
    db::Connection outra(params);
    outra.open();
    EXPECT_EQ(outra.scalar("select count(*) from ACEM14IT where DOCUMENTO = '000050'").asInt(), 1);
    EXPECT_EQ(outra.scalar("select MECALCULOAUTOMATICO from ACEM1401 where DOCUMENTO = '000050'").asString(), "N");
}

// Another user holds the invoice when the dialog closes: the dialog stays open on
// its rows with the message that says so, and closes on the next try once the
// other user lets go; what it typed is then stored, seen from another attachment.
TEST_F(LFMovItTest, ClosedWhileAnotherUserHoldsTheInvoiceItStaysOnItsRowsUntilTheLockIsGone)
{
    // A short lock wait, so the refusal comes in a second.
    dm.reset();
    params.lockTimeoutSeconds = 1;
    dm = std::make_unique<ug::TdmGlobal>(params, dir.filePath("maquina.ini"));
    dm->AtivarEmpresa(1);
    test::FiscalFixture fx(dm->Database1);
    fx.nota({.documento = "000050", .operacao = "501", .itens = {{.produto = "P10", .total = Currency(40)}}});
    dm->IBTransaction1().commitRetaining();
    db::Query& l = linha({.valor = Currency(100)});
    dm->IBTransaction1().commitRetaining();  // the fixture's line

    db::Connection outra(params);
    outra.open();
    driver.expectForm("fmLFMovimentoItem", [&](Form& f) {
        item("2", "50");  // the stored item carries no unit value: this one makes the 100
        auto dele = outra.beginTransaction();  // another user's save of the invoice, not yet ended
        EXPECT_EQ(outra.execute("update ACEM1401 set MEHORA = '23:59' where DOCUMENTO = '000050'", {}, dele.get()), 1);
        driver.expectError(QStringLiteral("O registro está sendo alterado por outro usuário. Aguarde e tente novamente."));
        f.close();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(itens().recordCount(), 2);
        EXPECT_EQ(grade(f)->model()->rowCount(), 2);

        dele->rollback();
        f.close();
        EXPECT_FALSE(f.isVisible());
        if (f.isVisible())
            f.Close();
    }, ui::ModalResult::None);
    ItensLFMovimento(l);
    driver.verify();
    db::Connection leitura(params);
    leitura.open();
    EXPECT_EQ(leitura.scalar("select count(*) from ACEM14IT where DOCUMENTO = '000050'").asInt(), 2);
    EXPECT_EQ(leitura.scalar("select MECALCULOAUTOMATICO from ACEM1401 where DOCUMENTO = '000050'").asString(), "N");
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
}

}  // namespace
