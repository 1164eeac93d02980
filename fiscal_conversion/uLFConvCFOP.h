#pragma once
// The per-CFOP conversion mode (LFOPERACAOITEM "S"): each invoice becomes one
// book line per group of its items (by item operation, nature, ISS rate and
// service flag, or by nature alone with "Agrupar por CFOP (Por Item)"), written
// through the base module's quLFMov, and each group's items point to their line.
// The invoice is one unit: its earlier lines go, and come back, together with the
// new ones, so a run that stops half-way leaves the book as it was.

#include "uLFConvClassica.h"
#include "uLFConversor.h"
#include "uLFLinhaItem.h"

#include <QDate>
#include <optional>

namespace ctb::fiscal_conversion {

class ConversorCFOP : public ConversorEncadeado {
public:
    using ConversorEncadeado::ConversorEncadeado;
    bool ModoDisponivel(const QString& modo) const override;
    // The current invoice's lines, one per group, replacing its earlier ones.
    void ConversaoProdutosCFOPItem(const db::DataSet& quMovimento, const OpcoesConversao& opcoes) override;
};

// The invoice of `nota` converted per CFOP as one unit on the shared transaction
// (the caller commits it).
void ConversaoProdutosCFOPItem(const LinhaConversao& nota, const OpcoesConversao& opcoes);

// The first book line (any kind) of that number, series, branch, operation and
// emitter; 0 when there is none. With `livro`, the lines stored under the book
// series of the invoice count too, where a line that keeps an NF-e series of its
// own must keep that one.
int VerificaReferenteLivroFiscal(const QString& documento, const QString& emitente, const QString& operacao,
                                 const QString& serie, const QString& filial,
                                 const std::optional<SerieLivro>& livro = std::nullopt);

// The header of the current quLFMov line: branch, series and species by the
// series rules, number, emitter, dates, operation, account (the item operation's,
// else the operation's), company, CFOP (old form before 2003), direction, state,
// freight nature and payer. A nature not registered stops the run with
// 'CFOP "<nature>" do documento "<number>/<direction>" deve estar cadastrada no livro fiscal!'.
struct CabecalhoLivro {
    QString filial, serie, documento, emitente, direcao, operacao, natureza, operacaoItem, naturezaFrete;
    QString modelo, serieNFe;  // MEMODELO, MENFESERIE
    QDate data;
    QString frete;  // FRETE1_2, the book's one freight coding
};
void PreencheCabecalhoLivroFiscal(const CabecalhoLivro& c);

// The IPI and ICMS columns of the current quLFMov line by the item operation's
// classification (OFENQUADRAIPI, OFENQUADRAICMS), the base dataset's validation of
// the rates and bases detached during the call.
void PreencheIPI(const QString& operacaoItem, Currency valor, Currency base, Currency aliquota,
                 const OpcoesConversao& opcoes);
void PreencheICMS(const QString& operacaoItem, Currency valor, Currency base, Currency aliquota, Currency produtos,
                  const OpcoesConversao& opcoes);

}  // namespace ctb::fiscal_conversion
