#pragma once
// The fields of one account of the chart, bound to a data source over the data
// module's account dataset: the chart window's register tab and the LALUR book
// show the same panel. Its lookups (cost centre, standard histories) act on the
// bound dataset; the buttons beside the code are left to the window holding it.

#include "ControlsFwd.h"
#include "DataSource.h"

#include <QWidget>

namespace ctb::ui {
class DbComboBox;
class DbEdit;
class DbLookupCombo;
class Label;
}  // namespace ctb::ui

namespace ctb::ledger {

class TfrCamposConta : public QWidget {
public:
    explicit TfrCamposConta(db::DataSource& source, QWidget* parent = nullptr);

    ui::Label* Label1;  // "Código": a click starts the code change
    ui::DbEdit* dbedCodigo;
    ui::Button* sbProxReg;
    ui::Button* sbAnt;
    ui::Button* sbProx;
    ui::Button* bbPesquisar;
    ui::DbEdit* dbedDescricao;
    ui::DbComboBox* dbcbDRE;
    ui::DbEdit* dbedLetraComposicao;
    ui::DbComboBox* dbcbNivel;
    ui::DbEdit* dbedLocal;
    ui::DbComboBox* dbcbTipo;
    ui::DbComboBox* dbcbPulaPagina;
    ui::DbLookupCombo* dblcCCusto;
    ui::Button* bbPesqCCusto;
    ui::DbComboBox* dbcbSaldo;
    ui::DbEdit* dbedOrdenacao;
    ui::DbEdit* dbedMoeda;
    ui::DbEdit* dbedLetraConta;
    ui::DbEdit* dbedOrdenacaoDRE;
    ui::DbEdit* dbedHcCodigo;
    ui::Button* bbPesqHist;
    ui::DbComboBox* dbcbClassificacao;
    ui::DbEdit* dbedHCCodigoDebito;
    ui::Button* bbPesqHistDeb;
    ui::DbComboBox* dbcbRatear;
    ui::DbComboBox* dbcbCCusObrigatorio;
    ui::DbComboBox* dbcbDisponivelDFC;
    ui::DbComboBox* DBCbCodigoNatureza;
    ui::DbEdit* dbedCodigoExportacao;
    ui::Button* bbCaixa;
    // The list of dblcCCusto: the base module's cost centres.
    db::DataSource dsCentroCusto;
    // Opens that list when closed and moves three rows forward in it, as the
    // windows holding the panel do on every activation.
    void AbrirCentrosCusto();

private:
    db::DataSource& m_source;
    // The standard-history lookup; on confirm the account goes into edit with the code in `field`.
    void historico(const QString& field);
};

}  // namespace ctb::ledger
