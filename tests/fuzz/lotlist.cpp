// Typed lists of whole numbers (the export's lots "12,15", the codes asked of
// the user): what is accepted, written back as a list, reads back the same, and
// holds only digits, commas and blanks.
#include "FuzzSupport.h"
#include "uTextos.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString texto = QString::fromUtf8(ctb::fuzz::bytes(data, size));
    const auto lista = ug::ListaInteiros(texto);
    if (!lista)
        return 0;
    for (const QChar c : texto)
        FUZZ_CHECK(c.isSpace() || c == u',' || (c >= u'0' && c <= u'9'), "accepted a character: " + texto);
    FUZZ_CHECK(!lista->isEmpty(), "an accepted list without numbers: " + texto);
    QStringList partes;
    for (const int n : *lista) {
        FUZZ_CHECK(n >= 0, "a negative number accepted: " + texto);
        partes << QString::number(n);
    }
    const auto relida = ug::ListaInteiros(partes.join(u','));
    FUZZ_CHECK(relida && *relida == *lista, "the list written back reads otherwise: " + texto);
    return 0;
}
