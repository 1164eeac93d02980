#pragma once
// The accounting report window "Relatórios Contábeis": one of twelve report
// types, a period, the companies and the account filters; "Pesquisar" brings the
// stored balances up to date, checks the entries and runs the report's generator
// into one of the window's datasets, shown in the grid; "Exportar" writes the
// grid to a spreadsheet; the option boxes are kept in CTBRelCfg.ini.

#include "DataSource.h"
#include "Form.h"
#include "uCTBRelatoriosNovosBalancete.h"
#include "uCTBRelatoriosNovosLinhas.h"
#include "uImprOpcoes.h"
#include "uMeses.h"

#include <QDate>
#include <QString>

class QGroupBox;
class QRadioButton;

namespace ctb::ui {
class Button;
class CheckBox;
class ComboBox;
class DateEdit;
class DbGrid;
class DbText;
class Edit;
class Label;
class PageControl;
class PopupMenu;
class SpinEdit;
class TabSheet;
struct CellStyle;
}  // namespace ctb::ui

namespace ctb::reports {


// The report types, by their index in cbTipoRelatorio.
enum TipoRelatorioNovo {
    trBalancete = 0,
    trBalanceteAcumulativo,
    trBalanco,
    trBalancoComparativo,
    trRazao,
    trDRE,
    trDREComparativo,
    trDREGerencial,
    trDiario,
    trMvtoCentroCusto,
    trPlanoContas,
    trPrevisao,
};
// The report name the search hands to the generators, by type; empty for none.
QString NomeRelatorioNovo(int tipo);

// The options file, in the system folder.
inline const char* const ArquivoOpcoesRelatorios = "CTBRelCfg.ini";

class TfmCTBRelatoriosNovos : public ui::Form {
public:
    TfmCTBRelatoriosNovos();
    ~TfmCTBRelatoriosNovos() override;

    // ---- the handlers
    void cbTipoRelatorioChange();
    void cbPeriodoChange();
    void cbMesChange();
    void cbMesFinalChange();
    void cbPaginaChange();
    void ckEmiteConsolidadosClick();
    void btPesqEmpresaProcClick();
    void btPesqCodResIniClick();
    void btPesqCodResFinClick();
    void btPesqOrdIniClick();
    void btPesqOrdFinClick();
    void btPesquisarClick();
    void btVisualizarClick();
    void btImprimirClick();
    void btExportarClick();
    void ExportarExcel2Click();

    // The options file: written on "Sair", sbSalvarCfg and close; read at show.
    void SalvarConfiguracoes();
    QString ArquivoConfiguracoes() const;

    // What the print forms read of the window, as it stands now.
    OpcoesImpressao OpcoesImpressaoJanela() const;

    // The dataset the report grid shows; null after a type change.
    db::DataSet* DadosGrade() const;

    // The window's period state, set by the search.
    QDate dDataInicial, dDataFinal;
    int iMeses = 0;

    DadosRelatorio dados;
    db::DataSource dsBalancete, dsTmp;
    db::DataSource dsEmpProc;  // the processed company's name

