/*
 * Stores a window's rectangle and a header's columns as keys under a settings group, and applies
 * them again later. Each restore function reads the key names its save counterpart writes, so a
 * pair must change together. When the stored data cannot apply, a restore returns false and leaves
 * the window or header as it was, so the caller's defaults stand.
 */
#include "Placement.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace ctb::ui {

void savePlacement(const QWidget& window, QSettings& settings, const QString& group)
{
    // A maximized or minimized window stores its normal rectangle, so that leaving the maximized
    // state after a restore gives back the earlier size.
    const QRect r = window.isMaximized() || window.isMinimized() ? window.normalGeometry() : window.geometry();
    settings.beginGroup(group);
    settings.setValue(QStringLiteral("Left"), r.x());
    settings.setValue(QStringLiteral("Top"), r.y());
    settings.setValue(QStringLiteral("Width"), r.width());
    settings.setValue(QStringLiteral("Height"), r.height());
    settings.setValue(QStringLiteral("Maximized"), window.isMaximized());
    settings.endGroup();
}

bool restorePlacement(QWidget& window, QSettings& settings, const QString& group)
{
    settings.beginGroup(group);
    const bool saved = settings.contains(QStringLiteral("Width")) && settings.contains(QStringLiteral("Height"));
    QRect r(settings.value(QStringLiteral("Left")).toInt(), settings.value(QStringLiteral("Top")).toInt(),
            settings.value(QStringLiteral("Width")).toInt(), settings.value(QStringLiteral("Height")).toInt());
    const bool maximized = settings.value(QStringLiteral("Maximized")).toBool();
    settings.endGroup();
    if (!saved || r.width() <= 0 || r.height() <= 0)
        return false;

    // Any overlap with a screen's available area counts, so a window partly off the edge stays
    // where it was.
    bool onScreen = false;
    for (QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(r);
    if (!onScreen)
        if (QScreen* primary = QGuiApplication::primaryScreen())
            r.moveTopLeft(primary->availableGeometry().topLeft());
    // The normal rectangle is set before maximizing, so the window has a size to return to.
    window.setGeometry(r);
    if (maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

void saveHeaderLayout(const QHeaderView& header, QSettings& settings, const QString& group)
{
    settings.beginGroup(group);
    settings.remove(QString());
    settings.setValue(QStringLiteral("Columns"), header.count());
    for (int i = 0; i < header.count(); ++i) {
        const QString key = QStringLiteral("Column%1/").arg(i);
        settings.setValue(key + QStringLiteral("Width"), header.sectionSize(i));
        settings.setValue(key + QStringLiteral("Position"), header.visualIndex(i));
        settings.setValue(key + QStringLiteral("Hidden"), header.isSectionHidden(i));
    }
    settings.endGroup();
}

bool restoreHeaderLayout(QHeaderView& header, QSettings& settings, const QString& group)
{
    settings.beginGroup(group);
    const bool fits = settings.value(QStringLiteral("Columns"), -1).toInt() == header.count();
    if (fits) {
        // Maps each visual position to its column; -1 marks a position that no column claimed.
        QList<int> byPosition(header.count(), -1);
        for (int i = 0; i < header.count(); ++i) {
            const QString key = QStringLiteral("Column%1/").arg(i);
            const int width = settings.value(key + QStringLiteral("Width"), -1).toInt();
            // A hidden section reports size 0 when saved, so its stored width is skipped here and
            // the header keeps its own.
            if (width > 0)
                header.resizeSection(i, width);
            header.setSectionHidden(i, settings.value(key + QStringLiteral("Hidden")).toBool());
            const int position = settings.value(key + QStringLiteral("Position"), i).toInt();
            if (position >= 0 && position < header.count())
                byPosition[position] = i;
        }
        // Moves wait until every position is read and run left to right, so a column already
        // placed is not shifted by a later move. Saved positions 2, 0, 1 give byPosition 1, 2, 0,
        // and the order goes 0,1,2 to 1,0,2 to 1,2,0.
        for (int position = 0; position < byPosition.size(); ++position)
            if (byPosition[position] >= 0)
                header.moveSection(header.visualIndex(byPosition[position]), position);
    }
    settings.endGroup();
    return fits;
}

}  // namespace ctb::ui
