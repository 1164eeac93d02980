/*
 * Builds printed reports: callers first describe bands, groups, data sets and running sums through
 * chained setters, then an engine turns that description into pages of positioned items. Each
 * layout run copies references to the description into its own Engine, checks the fields, and then
 * steps through the sections row by row. A band passes through its callbacks, is measured, may
 * trigger a page break, is added to the sums, and lands on the current page. The flow position,
 * the page limit, the held bands and the sums are shared by these steps, so their order matters.
 * Callbacks read fields, sums and page numbers back from the running engine through Context, and a
 * missing name ends the run with a ReportError.
 */
#include "Report.h"

#include "Typeset.h"

#include "DataSet.h"
#include "PtBr.h"

#include <QImage>
#include <algorithm>
#include <limits>

namespace ctb::report {

using db::DataSet;
using db::Value;

// ---------------------------------------------------------------- objects

ReportObject::ReportObject(Kind kind, QString name, Box box) : m_kind(kind), m_name(std::move(name)), m_box(box) {}
ReportObject::~ReportObject() = default;

// Starts from the object's own font when there is one, so bold, italic or underline set earlier
// survive a later change of family and size.
ReportObject& ReportObject::font(const QString& family, double size)
{
    Font f = m_font.value_or(Font{});
    f.family = family;
    f.size = size;
    m_font = f;
    return *this;
}
// An object without its own font prints in the report's font. Setting one attribute gives it a
// font that starts from Font{}, so the remaining attributes then come from there and not from the
// report.
ReportObject& ReportObject::size(double points)
{
    if (!m_font)
        m_font = Font{};
    m_font->size = points;
    return *this;
}
ReportObject& ReportObject::bold(bool on)
{
    if (!m_font)
        m_font = Font{};
    m_font->bold = on;
    return *this;
}
ReportObject& ReportObject::italic(bool on)
{
    if (!m_font)
        m_font = Font{};
    m_font->italic = on;
    return *this;
}
// Sizes are in report units. printOne divides the box width by the cell width to get the columns
// per line, and a cell height of zero or less falls back to the measured line height of the font.
ReportObject& ReportObject::characterCells(double width, double height)
{
    m_cellWidth = width, m_cellHeight = height;
    return wrap();
}
// Has an effect on text that does not wrap: printOne handles wrapped objects first and goes on to
// the next object before it looks at this flag.
ReportObject& ReportObject::cut()
{
    m_cut = true;
    return *this;
}
ReportObject& ReportObject::underline(bool on)
{
    if (!m_font)
        m_font = Font{};
    m_font->underline = on;
    return *this;
}
ReportObject& ReportObject::right()
{
    m_align = Align::Right;
    return *this;
}
ReportObject& ReportObject::center()
{
    m_align = Align::Center;
    return *this;
}
// An empty pattern means the default for the value's kind, or for a field object its own display
// text.
ReportObject& ReportObject::format(const QString& pattern)
{
    m_format = pattern;
    return *this;
}
ReportObject& ReportObject::wrap()
{
    m_wrap = true;
    return *this;
}
ReportObject& ReportObject::hidden()
{
    m_visible = false;
    return *this;
}
// evaluate() puts the prefix before the text even when the value is null and prints as nothing.
// Plain Text objects return before that point, so they print no caption.
ReportObject& ReportObject::caption(const QString& prefix)
{
    m_caption = prefix;
    return *this;
}
ReportObject& ReportObject::pen(double mm)
{
    m_pen = mm;
    return *this;
}
ReportObject& ReportObject::fill(const QColor& c)
{
    m_fill = c;
    return *this;
}
ReportObject& ReportObject::color(const QColor& c)
{
    m_color = c;
    return *this;
}
// Keeps a pointer, so the data set must outlive the report's use. It takes precedence over the
// band's data set when a field object is evaluated or validated.
ReportObject& ReportObject::dataSet(db::DataSet& ds)
{
    m_dataSet = &ds;
    return *this;
}
// The handler runs after the band's beforePrint and before heights are measured, so a text, font
// or box it changes counts for wrapping and page breaks.
ReportObject& ReportObject::onPrint(std::function<void(ObjectPrint&)> handler)
{
    m_onPrint = std::move(handler);
    return *this;
}

// ---------------------------------------------------------------- bands

Band::Band(Report& report, BandType type, QString name, double height)
    : m_report(report), m_type(type), m_name(std::move(name)), m_height(height)
{
}
Band::~Band() = default;

// Objects live behind unique_ptr, so the returned reference stays valid while more objects are
// added to the band.
ReportObject& Band::add(std::unique_ptr<ReportObject> o)
{
    m_objects.push_back(std::move(o));
    return *m_objects.back();
}

ReportObject& Band::text(const QString& name, Box box, const QString& text)
{
    auto o = std::make_unique<ReportObject>(ReportObject::Kind::Text, name, box);
    o->m_text = text;
    return add(std::move(o));
}

ReportObject& Band::field(const QString& name, Box box, const QString& fieldName, const QString& format)
{
    auto o = std::make_unique<ReportObject>(ReportObject::Kind::Field, name, box);
    o->m_text = fieldName;
    o->m_format = format;
    return add(std::move(o));
}

ReportObject& Band::memo(const QString& name, Box box, const QString& fieldName)
{
    return field(name, box, fieldName).wrap();
}

ReportObject& Band::expression(const QString& name, Box box, ReportObject::Expression fn, const QString& format)
{
    auto o = std::make_unique<ReportObject>(ReportObject::Kind::Expression, name, box);
    o->m_expression = std::move(fn);
    o->m_format = format;
    return add(std::move(o));
}

// The aggregate is stored by name and looked up when the object prints, so it may be declared
// later. A name that matches nothing fails at that moment, not in validate().
ReportObject& Band::sum(const QString& name, Box box, const QString& aggregate, const QString& format)
{
    auto o = std::make_unique<ReportObject>(ReportObject::Kind::Aggregate, name, box);
    o->m_text = aggregate;
    o->m_format = format;
    return add(std::move(o));
}

ReportObject& Band::pageNumber(const QString& name, Box box, const QString& format)
{
    return system(name, box, SystemInfo::PageNumber, format);
}

ReportObject& Band::system(const QString& name, Box box, SystemInfo info, const QString& format)
{
    auto o = std::make_unique<ReportObject>(ReportObject::Kind::System, name, box);
    o->m_info = info;
    o->m_format = format;
    return add(std::move(o));
}

// The box holds differences, so a line drawn upwards or leftwards has a negative size: from y 8 to
// y 5 the height is -3. place() takes the smaller and larger edge for that reason.
ReportObject& Band::line(const QString& name, double x1, double y1, double x2, double y2, double pen)
{
    auto o = std::make_unique<ReportObject>(ReportObject::Kind::Line, name, Box{x1, y1, x2 - x1, y2 - y1});
    o->m_pen = pen;
    return add(std::move(o));
}

ReportObject& Band::frame(const QString& name, Box box, double pen)
{
    auto o = std::make_unique<ReportObject>(ReportObject::Kind::Frame, name, box);
    o->m_pen = pen;
    return add(std::move(o));
}

// The image is held through a shared pointer, so the items made on each printing refer to one
// QImage.
ReportObject& Band::image(const QString& name, Box box, const QImage& image)
{
    auto o = std::make_unique<ReportObject>(ReportObject::Kind::Image, name, box);
    o->m_image = std::make_shared<const QImage>(image);
    return add(std::move(o));
}

// Gives the first object of that name, or nullptr; child bands are not searched.
ReportObject* Band::object(const QString& name) const
{
    for (const auto& o : m_objects)
        if (o->name() == name)
            return o.get();
    return nullptr;
}

// The child takes the data set its parent has at this moment. Children print after their parent,
// in the order they were added.
Band& Band::addChild(const QString& name, double height)
{
    m_children.push_back(std::make_unique<Band>(m_report, BandType::Child, name, height));
    m_children.back()->m_dataSet = m_dataSet;
    return *m_children.back();
}

// ---------------------------------------------------------------- groups and sections

Group::Group(Section& section, QString name, QString fields, std::function<QString(DataSet&)> key)
    : m_section(section), m_name(std::move(name)), m_fields(std::move(fields)), m_key(std::move(key))
{
}

// Creates the band on the first call; later calls return the same band and change its height, so
// objects already added stay.
Band& Group::header(double height)
{
    if (!m_header) {
        m_header = std::make_unique<Band>(m_section.m_report, BandType::GroupHeader, m_name + QLatin1String("Cab"), height);
        m_header->m_dataSet = m_section.m_dataSet;
    }
    m_header->m_height = height;
    return *m_header;
}

Band& Group::footer(double height)
{
    if (!m_footer) {
        m_footer = std::make_unique<Band>(m_section.m_report, BandType::GroupFooter, m_name + QLatin1String("Rod"), height);
        m_footer->m_dataSet = m_section.m_dataSet;
    }
    m_footer->m_height = height;
    return *m_footer;
}

Group& Group::keepHeaderWithRows(bool on)
{
    m_keepHeader = on;
    return *this;
}

// Joins the field values into one text that changes when the group does; a key function replaces
// the field list.
QString Group::keyOf(DataSet& ds) const
{
    if (m_key)
        return m_key(ds);
    QString key;
    for (const QString& f : m_fields.split(u';', Qt::SkipEmptyParts)) {
        key += ds.fieldByName(f.trimmed()).value().asString();
        // Ends each value with a separator so that different rows cannot run together: without it
        // the pairs "1", "23" and "12", "3" would both give "123".
        key += QChar(0x1f);
    }
    return key;
}

// A null data set is allowed: the section then prints its detail band once instead of once per
// row.
Section::Section(Report& report, QString name, DataSet* ds, double height) : m_report(report), m_dataSet(ds)
{
    m_detail = std::make_unique<Band>(report, BandType::Detail, std::move(name), height);
    m_detail->m_dataSet = ds;
}
Section::~Section() = default;

Band& Section::header(double height, bool repeatOnNewPage)
{
    if (!m_header) {
        m_header = std::make_unique<Band>(m_report, BandType::SectionHeader, name() + QLatin1String("Cab"), height);
        m_header->m_dataSet = m_dataSet;
    }
    m_header->m_height = height;
    m_repeatHeader = repeatOnNewPage;
    return *m_header;
}

Band& Section::footer(double height)
{
    if (!m_footer) {
        m_footer = std::make_unique<Band>(m_report, BandType::SectionFooter, name() + QLatin1String("Rod"), height);
        m_footer->m_dataSet = m_dataSet;
    }
    m_footer->m_height = height;
    return *m_footer;
}

Group& Section::addGroup(const QString& name, const QString& fields)
{
    m_groups.push_back(std::make_unique<Group>(*this, name, fields, nullptr));
    return *m_groups.back();
}

Group& Section::addGroup(const QString& name, std::function<QString(DataSet&)> key)
{
    m_groups.push_back(std::make_unique<Group>(*this, name, QString(), std::move(key)));
    return *m_groups.back();
}

// Adds a band that prints the rows of ds belonging to the current master row. Fields are paired by
// position, so there must be at least as many detail fields as master fields; an empty detail list
// reuses the master names. With no master fields at all, every row of ds prints under each master
// row.
Band& Section::addSubDetail(const QString& name, DataSet& ds, double height, const QString& masterFields,
                            const QString& detailFields)
{
    SubDetail sd;
    sd.band = std::make_unique<Band>(m_report, BandType::SubDetail, name, height);
    sd.band->m_dataSet = &ds;
    sd.masterFields = masterFields.split(u';', Qt::SkipEmptyParts);
    sd.detailFields = (detailFields.isEmpty() ? masterFields : detailFields).split(u';', Qt::SkipEmptyParts);
    m_subDetails.push_back(std::move(sd));
    // The band is owned by pointer, so this reference survives later growth of the vector.
    return *m_subDetails.back().band;
}

// ---------------------------------------------------------------- aggregates

Aggregate::Aggregate(QString name, Kind kind, Band& source, QString field, std::function<Currency(Context&)> fn)
    : m_name(std::move(name)), m_kind(kind), m_source(source), m_field(std::move(field)), m_fn(std::move(fn))
{
}
// The sum goes back to zero in printRow, just before a new header of this group prints, so the
// group's footer still sees the full value.
Aggregate& Aggregate::perGroup(Group& g)
{
    m_scope = Scope::Group;
    m_group = &g;
    return *this;
}
// The sum goes back to zero in finishPage, after the footers of the page have printed it.
Aggregate& Aggregate::perPage()
{
    m_scope = Scope::Page;
    return *this;
}
// The sum goes back to zero in startSection, before the section's header prints.
Aggregate& Aggregate::perSection()
{
    m_scope = Scope::Section;
    return *this;
}
// The condition sees the source band's context on each printing; where it returns false, neither
// the sum nor the count moves.
Aggregate& Aggregate::where(std::function<bool(Context&)> condition)
{
    m_where = std::move(condition);
    return *this;
}

// ---------------------------------------------------------------- report

Report::Report(QString name) : m_name(std::move(name)) {}
Report::~Report() = default;

// The width between the margins, converted from millimetres to report units.
double Report::bandWidth() const { return fromMm(m_page.pageWidth() - m_page.leftMm - m_page.rightMm, m_unit); }

// Gives the report one band per slot: the first call creates it, later calls change its height and
// keep its objects.
Band& Report::band(std::unique_ptr<Band>& slot, BandType type, const char* name, double height)
{
    if (!slot)
        slot = std::make_unique<Band>(*this, type, QString::fromLatin1(name), height);
    slot->m_height = height;
    return *slot;
}

Band& Report::title(double h) { return band(m_titleBand, BandType::Title, "bdTitulo", h); }
Band& Report::pageHeader(double h) { return band(m_pageHeader, BandType::PageHeader, "bdCabecalho", h); }
Band& Report::columnHeader(double h) { return band(m_columnHeader, BandType::ColumnHeader, "bdCabecalhoColunas", h); }
Band& Report::summary(double h) { return band(m_summary, BandType::Summary, "bdSumario", h); }
Band& Report::columnFooter(double h) { return band(m_columnFooter, BandType::ColumnFooter, "bdRodapeColunas", h); }
Band& Report::pageFooter(double h) { return band(m_pageFooter, BandType::PageFooter, "bdRodape", h); }

Section& Report::addSection(const QString& name, DataSet* ds, double detailHeight)
{
    m_sections.push_back(std::make_unique<Section>(*this, name, ds, detailHeight));
    return *m_sections.back();
}

// The source band is recognised by its address when it prints, so the sum moves with that very
// band and not with others of the same name.
Aggregate& Report::sum(const QString& name, Band& source, const QString& field)
{
    m_aggregates.push_back(std::make_unique<Aggregate>(name, Aggregate::Kind::Sum, source, field, nullptr));
    return *m_aggregates.back();
}

Aggregate& Report::sum(const QString& name, Band& source, std::function<Currency(Context&)> fn)
{
    m_aggregates.push_back(std::make_unique<Aggregate>(name, Aggregate::Kind::Sum, source, QString(), std::move(fn)));
    return *m_aggregates.back();
}

Aggregate& Report::count(const QString& name, Band& source)
{
    m_aggregates.push_back(std::make_unique<Aggregate>(name, Aggregate::Kind::Count, source, QString(), nullptr));
    return *m_aggregates.back();
}

// ---------------------------------------------------------------- the engine

namespace {

// Turns a value into text, with a default pattern per kind when none is given. Null becomes empty
// text, and kinds without a case of their own ignore the pattern.
QString formatValue(const Value& v, const QString& format)
{
    switch (v.kind()) {
    case Value::Kind::Null:
        return QString();
    case Value::Kind::Int:
        return format.isEmpty() ? QString::number(v.asInt()) : ptbr::formatNumber(v.asInt(), format);
    case Value::Kind::Scaled:
        return ptbr::formatNumber(v.asScaled(), format.isEmpty() ? QStringLiteral("0.##########") : format);
    case Value::Kind::Double:
        return ptbr::formatNumber(v.asDouble(), format.isEmpty() ? QStringLiteral("0.##########") : format);
    case Value::Kind::Date:
        return ptbr::formatDate(v.asDate(), format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : format);
    case Value::Kind::Time:
        return ptbr::formatTime(v.asTime(), format.isEmpty() ? QStringLiteral("hh:mm:ss") : format);
    case Value::Kind::DateTime:
        return ptbr::formatDateTime(v.asDateTime(), format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:mm:ss") : format);
    default:
        return v.asString();
    }
}

// What a value printed with a pattern is, for outputs that keep numbers and dates.
Printed printedOf(const Value& v, const QString& format)
{
    // Kinds that are neither number nor date nor time leave here as a default Printed, without
    // value or pattern.
    Printed p;
    switch (v.kind()) {
    case Value::Kind::Int:
    case Value::Kind::Scaled:
    case Value::Kind::Double:
        p.kind = Printed::Kind::Number;
        break;
    case Value::Kind::Date:
        p.kind = Printed::Kind::Date;
        break;
    case Value::Kind::Time:
        p.kind = Printed::Kind::Time;
        break;
    case Value::Kind::DateTime:
        p.kind = Printed::Kind::DateTime;
        break;
    default:
        return p;
    }
    p.value = v;
    p.format = format;
    return p;
}

// Switches a dataset's controls off for the run and always back on.
class ControlsOff {
public:
    explicit ControlsOff(DataSet* ds) : m_ds(ds)
    {
        if (m_ds)
            m_ds->disableControls();
    }
    ~ControlsOff()
    {
        if (m_ds)
            m_ds->enableControls();
    }
    // Not copyable, because a second destructor would switch the controls on once more than they
    // were switched off.
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    DataSet* m_ds;
};

}  // namespace

// Lays out one report, once. begin() prepares the first page, advance() does one step at a time,
// and the state between steps lives in the members, so a caller can stop after a few pages and go
// on later. The Report must outlive it, since it is held by reference.
class Engine {
public:
    explicit Engine(Report& r) : m_r(r), m_k(mmPer(r.m_unit)) {}

