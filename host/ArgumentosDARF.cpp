/*
 * Builds the dialog that collects the values for a DARF and passes them to functions the module
 * exports, looked up by name. A change in either date or either rule runs calcularDatas(), which
 * has the module work out both resulting dates and writes them into the labels. imprimir() reads
 * the fields again and makes the print call, without using those labels. Text crosses to the
 * module as UTF-8 and dates as ISO text, with an empty string for a date that cannot be read.
 */
#include "ArgumentosDARF.h"

#include "Controls.h"
#include "Modulos.h"
#include "PtBr.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

using CalcularDatas = int(const char*, const char*, const char*, char*, int);
using Imprimir = void(const char*, const char*, const char*, int64_t, const char*, const char*, const char*,
                      const char*, const char*);

// A date as the module's exports read it; "" for a blank or impossible date,
// which the module refuses.
QByteArray iso(const ctb::ui::DateEdit& edit)
{
    const auto d = edit.date();
    // 5 March 2024 becomes "2024-03-05", whatever format the edit shows.
    return d ? d->toString(Qt::ISODate).toUtf8() : QByteArray();
}

}  // namespace

// Keeps a reference to the module, which must therefore outlive the window. The fields are created
// and given their defaults before the handlers are attached, so the dates are not computed on a
// half-built form.
ArgumentosDARF::ArgumentosDARF(Modulo& contabil) : Form(QStringLiteral("fmArgumentosDARF")), m_contabil(contabil)
{
    setCaption(QStringLiteral("DARF"));
    setBorderStyle(ctb::ui::BorderStyle::Dialog);
    setPosition(ctb::ui::Position::ScreenCenter);

    edCodigoReceita = new ctb::ui::Edit(QStringLiteral("edCodigoReceita"), this);
    edDocumento = new ctb::ui::Edit(QStringLiteral("edDocumento"), this);
    edComplemento = new ctb::ui::Edit(QStringLiteral("edComplemento"), this);
    ceValor = new ctb::ui::CurrencyEdit(QStringLiteral("ceValor"), this);
    deDataApuracao = new ctb::ui::DateEdit(QStringLiteral("deDataApuracao"), this);
    deDataVencimento = new ctb::ui::DateEdit(QStringLiteral("deDataVencimento"), this);
    edCNPJ = new ctb::ui::Edit(QStringLiteral("edCNPJ"), this);
    edPeriodicidadeApuracao = new ctb::ui::Edit(QStringLiteral("edPeriodicidadeApuracao"), this);
    edPeriodicidadeVencimento = new ctb::ui::Edit(QStringLiteral("edPeriodicidadeVencimento"), this);
    // Both rules start at "1" and accept a single character, but the field does not limit it to 1
    // or 2; anything else goes to the module as typed.
    for (auto* regra : {edPeriodicidadeApuracao, edPeriodicidadeVencimento}) {
        regra->setMaxLength(1);
        regra->setText(QStringLiteral("1"));
    }
    lbPeriodoApuracao = new ctb::ui::Label(QStringLiteral("lbPeriodoApuracao"), QString(), this);
    lbVencimento = new ctb::ui::Label(QStringLiteral("lbVencimento"), QString(), this);
    btImprimir = new ctb::ui::Button(QStringLiteral("btImprimir"), QStringLiteral("&Imprimir"), this);
    btImprimir->setDefault(true);
    btFechar = new ctb::ui::Button(QStringLiteral("btFechar"), QStringLiteral("&Fechar"), this);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Código da receita:"), edCodigoReceita);
    campos->addRow(QStringLiteral("Documento:"), edDocumento);
    campos->addRow(QStringLiteral("Complemento:"), edComplemento);
    campos->addRow(QStringLiteral("Valor:"), ceValor);
    campos->addRow(QStringLiteral("Data de apuração:"), deDataApuracao);
    campos->addRow(QStringLiteral("Data base do vencimento:"), deDataVencimento);
    campos->addRow(QStringLiteral("CNPJ:"), edCNPJ);
    campos->addRow(QStringLiteral("Regra de apuração (1 ou 2):"), edPeriodicidadeApuracao);
    campos->addRow(QStringLiteral("Regra de vencimento (1 ou 2):"), edPeriodicidadeVencimento);
    campos->addRow(QStringLiteral("Período de apuração:"), lbPeriodoApuracao);
    campos->addRow(QStringLiteral("Vencimento:"), lbVencimento);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btImprimir);
    botoes->addWidget(btFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    for (auto* e : {deDataApuracao, deDataVencimento})
        e->OnChange = [this] { calcularDatas(); };
    for (auto* e : {edPeriodicidadeApuracao, edPeriodicidadeVencimento})
        e->OnChange = [this] { calcularDatas(); };
    btImprimir->OnClick = [this] { imprimir(); };
    btFechar->OnClick = [this] { Close(); };
    // Without the export there is nothing to call, so the button is disabled while the date
    // preview goes on working.
    if (!m_contabil.simbolo<Imprimir>("ImprimirDARF"))
        btImprimir->setEnabled(false);
    // Fills the labels once, since the defaults were set before any handler was there to react.
    calcularDatas();
}

