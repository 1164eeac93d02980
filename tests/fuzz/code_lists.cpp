// The lists of quoted codes typed in the fiscal-book windows (series, CFOPs,
// operations). What the reader accepts, written back as the pickers write it,
// reads as the same codes; a text holding something other than quoted codes and
// commas is refused.
#include "FuzzSupport.h"
#include "uTextos.h"

#include <algorithm>

using ug::CodigosEntreAspas;
using ug::CodigosFiscaisEntreAspas;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString texto = QString::fromUtf8(ctb::fuzz::bytes(data, size));
    const auto codigos = CodigosEntreAspas(texto);
    // The CFOP list: the same list, only when every code is five digits.
    const auto cfops = CodigosFiscaisEntreAspas(texto);
    if (cfops) {
        FUZZ_CHECK(codigos && *cfops == *codigos, "a CFOP list the code list reads otherwise");
        for (const QString& c : *cfops)
            FUZZ_CHECK(c.size() == 5 && c.toInt() >= 0 && QString::number(c.toInt()).rightJustified(5, u'0') == c,
                       "accepted the CFOP \"" + c + "\"");
    }
    if (!codigos)
        return 0;
    bool soCfops = true;
    for (const QString& c : *codigos)
        soCfops = soCfops && c.size() == 5 && std::all_of(c.begin(), c.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
    FUZZ_CHECK(soCfops == cfops.has_value(), "the CFOP list refused or took a list of five-digit codes wrongly");
    QStringList citados;
    for (QString c : *codigos)
        citados << u'\'' + c.replace(u'\'', QStringLiteral("''")) + u'\'';
    const QString escrito = citados.join(QStringLiteral(", "));
    const auto relidos = CodigosEntreAspas(escrito);
    FUZZ_CHECK(relidos && *relidos == *codigos, "the codes written back as \"" + escrito + "\" read otherwise");
    // Outside the quotes only blanks and commas.
    QString fora;
    bool dentro = false;
    for (QChar ch : texto) {
        if (ch == u'\'')
            dentro = !dentro;
        else if (!dentro)
            fora += ch;
    }
    for (QChar ch : fora)
        FUZZ_CHECK(ch.isSpace() || ch == u',', "accepted with \"" + fora + "\" outside its quotes");
    return 0;
}
