#pragma once
// The legacy report window: the stored balances brought up to date, the chart
// with period totals, the forecasts and the selected entries written as text
// files in the system folder for the outside report program, which it runs and
// whose listing it prints or shows.

#include "DataSource.h"
#include "Form.h"
#include "Query.h"

#include <QDate>
#include <QStringList>
#include <vector>

namespace ctb::ui {
class Button;
class CheckBox;
class ComboBox;
class DateEdit;
class DbGrid;
class Edit;
class Label;
class Memo;
class PageControl;
class TabSheet;
}  // namespace ctb::ui

namespace ctb::reports {

// The report list: title, sample listing ("" when none) and whether the forecast
// file goes with it, by index.
struct RelatorioLegado {
    const char* titulo;
    const char* exemplo;
    bool previsao;
};
const std::vector<RelatorioLegado>& RelatoriosLegados();

// The hand-off files, in the system folder.
namespace arquivos {
inline const char* const Contas = "acbc15.txt";
inline const char* const Previsoes = "acbc22.txt";
inline const char* const Lancamentos = "acbm19.txt";
inline const char* const NumeroLinhas = "NumLinha.ini";
inline const char* const Observacao = "CtbObs.txt";
inline const char* const Listagem = "cobsp1.lst";
}  // namespace arquivos

class TfmCtbRelatorios : public ui::Form {
public:
    TfmCtbRelatorios();
    ~TfmCtbRelatorios() override;

    // "&Pesquisar": the entries of the selection into quPesqCtbMov.
    void Pesquisar();
    // "Atualizar &Saldos": the rebuild once over the entry dates.
    void AtualizarSaldos();
    // "&Imprimir" (true) and "&Visualizar" (false): files, program, listing; the
    // window closes itself afterwards.
    void GerarRelatorio(bool imprimir);
    // The sample listing of a report into meExemplo.
    void MostraExemploRelatorioContabil(int indice);
    // Leaving edMoeda: its description, or back to "00".
    void VerificarMoeda();
    // The account searches.
    void PesquisarOrdenacao();
    void PesquisarCodigo();
    // A click on "Código Reduzido": the code range or the code list.
    void AlternarCodigos();

    // The rebuild over the window's selection (the legacy variant of the stored
    // balances): one month (nothing unless the dates are a whole month), or month
    // by month over the entry dates. Returns how many accounts could not be written.
    int AtualizaSaldoContas(const QDate& primeiroDia, const QDate& ultimoDia, const QDate& mesData,
                            const QString& moeda);
    int CtbVerificarSaldosPeriodo();
    // Before the window's own rebuild: the stored balances in the company's
    // currency brought up to date up to the last entry date's month, as every
    // statement brings them; in another currency, months older than the entries
    // stop the run naming them.
    void TrazerSaldosEmDia();

    ui::PageControl* pcSelecao;
    ui::TabSheet *tsSelecao, *tsOutras;
    ui::DateEdit *mdDataLInicio, *mdDataLFinal, *mdDataIInicio, *mdDataIFinal, *mdDataRef;
    ui::Edit *edOrdIni, *edOrdFim, *edCodRedInicio, *edCodRedFim, *edCodRedAleatorio;
    ui::Edit *edLivro, *edPagina, *edLoteI, *edLoteF, *edCCustoI, *edCCustoF, *edMoeda, *edLinhaPagina;
    ui::Label *laCodigoReduzido, *laDescMoeda, *paAviso;
    ui::ComboBox *cbTipoCodigo, *cbNivel, *cbMov, *cbRelatorio, *cbOrdem;
    ui::CheckBox *ckOcultarTransfDRE, *ckConsolidacao, *ckInformarObs;
    ui::Memo* meExemplo;
    ui::Button *bbPesqConta, *bbPesqCodRed, *bbPesquisar, *bbImprimir, *bbLimpar, *bbSair, *bbAtualizaSaldo,
        *bbVisualiza;
    ui::DbGrid* dbgdCtbLancamento;

    db::Query quPesqCtbContas, quPesqCtbContasMoeda, quPesqCtbMov, quPesqCtbMovMoeda, quPesqCtbPrev;
    db::DataSource dsPesqCtbMov;

private:
    void CriarControles();
    void DeclararConsultas();
    void Ativar();
    // The paths of the system folder.
    static QString NoSistema(const QString& nome);
    void SalvarNumeroLinhas(bool salvar);

    // Conditions of the selection (Algorithms 2 and 4), bound.
    struct Condicoes {
        QString sql;
        db::Params valores;
    };
    Condicoes CondicoesSelecao(const QString& lancamentos, bool comCodigos);
    QDate DataObrigatoria(ui::DateEdit* e) const;
    void PesquisaContasMoeda();
    void PesquisaLancamentosMoeda();
    void AbrirContas(const QDate& inicio, const QDate& fim, const QString& moeda);
    void AbrirPrevisoes();
    void EscreverArquivos();
    void AcrescentarParametros(const QString& arquivo);
    QString FiltroOrdenacao(db::Params& valores, const QString& coluna);

    bool m_ativada = false;
};

extern ui::FormVar<TfmCtbRelatorios> fmCtbRelatorios;
ui::Form* InstanciaCtbRelatorios();

}  // namespace ctb::reports
