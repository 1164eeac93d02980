#pragma once
// What the assessment builders share: the report window's rule, appending a
// line (held with the next or not) and a block's heading, and the failure shown
// with its text.

#include "uLFRelatoriosTexto.h"
#include "uTextos.h"

#include <QString>
#include <exception>

namespace ctb::fiscal_assessment {

using fiscal_reports::Adicionar;
using fiscal_reports::AdicionarCabecalho;
using fiscal_reports::Junto;
using fiscal_reports::Regua;

// The amounts' pattern and the fixed-width fields of the assessment lines.
inline const QString Formato = QStringLiteral("###,###,##0.00");
inline QString esquerda(const QString& t, int largura) { return ug::RetornaCampoTamanho(t, largura); }
inline QString direita(const QString& t, int largura)
{
    return ug::RetornaCampoTamanho(t, QStringLiteral(" "), largura, true);
}

// Shows `prefixo` and the error's text and stops the search; a silent abort
// passes on as it is. Called inside a catch block.
void Falha(const std::exception& e, const QString& prefixo);

}  // namespace ctb::fiscal_assessment
