#pragma once
// What the six accounting print forms share: the design paper and margins, the
// page header (company, title, period, emission, book and sheet), the column
// titles between rules, the footer rule with the layout's version label, and the
// settings of the report window applied to all of them (font size of the detail
// fields, page indicator, paper, book and first sheet).
//
// A form is a function that lays out a report on the window's datasets:
//
//   std::unique_ptr<report::Report> FormRazao(DadosRelatorio& dados, const OpcoesImpressao& opcoes)
//   {
//       FormImpressao f({QStringLiteral("RLImpRazao"), TituloRazao, 210, 297, 6, VersaoRazao}, opcoes);
//       auto& s = f.relatorio().addSection(QStringLiteral("rlbDetalhe"), &dados.cdsRazao, 4);
//       f.titulosColunas(f.relatorio().columnHeader(AlturaTitulosColunas), 0, {{"rllbData", "Data", 0, 16}, ...});
//       f.fonteDetalhe(s.detail().field("rldbData", {0, 0, 16, LinhaTextoImpr}, "DATA"));
//       f.rodapePagina();
//       return f.pronto();
//   }
//
// The report's callbacks copy what they read (title, dates, settings): nothing of
// FormImpressao is needed once pronto() handed the report over. They may read the
// OpcoesImpressao given, which the caller keeps alive while the report runs.

#include "Report.h"
#include "uImprOpcoes.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace ctb::reports {

// The layout versions printed at the foot of each page.
inline const QString VersaoRazao = QStringLiteral("(Versão: 160713.14)");
inline const QString VersaoPadrao = QStringLiteral("(Versão: 110713.11)");

// Amounts and sums of the forms.
inline const QString FormatoValorImpr = QStringLiteral("###,###,##0.00");
// The largest amount a form's column holds whole; a larger one prints "não cabe".
inline const QString MaiorValorImpr = QStringLiteral("999.999.999.999,99");
// The width, mm, of a column that holds it at `pontos` (with `sinal`, its minus
// too), bold or regular, as the engine measures it.
double LarguraValorImpr(double pontos, bool sinal = false);

// One line of the text printed to character printers (6 lines per inch). Rules
// stand a whole line away from texts, so that in that text each keeps its own line.
inline constexpr double LinhaTextoImpr = 25.4 / 6;
// One character of that text (10 per inch). Forms whose rows print many columns
// set them on these, so that in the text each value keeps its own place.
inline constexpr double ColunaTextoImpr = 25.4 / 10;
// A box `largura` characters wide from character column `coluna`, a text line high.
inline report::Box CaixaColunas(int coluna, int largura, double topo = 0)
{
    return {coluna * ColunaTextoImpr, topo, largura * ColunaTextoImpr, LinhaTextoImpr};
}
// Sums on that grid. A sum outgrows the entries of its column (a year of a journal
// passes a billion): it is as wide as the largest it can be, "999.999.999.999,99"
// (a column more with its sign), and ends where its column ends, so that it reads
// under it. One that would then come within a blank of what stands before it on a
// line (a caption, another sum and its side letter) goes down to the next line.
inline constexpr int LarguraSomaImpr = 18;
struct SomaImpr {
    int coluna, largura;  // the amount's column on the rows, characters
    bool sinal = false;   // printed with its sign
    int lado = 0;         // characters right after the amount for its side letter
};
// Where a sum prints: its line below the band's first and its characters.
struct LugarSoma {
    int linha, coluna, largura;
    report::Box caixa(double topo = 0) const;
    // Its side letter's box, right after it.
    report::Box caixaLado(double topo = 0) const;
};
// The sums in their order left to right; the first line is free from column `livreDe`.
std::vector<LugarSoma> LugaresSomas(const std::vector<SomaImpr>& somas, int livreDe = 0);
// Lines the sums take.
int LinhasSomas(const std::vector<LugarSoma>& lugares);

// Heights, mm, of the column titles with their rules (titulosColunas; titles on
// `linhas` lines over rows that print on as many) and of the footer's rule with
// the version label (rodape).
inline constexpr double AlturaTitulos(int linhas) { return (linhas + 2) * LinhaTextoImpr; }
inline constexpr double AlturaTitulosColunas = AlturaTitulos(1);
inline constexpr double AlturaRodape = LinhaTextoImpr + 4;

// Names of the shared objects, for the forms' own handlers.
namespace objimpr {
inline const QString Empresa = QStringLiteral("rldbEmpresa");
inline const QString CNPJ = QStringLiteral("rldbCNPJ");
inline const QString Titulo = QStringLiteral("rllbTitulo");
inline const QString Periodo = QStringLiteral("rllbPeriodo");
inline const QString Emissao = QStringLiteral("rlsiEmissao");
inline const QString Livro = QStringLiteral("rllbLivro");
inline const QString NumLivro = QStringLiteral("rllbNumLivro");
inline const QString Indicador = QStringLiteral("rllbPagIndicador");
inline const QString Folha = QStringLiteral("rlsiFolha");
inline const QString Versao = QStringLiteral("rllbVersao");
inline const QString RegraAcima = QStringLiteral("rldrTitulosAcima");  // the rules around column titles
inline const QString RegraAbaixo = QStringLiteral("rldrTitulosAbaixo");
inline const QString RegraRodape = QStringLiteral("rldrRodape");
}  // namespace objimpr

