#pragma once
// The module's face over the frame fixture, with the windows it shows found by
// what became visible.
#include "Form.h"
#include "FrameFixture.h"

#include <QApplication>
#include <set>

class PackageTest : public FrameTest {
public:
    static std::set<QWidget*> visibleForms()
    {
        std::set<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<ctb::ui::Form*>(w) && w->isVisible())
                out.insert(w);
        return out;
    }
    // The one window that became visible since `before`.
    static ctb::ui::Form* newForm(const std::set<QWidget*>& before)
    {
        ctb::ui::Form* found = nullptr;
        for (QWidget* w : visibleForms())
            if (!before.count(w)) {
                if (found)
                    return nullptr;
                found = static_cast<ctb::ui::Form*>(w);
            }
        return found;
    }
};
