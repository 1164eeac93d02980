#pragma once
// The GNRE revenues per destination state and kind of collection (AFVC10GNRE),
// kept through the data module's quLFReceitaGNRE. The revenue, detail, product
// and ICMS-obligation codes come from the official lists in AFVC09IG; the
// revenues shown are the row's state's, the details and products its revenue's.

#include "RegisterWindow.h"
#include "uDados.h"
#include "uDataLFGNRE.h"

#include <memory>

namespace ctb::ui {
class DbComboBox;
class DbLookupCombo;
}  // namespace ctb::ui

namespace ctb::fiscal_books {

class TfmLFGNREReceitas : public RegisterWindow, public frame::IListagensGNRE {
public:
    TfmLFGNREReceitas();
    ~TfmLFGNREReceitas() override;

    ui::Button* SbAtualizaListagemReceitas;  // the official lists, fetched again
    ui::DbComboBox* dbcbTipo;
    ui::DbComboBox* dbcbUF;
    ui::DbEdit* dbedConvenio;
    ui::DbLookupCombo* dblcReceita;
    ui::DbLookupCombo* dblcDetalhe;
    ui::DbLookupCombo* dblcProduto;
    ui::DbLookupCombo* dblcObrigacao;
    ui::DbEdit* dbedCampoExtra;

    // The lists of kinds "GNREREC", "GNREDET", "GNREPROD" and "TABELA5.4"; the
    // window owns them until it closes.
    std::unique_ptr<db::Query> quReceitas, quDetalhes, quProdutos, quObrigacoes;

    // The revenues of the row's state; the details and products of its revenue
    // when that is one of them, else those two lists disabled as they are.
    void CarregaListagens() override;
    void AtualizaListagens();

protected:
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    void liberaListas();

    db::DataSource dsReceitas, dsDetalhes, dsProdutos, dsObrigacoes;
};

extern ui::FormVar<TfmLFGNREReceitas> fmLFGNREReceitas;
ui::Form* InstanciaLFGNREReceitas();
// The condition of CarregaListagens' lists: the codes of the state, those without
// one for an empty state.
ug::Filtro CondicaoEstadoGNRE(const QString& uf);
// The 27 state codes, in order.
const QStringList& UnidadesFederacao();

}  // namespace ctb::fiscal_books
