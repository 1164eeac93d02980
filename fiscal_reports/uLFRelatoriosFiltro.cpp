/*
 * Splits a typed list of quoted codes, such as "'01', '02'", in a single pass. Blank text gives an
 * empty list, while text that breaks the form gives nullopt, so the caller can tell the two apart.
 */
#include "uLFRelatoriosFiltro.h"

namespace ctb::fiscal_reports {

std::optional<QStringList> CodigosListaLF(const QString& texto)
{
    QStringList codigos;
    const qsizetype n = texto.size();
    qsizetype i = 0;
    auto pularBrancos = [&] {
        while (i < n && texto.at(i).isSpace())
            ++i;
    };
    pularBrancos();
    if (i == n)
        return codigos;
    for (;;) {
        if (i == n || texto.at(i) != u'\'')
            return std::nullopt;
        ++i;
        QString codigo;
        for (;;) {
            if (i == n)
                return std::nullopt;  // the quote never closes
            if (texto.at(i) == u'\'') {
                // A doubled quote stands for one quote inside the code: 'a''b' gives a'b.
                if (i + 1 < n && texto.at(i + 1) == u'\'') {
                    codigo += u'\'';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            codigo += texto.at(i++);
        }
        codigos << codigo;
        pularBrancos();
        if (i == n)
            return codigos;
        if (texto.at(i) != u',')
            return std::nullopt;
        ++i;
        // The loop now wants another quote, so a list ending in a comma is refused.
        pularBrancos();
    }
}

}  // namespace ctb::fiscal_reports
