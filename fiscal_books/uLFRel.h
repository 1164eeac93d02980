#pragma once
// The legacy fiscal-book report window: one of thirty-one reports chosen, the
// book lines filtered and ordered into a quick view, and then written with the
// tax register and a block of parameters to the files the outside report program
// reads; the program run and waited for, its listing printed or shown.

#include "ControlsFwd.h"
#include "DataSource.h"
#include "Form.h"
#include "Query.h"

#include <QHash>
#include <QStringList>
#include <vector>

class QWidget;

namespace ctb::ui {
class Label;
class Memo;
class PageControl;
class TabSheet;
}  // namespace ctb::ui

namespace ug {
class GravadorTexto;
}

namespace ctb::fiscal_books {

// The report list, by index.
const QStringList& RelatoriosLivrosFiscais();
inline constexpr int kRelatorioSintegra = 14;

// The order list: caption and its clause (positions in the quick view's select).
struct OrdemRelatorioLF {
    const char* titulo;
    const char* clausula;
};
const std::vector<OrdemRelatorioLF>& OrdensRelatorioLF();
// The clause of the order at `ordem` (none below 0) for report `relatorio`:
// report 14 adds ", 8" except to "Código Fiscal", which starts with it.
QString ClausulaOrdem(int ordem, int relatorio);

// The hand-off files, in the system folder.
namespace arquivosLF {
inline const char* const Movimento = "ALFM20.Txt";
inline const char* const Impostos = "ALFC30IM.txt";
inline const char* const Notas = "acem14.txt";
}  // namespace arquivosLF

// The grouped read behind `Registros` (and, for report 14, `RegistrosSintegra`):
// the book lines per document key, with the CFOP or '' as its sixth column.
QString InstrucaoRegistrosLivro(bool sintegra);

class TfmLFRelatorios : public ui::Form {
public:
    TfmLFRelatorios();
    ~TfmLFRelatorios() override;

    // "&Pesquisar": the quick view under the filters. A refused CFOP list or a
    // failed open shows its message, leaves the view closed and aborts.
    void Pesquisar();
    // "&Imprimir" (true) and "&Visualizar" (false).
    void GerarRelatorio(bool imprimir);
    // "&Limpar".
    void Limpar();
    // The catalogue entry changed: its sample, and the CFOP range of the books.
    void RelatorioEscolhido();
    // The parameter block that ends "ALFM20.Txt", one line per item.
    QStringList Parametros() const;
    // "ALFC30IM.txt" and "ALFM20.Txt" from the last search (the run's files but
    // the SINTEGRA one), under the progress window; raises when "ALFM20.Txt"
    // cannot be written, and Abort when cancelled, with both files as they were.
    void EscreverArquivos();
    // Lines of "ALFM20.Txt" between two reads of the cancel.
    static constexpr int LinhasPorPagina = 500;

    ui::PageControl* pcSelecao;
    ui::TabSheet *tsFiltros, *tsOutras;
    ui::ComboBox *cbRelatorio, *cbOrdem, *cbTipoImpostos, *cbSeparaDia, *cbPorEstado;
    ui::Memo* meExemplo;
    ui::DateEdit *mdDataMovIni, *mdDataMovFim, *mdDataDocIni, *mdDataDocFim;
    ui::Edit *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *edCFOPini, *edCFOPfim, *Edit12, *Edit13, *edFilialIni,
        *edFilialFim;
    ui::Edit *edObs, *edCodFiscalAle, *edEmpresaProcessada, *edLivro, *edPagina;
    ui::Edit* edMsg[6];  // edMsg01, edMSg02 .. edMSg06
    ui::CurrencyEdit* edValor[6];
    ui::Button* sbPesqMensagem[6];
    ui::Button *sbPesqMsg, *sbPesqNat, *sbPesqCodFiscalAle;
    ui::Button *bbpesq, *bbVisualiza, *bbimprime, *bbLimpar, *bbSair, *bbMaisInformacoes, *bbSairOutros;
    QWidget* paOutros;
    ui::DbGrid* dbgdSelecao;

    db::Query quRelLF;
    db::DataSource dsRelLF;

private:
    void CriarControles();
    void DeclararConsulta();
    void Mostrar();
    // The query's statement and values for the window's filters; false when the
    // CFOP list is refused.
    bool MontarConsulta();
    void CalcularRegistros(db::DataSet& d);
    void PreencherFiltros();
    void EscreverNotas(const QString& inicio, const QString& fim);
    void EscreverImpostos();
    // The quick view's rows and the parameter block into the file being written.
    void EscreverMovimento(ug::GravadorTexto& arquivo);

    // Opens the quick view; a failure says why and leaves it closed.
    bool AbrirVisualizacao();
    // The quick view again after a run that read it into the file, when the
    // window stays.
    void MostrarVisualizacaoDeNovo();

    // The book lines per document key (number, series, branch, emitter, kind,
    // each without trailing blanks, joined), and with the CFOP; read once per search.
    QHash<QString, int> m_registros, m_registrosSintegra;
    bool m_registrosLidos = false;
    // The key's fields of the open quick view, found once per open.
    std::vector<const db::Field*> m_camposChave;
    db::Field *m_campoRegistros = nullptr, *m_campoRegistrosSintegra = nullptr, *m_campoCFOP = nullptr;
    // The last run read the quick view into the file and closed it.
    bool m_visualizacaoLida = false;
    // What the SINTEGRA dialog returned for this run.
    QString m_sin[5];
};

extern ui::FormVar<TfmLFRelatorios> fmLFRelatorios;
ui::Form* InstanciaLFRelatorios();

}  // namespace ctb::fiscal_books
