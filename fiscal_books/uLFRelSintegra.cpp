/*
 * Asks in a modal dialog for a state and for which of the records 70, 75, 54 and 77 are wanted,
 * and turns the answer into text. The constructor builds the window with its starting values;
 * MostraJanelaSintegra creates it, waits for the answer, copies the controls into the caller's
 * structure and destroys it. The choices are neither validated nor saved here.
 */
#include "uLFRelSintegra.h"

#include "Controls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

namespace ctb::fiscal_books {

ui::FormVar<TfmLFRelatorioSintegra> fmLFRelatorioSintegra;

TfmLFRelatorioSintegra::TfmLFRelatorioSintegra(QWidget* dono) : Form(QStringLiteral("fmLFRelatorioSintegra"), dono)
{
    setCaption(QStringLiteral("Informações para Sintegra"));
    setFormStyle(ui::FormStyle::StayOnTop);
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::Position::ScreenCenter);

    auto* selecao = new QGroupBox(QStringLiteral("Seleção"), this);
    auto* s = new QHBoxLayout(selecao);
    s->addWidget(new ui::Label(QString(), QStringLiteral("UF"), selecao));
    cbEstado = new ui::ComboBox(QStringLiteral("cbEstado"), ui::ComboStyle::DropDownList, selecao);
    // The two-blank entry stands for no state. It is passed on as it is, so a reader of `uf` has
    // to expect blanks as well as a two-letter code.
    cbEstado->addItem(QStringLiteral("  "));
    for (const char* uf : {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                           "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"})
        cbEstado->addItem(QString::fromLatin1(uf));
    s->addWidget(cbEstado, 1);

    auto* registros = new QGroupBox(QStringLiteral("Registros"), this);
    auto* r = new QHBoxLayout(registros);
    ck70 = new ui::CheckBox(QStringLiteral("ck70"), QStringLiteral("70"), registros);
    ck77 = new ui::CheckBox(QStringLiteral("ck77"), QStringLiteral("77"), registros);
    ck75 = new ui::CheckBox(QStringLiteral("ck75"), QStringLiteral("75"), registros);
    ck54 = new ui::CheckBox(QStringLiteral("ck54"), QStringLiteral("54"), registros);
    for (ui::CheckBox* c : {ck70, ck77, ck75, ck54})
        r->addWidget(c);
    ckGaraItem = new ui::CheckBox(QStringLiteral("ckGaraItem"), QStringLiteral("Gerar Itens das Notas Fiscais"), this);
    ckGaraItem->setChecked(true);

    bbOk = new ui::Button(QStringLiteral("bbOk"), QStringLiteral("OK"), this);
    bbOk->setDefault(true);
    // Neither button has a click handler: the modal result alone ends ShowModal, and the controls
    // are read afterwards.
    bbOk->setModalResult(ui::ModalResult::Ok);
    bbCancelar = new ui::Button(QStringLiteral("bbCancelar"), QStringLiteral("Cancelar"), this);
    bbCancelar->setModalResult(ui::ModalResult::Cancel);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bbOk);
    botoes->addWidget(bbCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(selecao);
    layout->addWidget(registros);
    layout->addWidget(ckGaraItem);
    layout->addLayout(botoes);
}

bool MostraJanelaSintegra(QWidget* dono, OpcoesSintegra& opcoes)
{
    ui::createForm(fmLFRelatorioSintegra, dono);
    // Freed here whatever the answer, so the next run starts from the defaults.
    std::unique_ptr<TfmLFRelatorioSintegra> dialogo(fmLFRelatorioSintegra.get());
    if (dialogo->ShowModal() != ui::ModalResult::Ok)
        return false;
    // The words are literal text for the report program, not for the screen, so they stay in
    // English: with 70 ticked and 75 clear, r70 is "70=True" and r75 is "75=False".
    auto estado = [](const ui::CheckBox* c) { return c->isChecked() ? QStringLiteral("True") : QStringLiteral("False"); };
    opcoes.uf = dialogo->cbEstado->text();
    opcoes.r70 = QStringLiteral("70=") + estado(dialogo->ck70);
    opcoes.r75 = QStringLiteral("75=") + estado(dialogo->ck75);
    opcoes.r54 = QStringLiteral("54=") + estado(dialogo->ck54);
    opcoes.r77 = QStringLiteral("77=") + estado(dialogo->ck77);
    // False also comes back after "OK" with this box clear; in that case `opcoes` has been filled,
    // while on a cancel it is untouched.
    return dialogo->ckGaraItem->isChecked();
}

}  // namespace ctb::fiscal_books
