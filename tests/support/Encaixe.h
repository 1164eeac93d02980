#pragma once
// A prepared page checked by the report engine's own measure of each printed
// text against its box (report::drawnRect): a text wider than its box, a text
// drawn over another, and a text its box cut short are each named, so a test
// sees every field of a print whole and apart.

#include "PageModel.h"
#include "TextWidth.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ctb::test {

// What does not fit on the page, one line per text: "rldbSldAtual "999..." wider
// than its box by 2.31 mm", "... drawn over ...", "... cut to ...".
inline QStringList Desencaixes(const report::Page& p)
{
    // What the engine itself allows a text past its box (a rounding hair).
    constexpr double Folga = 0.05;
    QStringList out;
    auto nome = [](const report::Item& it) { return it.name + QStringLiteral(" \"") + it.text + u'"'; };
    std::vector<std::pair<const report::Item*, QRectF>> textos;
    for (const report::Item* it : p.texts()) {
        const QRectF d = report::drawnRect(*it);
        const double fora = std::max(it->rect.left() - d.left(), d.right() - it->rect.right());
        if (fora > Folga)
            out << nome(*it) + QStringLiteral(" wider than its box by %1 mm").arg(fora, 0, 'f', 2);
        if (it->shortened)
            out << nome(*it) + QStringLiteral(" cut at its box");
        for (const auto& [outro, r] : textos) {
            const QRectF comum = d.intersected(r);
            if (comum.width() > Folga && comum.height() > Folga)
                out << nome(*it) + QStringLiteral(" drawn over ") + nome(*outro);
        }
        textos.emplace_back(it, d);
    }
    return out;
}

// The same over every page, each line led by its page's number.
inline QStringList Desencaixes(const report::Document& d)
{
    QStringList out;
    for (int i = 0; i < d.pageCount(); ++i)
        for (const QString& l : Desencaixes(d.pages[i]))
            out << QStringLiteral("page %1: ").arg(i + 1) + l;
    return out;
}

}  // namespace ctb::test
