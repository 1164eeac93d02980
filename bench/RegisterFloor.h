#pragma once
// The floor of the report benchmarks: a grouped register's pages (10,000 rows
// unless set) drawn straight to a QPdfWriter as the rows are read, with no
// engine: the same texts, rules, sums and breaks as the engine's pages. The
// register benchmarks measure against it in the same run.
#include "SampleRegister.h"

#include "PtBr.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace ctb::bench {

constexpr int Accounts = 40;

// The register's rows, 10,000 unless set before the data is first read.
inline int& rows()
{
    static int n = 10000;
    return n;
}

inline db::ClientDataSet& data()
{
    static db::ClientDataSet cds(QStringLiteral("cdsDiario"));
    if (!cds.isActive())
        sample::load(cds, sample::entries(rows(), Accounts));
    return cds;
}

// BENCH_PDF names a file to keep, to compare the two sides' pages.
inline QString pdfPath()
{
    if (qEnvironmentVariableIsSet("BENCH_PDF"))
        return qEnvironmentVariable("BENCH_PDF");
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("bench.pdf"));
}

// The register's pages as the engine lays them out (the same texts, rules,
// sums and page breaks at the same places, in the same fonts), drawn as the rows
// are read: no bands, no page model. Stops after `pages` pages.
inline void drawStraight(int pages)
{
    db::ClientDataSet& cds = data();
    QPdfWriter writer(pdfPath());
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QSizeF(210, 280), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF());
    QPainter p(&writer);
    auto font = [](double size, bool bold) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSizeF(size);
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(false);
        return f;
    };
    const QFont plain = font(8, false), bold = font(8, true), title = font(11, true);
    const double s = 600 / 25.4, left = 10, w = 192, limit = 280 - 6 - 12;
    double top = 0;  // the band's top
    auto text = [&](const QFont& f, double x, double y, double width, double h, const QString& t, int align = Qt::AlignLeft) {
        p.setFont(f);
        p.drawText(QRectF((left + x) * s, (top + y) * s, width * s, h * s),
                   align | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, t);
    };
    auto rule = [&](double y, double pen) {
        QPen q(Qt::black, pen * s);
        q.setCapStyle(Qt::FlatCap);
        p.setPen(q);
        p.drawLine(QPointF(left * s, (top + y) * s), QPointF((left + w) * s, (top + y) * s));
        p.setPen(Qt::black);
    };
    auto money = [](const Currency& c) { return ptbr::formatNumber(c, QStringLiteral("###,###,##0.00")); };
    int page = 0, count = 0;
    double y = 0;
    Currency onPage, carried, account, total;
    auto header = [&] {
        top = 8;
        text(bold, 0, 0, 100, 5, QStringLiteral("Serra Azul Comércio de Alimentos"));
        text(title, 0, 0, w, 6, QStringLiteral("DIÁRIO GERAL CONTÁBIL"), Qt::AlignHCenter);
        text(plain, w - 40, 0, 40, 5, QStringLiteral("Folha: %1").arg(page + 1, 3, 10, QChar(u'0')), Qt::AlignRight);
        text(plain, 0, 6, 80, 5, QStringLiteral("Emissão: 02/04/2024 09:30"));
        text(plain, w - 80, 6, 80, 5, QStringLiteral("Período: 01/03/2024 à 31/03/2024"), Qt::AlignRight);
        rule(17, 0.3);
        top = 26;
        text(bold, 0, 0.5, 20, 5, QStringLiteral("Data"));
        text(bold, 22, 0.5, 120, 5, QStringLiteral("Histórico"));
        text(bold, w - 35, 0.5, 35, 5, QStringLiteral("Valor"), Qt::AlignRight);
        rule(5.5, 0.2);
        y = 32;
    };
    auto footer = [&] {
        top = limit;
        rule(0.5, 0.2);
        text(plain, 22, 1, 60, 5, QStringLiteral("Soma da folha"));
        text(plain, w - 35, 1, 35, 5, money(onPage), Qt::AlignRight);
        text(plain, 22, 6, 60, 5, QStringLiteral("A transportar"));
        text(plain, w - 35, 6, 35, 5, money(carried), Qt::AlignRight);
        onPage = Currency();
    };
    // Room for a band of `h` mm, on a new page when this one is full.
    auto room = [&](double h) {
        if (y + h > limit + 1e-6) {
            footer();
            if (++page == pages)
                return false;
            writer.newPage();
            header();
        }
        top = y;
        y += h;
        return true;
    };
    header();
    db::Field* conta = &cds.fieldByName(QStringLiteral("CONTA"));
    db::Field* dia = &cds.fieldByName(QStringLiteral("DATA"));
    db::Field* historico = &cds.fieldByName(QStringLiteral("HISTORICO"));
    db::Field* valor = &cds.fieldByName(QStringLiteral("VALOR"));
    QString previous;
    for (cds.first(); !cds.eof(); cds.next()) {
        const QString current = conta->asString();
        if (current != previous) {
            if (!previous.isEmpty()) {
                if (!room(7))
                    return;
                text(bold, 22, 1, 60, 5, QStringLiteral("Total da conta"));
                text(bold, w - 35, 1, 35, 5, money(account), Qt::AlignRight);
            }
            if (!room(6))
                return;
            text(bold, 0, 1, 60, 5, QStringLiteral("Conta: ") + current);
            account = Currency();
            previous = current;
        }
        if (!room(5))
            return;
        const Currency v = valor->asCurrency();
        account += v, onPage += v, carried += v, total += v;
        ++count;
        text(plain, 0, 0.5, 20, 4, ptbr::formatDate(dia->asDate(), QStringLiteral("dd/mm/yy")));
        text(plain, 22, 0.5, 120, 4, historico->displayText());
        text(plain, w - 35, 0.5, 35, 4, ptbr::formatNumber(valor->asScaled(), QStringLiteral("%2.2n")), Qt::AlignRight);
    }
    if (!room(7))
        return;
    text(bold, 22, 1, 60, 5, QStringLiteral("Total da conta"));
    text(bold, w - 35, 1, 35, 5, money(account), Qt::AlignRight);
    if (!room(12))
        return;
    text(bold, 22, 1, 60, 5, QStringLiteral("Total geral"));
    text(bold, w - 35, 1, 35, 5, money(total), Qt::AlignRight);
    text(plain, 22, 6, 60, 5, QStringLiteral("Lançamentos: ") + QString::number(count));
    footer();
}

}  // namespace ctb::bench
