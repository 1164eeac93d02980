// Under a window manager (run by tests/support/under_window_manager.sh): after the
// search with the balance rebuild, its question and its progress window, the
// report window is the active one again with the control the user was in, every
// time. Offscreen there is no window manager to take the activation elsewhere.
#include "RelatoriosNovosFixture.h"
#include "ProgressWindow.h"
#include "UiDriver.h"
#include "uJanela.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>

TEST_F(RelatoriosNovosTest, UnderAWindowManagerTheRebuildGivesTheKeyboardBackEveryTime)
{
    if (QGuiApplication::platformName() != u"xcb" || qEnvironmentVariableIsEmpty("CTB_WINDOW_MANAGER"))
        GTEST_SKIP() << "needs a display with a window manager (tests/support/under_window_manager.sh)";
    preparar(0);
    fm().ckDataProc->setChecked(false);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fm(), 10000));
    fm().pcControles->setActivePage(fm().tsSelecao);
    // The progress window is shown by every run ("Aguarde").
    struct Contador : QObject {
        int mostras = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Show)
                ++mostras;
            return false;
        }
    } contador;
    ug::SplashForm().installEventFilter(&contador);
    for (int run = 1; run <= 10; ++run) {
        SCOPED_TRACE(run);
        dm->Database1.execute("delete from ACBC21SC");
        fm().ckAtualizaSaldos->setChecked(true);
        fm().edCodResumidoIni->setFocus();
        ASSERT_TRUE(test::waitFor([&] { return QApplication::focusWidget() == fm().edCodResumidoIni; }, 5000));
        driver.expectQuestion("Deseja Realmente Atualizar os Saldos das Contas?", "Sim");
        const int antes = contador.mostras;
        pesquisar();
        driver.verify();
        EXPECT_GT(contador.mostras, antes);
        EXPECT_FALSE(ug::SplashForm().isVisible());
        ASSERT_GT(scalar("select count(*) from ACBC21SC where SCPERIODO = '2024-03-01'").asInt(), 0);
        // The window manager has the last word: what it made active is what the
        // application reports once the events settle.
        EXPECT_TRUE(test::waitFor([&] { return QApplication::activeWindow() == &fm(); }, 5000))
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                               : std::string("no window active"));
        QTest::qWait(200);
        EXPECT_EQ(QApplication::activeWindow(), &fm())
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                               : std::string("no window active"));
        EXPECT_EQ(QApplication::focusWidget(), fm().edCodResumidoIni)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    }
    ug::SplashForm().removeEventFilter(&contador);
}
