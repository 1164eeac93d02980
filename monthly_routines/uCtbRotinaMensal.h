#pragma once
// The month-end window "Rotinas Contábeis": one tab per routine that turns the
// month's books, cash, billing, titles and text files into journal entries,
// closes result accounts, deletes and apportions entries and exports them.
// "&Pesquisar" and "&Executar" hand the active tab's fields to its routine
// through two tables; "&Imprimir" lists the last search.

#include "ClientDataSet.h"
#include "Currency.h"
#include "DataSource.h"
#include "Form.h"
#include "ListReport.h"
#include "Query.h"
#include "Report.h"
#include "uCtbRotinaMensalLancamento.h"

#include <QDate>
#include <functional>
#include <memory>
#include <optional>

class QGroupBox;
class QProgressBar;
class QRadioButton;

namespace ctb::ui {
class Button;
class CheckBox;
class ComboBox;
class CurrencyEdit;
class DateEdit;
class DbGrid;
class Edit;
class Label;
class MaskEdit;
class PageControl;
class RadioGroup;
class TabSheet;
}  // namespace ctb::ui

namespace ctb::monthly_routines {

class TfmCtbRotinaMensal;
using Janela = TfmCtbRotinaMensal;

// The searches behind "&Pesquisar", in the order the tabs are tested. Each
// routine fills its own row; a row still empty tells the user so.
struct TabelaPesquisar {
    // Dates, accounts, "Sim"/"Não", origin branch, document.
    std::function<void(Janela&, const QString& dataIni, const QString& dataFim, const QString& contaIni,
                       const QString& contaFim, const QString& contaBanco, const QString& filialOrigem,
                       const QString& documento)>
        PesquisarCxMovimento;
    std::function<void(Janela&, const QString& mesAno, int dre)> PesquisarCtbSaldos;
    std::function<void(Janela&, const QString& lctoIni, const QString& lctoFim, const QString& inclusaoIni,
                       const QString& inclusaoFim, const QString& lote)>
        PesquisarCtbMovimento;
    std::function<void(Janela&, const QString& inicio, const QString& fim, const QString& contaIni,
                       const QString& contaFim, const QString& docIni, const QString& docFim, int tipoImpostos)>
        PesquisarLFMovimento;
    std::function<void(Janela&, const QString& inicio, const QString& fim, const QString& contaIni,
                       const QString& contaFim, int tipo)>
        PesquisarFatMovimento;
    std::function<void(Janela&, const QString& loteOrigem, const QString& filialOrigem)> PesquisarRatDespesa;
    std::function<void(Janela&, const QString& inicio, const QString& fim, const QString& local,
                       const QString& lote)>
        PesquisarDctosPagarReceber;
    std::function<void(Janela&, const QString& inicio, const QString& fim, const QString& local)>
        PesquisarLivroDetalhado;
};

// The routines behind "&Executar", in the same order.
struct TabelaExecutar {
    std::function<void(Janela&, const QString& dataIni, const QString& dataFim, const QString& contaIni,
                       const QString& contaFim, const QString& loteDestino, const QString& contaBanco,
                       const QString& filialOrigem, bool dobrar, bool complementar, const QString& filialDestino,
                       const QString& documento)>
        ImportarCxMovimento;
    std::function<void(Janela&, const QString& lote, const QString& mesAno, const QString& historico, int dre)>
        TransferirCtbSaldos;
    std::function<void(Janela&, const QString& lctoIni, const QString& lctoFim, const QString& inclusaoIni,
                       const QString& inclusaoFim, const QString& lote)>
        ExclusaoCtbMovimento;
    std::function<void(Janela&, const QString& inicio, const QString& fim, const QString& contaIni,
                       const QString& contaFim, const QString& docIni, const QString& docFim,
                       const QString& loteDestino, int tipoImpostos)>
        ImportarLFMovimento;
    std::function<void(Janela&, const QString& inicio, const QString& fim, const QString& contaIni,
                       const QString& contaFim, const QString& lote, int tipo)>
        ImportarFatMovimento;
    std::function<void(Janela&, const QString& arquivo, const QString& lote, bool validarContas)> ImportarCtbTexto;
    std::function<void(Janela&)> ImportaArquivoDominio;
    std::function<void(Janela&, db::Query& pesquisa, const QString& loteDestino, const QString& filialDestino,
                       Currency percentual, std::optional<QDate> data)>
        RatearDespesa;
    std::function<void(Janela&, const QString& inicio, const QString& fim, const QString& local,
                       const QString& lote)>
        ImportarCtbPagarReceber;
    std::function<void(Janela&, const QString& inicio, const QString& fim, const QString& local, const QString& lote,
                       const QString& localDestino, bool validarContas)>
        ImportarLivroDetalhado;
};

// The export layouts that write their files elsewhere: (first day, last day,
// lot text, branch text). A row still empty tells the user so.
struct TabelaExportar {
    using Rotina = std::function<void(Janela&, const QDate& inicio, const QDate& fim, const QString& lote,
                                      const QString& filial)>;
    Rotina ExportaCTB_Layout02_Dominio, ExportaCTB_Layout04_CMilenium, ExportaCTB_Layout09_Contimatic,
        ExportaCTB_Layout10_Telecont;
};

class TfmCtbRotinaMensal : public ui::Form {
public:
    TfmCtbRotinaMensal();
    ~TfmCtbRotinaMensal() override;

