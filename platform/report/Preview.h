#pragma once
// The preview window: the pages of a prepared report, with page navigation, zoom,
// print and save to a file in the outputs' formats. Modal or modeless, on top
// when asked; it says when it closes.

#include "Form.h"
#include "PageModel.h"

#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QScrollArea;
class QLabel;

namespace ctb::ui {
class Button;
class ComboBox;
class Label;
}  // namespace ctb::ui

namespace ctb::report {

class PreviewWindow : public ui::Form {
public:
    explicit PreviewWindow(Document doc, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    const Document& document() const { return m_doc; }
    int pageCount() const { return m_doc.pageCount(); }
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
    QPrinter& printer() { return *m_printer; }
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
    // The save dialog; the file's extension chooses the format. False when
    // cancelled or when the file could not be written (said in a message).
    bool saveReport();

    // Runs once, when the window has closed.
    std::function<void()> onClosed;

    ui::Button *bbPrimeira, *bbAnterior, *bbProxima, *bbUltima;
    ui::Button *bbImprimir, *bbSalvar, *bbFechar;
    ui::ComboBox* cbZoom;
    ui::Label* lbPagina;

private:
    friend PreviewWindow* preview(Document doc, const struct PreviewOptions& options, const QString& textPrintCommand,
                                  std::optional<Document> textDoc);
    void notifyClosed();
    void render();
    void zoomChosen();

    Document m_doc;
    int m_page = 0;
    double m_zoom = 1.0;
    bool m_notified = false;
    std::unique_ptr<QPrinter> m_printer;
    QString m_textCommand;
    std::optional<Document> m_textDoc;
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

}  // namespace ctb::report
