#pragma once
// The fiscal-book report window "Relatórios dos Livros Fiscais": one of eighteen
// reports picked in a fixed tree, with its description, options, filters and
// the report grid's header line. The grid shows the report lines (cdsVertical),
// one fixed-width text line per record, which the builders append to.

#include "ClientDataSet.h"
#include "Currency.h"
#include "DataSource.h"
#include "Form.h"
#include "Query.h"
#include "uLFRelatoriosContexto.h"
#include "uLFRelatoriosFiltro.h"

#include <QString>
#include <memory>
#include <vector>

class QGroupBox;
class QRadioButton;
class QTreeWidgetItem;

namespace ctb::ui {
class Button;
class CheckBox;
class CheckListBox;
class ComboBox;
class DateEdit;
class DbEdit;
class DbGrid;
class Edit;
class Label;
class Memo;
class PageControl;
class TabSheet;
class TreeView;
}  // namespace ctb::ui

namespace ctb::fiscal_reports {

// The status line and key while no report is chosen.
inline const char* const SelecioneRelatorio = "<Selecione o Relatório Desejado>";

// One column of the report grid.
struct TColunas {
    bool Visible = false;
    QString DisplayLabel;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

class TfmLFRelatorios64 : public ui::Form {
public:
    TfmLFRelatorios64();
    ~TfmLFRelatorios64() override;

    // The key of the node selected in `arvore`: its caption after those of its
    // ancestors below the root, joined by " > "; empty for the root or nothing.
    QString RetornaRelatorioSelecionado(const ui::TreeView& arvore) const;
    void CarregaDescricaoRelatorio(const QString& relatorio);
    void ConfiguraOpcoesRelatorio(const QString& relatorio);
    void HabilitarFiltrosRelatorio(const QString& relatorio);
    void ConfiguraVisualizacaoDados(const QString& relatorio);
    // Column `indice` (0 to 12) of the report's grid; keeps the key in sRelatorioConfigurado.
    TColunas RetornaConfiguracaoColunasGridDados(const QString& relatorio, int indice);

    // ---- the handlers
    void FormShow();
    void tvRelatoriosChange();
    void deDataDeExit();
    void deDataAteExit();
    void btAddSerieClick();
    void btCFOPClick();
    void ckGravarSaldosTranspSPEDClick();
    void BitBtn1Click();
    void btPesquisarClick();
    void btImprimirClick();
    void btVisualizarClick();
    void btExportarClick();

    // ---- preview and print (uLFRelatorios64Visualizar.cpp)
    // The report lines under the print form's header: an empty kind previews,
    // "Normal" prints after the print dialog, "Rápida" is refused; with the new
    // viewer ticked, the template view when it serves the key. A key without a
    // title does nothing.
    void VisualizarRelatorio(const QString& relatorio, const QDate& dataDe, const QDate& dataAte, const QString& tipo);

    // The window's values for a search.
    ContextoRelatorio Contexto() const;

    // ---- the template view (uLFRelatorios64Fast.cpp)
    // Shows the key's stored template over the statements q1 to q4 (nullptr where
    // the key takes none) through the report data module, made for this preview
    // and freed after it, also after an error. The module's assessment rows are
    // those the last search kept, so every preview of one search shows them.
    void VisualizarRelatorioFast(db::Query* q1, db::Query* q2, db::Query* q3, db::Query* q4,
                                 const QString& relatorio);
    // Keeps a copy of the rows the assessment builders left in the report data
    // module; the end of every search calls it.
    void GuardarDadosApuracao();

    // ---- "&Exportar" (uLFRelatorios64Exportar.cpp)
    // The GIA file of the period.
    void ExportarGIA();

    // ---- the search (uLFRelatorios64Pesquisa.cpp)
    // Runs the selected report's loaders and hands their queries to its builder,
    // which appends to cdsVertical; keeps the template copies of its statements.
    void MontarDadosRelatorio(const FiltroLF& filtro);