    // ---- tab "Opções"
    ui::PageControl* pcControles;
    ui::TabSheet *tsOpcoes, *tsSelecao, *tsConfig;
    ui::ComboBox *cbOptRelatorio, *cbTipoRelatorio, *cbPeriodo, *cbMes, *cbMesFinal;
    ui::Label *laMes, *laMesFin, *laEmpresa, *LbDataProcessamento, *lblMensDiferenca;
    ui::SpinEdit *rxspExercicio, *rxspLivro, *rxspFolha, *rxspMoeda;
    ui::DateEdit *deDtInicial, *deDtFinal;
    ui::DbText* dbteEmpresaProc;
    ui::Edit* edEmpresaProc;
    ui::Button* btPesqEmpresaProc;
    ui::CheckBox* ckEmiteConsolidados;
    // ---- tab "Seleção"
    ui::ComboBox *cbCodConta, *cbNivel, *cbLancamentos, *cbTipoConta;
    ui::Edit *edCodResumidoIni, *edCodResumidoFin, *edOrdenacaoIni, *edOrdenacaoFin, *edCcusIni, *edCcusFin,
        *edLotesIni, *edLotesFin, *EdExFilhosDe;
    ui::Button *btPesqCodResIni, *btPesqCodResFin, *btPesqOrdIni, *btPesqOrdFin;
    // ---- tab "Configurações"
    ui::CheckBox *ckAtualizaSaldos, *ckDataProc;
    ui::Button* sbSalvarCfg;
    ui::ComboBox *cbPagina, *cbTamFonte, *cbPagIndicador;
    ui::SpinEdit *rxspPagLargura, *rxspPagAltura;
    ui::PageControl* pcOptRelatorios;
    ui::CheckBox *ckImpSldAnteriorBalancete, *ckImpMvtoDebBalancete, *ckImpMvtoCreBalancete,
        *ckImpSldAtualBalancete, *ckIdentaCtaBalancete, *ckIdentaVertCtaBalancete, *ckQuebraDescCtaBalancete,
        *ImpBalanceteComDiferenca, *ImpBalancoColITG1000, *ckBalanceteComOrdeDRE, *ckDetalharCentroCusto;
    ui::CheckBox *ckImpSldAnteriorBalanco, *ckImpMvtoDebBalanco, *ckImpMvtoCreBalanco, *ckImpSldAtualBalanco,
        *ckIdentaCtaBalanco;
    ui::CheckBox *ckComOrdeDRE, *ckLetrasDRE, *ckDREOrdenacao, *ckImpPadraoDRE, *ckIdentaCtaDRE, *ckIdentaVertDRE;
    ui::CheckBox* ckRazaoSimples;
    QRadioButton *CkRazaoNaoAgrupar, *CkRazaoDataContaDoc, *CkRazaoDataConta;
    QRadioButton *CkDiarioNaoAgrupar, *CkDiarioDataContaDoc, *CkDiarioDataConta;
    // ---- the grids and buttons
    ui::PageControl* pcDados;
    ui::TabSheet *tsRegistros, *tsTmp;
    ui::DbGrid *dbgdBalancete, *dbgdTmp;
    ui::PopupMenu* puTmp;
    ui::Button *btPesquisar, *btImprimir, *btVisualizar, *btExportar, *btSair;

private:
    void CriarControles();
    void CriarAbaOpcoes();
    void CriarAbaSelecao();
    void CriarAbaConfiguracoes();
    void LigarEventos();
    void Mostrar();
    void Fechar();

    // Search road.
    // False when the debit/credit check stopped the report.
    bool PesquisarDados();
    void Validacoes();
    void ValidarListaEmpresas();
    void GerarDadosRelatorio(const QString& nomeRelatorio);
    void GerarDadosAnaliticos();
    void FiltrarNiveisBalancoComparativo();
    void AplicarFiltrosIntervalo();
    void HabilitarSaidas(bool on);
    void MostrarNaGrade(db::ClientDataSet* dados);
    void VerificarDadosGrade(const QString& mensagem) const;
    QString PerguntarTipoImpressao() const;
    OpcoesBalancete OpcoesGeradores() const;
    // "Moeda:" as two digits, "00" the company's own.
    QString MoedaJanela() const;

    // Presets.
    void LimparCampos();
    void PintarCaixas(bool exercicioPeriodoMesJanela);
    QString ListaEmpresas() const;

    // Grid painting and the export.
    void PintarGrade(ui::DbGrid& grade, const QString& campoTipo, bool sempre, ui::CellStyle& estilo) const;
    void ExportarDados(ui::DbGrid& grade);
    void CarregarConfiguracoes();
};

extern ui::FormVar<TfmCTBRelatoriosNovos> fmCTBRelatoriosNovos;
ui::Form* InstanciaCTBRelatoriosNovos();

}  // namespace ctb::reports
