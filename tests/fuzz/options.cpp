// The report window's options file (CTBRelCfg.ini): one "Name=value" line per
// option box, read onto the window's check boxes, spin edits and combo box. What
// a file sets, saved and read onto a fresh window, sets the same.
#include "Controls.h"
#include "FuzzSupport.h"
#include "uLinhasTXT.h"

#include <QApplication>
#include <QWidget>
#include <memory>

namespace {

// The option boxes of the report window, as it builds them.
struct Janela {
    QWidget form;
    QList<QWidget*> controles;
    Janela()
    {
        for (const char* nome :
             {"ckAtualizaSaldos", "ckComOrdeDRE", "ckLetrasDRE", "ckDREOrdenacao", "ckImpPadraoDRE",
              "ckImpSldAnteriorBalancete", "ckImpMvtoDebBalancete", "ckImpMvtoCreBalancete", "ckImpSldAtualBalancete",
              "ckIdentaCtaBalancete", "ckImpSldAnteriorBalanco", "ckImpMvtoDebBalanco", "ckImpMvtoCreBalanco",
              "ckImpSldAtualBalanco", "ckIdentaCtaBalanco"})
            controles << new ctb::ui::CheckBox(QString::fromLatin1(nome), QString(), &form);
        auto* largura = new ctb::ui::SpinEdit(QStringLiteral("rxspPagLargura"), 100, 999, &form);
        largura->setValue(210);
        auto* altura = new ctb::ui::SpinEdit(QStringLiteral("rxspPagAltura"), 100, 999, &form);
        altura->setValue(297);
        controles << largura << altura << new ctb::ui::CheckBox(QStringLiteral("ckIdentaVertDRE"), QString(), &form);
        auto* pagina = new ctb::ui::ComboBox(QStringLiteral("cbPagina"), ctb::ui::ComboStyle::DropDownList, &form);
        pagina->addItems({QStringLiteral("Custom"), QStringLiteral("A4"), QStringLiteral("Carta")});
        pagina->setItemIndex(-1);
        controles << pagina << new ctb::ui::CheckBox(QStringLiteral("ckDataProc"), QString(), &form)
                  << new ctb::ui::CheckBox(QStringLiteral("ckQuebraDescCtaBalancete"), QString(), &form);
    }
    QString estado() const
    {
        QStringList out;
        for (QWidget* w : controles) {
            if (auto* c = qobject_cast<QCheckBox*>(w))
                out << (c->isChecked() ? QStringLiteral("x") : QStringLiteral("-"));
            else if (auto* s = qobject_cast<QSpinBox*>(w))
                out << QString::number(s->value());
            else if (auto* c = qobject_cast<QComboBox*>(w))
                out << QString::number(c->currentIndex());
        }
        return out.join(u' ');
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ctb::fuzz::aplicacao<QApplication>(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString arquivo = ctb::fuzz::caminho(QStringLiteral("CTBRelCfg.ini"));
    const QString copia = ctb::fuzz::caminho(QStringLiteral("copia.ini"));
    ctb::fuzz::gravar(arquivo, ctb::fuzz::bytes(data, size));

    Janela lida;
    ug::CarregarLinhasTXT(arquivo, lida.form);
    ug::SalvarLinhasTXT(copia, lida.controles);
    Janela relida;
    ug::CarregarLinhasTXT(copia, relida.form);
    FUZZ_CHECK(relida.estado() == lida.estado(),
               "the options saved read back otherwise: " + lida.estado() + " / " + relida.estado());
    return 0;
}