    // The template road's statements: copies, with their bound values, of the
    // loader queries of the last search of their keys; never opened here.
    using ConsultasFast = std::vector<std::unique_ptr<db::Query>>;
    ConsultasFast quFastLivroIcmsIpi, quFastLivroPisCofins, quFastLivroSaidaIssqn;
    ConsultasFast quFastApurICMS, quFastApurIPI, quFastApurPisCofins;
    ConsultasFast quFastPorEstado, quFastPorMunicipio, quFastConsolidacao;
    // DIRF's template loaders' own queries.
    std::unique_ptr<db::Query> quFastDIRF, quFastDIRFTotEnt, quFastDIRFTotSai;

    // ---- running totals of the builders (uLFRelatorios64Totais.cpp)
    // DESCRICAO (255), the key as the builder wrote it; TOTAL.
    db::ClientDataSet cdsTmp;
    // With zerar, empties the table first; then adds valor to the key, when it
    // exists, truncated to two places after the addition.
    void TotalizarRegistros(bool zerar, const QString& chave, Currency valor);
    // The key's total truncated to two places; 0 when the key is absent.
    Currency RetornaTotalRegistro(const QString& chave);
    // Appends the key with 0.
    void CriarTotalRegistro(const QString& chave);
    // The code of fiscal values of one entry-register line: "1", "2", "3", " " or "ERRO".
    static QString RetornaCodApuracao(Currency icms, Currency isento, Currency outras, const QString& situacao);

    QString sRelatorioSelecionado = QString::fromUtf8(SelecioneRelatorio);
    QString sRelatorioConfigurado;

    // The report lines: DESCRICAO (999), in the order appended.
    db::ClientDataSet cdsVertical;
    db::DataSource dsDadosRelatorio;
    db::DataSource dsEmpresa;  // the active company, for the first SPED month
    // Opened and closed within one call: the company's header data.
    db::Query quExec;

    // ---- page "Filtro"
    ui::PageControl* pcFiltros;
    ui::TabSheet *tsFiltro, *tsOutrosDados;
    ui::Label *lbDataDe, *lbEmpresaAtiva, *stRelatorio;
    ui::DateEdit *deDataDe, *deDataAte;
    ui::Edit *edNroDctoDe, *edNroDctoAte, *edCodCliForDe, *edCodCliForAte, *edSerie, *edFilial, *edCFOP;
    ui::ComboBox* cbMovimento;
    ui::Button *btAddSerie, *btCFOP;
    QGroupBox* gbConfig;
    ui::CheckListBox* cklsOpcoesRel;
    ui::TreeView* tvRelatorios;
    ui::Memo* meRelatorioDescricao;
    // ---- page "Outros Dados"
    ui::CheckBox* ckGravarSaldosTranspSPED;
    ui::DbEdit *dbMesIniSaldo, *dbAnoIniSaldo;
    ui::Button* BitBtn1;
    ui::CheckBox *ckVisualizadorFAST, *ckSomarICMSUFREM;
    // ---- the grid and the bottom bar
    ui::PageControl* pcDados;
    ui::TabSheet* tsDadosRelatorio;
    ui::DbGrid* dbgdFISRelatorios;
    ui::Button *btPesquisar, *btImprimir, *btVisualizar, *btExportar, *btSair;
    ui::Edit *edLivro, *edPagina;
    QRadioButton *rdbRZ, *rdb03;

private:
    // The copies GuardarDadosApuracao keeps, one per assessment dataset of the module.
    std::vector<std::unique_ptr<db::ClientDataSet>> m_dadosApuracao;

    void CriarControles();
    QWidget* CriarPaginaFiltro();
    QWidget* CriarPaginaOutrosDados();
    void LigarEventos();
    void PintarControles();
    void PeriodoMesInteiro(ui::DateEdit& lido);
    void AdicionaCodigo(ui::Edit& edit, const QString& pergunta, const QString& padrao);
    void NaoDisponivel(const QString& acao) const;
    void CriarTotais();
    void FormClose();
};

// The window in frame::fmLFRelatorios64, created there when it is empty.
ui::Form* InstanciaLFRelatorios64();

}  // namespace ctb::fiscal_reports
