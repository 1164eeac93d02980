// What the tests of the book-line windows share: the sample database without book lines,
// the windows closed with their typed rows dropped, the searches answered and the keys typed.
#pragma once

#include "Controls.h"
#include "DbGrid.h"
#include "FiscalFixture.h"
#include "FrameFixture.h"
#include "PageModel.h"
#include "Preview.h"
#include "uJanela.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>
#include <memory>

namespace ctb::test {

// The base module's supplier, client or general search on the one row the filter finds.
inline std::function<void(ui::Form&)> escolheNaPesquisa(const QString& filtro, const QString& titulo = {})
{
    return [filtro, titulo](ui::Form& f) {
        if (!titulo.isEmpty()) {
            EXPECT_EQ(f.caption(), titulo);
        }
        f.findChild<ui::Edit*>("edFiltro")->setText(filtro);
        auto* grade = f.findChild<ui::DbGrid*>();
        ASSERT_EQ(grade->model()->rowCount(), 1) << filtro.toStdString();
        grade->OnDblClick();
    };
}

// Replaces the control's text as typed keys, then leaves it with Tab unless told not to.
inline void digita(QWidget* w, const QString& texto, bool sair = true)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, texto);
    if (sair)
        QTest::keyClick(w, Qt::Key_Tab);
}

}  // namespace ctb::test

class JanelaLivroFiscalTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        fx = std::make_unique<ctb::test::FiscalFixture>(dm->Database1);
        dm->Database1.execute("delete from ALFM2001");
    }
    void TearDown() override
    {
        ug::DefinirCadastroPrincipal(nullptr);
        fecharJanelas();
        // Freed now, as the program frees its windows before the database closes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fx.reset();
        FrameTest::TearDown();
    }
    // Every window the test may have left open, through fechar().
    virtual void fecharJanelas() = 0;
    static void fechar(ctb::ui::Form* janela, ctb::db::Query& dados)
    {
        if (dados.isActive() && dados.state() != ctb::db::DataSetState::Browse)
            dados.cancel();
        janela->Close();
    }
    static void digita(QWidget* w, const QString& texto, bool sair = true) { ctb::test::digita(w, texto, sair); }
    // Clicks the print button and returns the text of every page of the preview it opens.
    QString textoVisualizado(ctb::ui::Button* imprimir)
    {
        QString texto;
        driver.expectForm("fmVisualizadorRelatorio", [&](ctb::ui::Form& p) {
            for (const ctb::report::Page& pg : dynamic_cast<ctb::report::PreviewWindow&>(p).document().pages)
                texto += pg.plainText();
        });
        imprimir->click();
        driver.verify();
        return texto;
    }

    std::unique_ptr<ctb::test::FiscalFixture> fx;
};
