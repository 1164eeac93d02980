#pragma once
// The preview window: the pages of a prepared report, with page navigation, zoom,
// print and save to a file in the outputs' formats. Modal or modeless, on top
// when asked; it says when it closes. Given a layout, it shows page 1 as soon as
// it is laid out and lays out the rest in short steps between the window's
// events; printing and saving wait for the whole layout.

#include "Form.h"
#include "PageModel.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QTimer;
class QScrollArea;
class QLabel;

namespace ctb::ui {
class Button;
class ComboBox;
class Label;
}  // namespace ctb::ui

namespace ctb::report {

class Layout;
class Report;

class PreviewWindow : public ui::Form {
public:
    explicit PreviewWindow(Document doc, QWidget* parent = nullptr);
    // Lays out page 1 (a report that cannot run raises ReportError here), then
    // the rest in steps once the window runs.
    explicit PreviewWindow(std::unique_ptr<Layout> layout, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // The whole document: the layout is finished first.
    const Document& document();
    // The pages laid out so far (each final as it stands), and their count:
    // the whole count once layoutFinished().
    const Document& laidOut() const;
    int pageCount() const { return laidOut().pageCount(); }
    bool layoutFinished() const { return !m_layout; }
    // Runs the rest of the layout now; false when it failed (the window then
    // closes and a modal preview() raises the error).
    bool finishLayout();
    int pageIndex() const { return m_page; }  // 0-based
    void showPage(int index);

    // 1.0 shows the paper at its size on a 96-dpi screen.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void fitWidth();
    void fitPage();
    // The page as it is shown.
    QImage shownImage() const;

    // The printer the window prints on (the default printer unless changed).
    QPrinter& printer();
    // The print dialog, then the printer; false when cancelled.
    bool printReport();
    // With a command, "Imprimir" sends the report's text to it (printText)
    // instead of printing graphically; empty: graphically.
    // `text`, when given, is the report laid out for a character printer and is
    // what that print sends instead of the page shown.
    void setTextPrintCommand(const QString& command, std::optional<Document> text = {})
    {
        m_textCommand = command;
        m_textDoc = std::move(text);
    }
    // The same, the text layout made when first printed (after the page's
    // layout has ended, so the two never walk the datasets at once).
    void setTextPrintCommand(const QString& command, std::function<Document()> textLayout)
    {
        m_textCommand = command;
        m_textLayout = std::move(textLayout);
    }
    // The save dialog; the file's extension chooses the format. False when
    // cancelled or when the file could not be written (said in a message).
    bool saveReport();

    // Runs once, when the window has closed.
    std::function<void()> onClosed;

    ui::Button *bbPrimeira, *bbAnterior, *bbProxima, *bbUltima;
    ui::Button *bbImprimir, *bbSalvar, *bbFechar;
    ui::ComboBox* cbZoom;
    ui::Label* lbPagina;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend PreviewWindow* showPreview(PreviewWindow* w, const struct PreviewOptions& options);
    void setUp();
    void notifyClosed();
    void render();
    void zoomChosen();
    void updatePosition();
    // Lays out until the page exists (or the end); false when the layout failed.
    bool layOut(int pages);
    void layOutStep();
    void endLayout(std::exception_ptr failure = nullptr);

    Document m_doc;
    std::unique_ptr<Layout> m_layout;  // while the layout runs
    QTimer* m_stepper = nullptr;
    // Shared, so that a modal preview() still has it when the window freed itself.
    std::shared_ptr<std::exception_ptr> m_failure = std::make_shared<std::exception_ptr>();
    int m_page = 0;
    double m_zoom = 1.0;
    bool m_notified = false;
    std::unique_ptr<QPrinter> m_printer;
    QString m_textCommand;
    std::optional<Document> m_textDoc;
    std::function<Document()> m_textLayout;
    QScrollArea* m_scroll;
    QLabel* m_sheet;
};

struct PreviewOptions {
    bool modal = true;
    bool stayOnTop = false;
    QString caption;                 // the report's title when empty
    std::function<void()> onClosed;  // after the window closed
};

// Modal: runs the window and frees it, returning nullptr. Modeless: shows the
// window, which frees itself when closed, and returns it.
// With a print command, the window's "Imprimir" prints the report's text through
// it (PreviewWindow::setTextPrintCommand).
// `textDoc`: the report laid out for the character printer, when apart.
PreviewWindow* preview(Document doc, const PreviewOptions& options = {}, const QString& textPrintCommand = {},
                       std::optional<Document> textDoc = {});
// The report laid out by the window: modal, page 1 shows as soon as it is laid
// out and the rest follows while the window runs (a layout error raises here,
// also one met after page 1, once the window has closed); nothing else walks
// the report's datasets until it returns. Modeless, the whole report is laid
// out first, since the caller may free it on return.
// `textLayout`: the report laid out for the character printer, when apart,
// made when the preview first prints through the command.
PreviewWindow* preview(std::unique_ptr<Layout> layout, const PreviewOptions& options = {},
                       const QString& textPrintCommand = {}, std::function<Document()> textLayout = {});
PreviewWindow* preview(Report& report, const PreviewOptions& options = {});

}  // namespace ctb::report
