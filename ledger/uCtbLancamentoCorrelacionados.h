#pragma once
// The correlated-entries window: one accounting fact as a group of main legs
// ("Partida") against counter legs ("Cta. Partida"), not paired one to one. The
// legs live in two memory tables until "Executar" writes them, only when debits
// and credits balance, as one group of ACBM19LC rows linked in ACBM19LCRE. A
// stored group is found in the tree of a period or by the entry search, loaded,
// rewritten or deleted as one unit.

#include "ClientDataSet.h"
#include "ControlsFwd.h"
#include "Currency.h"
#include "DataSource.h"
#include "Form.h"

#include <QDate>
#include <set>
#include <vector>

class QSplitter;
class QTreeWidgetItem;
namespace ctb::ui {
class TreeView;
}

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
    ui::Button* btPesquisar;
    ui::Button* btNovo;
    ui::Button* btExecutar;
    ui::Button* btExcluir;
    ui::Button* bbSair;

    // The tree of groups: a period and a lot (0: every lot).
    QWidget* paPesqLctos;
    QSplitter* SplitterV;
    ui::DateEdit* deFiltDataIni;
    ui::DateEdit* deFiltDataFin;
    ui::SpinEdit* spLote;
    ui::Button* btOk;
    ui::TreeView* tvLctos;
    // Each group node's identity and group code (0: entries without a group).
    db::ClientDataSet cdsArvore;

    // The document the group stands for: its value (zero: none) is compared with
    // the main legs' totals, its number goes into every new leg.
    Currency valorDocumento;
    QString documento;
    // The document's participant and the account new main legs take (0: none).
    QString participante;
    int contaPadrao = 0;
    // The date the next new leg takes; null when none.
    QDate dataLancamento;

    // Empties both grids and the totals, shows the four value columns again.
    void Novo();
    // Checks the legs as a whole, asks, and writes the group: a new one, or the
    // loaded one rewritten.
    void Executar();
    // Deletes the loaded group after asking.
    void Excluir();
    // Picks an entry with the entry search and loads its group.
    void Pesquisar();

    // The groups of the active company's entries in a period, under one node per day.
    void MontarArvore(const QDate& inicio, const QDate& fim, int lote);
    // A double click on a node: a group's node loads that group.
    void AbrirNodo(QTreeWidgetItem* nodo);
    // Empties the grids and loads a stored group's legs; `verificar` runs the leg
    // checks on each, which stops the loading at the first leg they refuse.
    void CarregarGrupo(int codigo, bool verificar);
    // The group code of the first stored leg of either grid; 0 when none.
    int grupoCarregado();
    // The document mode: no tree, no search and no delete.
    void modoDocumento();

    // Sums of each leg truncated to two places, as the status bars show them, and
    // of the values as they are stored (four places), which must balance.
    struct Totais {
        Currency debito, credito;
        Currency debitoGravado, creditoGravado;
        int lancamentos = 0;
    };
    Totais totaisPartida() const { return m_partida; }
    Totais totaisCtaPartida() const { return m_ctaPartida; }

private:
    // All debits less all credits as they are stored.
    Currency diferencaGravada() const;
    void declararCampos(db::ClientDataSet& d, bool partida);
    void montarGrade(ui::DbGrid& grid);
    void verificarLancamento(db::DataSet& d);
    void contaAlterada(db::Field& f);
    void regraDebitoCredito(db::Field* alterado);
    void atualizarTotais();
    void registrarLancamentos();
    void atualizarLancamentos(int grupo);
    void verificarBloqueios();
    // Writes back the sequence, group and contra sequence of the legs just written.
    struct Gravada {
        db::DataSet* grade;
        db::Bookmark linha;
        int sequencia, contraPartida;
    };
    void marcarGravadas(const std::vector<Gravada>& gravadas, int grupo);
    // The stored legs taken into the grids, by sequence: one no longer in the
    // grids is deleted by the next "Executar".
    std::set<int> m_carregadas;

    Totais m_partida, m_ctaPartida;
    bool m_debitoSomenteLeitura = false, m_creditoSomenteLeitura = false;
    bool m_semRegras = false;  // rows written back after a registration skip the leg checks
    // Legs typed, changed or taken out since the group was started, loaded or
    // registered: closing asks before they are lost.
    bool m_alterado = false;
    bool legsPendentes() const;
    bool m_documento = false;
};

// The main program's instance.
extern ui::FormVar<TfmCtbLancamentoCorrelacionados> fmCtbLancamentoCorrelacionados;
// The same instance while it exists, created when empty.
ui::Form* InstanciaCtbLancamentoCorrelacionados();

// The window modal for one document of the suite (movement type "E" with its
// supplier, "S" with its operation), the group `grupo` loaded when above 0.
// Returns the group of the current main leg when the window closes: the one
// written or loaded, 0 when none. `montante` is not used.
int SelecionaCtbLancamentoDocumento(Currency montante, Currency valorDocumento, const QString& documento,
                                    const QString& participante, const QString& operacao, const QString& tipoMovimento,
                                    const QDate& data, int grupo);

}  // namespace ctb::ledger
