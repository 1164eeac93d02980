#pragma once
// The print forms of the EPP guide: the guide's boxes over quLFGuiaEPP and, on
// the full guide's forms, the month's fiscal-book movement with its entry and
// exit totals. The guides are kept on paper in a book, so pages are numbered
// from the guide's own page.

#include "Currency.h"
#include "Report.h"

#include <QDate>
#include <QStringList>
#include <memory>

namespace ctb::db {
class DataSet;
class Query;
}  // namespace ctb::db

namespace ctb::fiscal_books {

// The pattern of the forms' totals and computed balances.
extern const QString FormatoTotalEPP;  // "###,###,###,###,##0.00"

// "Livro: " + the book.
QString TextoLivroEPP(int livro);
// The number a page prints: from the guide's page when it is above 1.
int PaginaImpressaoEPP(int pagina, int paginaGuia);
// "Nº Empregados em dd/mm/yy": the day before the period, moved by −2, −1, 0
// and +1 months (the month's last day where it lacks that day).
QStringList RotulosEmpregadosImpressaoEPP(const QDate& periodo);
// "27." + the range label of the guide's range and discount.
QString RotuloFaixaImpressaoEPP(int faixa, Currency desconto);
// QRDBText24 and QRDBText32: the debit balance after the decree benefit, and
// after the discount benefit as well.
Currency SaldoAposDecretoEPP(const db::DataSet& guia);
Currency SaldoAposDescontoEPP(const db::DataSet& guia);
// Whether the other party of a movement line is the supplier: for an entry
// ("E"), or for a line neither "E" nor "S" whose operation is of type "5", "A"
// or "D"; else the customer.
bool EmitenteFornecedorEPP(const QString& tipoMovimento, const QString& tipoOperacao);
// An entry for the totals: the movement type in upper case is "E".
bool EntradaEPP(const QString& tipoMovimento);

enum class FormularioEPP {
    Primeiro,             // "Imprimir" of the full guide
    Segundo,              // F2: with the movement
    SegundoSemMovimento,  // F3: the movement bands hidden
    Simplificado,         // the simplified guide
};

// The layouts, one per form, written into `r` over the guide and the movement
// query the caller hands in (open or not; the forms only read them).
void LayoutLFGuiaEPPImpressao(report::Report& r, db::DataSet& quLFGuiaEPP, db::DataSet& quRelLancamento);
void LayoutRlLFGuiaEPPImpressao(report::Report& r, db::DataSet& quLFGuiaEPP, db::DataSet& quRelLancamento,
                                bool ocultarMovimento);
void LayoutLFGuiaEPPImpressaoSimples(report::Report& r, db::DataSet& quLFGuiaEPP);

// A print form as the guide windows make it: the movement query it keeps, open,
// and the form's report laid out over it and the guide.
class ImpressaoGuiaEPP {
public:
    ImpressaoGuiaEPP(FormularioEPP formulario, db::DataSet& quLFGuiaEPP, std::unique_ptr<db::Query> quRelLancamento);
    ~ImpressaoGuiaEPP();
    ImpressaoGuiaEPP(const ImpressaoGuiaEPP&) = delete;
    ImpressaoGuiaEPP& operator=(const ImpressaoGuiaEPP&) = delete;

    db::Query& quRelLancamento() const { return *m_movimento; }
    report::Report& relatorio() { return m_relatorio; }

private:
    std::unique_ptr<db::Query> m_movimento;
    report::Report m_relatorio;
};

}  // namespace ctb::fiscal_books
