#pragma once
// A grouped register over a memory table, as the journal and ledger forms print:
// entries grouped by account, group sums, sums per page and carried from the
// start, a summary, sheet numbers from a first sheet. Tests and the benchmark
// build it the same way.

#include "ClientDataSet.h"
#include "Report.h"

namespace ctb::sample {

struct Entry {
    QString account;
    QDate date;
    QString history;
    Currency value;
};

// Rows spread evenly over `accounts` accounts, in account order; amounts with
// cents that binary floats could not hold exactly.
inline std::vector<Entry> entries(int rows, int accounts)
{
    std::vector<Entry> out;
    out.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        const int account = i * accounts / rows;
        out.push_back({QStringLiteral("1.1.%1").arg(account + 1, 3, 10, QChar(u'0')),
                       QDate(2024, 3, 1).addDays(i % 28),
                       QStringLiteral("Pagamento da nota fiscal %1 ao fornecedor").arg(1000 + i),
                       Currency::fromRaw(std::int64_t((i * 7919) % 250000 + 1) * 100)});
    }
    return out;
}

inline void load(db::ClientDataSet& cds, const std::vector<Entry>& rows)
{
    cds.addField(QStringLiteral("CONTA"), db::FieldType::String, 10);
    cds.addField(QStringLiteral("DATA"), db::FieldType::Date);
    cds.addField(QStringLiteral("HISTORICO"), db::FieldType::String, 200);
    cds.addField(QStringLiteral("VALOR"), db::FieldType::Numeric, 0, 2);
    cds.createDataSet();
    for (const Entry& e : rows) {
        cds.append();
        cds.fieldByName(QStringLiteral("CONTA")).setValue(e.account);
        cds.fieldByName(QStringLiteral("DATA")).setValue(e.date);
        cds.fieldByName(QStringLiteral("HISTORICO")).setValue(e.history);
        cds.fieldByName(QStringLiteral("VALOR")).setValue(e.value);
        cds.post();
    }
}

// Heights in millimetres, for tests that check where pages break.
struct RegisterLayout {
    double pageHeader = 18, columnHeader = 6, groupHeader = 6, detail = 5, groupFooter = 7, summary = 12,
           pageFooter = 12;
};

inline void buildRegister(report::Report& r, db::DataSet& ds, int firstSheet, const RegisterLayout& h = {})
{
    using namespace report;
    r.setTitle(QStringLiteral("Diário Geral Contábil"));
    r.setPage(PageSetup::custom(210, 280).margins(10, 8, 8, 6));
    r.setFirstPageNumber(firstSheet);
    r.setPrintDateTime(QDateTime(QDate(2024, 4, 2), QTime(9, 30)));
    const double w = r.bandWidth();

    Band& ph = r.pageHeader(h.pageHeader);
    ph.text("lbEmpresa", {0, 0, 100, 5}, QStringLiteral("Serra Azul Comércio de Alimentos")).bold();
    ph.text("lbTitulo", {0, 0, w, 6}, QStringLiteral("DIÁRIO GERAL CONTÁBIL")).center().bold().size(11);
    ph.pageNumber("lbFolha", {w - 40, 0, 40, 5}).caption(QStringLiteral("Folha: ")).right();
    ph.system("lbEmissao", {0, 6, 80, 5}, SystemInfo::DateTime, QStringLiteral("dd/mm/yyyy hh:mm"))
        .caption(QStringLiteral("Emissão: "));
    ph.text("lbPeriodo", {w - 80, 6, 80, 5}, QStringLiteral("Período: 01/03/2024 à 31/03/2024")).right();
    ph.line("lnCabecalho", 0, h.pageHeader - 1, w, h.pageHeader - 1, 0.3);

    Band& ch = r.columnHeader(h.columnHeader);
    ch.text("lbData", {0, 0.5, 20, 5}, QStringLiteral("Data")).bold();
    ch.text("lbHistorico", {22, 0.5, 120, 5}, QStringLiteral("Histórico")).bold();
    ch.text("lbValor", {w - 35, 0.5, 35, 5}, QStringLiteral("Valor")).bold().right();
    ch.line("lnColunas", 0, h.columnHeader - 0.5, w, h.columnHeader - 0.5);

    Section& s = r.addSection("bdLancamentos", &ds, h.detail);
    s.detail().field("dbData", {0, 0.5, 20, 4}, QStringLiteral("DATA"), QStringLiteral("dd/mm/yy"));
    s.detail().field("dbHistorico", {22, 0.5, 120, 4}, QStringLiteral("HISTORICO"));
    s.detail().field("dbValor", {w - 35, 0.5, 35, 4}, QStringLiteral("VALOR"), QStringLiteral("%2.2n")).right();

    Group& g = s.addGroup("grConta", QStringLiteral("CONTA"));
    g.header(h.groupHeader).field("dbConta", {0, 1, 60, 5}, QStringLiteral("CONTA")).caption(QStringLiteral("Conta: ")).bold();
    Band& gf = g.footer(h.groupFooter);
    gf.text("lbTotalConta", {22, 1, 60, 5}, QStringLiteral("Total da conta")).bold();
    gf.sum("smConta", {w - 35, 1, 35, 5}, QStringLiteral("smConta"), QStringLiteral("###,###,##0.00")).bold().right();

    Band& pf = r.pageFooter(h.pageFooter);
    pf.line("lnRodape", 0, 0.5, w, 0.5);
    pf.text("lbPagina", {22, 1, 60, 5}, QStringLiteral("Soma da folha"));
    pf.sum("smPagina", {w - 35, 1, 35, 5}, QStringLiteral("smPagina")).right();
    pf.text("lbTransporte", {22, 6, 60, 5}, QStringLiteral("A transportar"));
    pf.sum("smTransporte", {w - 35, 6, 35, 5}, QStringLiteral("smTransporte")).right();

    Band& sm = r.summary(h.summary);
    sm.text("lbTotal", {22, 1, 60, 5}, QStringLiteral("Total geral")).bold();
    sm.sum("smTotal", {w - 35, 1, 35, 5}, QStringLiteral("smTotal")).bold().right();
    sm.sum("smQtde", {22, 6, 60, 5}, QStringLiteral("smQtde")).caption(QStringLiteral("Lançamentos: "));

    r.sum(QStringLiteral("smConta"), s.detail(), QStringLiteral("VALOR")).perGroup(g);
    r.sum(QStringLiteral("smPagina"), s.detail(), QStringLiteral("VALOR")).perPage();
    r.sum(QStringLiteral("smTransporte"), s.detail(), QStringLiteral("VALOR"));
    r.sum(QStringLiteral("smTotal"), s.detail(), QStringLiteral("VALOR"));
    r.count(QStringLiteral("smQtde"), s.detail());
}

}  // namespace ctb::sample
