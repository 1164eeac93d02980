/*
 * Shows a report page by page in a window that can also zoom, print and save. The pages come from
 * a finished document or from a running layout, and laidOut() picks whichever is current, so the
 * drawing code need not care. The layout advances from two sides, a timer in short steps and
 * layOut() when an action needs pages at once. Both finish in endLayout(), which moves the result
 * into m_doc or stores the exception in m_failure. A modal showPreview() keeps its own share of
 * that failure and rethrows it once the window is gone.
 */
#include "Preview.h"

#include "Controls.h"
#include "Guard.h"
#include "Messages.h"
#include "Output.h"
#include "Report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>
#include <vector>

namespace ctb::report {

namespace {
// The order is tied to zoomChosen(): entries 0 and 1 fit the page, and the others are read as a
// number after dropping their last character.
const QStringList ZoomCaptions = {QStringLiteral("Página inteira"), QStringLiteral("Largura da página"),
                                  QStringLiteral("50%"),  QStringLiteral("75%"),  QStringLiteral("100%"),
                                  QStringLiteral("150%"), QStringLiteral("200%")};

// What "Salvar" offers, in the dialog's order. The extension of the chosen name
// picks the writer; the dialog gives a name typed without one the first format's.
struct SaveFormat {
    QString description;
    QStringList extensions;  // the first is the one the dialog filters on
    // Returning false makes saveReport() show its error message.
    bool (*write)(const Document&, const QString&);
};
// Must not be empty, and the order counts: the first entry gives the default extension and is the
// fallback writer.
const std::vector<SaveFormat> SaveFormats = {
    {QStringLiteral("Documento PDF"), {QStringLiteral("pdf")}, savePdf},
    {QStringLiteral("Página da Web"), {QStringLiteral("html"), QStringLiteral("htm")}, saveHtml},
    {QStringLiteral("Formato RichText"), {QStringLiteral("rtf")}, saveRtf},
    {QStringLiteral("Planilha Excel"), {QStringLiteral("xlsx")}, saveSpreadsheet},
    {QStringLiteral("Texto"), {QStringLiteral("txt")},
     [](const Document& d, const QString& p) { return saveText(d, p); }},
};

// "Documento PDF (*.pdf)|*.pdf|..."
QString saveFilter()
{
    QStringList parts;
    // Just the first extension is listed, so "htm" is missing from the filter though
    // saveFormatFor() still accepts it.
    for (const SaveFormat& f : SaveFormats)
        parts << QStringLiteral("%1 (*.%2)").arg(f.description, f.extensions.first())
              << QStringLiteral("*.") + f.extensions.first();
    return parts.join(u'|');
}

// By the extension; one that no format has gets the first format.
const SaveFormat& saveFormatFor(const QString& path)
{
    // The part after the last dot: "a.b.PDF" gives "PDF" and matches "pdf" because case is
    // ignored.
    const QString suffix = QFileInfo(path).suffix();
    for (const SaveFormat& f : SaveFormats)
        for (const QString& e : f.extensions)
            if (suffix.compare(e, Qt::CaseInsensitive) == 0)
                return f;
    return SaveFormats.front();
}
}  // namespace

PreviewWindow::PreviewWindow(Document doc, QWidget* parent)
    : Form(QStringLiteral("fmVisualizadorRelatorio"), parent), m_doc(std::move(doc))
{
    setUp();
}

PreviewWindow::PreviewWindow(std::unique_ptr<Layout> layout, QWidget* parent)
    : Form(QStringLiteral("fmVisualizadorRelatorio"), parent), m_layout(std::move(layout))
{
    // True means the layout has already ended, so no timer is made. From here on, a non-null
    // m_layout implies a non-null m_stepper.
    if (m_layout->layUntil(1)) {
        m_doc = m_layout->take();
        m_layout.reset();
    } else {
        m_stepper = new QTimer(this);
        // Zero makes it fire whenever the event loop has nothing else waiting.
        m_stepper->setInterval(0);
        connect(m_stepper, &QTimer::timeout, this, [this] { ui::guard([this] { layOutStep(); }); });
    }
    setUp();
    if (m_layout) {
        // The rest is laid out once page 1 has been painted (or soon anyway,
        // should the window not be painted).
        m_sheet->installEventFilter(this);
        // With the window as context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(200, this, [this] {
            if (m_layout && !m_stepper->isActive())
                m_stepper->start();
        });
    }
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    // m_layout is tested before m_stepper, which is null when no stepping was needed. The timer
    // can fire only after control returns to the event loop, so this paint goes first.
    if (watched == m_sheet && event->type() == QEvent::Paint && m_layout && !m_stepper->isActive())
        m_stepper->start();
    return Form::eventFilter(watched, event);
}