// Font size of the detail fields: "Pequena" 7, "Normal" 8, "Grande" 9, else 8.
double TamanhoFonteImpr(const QString& cbTamFonte);
// Caption of the page indicator: "Nenhum" gives none, any other its trimmed text + ":".
QString LegendaIndicador(const QString& cbPagIndicador);
// The paper the report prints on: "Custom" in the window's millimetres, "A4",
// "Carta" (US Letter), anything else the form's design paper, margins kept.
report::PageSetup PapelImpressao(const OpcoesImpressao& opcoes, const report::PageSetup& desenho);
// An amount's text printed unsigned: every "-" removed.
QString SemSinal(QString texto);
// "Período: dd/mm/yyyy à dd/mm/yyyy".
QString TextoPeriodo(const QDate& inicio, const QDate& fim);

// How a form is designed.
struct DesenhoForm {
    QString nome;    // the report component ("RLImpRazao")
    QString titulo;  // centred, bold, in the page header
    double larguraPapel = 210, alturaPapel = 280;  // mm
    double margemDireita = 5;                      // mm; the other margins are 5 mm
    QString versao = VersaoPadrao;
};

// One column title: object name, caption, left edge and width in mm.
struct TituloColuna {
    QString nome, legenda;
    double x = 0, largura = 0;
    bool direita = false;  // over a right-aligned amount
    int linha = 0;         // over a row's second line: 1
};

class FormImpressao {
public:
    // A report with the design paper (or the window's), its page header and the
    // sheet numbers counted from the window's first sheet.
    FormImpressao(const DesenhoForm& desenho, const OpcoesImpressao& opcoes);
    ~FormImpressao();
    FormImpressao(const FormImpressao&) = delete;
    FormImpressao& operator=(const FormImpressao&) = delete;

    report::Report& relatorio() { return *m_relatorio; }
    const OpcoesImpressao& opcoes() const { return m_opcoes; }
    const DesenhoForm& desenho() const { return m_desenho; }
    // Width inside the margins of the paper printed on.
    double largura() const;
    // The font size of the detail fields, from the window.
    double tamanhoFonte() const { return m_fonte; }

    // The page header band. Its handler fills the period from the window's dates;
    // a form that prints another period gives `periodo`, called at each print of
    // the header with the row at the top of the page (empty result: the
    // design caption "Período:" alone). A form with more to do per page wraps the
    // band's beforePrint, calling the one it found first.
    report::Band& cabecalho();
    void definirPeriodo(std::function<QString(report::BandPrint&)> periodo);

    // Column titles on `banda` between two rules, from `topo`, on as many lines
    // as the titles name; gives the bottom.
    double titulosColunas(report::Band& banda, double topo, const std::vector<TituloColuna>& titulos);
    // A rule and the version label at the right, from `topo` of `banda`; gives the bottom.
    double rodape(report::Band& banda, double topo);
    // The page footer band with the rule and the version label.
    report::Band& rodapePagina();

    // A detail field whose size follows the window's font choice.
    report::ReportObject& fonteDetalhe(report::ReportObject& objeto);
    // A text field of the band's dataset wrapped as the character printer wraps it
    // (on the text printing's character grid), so that "Rápida" prints the
    // preview's pages; its size follows the window's font choice.
    report::ReportObject& textoQuebrado(report::Band& banda, const QString& nome, report::Box caixa,
                                        const QString& campo);
    // An amount field of the band's dataset printed unsigned, right-aligned; on
    // the character grid `largura` characters (ValorNaColuna).
    report::ReportObject& valorSemSinal(report::Band& banda, const QString& nome, report::Box caixa,
                                        const QString& campo, int largura = 0);

    // Hands the laid-out report over.
    std::unique_ptr<report::Report> pronto();

private:
    DesenhoForm m_desenho;
    const OpcoesImpressao& m_opcoes;
    double m_fonte;
    std::unique_ptr<report::Report> m_relatorio;
    std::shared_ptr<std::function<QString(report::BandPrint&)>> m_periodo;
};

// How an amount prints (a field, a sum): unsigned, every "-" removed, when
// asked; one wider than its box, by the engine's measure, or on the character
// grid than `largura` characters (0: off the grid), prints "não cabe" rather
// than lose a digit or run into the next column; given `positivo`, only when
// that is above zero, truncated.
struct RegrasValor {
    int largura = 0;
    bool semSinal = false;
    std::function<Currency(report::ObjectPrint&)> positivo = {};
};
report::ReportObject& ValorNaColuna(report::ReportObject& objeto, RegrasValor regras);
// Removes every "-" from the object's printed text.
void ImprimirSemSinal(report::ReportObject& objeto);

}  // namespace ctb::reports
