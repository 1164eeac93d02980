#pragma once
// The ISSQN entries: services taken from suppliers, kept as the active company's
// book lines of kind "ISS" (ALFM2001), whose ICMS and IPI columns hold the rate,
// the withheld amount, the base and the codes; and the supplier's payables that
// a line generates.

#include "ControlsFwd.h"
#include "DataSource.h"
#include "Form.h"
#include "Query.h"

namespace ctb::ui {
class DbEdit;
class DbLookupCombo;
class Label;
}  // namespace ctb::ui

namespace ctb::fiscal_books {

class TfmLfMovIss1 : public ui::Form {
public:
    TfmLfMovIss1();
    ~TfmLfMovIss1() override;

    db::Query quALFM2001;
    db::DataSource dsALFM2001;
    db::DataSource dsFornecedor;

    ui::DbEdit* dbedCodigo;
    ui::Label* lbFornecedor;  // "Cod. Fornecedor": runs the main program's supplier register
    ui::DbEdit* dbedFornecedor;
    ui::Button* sbFornecedor;
    ui::DbLookupCombo* dblcFornecedor;
    ui::DbLookupCombo* dblcContaFornecedor;  // the supplier's FCTACTB
    ui::DbEdit* dbedDocumento;
    ui::DbEdit* dbedDataServico;
    ui::DbEdit* dbedValorServico;
    ui::DbEdit* dbedAliquota;
    ui::DbEdit* dbedValorRetido;
    ui::DbEdit* dbedBaseCalculo;
    ui::DbEdit* dbedMaterial;
    ui::DbEdit* dbedInscricaoSubstituto;
    ui::DbEdit* dbedCodigoRetencao;
    ui::DbEdit* dbedCodigoDispensa;
    ui::DbEdit* dbedDescricao;
    ui::DbEdit* dbedHistoricoCodigo;
    ui::Button* sbHistorico;
    ui::DbEdit* dbedHistorico;
    ui::DbEdit* dbedContaContabil;
    ui::Button* sbContaContabil;
    ui::Button* bbTitulos;
    ui::Button* bbPesquisar;
    ui::Button* bbUltimoCodigo;
    ui::Button* bbNovo;
    ui::Button* bbSalvar;
    ui::Button* bbCancelar;
    ui::Button* bbExcluir;
    ui::Button* bbSair;
    ui::StatusBar* stTeclas;

    // The active company's ISSQN lines, or the one of that code (0: all of them).
    void AbrirLancamentos(int codigo = 0);
    void Pesquisar();               // "Pesquisar"
    void ProcurarUltimoCodigo();    // "Procurar Último Código"
    void PesquisarFornecedor();     // supplier button
    void PesquisarHistorico();      // history button
    void PesquisarContaContabil();  // account button
    void GerarTitulos();            // title button
    void CadastroFornecedores();    // the "Cod. Fornecedor" label

private:
    void definirLancamentos();
    void aliquotaSaida();
    void valorServicoSaida();
};

extern ui::FormVar<TfmLfMovIss1> fmLfMovIss1;
ui::Form* InstanciaLfMovIss1();

}  // namespace ctb::fiscal_books
