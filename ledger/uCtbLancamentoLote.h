#pragma once
// The lot window: totals a month's entries of the active company per lot or per
// posting date, so the accountant sees which lots do not balance. It never
// changes an entry. Closing only hides it.

#include "ControlsFwd.h"
#include "DataSource.h"
#include "Form.h"
#include "ListReport.h"
#include "Query.h"

namespace ctb::ledger {

class TfmCtbLancamentoLote : public ui::Form {
public:
    TfmCtbLancamentoLote();

    ui::MaskEdit* mdPeriodo;
    ui::Edit* edLoteI;
    ui::Edit* edLoteF;
    ui::RadioGroup* rgTipo;
    ui::DbGrid* dbgdPesquisa;
    ui::StatusBar* stTotalizador;
    ui::Button* bbPesquisar;
    ui::Button* bbVisualizar;
    ui::Button* bbImprimir;
    ui::Button* bbSair;
    db::Query quPesquisa;
    db::DataSource dsPesquisa;

    // Month "mm/yyyy" (the empty mask: every date) and the lot bounds (empty: open).
    void PesquisaCtbLote(const QString& periodo, const QString& loteInicial, const QString& loteFinal);
    // The list report over the grid's rows, as previewed or printed.
    report::ListReport RelatorioCtbLote() const;
    void EmiteRelatorioCtbLote(bool imprimir);
};

// The dispatcher's instance.
extern ui::FormVar<TfmCtbLancamentoLote> fmCtbLancamentoLote;
// The dispatcher's row: the same instance while it exists.
ui::Form* InstanciaCtbLancamentoLote();

// Lets a routine pick a lot on an instance of its own, freed before it returns.
// True when a row was confirmed; the lot is written only in "Por Lote".
bool SelecionaCtbLote(int& lote);

}  // namespace ctb::ledger
