#pragma once
// What the conversion window hands each document to: the converters of the three
// modes and the SPED checks, behind one interface the window holds, and the
// window's options they read.

#include "DataSet.h"

#include <QStringList>

#include <memory>

namespace ctb::fiscal_conversion {

struct FiltroConversao;

// Tab "Outras Opções"; every box starts unchecked.
struct OpcoesConversao {
    bool FreteContabil = false;          // "Descontar Frete do Valor Contábil"
    bool ValidaOperacaoConta = false;    // "Validar CFOP e Conta Contábil"
    bool SomarDescontoValor = false;     // "Somar Desconto no Valor Contábil"
    bool TratarSTForaEstado = false;     // "Tratar Substituição p/ Fora Estado"
    bool AgrupaCFOP = false;             // "Agrupar por CFOP (Por Item)"
    bool RateioOutrasDesp = false;       // "Rateio Outras Desp. Valor Contábil"
    bool CodigoUnicoFiscal = false;      // "Código fiscal único por Operação"
    bool DataMvtoEmissao = false;        // "Data Mvto. igual Data Emissão"
    bool DataEmissaoMvto = false;        // "Data Emissão igual Data Mvto."
    int ICMSOutros = -1;                 // "Enquadramento ICMS Outros ST": -1 none chosen
    bool NaoValidaSPED = false;          // "NÃO Efetuar as Validações SPED"
    bool NaoArredondaValorABNT = false;  // "Não Arrendondar Pelas Regras ABNT"
};

// Each call reads the selection's current document.
class ConversorLivro {
public:
    virtual ~ConversorLivro() = default;
    // True when the mode ("O", "S", "" classic) has its converter.
    virtual bool ModoDisponivel(const QString& modo) const = 0;
    // The SPED checks before the loop; their texts go to `mensagens`. Mode "O"
    // runs all five over the selection, the other modes the natures' check alone.
    // Every converter runs the same checks (uLFConvSPED.h) unless it says otherwise.
    virtual void VerificarSPED(db::DataSet& quMovimento, const FiltroConversao& filtro, const QString& modo,
                               QStringList& mensagens);
    virtual void ConversaoProdutos(const db::DataSet& quMovimento, const OpcoesConversao& opcoes) = 0;
    virtual void ConversaoServicos(const db::DataSet& quMovimento, const OpcoesConversao& opcoes,
                                   bool temProdutos) = 0;
    virtual void ConversaoProdutosCFOPItem(const db::DataSet& quMovimento, const OpcoesConversao& opcoes) = 0;
    virtual void ConversaoItensPorOperacaoAliquotas(const db::DataSet& quMovimento, const OpcoesConversao& opcoes,
                                                    QStringList& mensagens, bool validarSPED) = 0;
    // The "Conhecimentos de Frete" tab: the selection's current transport document
    // (CT-e) into the book, in any mode; true when it was written.
    virtual bool ConversaoItensPorOperacaoAliquotasConhecimentos(const db::DataSet& quConhecimentos,
                                                                 const OpcoesConversao& opcoes,
                                                                 QStringList& mensagens) = 0;
};

// What the window holds until the converters are there: no mode converts, the
// checks run and the transport documents' tab stops as a mode does.
class ConversorIndisponivel : public ConversorLivro {
public:
    bool ModoDisponivel(const QString&) const override { return false; }
    void ConversaoProdutos(const db::DataSet&, const OpcoesConversao&) override {}
    void ConversaoServicos(const db::DataSet&, const OpcoesConversao&, bool) override {}
    void ConversaoProdutosCFOPItem(const db::DataSet&, const OpcoesConversao&) override {}
    void ConversaoItensPorOperacaoAliquotas(const db::DataSet&, const OpcoesConversao&, QStringList&, bool) override {}
    bool ConversaoItensPorOperacaoAliquotasConhecimentos(const db::DataSet&, const OpcoesConversao&,
                                                         QStringList&) override;
};

// A converter of some modes: all it does not convert itself goes to the one it wraps.
class ConversorEncadeado : public ConversorLivro {
public:
    explicit ConversorEncadeado(std::unique_ptr<ConversorLivro> outros) : m_outros(std::move(outros)) {}
    bool ModoDisponivel(const QString& modo) const override { return m_outros->ModoDisponivel(modo); }
    void VerificarSPED(db::DataSet& quMovimento, const FiltroConversao& filtro, const QString& modo,
                       QStringList& mensagens) override;
    void ConversaoProdutos(const db::DataSet& quMovimento, const OpcoesConversao& opcoes) override;
    void ConversaoServicos(const db::DataSet& quMovimento, const OpcoesConversao& opcoes, bool temProdutos) override;
    void ConversaoProdutosCFOPItem(const db::DataSet& quMovimento, const OpcoesConversao& opcoes) override;
    void ConversaoItensPorOperacaoAliquotas(const db::DataSet& quMovimento, const OpcoesConversao& opcoes,
                                            QStringList& mensagens, bool validarSPED) override;
    bool ConversaoItensPorOperacaoAliquotasConhecimentos(const db::DataSet& quConhecimentos,
                                                         const OpcoesConversao& opcoes,
                                                         QStringList& mensagens) override;

protected:
    std::unique_ptr<ConversorLivro> m_outros;
};

// A run in a mode whose converter is not there stops before the first document
// with "Modo de conversão ainda não disponível.".
void ExigirModo(const ConversorLivro& conversor, const QString& modo);

// Hands the current document to the mode's converter: "S" per CFOP item, "O" item
// level (its messages shown, stopping, when there are any), otherwise the goods
// line when products, ICMS, freight or IPI are above zero and then the service
// line when services are, told whether the document has products.
void ConverterDocumento(ConversorLivro& conversor, const QString& modo, const db::DataSet& quMovimento,
                        const OpcoesConversao& opcoes, QStringList& mensagens, bool validarSPED);

// The converter the conversion window holds: each mode's converter wraps the one
// that answers for the modes it does not convert, the last being ConversorIndisponivel.
std::unique_ptr<ConversorLivro> ConversorDaJanela();

}  // namespace ctb::fiscal_conversion
