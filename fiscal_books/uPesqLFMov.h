#pragma once
// The fiscal-book line search: the modal search of the active company's book
// lines (ALFM2001) by movement, CFOP, document, emitter name, date and value,
// for goods or for services, that the book windows and the main program call.

#include "Currency.h"
#include "ControlsFwd.h"
#include "DataSource.h"
#include "Form.h"
#include "Query.h"

namespace ctb::ui {
class Label;
}

namespace ctb::fiscal_books {

class TfmPesquisaLFMovimento : public ui::Form {
public:
    TfmPesquisaLFMovimento();

    ui::ComboBox* cbMovimento;
    ui::Edit* edCodigoFiscal;
    ui::Edit* edDocumento;
    ui::Edit* edNome;
    ui::Label* laData;  // "Data Documento" or "Data Movimento": click to switch
    ui::DateEdit* mdDataInicio;
    ui::DateEdit* mdDataFinal;
    ui::CurrencyEdit* edValorInicio;
    ui::CurrencyEdit* edValorFinal;
    ui::Button* bbPesquisa;
    ui::RadioGroup* rgOnde;
    ui::RadioGroup* rgOrdem;
    ui::RadioGroup* rgImpostos;
    ui::DbGrid* dbgdMovimento;
    ui::StatusBar* stInformacao;
    db::Query quConsulta;
    db::DataSource dsConsulta;

    // Searches with the filters as they stand; returns "Registros Encontrados: <n>".
    QString Pesquisar();

private:
    void bbPesquisaClick();
    void confirmar();
    void trocarImpostos();
    void ativar();
};

extern ui::FormVar<TfmPesquisaLFMovimento> fmPesquisaLFMovimento;

// The chosen line, as the book windows need it.
struct LinhaLFMovimento {
    int codigo = 0;
    int fmnfcodigo = 0;  // 0: a line without document
    QString aux1;        // the kind: "IMP", "ISS" or empty
};

// Shows the search modal; on confirm writes the chosen line and returns true,
// otherwise leaves it alone and returns false.
bool SelecionaLFMovimentoLinha(LinhaLFMovimento& linha);

// The same for the main program: the code is the line's, or its document's in
// the conversion mode "O"; the kind its aux1.
bool SelecionaLFMovimento(int& codigo, QString& tipo);

}  // namespace ctb::fiscal_books
