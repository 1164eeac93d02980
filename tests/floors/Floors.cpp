#include "Floors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace ctb::floors {

namespace {

struct Step {
    QString name;
    QString folder;
    QStringList files;
    QStringList below;  // the floors right under it; the rest follows from theirs
};

// The order, lowest first. Folders not made yet keep their place so that the
// first file put there is already held to it.
const QList<Step>& productSteps()
{
    static const QList<Step> steps = {
        {"platform/core", "platform/core", {}, {}},
        {"platform/db", "platform/db", {}, {"platform/core"}},
        // Message boxes and file dialogs sit at the bottom of platform/ui: every
        // other window file calls them, so they may call none of those back.
        {"platform/ui dialogs",
         "platform/ui",
         {"Messages.h", "Messages.cpp", "Modal.h", "Modal.cpp"},
         {"platform/core"}},
        {"platform/ui", "platform/ui", {}, {"platform/core", "platform/db", "platform/ui dialogs"}},
        {"platform/report", "platform/report", {}, {"platform/core", "platform/db", "platform/ui"}},
        {"base", "base", {}, {"platform/report", "platform/ui"}},
        {"frame", "frame", {}, {"base"}},
        // The bank reconciliation's writing actions sit under its window: the
        // window calls them, and they reach it only through the interface they declare.
        {"ledger reconciliation actions",
         "ledger",
         {"uCtbConciliacaoAcoes.h", "uCtbConciliacaoAcoes.cpp"},
         {"frame"}},
        {"ledger", "ledger", {}, {"frame", "ledger reconciliation actions"}},
        {"accounting_reports", "accounting_reports", {}, {"ledger", "frame"}},
        {"fiscal_books", "fiscal_books", {}, {"accounting_reports"}},
        {"fiscal_conversion", "fiscal_conversion", {}, {"fiscal_books"}},
        {"monthly_routines", "monthly_routines", {}, {"fiscal_conversion", "ledger"}},
        {"fiscal_reports", "fiscal_reports", {}, {"fiscal_conversion"}},
        {"fiscal_assessment", "fiscal_assessment", {}, {"fiscal_reports"}},
        {"package", "package", {}, {"accounting_reports", "monthly_routines", "fiscal_assessment"}},
        {"host", "host", {}, {"package"}},
    };
    return steps;
}

QStringList closure(const QString& name, const QHash<QString, QStringList>& below)
{
    QStringList out;
    QStringList todo = below.value(name);
    while (!todo.isEmpty()) {
        const QString next = todo.takeFirst();
        if (out.contains(next))
            continue;
        out << next;
        todo << below.value(next);
    }
    return out;
}

QList<Floor> buildTable()
{
    QHash<QString, QStringList> below;
    for (const Step& s : productSteps())
        below.insert(s.name, s.below);

    QList<Floor> floors;
    QStringList underHost;
    for (const Step& s : productSteps()) {
        floors.append({s.name, s.folder, s.files, closure(s.name, below)});
        if (s.name != "host")
            underHost << s.name;
    }

    // tests/<folder>: the folder, what it may include, the tests of each of
    // those, and the shared support. Only whole folders have a tests folder.
    for (const Step& s : productSteps()) {
        if (!s.files.isEmpty())
            continue;
        QStringList reach = QStringList{s.name} + closure(s.name, below);
        QStringList allowed = reach;
        for (const Step& t : productSteps())
            if (t.files.isEmpty() && reach.contains(t.name))
                allowed << "tests/" + t.name;
        allowed << "tests/support";
        // The module's tests may drive it through its face, as the main program does.
        if ((s.name == "frame" || reach.contains("frame")) && s.name != "package" && s.name != "host")
            allowed << "package";
        floors.append({"tests/" + s.name, "tests/" + s.folder, {}, allowed});
    }
    // The schema's own tests read it through the database layer alone.
    floors.append({"tests/schema", "tests/schema", {}, {"platform/db", "platform/core", "tests/support"}});
    floors.append({"tests/support", "tests/support", {}, underHost});
    floors.append({"tests/fuzz", "tests/fuzz", {}, underHost + QStringList{"tests/support"}});
    floors.append({"bench", "bench", {}, underHost + QStringList{"tests/support"}});
    // The sanitizer build's options, linked into every program: nothing of the tree.
    floors.append({"tests/sanitize", "tests/sanitize", {}, {}});
    // This check stands alone: it reads the tree, it includes none of it.
    floors.append({"tests/floors", "tests/floors", {}, {}});
    return floors;
}

const QStringList headerSuffixes = {"h", "hh", "hpp", "hxx", "inl", "ipp"};
const QStringList sourceSuffixes = {"c", "cc", "cpp", "cxx"};

void collect(const QString& root, const QString& relative, const std::function<bool(const QFileInfo&)>& wanted,
             QStringList& out)
{
    QDir dir(relative.isEmpty() ? root : root + '/' + relative);
    if (!relative.isEmpty() && dir.exists("CMakeCache.txt"))
        return;  // a build tree: generated files, not ours to judge
    const auto entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& e : entries) {
        const QString path = relative.isEmpty() ? e.fileName() : relative + '/' + e.fileName();
        if (e.isDir()) {
            if (!e.fileName().startsWith('.'))
                collect(root, path, wanted, out);
        } else if (wanted(e)) {
            out << path;
        }
    }
}

