#pragma once
// Tests on the fiscal-book report window: the window opened through its
// dispatcher row, a report picked in its tree, and the window closed after.

#include "FrameFixture.h"
#include "FiscalFixture.h"
#include "Controls.h"
#include "udmRelCTB.h"
#include "uLFRelatorios64.h"

#include <QTest>

class LFRelatoriosJanelaTest : public FrameTest {
protected:
    void TearDown() override
    {
        if (ctb::frame::fmLFRelatorios64)
            ctb::frame::fmLFRelatorios64->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FrameTest::TearDown();
    }

    ctb::fiscal_reports::TfmLFRelatorios64& fm()
    {
        if (!ctb::frame::fmLFRelatorios64) {
            ctb::fiscal_reports::InstanciaLFRelatorios64()->Show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(ctb::frame::fmLFRelatorios64.get()));
        }
        return *dynamic_cast<ctb::fiscal_reports::TfmLFRelatorios64*>(ctb::frame::fmLFRelatorios64.get());
    }
    // Picks the node by its captions below the root ("" picks the root itself).
    void selecionar(const QString& caminho)
    {
        ctb::ui::TreeView& tv = *fm().tvRelatorios;
        QTreeWidgetItem* no = tv.topLevelItem(0);
        if (!caminho.isEmpty())
            for (const QString& parte : caminho.split(QStringLiteral(" > "))) {
                QTreeWidgetItem* filho = nullptr;
                for (int i = 0; no && i < no->childCount() && !filho; ++i)
                    if (no->child(i)->text(0) == parte)
                        filho = no->child(i);
                no = filho;
            }
        ASSERT_NE(no, nullptr) << caminho.toStdString();
        tv.setCurrentItem(no);
    }
};

// The window's loaders over book records each test writes with the fixture.
class LFLivrosJanelaTest : public LFRelatoriosJanelaTest {
protected:
    void SetUp() override
    {
        LFRelatoriosJanelaTest::SetUp();
        if (!IsSkipped())
            fx = std::make_unique<ctb::test::FiscalFixture>(dm->Database1);
    }

    std::unique_ptr<ctb::test::FiscalFixture> fx;
};
