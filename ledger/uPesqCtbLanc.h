#pragma once
// The entry search: the modal search of the active company's journal entries by
// account, dates, value, cost centre, history or one free field condition.

#include "Currency.h"
#include "ControlsFwd.h"
#include "DataSource.h"
#include "Form.h"
#include "Query.h"
#include "uPesquisaCtb.h"

namespace ctb::ledger {

class TfmPesquisaCtbLancamento : public ui::Form {
public:
    TfmPesquisaCtbLancamento();

    ui::Edit* edConta;
    ui::Button* sbPesqConta;
    ui::DateEdit* mdDataLInicio;
    ui::DateEdit* mdDataLFinal;
    ui::DateEdit* mdDataIInicio;
    ui::DateEdit* mdDataIFinal;
    ui::CurrencyEdit* edValorIni;
    ui::CurrencyEdit* edValorFim;
    ui::Edit* edCCusto;
    ui::Button* sbPesqCC;
    ui::Edit* edHist;
    ui::Button* sbPesqHist;
    ui::ComboBox* cbCampos;
    ui::Edit* edAlternativo;
    ui::Button* bbPesquisa;
    ui::RadioGroup* rgOnde;
    ui::RadioGroup* rgOrdem;
    ui::DbGrid* dbgdPesquisaCtbLancamento;
    ui::StatusBar* stInformacao;
    db::Query quConsulta;
    db::DataSource dsConsulta;

    // The seven texts as typed (date edits as their text) and the value range
    // (0: no bound). The first screen shows at once; "Registros Encontrados"
    // and "Total de Registros" follow when the engine has counted.
    void Pesquisar(const QString& conta, const QString& dataLIni, const QString& dataLFim, const QString& dataIIni,
                   const QString& dataIFim, const QString& cCusto, const QString& historico, Currency valorIni,
                   Currency valorFim);
    // Waits for the search's counts; returns "Registros Encontrados: <n>".
    QString AguardarContagem();

    // Double-click on edAlternativo: picks the field of the free condition.
    void edAlternativoDblClick();

private:
    void ativar();
    void bbPesquisaClick();
    frame::ContagemAoLado m_contagem{this};
};

extern ui::FormVar<TfmPesquisaCtbLancamento> fmPesquisaCtbLancamento;

// Shows the search modal; on confirm writes the chosen entry's sequence and
// returns true, otherwise leaves it alone and returns false.
bool SelecionaCtbLancamento(int& sequencia);

}  // namespace ctb::ledger
