#include "uLFRelatorios64Impressao.h"

#include "DbGrid.h"
#include "PtBr.h"
#include "uLFRelatorios64.h"
#include "uStrToInt.h"

#include "Controls.h"

namespace ctb::fiscal_reports {

namespace {

using report::Unit;

// Font heights in pixels, as the form was designed, in the engine's points.
constexpr double pontos(double pixels) { return pixels * 72.0 / 96.0; }
const QString Courier = QStringLiteral("Courier New");
constexpr double Regua = report::toMm(2, Unit::Pixel96);
constexpr double Largura = 737;

// The blocks of the header, at their design places.
const report::Box CaixaPagina{504, 34, 233, 57};
const report::Box CaixaLegenda{504, 36, 233, 56};
// With a legend it takes the right-hand corner, and the page block stands
// left of it: its design left less its width plus 20.
constexpr double LegendaTopo = 8, LegendaAltura = 76;
constexpr double PaginaComLegenda = 504 - 233 + 20;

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
    r.setPage(report::PageSetup::a4().margins(report::toMm(38, Unit::Pixel96), 5, 5, 10));
    r.setFont({Courier, pontos(7)});

    report::Band& cab = r.pageHeader(121);
    cab.line(QStringLiteral("rldwTopo"), 0, 0, Largura, 0, Regua);
    cab.system(QStringLiteral("rlsiEmissao"), {-1, 11, 75, 12}, report::SystemInfo::DateTime,
               QStringLiteral("dd/mm/yyyy hh:nn:ss"))
        .caption(QStringLiteral("Emissão: "));
    cab.text(QStringLiteral("rllaTitulo"), {136, 10, 538, 16}, QString()).font(Courier, pontos(13)).center().bold();
    cab.text(QStringLiteral("rlmmEmpresa"), {0, 33, 441, 44}, QString()).wrap().font(Courier, pontos(9));
    cab.text(QStringLiteral("rlmmPagina"), CaixaPagina, QString()).wrap().font(Courier, pontos(9));
    cab.text(QStringLiteral("rlmmLegenda"), CaixaLegenda, QString()).wrap().font(Courier, pontos(9));
    cab.line(QStringLiteral("rldwMeio"), 0, 93, Largura, 93, Regua);
    cab.text(QStringLiteral("rllaDESCRICAO"), {2, 102, 732, 12}, QString())
        .font(Courier, pontos(7))
        .bold()
        .onPrint([this](report::ObjectPrint& o) { rllaDESCRICAOBeforePrint(o); });
    cab.line(QStringLiteral("rldwBase"), 0, 113, Largura, 113, Regua);
    cab.beforePrint = [this](report::BandPrint& b) { rlbnCabecalhoBeforePrint(b); };

    // A line wider than the band is cut at its edge, as the paper would.
    report::Section& linhas = r.addSection(QStringLiteral("rlbnDetalhe"), &janela.cdsVertical, 11);
    linhas.detail().field(QStringLiteral("rldbDESCRICAO"), {2, 0, 735, 9}, QStringLiteral("DESCRICAO")).cut();
    r.summary(25);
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
        pagina.setLeft(PaginaComLegenda);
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
