#pragma once
// The fiscal registers' common window: a panel of fields for the current row, a
// read-only grid of every row, and the buttons to move, take the next free code,
// search, create, save, cancel, delete, print and close. Each register describes
// itself once (RegisterDescription) and adds its own fields and columns.

#include "ControlsFwd.h"
#include "DataSource.h"
#include "Form.h"
#include "Query.h"

#include <QStringList>
#include <functional>
#include <initializer_list>

class QGridLayout;
class QHBoxLayout;
class QLabel;

namespace ctb::ui {
class DbEdit;
class DbGrid;
class Label;
}  // namespace ctb::ui

namespace ctb::fiscal_books {

struct RegisterDescription {
    enum class Novo { SalvaEAcrescenta, InserirRegistro };
    enum class Excluir { Pergunta, ExcluirRegistro };

    QString nome, titulo;                 // the window's name and caption
    std::function<db::Query&()> dados;    // the register's dataset
    QString campoCodigo;                  // the dataset's code field, shown in the code edit
    // Next free code: the table's column, its mask and highest value; no column: no button.
    QString tabela, colunaProximo, mascara;
    qint64 maior = 0;
    // The general lookup: its kind (0: no search button) and the column of the chosen
    // row that holds the register's code (it may be another than the kind's own code).
    int tipoPesquisa = 0;
    QString colunaPesquisa;
    Novo novo = Novo::SalvaEAcrescenta;
    Excluir excluir = Excluir::Pergunta;
    bool guardaPosicao = false;  // placement restored at creation and saved at close
    // What "&Imprimir" prints, after pending changes are saved; none: no button.
    std::function<void(class RegisterWindow&)> imprimir;
    // Run once a row is chosen in the search, before the dataset moves to it
    // (a register that shows some of its rows reopens them all here).
    std::function<void(class RegisterWindow&)> antesDeLocalizar;
};

class RegisterWindow : public ui::Form {
public:
    explicit RegisterWindow(RegisterDescription descricao);
    ~RegisterWindow() override;

    db::DataSource dsRegistro;

    ui::DbEdit* dbedCodigo;
    ui::Button* sbProxReg;    // next free code; hidden without a code column
    ui::Button* bbPesquisar;  // hidden without a lookup kind
    ui::Button* bbAnterior;
    ui::Button* bbProximo;
    ui::Button* bbNovo;
    ui::Button* bbSalvar;
    ui::Button* bbCancelar;
    ui::Button* bbExcluir;
    ui::Button* bbImprimir;   // hidden without a print
    ui::Button* bbSair;
    QLabel* lbGrade;
    ui::DbGrid* dbgdRegistros;

    const RegisterDescription& descricao() const { return m_descricao; }
    db::Query& dados() const { return m_descricao.dados(); }

    void Anterior();
    void Proximo();
    void ProximoCodigoDisponivel();
    void Pesquisar();
    // `valores`: what the window gives the new row besides the dataset's rules, which
    // is no typing either.
    void Novo(const std::function<void(db::DataSet&)>& valores = {});
    void Excluir();
    void Imprimir();

protected:
    // A row of the field panel: its label and controls, in reading order; the
    // label, which a register may make a link.
    ui::Label* adicionarLinha(const QString& rotulo, std::initializer_list<QWidget*> controles);
    // The grid's title and its columns, by field name; called last, as it sets the
    // Tab order: the code, the fields row by row, the buttons, the grid.
    void definirGrade(const QString& titulo, const QStringList& campos);
    // The Tab order again, after labels became links (Tab stops at a link only).
    void ordenarTab();

private:
    void codigoEditavel();

    RegisterDescription m_descricao;
    QGridLayout* m_campos;
    int m_linhas = 0;
    QList<QWidget*> m_ordem;  // the panel's controls in reading order
};

}  // namespace ctb::fiscal_books
