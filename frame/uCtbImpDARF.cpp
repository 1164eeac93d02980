/*
 * Lays out both copies of the DARF with one routine, via(), which gets a vertical offset and the
 * names of the labels to place. The value and message labels are placed empty; the band's
 * beforePrint fills them by name from m_captions. Preview() goes through Prepare(), which first
 * copies the first copy's values to the second and then has the engine build the page. The
 * captions therefore have to be written before either call.
 */
#include "uCtbImpDARF.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace ctb::frame {

using report::Band;
using report::Box;

std::unique_ptr<TqrCtbDARF> qrCtbDARF;

QImage LogoDARF()
{
    // A round seal with a star: drawn here, so the form carries no picture file.
    QImage img(280, 274, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size alone has undefined pixels, so the background must be painted
    // before anything is drawn.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centro(140, 137);
    // The pen reaches 7 pixels beyond the radius of 126, so the ring ends 133 from the centre,
    // inside the 137 that half the height allows.
    p.setPen(QPen(Qt::black, 14));
    p.drawEllipse(centro, 126, 126);
    p.setPen(QPen(Qt::black, 4));
    p.drawEllipse(centro, 100, 100);
    QPainterPath estrela;
    // Ten points 36 degrees apart alternate between radius 84 (tips) and 34 (notches). Angles
    // start at -90 because y grows downwards: point 0 is (140, 53), the tip pointing up.
    for (int i = 0; i < 10; ++i) {
        const double raio = i % 2 ? 34 : 84;
        const double angulo = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF ponta(centro.x() + raio * std::cos(angulo), centro.y() + raio * std::sin(angulo));
        if (i == 0)
            estrela.moveTo(ponta);
        else
            estrela.lineTo(ponta);
    }
    estrela.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(estrela);
    return img;
}

namespace {

// The first copy; the second is the same lower down, so that its "11" stands
// at 185.9 mm from the band's top.
constexpr double TopoOnze = 78.4;
// 107.5 mm. The outer frame of the first copy ends at 100.5 mm, so the second one starts clear of
// it at 113.1 and ends at 208.0.
constexpr double DeslocamentoSegundaVia = 185.9 - TopoOnze;

// Tops of the rows of fields 02 to 10 in the right-hand column.
constexpr double TopoLinha[] = {5.6, 13.6, 21.5, 29.4, 37.4, 45.3, 53.3, 61.2, 69.1};
// Slightly more than the 7.9 to 8.0 mm between tops, so neighbouring boxes overlap and leave no
// gap. The last row ends at 77.4, above the "11".
constexpr double AlturaLinha = 8.3;

// Same order as TopoLinha: index 0 belongs to field 02 and index 8 to field 10.
const char* const Legendas[] = {
    "PERÍODO DE APURAÇÃO",
    "NÚMERO DO CPF OU CNPJ",
    "CÓDIGO DA RECEITA",
    "NÚMERO DE REFERÊNCIA",
    "DATA DE VENCIMENTO",
    "VALOR DO PRINCIPAL",
    "VALOR DA MULTA",
    "VALOR DOS JUROS E / OU ENCARGOS DL - 1.025/69",
    "VALOR TOTAL",
};

const char* const Atencao =
    "ATENÇÃO: É vedado o recolhimento de tributos administrados pela Secretaria da Receita Federal do Brasil "
    "cujo valor total seja inferior a R$ 10,00. Ocorrendo tal situação, adicione esse valor ao tributo de mesmo "
    "código de períodos subsequentes, até que o total seja igual ou superior a R$ 10,00.";

// valores is a reference, so the list given must outlive the object; both uses pass a function's
// static list.
struct NomesVia {
    QString sufixo;  // of the objects that only this form names
    QString logo, mensagem;
    const QStringList& valores;  // fields 01 to 10
};

// Every box passes through caixa(), which adds dy, and every fixed object through nome(), which
// adds the suffix. Anything placed without them would land on the first copy or share a name with
// it.
void via(Band& b, double dy, const NomesVia& n)
{
    auto nome = [&](const QString& base) { return base + n.sufixo; };
    auto caixa = [&](double x, double y, double w, double h) { return Box{x, y + dy, w, h}; };

    b.frame(nome(QStringLiteral("qrshMoldura")), caixa(6.6, 5.6, 177.9, 94.9), 0.3);
    b.frame(nome(QStringLiteral("qrshColuna")), caixa(6.6, 5.6, 78.7, 94.9), 0.3);
    b.frame(nome(QStringLiteral("qrshCabecalho")), caixa(6.6, 5.6, 78.7, 28.1));
    b.frame(nome(QStringLiteral("qrshCampo01")), caixa(6.6, 33.1, 78.7, 12.2));
    b.frame(nome(QStringLiteral("qrshMensagem")), caixa(6.6, 45.0, 78.7, 16.5));

    b.image(n.logo, caixa(8.3, 7.3, 13.9, 13.6), LogoDARF());
    b.text(nome(QStringLiteral("qrlaMinisterio")), caixa(23.5, 7.5, 60.5, 3.5), QStringLiteral("MINISTÉRIO DA FAZENDA"))
        .size(7).bold();
    b.text(nome(QStringLiteral("qrlaSecretaria")), caixa(23.5, 11.2, 60.5, 3.0),
           QStringLiteral("SECRETARIA DA RECEITA FEDERAL DO BRASIL"))
        .size(6)
        .bold();
    b.text(nome(QStringLiteral("qrlaDocumento")), caixa(23.5, 14.6, 60.5, 3.0),
           QStringLiteral("Documento de Arrecadação de Receitas Federais"))
        .size(6);
    b.text(nome(QStringLiteral("qrlaDARF")), caixa(23.5, 19.5, 60.5, 8.0), QStringLiteral("DARF")).size(18).bold();

    b.text(nome(QStringLiteral("qrlaNum01")), caixa(7.6, 33.8, 5.0, 3.5), QStringLiteral("01")).size(8).bold();
    b.text(nome(QStringLiteral("qrlaLegenda01")), caixa(12.6, 34.2, 70.0, 3.0), QStringLiteral("NOME / TELEFONE")).size(6);
    b.text(n.valores[0], caixa(8.0, 38.0, 76.0, 7.0), QString()).size(7).wrap();
    b.text(n.mensagem, caixa(8.0, 46.5, 76.0, 14.5), QString()).size(7).wrap();
    b.text(nome(QStringLiteral("qrlaAtencao")), caixa(8.0, 63.0, 76.0, 30.0), QString::fromUtf8(Atencao)).size(6).wrap();

    // One turn draws one field: i = 0 numbers it "02" and takes the value label at index 1,
    // because index 0 is field 01 in the left-hand column.
    for (int i = 0; i < 9; ++i) {
        const double topo = TopoLinha[i];
        const QString numero = QStringLiteral("%1").arg(i + 2, 2, 10, QLatin1Char('0'));
        b.frame(nome(QStringLiteral("qrshLegenda") + numero), caixa(85.0, topo, 47.0, AlturaLinha));
        b.frame(nome(QStringLiteral("qrshValor") + numero), caixa(131.3, topo, 53.3, AlturaLinha));
        b.text(nome(QStringLiteral("qrlaNum") + numero), caixa(86.0, topo + 1.8, 5.0, 4.5), numero).size(9).bold();
        b.text(nome(QStringLiteral("qrlaLegenda") + numero), caixa(91.5, topo + 0.9, 39.5, 6.8),
               QString::fromUtf8(Legendas[i]))
            .size(6)
            .wrap();
        b.text(n.valores[i + 1], caixa(132.5, topo + 2.0, 51.0, 4.5), QString()).size(9).bold().right();
    }

    b.text(nome(QStringLiteral("qrlaNum11")), caixa(85.3, TopoOnze, 6.0, 5.0), QStringLiteral("11"))
        .font(QStringLiteral("Arial"), 12)
        .bold();
    b.text(nome(QStringLiteral("qrlaLegenda11")), caixa(91.6, TopoOnze + 0.6, 92.0, 3.5),
           QStringLiteral("AUTENTICAÇÃO BANCÁRIA (Somente nas 1º e 2º vias)"))
        .font(QStringLiteral("Arial"), 7)
        .bold();
}

// One name for each copy. QuickRepBeforePrint() does not copy messages, so each of the two needs
// its own SetCaption().
const QStringList MensagensVias = {QStringLiteral("qrlaMsg"), QStringLiteral("QRLabel46")};

}  // namespace

// The position is the field number less one; via() and QuickRepBeforePrint() both rely on this
// order.
const QStringList& TqrCtbDARF::RotulosPrimeiraVia()
{
    static const QStringList nomes = {
        QStringLiteral("qrlaNomeFone"),     QStringLiteral("qrlaPeriodoApur"), QStringLiteral("qrlaCPFCNPJ"),
        QStringLiteral("qrlaCodReceita"),   QStringLiteral("qrlaNumReferencia"), QStringLiteral("qrlaDataVcto"),
        QStringLiteral("qrlaVlrPrincipal"), QStringLiteral("qrlaVlrMulta"),    QStringLiteral("qrlaVlrJuros"),
        QStringLiteral("qrlaVlrTotal")};
    return nomes;
}

// Built from the first list by adding "2" (qrlaVlrTotal2), which keeps both lists equal in length
// and order.
const QStringList& TqrCtbDARF::RotulosSegundaVia()
{
    static const QStringList nomes = [] {
        QStringList out;
        for (const QString& n : RotulosPrimeiraVia())
            out << n + QStringLiteral("2");
        return out;
    }();
    return nomes;
}

TqrCtbDARF::TqrCtbDARF() : m_report(QStringLiteral("qrCtbDARF"))
{
    m_report.setTitle(QStringLiteral("DARF"));
    m_report.setPage(report::PageSetup::a4().margins(10, 10, 10, 10));
    m_report.setUnit(report::Unit::Millimetre);
    m_report.setFont({QStringLiteral("Arial"), 8});

    Band& DetailBand1 = m_report.addSection(QStringLiteral("DetailBand1"), nullptr, 215.3).detail();
    via(DetailBand1, 0, {QString(), QStringLiteral("qrimLogo"), MensagensVias[0], RotulosPrimeiraVia()});
    via(DetailBand1, DeslocamentoSegundaVia,
        {QStringLiteral("Via2"), QStringLiteral("QRImage1"), MensagensVias[1], RotulosSegundaVia()});
    // The handler keeps this, which stays valid because the class cannot be copied. A name without
    // a caption yields an empty text, so no label keeps an earlier value.
    DetailBand1.beforePrint = [this](report::BandPrint& bp) {
        for (const QStringList* rotulos : {&RotulosPrimeiraVia(), &RotulosSegundaVia(), &MensagensVias})
            for (const QString& r : *rotulos)
                bp.object(r).setText(m_captions.value(r));
    };
}

TqrCtbDARF::~TqrCtbDARF() = default;

// Whatever was written to the second copy's value labels is overwritten here at each prepare.
void TqrCtbDARF::QuickRepBeforePrint()
{
    const QStringList& primeira = RotulosPrimeiraVia();
    const QStringList& segunda = RotulosSegundaVia();
    for (int i = 0; i < primeira.size(); ++i)
        m_captions.insert(segunda[i], m_captions.value(primeira[i]));
}

report::Document TqrCtbDARF::Prepare()
{
    QuickRepBeforePrint();
    return m_report.prepare();
}

void TqrCtbDARF::Preview()
{
    // Prepared before the earlier window is closed, so that a failure here leaves that window
    // open.
    report::Document doc = Prepare();
    // One DARF preview at a time, showing the latest print.
    if (m_visualizador)
        m_visualizador->Close();
    // On top, as the dialog and the assessment window it is printed from are.
    m_visualizador = report::preview(std::move(doc), {false, true, QString(), {}});
}

}  // namespace ctb::frame