    // Lays out until `pages` pages are done or the report ends; true when it has
    // ended. A page once done never changes: its numbers and sums are final.
    bool layUntil(std::size_t pages);
    bool finished() const { return m_finished; }
    const Document& document() const { return m_doc; }
    Document take() { return std::move(m_doc); }

    // The page being laid out is not yet in the document, so the count of finished pages is its
    // offset: with first page 1 and two pages done, this gives 3.
    int pageNumber() const { return m_r.m_firstPage + int(m_doc.pages.size()); }
    Currency sum(const QString& name, const Band& band) const;
    std::int64_t count(const QString& name, const Band& band) const;
    Value next(DataSet* ds, const QString& field, const Band& band);
    bool hasNext(DataSet* ds);
    db::Field& field(DataSet* ds, const QString& name, const Band& band, const QString& object = {}) const;
    // The object's text; value, when given, receives what it printed.
    QString evaluate(const ReportObject& o, Context& c, Printed* value = nullptr);
    // Whether the text is wider than `width` (report units) in the font.
    bool tooWide(const QString& text, const Font& font, double width)
    {
        // Both sides are in millimetres; the small allowance keeps text that just fits from
        // counting as too wide.
        return m_measure.widthMm(text, font) > width * m_k + detail::FolgaMm;
    }
    [[noreturn]] void fail(const Band& band, const QString& what) const;

private:
    // Content may break pages and split, and it alone opens or ends a hold. Frame follows the flow
    // without breaking, for headings. Fixed prints at a given height and leaves the flow position
    // alone.
    enum class Mode { Content, Frame, Fixed };
    // Running totals live here and not in the Aggregate, so another run over the same report
    // starts from zero.
    struct AggState {
        Aggregate* def;
        Currency sum;
        std::int64_t count = 0;
    };

