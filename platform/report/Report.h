#pragma once
// The banded report engine. A print form is written once in C++ with this
// builder: bands (title, page header, column header, sections of detail rows
// bound to datasets with their groups and sub-details, summary, column and page
// footers) holding objects (texts, fields, expressions, memos, sums, page
// numbers, lines, frames, images). prepare() runs it over the data and gives the
// page model that every output draws.
//
//   Report r(QStringLiteral("rlDiario"));
//   r.setPage(PageSetup::custom(210, 280).margins(5, 5, 5, 5));
//   r.pageHeader(12).text("lbTitulo", {0, 0, 200, 5}, "DIÁRIO").center().bold();
//   auto& s = r.addSection("bdDiario", &cdsDiario, 4);
//   s.detail().field("rldbValor", {150, 0, 30, 4}, "VLR_DEB", "###,###,##0.00").right();
//   auto& g = s.addGroup("grDia", "DATA");
//   g.footer(5).sum("lbSomaDia", {150, 0, 30, 4}, "smDia");
//   r.sum("smDia", s.detail(), "VLR_DEB").perGroup(g);
//   Document doc = r.prepare();

#include "PageModel.h"

#include "Currency.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ctb::db {
class DataSet;
class Field;
class Value;
}  // namespace ctb::db

namespace ctb::report {

class Band;
class BandPrint;
class Engine;
class Context;
class Group;
class ObjectPrint;
class Report;
class Section;

// A report that cannot run (a field naming a missing column, an object name a
// callback asks for that the band lacks). The text names report, band and field.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

enum class SystemInfo { PageNumber, Date, Time, DateTime };

// Geometry in the report's unit (millimetres unless the report says otherwise),
// relative to the band's top left corner inside the margins.
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

class ReportObject {
public:
    enum class Kind { Text, Field, Expression, Aggregate, System, Line, Frame, Image };
    using Expression = std::function<db::Value(Context&)>;

    ReportObject(Kind kind, QString name, Box box);
    ~ReportObject();

    Kind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    Box box() const { return m_box; }

    // Chained settings.
    ReportObject& font(const QString& family, double size);
    ReportObject& size(double points);
    ReportObject& bold(bool on = true);
    ReportObject& italic(bool on = true);
    ReportObject& underline(bool on = true);
    ReportObject& right();
    ReportObject& center();
    // Number and date patterns of the pt-BR module ("###,###,##0.00", "%2.2n",
    // "000", "dd/mm/yy").
    ReportObject& format(const QString& pattern);
    // Wraps at the object's width and stretches its band downwards (memos).
    ReportObject& wrap();
    // A wrapping text laid out in character cells of this width and height (in the
    // report's units) as a character printer prints it: as many characters a line as
    // the box has cells, its lines a cell apart, so that the page and its text agree.
    ReportObject& characterCells(double width, double height);
    // One line cut at the object's width, at a word boundary where it can be.
    ReportObject& cut();
    ReportObject& hidden();
    ReportObject& caption(const QString& prefix);  // printed before the value ("Folha: ")
    ReportObject& pen(double mm);
    ReportObject& fill(const QColor& color);
    ReportObject& color(const QColor& color);
    // The dataset a field reads; the band's dataset when not given.
    ReportObject& dataSet(db::DataSet& ds);
    // Runs before each print of the object, after its band's beforePrint.
    ReportObject& onPrint(std::function<void(ObjectPrint&)> handler);

private:
    friend class Band;
    friend class BandPrint;
    friend class Engine;
    Kind m_kind;
    QString m_name;
    Box m_box;
    std::optional<Font> m_font;  // the report's font when not set
    Align m_align = Align::Left;
    bool m_visible = true, m_wrap = false, m_cut = false;
    double m_cellWidth = 0, m_cellHeight = 0;  // characterCells; 0 when the font measures
    QString m_text;     // Text: the text; Field: the field; Aggregate: its name
    QString m_format, m_caption;
    SystemInfo m_info = SystemInfo::PageNumber;
    Expression m_expression;
    db::DataSet* m_dataSet = nullptr;
    double m_pen = 0.2;
    QColor m_color = Qt::black, m_fill;
    std::shared_ptr<const QImage> m_image;
    std::function<void(ObjectPrint&)> m_onPrint;
};

class Band {
public:
    Band(Report& report, BandType type, QString name, double height);
    ~Band();
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandType type() const { return m_type; }
    const QString& name() const { return m_name; }
    double height() const { return m_height; }
    Report& report() const { return m_report; }
    // The rows it prints, for detail and sub-detail bands and their children.
    db::DataSet* dataSet() const { return m_dataSet; }

