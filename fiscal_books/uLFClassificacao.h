#pragma once
// The fiscal classifications (AFVC1201) through the base module's quClasFisc: their
// PIS/COFINS codes, the monophasic code, the GNRE agreements per state, and the
// approximate tax rates loaded from the published rate file, per classification or,
// with the company's MODO_IBPT 2, per branch and state.

#include "DataSource.h"
#include "RegisterWindow.h"

namespace ctb::ui {
class DbComboBox;
class DbLookupCombo;
class Edit;
class Label;
class StatusBar;
}  // namespace ctb::ui

namespace ctb::fiscal_books {

class TfmLFClassificacao : public RegisterWindow {
public:
    TfmLFClassificacao();

    db::DataSource dsMonofasico;  // the monophasic list

    ui::Button* btnImportar;    // the rate file
    ui::Button* SbAtualizaNCM;  // the suite's official NCM lists
    ui::Button* sbHalvoCreator;
    ui::DbEdit* dbedNumeroCF;
    ui::DbEdit* dbedDescricao;
    ui::DbEdit* dbedDescNCM;
    ui::DbEdit* dbedPIS;
    ui::DbEdit* dbedCOFINS;
    ui::DbComboBox* dbcbCSTPIS;
    ui::DbComboBox* dbcbCSTCOFINS;
    ui::DbLookupCombo* dblcMonofasico;
    ui::Button* bbPesqClasMonof;
    ui::Edit* edCodigoSPED;  // the SPED code of the chosen monophasic code
    ui::DbEdit* dbedLegenda;
    ui::DbEdit* dbedTextoLegenda;
    ui::DbEdit* dbedIPICompra;
    ui::DbEdit* dbedImpostoNacional;
    ui::DbEdit* dbedImpostoImportacao;
    ui::DbComboBox* dbcbIncidenciaPrev;
    ui::DbEdit* dbedPercIncidenciaPrev;
    ui::DbEdit* dbedNVE;
    ui::DbEdit* dbedEXTIPI;
    ui::DbEdit* dbedConvenio;
    ui::StatusBar* stAviso;

    ui::Label* lbNumeroCF;
    ui::Label* lbMonofasico;
    ui::Label* lbImpostoNacional;
    ui::Label* lbImpostoImportacao;
    ui::Label* lbNVE;
    ui::Label* lbEXTIPI;
    ui::Label* lbConvenio;

    // btnImportar: per branch with MODO_IBPT 2, else per classification.
    void ImportarImpostos();
    void AtualizaTabelaImpostos();
    void ImportarDadosTabelaIbpt();
    // The branch rates of the current classification; nothing unless MODO_IBPT is 2.
    void MostraAliquotasIBPT();
    void PesquisaMonofasico();
    void AtualizaNCM();
    void AbreConvenioGNRE();

private:
    void mostraCodigoSPED();
};

extern ui::FormVar<TfmLFClassificacao> fmLFClassificacao;
ui::Form* InstanciaLFClassificacao();

}  // namespace ctb::fiscal_books