void PreviewWindow::setUp()
{
    setCaption(QStringLiteral("Visualização - ") + laidOut().title);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    // Buttons join the bar as they are created, so the order of the calls is their order from left
    // to right.
    auto button = [&](ui::Button*& b, const char* name, const QString& caption, const QString& hint) {
        b = new ui::Button(QString::fromLatin1(name), caption, this);
        b->setToolTip(hint);
        b->setAutoDefault(false);
        bar->addWidget(b);
    };
    button(bbPrimeira, "bbPrimeira", QStringLiteral("|<"), QStringLiteral("Primeira página"));
    button(bbAnterior, "bbAnterior", QStringLiteral("<"), QStringLiteral("Página anterior"));
    lbPagina = new ui::Label(QStringLiteral("lbPagina"), QString(), this);
    bar->addWidget(lbPagina);
    button(bbProxima, "bbProxima", QStringLiteral(">"), QStringLiteral("Próxima página"));
    button(bbUltima, "bbUltima", QStringLiteral(">|"), QStringLiteral("Última página"));
    cbZoom = new ui::ComboBox(QStringLiteral("cbZoom"), ui::ComboStyle::DropDownList, this);
    cbZoom->addItems(ZoomCaptions);
    // Entry 4 is "100%", matching the initial m_zoom. It is set before the signal is connected,
    // since the sheet that a zoom change draws on does not exist yet.
    cbZoom->setItemIndex(4);
    bar->addWidget(cbZoom);
    bar->addStretch();
    button(bbImprimir, "bbImprimir", QStringLiteral("&Imprimir"), QStringLiteral("Imprimir o relatório"));
    button(bbSalvar, "bbSalvar", QStringLiteral("&Salvar"), QStringLiteral("Salvar em arquivo"));
    button(bbFechar, "bbFechar", QStringLiteral("&Fechar"), QStringLiteral("Fechar a visualização"));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sbPagina"));
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_sheet = new QLabel;
    m_sheet->setObjectName(QStringLiteral("imPagina"));
    // The scroll area takes ownership of the label, which was made without a parent.
    m_scroll->setWidget(m_sheet);
    layout->addWidget(m_scroll, 1);

    bbPrimeira->OnClick = [this] { showPage(0); };
    bbAnterior->OnClick = [this] { showPage(m_page - 1); };
    bbProxima->OnClick = [this] {
        // A count, not an index: from index 0 the next page needs two pages laid out. If the
        // report ends sooner, showPage() clamps to the last one.
        if (layOut(m_page + 2))
            showPage(m_page + 1);
    };
    bbUltima->OnClick = [this] {
        // The last page is unknown until the layout has ended.
        if (finishLayout())
            showPage(pageCount() - 1);
    };
    bbImprimir->OnClick = [this] { printReport(); };
    bbSalvar->OnClick = [this] { saveReport(); };
    bbFechar->OnClick = [this] { Close(); };
    // Esc leaves the preview as "Fechar" does.
    setKeyPreview(true);
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) {
        if (key == Qt::Key_Escape && shift == Qt::NoModifier) {
            key = 0;
            bbFechar->click();
        }
    };
    // Chosen by the user or set by code alike.
    connect(cbZoom, &QComboBox::currentIndexChanged, this, [this] { ui::guard([this] { zoomChosen(); }); });

    setDefaultCloseAction(ui::CloseAction::Free);
    OnClose = [this](ui::CloseAction&) { notifyClosed(); };
    resize(900, 700);
    // Comes last because it uses the label, buttons and sheet built above.
    showPage(0);
}

// Defined here because the header only forward-declares types held by unique_ptr, and deleting
// them needs their full definitions.
PreviewWindow::~PreviewWindow() = default;

// Made when first asked for: finding the printers takes longer than page 1.
QPrinter& PreviewWindow::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

// Do not keep the reference across a layout step: when the layout ends, its object is destroyed
// and m_doc takes over.
const Document& PreviewWindow::laidOut() const { return m_layout ? m_layout->document() : m_doc; }

const Document& PreviewWindow::document()
{
    finishLayout();
    return m_doc;
}

