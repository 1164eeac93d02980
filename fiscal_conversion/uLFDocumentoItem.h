#pragma once
// What the conversion writes about a document besides its taxes: the future
// delivery, consignment and coupon references that zero its values, whether it
// carries services or products, its species, book series and SPED situation
// code, and the observation of its book lines.

#include "uLFLinhaItem.h"

namespace ctb::fiscal_conversion {

// The amounts VendaEntregaFutura may zero.
struct ValoresEntregaFutura {
    Currency valorContabil, valorContabilGerencial;
    Currency icmsBase, icmsValor, icmsIsento, icmsOutras;
    Currency ipiBase, ipiValor, ipiIsento, ipiOutras;  // the IPI exempt and other are never changed
};

// By the header row's CFOP (COD_NATUREZA) and electronic keys, the first rule
// that applies zeroes what the other invoice already booked and writes its note
// in `observacao` (emptied first); the managerial value starts at 0 (trace
// "[VendaEntregaFutura]"). A rule whose key is blank passes to the next; one whose
// lookup finds nothing changes nothing.
void VendaEntregaFutura(ConsultasConversao& consultas, const LinhaConversao& nota, ValoresEntregaFutura& valores,
                        QString& observacao);

// Whether the invoice has at least one item whose product is a service
// (COM_FAB_S_FS "7"), or one whose product is not.
bool VerificaNFPossuiServico(ConsultasConversao& consultas, const ChaveNota& nota);
bool VerificaNFPossuiProduto(ConsultasConversao& consultas, const ChaveNota& nota);

// FMNFESPECIE: "55" for an electronic invoice series (SerieNFe); "CTR" for series
// "CN" or model "08" or "57"; else "NF". "" on any failure.
QString RetornaEspecieDocumento(const QString& serie, const QString& modelo);
// A book line's series: "01" for an electronic invoice series, "U" for "CN", else
// the series. "" on any failure.
QString RetornaSerieLivroFiscal(const QString& serie);
// FMNFCODSITUACAO, the SPED situation code: "00" regular, "02" cancelled, "03"
// late, "04" denied, "06" complementary, "08" special (and every loose note not
// cancelled); blank becomes "00".
QString RetornaCodigoSituacaoDocumento(const QString& cancelado, const QString& modo, const QString& denegado,
                                       const QString& chaveReferente, const QString& notaAvulsa);
// What follows the invoice's observation on a book line: the group's ST and
// observed IPI, the substitution of an electronic service invoice, and the
// reference note of the run. "" on any failure.
QString RetornaObservacaoDocumento(ConsultasConversao& consultas, const LinhaConversao& linha,
                                   const LinhaConversao& nota, const QString& sObservacaoReferencia);

}  // namespace ctb::fiscal_conversion
