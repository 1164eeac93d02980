// The text import's stored layout (fmCtbRotinaMensal_tsCtbImportarTXT.ini): 22
// numbers and a date format, one a line. What a file sets on the edits, saved as
// values and read onto fresh edits, sets the same; the format line comes back.
#include "Controls.h"
#include "FuzzSupport.h"
#include "Output.h"
#include "uLinhasTXT.h"

#include <QApplication>
#include <QWidget>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ctb::fuzz::aplicacao<QApplication>(argc, argv);
    return 0;
}

namespace {

struct Aba {
    QWidget form;
    QList<ctb::ui::CurrencyEdit*> edits;
    Aba()
    {
        for (int i = 0; i < 22; ++i) {
            auto* e = new ctb::ui::CurrencyEdit(QStringLiteral("e%1").arg(i), &form);
            e->setDecimals(0);
            e->setValue(ctb::Currency(i < 20 ? 0 : 2));
            edits << e;
        }
    }
    QString estado() const
    {
        QStringList out;
        for (auto* e : edits)
            out << QString::fromStdString(e->value().toString());
        return out.join(u' ');
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Aba lida;
    const QString arquivo = ctb::fuzz::caminho(QStringLiteral("layout.ini"));
    ctb::fuzz::gravar(arquivo, ctb::fuzz::bytes(data, size));
    ug::CarregarLinhasTXTCurrencyEdit(arquivo, lida.edits);
    const QString formato = ug::RetornaLinhaArquivo(arquivo, 23);
    FUZZ_CHECK(!formato.contains(u'\n') && !formato.endsWith(u'\r'), "a line with its break: " + formato);
    QList<QWidget*> controles;
    for (auto* e : lida.edits)
        controles << e;
    // The format as the combo box would hold it: one line, in Windows-1252.
    QString texto = formato;
    texto.remove(u'\r');
    auto* combo = new ctb::ui::ComboBox(QStringLiteral("f"), ctb::ui::ComboStyle::DropDown, &lida.form);
    combo->setEditText(texto);
    controles << combo;
    const QString copia = ctb::fuzz::caminho(QStringLiteral("copia.ini"));
    try {
        ug::SalvarLinhasTXTValores(copia, controles);
    } catch (const std::exception&) {
        FUZZ_CHECK(false, "the layout could not be saved");
    }
    Aba relida;
    ug::CarregarLinhasTXTCurrencyEdit(copia, relida.edits);
    FUZZ_CHECK(relida.estado() == lida.estado(),
               "the layout saved reads back otherwise: " + lida.estado() + " / " + relida.estado());
    // As the code page holds it, unless the bytes written are also UTF-8 and read so.
    const QByteArray linha = ctb::report::toWindows1252(texto);
    FUZZ_CHECK(ug::RetornaLinhaArquivo(copia, 23) == ctb::report::codePageText(texto) ||
                   ctb::report::fromTextFile(linha) != ctb::report::fromWindows1252(linha),
               "the format line reads back otherwise: " + texto);
    return 0;
}
