/*
 * Writes a one-sheet xlsx file through libxlsxwriter, keeping numbers and dates as real values
 * shown through pt-BR patterns. The constructor opens a workbook under a temporary name, cells
 * then go in one at a time, and commit closes the workbook and renames the file over the target.
 * Rows must come in ascending order, because constant memory mode writes a row out once a later
 * one starts. The first failed cell or width call marks the whole export as failed: later calls
 * may still run, but commit then removes the temporary file and returns false.
 */
#include "Spreadsheet.h"

#include "PtBr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <cstdio>
#include <locale.h>
#include <xlsxwriter.h>

namespace ctb::report {

namespace {

// Text is cut to this length before writing, since the library refuses a longer string with an
// error and that would make commit fail.
constexpr int MaxTextLength = 32767;  // characters a cell holds

// The library prints numbers with the C library, which follows the process's
// locale: a decimal comma would spoil the file. Each call runs in the "C"
// locale, on this thread only.
class CNumbers {
public:
    // uselocale returns the locale it replaces, so guards can nest: when writeValue hands over to
    // writeText, the inner one saves and restores "C" and the outer one brings back the thread's
    // earlier locale.
    CNumbers() : m_saved(uselocale(cLocale())) {}
    ~CNumbers() { uselocale(m_saved); }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    static locale_t cLocale()
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
        return c;
    }
    locale_t m_saved;
};

// Days since 1899-12-30, the sheet's dates (its 1900 date system from March 1900 on).
double serial(const QDate& date, const QTime& time)
{
    // An invalid date counts as day 0, which leaves a time alone as a fraction of a day. 1 March
    // 1900 at noon gives 61 + 43200000 / 86400000 = 61.5.
    double days = date.isValid() ? double(QDate(1899, 12, 30).daysTo(date)) : 0.0;
    if (time.isValid())
        days += time.msecsSinceStartOfDay() / 86400000.0;
    return days;
}

// A value's look: how it is shown (kind of value, pattern, caption) and styled.
struct Look {
    char kind;  // 'n' number, 'd' date, 't' time, 'm' moment, 'M' moment at midnight
    QString pattern, caption;
    bool bold;
    Align align;
    friend bool operator==(const Look&, const Look&) = default;
};
size_t qHash(const Look& k, size_t seed = 0)
{
    return qHashMulti(seed, k.kind, k.pattern, k.caption, k.bold, int(k.align));
}

}  // namespace

struct Spreadsheet::Private {
    QString path, temp;
    // The workbook owns the sheet and every format in the two maps, so all these pointers die with
    // it. A null sheet is what stops later writes from using them.
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    QHash<QString, lxw_format*> formats;  // by format code and style
    QHash<Look, lxw_format*> looks;       // the same, by what a value asks for: codes are made once
    bool failed = false;
    QString error;

    lxw_format* format(const QString& code, const SheetStyle& s);
    lxw_format* format(const Look& look);
    void check(lxw_error e);
    QString folderProblem() const;
};

lxw_format* Spreadsheet::Private::format(const QString& code, const SheetStyle& s)
{
    // A plain cell needs no format object. Left counts as no alignment, so the sheet's own default
    // for the kind of value applies.
    if (code.isEmpty() && !s.bold && s.align == Align::Left)
        return nullptr;
    // The separator keeps the end of the code apart from the two style characters.
    const QString key = code + QChar(0x1f) + QChar(u'0' + int(s.bold)) + QChar(u'0' + int(s.align));
    if (lxw_format* f = formats.value(key))
        return f;
    lxw_format* f = workbook_add_format(book);
    if (!code.isEmpty())
        format_set_num_format(f, code.toUtf8().constData());
    if (s.bold)
        format_set_bold(f);
    if (s.align == Align::Right)
        format_set_align(f, LXW_ALIGN_RIGHT);
    else if (s.align == Align::Center)
        format_set_align(f, LXW_ALIGN_CENTER);
    formats.insert(key, f);
    return f;
}

lxw_format* Spreadsheet::Private::format(const Look& look)
{
    // Looked up with constFind because a stored null is a valid answer: a plain number's look maps
    // to no format at all.
    if (auto found = looks.constFind(look); found != looks.cend())
        return *found;
    auto pattern = [&](const char* plain) { return look.pattern.isEmpty() ? QString::fromLatin1(plain) : look.pattern; };
    QString code;
    switch (look.kind) {
    case 'n':
        code = ptbr::spreadsheetNumberFormat(look.pattern, look.caption);
        if (code == u"General")
            code.clear();
        break;
    case 'd':
    case 'M':  // as fields show a moment without a pattern: the date alone at midnight
        code = ptbr::spreadsheetDateFormat(pattern("dd/mm/yyyy"), look.caption);
        break;
    case 't':
        code = ptbr::spreadsheetDateFormat(pattern("hh:nn:ss"), look.caption);
        break;
    default:
        code = ptbr::spreadsheetDateFormat(pattern("dd/mm/yyyy hh:nn:ss"), look.caption);
    }
    // Different looks can end in one format: with a pattern given, 'm' and 'M' produce the same
    // code, and the map by code returns the same object for both.
    lxw_format* f = format(code, {look.bold, look.align});
    looks.insert(look, f);
    return f;
}

