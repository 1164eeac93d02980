#pragma once
// What the assessment builders share: the rule, appending a line, and the
// failure shown with its text.

#include <QString>
#include <exception>

namespace ctb::fiscal_reports {
class TfmLFRelatorios64;
}

namespace ctb::fiscal_assessment {

// 300 "-".
const QString& Regua();
void Adicionar(fiscal_reports::TfmLFRelatorios64& janela, const QString& linha);
// Shows `prefixo` and the error's text and stops the search; a silent abort
// passes on as it is. Called inside a catch block.
void Falha(const std::exception& e, const QString& prefixo);

}  // namespace ctb::fiscal_assessment
