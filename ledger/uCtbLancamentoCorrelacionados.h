#pragma once
// The correlated-entries window: one accounting fact as a group of main legs
// ("Partida") against counter legs ("Cta. Partida"), not paired one to one. The
// legs live in two memory tables until "Executar" writes them, only when debits
// and credits balance, as one group of ACBM19LC rows linked in ACBM19LCRE.

#include "ClientDataSet.h"
#include "ControlsFwd.h"
#include "Currency.h"
#include "DataSource.h"
#include "Form.h"

#include <QDate>

namespace ctb::ledger {

class TfmCtbLancamentoCorrelacionados : public ui::Form {
public:
    TfmCtbLancamentoCorrelacionados();

    db::ClientDataSet cdsCtbLctosPartida;
    db::ClientDataSet cdsCtbLctosCtaPartida;
    db::DataSource dsCtbLctosPartida;
    db::DataSource dsCtbLctosCtaPartida;
    ui::DbGrid* dbgdCtbLancamentoCorrelacionadosPart;
    ui::DbGrid* dbgdCtbLancamentoCorrelacionadosCP;
    ui::StatusBar* stbrPartida;
    ui::StatusBar* stbrCtaPartida;
    ui::StatusBar* stbrCtbLctosCorrelacionados;
    ui::Button* btNovo;
    ui::Button* btExecutar;
    ui::Button* bbSair;

    // The document the group stands for: its value (zero: none) is compared with
    // the main legs' totals, its number goes into every new leg.
    Currency valorDocumento;
    QString documento;
    // The date the next new leg takes; null when none.
    QDate dataLancamento;

    // Empties both grids and the totals, shows the four value columns again.
    void Novo();
    // Checks the legs as a whole, asks, and writes the group.
    void Executar();

    // Sums of each leg truncated to two places, as the status bars show them.
    struct Totais {
        Currency debito, credito;
        int lancamentos = 0;
    };
    Totais totaisPartida() const { return m_partida; }
    Totais totaisCtaPartida() const { return m_ctaPartida; }

private:
    void declararCampos(db::ClientDataSet& d, bool partida);
    void montarGrade(ui::DbGrid& grid);
    void verificarLancamento(db::DataSet& d);
    void contaAlterada(db::Field& f);
    void regraDebitoCredito(db::Field* alterado);
    void atualizarTotais();
    void registrarLancamentos();

    Totais m_partida, m_ctaPartida;
    bool m_debitoSomenteLeitura = false, m_creditoSomenteLeitura = false;
    bool m_semRegras = false;  // rows written back after a registration skip the leg checks
};

// The main program's instance.
extern ui::FormVar<TfmCtbLancamentoCorrelacionados> fmCtbLancamentoCorrelacionados;
// The same instance while it exists, created when empty.
ui::Form* InstanciaCtbLancamentoCorrelacionados();

}  // namespace ctb::ledger
