#include "Links.h"

#include "Floors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace ctb::floors {

namespace {

struct Link {
    int line;
    QString target;
};

struct Page {
    QList<Link> links;
    QSet<QString> anchors;
};

// Code spans hold text, not links.
QString withoutCode(const QString& line)
{
    static const QRegularExpression span(QStringLiteral("(`+).*?\\1"));
    QString s = line;
    return s.replace(span, QStringLiteral(" "));
}

Page read(const QString& file)
{
    static const QRegularExpression inlineLink(
        QStringLiteral("\\]\\(\\s*(?:<([^>]*)>|([^)\\s]+))(?:\\s+\"[^\"]*\")?\\s*\\)"));
    static const QRegularExpression reference(QStringLiteral("^ {0,3}\\[[^\\]]+\\]:\\s*<?(\\S+?)>?(?:\\s|$)"));
    static const QRegularExpression heading(QStringLiteral("^ {0,3}#{1,6}\\s+(.*?)\\s*#*\\s*$"));
    static const QRegularExpression linkText(QStringLiteral("\\[([^\\]]*)\\]\\([^)]*\\)"));
    static const QRegularExpression fence(QStringLiteral("^ {0,3}(```|~~~)"));

    Page page;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return page;
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    QHash<QString, int> seen;
    QString openFence;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const auto fm = fence.match(line);
        if (fm.hasMatch()) {
            if (openFence.isEmpty())
                openFence = fm.captured(1);
            else if (fm.captured(1) == openFence)
                openFence.clear();
            continue;
        }
        if (!openFence.isEmpty())
            continue;
        const auto hm = heading.match(line);
        if (hm.hasMatch()) {
            QString text = hm.captured(1);
            text.replace(linkText, QStringLiteral("\\1"));
            const QString base = anchorOf(text);
            const int n = seen.value(base, 0);
            seen[base] = n + 1;
            page.anchors.insert(n == 0 ? base : base + u'-' + QString::number(n));
        }
        const QString text = withoutCode(line);
        for (auto it = inlineLink.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            page.links.append({i + 1, m.hasCaptured(1) ? m.captured(1) : m.captured(2)});
        }
        const auto rm = reference.match(text);
        if (rm.hasMatch())
            page.links.append({i + 1, rm.captured(1)});
    }
    return page;
}

bool hasScheme(const QString& target)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(target).hasMatch();
}

}  // namespace

QString anchorOf(const QString& heading)
{
    QString out;
    for (const QChar c : heading.toLower()) {
        if (c.isLetterOrNumber() || c == u'_' || c == u'-')
            out += c;
        else if (c == u' ')
            out += u'-';
    }
    return out;
}

LinkResult checkLinks(const QString& root)
{
    const QStringList files = filesUnder(root, [](const QFileInfo& f) { return f.suffix() == u"md"; });

    QHash<QString, Page> pages;
    for (const QString& f : files)
        pages.insert(f, read(root + '/' + f));

    LinkResult r;
    r.pages = files.size();
    for (const QString& f : files) {
        const QString folder = QFileInfo(f).path() == u"." ? QString() : QFileInfo(f).path();
        for (const Link& link : pages[f].links) {
            if (hasScheme(link.target))
                continue;  // outside the tree: not ours to check
            ++r.links;
            const QString where = QStringLiteral("%1:%2: ").arg(f).arg(link.line);
            const qsizetype hash = link.target.indexOf(u'#');
            const QString path = QUrl::fromPercentEncoding(link.target.left(hash < 0 ? link.target.size() : hash).toUtf8());
            const QString fragment = hash < 0 ? QString() : QUrl::fromPercentEncoding(link.target.mid(hash + 1).toUtf8());
            if (path.startsWith(u'/')) {
                r.faults << where + QStringLiteral("link to %1 is not relative").arg(link.target);
                continue;
            }
            const QString named = path.isEmpty() ? f : QDir::cleanPath(folder.isEmpty() ? path : folder + '/' + path);
            if (named.startsWith(QLatin1String("..")) || !QFileInfo::exists(root + '/' + named)) {
                r.faults << where + QStringLiteral("link to %1 names no file").arg(link.target);
                continue;
            }
            if (!fragment.isEmpty() && named.endsWith(QLatin1String(".md")) && pages.contains(named)
                && !pages[named].anchors.contains(fragment))
                r.faults << where + QStringLiteral("link to %1: %2 has no heading #%3").arg(link.target, named, fragment);
        }
    }
    return r;
}

}  // namespace ctb::floors
