#pragma once
// The floor of the report benchmarks: a grouped register's texts (10,000 rows
// unless set) drawn straight to a QPdfWriter, with no engine (rows read from the
// dataset, formatted and drawn, a new page every 47 rows). The register
// benchmarks measure against it in the same run.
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

inline QString pdfPath()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("bench.pdf"));
}

// The register's texts at their places, without bands, sums or a page model.
inline void drawStraight(int pages)
{
    db::ClientDataSet& cds = data();
    QPdfWriter writer(pdfPath());
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QSizeF(210, 280), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF());
    QPainter p(&writer);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8);
    QFont bold = font;
    bold.setBold(true);
    const double s = 600 / 25.4;
    auto text = [&](double x, double y, double w, const QString& t, int align = Qt::AlignLeft) {
        p.drawText(QRectF(x * s, y * s, w * s, 4 * s), align | Qt::AlignTop | Qt::TextDontClip, t);
    };
    int page = 0, row = 0;
    QString account;
    Currency sum;
    auto header = [&] {
        p.setFont(bold);
        text(10, 8, 100, QStringLiteral("DIÁRIO GERAL CONTÁBIL"));
        text(150, 8, 40, QStringLiteral("Folha: %1").arg(page + 1, 3, 10, QChar(u'0')), Qt::AlignRight);
        text(10, 26, 20, QStringLiteral("Data"));
        text(32, 26, 120, QStringLiteral("Histórico"));
        p.setFont(font);
    };
    header();
    for (cds.first(); !cds.eof(); cds.next()) {
        if (row == 47) {
            if (++page == pages)
                return;
            writer.newPage();
            header();
            row = 0;
        }
        const double y = 32 + row * 5;
        if (cds.fieldByName(QStringLiteral("CONTA")).asString() != account) {
            account = cds.fieldByName(QStringLiteral("CONTA")).asString();
            text(10, y, 60, QStringLiteral("Conta: ") + account);
            ++row;
        }
        sum += cds.fieldByName(QStringLiteral("VALOR")).asCurrency();
        text(10, y, 20, ptbr::formatDate(cds.fieldByName(QStringLiteral("DATA")).asDate(), QStringLiteral("dd/mm/yy")));
        text(32, y, 120, cds.fieldByName(QStringLiteral("HISTORICO")).displayText());
        text(157, y, 35, ptbr::formatNumber(cds.fieldByName(QStringLiteral("VALOR")).asScaled(), QStringLiteral("%2.2n")),
             Qt::AlignRight);
        ++row;
    }
    text(157, 32 + row * 5, 35, ptbr::formatNumber(sum, QStringLiteral("###,###,##0.00")), Qt::AlignRight);
}

}  // namespace ctb::bench
