#pragma once
// The conversion window "Conversão do Livro Fiscal": it selects a period's
// invoices and coupons, converts them document by document through the converter
// it holds, and lists and deletes the period's book lines.

#include "ControlsFwd.h"
#include "DataSource.h"
#include "Form.h"
#include "Query.h"
#include "uLFConv.h"
#include "uLFConversor.h"

#include <memory>

class QProgressBar;

namespace ctb::ui {
class Label;
class PageControl;
class TabSheet;
}  // namespace ctb::ui

namespace ctb::fiscal_conversion {

class TfmLFConversao : public ui::Form {
public:
    TfmLFConversao();
    ~TfmLFConversao() override;

    ui::DateEdit* mdDataInicial;
    ui::DateEdit* mdDataFinal;
    ui::Edit* edFilial;
    ui::Edit* edDocumento;
    ui::DateEdit* mdDataDocIni;
    ui::DateEdit* mdDataDocFim;
    ui::RadioGroup* rgMovimento;  // "Entrada", "Saída", "Cupom", "Todos"
    ui::CheckBox* ckDocNaoConvertidos;
    ui::Label* lbMensSeries;

    ui::PageControl* pcConversao;
    ui::TabSheet* tsMovimento;     // "Faturamento"
    ui::TabSheet* tsConhecimento;  // "Conhecimentos de Frete"
    ui::TabSheet* tsFiscal;        // "Livro Fiscal"
    ui::TabSheet* tsOutros;        // "Outras Opções"
    ui::DbGrid* dbgdMovimento;
    ui::DbGrid* dbgdLFiscal;
    ui::DbGrid* dbgdConhecimentos;

    ui::Edit* edFiltroSerie;
    ui::CheckBox* ckFreteContabil;
    ui::CheckBox* ckValidaOperacaoConta;
    ui::CheckBox* ckSomarDescontoValor;
    ui::CheckBox* ckTratarSTForaEstado;
    ui::CheckBox* ckAgrupaCFOP;
    ui::CheckBox* ckRateioOutrasDesp;
    ui::CheckBox* ckCodigoUnicoFiscal;
    ui::CheckBox* ckDataMvtoEmissao;
    ui::CheckBox* ckDataEmissaoMvto;
    ui::Label* Label9;  // toggles "Exceto Operação/Transação" / "Apenas Operação/Transação"
    ui::Edit* edExcetoOp;
    ui::Button* btPesqLFConversao;
    ui::Label* Label10;  // toggles "Importar Exceto CFOP's" / "Importar Apenas CFOP's"
    ui::Edit* edFiltroCFOP;
    ui::Label* Label11;
    ui::ComboBox* cbICMSOutros;
    ui::CheckBox* ckNaoValidaSPED;
    ui::CheckBox* CkNaoArredondaValorABNT;

    QProgressBar* prProgesso;
    ui::StatusBar* stInfo;  // 0 document totals, 1 "F5 - Visualizar Opções", then the processed count
    ui::Button* bbPesquisar;
    ui::Button* bbConverter;
    ui::Button* bbSair;

    db::Query quMovimento;
    db::Query quLFiscal;
    db::DataSource dsMovimento;
    db::DataSource dsLFiscal;
    db::Query quConhecimentos;  // the transport documents (CT-e) selected
    db::DataSource dsConhecimentos;

    // What converts each document and runs the checks (ConversorDaJanela);
    // tests install a recording one.
    std::unique_ptr<ConversorLivro> conversor;

    // The window's values, as the selection and the converters read them.
    FiltroConversao Filtro() const;
    OpcoesConversao Opcoes() const;

    void Pesquisar();  // "&Pesquisar"
    void Converter();  // "Converter": the driver
    // The "Conhecimentos de Frete" tab: the authorised CT-e of the period, branch
    // and number typed (returns how many), and the run that converts the selection.
    int PesquisarConhecimentos(const QString& dataInicial, const QString& dataFinal, const QString& filial,
                               const QString& numero);
    void ConverterConhecimentos();
    // The "Livro Fiscal" list for the window's period, branch, document and kind.
    void PesquisarMovimentoFiscal();
    // Double click on the book list: asks and deletes by period, line or list.
    void ExcluirMovimentoFiscal();
    // The operation lookup: the code chosen goes into the operation list.
    void PesquisarOperacao();
};

extern ui::FormVar<TfmLFConversao> fmLFConversao;
ui::Form* InstanciaLFConversao();

}  // namespace ctb::fiscal_conversion
