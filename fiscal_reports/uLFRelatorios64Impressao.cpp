#include "uLFRelatorios64Impressao.h"

#include "DbGrid.h"
#include "PtBr.h"
#include "TextWidth.h"
#include "uLFRelatorios64.h"
#include "uLFRelatoriosTexto.h"
#include "uStrToInt.h"

#include "Controls.h"

#include <QRegularExpression>

namespace ctb::fiscal_reports {

namespace {

using report::Unit;

// Font heights in pixels, as the form was designed, in the engine's points.
constexpr double pontos(double pixels) { return pixels * 72.0 / 96.0; }
const QString Courier = QStringLiteral("Courier New");
constexpr double TracoRegua = report::toMm(2, Unit::Pixel96);
constexpr double Largura = 737;

// The blocks of the header, at their design places.
const report::Box CaixaPagina{504, 34, 233, 57};
const report::Box CaixaLegenda{504, 36, 233, 56};
// With a legend it takes the right-hand corner, and the page block stands
// left of it: its design left less its width plus 20.
constexpr double LegendaTopo = 8, LegendaAltura = 76;
constexpr double PaginaComLegenda = 504 - 233 + 20;

// The column header and the report's lines.
const report::Box CaixaTitulo{2, 102, 732, 12};
const report::Box CaixaLinha{2, 0, 735, 9};

// The lines and their column header print at one size, never below this: the
// design's 7 pixels (5.25 points) are too small to read on paper. A whole half
// point, so rich text keeps it as it is.
constexpr double Tamanho = 5.5;

const QString Empresa = QStringLiteral("Empresa       : ");
constexpr int LinhaNome = 38;

}  // namespace

QString TfmLFRelatorios64Impressao::Caption() { return QStringLiteral("Impressão Relatório Livros Fiscais"); }

TfmLFRelatorios64Impressao::TfmLFRelatorios64Impressao(TfmLFRelatorios64& janela)
    : rlImpressaoVertical(QStringLiteral("rlImpressaoVertical")), m_janela(janela)
{
    FormCreate();
    report::Report& r = rlImpressaoVertical;
    r.setTitle(Caption());
    r.setUnit(Unit::Pixel96);
    report::PageSetup pagina = report::PageSetup::a4().margins(report::toMm(38, Unit::Pixel96), 5, 5, 10);
    // A register whose widest line the portrait page does not hold at the
    // lines' size prints landscape, its header stretched to the wider band.
    if (!CabeRetrato())
        pagina.landscape();
    r.setPage(pagina);
    const double mais = pagina.orientation == report::Orientation::Landscape ? r.bandWidth() - Largura : 0;
    m_direita = mais;
    r.setFont({Courier, pontos(7)});

    report::Band& cab = r.pageHeader(121);
    cab.line(QStringLiteral("rldwTopo"), 0, 0, Largura + mais, 0, TracoRegua);
    // As wide as its text, so that no output breaks it inside its frame.
    cab.system(QStringLiteral("rlsiEmissao"), {-1, 11, 120, 12}, report::SystemInfo::DateTime,
               QStringLiteral("dd/mm/yyyy hh:nn:ss"))
        .caption(QStringLiteral("Emissão: "));
    cab.text(QStringLiteral("rllaTitulo"), {136 + mais / 2, 10, 538, 16}, QString())
        .font(Courier, pontos(13))
        .center()
        .bold();
    cab.text(QStringLiteral("rlmmEmpresa"), {0, 33, 441, 44}, QString()).wrap().font(Courier, pontos(9));
    cab.text(QStringLiteral("rlmmPagina"), {CaixaPagina.x + mais, CaixaPagina.y, CaixaPagina.w, CaixaPagina.h},
             QString())
        .wrap()
        .font(Courier, pontos(9));
    cab.text(QStringLiteral("rlmmLegenda"), {CaixaLegenda.x + mais, CaixaLegenda.y, CaixaLegenda.w, CaixaLegenda.h},
             QString())
        .wrap()
        .font(Courier, pontos(9));
    cab.line(QStringLiteral("rldwMeio"), 0, 93, Largura + mais, 93, TracoRegua);
    cab.text(QStringLiteral("rllaDESCRICAO"), {CaixaTitulo.x, CaixaTitulo.y, CaixaTitulo.w + mais, CaixaTitulo.h},
             QString())
        .font(Courier, Tamanho)
        .bold()
        .onPrint([this](report::ObjectPrint& o) { rllaDESCRICAOBeforePrint(o); });
    cab.line(QStringLiteral("rldwBase"), 0, 113, Largura + mais, 113, TracoRegua);
    cab.beforePrint = [this](report::BandPrint& b) { rlbnCabecalhoBeforePrint(b); };

    // The lines and the column header in one size, so the columns stay under
    // their titles; a rule of "-" as long as the band. The builders keep their
    // lines within what the band holds; a line that still passes it is cut
    // there, which the print's checks see.
    report::Section& detalhe = r.addSection(QStringLiteral("rlbnDetalhe"), &janela.cdsVertical, 11);
    const double linha = (CaixaLinha.w + mais) * report::toMm(1, Unit::Pixel96);
    const int reguaCabe = int(linha / report::textWidthMm(QStringLiteral("-"), {Courier, Tamanho}));
    detalhe.detail()
        .field(QStringLiteral("rldbDESCRICAO"), {CaixaLinha.x, CaixaLinha.y, CaixaLinha.w + mais, CaixaLinha.h},
               QStringLiteral("DESCRICAO"))
        .cut()
        .font(Courier, Tamanho)
        .onPrint([reguaCabe](report::ObjectPrint& o) {
            static const QRegularExpression soRegua(QStringLiteral("^-+ *$"));
            if (soRegua.match(o.text()).hasMatch())
                o.setText(QString(reguaCabe, u'-'));
        });
    // A block's heading stays with its first row and a record's lines together.
    detalhe.detail().beforePrint = [](report::BandPrint& b) {
        if (b.value(CampoJunto).asString() == u"S")
            b.keepWithNext();
    };
    // No summary band: the design's empty one started a page of the header
    // alone when the lines ended at a page's foot.
}

bool TfmLFRelatorios64Impressao::CabeRetrato() const
{
    db::ClientDataSet& ds = m_janela.cdsVertical;
    const db::Field& f = ds.fieldByName(QStringLiteral("DESCRICAO"));
    // Courier: the line with the most characters is the widest. A rule (a line
    // of "-" only) is drawn as long as the text's lines and counts in none.
    static const QRegularExpression regua(QStringLiteral("^-*$"));
    QString linha;
    const int n = ds.isActive() ? ds.rowCount() : 0;
    for (int i = 0; i < n; ++i) {
        QString t = ds.rowValue(i, f).asString();
        while (t.endsWith(u' '))
            t.chop(1);
        if (t.size() > linha.size() && !regua.match(t).hasMatch())
            linha = t;
    }
    const QString titulo = m_janela.dbgdFISRelatorios->column(0).title();
    const double mm = report::toMm(1, Unit::Pixel96);
    return report::textWidthMm(linha, {Courier, Tamanho}) <= CaixaLinha.w * mm
           && report::textWidthMm(titulo, {Courier, Tamanho, true}) <= CaixaTitulo.w * mm;
}

void TfmLFRelatorios64Impressao::FormCreate() { iPagina = ug::StrToInt(m_janela.edPagina->text()) - 1; }

QString TfmLFRelatorios64Impressao::TextoEmpresa(const QString& nome, const QString& cnpj, const QString& ie)
{
    const QString n = nome.trimmed();
    QString texto = Empresa + n.left(LinhaNome) + u'\r';
    if (n.size() > LinhaNome)
        texto += QString(Empresa.size(), u' ') + n.mid(LinhaNome, LinhaNome) + u'\r';
    texto += QStringLiteral("CNPJ          : ") + cnpj.trimmed() + u'\r';
    texto += QStringLiteral("Insc. Estadual: ") + ie.trimmed() + u'\r';
    return texto;
}

void TfmLFRelatorios64Impressao::rlbnCabecalhoBeforePrint(report::BandPrint& banda)
{
    banda.object(QStringLiteral("rllaTitulo")).setText(sTitulo.trimmed());

    report::ObjectPrint& legenda = banda.object(QStringLiteral("rlmmLegenda"));
    report::ObjectPrint& pagina = banda.object(QStringLiteral("rlmmPagina"));
    const bool comLegenda = !wsLegenda.trimmed().isEmpty();
    legenda.setVisible(comLegenda);
    if (comLegenda) {
        legenda.setText(wsLegenda);
        legenda.setTop(LegendaTopo);
        legenda.setHeight(LegendaAltura);
        pagina.setLeft(PaginaComLegenda + m_direita);
    }

    banda.object(QStringLiteral("rlmmEmpresa")).setText(TextoEmpresa(sEmpresaNome, sEmpresaCNPJ, sEmpresaIE));

    ++iPagina;
    const int livro = ug::StrToInt(m_janela.edLivro->text().trimmed());
    pagina.setText(QStringLiteral("Período: ") + sPeriodo.trimmed() + u'\r' + QStringLiteral("Livro  : ")
                   + ptbr::formatNumber(std::int64_t(livro), QStringLiteral("000")) + u'\r'
                   + QStringLiteral("Página : ") + ptbr::formatNumber(std::int64_t(iPagina), QStringLiteral("000")));
}

void TfmLFRelatorios64Impressao::rllaDESCRICAOBeforePrint(report::ObjectPrint& rotulo)
{
    rotulo.setText(m_janela.dbgdFISRelatorios->column(0).title());
}

}  // namespace ctb::fiscal_reports
