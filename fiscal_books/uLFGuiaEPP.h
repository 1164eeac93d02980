#pragma once
// The monthly ICMS information guide of a small company (EPP): one guide per
// company and month, kept through the data module's quLFGuiaEPP; its calculation
// from the fiscal book; and the search of guides, which the simplified guide
// shares.

#include "ControlsFwd.h"
#include "Currency.h"
#include "DataSource.h"
#include "Form.h"
#include "Query.h"

#include <QDate>
#include <QStringList>
#include <memory>
#include <vector>

namespace ctb::ui {
class DbEdit;
class Label;
class DbText;
class PageControl;
}  // namespace ctb::ui

namespace ctb::fiscal_books {

class ImpressaoGuiaEPP;
enum class FormularioEPP;

// Fills the guide being shown (`guia`, put in edit) for the month of `periodo`
// from the fiscal-book lines of `empresa`, after the user confirms. Nothing is
// saved: the guide stays in edit for the user to check and save. Without a UPF
// value for the month it stops with the figures computed so far in the guide.
void CalculoEPP(db::DataSet& guia, const QDate& periodo, int empresa);

// The discount range of a guide: by employees when there are any and a range's
// threshold is not above them, else the range holding `valor` (exits in UPF,
// truncated to two places, both bounds inclusive); 0 and 0 when none.
void VerificarFaixaDescontoEPP(Currency valor, int empregados, int& faixa, Currency& desconto);

// The caption of the discount benefit for a range and its discount.
QString RotuloFaixaEPP(int faixa, Currency desconto);
// "Nº de Empregados em mm/yyyy" for the months 3, 2, 1 and 0 before `periodo`.
QStringList RotulosEmpregadosEPP(const QDate& periodo);

// The book lines of the company's month (kind "IMP" or none) with their partner
// and operation, by date and number: the print forms' movement. Bound, not open.
std::unique_ptr<db::Query> MovimentoEPP(int empresa, const QDate& periodo);

// One page of a guide window: its name, caption and columns, each with its
// caption (none: a label the window words itself).
struct ColunaGuiaEPP {
    const char* campo;
    const char* rotulo;
};
struct PaginaGuiaEPP {
    const char* nome;
    const char* legenda;
    std::vector<ColunaGuiaEPP> colunas;
};

// What the full and the simplified guide windows share over quLFGuiaEPP: number,
// company and period on top, the pages, book and page below, the buttons, the
// search, the printout and the closing.
class TfmLFGuiaEPPComum : public ui::Form {
public:
    TfmLFGuiaEPPComum(const QString& nome, const QString& legenda, const std::vector<PaginaGuiaEPP>& paginas);
    ~TfmLFGuiaEPPComum() override;

    ui::Button* sbPesquisa;
    ui::DbEdit* dbedCodigo;
    ui::DbText* dbtxRazao;
    ui::DbEdit* dbedPeriodo;
    ui::PageControl* pcGuia;
    ui::DbEdit* dbedLivro;
    ui::DbEdit* dbedPagina;
    ui::Button* bbCalcular;
    ui::Button* bbImprimir;
    ui::Button* bbNovo;
    ui::Button* bbSalvar;
    ui::Button* bbCancelar;
    ui::Button* bbExcluir;
    ui::Button* bbSair;
    db::DataSource dsLFGuiaEPP;
    // The print form while its preview is open.
    std::unique_ptr<ImpressaoGuiaEPP> impressao;

    // The edit and the label of a column of the guide ("EGCREDITOPORENTRADA").
    ui::DbEdit* edit(const QString& coluna) const;
    ui::Label* rotulo(const QString& coluna) const;

    void CarregarLFGuiaEPP(int codigo);
    void Pesquisar();  // sbPesquisa
    // bbCalcular: pending changes saved, then the window's calculation.
    void Calcular();
    // The guide on a print form: the first, or the second with or without its
    // movement bands.
    void EmitirRelatorioEPP(bool segundo, bool ocultarMovimento);

protected:
    virtual void calcular(db::DataSet& guia, const QDate& periodo, int empresa) = 0;
    // The print form "Imprimir" (segundo false), F2 and F3 open.
    virtual FormularioEPP formulario(bool segundo, bool ocultarMovimento) const;
};

class TfmLFGuiaEPP : public TfmLFGuiaEPPComum {
public:
    TfmLFGuiaEPP();
    ~TfmLFGuiaEPP() override;

    ui::Label* lbEmpregados[4];
    ui::Label* lbBeneficioDesconto;

protected:
    void calcular(db::DataSet& guia, const QDate& periodo, int empresa) override;

private:
    void atualizarRotulos();
};

extern ui::FormVar<TfmLFGuiaEPP> fmLFGuiaEPP;
ui::Form* InstanciaLFGuiaEPP();

class TfmPesquisaLFGuiaEPP : public ui::Form {
public:
    TfmPesquisaLFGuiaEPP();
    ~TfmPesquisaLFGuiaEPP() override;

    ui::Edit* edDoc;
    ui::Edit* edObs;
    ui::DateEdit* mdDataInicio;
    ui::DateEdit* mdDataFinal;
    ui::RadioGroup* rgOnde;
    ui::RadioGroup* rgOrdem;
    ui::Button* bbPesquisa;
    ui::DbGrid* dbgdPesquisa;
    ui::StatusBar* stInformacao;
    db::Query quConsulta;
    db::DataSource dsConsulta;

    // Lists the guides the fields select; returns "Registros Encontrados: <n>".
    QString Pesquisar();

private:
    std::unique_ptr<ui::ApplicationKeyFilter> m_teclas;
};

extern ui::FormVar<TfmPesquisaLFGuiaEPP> fmPesquisaLFGuiaEPP;

// The search, modal: on OK with a guide listed, its EGCODIGO in `codigo` and true.
bool SelecionaLFGuiaEPP(int& codigo);

}  // namespace ctb::fiscal_books