    ReportObject& text(const QString& name, Box box, const QString& text);
    ReportObject& field(const QString& name, Box box, const QString& fieldName, const QString& format = {});
    // A field that wraps and stretches the band.
    ReportObject& memo(const QString& name, Box box, const QString& fieldName);
    ReportObject& expression(const QString& name, Box box, ReportObject::Expression fn, const QString& format = {});
    // The value of a sum or count of the report (Report::sum, Report::count).
    ReportObject& sum(const QString& name, Box box, const QString& aggregate, const QString& format = {});
    ReportObject& pageNumber(const QString& name, Box box, const QString& format = QStringLiteral("000"));
    ReportObject& system(const QString& name, Box box, SystemInfo info, const QString& format = {});
    ReportObject& line(const QString& name, double x1, double y1, double x2, double y2, double pen = 0.2);
    ReportObject& frame(const QString& name, Box box, double pen = 0.2);
    ReportObject& image(const QString& name, Box box, const QImage& image);

    ReportObject* object(const QString& name) const;
    const std::vector<std::unique_ptr<ReportObject>>& objects() const { return m_objects; }

    // A band printed right after this one each time it prints; its own
    // beforePrint decides, row by row, whether it shows.
    Band& addChild(const QString& name, double height);
    const std::vector<std::unique_ptr<Band>>& children() const { return m_children; }

    // Runs before each print of the band (for data bands: once per row).
    std::function<void(BandPrint&)> beforePrint;

private:
    friend class Engine;
    friend class Group;
    friend class Section;
    friend class Report;
    ReportObject& add(std::unique_ptr<ReportObject> o);
    Report& m_report;
    BandType m_type;
    QString m_name;
    double m_height;
    db::DataSet* m_dataSet = nullptr;
    std::vector<std::unique_ptr<ReportObject>> m_objects;
    std::vector<std::unique_ptr<Band>> m_children;
};

// A group of rows of a section that share a key: the values of some fields
// ("A;B"), or what a function makes of the row.
class Group {
public:
    Group(Section& section, QString name, QString fields, std::function<QString(db::DataSet&)> key);
    const QString& name() const { return m_name; }
    Band& header(double height);
    Band& footer(double height);
    Band* headerBand() const { return m_header.get(); }
    Band* footerBand() const { return m_footer.get(); }
    QString keyOf(db::DataSet& ds) const;

    // The header stays on a page with the group's first row (a header that
    // would end a page moves to the next one with that row) and prints again at
    // the top of every further page the group runs on. Off unless a form asks.
    Group& keepHeaderWithRows(bool on = true);

private:
    friend class Engine;
    friend class Report;
    Section& m_section;
    QString m_name, m_fields;
    std::function<QString(db::DataSet&)> m_key;
    std::unique_ptr<Band> m_header, m_footer;
    bool m_keepHeader = false;
};

// Rows of another dataset printed after each row of the section: those whose
// detail fields equal the master row's fields, or every row when no link is given.
struct SubDetail {
    std::unique_ptr<Band> band;
    QStringList masterFields, detailFields;
};

// A master band bound to a dataset (one print per row), or printed once when it
// has none, with its header and footer, groups and sub-details. Sections print
// one after another.
class Section {
public:
    Section(Report& report, QString name, db::DataSet* ds, double height);
    ~Section();
    const QString& name() const { return m_detail->name(); }
    db::DataSet* dataSet() const { return m_dataSet; }
    Band& detail() { return *m_detail; }

