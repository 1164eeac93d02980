/*
 * Builds the frame that the accounting print forms share and the rules by which amounts and sums
 * fit their columns. Constructing a form sets the paper, the first sheet number and the page
 * header; the form then adds its own bands, using the helpers for titles, footer and detail
 * fields, and finally takes the report out, which ends the form's use. The period function is
 * shared between the form and the header's print handler, so it can be set after the header is
 * laid out. Sums are placed apart from this, by pure arithmetic on the character grid.
 */
#include "uImprComum.h"

#include "DataSet.h"
#include "TextWidth.h"
#include "Udatamod.h"
#include "uValores.h"

#include <algorithm>
#include <cmath>

namespace ctb::reports {

using namespace ctb::report;
using db::Value;

double TamanhoFonteImpr(const QString& cbTamFonte)
{
    if (cbTamFonte == QStringLiteral("Pequena"))
        return 7;
    if (cbTamFonte == QStringLiteral("Grande"))
        return 9;
    return 8;
}

QString LegendaIndicador(const QString& cbPagIndicador)
{
    if (cbPagIndicador == QStringLiteral("Nenhum"))
        return {};
    return cbPagIndicador.trimmed() + u':';
}

PageSetup PapelImpressao(const OpcoesImpressao& opcoes, const PageSetup& desenho)
{
    // Starting from the design keeps its margins; only width and height are replaced. Objects
    // placed from largura() follow the paper chosen here.
    PageSetup p = desenho;
    if (opcoes.cbPagina == QStringLiteral("Custom"))
        p.widthMm = opcoes.rxspPagLargura, p.heightMm = opcoes.rxspPagAltura;
    else if (opcoes.cbPagina == QStringLiteral("A4"))
        p.widthMm = PageSetup::a4().widthMm, p.heightMm = PageSetup::a4().heightMm;
    else if (opcoes.cbPagina == QStringLiteral("Carta"))
        p.widthMm = PageSetup::letter().widthMm, p.heightMm = PageSetup::letter().heightMm;
    return p;
}

QString SemSinal(QString texto) { return texto.remove(u'-'); }

double LarguraValorImpr(double pontos, bool sinal)
{
    const QString maior = sinal ? u'-' + MaiorValorImpr : MaiorValorImpr;
    double mm = 0;
    // Measured in both weights because the same column may print regular on one row and bold on
    // another.
    for (const bool negrito : {false, true})
        mm = std::max(mm, textWidthMm(maior, Font{QStringLiteral("Arial"), pontos, negrito}));
    // A hair more, so that the figure never touches what stands beside it.
    return std::ceil((mm + 0.3) * 10) / 10;
}

QString TextoPeriodo(const QDate& inicio, const QDate& fim)
{
    return QStringLiteral("Período: ") + inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
           fim.toString(QStringLiteral("dd/MM/yyyy"));
}

ReportObject& ValorNaColuna(ReportObject& objeto, RegrasValor regras)
{
    // The rules move into the handler, which runs at each print, long after this call has
    // returned.
    objeto.onPrint([regras = std::move(regras)](ObjectPrint& p) {
        // Truncated first, so 0.009 is not above zero and the object stays hidden.
        if (regras.positivo)
            p.setVisible(ug::Trunc2Casas(regras.positivo(p)) > Currency());
        if (regras.semSinal)
            p.setText(SemSinal(p.text()));
        // With `largura` 0 only the engine's measure decides.
        if ((regras.largura > 0 && p.text().size() > regras.largura) || p.tooWide())
            p.setText(QStringLiteral("não cabe"));
    });
    return objeto;
}

void ImprimirSemSinal(ReportObject& objeto) { ValorNaColuna(objeto, {.semSinal = true}); }

report::Box LugarSoma::caixa(double topo) const
{
    return CaixaColunas(coluna, largura, topo + linha * LinhaTextoImpr);
}

report::Box LugarSoma::caixaLado(double topo) const
{
    return CaixaColunas(coluna + largura, 1, topo + linha * LinhaTextoImpr);
}

std::vector<LugarSoma> LugaresSomas(const std::vector<SomaImpr>& somas, int livreDe)
{
    std::vector<int> livre{livreDe};  // per line, the first column a sum may start at
    std::vector<LugarSoma> lugares;
    for (const SomaImpr& s : somas) {
        const int largura = LarguraSomaImpr + (s.sinal ? 1 : 0);
        // Near the margin it starts there and reaches past its column's end.
        const int de = std::max(0, s.coluna + s.largura - largura);
        std::size_t linha = 0;
        while (linha < livre.size() && de < livre[linha])
            ++linha;
        // Only the first line holds the caption that `livreDe` leaves room for; an added line is
        // free from the margin.
        if (linha == livre.size())
            livre.push_back(0);
        // The last 1 is the blank kept before the next sum on this line.
        livre[linha] = de + largura + s.lado + 1;
        lugares.push_back({int(linha), de, largura});
    }
    return lugares;
}

int LinhasSomas(const std::vector<LugarSoma>& lugares)
{
    // The highest line counts, not the last sum's, since a later sum can return to the first line.
    // No sums give 0.
    int linhas = 0;
    for (const LugarSoma& l : lugares)
        linhas = std::max(linhas, l.linha + 1);
    return linhas;
}

namespace {
// The header's lines, mm from the band's top: a text line of the character
// printers each, so that the text printing keeps them apart.
constexpr double LinhaEmpresa = 0, LinhaCNPJ = LinhaTextoImpr, LinhaTitulo = 2 * LinhaTextoImpr,
                 LinhaPeriodo = 3 * LinhaTextoImpr;
constexpr double AlturaCabecalho = 4 * LinhaTextoImpr;
// A little under the 4.23 mm of a text line, so that a box this high ends before the next line
// begins.
constexpr double AlturaTexto = 4;
}  // namespace

// The options are kept by reference and must outlive the form. The title with its currency is
// written back to the form's own design, so desenho() gives the title as printed.
FormImpressao::FormImpressao(const DesenhoForm& desenho, const OpcoesImpressao& opcoes)
    : m_desenho(desenho), m_opcoes(opcoes), m_fonte(TamanhoFonteImpr(opcoes.cbTamFonte)),
      m_relatorio(std::make_unique<Report>(desenho.nome)),
      m_periodo(std::make_shared<std::function<QString(BandPrint&)>>())
{
    // A statement in another currency says which after its title.
    m_desenho.titulo = m_desenho.titulo.trimmed() + TextoMoeda(opcoes.moeda);
    Report& r = *m_relatorio;
    r.setTitle(m_desenho.titulo);
    r.setFont(Font{QStringLiteral("Arial"), 8});
    const PageSetup papel =
        PageSetup::custom(desenho.larguraPapel, desenho.alturaPapel).margins(5, 5, desenho.margemDireita, 5);
    // Set before largura() is read below, because the header's positions are worked out from the
    // width of the paper in force.
    r.setPage(PapelImpressao(opcoes, papel));
    // The sheet typed in the window is the first page's; each header after it one more.
    r.setFirstPageNumber(opcoes.rxspFolha);

    ug::dmGlobal->AbreEmpProc();
    // The company fields are bound to this global query, not to the datasets the form prints.
    db::DataSet& empresa = ug::dmGlobal->quEmpProc;
    const double w = largura();
    Band& b = r.pageHeader(AlturaCabecalho);
    b.field(objimpr::Empresa, {0, LinhaEmpresa, w * 0.6, AlturaTexto}, QStringLiteral("PAEMPRAZAO"))
        .dataSet(empresa)
        .bold();
    b.field(objimpr::CNPJ, {0, LinhaCNPJ, w * 0.6, AlturaTexto}, QStringLiteral("PAEMPCNPJ")).dataSet(empresa);
    b.text(objimpr::Titulo, {0, LinhaTitulo, w, AlturaTexto + 0.5}, m_desenho.titulo).center().bold().size(10);
    b.text(objimpr::Periodo, {0, LinhaPeriodo, w * 0.6, AlturaTexto}, QStringLiteral("Período:"));
    b.system(objimpr::Emissao, {w - 60, LinhaPeriodo, 60, AlturaTexto}, SystemInfo::DateTime,
             QStringLiteral("dd/mm/yyyy hh:mm"))
        .caption(QStringLiteral("Emissão: "))
        .right();
    // "Livro:" and the indicator in one column, their numbers right-aligned after it.
    const double rotulo = w - 36, numero = w - 12;
    // The caption ends where its number starts: on a width of 200 mm it runs from 164 to 188 and
    // the number from 188 to the margin.
    b.text(objimpr::Livro, {rotulo, LinhaEmpresa, 24, AlturaTexto}, QStringLiteral("Livro:"));
    const int livro = opcoes.rxspLivro;
    b.expression(objimpr::NumLivro, {numero, LinhaEmpresa, 12, AlturaTexto},
                 [livro](Context&) { return Value(qint64(livro)); }, QStringLiteral("000"))
        .right();
    b.text(objimpr::Indicador, {rotulo, LinhaCNPJ, 24, AlturaTexto}, LegendaIndicador(opcoes.cbPagIndicador));
    b.pageNumber(objimpr::Folha, {numero, LinhaCNPJ, 12, AlturaTexto}, QStringLiteral("000")).right();

    const QDate inicio = opcoes.dDataInicial, fim = opcoes.dDataFinal;
    // The handler holds the shared pointer, not the function as it is now: a period defined later
    // still takes effect, and it stays alive after the form is gone. A form that replaces this
    // handler without calling it leaves the bare caption in the header.
    b.beforePrint = [periodo = m_periodo, inicio, fim](BandPrint& p) {
        if (*periodo) {
            const QString texto = (*periodo)(p);
            p.object(objimpr::Periodo).setText(texto.isEmpty() ? QStringLiteral("Período:") : texto);
        } else {
            p.object(objimpr::Periodo).setText(TextoPeriodo(inicio, fim));
        }
    };
}

FormImpressao::~FormImpressao() = default;

double FormImpressao::largura() const { return m_relatorio->bandWidth(); }

Band& FormImpressao::cabecalho() { return m_relatorio->pageHeader(AlturaCabecalho); }

// Replaces what the header's handler reads; an empty function brings back the window's dates.
void FormImpressao::definirPeriodo(std::function<QString(BandPrint&)> periodo) { *m_periodo = std::move(periodo); }

// For one line of titles from 0, the rules stand at 0 and 8.47 mm, the titles at 4.23, and the
// result is 12.7: a blank line follows the lower rule. The band needs AlturaTitulos of the same
// number of lines.
double FormImpressao::titulosColunas(Band& banda, double topo, const std::vector<TituloColuna>& titulos)
{
    const double w = largura();
    // The highest line named sets the height, so a single title with `linha` 1 makes room for two
    // lines.
    int linhas = 1;
    for (const TituloColuna& t : titulos)
        linhas = std::max(linhas, t.linha + 1);
    const double texto = topo + LinhaTextoImpr, baixo = texto + linhas * LinhaTextoImpr;
    banda.line(objimpr::RegraAcima, 0, topo, w, topo);
    for (const TituloColuna& t : titulos) {
        ReportObject& o =
            banda.text(t.nome, {t.x, texto + t.linha * LinhaTextoImpr, t.largura, AlturaTexto}, t.legenda).bold();
        if (t.direita)
            o.right();
    }
    banda.line(objimpr::RegraAbaixo, 0, baixo, w, baixo);
    return topo + AlturaTitulos(linhas);
}

double FormImpressao::rodape(Band& banda, double topo)
{
    const double w = largura();
    banda.line(objimpr::RegraRodape, 0, topo, w, topo);
    // One line below the rule, so the label ends exactly at AlturaRodape: 4.23 mm plus its own 4.
    banda.text(objimpr::Versao, {w - 50, topo + LinhaTextoImpr, 50, AlturaTexto}, m_desenho.versao).right().size(6);
    return topo + AlturaRodape;
}

Band& FormImpressao::rodapePagina()
{
    Band& b = m_relatorio->pageFooter(AlturaRodape);
    rodape(b, 0);
    return b;
}

ReportObject& FormImpressao::fonteDetalhe(ReportObject& objeto) { return objeto.size(m_fonte); }

ReportObject& FormImpressao::textoQuebrado(Band& banda, const QString& nome, Box caixa, const QString& campo)
{
    // The cells are fixed by the grid, so the window's font choice changes the size of the letters
    // but not where the lines break. GradeTexto::acomodar counts an account's lines on the same
    // cells.
    return fonteDetalhe(banda.memo(nome, caixa, campo)).characterCells(ColunaTextoImpr, LinhaTextoImpr);
}

ReportObject& FormImpressao::valorSemSinal(Band& banda, const QString& nome, Box caixa, const QString& campo,
                                           int largura)
{
    return ValorNaColuna(fonteDetalhe(banda.field(nome, caixa, campo, FormatoValorImpr).right()),
                         {.largura = largura, .semSinal = true});
}

// The form is left without a report: call this last and once, as relatorio(), largura() and the
// layout helpers need it, and a second call gives null.
std::unique_ptr<Report> FormImpressao::pronto() { return std::move(m_relatorio); }

}  // namespace ctb::reports
