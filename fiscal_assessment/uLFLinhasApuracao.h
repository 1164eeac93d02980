#pragma once
// What the assessment builders share: the report window's rule and appending
// a line, and the failure shown with its text.

#include "uLFRelatoriosTexto.h"

#include <QString>
#include <exception>

namespace ctb::fiscal_assessment {

using fiscal_reports::Adicionar;
using fiscal_reports::Regua;
// Shows `prefixo` and the error's text and stops the search; a silent abort
// passes on as it is. Called inside a catch block.
void Falha(const std::exception& e, const QString& prefixo);

}  // namespace ctb::fiscal_assessment