    // Printed once before the rows (and again at the top of each further page
    // when repeated), and once after them; both also when there are no rows.
    Band& header(double height, bool repeatOnNewPage = false);
    Band& footer(double height);
    Band* headerBand() const { return m_header.get(); }
    Band* footerBand() const { return m_footer.get(); }

    Group& addGroup(const QString& name, const QString& fields);
    Group& addGroup(const QString& name, std::function<QString(db::DataSet&)> key);
    const std::vector<std::unique_ptr<Group>>& groups() const { return m_groups; }

    Band& addSubDetail(const QString& name, db::DataSet& ds, double height, const QString& masterFields = {},
                       const QString& detailFields = {});

private:
    friend class Engine;
    friend class Group;
    Report& m_report;
    db::DataSet* m_dataSet;
    std::unique_ptr<Band> m_detail, m_header, m_footer;
    bool m_repeatHeader = false;
    std::vector<std::unique_ptr<Group>> m_groups;
    std::vector<SubDetail> m_subDetails;
};

// A running sum (exact money) or count of the rows a data band prints, started
// again per group, per page, per section, or never (the whole report: read in a
// page footer it is the amount carried from the start of the report).
class Aggregate {
public:
    enum class Kind { Sum, Count };
    enum class Scope { Report, Page, Section, Group };
    Aggregate(QString name, Kind kind, Band& source, QString field, std::function<Currency(Context&)> fn);
    Aggregate& perGroup(Group& g);
    Aggregate& perPage();
    Aggregate& perSection();
    // Rows for which the condition is false are left out.
    Aggregate& where(std::function<bool(Context&)> condition);
    const QString& name() const { return m_name; }

private:
    friend class Engine;
    friend class Report;
    QString m_name;
    Kind m_kind;
    Band& m_source;
    QString m_field;
    std::function<Currency(Context&)> m_fn;
    std::function<bool(Context&)> m_where;
    Scope m_scope = Scope::Report;
    Group* m_group = nullptr;
};

// What expressions, sums and callbacks read while the report runs.
class Context {
public:
    virtual ~Context() = default;
    Report& report() const { return m_report; }
    // The band's dataset (nullptr for bands without one).
    db::DataSet* dataSet() const { return m_dataSet; }
    // A field of the band's dataset; raises ReportError when it has none.
    db::Field& field(const QString& name) const;
    db::Value value(const QString& name) const;
    // The field's value in the row after the current one (null at the last row).
    db::Value next(const QString& name) const;
    bool hasNext() const;
    // Page number as printed (from the first page number the report was given).
    int pageNumber() const;
    Currency sum(const QString& aggregate) const;
    std::int64_t count(const QString& aggregate) const;

protected:
    friend class Engine;
    friend class ObjectPrint;
    Context(Report& report, const Band& band, db::DataSet* ds, Engine& engine)
        : m_report(report), m_band(band), m_dataSet(ds), m_engine(engine)
    {
    }
    Report& m_report;
    const Band& m_band;
    db::DataSet* m_dataSet;
    Engine& m_engine;
};

// One object in one print of its band: changes last for this print only.
class ObjectPrint {
public:
    const QString& name() const { return m_object->name(); }
    bool visible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    // The text as it will print (the value formatted, or what was set).
    QString text();
    void setText(const QString& text) { m_text = text; }
    // Whether that text, in the object's font, is wider than its box, measured
    // as the engine lays it out: printed, it would run past the box.
    bool tooWide();
    Box box() const { return m_box; }
    void setLeft(double x) { m_box.x = x; }
    void setTop(double y) { m_box.y = y; }
    void setWidth(double w) { m_box.w = w; }
    void setHeight(double h) { m_box.h = h; }
    void moveBy(double dx, double dy) { m_box.x += dx, m_box.y += dy; }
    void setBold(bool on) { m_font.bold = on; }
    void setFontSize(double points) { m_font.size = points; }
    Context& context() { return *m_context; }

private:
    friend class BandPrint;
    friend class Engine;
    const ReportObject* m_object = nullptr;
    Context* m_context = nullptr;
    bool m_visible = true;
    std::optional<QString> m_text;
    Box m_box;
    Font m_font;
};

// One print of a band: its objects, height and whether it prints at all.
class BandPrint : public Context {
public:
    const Band& band() const { return m_band; }
    ObjectPrint& object(const QString& name);
    double height() const { return m_height; }
    void setHeight(double h) { m_height = h; }
    bool visible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    // Starts a new page before this band (unless the page holds no band yet).
    void newPage() { m_newPage = true; }
    // This print (a heading row) stays on a page with the band printed after
    // it: when that band starts a new page, this one moves there with it.
    void keepWithNext(bool on = true) { m_keepWithNext = on; }

private:
    friend class Engine;
    BandPrint(Report& report, const Band& band, Engine& engine);
    std::vector<ObjectPrint> m_objects;
    double m_height;
    bool m_visible = true, m_newPage = false, m_keepWithNext = false;
};

class Report {
public:
    explicit Report(QString name);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const QString& name() const { return m_name; }
    QString title() const { return m_title; }
    void setTitle(const QString& t) { m_title = t; }
    const PageSetup& page() const { return m_page; }
    void setPage(const PageSetup& p) { m_page = p; }
    Unit unit() const { return m_unit; }
    void setUnit(Unit u) { m_unit = u; }
    const Font& font() const { return m_font; }
    void setFont(const Font& f) { m_font = f; }
    int firstPageNumber() const { return m_firstPage; }
    void setFirstPageNumber(int n) { m_firstPage = n; }
    // Off: a report whose data bands all have no rows gives no page at all (the
    // statement forms print nothing for an empty statement).
    void setPrintEmpty(bool on) { m_printEmpty = on; }
    bool printEmpty() const { return m_printEmpty; }
    // What date and time objects print; the moment prepare starts unless set.
    void setPrintDateTime(const QDateTime& dt) { m_printTime = dt; }
    // Width inside the margins, in the report's unit.
    double bandWidth() const;

