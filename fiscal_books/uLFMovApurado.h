#pragma once
// The converted-book viewer: one document of the item-level conversion
// (ALFM20NF), the book lines made from it (ALFM2001, one per group) and the book
// items of the current line's group (ALFM20IT), each grid with its totals. It
// only reads.

#include "ControlsFwd.h"
#include "DataSource.h"
#include "Form.h"
#include "Query.h"

#include <QDate>

namespace ctb::ui {
class Label;
}

namespace ctb::fiscal_books {

// The display texts of the document's coded fields; `hoje` chooses the payment
// indicator's table (from 01/07/2012 on, the current one).
QString TextoCancelado(const QString& codigo);
QString TextoTipoMovimento(const QString& codigo);
QString TextoIndEmitente(const QString& codigo);
QString TextoApuracao(const QString& codigo);
QString TextoIndPagamento(const QString& codigo, const QDate& hoje);

class TfmLFMovimentoApurado : public ui::Form {
public:
    TfmLFMovimentoApurado();
    ~TfmLFMovimentoApurado() override;

    ui::Button* sbPesquisa;  // "Pesquisar Movimento"
    // The group "Documento Fiscal", every control disabled; by the column it shows.
    ui::Edit* edit(const QString& coluna) const;
    ui::ComboBox* cbIndFrete;
    ui::Label* imCancelado;
    ui::DbGrid* dbgdMovimento;
    ui::DbGrid* dbgdItens;
    ui::StatusBar* stMovimento;  // the lines' totals
    ui::StatusBar* stItens;      // the items' totals
    db::Query quDocumento, quMovimento, quItens;
    db::DataSource dsDocumento, dsMovimento, dsItens;

    // Shows the document of that code (none: the empty view).
    void CarregarMovimento(int codigo);
    void Pesquisar();  // sbPesquisa

private:
    void mostrarDocumento();
    void carregarItens();
};

extern ui::FormVar<TfmLFMovimentoApurado> fmLFMovimentoApurado;
ui::Form* InstanciaLFMovimentoApurado();

}  // namespace ctb::fiscal_books