    TabelaPesquisar rotinasPesquisar;
    TabelaExecutar rotinasExecutar;
    TabelaExportar rotinasExportar;
    // Saves the text import's column layout; the window calls it when it closes.
    std::function<void(Janela&)> SalvarLayoutImportacaoTexto;

    // A date as the routines receive it ("dd/mm/yy", "dd/mm/yyyy"; the empty mask
    // "  /  /  " and anything that is no date give nothing).
    static std::optional<QDate> DataDoTexto(const QString& texto);

    // Detaches the result grids of tabs 0 to 4 and 6 from dsPesquisa: a search
    // attaches its own tab's grid after opening quPesquisa.
    void LimpaDbgrids();

    // The list of page `pagina`'s last search; pages past 3 list nothing.
    report::ListReport RelatorioRotinaContabil(int pagina);
    // Previews it, or prints it through the print dialog.
    void ImprimirRotinaContabil(bool visualizar, int pagina);

    // The report of the records an import found without an accounting link.
    std::unique_ptr<report::Report> frxContasSemVinculo();

    // The routines' postings (uCtbRotinaMensalLancamento.h) with the arguments the
    // routines pass; none commits.
    static SequenciasPar LancamentoContabil(int contaDebito, int contaCredito, int lote, int empresa,
                                     const QString& historicoDebito, const QString& historicoCredito,
                                     const QString& documento, const QDate& data, Currency valor, int vinculoNumero,
                                     const QString& vinculoTexto, bool validar, const QString& origem);
    static int InserirCtbLancamentoCPCR(int conta, int lote, const QString& historico, Currency debito, Currency credito,
                                 const QDate& data, const QString& documento, const QString& local,
                                 const QString& emitente, const QString& sequenciaTitulo, const QString& tipo,
                                 bool fimDeMes, int contraPartida, int contraPartidaSequencia, int empresa,
                                 int historicoCodigo, int centroCusto);
    static int VerificaLctoCPCR(const QString& emitente, const QString& documento, const QString& local,
                         const QString& sequenciaTitulo, const QString& tipo, const QString& historico,
                         Currency credito, Currency debito);

    ui::PageControl* pcRotinas;
    ui::TabSheet *tsTransf, *tsExclusaoLote, *tsImportacaoFluxo, *tsImportacaoLFiscal, *tsImportacaoFaturamento,
        *tsCtbImportarTXT, *tsRateioDespesas, *tsCtbImportarPagarReceber, *tsCtbExportarTXT, *TsLivroDetalhado;
    ui::PageControl* pgcTipoArquivoTexto;
    ui::TabSheet *tsGeral, *tsDominio;

