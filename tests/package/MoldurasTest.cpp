// Every window on the screen it opens on: its frame within the area the desktop
// leaves free, and every button shown whole once the keyboard reaches it. Run
// by the ctest entries on a 1.024x768 and a 1.600x900 screen, offscreen and
// under a window manager (tests/README.md).
#include "Controls.h"
#include "Teclado.h"
#include "Udatamod.h"
#include "uLFLancamentoDCTF.h"

#include <QAbstractButton>
#include <QScreen>
#include <QTest>

using namespace ctb;

namespace {

using Molduras = PackageTest;

std::string texto(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The window's frame within its screen's available area (the window manager
// may take a moment to frame it), and each button the keyboard reaches shown
// whole there. Returns how many buttons.
int naTela(QWidget& janela)
{
    QScreen* tela = janela.screen();
    if (!tela) {
        ADD_FAILURE() << "no screen";
        return 0;
    }
    const QRect area = tela->availableGeometry();
    test::waitFor([&] { return area.contains(janela.frameGeometry()); }, 3000);
    EXPECT_TRUE(area.contains(janela.frameGeometry()))
        << "frame " << texto(janela.frameGeometry()) << " on " << texto(area);
    int botoes = 0;
    for (auto* b : janela.findChildren<QAbstractButton*>()) {
        abrirPaginaDe(janela, b);
        if (!b->isVisible() || !b->isEnabled() || !(b->focusPolicy() & Qt::TabFocus))
            continue;
        ++botoes;
        b->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // Whole, or as wide as its caption asks where its layout stretched it past the window.
        const QRect visto = b->visibleRegion().boundingRect();
        const QRect global(b->mapToGlobal(visto.topLeft()), visto.size());
        EXPECT_TRUE(visto.height() == b->height() && visto.width() >= std::min(b->width(), b->sizeHint().width()))
            << b->objectName().toStdString() << " (" << b->text().toStdString() << ") shown as " << texto(visto)
            << " of " << texto(b->rect());
        EXPECT_TRUE(area.contains(global)) << b->objectName().toStdString() << " at " << texto(global);
    }
    return botoes;
}

}  // namespace

// Every window of the dispatcher and of the program, and the modal ones they
// open (the two generic grids, the DCTF records), as they open on this screen.
TEST_F(Molduras, EveryWindowOpensWhollyOnItsScreenWithItsButtonsReachable)
{
    int botoes = 0;
    for (const JanelaDoModulo& j : janelasModeless()) {
        SCOPED_TRACE(j.nome.toStdString());
        ui::Form* f = openWindow(j.nome, j.programa);
        ASSERT_NE(f, nullptr);
        botoes += naTela(*f);
        f->Close();
        ASSERT_FALSE(f->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (const char* nome : {"fmLFCadastroFaixaEPP", "fmLFCadastroImposto"}) {
        SCOPED_TRACE(nome);
        driver.expectForm("fmPesquisa", [&](ui::Form& f) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            botoes += naTela(f);
        });
        ShowJanelaCtb(nome);
        driver.verify();
    }
    {
        SCOPED_TRACE("fmLFLancamentoDCTF");
        ui::createForm(ledger::fmLFLancamentoDCTF);
        ledger::fmLFLancamentoDCTF->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ledger::fmLFLancamentoDCTF.get()));
        naTela(*ledger::fmLFLancamentoDCTF.get());
        ledger::fmLFLancamentoDCTF->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GT(botoes, 100);
}

// A placement the window saved on another screen, or before the screen shrank,
// comes back whole on this one: moved where it runs past an edge, shrunk where
// it is larger.
TEST_F(Molduras, ASavedPlacementComesBackWithinTheScreen)
{
    const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
    struct Salva {
        int left, top, width, height;
        bool maximized;
    };
    const Salva salvas[] = {
        {400, 120, 1273, 520, false},                             // past the right edge of a 1.600 screen
        {-300, -200, 700, 500, false},                            // past the left and top edges
        {tela.right() - 100, tela.bottom() - 50, 640, 480, false},  // nearly off at the bottom right
        {0, 0, tela.width() + 600, tela.height() + 400, false},  // larger than the screen
        {3000, 2000, tela.width() + 600, tela.height() + 400, true},
    };
    for (const char* nome : {"fmCtbRotinaMensal", "fmLFMovimento", "fmCtbConciliacaoBancaria", "fmCtbHistorico",
                             "fmLFRelatorios"}) {
        for (const Salva& s : salvas) {
            SCOPED_TRACE(std::string(nome) + " saved at " + texto(QRect(s.left, s.top, s.width, s.height)));
            QSettings& config = ug::dmGlobal->ConfigMaquina();
            const QString grupo = QStringLiteral("Janela/") + QLatin1String(nome);
            config.setValue(grupo + "/Left", s.left);
            config.setValue(grupo + "/Top", s.top);
            config.setValue(grupo + "/Width", s.width);
            config.setValue(grupo + "/Height", s.height);
            config.setValue(grupo + "/Maximized", s.maximized);
            ui::Form* f = openWindow(QLatin1String(nome), false);
            ASSERT_NE(f, nullptr);
            naTela(*f);
            f->Close();
            ASSERT_FALSE(f->isVisible());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
