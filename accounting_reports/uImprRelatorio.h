#pragma once
// Previewing and printing the report the window shows: the print form of its
// type, laid out on the window's datasets with the window's settings, then
// previewed, printed graphically or printed as text to a character printer.

#include "uImprOpcoes.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace ctb::db {
class DataSet;
}
namespace ctb::report {
class Report;
}

namespace ctb::reports {

class DadosRelatorio;

// How one report type prints.
struct ImpressaoTipo {
    // Lays the form out; `periodo` is the period text the window hands over.
    std::function<std::unique_ptr<report::Report>(DadosRelatorio&, const OpcoesImpressao&, const QString& periodo)>
        form;
    // The datasets whose controls stay off while it prints (the grid does not follow).
    std::function<std::vector<db::DataSet*>(DadosRelatorio&, const OpcoesImpressao&)> dados;
    // Runs on the datasets before the form is laid out, when given.
    std::function<void(DadosRelatorio&)> preparar;
    // The datasets go back to their first row afterwards.
    bool voltarPrimeiraLinha = false;
    // The form lays itself out apart for a character printer (impressoraTexto).
    bool layoutTexto = false;
};

// The way a report type prints; nullptr for the types without a print form.
const ImpressaoTipo* ImpressaoDoTipo(int tipoRelatorio);
// Whether "Visualizar" and "Imprimir" can print the type.
inline bool TemFormImpressao(int tipoRelatorio) { return ImpressaoDoTipo(tipoRelatorio) != nullptr; }

// Previews (empty mode) or prints ("Normal": graphically; "Rápida": the text to
// a character printer through the machine's print command) the report of
// opcoes.tipoRelatorio. The print dialog comes first when printing; a cancelled
// dialog prints nothing. Does nothing for a type without a print form.
void VisualizarRelatorio(DadosRelatorio& dados, const OpcoesImpressao& opcoes, const QString& modo,
                         const QString& periodo);

}  // namespace ctb::reports
