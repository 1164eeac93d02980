// Edit masks as the windows write them. The input is a mask, a line break and
// the text shown in the edit. The stored text, shown again and stored again, is
// the same text; the display has one character per position.
#include "EditMask.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString entrada = QString::fromUtf8(ctb::fuzz::bytes(data, size));
    const qsizetype quebra = entrada.indexOf(u'\n');
    const QString texto = quebra < 0 ? entrada : entrada.left(quebra);
    const QString mostrado = quebra < 0 ? QString() : entrada.mid(quebra + 1);

    const ctb::ui::EditMask mascara(texto);
    mascara.qtInputMask();
    mascara.qtInputMask(true);
    mascara.isComplete(mostrado);
    mascara.isBlank(mostrado);
    const QString vazio = mascara.emptyStored();
    FUZZ_CHECK(mascara.isBlank(mascara.toDisplay(vazio)), "the empty stored text shows as typed: \"" + vazio + u'"');

    const QString guardado = mascara.toStored(mostrado);
    const QString exibido = mascara.toDisplay(guardado);
    FUZZ_CHECK(exibido.size() == mascara.length(),
               QStringLiteral("%1 positions shown as %2 characters").arg(mascara.length()).arg(exibido.size()));
    // A typed character equal to the blank cannot be told from an empty position.
    if (guardado.contains(mascara.blank()))
        return 0;
    const QString de_novo = mascara.toStored(exibido);
    FUZZ_CHECK(de_novo == guardado,
               QStringLiteral("stored \"%1\" shown \"%2\" is stored as \"%3\"").arg(guardado, exibido, de_novo));
    return 0;
}
