#pragma once
// The entry window over a copy of the sample database (its processing date is
// 01/03/2024), with keys sent as a user types them.

#include "DbGrid.h"
#include "FrameFixture.h"
#include "uCtbLancamento.h"

#include <QApplication>
#include <QTest>

using ctb::ledger::fmCtbLancamento;

class EntryWindowTest : public FrameTest {
protected:
    void TearDown() override
    {
        if (fmCtbLancamento) {
            if (data().quCtbLanc.isEditing())
                data().quCtbLanc.cancel();
            fmCtbLancamento->Close();
        }
        FrameTest::TearDown();
    }
    ctb::ui::DbGrid& grid() { return *fmCtbLancamento->dbgdCtbLancamento; }
    QWidget* focused() { return QApplication::focusWidget() ? QApplication::focusWidget() : &grid(); }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(focused(), Qt::Key(k), m); }
    qint64 entryCount() { return scalar("select count(*) from ACBM19LC").asInt(); }
    // Each key to whatever has focus, as the first one opens the cell editor.
    void typeCell(const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(focused(), c.toLatin1());
        key(Qt::Key_Return);
    }
};