// No page count exceeds this limit, so the layout runs to its end.
bool PreviewWindow::finishLayout() { return layOut(std::numeric_limits<int>::max()); }

bool PreviewWindow::layOut(int count)
{
    // Tested first because a failure also clears m_layout, which the next test would take for
    // success.
    if (*m_failure)
        return false;
    // True does not promise that many pages: a finished report may have fewer.
    if (!m_layout || pageCount() >= count)
        return true;
    // Override cursors stack, so each needs its restore; catching everything below ensures it is
    // reached.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (m_layout->layUntil(count))
            endLayout();
    } catch (...) {
        endLayout(std::current_exception());
    }
    QApplication::restoreOverrideCursor();
    if (*m_failure) {
        // Closing waits for the event loop, because the calling button handler is still running
        // inside this window.
        QTimer::singleShot(0, this, [this] { Close(); });
        return false;
    }
    updatePosition();
    return true;
}

// The layout has ended: its document becomes the preview's, or, when it failed,
// the pages so far go with it and a report that failed shows nothing more.
void PreviewWindow::endLayout(std::exception_ptr failure)
{
    if (failure)
        *m_failure = failure;
    else
        m_doc = m_layout->take();
    // After take(), which still needs the layout. Clearing it is what makes laidOut() and
    // layoutFinished() switch over.
    m_layout.reset();
    m_stepper->stop();
}

// About 20 ms of layout at a time, so the window keeps painting and answering.
void PreviewWindow::layOutStep()
{
    if (!m_layout)
        return;
    QElapsedTimer clock;
    clock.start();
    try {
        // Each pass asks for one page more than exists, so with 3 pages it asks for 4. The clock
        // is read after the page, so every step makes progress and a slow page may exceed the
        // limit.
        while (!m_layout->layUntil(pageCount() + 1) && clock.elapsed() < 20) {
        }
        // The loop also stops on time, so the end of the layout has to be asked for separately.
        if (m_layout->finished())
            endLayout();
    } catch (...) {
        endLayout(std::current_exception());
        Close();
        // A modal preview raises it to its caller; a modeless one says it here.
        if (!isShownModal())
            ui::guard([this] { std::rethrow_exception(*m_failure); });
        return;
    }
    updatePosition();
}

void PreviewWindow::notifyClosed()
{
    if (m_notified)
        return;
    // Set before the callback runs, so a second call, from OnClose or showPreview(), does nothing.
    m_notified = true;
    // A layout not finished is dropped with the window: nothing waits for it.
    if (m_stepper)
        m_stepper->stop();
    m_layout.reset();
    if (onClosed)
        onClosed();
}

void PreviewWindow::showPage(int index)
{
    // With no pages the inner max keeps the upper bound at 0, as clamp requires. With 3 pages,
    // index 7 becomes 2 and -1 becomes 0.
    m_page = std::clamp(index, 0, std::max(0, pageCount() - 1));
    updatePosition();
    render();
}

// The page shown and the count; while the layout runs the count is the pages so
// far, and the pages after them can be asked for.
void PreviewWindow::updatePosition()
{
    const bool more = m_layout != nullptr;
    lbPagina->setText(QStringLiteral("Página %1 de %2%3")
                          .arg(pageCount() ? m_page + 1 : 0)
                          .arg(pageCount())
                          .arg(more ? QStringLiteral(" (preparando...)") : QString()));
    bbPrimeira->setEnabled(m_page > 0);
    bbAnterior->setEnabled(m_page > 0);
    // While the layout runs these stay enabled even on the last page so far, since clicking them
    // lays out more.
    bbProxima->setEnabled(m_page + 1 < pageCount() || more);
    bbUltima->setEnabled(m_page + 1 < pageCount() || more);
}

void PreviewWindow::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    render();
}

void PreviewWindow::fitWidth()
{
    // Paper width in pixels at 96 per inch: 210 mm is about 794, so a viewport 814 wide, less the
    // 20 kept free, gives a zoom of about 1.0.
    if (pageCount())
        setZoom((m_scroll->viewport()->width() - 20) / (laidOut().pages[m_page].widthMm / 25.4 * 96));
}

