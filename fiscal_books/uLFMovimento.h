#pragma once
// The book-entry window: fiscal-book lines (ALFM2001) typed and corrected one at
// a time over the base module's line dataset dmGlobal->quLFMov, whose rules are
// the base's; here the keys and searches that fill its fields, the key fields
// of the conversion mode "S", the copy of a line for a further CFOP, its items
// and the payables or receivables a line turns into.

#include "ControlsFwd.h"
#include "DataSource.h"
#include "Form.h"

class QLabel;

namespace ctb::ui {
class DbComboBox;
class DbEdit;
class DbLookupCombo;
class DbText;
class Label;
class PageControl;
class TabSheet;
}  // namespace ctb::ui

namespace ctb::fiscal_books {

class TfmLFMovimento : public ui::Form {
public:
    TfmLFMovimento();
    ~TfmLFMovimento() override;

    db::DataSource dsMovimento, dsOperacao, dsLFOperacao, dsCliente, dsFornecedor;

    ui::PageControl* pcMovimento;
    ui::TabSheet* tsCadastro;
    ui::TabSheet* tsPisCofins;
    ui::DbEdit* dbedCodigo;
    ui::DbEdit* dbedFilial;
    ui::DbEdit* dbedOperacaoItem;
    ui::Button* sbPesqOpItem;
    ui::Label* lbOperacao;
    ui::DbEdit* dbedOperacao;
    ui::Button* sbPesqOp;
    ui::DbLookupCombo* dblcOperacao;
    ui::Label* lbCFOP;
    ui::DbEdit* dbedCFOP;
    ui::Button* sbPesqNat;
    ui::DbLookupCombo* dblcCFOP;
    ui::Label* lbEmitente;
    ui::DbEdit* dbedEmitente;
    ui::Button* sbPesqCliFor;
    ui::DbLookupCombo* dblcCliente;
    ui::DbLookupCombo* dblcFornecedor;
    ui::DbText* dbtxCliente = nullptr;  // in the client list's place when LISTA_CLIENTES is "N"
    QLabel* lbContaEmitente;
    ui::DbText* dbtxContaEmitente;
    ui::DbEdit* dbedContaContabil;
    ui::Button* sbContaContabil;
    ui::DbEdit* dbedEspecie;
    ui::DbEdit* dbedSerie;
    ui::DbEdit* dbedNumero;
    ui::Button* sbPesquisa;
    ui::DbEdit* dbedANf;
    ui::DbEdit* dbedDataMovimento;
    ui::DbEdit* dbedDataDocumento;
    ui::DbComboBox* dbcbTipoMovimento;
    ui::Label* lbMensagem;
    ui::DbEdit* dbedMensagem;
    ui::Button* sbMsg;
    ui::DbComboBox* dbcbMensagem;
    ui::DbEdit* dbedValorContabil;
    ui::DbEdit* dbedBaseICMS;
    ui::DbEdit* dbedAliquotaICMS;
    ui::DbEdit* dbedValorICMS;
    ui::DbEdit* dbedIsentoICMS;
    ui::DbEdit* dbedOutrasICMS;
    ui::DbEdit* dbedBaseIPI;
    ui::DbEdit* dbedAliquotaIPI;
    ui::DbEdit* dbedValorIPI;
    ui::DbEdit* dbedIsentoIPI;
    ui::DbEdit* dbedOutrasIPI;
    ui::DbEdit* dbedBaseST;
    ui::DbEdit* dbedICMSST;
    ui::DbComboBox* dbcbEstado;
    ui::Label* lbHistorico;
    ui::DbEdit* dbedHistoricoCodigo;
    ui::Button* sbHistorico;
    ui::DbEdit* dbedHistorico;
    ui::DbEdit* dbedICMSDiferencial;
    ui::DbEdit* dbedNFe;
    ui::DbEdit* dbedNFeSerie;
    ui::DbEdit* dbedModelo;
    ui::DbComboBox* dbcbFrete;
    QLabel* lbNaturezaFrete;
    ui::DbComboBox* dbcbNaturezaFrete;
    ui::DbEdit* dbedAliquotaPIS;
    ui::DbEdit* dbedBasePIS;
    ui::DbEdit* dbedValorPIS;
    ui::DbEdit* dbedAliquotaCOFINS;
    ui::DbEdit* dbedBaseCOFINS;
    ui::DbEdit* dbedValorCOFINS;
    ui::Button* bbItens;
    ui::Button* bbTitulos;
    ui::Button* bbImportar;
    ui::Button* bbNovo;
    ui::Button* bbSalvar;
    ui::Button* bbCancelar;
    ui::Button* bbExcluir;
    ui::Button* bbImprimir;
    ui::Button* bbSair;
    ui::StatusBar* stTeclas;

    static constexpr int PainelContador = 5;

    // Whether leaving the operation goes to the CFOP: set by NovaCFOP, cleared
    // when the CFOP is left.
    bool proximoCFOP() const { return m_proximoCFOP; }

    void Salvar();                // "&Salvar"
    void NovoELimpa();            // F6
    void NovaCFOP();              // F7
    void PesquisarLancamento();   // F3, the number's button
    void Itens();                 // F5, the items button
    void GerarTitulos();          // the title button
    void PesquisarCFOP();         // F4, sbPesqNat
    void PesquisarOperacao(bool item);  // sbPesqOp, sbPesqOpItem
    void PesquisarMensagem();     // sbMsg
    void PesquisarHistorico();    // the history button
    void PesquisarEmitente();     // sbPesqCliFor
    void PesquisarContaContabil();  // the account button
    void AbrirCadastro(const QString& cadastro);  // the label clicks

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void montar();
    void ativar();
    void desativar();
    void linhaMudou();
    void estadoMudou();
    void carregarMensagens();
    void mostrarListaCliente(bool cliente);
    bool listaClienteVisivel() const;
    void emEdicao();
    QString entradaSaidaDoCFOP();
    void operacaoSaida(const ui::Edit& saiu);
    void mensagemSaida();

    bool m_proximoCFOP = false;
    // The saved line last shown: another window may reload or close the shared dataset meanwhile.
    int m_linhaMostrada = 0;
};

extern ui::FormVar<TfmLFMovimento> fmLFMovimento;
ui::Form* InstanciaLFMovimento();

}  // namespace ctb::fiscal_books
