#pragma once
// Reading a prepared register back as text, as the register tests compare it.

#include "Output.h"

#include <QString>

namespace ctb::test {

// Every page's text, a page after another.
inline QString tudo(const report::Document& d)
{
    QString out;
    for (const auto& p : d.pages)
        out += p.plainText() + "\n";
    return out;
}

// Whether anything printed in a band.
inline bool imprimiu(const report::Document& d, const QString& banda)
{
    for (const auto& p : d.pages)
        for (const auto& it : p.items)
            if (it.band == banda)
                return true;
    return false;
}

}  // namespace ctb::test