    // The report's bands, made on first use; a height given again replaces it.
    Band& title(double height);
    Band& pageHeader(double height);
    Band& columnHeader(double height);
    Band& summary(double height);
    Band& columnFooter(double height);
    Band& pageFooter(double height);

    Section& addSection(const QString& name, db::DataSet* ds, double detailHeight);
    const std::vector<std::unique_ptr<Section>>& sections() const { return m_sections; }

    // source: the data band whose rows count; field: a column of its dataset.
    Aggregate& sum(const QString& name, Band& source, const QString& field);
    Aggregate& sum(const QString& name, Band& source, std::function<Currency(Context&)> fn);
    Aggregate& count(const QString& name, Band& source);

    // Runs the report over its data (each dataset from its first row, in its
    // current order and filter) and gives its pages.
    Document prepare();

private:
    friend class Engine;
    friend class Band;
    Band& band(std::unique_ptr<Band>& slot, BandType type, const char* name, double height);

    QString m_name, m_title;
    PageSetup m_page;
    Unit m_unit = Unit::Millimetre;
    Font m_font;
    int m_firstPage = 1;
    bool m_printEmpty = true;
    QDateTime m_printTime;
    std::unique_ptr<Band> m_titleBand, m_pageHeader, m_columnHeader, m_summary, m_columnFooter, m_pageFooter;
    std::vector<std::unique_ptr<Section>> m_sections;
    std::vector<std::unique_ptr<Aggregate>> m_aggregates;
};

// A report laid out a few pages at a time, so that a preview can show page 1
// while the rest is laid out. Each page is final once done (its numbers and
// sums are those of a whole layout). The report and its datasets stay as they
// are until the layout ends or is dropped; it runs on the thread that made it.
class Layout {
public:
    explicit Layout(Report& report);
    ~Layout();
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    // Lays out until `pages` pages are done or the report ends; true when it
    // has ended. The first call checks the report (ReportError).
    bool layUntil(int pages);
    bool finished() const;
    // The pages done so far.
    const Document& document() const;
    // The whole document, the layout finished first.
    Document take();

private:
    std::unique_ptr<Engine> m_engine;
};

}  // namespace ctb::report
