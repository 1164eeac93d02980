#include "Preview.h"

#include "Controls.h"
#include "Guard.h"
#include "Messages.h"
#include "Output.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <vector>

namespace ctb::report {

namespace {
const QStringList ZoomCaptions = {QStringLiteral("Página inteira"), QStringLiteral("Largura da página"),
                                  QStringLiteral("50%"),  QStringLiteral("75%"),  QStringLiteral("100%"),
                                  QStringLiteral("150%"), QStringLiteral("200%")};

// What "Salvar" offers, in the dialog's order. The extension of the chosen name
// picks the writer; the dialog gives a name typed without one the first format's.
struct SaveFormat {
    QString description;
    QStringList extensions;  // the first is the one the dialog filters on
    bool (*write)(const Document&, const QString&);
};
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
    for (const SaveFormat& f : SaveFormats)
        parts << QStringLiteral("%1 (*.%2)").arg(f.description, f.extensions.first())
              << QStringLiteral("*.") + f.extensions.first();
    return parts.join(u'|');
}

// By the extension; one that no format has gets the first format.
const SaveFormat& saveFormatFor(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    for (const SaveFormat& f : SaveFormats)
        for (const QString& e : f.extensions)
            if (suffix.compare(e, Qt::CaseInsensitive) == 0)
                return f;
    return SaveFormats.front();
}
}  // namespace

PreviewWindow::PreviewWindow(Document doc, QWidget* parent)
    : Form(QStringLiteral("fmVisualizadorRelatorio"), parent), m_doc(std::move(doc)),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setCaption(QStringLiteral("Visualização - ") + m_doc.title);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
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
    m_scroll->setWidget(m_sheet);
    layout->addWidget(m_scroll, 1);

    bbPrimeira->OnClick = [this] { showPage(0); };
    bbAnterior->OnClick = [this] { showPage(m_page - 1); };
    bbProxima->OnClick = [this] { showPage(m_page + 1); };
    bbUltima->OnClick = [this] { showPage(pageCount() - 1); };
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
    showPage(0);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::notifyClosed()
{
    if (m_notified)
        return;
    m_notified = true;
    if (onClosed)
        onClosed();
}

void PreviewWindow::showPage(int index)
{
    m_page = std::clamp(index, 0, std::max(0, pageCount() - 1));
    lbPagina->setText(QStringLiteral("Página %1 de %2").arg(pageCount() ? m_page + 1 : 0).arg(pageCount()));
    bbPrimeira->setEnabled(m_page > 0);
    bbAnterior->setEnabled(m_page > 0);
    bbProxima->setEnabled(m_page + 1 < pageCount());
    bbUltima->setEnabled(m_page + 1 < pageCount());
    render();
}

void PreviewWindow::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    render();
}

void PreviewWindow::fitWidth()
{
    if (pageCount())
        setZoom((m_scroll->viewport()->width() - 20) / (m_doc.pages[m_page].widthMm / 25.4 * 96));
}

void PreviewWindow::fitPage()
{
    if (!pageCount())
        return;
    const Page& p = m_doc.pages[m_page];
    const QSize room = m_scroll->viewport()->size() - QSize(20, 20);
    setZoom(std::min(room.width() / (p.widthMm / 25.4 * 96), room.height() / (p.heightMm / 25.4 * 96)));
}

void PreviewWindow::zoomChosen()
{
    switch (cbZoom->itemIndex()) {
    case 0: fitPage(); break;
    case 1: fitWidth(); break;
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
    QImage image = renderPage(m_doc.pages[m_page], 96 * m_zoom * ratio);
    image.setDevicePixelRatio(ratio);
    m_sheet->setPixmap(QPixmap::fromImage(image));
    m_sheet->resize(m_sheet->sizeHint());
}

QImage PreviewWindow::shownImage() const { return m_sheet->pixmap().toImage(); }

bool PreviewWindow::printReport()
{
    return m_textCommand.isEmpty() ? print(m_doc, *m_printer)
                                   : printText(m_textDoc ? *m_textDoc : m_doc, *m_printer, m_textCommand);
}

bool PreviewWindow::saveReport()
{
    const QString extension = u'.' + SaveFormats.front().extensions.first();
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

PreviewWindow* preview(Document doc, const PreviewOptions& options, const QString& textPrintCommand,
                       std::optional<Document> textDoc)
{
    auto* w = new PreviewWindow(std::move(doc));
    if (!options.caption.isEmpty())
        w->setCaption(options.caption);
    if (options.stayOnTop)
        w->setFormStyle(ui::FormStyle::StayOnTop);
    w->onClosed = options.onClosed;
    w->setTextPrintCommand(textPrintCommand, std::move(textDoc));
    if (!options.modal) {
        w->Show();
        return w;
    }
    const QPointer<PreviewWindow> alive(w);
    w->ShowModal();
    if (alive)
        alive->notifyClosed();  // also when the loop ended without the close rules
    delete alive.data();
    return nullptr;
}

}  // namespace ctb::report
