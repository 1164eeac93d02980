#include "DesignUnits.h"

#include <QFontMetricsF>

namespace ctb::ui {

namespace {
// Average width of a-z and A-Z in the design font.
constexpr double designLetterWidth = 6.0;
}  // namespace

int designToDevice(int designPixels, const QFont& font)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const double letter = QFontMetricsF(font).horizontalAdvance(letters) / letters.size();
    return qRound(designPixels * letter / designLetterWidth);
}

}  // namespace ctb::ui
