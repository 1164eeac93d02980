#pragma once
// A small two-page report over a memory table, with every kind of band and value
// the outputs must carry: a title, a page header with the page number, a column
// header, a group by account with its sums, detail rows with a code, a date, a
// text and an amount, and a summary. Output tests write it to each format.

#include "SampleRegister.h"

namespace ctb::sample {

struct SmallReport {
    db::ClientDataSet rows{QStringLiteral("cdsLancamentos")};
    report::Report report{QStringLiteral("rlLancamentos")};

    // 70 rows over 3 accounts: two A4 pages.
    explicit SmallReport(int count = 70)
    {
        using namespace report;
        load(rows, entries(count, 3));
        Report& r = report;
        r.setTitle(QStringLiteral("Lançamentos por Conta"));
        r.setPage(PageSetup::a4().margins(10, 10, 10, 10));
        r.setPrintDateTime(QDateTime(QDate(2024, 4, 2), QTime(9, 30)));
        const double w = r.bandWidth();

        r.title(12).text("lbTitulo", {0, 2, w, 7}, QStringLiteral("Ação de Cobrança - Lançamentos por Conta"))
            .center().bold().size(12);
        Band& ph = r.pageHeader(8);
        ph.text("lbEmpresa", {0, 1, 120, 5}, QStringLiteral("Serra Azul Comércio de Alimentos Ltda"));
        ph.pageNumber("lbPagina", {w - 40, 1, 40, 5}, QStringLiteral("0")).caption(QStringLiteral("Página: ")).right();
        Band& ch = r.columnHeader(6);
        ch.text("lbConta", {0, 0.5, 22, 5}, QStringLiteral("Conta")).bold();
        ch.text("lbData", {24, 0.5, 22, 5}, QStringLiteral("Data")).bold();
        ch.text("lbHistorico", {48, 0.5, 100, 5}, QStringLiteral("Histórico")).bold();
        ch.text("lbValor", {w - 35, 0.5, 35, 5}, QStringLiteral("Valor")).bold().right();
        ch.line("lnColunas", 0, 5.8, w, 5.8);

        Section& s = r.addSection("bdLancamentos", &rows, 5);
        s.detail().field("dbConta", {0, 0.5, 22, 4}, QStringLiteral("CONTA"));
        s.detail().field("dbData", {24, 0.5, 22, 4}, QStringLiteral("DATA"), QStringLiteral("dd/mm/yyyy"));
        s.detail().field("dbHistorico", {48, 0.5, 100, 4}, QStringLiteral("HISTORICO"));
        s.detail().field("dbValor", {w - 35, 0.5, 35, 4}, QStringLiteral("VALOR"), QStringLiteral("###,###,##0.00"))
            .right();
        Group& g = s.addGroup("grConta", QStringLiteral("CONTA"));
        g.header(6).field("dbGrupoConta", {0, 1, 60, 5}, QStringLiteral("CONTA")).caption(QStringLiteral("Conta: ")).bold();
        Band& gf = g.footer(7);
        gf.text("lbTotalConta", {48, 1, 60, 5}, QStringLiteral("Total da conta")).bold();
        gf.sum("smConta", {w - 35, 1, 35, 5}, QStringLiteral("smConta"), QStringLiteral("###,###,##0.00")).bold().right();
        gf.frame("frConta", {w - 36, 0.5, 36, 6});

        Band& sm = r.summary(12);
        sm.text("lbTotal", {48, 1, 60, 5}, QStringLiteral("Total geral")).bold();
        sm.sum("smTotal", {w - 35, 1, 35, 5}, QStringLiteral("smTotal"), QStringLiteral("###,###,##0.00")).bold().right();
        sm.sum("smQtde", {48, 6, 60, 5}, QStringLiteral("smQtde")).caption(QStringLiteral("Lançamentos: "));

        r.sum(QStringLiteral("smConta"), s.detail(), QStringLiteral("VALOR")).perGroup(g);
        r.sum(QStringLiteral("smTotal"), s.detail(), QStringLiteral("VALOR"));
        r.count(QStringLiteral("smQtde"), s.detail());
    }
};

}  // namespace ctb::sample
