#pragma once
// The LALUR book: the LALUR entries of the active company, the LALUR chart as a
// tree (accounts added under their group with the next free classification
// code), and the reports of the book (terms, Part A, Part B) over the data this
// window hands to the report form.

#include "ClientDataSet.h"
#include "ControlsFwd.h"
#include "DataSource.h"
#include "Form.h"

#include <QDate>

class QGroupBox;
class QTreeWidgetItem;

namespace ctb::ui {
class CheckListBox;
class DbText;
class PageControl;
class PopupMenu;
class TabSheet;
class TreeView;
}  // namespace ctb::ui

namespace ctb::ledger {

class TfrCamposConta;

class TfmCtbLalur : public ui::Form {
public:
    TfmCtbLalur();
    ~TfmCtbLalur() override;

    ui::PageControl* pcLalur;
    ui::TabSheet* tsLctos;
    ui::TabSheet* tsPlanoCtas;
    ui::TabSheet* tsRelatorios;
    // Entries.
    ui::DbGrid* dbgdLctosLalur;
    ui::StatusBar* stInfoLctos;
    // Chart.
    ui::TreeView* tvPlanoCtas;
    ui::PopupMenu* pmPlanoCtas;
    ui::StatusBar* stInfoPlanoCtas;
    QGroupBox* gbDetalhesCta;
    TfrCamposConta* frCamposConta;
    ui::DbText* dbteTipoCtaLalur;
    ui::CheckBox* ckCtasLALUR;
    ui::Button* bbSalvar;
    ui::Button* bbCancelar;
    ui::Button* bbExcluir;
    ui::Button* bbSair;
    // Reports.
    ui::CheckListBox* cklsRelatoriosLalur;
    ui::DateEdit* deDataAbertura;
    ui::DateEdit* deDataEncerramento;
    ui::DateEdit* dePeriodoDe;
    ui::DateEdit* dePeriodoAte;
    ui::DateEdit* deDataEmissao;
    ui::SpinEdit* spPaginaInicial;
    ui::SpinEdit* spPaginaFinal;
    ui::SpinEdit* spLivro;
    ui::Button* btImprimir;
    ui::Button* btVisualizar;
    ui::Button* btSair;

    // One row per account in the tree, in the order of the chart.
    db::ClientDataSet cdsPlanoCtas;
    db::DataSource dsLctosLalur, dsPlanoCtas;

    // Entries of the company between two dates; a null date adds no condition.
    void CarregaLctosLalur(int empresa, const QDate& inicial, const QDate& final);

    // The chart: cdsPlanoCtas and the tree, the LALUR accounts only or all.
    void CarregarPlanoCtas(int empresa, bool somenteLalur);
    void CarregarArvorePlanoContas();
    static void BoldTreeNode(QTreeWidgetItem* node, bool negrito);
    void CarregarContaContabil(int empresa, int conta);
    // The node of the account, -1 when it is not in the tree.
    qint64 PesquisarConta(int conta);
    // The selected node, -1 when none.
    qint64 RetornaIDNodeSelecionado() const;
    // The classification code (formatted or not) is used by an account of any company.
    bool VerificaOrdenacaoExiste(const QString& ordenacao);
    // The first free code counting up from `ordenacao`, as digits; empty when it is no number.
    QString RetornaProximaOrdenacao(const QString& ordenacao);
    void AdicionarNovaContaPlanoContas(QTreeWidgetItem* node);
    void CadastrarNovaContaPlanoContas(const QString& ordenacao, const QString& tipoSuperior, int nivelSuperior);
    // A classification code (digits) under the company's account mask, as the
    // tree, the prompts and Part A show it: "2.1.0.1".
    static QString FormataOrdenacao(const QString& ordenacao);

    // What the details buttons and the tree menu run.
    void SalvarConta();
    void ExcluirConta();
    void AlterarOrdenacao();
    void AlterarNivel();
    void LocalizarConta();

    // Report data.
    void GerarDadosParteA(int empresa, const QDate& inicial, const QDate& final, bool lancamentos);
    bool GerarDadosParteB(int empresa, const QDate& inicial, const QDate& final);
    void GerarRelatoriosLalur(bool termoAbertura, bool lancamentosParteA, bool apuracaoParteA, bool parteB,
                              bool termoEncerramento, bool visualizar);

    void FormActivate();

protected:
    bool event(QEvent* e) override;

private:
    void montarLancamentos();
    void montarPlano();
    void montarRelatorios();
    void mudouAba();
    void teclaF4();
    void botaoDaGrade();
    void registrarContaNoPlano();
    void noSelecionado(QTreeWidgetItem* node);
    void imprimir(bool visualizar);
    // The account prompt under the company's mask; false when cancelled.
    bool perguntarOrdenacao(const QString& titulo, const QString& prompt, QString& ordenacao);
    bool m_construindo = false;  // the tree is being built: its selection loads nothing
    bool m_deDialogo = false;    // the window lost the focus to a modal dialog of ours
};

// The main program's instance.
extern ui::FormVar<TfmCtbLalur> fmCtbLalur;
// The same instance while it exists, created when empty.
ui::Form* InstanciaCtbLalur();

}  // namespace ctb::ledger
