#pragma once
// The checks before an item-level conversion writes anything: registration gaps
// that would make the converted books unfit for the digital tax files. Natures
// (CFOP) not registered, invoices without required fields, operations without
// CSTs, ICMS reductions that contradict their CST and suppliers without
// municipality codes, in that order; any finding stops the run before the first
// document. The other modes check the natures alone, document by document. Each
// check reads the window's values (FiltroConversao), every value bound.

#include "DataSet.h"
#include "uLFConv.h"

#include <QStringList>

namespace ctb::fiscal_conversion {

// The rule between the parts of a message: 114 "-".
QString LinhaRegra();

// The driver's checks in `modo`: "O" the five in order under the progress window
// the driver shows, the texts of required fields, CSTs and ICMS reductions added
// to `mensagens`; any other mode the natures of the selected documents.
void VerificarRegrasSPED(db::DataSet& quMovimento, const FiltroConversao& filtro, const QString& modo,
                         QStringList& mensagens);

// Check 1, registered natures. Mode "O": every item of the window's period whose
// operation's nature is not in ALFC2101, listed in one stopping message at the
// end (also after a failure, which then goes on). Other modes: the selection's
// documents in turn, the first whose nature is missing stopping with its message.
void LFMovLacoVerificarCadastroCFOP(db::DataSet& quMovimento, const FiltroConversao& filtro, const QString& modo);

// Check 2, required fields of the document on which the selection stands: one
// entry per failed rule (the document's header, a line break, the rule's text).
// A failure while checking is reported and becomes the entry
// "Falha ao Validar Campos Obrigatorios do SPED - " + its text.
void ValidaCamposObrigatoriosSPED(const db::DataSet& quMovimento, QStringList& mensagens);

// Checks 3 and 4: the distinct operations of the period's items without CSTs, or
// whose ICMS base reduction contradicts their CST, as a text for the run's list;
// empty when there are none. The document matches by equality here.
QString RetornaValidacaoSPEDCSTs(const FiltroConversao& filtro);
QString RetornaValidacaoSPEDReducaoICMS(const FiltroConversao& filtro);

// Check 5, for "Entrada" and "Todos": entries whose supplier has no municipality,
// or one without its official city or state code (Brazil) or country code;
// listed in one stopping message as check 1 does.
void LFMovLacoVerificarCadastroCidadesIBGE(const FiltroConversao& filtro);

// Services (products of kind "7") whose item operation computes neither PIS nor
// COFINS while its CSTs say they are due; offered to other callers, not run by
// the driver.
QString RetornaValidacaoAPURACOES(const FiltroConversao& filtro);

// The statements of the checks with the values they bind, as they run.
struct ConsultaSPED {
    QString sql;
    db::Params params;
};
ConsultaSPED SQLVerificarCadastroCFOP(const FiltroConversao& filtro);
ConsultaSPED SQLValidacaoSPEDCSTs(const FiltroConversao& filtro);
ConsultaSPED SQLValidacaoSPEDReducaoICMS(const FiltroConversao& filtro);
ConsultaSPED SQLVerificarCadastroCidadesIBGE(const FiltroConversao& filtro);
ConsultaSPED SQLValidacaoAPURACOES(const FiltroConversao& filtro);

}  // namespace ctb::fiscal_conversion