    void validate();
    void validateBand(const Band& b);
    void startPage();
    void finishPage();
    void newPage();
    // A new page for a band that does not fit: bands held to it move along.
    void breakPage();
    // Prints a band (and its children) where the flow is; Fixed prints at y.
    // keep: it stays on a page with the band printed after it.
    void print(const Band* band, Mode mode = Mode::Content, double fixedY = 0, bool keep = false);
    // Gives whether its children keep with what follows.
    bool printOne(const Band& band, Mode mode, double fixedY, bool keep);
    void place(std::vector<Item>& items, double height, Mode mode);
    void accumulate(const Band& band, Context& c);
    void reset(Aggregate::Scope scope, const Group* group = nullptr);
    void begin();
    // One step: a section's start, one of its rows, its end, or the summary.
    void advance();
    // Gives whether the section has rows to print.
    bool startSection(Section& s);
    // Gives whether rows follow.
    bool printRow(Section& s);
    void endSection(Section& s);
    void printSubDetails(Section& s);
    std::vector<QString> keys(Section& s);

    Report& m_r;
    double m_k;  // millimetres per report unit
    Document m_doc;
    Page m_page;
    // Both in millimetres from the top of the page: where the next band goes, and the lowest point
    // content may reach above the footers.
    double m_y = 0, m_limit = 0;
    // Set by content, not by headings. A page that holds only headings is not broken again, which
    // would otherwise give empty pages without end.
    bool m_hasContent = false;
    bool m_repeating = false;  // printing the headers of a further page
    Section* m_repeat = nullptr;  // the section whose header repeats on each page
    Section* m_section = nullptr;  // the section whose rows are printing
    std::vector<bool> m_open;      // its groups whose header printed and footer not yet
    // Bands at the foot of the page that keep with the band after them: when
    // that band starts a new page they move there too.
    struct Hold {
        bool active = false;
        bool movable = false;   // the page holds something above them
        std::size_t first = 0;  // their first item on the page
        double top = 0;
        std::vector<std::pair<Currency, std::int64_t>> sums;  // the sums before them
        std::vector<const Group*> groups;                     // whose headers they are
    } m_hold;
    const std::vector<const Group*>* m_moving = nullptr;  // headers moving to the new page
    // In the order of the report's aggregates; the snapshots in Hold::sums use the same indexes.
    std::vector<AggState> m_aggs;
    detail::TextMeasure m_measure;
    // Taken once in begin(), so the date and time are the same on all pages.
    QDateTime m_time;
    // How far apart a wrapping text's lines stand, in mm.
    double lineHeight(ObjectPrint& op)
    {
        return op.m_object->m_cellHeight > 0 ? op.m_object->m_cellHeight * m_k : m_measure.lineHeightMm(op.m_font);
    }
    // Where the layout stands between steps.
    bool m_begun = false, m_finished = false;
    std::size_t m_next = 0;  // the section printing, or the next to print
    bool m_inRows = false;   // its rows are printing
    // Empty before a section's first row, which makes printRow open all groups.
    std::vector<QString> m_previous;  // the group keys of the row printed last
    // Kept as a member because the rows of one section print over many steps; the controls must
    // stay off between them.
    std::unique_ptr<ControlsOff> m_off;  // the printing section's dataset
};

// Throws and never returns, so callers that must give a reference or value need no return after
// it.
void Engine::fail(const Band& band, const QString& what) const
{
    throw ReportError(QStringLiteral("Relatório %1, banda %2: %3").arg(m_r.m_name, band.name(), what));
}

// Finds a field or throws with the band, the field and, when given, the object in the message, so
// callers can use the result without a check.
db::Field& Engine::field(DataSet* ds, const QString& name, const Band& band, const QString& object) const
{
    const QString who = object.isEmpty() ? QString() : QStringLiteral(" (objeto %1)").arg(object);
    if (!ds)
        fail(band, QStringLiteral("o campo %1%2 não tem conjunto de dados").arg(name, who));
    if (db::Field* f = ds->findField(name))
        return *f;
    fail(band, QStringLiteral("o campo %1%2 não existe em %3").arg(name, who, ds->name()));
}

// Reads the value reached so far, not a final total. A count aggregate gives its count as
// Currency; with equal names the first one declared wins.
Currency Engine::sum(const QString& name, const Band& band) const
{
    for (const AggState& a : m_aggs)
        if (a.def->m_name == name)
            return a.def->m_kind == Aggregate::Kind::Count ? Currency(a.count) : a.sum;
    fail(band, QStringLiteral("a soma %1 não existe").arg(name));
}

std::int64_t Engine::count(const QString& name, const Band& band) const
{
    for (const AggState& a : m_aggs)
        if (a.def->m_name == name)
            return a.count;
    fail(band, QStringLiteral("a contagem %1 não existe").arg(name));
}

// Looks at the following row by moving there and back, so the data set ends up on the row it
// started from. Gives an empty Value when there is no such row.
Value Engine::next(DataSet* ds, const QString& name, const Band& band)
{
    if (!ds || !ds->isActive() || ds->eof())
        return Value();
    // Checks the name first, so a wrong field throws on the current row, before the cursor has
    // moved.
    field(ds, name, band);
    ds->next();
    if (ds->eof())
        return Value();  // at the last row: next() stayed on it
    Value v = ds->fieldByName(name).value();
    ds->prior();
    return v;
}

// Same step forward and back as next(). On the last row there is nothing to undo, because the
// cursor has stayed there.
bool Engine::hasNext(DataSet* ds)
{
    if (!ds || !ds->isActive() || ds->eof())
        return false;
    ds->next();
    if (ds->eof())
        return false;
    ds->prior();
    return true;
}

// Produces the text and, for outputs that keep types, the value behind it. Plain Text objects
// return at once and leave the value untouched.
QString Engine::evaluate(const ReportObject& o, Context& c, Printed* value)
{
    using K = ReportObject::Kind;
    QString text;
    Printed printed;
    switch (o.m_kind) {
    case K::Text:
        return o.m_text;
    case K::Field: {
        DataSet* ds = o.m_dataSet ? o.m_dataSet : c.dataSet();
        db::Field& f = field(ds, o.m_text, c.m_band, o.m_name);
        if (!o.m_format.isEmpty()) {
            text = formatValue(f.value(), o.m_format);
            printed = printedOf(f.value(), o.m_format);
        } else {
            // Without a pattern on the object the field decides its own display.
            text = f.displayText();
            if (!f.onGetText)  // a get-text rule prints what it likes: a text
                printed = printedOf(f.value(), f.displayFormat());
        }
        break;
    }
    case K::Expression: {
        const Value v = o.m_expression(c);
        text = formatValue(v, o.m_format);
        printed = printedOf(v, o.m_format);
        break;
    }
    case K::Aggregate: {
        const AggState* a = nullptr;
        // Runs to the end but keeps the first match, as sum() and count() do.
        for (const AggState& s : m_aggs)
            if (!a && s.def->m_name == o.m_text)
                a = &s;
        if (!a)
            fail(c.m_band, QStringLiteral("a soma %1 do objeto %2 não existe").arg(o.m_text, o.m_name));
        if (a->def->m_kind == Aggregate::Kind::Count) {
            text = o.m_format.isEmpty() ? QString::number(a->count) : ptbr::formatNumber(a->count, o.m_format);
            printed = printedOf(Value(qint64(a->count)), o.m_format);
        } else {
            // The same pattern goes into the text and the typed value, so both outputs show the
            // number alike.
            const QString format = o.m_format.isEmpty() ? QStringLiteral("###,###,##0.00") : o.m_format;
            text = ptbr::formatNumber(a->sum, format);
            printed = printedOf(Value(a->sum), format);
        }
        break;
    }
    case K::System: {
        // Formats and records from one value and one pattern, so the printed text and the typed
        // value cannot differ.
        auto put = [&](const Value& v, const QString& fallback) {
            const QString format = o.m_format.isEmpty() ? fallback : o.m_format;
            text = formatValue(v, format);
            printed = printedOf(v, format);
        };
        switch (o.m_info) {
        case SystemInfo::PageNumber:
            put(Value(qint64(pageNumber())), QStringLiteral("0"));
            break;
        case SystemInfo::Date:
            put(Value(m_time.date()), QStringLiteral("dd/mm/yyyy"));
            break;
        case SystemInfo::Time:
            put(Value(m_time.time()), QStringLiteral("hh:mm:ss"));
            break;
        case SystemInfo::DateTime:
            put(Value(m_time), QStringLiteral("dd/mm/yyyy hh:mm"));
            break;
        }
        break;
    }
    default:
        return QString();
    }
    if (value) {
        *value = std::move(printed);
        // The caption travels apart from the value, since the returned text has the two joined.
        value->caption = o.m_caption;
    }
    return o.m_caption + text;
}

// Opens the data sets of field objects and looks up each field now, so a wrong name fails before
// the first page starts rather than in the middle of the run.
void Engine::validateBand(const Band& b)
{
    for (const auto& o : b.m_objects)
        if (o->m_kind == ReportObject::Kind::Field) {
            DataSet* ds = o->m_dataSet ? o->m_dataSet : b.m_dataSet;
            if (ds && !ds->isActive())
                ds->open();
            field(ds, o->m_text, b, o->m_name);
        }
    for (const auto& c : b.m_children)
        validateBand(*c);
}

// Runs from begin() before any page exists. Besides the bands it checks the names used by groups,
// master and detail links, and sums.
void Engine::validate()
{
    for (Band* b : {m_r.m_titleBand.get(), m_r.m_pageHeader.get(), m_r.m_columnHeader.get(), m_r.m_summary.get(),
                    m_r.m_columnFooter.get(), m_r.m_pageFooter.get()})
        if (b)
            validateBand(*b);
    for (const auto& s : m_r.m_sections) {
        // Must come before the bands and groups below, whose fields are looked up in this data
        // set.
        if (s->m_dataSet && !s->m_dataSet->isActive())
            s->m_dataSet->open();
        for (Band* b : {s->m_detail.get(), s->m_header.get(), s->m_footer.get()})
            if (b)
                validateBand(*b);
        for (const auto& g : s->m_groups) {
            for (Band* b : {g->headerBand(), g->footerBand()})
                if (b)
                    validateBand(*b);
            // Empty for groups that use a key function, so nothing is checked for them.
            for (const QString& f : g->m_fields.split(u';', Qt::SkipEmptyParts))
                field(s->m_dataSet, f.trimmed(), *s->m_detail);
        }
        for (const SubDetail& sd : s->m_subDetails) {
            if (!sd.band->m_dataSet->isActive())
                sd.band->m_dataSet->open();
            validateBand(*sd.band);
            for (const QString& f : sd.masterFields)
                field(s->m_dataSet, f, *sd.band);
            for (const QString& f : sd.detailFields)
                field(sd.band->m_dataSet, f, *sd.band);
        }
    }
    // Counts and sums by function have no field name and are skipped.
    for (const auto& a : m_r.m_aggregates)
        if (!a->m_field.isEmpty())
            field(a->m_source.m_dataSet, a->m_field, a->m_source, a->m_name);
}

// Without a group it clears all sums of the scope; with one, just those tied to that group, so
// outer groups keep adding up.
void Engine::reset(Aggregate::Scope scope, const Group* group)
{
    for (AggState& a : m_aggs)
        if (a.def->m_scope == scope && (!group || a.def->m_group == group)) {
            a.sum = Currency();
            a.count = 0;
        }
}

// Called once for each printing of a visible band, on whichever page it lands.
void Engine::accumulate(const Band& band, Context& c)
{
    for (AggState& a : m_aggs) {
        if (&a.def->m_source != &band)
            continue;
        if (a.def->m_where && !a.def->m_where(c))
            continue;
        // Counts for sums too, so count() also answers for a sum aggregate.
        ++a.count;
        // A function takes the place of the field when both could apply.
        if (a.def->m_kind == Aggregate::Kind::Sum)
            a.sum += a.def->m_fn ? a.def->m_fn(c) : c.field(a.def->m_field).asCurrency();
    }
}

// Sets up the flow and prints the headings in a fixed order: page header, title on the first page,
// column header, the running section's header, then headings of open groups.
void Engine::startPage()
{
    const PageSetup& p = m_r.m_page;
    m_page = Page{p.pageWidth(), p.pageHeight(), {}};
    m_y = p.topMm;
    m_limit = p.pageHeight() - p.bottomMm;
    // The footers' room is taken from the bands' declared heights, so content stops where
    // finishPage will put them.
    for (Band* b : {m_r.m_pageFooter.get(), m_r.m_columnFooter.get()})
        if (b)
            m_limit -= b->m_height * m_k;
    m_hasContent = false;
    // Marks what prints here on later pages as repeated; the first page's headings are originals.
    m_repeating = !m_doc.pages.empty();
    print(m_r.m_pageHeader.get(), Mode::Frame);
    if (m_doc.pages.empty())
        print(m_r.m_titleBand.get(), Mode::Frame);
    print(m_r.m_columnHeader.get(), Mode::Frame);
    if (m_repeat)
        print(m_repeat->m_header.get(), Mode::Frame);
    // Groups running on from the page before show their heading again, unless
    // it is moving here with their first row.
    if (m_section)
        for (std::size_t g = 0; g < m_open.size(); ++g) {
            const Group* group = m_section->m_groups[g].get();
            if (m_open[g] && group->m_keepHeader &&
                !(m_moving && std::find(m_moving->begin(), m_moving->end(), group) != m_moving->end()))
                print(group->m_header.get(), Mode::Frame);
        }
    m_repeating = false;
}

// Prints the footers upwards from the bottom margin. With a 297 mm page, a 10 mm margin, an 8 mm
// page footer and a 5 mm column footer they start at 279 and 274, and 274 is also the limit
// startPage gave the content.
void Engine::finishPage()
{
    const PageSetup& p = m_r.m_page;
    double bottom = p.pageHeight() - p.bottomMm;
    if (m_r.m_pageFooter)
        bottom -= m_r.m_pageFooter->m_height * m_k;
    if (m_r.m_columnFooter)
        print(m_r.m_columnFooter.get(), Mode::Fixed, bottom - m_r.m_columnFooter->m_height * m_k);
    if (m_r.m_pageFooter)
        print(m_r.m_pageFooter.get(), Mode::Fixed, bottom);
    // The footers above must print before this line: afterwards pageNumber() would give the next
    // page, and the reset below would have cleared the page sums they show.
    m_doc.pages.push_back(std::move(m_page));
    reset(Aggregate::Scope::Page);
}

void Engine::newPage()
{
    // A hold points at items of the page about to be finished, so it cannot outlive that page.
    m_hold.active = false;
    finishPage();
    startPage();
}

// Starts a new page and takes along bands held for the one that does not fit, such as a group
// header whose first row goes over. Without a movable hold it is a plain new page.
void Engine::breakPage()
{
    if (!m_hold.active || !m_hold.movable) {
        newPage();
        return;
    }
    // Taken out first, because newPage() ends the hold in m_hold.
    Hold hold = std::move(m_hold);
    std::vector<Item> moved(std::make_move_iterator(m_page.items.begin() + std::ptrdiff_t(hold.first)),
                            std::make_move_iterator(m_page.items.end()));
    m_page.items.erase(m_page.items.begin() + std::ptrdiff_t(hold.first), m_page.items.end());
    // The height the held bands used in the flow, which may be more than their items cover.
    const double height = m_y - hold.top;
    // The page left behind sums only the rows that stay on it.
    std::vector<std::pair<Currency, std::int64_t>> moving(m_aggs.size());
    // Takes out what the held bands changed, so the old page's footer prints without it, and adds
    // it back after newPage(). A page sum of 150 that stood at 120 when the hold began leaves 120
    // in the footer, resets to 0 and restarts at 30. A group sum reset from 40 to 0 during the
    // hold gives -40, shows 40 in the footer and returns to 0.
    for (std::size_t i = 0; i < m_aggs.size(); ++i) {
        moving[i] = {m_aggs[i].sum - hold.sums[i].first, m_aggs[i].count - hold.sums[i].second};
        m_aggs[i].sum -= moving[i].first;
        m_aggs[i].count -= moving[i].second;
    }
    // Tells startPage which group headers arrive with the moved items, so they are not printed a
    // second time as repeated headings.
    m_moving = &hold.groups;
    newPage();
    m_moving = nullptr;
    for (std::size_t i = 0; i < m_aggs.size(); ++i) {
        m_aggs[i].sum += moving[i].first;
        m_aggs[i].count += moving[i].second;
    }
    // The new page already has its headings, so the held items now begin after them.
    hold.first = m_page.items.size();
    for (Item& it : moved) {
        // Keeps the distances within the held bands: with the hold at 250 and the flow now at 40,
        // an item at 252 moves to 42.
        it.rect.translate(0, m_y - hold.top);
        m_page.items.push_back(std::move(it));
    }
    hold.top = m_y;
    hold.movable = false;  // at the top of a page now: moving again gains nothing
    m_y += height;
    m_hasContent = true;
    m_hold = std::move(hold);
}

// Accepts null so that callers can pass optional bands without a check. Children inherit the keep
// flag their parent ended up with.
void Engine::print(const Band* band, Mode mode, double fixedY, bool keep)
{
    if (!band)
        return;
    keep = printOne(*band, mode, fixedY, keep);
    for (const auto& child : band->m_children)
        print(child.get(), mode, fixedY, keep);
}

// Prints one band without its children: callbacks, height, page break, sums, items, placement.
// Later steps rely on the earlier ones, so the order has to stay.
bool Engine::printOne(const Band& band, Mode mode, double fixedY, bool keep)
{
    // A fresh copy of the band's settings for this printing; what the callbacks change does not
    // last until the next one.
    BandPrint bp(m_r, band, *this);
    if (band.beforePrint)
        band.beforePrint(bp);
    // A band hidden by its callback takes no room and adds nothing to the sums, yet its children
    // still print.
    if (!bp.m_visible)
        return keep;
    keep = keep || bp.m_keepWithNext;
    for (ObjectPrint& op : bp.m_objects)
        if (op.m_object->m_onPrint)
            op.m_object->m_onPrint(op);

    // Height: the band's, or more where a wrapping text needs it.
    double height = bp.m_height * m_k;
    // Both lists use the index of bp.m_objects, and their lines pair up one to one; objects that
    // do not wrap leave theirs empty.
    std::vector<QStringList> wrapped(bp.m_objects.size()), sources(bp.m_objects.size());
    for (std::size_t i = 0; i < bp.m_objects.size(); ++i) {
        ObjectPrint& op = bp.m_objects[i];
        if (!op.m_visible || !op.m_object->m_wrap)
            continue;
        const ReportObject& o = *op.m_object;
        // The small addition keeps rounding from losing a column: 0.3 / 0.1 is slightly under 3 in
        // doubles and would floor to 2. Blank text gives no lines and so does not stretch the
        // band.
        if (o.m_cellWidth > 0)
            wrapped[i] = op.text().trimmed().isEmpty()
                             ? QStringList()
                             : detail::wrapColumns(op.text(), int(std::floor(op.m_box.w / o.m_cellWidth + 1e-6)),
                                                   &sources[i]);
        else
            wrapped[i] = m_measure.wrap(op.text(), op.m_font, op.m_box.w * m_k, &sources[i]);
        // A text 1 mm below the band's top with three lines of 4 mm needs 13 mm, so a 10 mm band
        // grows to 13.
        const double need = op.m_box.y * m_k + wrapped[i].size() * lineHeight(op);
        height = std::max(height, need);
    }

    if (mode == Mode::Content) {
        // Even a requested new page is skipped while the page has no content yet, so no page comes
        // out with headings alone.
        if ((bp.m_newPage || m_y + height > m_limit + 1e-6) && m_hasContent)
            breakPage();
        // Opened after a possible break, so that it describes the page the band really lands on.
        // Further kept bands join the open hold and leave its start as it is.
        if (keep && !m_hold.active) {
            m_hold.active = true;
            // With nothing above it the hold already stands at the top, and moving it would gain
            // no room.
            m_hold.movable = m_hasContent;
            m_hold.first = m_page.items.size();
            m_hold.top = m_y;
            m_hold.sums.clear();
            // Taken before this band is added to the sums, so breakPage can tell its share apart.
            for (const AggState& a : m_aggs)
                m_hold.sums.emplace_back(a.sum, a.count);
            m_hold.groups.clear();
        }
    }
    // Comes after the break, so a row counts for the page it prints on, and before the unwrapped
    // texts below, which therefore include this band. The callbacks and the wrapped texts were
    // evaluated earlier and see the sums without it.
    accumulate(band, bp);

    const double left = m_r.m_page.leftMm;
    std::vector<Item> items;
    items.reserve(bp.m_objects.size());
    for (std::size_t i = 0; i < bp.m_objects.size(); ++i) {
        ObjectPrint& op = bp.m_objects[i];
        if (!op.m_visible)
            continue;
        const ReportObject& o = *op.m_object;
        // Across, the position is final, with the margin included; down, it is still relative to
        // the top of the band until the items are placed.
        const QRectF r(left + op.m_box.x * m_k, op.m_box.y * m_k, op.m_box.w * m_k, op.m_box.h * m_k);
        Item it;
        it.name = o.m_name;
        it.band = band.m_name;
        it.bandType = band.m_type;
        it.repeated = m_repeating;
        it.color = o.m_color;
        switch (o.m_kind) {
        case ReportObject::Kind::Line:
            it.kind = Item::Kind::Line;
            it.rect = r;
            it.penMm = o.m_pen;
            items.push_back(std::move(it));
            continue;
        case ReportObject::Kind::Frame:
            it.kind = Item::Kind::Frame;
            it.rect = r;
            it.penMm = o.m_pen;
            it.fill = o.m_fill;
            items.push_back(std::move(it));
            continue;
        case ReportObject::Kind::Image:
            it.kind = Item::Kind::Image;
            it.rect = r;
            it.image = o.m_image;
            items.push_back(std::move(it));
            continue;
        default:
            break;
        }
        it.font = op.m_font;
        it.align = o.m_align;
        // Each line becomes an item of its own, so a long text can be split between pages. The
        // line height sets the rectangles, not the height of the object's box.
        if (o.m_wrap) {
            const double lh = lineHeight(op);
            for (int n = 0; n < wrapped[i].size(); ++n) {
                Item line = it;
                line.text = wrapped[i][n];
                line.source = sources[i][n];
                line.rect = QRectF(r.x(), r.y() + n * lh, r.width(), lh);
                line.line = n;
                items.push_back(std::move(line));
            }
            continue;
        }
        // A text set by a handler replaces the evaluation, and the item then has no typed value.
        it.text = op.m_text ? *op.m_text : evaluate(o, bp, &it.value);
        it.cut = o.m_cut;
        // Not set when a handler replaced the text, since that text need not be the page number.
        it.pageNumber = !op.m_text && o.m_kind == ReportObject::Kind::System && o.m_info == SystemInfo::PageNumber;
        if (o.m_cut && !it.text.isEmpty()) {
            // Trailing spaces do not count as lost text: "ABC  " cut to "ABC" is not marked as
            // shortened, while "AB" is.
            QString whole = it.text;
            while (whole.endsWith(u' '))
                whole.chop(1);
            it.text = m_measure.cut(it.text, op.m_font, op.m_box.w * m_k);
            it.shortened = it.text.size() < whole.size();
        }
        if (it.text.isEmpty())
            continue;
        it.rect = r;
        items.push_back(std::move(it));
    }

    // Footers take their place without moving the flow, so the content position is unaffected.
    if (mode == Mode::Fixed) {
        for (Item& it : items) {
            it.rect.translate(0, fixedY);
            m_page.items.push_back(std::move(it));
        }
        return keep;
    }
    // A band that prints something ends what was held for it.
    const bool ends = mode == Mode::Content && !keep && (height > 1e-6 || !items.empty());
    place(items, height, mode);
    if (ends)
        m_hold.active = false;
    return keep;
}

// Puts a band's items at the flow position and moves the flow down by its height. The item
// rectangles must be relative to the top of the band.
void Engine::place(std::vector<Item>& items, double height, Mode mode)
{
    // A band taller than a fresh page's room is split between items (the lines
    // of a wrapped text are items of their own) and goes on over the next pages.
    constexpr double eps = 1e-6;
    auto top = [](const Item& it) { return std::min(it.rect.top(), it.rect.bottom()); };
    auto bottom = [](const Item& it) { return std::max(it.rect.top(), it.rect.bottom()); };
    auto put = [this](Item& it) {
        it.rect.translate(0, m_y);
        m_page.items.push_back(std::move(it));
    };
    // With 50 mm of room, a 120 mm band of 4 mm lines keeps the twelve lines that end by 48. The
    // cut falls at 48, the rest moves up by that much and 72 mm go on to the next page.
    while (mode == Mode::Content && m_y + height > m_limit + eps) {
        const double room = m_limit - m_y;
        std::vector<Item> rest;
        for (Item& it : items)
            if (bottom(it) <= room + eps)
                put(it);
            else
                rest.push_back(std::move(it));
        // The cut is at the topmost item left over, so the next page starts with it and not with a
        // gap.
        double cut = height;
        for (const Item& it : rest)
            cut = std::min(cut, top(it));
        if (cut <= eps) {
            // An item taller than a whole page prints cut off at the page's end.
            std::vector<Item> later;
            // Reached when an item that does not fit starts at the very top, so cutting above it
            // would make no progress. Such items are placed here, and the others go on from the
            // end of the room or from their own top, if that is higher.
            for (Item& it : rest)
                if (top(it) <= eps)
                    put(it);
                else
                    later.push_back(std::move(it));
            rest = std::move(later);
            cut = room;
            for (const Item& it : rest)
                cut = std::min(cut, top(it));
        }
        m_hasContent = true;
        // Only empty height remains: it is dropped, and the page counts as full, so the next band
        // with height breaks.
        if (rest.empty()) {
            m_y = m_limit;
            return;
        }
        for (Item& it : rest)
            it.rect.translate(0, -cut);
        items = std::move(rest);
        height -= cut;
        // Moves m_y and m_limit to the new page; the loop then measures the rest against them.
        newPage();
    }
    for (Item& it : items)
        put(it);
    // Headings move the flow as well, but only content marks the page as used.
    m_y += height;
    if (mode == Mode::Content)
        m_hasContent = true;
}

// The order is that of addGroup, outermost first; printRow relies on it to compare level by level.
std::vector<QString> Engine::keys(Section& s)
{
    std::vector<QString> k;
    k.reserve(s.m_groups.size());
    for (const auto& g : s.m_groups)
        k.push_back(g->keyOf(*s.m_dataSet));
    return k;
}

// Scans each sub-detail data set from its first row for each master row and prints the rows where
// all paired fields are equal, so no order or filter is needed in the detail data.
void Engine::printSubDetails(Section& s)
{
    for (SubDetail& sd : s.m_subDetails) {
        DataSet& d = *sd.band->m_dataSet;
        // Read once per master row, ahead of the scan that compares against them.
        std::vector<Value> master;
        for (const QString& f : sd.masterFields)
            master.push_back(s.m_dataSet->fieldByName(f).value());
        ControlsOff off(&d);
        for (d.first(); !d.eof(); d.next()) {
            bool match = true;
            for (std::size_t i = 0; i < master.size() && match; ++i)
                match = d.fieldByName(sd.detailFields[int(i)]).value() == master[i];
            if (match)
                print(sd.band.get());
        }
    }
}

// When it returns false the section is already complete, footer included, and advance() goes
// straight to the next one.
bool Engine::startSection(Section& s)
{
    reset(Aggregate::Scope::Section);
    DataSet* ds = s.m_dataSet;
    print(s.m_header.get());
    // Without a data set there are no rows to step through: header, detail and footer print once
    // each.
    if (!ds) {
        print(s.m_detail.get());
        print(s.m_footer.get());
        return false;
    }
    m_off = std::make_unique<ControlsOff>(ds);
    // Set after the header has printed, so a page break caused by the header itself does not print
    // it twice.
    if (s.m_repeatHeader)
        m_repeat = &s;
    m_section = &s;
    m_open.assign(s.m_groups.size(), false);
    ds->first();
    m_previous.clear();
    if (!ds->eof())
        return true;
    // An empty data set still gets its header and footer, with no detail between them.
    endSection(s);
    return false;
}

// Prints the current row with the group headers that start on it and the footers that end on it,
// and leaves the data set on the next row.
bool Engine::printRow(Section& s)
{
    DataSet* ds = s.m_dataSet;
    const int levels = int(s.m_groups.size());
    std::vector<QString> current = keys(s);
    int changed = 0;
    // Finds the outermost level that changed; it and all levels inside it start anew. From keys A,
    // 1 to A, 2 only the inner group opens; from A, 2 to B, 2 both do, although the inner value is
    // the same.
    if (!m_previous.empty())
        for (changed = 0; changed < levels && current[changed] == m_previous[changed]; ++changed) {
        }
    for (int g = changed; g < levels; ++g) {
        Group& group = *s.m_groups[g];
        // Before the header, so the header prints fresh sums and a hold it opens records them.
        reset(Aggregate::Scope::Group, &group);
        print(group.m_header.get(), Mode::Content, 0, group.m_keepHeader);
        // Marked after printing, so a page break made by this header does not repeat it as the
        // heading of a group already running.
        m_open[g] = true;
        if (group.m_keepHeader && m_hold.active)
            m_hold.groups.push_back(&group);
    }
    print(s.m_detail.get());
    printSubDetails(s);

    // Group footers print on the group's last row, so they read its values.
    int ending = levels;
    // Looks ahead to see which groups end here. On the last row the cursor stays where it is, so
    // the footers can read it without stepping back.
    ds->next();
    const bool last = ds->eof();
    if (levels > 0) {
        if (last) {
            ending = 0;
        } else {
            const std::vector<QString> following = keys(s);
            for (ending = 0; ending < levels && following[ending] == current[ending]; ++ending) {
            }
            // Back to the group's last row, but only when a footer has to print.
            if (ending < levels)
                ds->prior();
        }
        // Innermost first, the reverse of the headers. Each group stays open until its footer has
        // printed, so a footer that falls on a new page gets its heading repeated above it.
        for (int g = levels - 1; g >= ending; --g) {
            print(s.m_groups[g]->m_footer.get());
            m_open[g] = false;
        }
        // Undoes the step back, so the next call starts on the following row.
        if (!last && ending < levels)
            ds->next();
    }
    m_previous = std::move(current);
    return !last;
}

void Engine::endSection(Section& s)
{
    // Cleared before the footer prints: if the footer starts a new page, neither the section's
    // header nor its group headings repeat there.
    m_repeat = nullptr;
    m_section = nullptr;
    m_open.clear();
    print(s.m_footer.get());
    // After the footer, so the controls stay off while it reads the data set.
    m_off.reset();
}

void Engine::begin()
{
    m_begun = true;
    m_time = m_r.m_printTime.isValid() ? m_r.m_printTime : QDateTime::currentDateTime();
    m_doc.name = m_r.m_name;
    m_doc.title = m_r.m_title.isEmpty() ? m_r.m_name : m_r.m_title;
    m_doc.firstPageNumber = m_r.m_firstPage;
    m_doc.setup = m_r.m_page;
    // Filled before the first page starts, because headings printed there may already show a sum.
    for (const auto& a : m_r.m_aggregates)
        m_aggs.push_back({a.get(), Currency(), 0});
    validate();
    // Needs the data sets that validate() has opened. The report ends without any page when all
    // sections have empty data sets, and also when it has no sections; a section without a data
    // set always counts as something to print.
    if (!m_r.m_printEmpty) {
        bool empty = true;
        for (const auto& s : m_r.m_sections)
            empty = empty && s->m_dataSet && s->m_dataSet->isEmpty();
        if (empty) {
            m_finished = true;
            return;
        }
    }
    startPage();
}

// Does the next piece of work and records where to go on. After the last section it prints the
// summary and closes the last page.
void Engine::advance()
{
    if (m_next == m_r.m_sections.size()) {
        print(m_r.m_summary.get());
        finishPage();
        m_finished = true;
        return;
    }
    Section& s = *m_r.m_sections[m_next];
    if (!m_inRows)
        m_inRows = startSection(s);
    else if (!printRow(s)) {
        endSection(s);
        m_inRows = false;
    }
    if (!m_inRows)
        ++m_next;
}

// Checks the page count between steps, and one step may finish several pages, so more than asked
// can be ready. With 0 pages it validates and starts the first page but prints no section.
bool Engine::layUntil(std::size_t pages)
{
    if (!m_begun)
        begin();
    while (!m_finished && m_doc.pages.size() < pages)
        advance();
    return m_finished;
}

// Uses a new engine each time, so the sums and page numbers of an earlier run have no influence.
Document Report::prepare()
{
    Engine e(*this);
    e.layUntil(std::numeric_limits<std::size_t>::max());
    return e.take();
}

Layout::Layout(Report& report) : m_engine(std::make_unique<Engine>(report)) {}
Layout::~Layout() = default;
// A negative number counts as 0, since the conversion to an unsigned size would turn it into a
// huge one.
bool Layout::layUntil(int pages) { return m_engine->layUntil(std::size_t(std::max(pages, 0))); }
bool Layout::finished() const { return m_engine->finished(); }
const Document& Layout::document() const { return m_engine->document(); }
// Finishes the remaining pages and moves the document out of the engine, so it should be the last
// use of the layout.
Document Layout::take()
{
    layUntil(std::numeric_limits<int>::max());
    return m_engine->take();
}

// ---------------------------------------------------------------- what callbacks read

db::Field& Context::field(const QString& name) const { return m_engine.field(m_dataSet, name, m_band); }
Value Context::value(const QString& name) const { return field(name).value(); }
Value Context::next(const QString& name) const { return m_engine.next(m_dataSet, name, m_band); }
bool Context::hasNext() const { return m_engine.hasNext(m_dataSet); }
int Context::pageNumber() const { return m_engine.pageNumber(); }
Currency Context::sum(const QString& name) const { return m_engine.sum(name, m_band); }
std::int64_t Context::count(const QString& name) const { return m_engine.count(name, m_band); }

// Evaluates again on each call unless a handler has set a text, so the result can change as the
// sums and the row do.
QString ObjectPrint::text()
{
    return m_text ? *m_text : m_context->m_engine.evaluate(*m_object, *m_context);
}

bool ObjectPrint::tooWide() { return m_context->m_engine.tooWide(text(), m_font, m_box.w); }

// Copies what callbacks may change, object by object and in the band's order, so printOne can use
// the same indexes. Each object points back to this BandPrint, which therefore has to stay in
// place while they are used.
BandPrint::BandPrint(Report& report, const Band& band, Engine& engine)
    : Context(report, band, band.dataSet(), engine), m_height(band.height())
{
    m_objects.resize(band.objects().size());
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        const ReportObject& o = *band.objects()[i];
        ObjectPrint& op = m_objects[i];
        op.m_object = &o;
        op.m_context = this;
        op.m_visible = o.m_visible;
        op.m_box = o.m_box;
        // The report's font steps in for objects that have none of their own, as of this printing.
        op.m_font = o.m_font.value_or(report.font());
    }
}

// Unlike Band::object, an unknown name throws here, so callbacks can use the result directly.
ObjectPrint& BandPrint::object(const QString& name)
{
    for (ObjectPrint& op : m_objects)
        if (op.name() == name)
            return op;
    m_engine.fail(m_band, QStringLiteral("o objeto %1 não existe").arg(name));
}

}  // namespace ctb::report