struct Include {
    QChar open;  // '"' or '<'
    QString name;
};

// #include lines at the start of a line, leaving out `#if 0` blocks and block
// comments that open a line; nothing cleverer than that.
QList<Include> includesOf(const QString& path)
{
    static const QRegularExpression include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    static const QRegularExpression ifZero(R"(^\s*#\s*if\s+0\b)");
    static const QRegularExpression anyIf(R"(^\s*#\s*if)");
    static const QRegularExpression endIf(R"(^\s*#\s*endif\b)");
    static const QRegularExpression elseBranch(R"(^\s*#\s*(else|elif)\b)");

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<Include> out;
    int skipDepth = 0;
    bool inComment = false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    for (const QString& line : lines) {
        if (inComment) {
            if (line.contains("*/"))
                inComment = false;
            continue;
        }
        if (skipDepth > 0) {
            if (anyIf.match(line).hasMatch())
                ++skipDepth;
            else if (endIf.match(line).hasMatch())
                --skipDepth;
            else if (skipDepth == 1 && elseBranch.match(line).hasMatch())
                skipDepth = 0;
            continue;
        }
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith("/*")) {
            inComment = !trimmed.mid(2).contains("*/");
            continue;
        }
        if (ifZero.match(line).hasMatch()) {
            skipDepth = 1;
            continue;
        }
        const auto m = include.match(line);
        if (m.hasMatch())
            out.append({m.captured(1).at(0), m.captured(2).trimmed()});
    }
    return out;
}

QString folderOf(const QString& relativePath)
{
    const int slash = relativePath.lastIndexOf('/');
    return slash < 0 ? QString() : relativePath.left(slash);
}

}  // namespace

const QList<Floor>& table()
{
    static const QList<Floor> floors = buildTable();
    return floors;
}

const Floor* floorNamed(const QString& name)
{
    for (const Floor& f : table())
        if (f.name == name)
            return &f;
    return nullptr;
}

const Floor* floorOf(const QString& relativePath)
{
    const Floor* best = nullptr;
    for (const Floor& f : table()) {
        if (!f.files.isEmpty()) {
            for (const QString& file : f.files)
                if (relativePath == f.folder + '/' + file)
                    return &f;
            continue;
        }
        if (relativePath.startsWith(f.folder + '/') && (!best || f.folder.size() > best->folder.size()))
            best = &f;
    }
    return best;
}

bool mayInclude(const Floor& from, const Floor& to)
{
    return from.name == to.name || from.allowed.contains(to.name);
}

QStringList filesUnder(const QString& root, const std::function<bool(const QFileInfo&)>& wanted)
{
    QStringList files;
    collect(root, {}, wanted, files);
    return files;
}

Result check(const QString& root)
{
    const QStringList files = filesUnder(root, [](const QFileInfo& f) {
        return headerSuffixes.contains(f.suffix()) || sourceSuffixes.contains(f.suffix());
    });

    QHash<QString, QStringList> headersByName;
    QStringList headers;
    for (const QString& f : files) {
        if (headerSuffixes.contains(QFileInfo(f).suffix())) {
            headersByName[QFileInfo(f).fileName()] << f;
            headers << f;
        }
    }

    QMap<QString, QStringList> byFile;
    for (auto it = headersByName.cbegin(); it != headersByName.cend(); ++it) {
        const QStringList& same = it.value();
        for (qsizetype i = 1; i < same.size(); ++i)
            byFile[same[i]] << QStringLiteral("%1: %2 has the same name, so an include of %3 is ambiguous")
                                   .arg(same[i], same[0], it.key());
    }

    for (const QString& file : files) {
        const Floor* from = floorOf(file);
        if (!from) {
            const QString folder = folderOf(file);
            byFile[file] << QStringLiteral("%1: %2 has no floor; give the folder its place in the order")
                                .arg(file, folder.isEmpty() ? QStringLiteral("the source root") : folder);
            continue;
        }
        for (const Include& inc : includesOf(root + '/' + file)) {
            QStringList found;
            // A path from the including file's folder names that one header.
            const QString relative =
                inc.open == '"' ? QDir::cleanPath(QFileInfo(file).path() + '/' + inc.name) : QString();
            if (!relative.isEmpty() && !relative.startsWith(QLatin1String("..")) && headers.contains(relative)) {
                found << relative;
            } else if (inc.name.contains('/')) {
                for (const QString& h : headers)
                    if (h == inc.name || h.endsWith('/' + inc.name))
                        found << h;
            } else {
                found = headersByName.value(inc.name);
            }
            if (found.size() != 1)
                continue;  // not ours (Qt, std, firebird...), or ambiguous and reported above
            const Floor* to = floorOf(found.first());
            if (!to || mayInclude(*from, *to))
                continue;  // a header in a folder without a floor is reported as that folder's file
            const QString spelled = inc.open == '<' ? "<" + inc.name + ">" : "\"" + inc.name + "\"";
            byFile[file] << QStringLiteral("%1: #include %2 is in %3, which %4 may not include")
                                .arg(file, spelled, to->name, from->name);
        }
    }

    Result r;
    r.sources = files.size();
    for (const QStringList& lines : byFile)
        r.violations << lines;
    return r;
}

}  // namespace ctb::floors