void ArgumentosDARF::calcularDatas()
{
    auto* calcular = m_contabil.simbolo<CalcularDatas>("CalcularDatasDARF");
    auto mostrar = [&](ctb::ui::Label* rotulo, const char* tipo, const ctb::ui::Edit* regra,
                       const ctb::ui::DateEdit* data) {
        // Room for the 10 characters of yyyy-MM-dd plus the terminating zero. The size goes along
        // with the buffer, so the two change together.
        char resultado[11];
        const QByteArray r = regra->text().toUtf8();
        // `calcular` is tested first because the lookup may give null. A zero result means the
        // date was refused and the label says so; otherwise "2024-03-05" is read back and shown as
        // 05/03/2024. The temporary from iso() lives until the call has returned.
        if (calcular && calcular(tipo, r.constData(), iso(*data).constData(), resultado, sizeof resultado))
            rotulo->setText(ctb::ptbr::formatDate(QDate::fromString(QString::fromLatin1(resultado), Qt::ISODate),
                                                  QStringLiteral("dd/mm/yyyy")));
        else
            rotulo->setText(QStringLiteral("data inválida"));
    };
    // The first argument tells the module which date is wanted, and it must go with its own rule
    // and date field.
    mostrar(lbPeriodoApuracao, "A", edPeriodicidadeApuracao, deDataApuracao);
    mostrar(lbVencimento, "V", edPeriodicidadeVencimento, deDataVencimento);
}

void ArgumentosDARF::imprimir()
{
    // Looked up again and checked, so a direct call without the export does nothing. The lookup is
    // by name, so the signature in Imprimir has to be kept equal to the export's by hand.
    auto* imprimirDARF = m_contabil.simbolo<Imprimir>("ImprimirDARF");
    if (!imprimirDARF)
        return;
    // Named variables keep the UTF-8 bytes alive while the module reads the pointers.
    const QByteArray codigo = edCodigoReceita->text().toUtf8(), documento = edDocumento->text().toUtf8(),
                     complemento = edComplemento->text().toUtf8(), cnpj = edCNPJ->text().toUtf8(),
                     apuracao = edPeriodicidadeApuracao->text().toUtf8(),
                     vencimento = edPeriodicidadeVencimento->text().toUtf8();
    // The due date goes before the assessment date, but the rules go the other way round,
    // assessment before due. All of these are plain text pointers, so the compiler would not
    // notice a swap. The amount goes as the raw integer of Currency, not as text.
    imprimirDARF(codigo.constData(), documento.constData(), complemento.constData(), ceValor->value().raw(),
                 iso(*deDataVencimento).constData(), iso(*deDataApuracao).constData(), cnpj.constData(),
                 apuracao.constData(), vencimento.constData());
}
