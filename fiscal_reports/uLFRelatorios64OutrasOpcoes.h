#pragma once
// "Outras Informações": the other credits and debits the user types for the
// balance sections of the assessment registers.

#include "ClientDataSet.h"
#include "Currency.h"
#include "DataSource.h"
#include "Form.h"

#include <QStringList>
#include <optional>

namespace ctb::ui {
class DbGrid;
class PopupMenu;
}  // namespace ctb::ui

namespace ctb::fiscal_reports {

class TfmLFRelatorios64OutrasOpcoes : public ui::Form {
public:
    TfmLFRelatorios64OutrasOpcoes();
    ~TfmLFRelatorios64OutrasOpcoes() override;

    // Mensagem (300), Valor; empty whenever the dialog is created.
    db::ClientDataSet cdsOutrasOpcoes;
    db::DataSource dsOutrasOpcoes;
    ui::DbGrid* dbgOutrasOpcoes;
    ui::PopupMenu* pmOutrasOpcoes;
};

// Shows the dialog; closing it in any way accepts it. Unless the user declines
// to list them, each row becomes a line of `iLargura` characters of message and
// 21 of amount: rows above 0 are credits, the others debits (printed without
// sign), and their values are added to the totals, which are never reset. The
// lists are made only once the dialog ran; true when it was accepted.
bool SelecionaOutrasInformacoes(std::optional<QStringList>& lstCreditos, std::optional<QStringList>& lstDebitos,
                                Currency& dTotCreditos, Currency& dTotDebitos, int iLargura);

}  // namespace ctb::fiscal_reports
