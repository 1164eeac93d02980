/*
 * Read-only queries over a page's items: filters that collect in vector order, searches that stop
 * at the first match, and a plain-text form that sorts by position. The pointers returned lead
 * into the page's own vector, so they hold only while the page lives and its items are neither
 * added to nor removed.
 */
#include "PageModel.h"

#include <algorithm>
#include <cmath>

namespace ctb::report {

std::vector<const Item*> Page::texts() const
{
    std::vector<const Item*> out;
    for (const Item& it : items)
        if (it.kind == Item::Kind::Text)
            out.push_back(&it);
    return out;
}

QStringList Page::textsOf(const QString& name) const
{
    QStringList out;
    for (const Item& it : items)
        if (it.kind == Item::Kind::Text && it.name == name)
            out << it.text;
    return out;
}

const Item* Page::find(const QString& name) const
{
    for (const Item& it : items)
        if (it.name == name)
            return &it;
    return nullptr;
}

const Item* Page::findText(const QString& text) const
{
    for (const Item& it : items)
        if (it.kind == Item::Kind::Text && it.text == text)
            return &it;
    return nullptr;
}

QString Page::plainText() const
{
    // Texts whose tops lie within half a millimetre share a row.
    auto row = [](const Item* it) { return std::lround(it->rect.top() * 2); };
    std::vector<const Item*> t = texts();
    // Tops of 10.1 and 10.2 both round to row 20. Comparing row numbers gives the consistent order
    // a sort needs; equal positions keep item order.
    std::stable_sort(t.begin(), t.end(), [&](const Item* a, const Item* b) {
        return row(a) != row(b) ? row(a) < row(b) : a->rect.left() < b->rect.left();
    });
    QString out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (i > 0)
            out += row(t[i]) != row(t[i - 1]) ? u'\n' : u' ';
        out += t[i]->text;
    }
    return out;
}

}  // namespace ctb::report
