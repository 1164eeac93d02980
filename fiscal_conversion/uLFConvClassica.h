#pragma once
// The classic conversion mode (LFOPERACAOITEM neither "O" nor "S"): each invoice
// becomes at most a goods line, written through the base module's quLFMov, and a
// service line, written through the data module's quLFMovISS; no book document.
// Converting an invoice again edits the same lines. The goods line's tax
// classification, the line check and the item link serve the per-CFOP mode too.

#include "uLFConversor.h"
#include "uLFLinhaItem.h"

#include <memory>
#include <optional>

namespace ctb::fiscal_conversion {

// The converter of the classic mode. Every other mode, the SPED checks and the
// transport documents go to the converter it wraps.
class ConversorClassico : public ConversorEncadeado {
public:
    using ConversorEncadeado::ConversorEncadeado;

    bool ModoDisponivel(const QString& modo) const override;
    // The goods line of the current invoice, written or rewritten, and its items linked to it.
    void ConversaoProdutos(const db::DataSet& quMovimento, const OpcoesConversao& opcoes) override;
    // The service line of the current invoice; `temProdutos`: TOTAL_PRODUTOS above zero.
    void ConversaoServicos(const db::DataSet& quMovimento, const OpcoesConversao& opcoes, bool temProdutos) override;

private:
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
// `condicaoGrupo` (" and ...", its values in `valoresGrupo`) narrows them to a group.
void VincularItensLinha(const ChaveNota& nota, int codigoLinha, const QString& condicaoGrupo = {},
                        const db::Params& valoresGrupo = {});

// The current quLFMov line finished (negatives as 0, the line check, the ICMS
// differential), posted and its items linked (narrowed as VincularItensLinha
// says) as one unit inside the caller's: a link that fails undoes the line and
// the link alone, is shown under `rotina`, and the answer is false.
bool GravarLinhaVinculada(const ChaveNota& nota, const OpcoesConversao& opcoes, const QString& rotina,
                          const QString& condicaoGrupo = {}, const db::Params& valoresGrupo = {});

// The invoice's items in ACEM14IT: "where DOCUMENTO = :documento and SERIE = :serie
// and COD_CLI = :emitente and COD_OP = :operacao and MELOCAL = :local", and its values.
const QString& CondicaoItensNota();
db::Params ParametrosItensNota(const ChaveNota& nota);

// The series and species a book line of the invoice is stored with: the electronic
// invoice's "01"/"55", then the transport document's "U"/"CTR" (series "CN", model
// "08" or "57"); else the invoice's series and "NF". A "01" line is told apart from
// another NF-e series' line of the same number by the NF-e series it keeps.
struct SerieLivro {
    QString serie, especie;
    std::optional<QString> serieNFe;  // MENFESERIE, for a "01" line only
};
SerieLivro SerieDoLivro(const LinhaConversao& nota);

// The state of the customer (exits) or the supplier (entries); the default state when blank.
QString EstadoDoEmitente(const QString& emitente, bool entrada);

// CODIGO_FISCAL of a nature on a line of that date: before 2003 the old form,
// "0" and the 1st, 2nd, 3rd and 5th characters.
QString CodigoFiscalNaData(const QString& natureza, const QDate& data);

}  // namespace ctb::fiscal_conversion
