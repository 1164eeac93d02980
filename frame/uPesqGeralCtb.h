#pragma once
// The general lookup: a modal search over the table of one kind, by up to six
// search rows, a freely chosen field and a matching mode, handing back three
// columns of the chosen row. Other modules reach it through the export
// SelecionaPesquisaGeralCtb.

#include "ControlsFwd.h"
#include "DataSource.h"
#include "Form.h"
#include "Query.h"
#include "uPesqGeralCtbSql.h"

#include <array>

class QGroupBox;

namespace ctb::ui {
class Label;
}

namespace ctb::frame {

class TfmPesquisaGeralCtb : public ui::Form {
public:
    TfmPesquisaGeralCtb();

    // Creates the dialog into fmPesquisaGeralCtb, builds it for the kind, shows it
    // modal and frees it, emptying the variable, however it ends. On a confirmed
    // choice the three named columns go into the three texts and the answer is
    // true; otherwise they are left alone. `dataSet` lends only its field list.
    static bool MontaPesquisa(QString& Codigo, QString& Descricao, QString& Extra, const QString& CampoCodigo,
                              const QString& CampoDescricao, const QString& CampoExtra,
                              const ConfiguracaoPesquisa& configuracao, const db::DataSet* dataSet);

    // Opens the search and counts it; returns the count as text.
    QString Pesquisar();
    // The search behind a row's button: 1 is the supplier search, whose chosen
    // supplier's name goes into the edit; any other value does nothing.
    void RetornaPesquisa(ui::MaskEdit& edit, int pesquisa);

    QWidget* paSelecao;
    QGroupBox* gbSelecao;
    ui::ComboBox* cbCampos;
    ui::Edit* edAlternativo;
    std::array<ui::Label*, 7> laCampo;
    std::array<ui::MaskEdit*, 7> mdCampo;
    std::array<ui::Button*, 6> sbPesq;
    ui::Button* bbPesquisa;
    ui::RadioGroup* rgOrdem;
    ui::RadioGroup* rgOnde;
    ui::DbGrid* dbgdGeral;
    ui::StatusBar* stInformacao;
    db::Query quConsulta;
    db::DataSource dsConsulta;

private:
    void configurar(const ConfiguracaoPesquisa& configuracao, const db::DataSet* dataSet);
    void bbPesquisaClick();
    void dbgdGeralDblClick();
    void sbPesq0Click(int tag);
    void FormActivate();
    void quConsultaAfterOpen();
    // What the edits and choices hold now.
    ValoresPesquisa valoresDigitados() const;

    ConfiguracaoPesquisa m_configuracao;
    const db::DataSet* DataSetPesquisa = nullptr;
};

// The dialog while a lookup runs; empty otherwise.
extern ui::FormVar<TfmPesquisaGeralCtb> fmPesquisaGeralCtb;
// A condition that takes the place of the default where line; cleared when each
// lookup returns, so it never reaches a later one.
extern QString sInstrucaoSQLObrigatoria;

// The lookup of a kind, as the export runs it: false at once for a kind without a
// configuration.
bool SelecionaPesquisaGeralCtb(int Tipo, QString& Codigo, QString& Descricao, QString& Extra,
                               const QString& CampoCodigo, const QString& CampoDescricao, const QString& CampoExtra);

}  // namespace ctb::frame