void PreviewWindow::fitPage()
{
    if (!pageCount())
        return;
    const Page& p = laidOut().pages[m_page];
    const QSize room = m_scroll->viewport()->size() - QSize(20, 20);
    // The smaller ratio lets both sides fit: A4 in a room of 794 by 500 gives about 1.0 and 0.45,
    // so 0.45 is used.
    setZoom(std::min(room.width() / (p.widthMm / 25.4 * 96), room.height() / (p.heightMm / 25.4 * 96)));
}

void PreviewWindow::zoomChosen()
{
    switch (cbZoom->itemIndex()) {
    case 0: fitPage(); break;
    case 1: fitWidth(); break;
    // "150%" loses its sign and becomes 1.5.
    default: setZoom(cbZoom->text().chopped(1).toDouble() / 100); break;
    }
}

void PreviewWindow::render()
{
    if (!pageCount()) {
        m_sheet->clear();
        return;
    }
    const double ratio = devicePixelRatioF();
    // Drawn at the screen's real pixels: zoom 1.5 on a ratio of 2 gives 288. Setting the ratio on
    // the image then keeps its size on screen while the detail stays sharp.
    QImage image = renderPage(laidOut().pages[m_page], 96 * m_zoom * ratio);
    image.setDevicePixelRatio(ratio);
    m_sheet->setPixmap(QPixmap::fromImage(image));
    // The scroll area leaves its widget's size alone by default, so the label must follow each new
    // image itself.
    m_sheet->resize(m_sheet->sizeHint());
}

QImage PreviewWindow::shownImage() const { return m_sheet->pixmap().toImage(); }

bool PreviewWindow::printReport()
{
    if (!finishLayout())
        return false;
    // Made once, then kept for later prints.
    if (m_textLayout && !m_textDoc)
        m_textDoc = m_textLayout();
    // The command decides the route; without a separate text document, the page's own document is
    // sent as text.
    return m_textCommand.isEmpty() ? print(m_doc, printer())
                                   : printText(m_textDoc ? *m_textDoc : m_doc, printer(), m_textCommand);
}

bool PreviewWindow::saveReport()
{
    if (!finishLayout())
        return false;
    const QString extension = u'.' + SaveFormats.front().extensions.first();
    // A report titled "Vendas" is offered as "Vendas.pdf".
    const auto path = ui::msg::saveFile(
        {QStringLiteral("Salvar relatório"), saveFilter(), m_doc.title + extension, extension});
    if (!path)
        return false;
    if (!saveFormatFor(*path).write(m_doc, *path)) {
        ui::msg::error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(*path));
        return false;
    }
    return true;
}

PreviewWindow* showPreview(PreviewWindow* w, const PreviewOptions& options)
{
    if (!options.caption.isEmpty())
        w->setCaption(options.caption);
    if (options.stayOnTop)
        w->setFormStyle(ui::FormStyle::StayOnTop);
    // Assigned before the window is shown, so a close during the modal run is reported too.
    w->onClosed = options.onClosed;
    if (!options.modal) {
        w->Show();
        return w;
    }
    // Both are taken before the modal run, which may free the window: the pointer then turns null,
    // and the shared failure outlives it.
    const QPointer<PreviewWindow> alive(w);
    const std::shared_ptr<std::exception_ptr> failure = w->m_failure;
    w->ShowModal();
    if (alive)
        alive->notifyClosed();  // also when the loop ended without the close rules
    // Does nothing when the window has already freed itself. The rethrow comes afterwards, so an
    // error does not leave the window behind.
    delete alive.data();
    if (*failure)
        std::rethrow_exception(*failure);
    return nullptr;
}

PreviewWindow* preview(Document doc, const PreviewOptions& options, const QString& textPrintCommand,
                       std::optional<Document> textDoc)
{
    auto* w = new PreviewWindow(std::move(doc));
    w->setTextPrintCommand(textPrintCommand, std::move(textDoc));
    return showPreview(w, options);
}

PreviewWindow* preview(std::unique_ptr<Layout> layout, const PreviewOptions& options,
                       const QString& textPrintCommand, std::function<Document()> textLayout)
{
    // A modal window receives the running layout; a modeless one gets the document already taken
    // from it, so it has no stepping to do.
    auto* w = options.modal ? new PreviewWindow(std::move(layout)) : new PreviewWindow(layout->take());
    w->setTextPrintCommand(textPrintCommand, std::move(textLayout));
    return showPreview(w, options);
}

PreviewWindow* preview(Report& report, const PreviewOptions& options)
{
    return preview(std::make_unique<Layout>(report), options);
}

}  // namespace ctb::report
