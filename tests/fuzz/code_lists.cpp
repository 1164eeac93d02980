// The lists of quoted codes typed in the fiscal-book windows (series, CFOPs,
// operations). What the reader accepts, written back as the pickers write it,
// reads as the same codes; a text holding something other than quoted codes and
// commas is refused.
#include "FuzzSupport.h"
#include "uTextos.h"

using ug::CodigosEntreAspas;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString texto = QString::fromUtf8(ctb::fuzz::bytes(data, size));
    const auto codigos = CodigosEntreAspas(texto);
    if (!codigos)
        return 0;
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
