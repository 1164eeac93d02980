#pragma once
// A window's placement and a grid's column layout kept in a named settings group.
// The caller picks the settings file and the group's name.

#include <QString>

class QHeaderView;
class QSettings;
class QWidget;

namespace ctb::ui {

void savePlacement(const QWidget& window, QSettings& settings, const QString& group);
// False when the group holds no placement. A placement off every screen is moved
// back onto the primary one.
bool restorePlacement(QWidget& window, QSettings& settings, const QString& group);

// Column widths, order and hidden columns of a grid's or tree's header.
void saveHeaderLayout(const QHeaderView& header, QSettings& settings, const QString& group);
// False when nothing was saved or the saved layout has another number of columns.
bool restoreHeaderLayout(QHeaderView& header, QSettings& settings, const QString& group);

}  // namespace ctb::ui
