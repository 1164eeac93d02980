#pragma once
// The book lines without a book document (ALFM2001 whose FMNFCODIGO names no
// ALFM20NF) that stand for an invoice: the lines a classic or per-CFOP conversion
// wrote for it, and the lines typed in the book for it (the book-entry window;
// the items dialog then makes the invoice from the line). They carry the
// invoice's number, emitter, operation and branch and the active company, under
// the invoice's series or under the book series the conversions give it
// (SerieDoLivro: a "01" line without an NF-e series, or with the invoice's).
// Converting the invoice, in any mode, replaces them, so no document is twice in
// the book. A line another invoice of the same number, emitter, operation and
// branch may stand for as well (two NF-e series booked as "01", a series "CN"
// and a model 57 booked as "U") is not certain: the conversion refuses that
// invoice and names the line. Nor is a typed line dated outside the period
// converted (exits by document date, entries by movement date), or any line in a
// period locked for the fiscal books, ever replaced: the invoice is refused and
// the line named. A line a conversion wrote (it carries the invoice's situation)
// is replaced wherever it lies.
// A transport document (CT-e) stands for its invoice the same way
// (NotaDoConhecimento).

#include "uLFLinhaItem.h"

#include <QDate>
#include <QStringList>
#include <set>
#include <vector>

namespace ctb::fiscal_conversion {

struct LinhaDaNota {
    int codigo = 0;
    QString nome;           // "000901 série 1 de 15/03/2024 (lançamento 12)"
    bool digitada = false;  // no conversion of the invoice wrote it
    QString titulos;        // CRCODIGO: the titles made from it
};

struct LinhasDaNota {
    std::vector<LinhaDaNota> daNota;    // certainly the invoice's
    std::vector<LinhaDaNota> incertas;  // also another invoice's, by its key
    QStringList outrasNotas;            // those other invoices, "000100 série 2"
    std::vector<LinhaDaNota> fora;      // the invoice's, typed outside the period or in a locked one
};

// The dates a run converts; an invalid one bounds nothing.
struct PeriodoConvertido {
    QDate de, ate;
};

// The lines of the invoice `nota` (a row of the conversion's selection). A line
// the items of another invoice point to (ACEM14IT.FMCODIGO) is that invoice's,
// never this one's; one this invoice's items point to is its own conversion.
LinhasDaNota LinhasDaNotaNoLivro(const LinhaConversao& nota, const PeriodoConvertido& periodo = {});

// A transport document of the CT-e selection as the invoice its book line
// stands for: number, sender, series, operation, branch and model.
LinhaValores NotaDoConhecimento(const LinhaConversao& cte);

// Deletes the invoice's certain lines but those in `manter` (the lines the
// classic mode edits in place), each with its audit line as the book tab's
// deletions have (a typed line kept for the classic mode's edit: "Alterou",
// rewritten), on the shared transaction inside the caller's unit of work,
// so they come back if the conversion stops. The titles (CRCODIGO) made from
// the lines it replaced (deleted, or typed and edited in place), the first that
// had any, for VincularTitulos.
[[nodiscard]] QString SubstituirLinhasDaNota(const LinhaConversao& nota, const std::set<int>& manter = {});

// The invoice's lines without titles take `titulos`, in the unit of work that
// replaced its lines, once its own lines are written and before the unit
// commits, so the replacement and the link are whole or absent together.
void VincularTitulos(const LinhaConversao& nota, const QString& titulos);

// What a run tells of the lines its conversions replaced and of the invoices it
// refused for an uncertain line or one outside the period, gathered document by
// document.
class LinhasSubstituidas {
public:
    explicit LinhasSubstituidas(const PeriodoConvertido& periodo) : m_periodo(periodo) {}
    // Before the current invoice is converted: false when it is refused (an
    // uncertain line, or one outside the period or locked), which is then named
    // and not converted.
    bool antes(const LinhaConversao& nota);
    // After its conversion: the typed lines it replaced (deleted, or edited in
    // place by the classic mode, which gives them its situation).
    void depois();
    // One text, each kind on its own line; empty when there is nothing to tell.
    QString texto() const;
    // Shows it, when there is something to tell.
    void dizer() const;

private:
    PeriodoConvertido m_periodo;
    std::vector<LinhaDaNota> m_digitadas;
    QStringList m_substituidas, m_recusadas, m_foraDoPeriodo;
};

}  // namespace ctb::fiscal_conversion