void Spreadsheet::Private::check(lxw_error e)
{
    // Only the first failure is kept, so a later error cannot replace its message.
    if (e == LXW_NO_ERROR || failed)
        return;
    failed = true;
    if (e == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
        error = QStringLiteral("A planilha comporta no máximo 1.048.576 linhas e 16.384 colunas.");
}

QString Spreadsheet::Private::folderProblem() const
{
    // Asked only after a failure, so it describes the folder as it is then. An empty result means
    // the folder is not the cause.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir())
        return QStringLiteral("A pasta %1 não existe.").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isWritable())
        return QStringLiteral("Sem permissão para gravar na pasta %1.").arg(QDir::toNativeSeparators(folder.filePath()));
    return QString();
}

Spreadsheet::Spreadsheet(const QString& path) : d(std::make_unique<Private>())
{
    const QFileInfo target(path);
    d->path = target.absoluteFilePath();
    // The temporary file sits in the target's own folder, so the final rename stays within one
    // file system. The process id and random number keep exports to the same path apart, as in
    // ".a.xlsx.1234-0000beef.tmp".
    d->temp = target.absoluteDir().filePath(QStringLiteral(".%1.%2-%3.tmp")
                                                .arg(target.fileName())
                                                .arg(QCoreApplication::applicationPid())
                                                .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0')));
    CNumbers c;
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    d->book = workbook_new_opt(QFile::encodeName(d->temp).constData(), &options);
    if (d->book)
        d->sheet = workbook_add_worksheet(d->book, "Planilha1");
    if (!d->sheet)
        d->failed = true;
}

Spreadsheet::~Spreadsheet()
{
    if (d->book)
        lxw_workbook_free(d->book);  // nothing was written under the temporary name yet
}

void Spreadsheet::setColumnWidth(int column, double pixels)
{
    // Adding 0.5 before the cast rounds to the nearest pixel: 64.6 becomes 65, where the cast
    // alone would give 64.
    if (d->sheet)
        d->check(worksheet_set_column_pixels(d->sheet, lxw_col_t(column), lxw_col_t(column), uint32_t(pixels + 0.5),
                                             nullptr));
}

void Spreadsheet::writeText(int row, int column, const QString& text, const SheetStyle& style)
{
    // Empty text leaves no cell, so its style is not written either.
    if (!d->sheet || text.isEmpty())
        return;
    CNumbers c;
    d->check(worksheet_write_string(d->sheet, lxw_row_t(row), lxw_col_t(column),
                                    text.left(MaxTextLength).toUtf8().constData(), d->format(QString(), style)));
}

void Spreadsheet::writeValue(int row, int column, const db::Value& value, const QString& pattern, const SheetStyle& style,
                             const QString& caption)
{
    if (!d->sheet || value.isNull())
        return;
    using K = db::Value::Kind;
    CNumbers c;  // Scaled::toDouble reads its text through the C library too
    double number = 0;
    char kind = 'n';
    switch (value.kind()) {
    case K::Int:
        number = double(value.asInt());
        break;
    case K::Scaled:
        number = value.asScaled().toDouble();
        break;
    case K::Double:
        number = value.asDouble();
        break;
    case K::Date:
        number = serial(value.asDate(), QTime());
        kind = 'd';
        break;
    case K::Time:
        number = serial(QDate(), value.asTime());
        kind = 't';
        break;
    case K::DateTime: {
        const QDateTime dt = value.asDateTime();
        number = serial(dt.date(), dt.time());
        // Decided per value, so without a pattern one column can show a bare date in one row and
        // date with time in the next.
        kind = dt.time() == QTime(0, 0) ? 'M' : 'm';
        break;
    }
    default:
        // A text cell has no number format to carry the caption, so it is joined to the text
        // itself; the pattern is not used.
        writeText(row, column, caption + value.asString(), style);
        return;
    }
    // The caption goes into the number format, so the cell still holds a number that formulas can
    // use.
    d->check(worksheet_write_number(d->sheet, lxw_row_t(row), lxw_col_t(column), number,
                                    d->format(Look{kind, pattern, caption, style.bold, style.align})));
}

bool Spreadsheet::commit()
{
    if (!d->book)
        return false;
    lxw_error closed;
    {
        CNumbers c;
        // Runs even after a failed write, because it also releases the workbook; the file it may
        // leave is removed below.
        closed = workbook_close(d->book);  // frees the workbook whatever happens
    }
    // Cleared so that the destructor does not free the workbook again, later writes do nothing and
    // a second commit returns false.
    d->book = nullptr;
    d->sheet = nullptr;
    bool ok = !d->failed && closed == LXW_NO_ERROR;
    if (ok) {
        // A replaced file keeps its permissions.
        if (QFile::exists(d->path))
            QFile::setPermissions(d->temp, QFile::permissions(d->path));
        ok = std::rename(QFile::encodeName(d->temp).constData(), QFile::encodeName(d->path).constData()) == 0;
    }
    if (!ok) {
        QFile::remove(d->temp);
        // A message already set by check is more exact, so the folder is examined only when there
        // is none.
        if (d->error.isEmpty())
            d->error = d->folderProblem();
    }
    return ok;
}

QString Spreadsheet::error() const { return d->error; }

}  // namespace ctb::report