    // Tab 0: balance transfer.
    ui::MaskEdit* mdTraDataInicio;
    ui::ComboBox* cbTraDRE;
    ui::Edit *edTraLote, *edHistorico;
    ui::Button* sbTraPesqLote;
    // Tab 1: deletion by lot and dates.
    ui::Edit* edExcLote;
    ui::DateEdit *mdExcIncDataIni, *mdExcIncDataFim, *mdExcLctoDataIni, *mdExcLctoDataFim;
    ui::Button* sbExcPesqLote;
    QProgressBar* PbExclusao;
    // Tab 2: cash flow.
    ui::Edit *edImContaInicio, *edImContaFinal, *edImpLocalDest, *edCxFilialOrigem, *edCxFilialDestino, *EdDocFluxo;
    ui::DateEdit *mdImDataIni, *mdImDataFim;
    ui::ComboBox *cbContaBanco, *cbCxHistorico;
    ui::CheckBox* ckCxDobra;
    ui::CheckBox *ckCXAgrupaDoc, *ckSemCP, *ckCXSaldoConta;
    ui::ComboBox* cbCxConta;
    ui::Button *sbIMPesqDest, *sbIMPesqCtaFluxo;
    ui::Label* Label13;
    // Tab 3: fiscal book.
    ui::Edit *edLFContaInicial, *edLFContaFinal, *edLFDocIni, *edLFDocFim, *edLFLoteDestino;
    ui::DateEdit *mdLFInicio, *mdLFFinal;
    ui::ComboBox* cbTipoImpostos;
    ui::Button *sbLFPesqDest, *sbLFPesqCta;
    ui::Edit *edLFFilial, *edLFFilialDestino, *edExcetoSeries;
    ui::ComboBox *cbLFMovimento, *cbLFConta;
    ui::CheckBox *ckLFContasOperacao, *ckLFExcetoCancelado, *ckExcetoItemSemCtaContab;
    ui::CheckBox* ckInverterLcto;  // kept hidden and unchecked: swaps both accounts of every row
    // Tab 4: billing.
    ui::Edit *edFatCtaCtbInicial, *edFatCtaCtbFinal, *edFatLote;
    ui::DateEdit *mdFatInicial, *mdFatFinal;
    ui::RadioGroup* rgFatTipo;
    ui::Button *sbFatPesqLote, *sbFatPesqCtaCtb;
    ui::CheckBox* ckFatExcetoCancelado;
    // Tab 5: text files.
    ui::Edit* edTxtLote;
    ui::Button* sbTxtLote;
    // Tab 6: apportionment.
    ui::Edit *edRatLoteOrigem, *edRatLoteDestino, *edRatFilialOrigem, *edRatFilialDestino;
    ui::CurrencyEdit* edRatPercentual;
    ui::DateEdit* edRatData;
    // Tab 7: payables and receivables.
    ui::DateEdit *mddCTOInicial, *mddCTOFinal;
    ui::Edit *edDctoLocal, *edDctoLote;
    ui::Button* SpeedButton2;
    ui::RadioGroup* rgDctoTipo;   // "Pagar" 0, "Receber" 1
    ui::CheckBox* ckSelDctos;     // "Documentos s/ Retenção"
    // Tab 9: detailed fiscal book.
    ui::DateEdit *DeDataIniDet, *DeDataFimDet;
    ui::Edit *edLocalDet, *EdLocalDestinoDet, *EdLoteDet;
    ui::CheckBox* chkValidarContas;
    ui::Edit *EdDocLivroDet, *edOpDet;
    ui::ComboBox* EdTipoMovDet;  // 0 "Entrada", 1 "Saída", 2 "Ambos"
    ui::Button* btPesqLFConversao;
    ui::Label *LbLote, *LbTotal;
    // Tab 8: entry export.
    ui::Edit *edExpFilial, *edExpLote;
    ui::DateEdit *mdEXPDataINI, *mdEXPDataFIN;
    QGroupBox* grOpLayout;
    QRadioButton *opLayout01, *opLayout02, *opLayout03, *opLayout04, *opLayout05, *opLayout06, *opLayout07,
        *opLayout08, *opLayout09, *opLayout10;
    ui::CheckBox* ckExcluirImpostoLayout4;
    ui::Button* btnExpTXT;
    ui::Label* lbMensagem;

    // The export layouts written here, each (first day, last day, lot text, branch text).
    void ExportaCTB_Layout01(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial);
    void ExportaCTB_Layout03_SCI(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial);
    void ExportaCTB_Layout05_Questor(const QDate& inicio, const QDate& fim, const QString& lote,
                                     const QString& filial);
    void ExportaCTB_Layout06(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial);
    void ExportaCTB_Layout07(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial);

    ui::DbGrid *dbgdTraContas, *dbgdExcRegEnc, *dbgdImpFluxo, *dbgdLFRegEnc, *dbgdFatRegEnc, *dbgdTxtPesquisa,
        *dbgdRatOrigem, *dbgdCtbImpCPCR, *DbgdLivroDet;
    ui::Button *bbPesquisar, *bbExecutar, *bbRelatorio, *bbSair;

    // The window's one result set, on the shared transaction.
    db::Query quPesquisa;
    db::DataSource dsPesquisa;
    // The detailed fiscal-book import's datasets.
    db::Query QuLivroDet, QuContaImpostos;
    db::DataSource DsLivroDet;
    // Records an import found without an accounting link: TIPO, CODIGO, DESCRICAO.
    db::ClientDataSet cdsContasSemVinculo;

private:
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose(ui::CloseAction& action);
    void bbPesquisarClick();
    void bbExecutarClick();
    void bbRelatorioClick();
    // Buttons off while `handler` runs, on again however it ends.
    void comBotoesDesligados(const std::function<void()>& handler);
    // The lot search into `edit`; a cancel leaves it.
    void pesquisarLote(ui::Edit* edit);
    void Label13Click();
    void montarTela();
    void montarAbaExportacao();
    void btnExpTXTClick();
};

// The dispatcher's instance, freed when it closes.
extern ui::FormVar<TfmCtbRotinaMensal> fmCtbRotinaMensal;
ui::Form* InstanciaCtbRotinaMensal();

}  // namespace ctb::monthly_routines
