// Whole numbers typed in an edit (ug::StrToInt: the fiscal-book report window's
// book and page numbers): a refusal is the conversion error quoting the text;
// what is accepted holds only blanks, a sign and digits, and written back reads
// back the same.
#include "DataSet.h"
#include "FuzzSupport.h"
#include "uStrToInt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString texto = QString::fromUtf8(ctb::fuzz::bytes(data, size));
    int n = 0;
    try {
        n = ug::StrToInt(texto);
    } catch (const ctb::db::DataSetError& e) {
        FUZZ_CHECK(e.text() == QStringLiteral("'%1' não é um valor inteiro válido.").arg(texto),
                   "refused with another text: " + e.text());
        return 0;
    }
    const QString t = texto.trimmed();
    for (int i = 0; i < t.size(); ++i)
        FUZZ_CHECK((t[i] >= u'0' && t[i] <= u'9') || (i == 0 && (t[i] == u'-' || t[i] == u'+')),
                   "accepted a character: " + texto);
    FUZZ_CHECK(ug::StrToInt(QString::number(n)) == n, "the number written back reads otherwise: " + texto);
    return 0;
}
