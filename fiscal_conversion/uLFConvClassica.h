#pragma once
// The classic conversion mode (LFOPERACAOITEM neither "O" nor "S"): each invoice
// becomes at most a goods line, written through the base module's quLFMov, and a
// service line, written through the data module's quLFMovISS; no book document.
// Converting an invoice again edits the same lines. The goods line's tax
// classification, the line check and the item link serve the per-CFOP mode too.

#include "uLFConversor.h"
#include "uLFLinhaItem.h"

#include <memory>

namespace ctb::fiscal_conversion {

// The converter of the classic mode. Every other mode, the SPED checks and the
// transport documents go to the converter it wraps.
class ConversorClassico : public ConversorLivro {
public:
    explicit ConversorClassico(std::unique_ptr<ConversorLivro> outros);

    bool ModoDisponivel(const QString& modo) const override;
    void VerificarSPED(db::DataSet& quMovimento, const FiltroConversao& filtro, const QString& modo,
                       QStringList& mensagens) override;
    // The goods line of the current invoice, written or rewritten, and its items linked to it.
    void ConversaoProdutos(const db::DataSet& quMovimento, const OpcoesConversao& opcoes) override;
    // The service line of the current invoice; `temProdutos`: TOTAL_PRODUTOS above zero.
    void ConversaoServicos(const db::DataSet& quMovimento, const OpcoesConversao& opcoes, bool temProdutos) override;
    void ConversaoProdutosCFOPItem(const db::DataSet& quMovimento, const OpcoesConversao& opcoes) override;
    void ConversaoItensPorOperacaoAliquotas(const db::DataSet& quMovimento, const OpcoesConversao& opcoes,
                                            QStringList& mensagens, bool validarSPED) override;
    int PesquisarConhecimentos(const FiltroConversao& filtro) override;
    void ConverterConhecimentos(const FiltroConversao& filtro, const OpcoesConversao& opcoes) override;

private:
    std::unique_ptr<ConversorLivro> m_outros;
    // The invoice whose goods line was written last and that line's movement kind:
    // the service line of an entry with goods carries no value.
    ChaveNota m_notaProdutos;
    QString m_tipoProdutos;
};

// Applies the ICMS (OFENQUADRAICMS) and IPI (OFENQUADRAIPI) classification of the
// operation to the current quLFMov line, the base dataset's tax validations
// detached while the columns are set. "S" takes TOTAL_ICMS and BCI of `nota`.
// With the company's IPI_LF "I" the IPI value is kept out of the exempt and other amounts.
void VerificaEnquadramentoOperacao(const QString& operacao, const LinhaConversao& nota);

// Only with "Validar CFOP e Conta Contábil": a blank CODIGO_FISCAL, or a blank or
// zero CODIGO_CONTABIL, of the current row of `ds` (quLFMov or quLFMovISS) stops
// the run with "CFOP inválida. Conversão Abortada! " or "Conta Contábil inválida.
// Conversão Abortada! " and the line's document, series and date.
void LFConversaoValidacaoCorrente(const db::DataSet& ds, const OpcoesConversao& opcoes);

// Points the invoice's items, all but those observed "COLECAO FECHADA", to the book
// line (ACEM14IT.FMCODIGO), on the shared transaction and without committing.
void VincularItensLinha(const ChaveNota& nota, int codigoLinha);

}  // namespace ctb::fiscal_conversion
