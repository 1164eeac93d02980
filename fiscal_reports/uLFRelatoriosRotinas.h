#pragma once
// The loaders and builders a search of the fiscal-book report window runs, by
// name. Each report's issue registers its own; the search runs a report only
// when all of its loaders and its builder are there.

#include "uLFRelatoriosContexto.h"
#include "uLFRelatoriosFiltro.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace ctb::db {
class Query;
}

namespace ctb::fiscal_reports {

class TfmLFRelatorios64;
class TfmLFRelatorios64Impressao;

enum class CarregadorLF {
    CarregaMvtoFiscal,
    CarregaMvtoFiscalPIS_COFINS_porItem,
    CarregaMvtoFiscalISSQN,
    CarregaMvtoFiscalPartilhaICMS,
    CarregaMvtoConsolidadoPisCofins,
    CarregaAdjudicacaoCreditoICMS,
    CarregaMvtoFiscalIR,
    CarregaMvtoFiscalCSLL,
    CarregaDIRF,
    CarregaDIRFFAST,
    CarregaDIRFFAST_TotEnt,
    CarregaDIRFFAST_TotSai,
};

enum class ConstrutorLF {
    MontarRelLivroEntrada,
    MontarRelLivroSaida,
    MontarRelLivroEntradaPIS_COFINS,
    MontarRelLivroEntradaISSQN,
    MontarRelLivroSaidaPIS_COFINS,
    MontarRelLivroSaidaISSQN,
    MontarRelApuracaoICMS,
    MontarRelApuracaoICMScomPARTILHA,
    MontarRelApuracaoIPI,
    MontarRelApuracaoPISCOFINS,
    MontarRelApuracaoICMSGIA,
    MontarRelApuracaoPartilhaICMS,
    MontarRelConsolidacaoPISCOFINSporCST,
    MontarRelAdjudicacaoCreditoICMS,
    MontarRelApuracaoPorEstado,
    MontarRelApuracaoPorMunicipio,
    MontarRelApuracaoIR,
    MontarRelApuracaoCSLL,
    MontarRelDIRF,
};

// A loader returns its query open; the search owns it. The flags are ignored by
// the loaders that take none.
using Carregador =
    std::function<std::unique_ptr<db::Query>(const ContextoRelatorio&, const FiltroLF&, const FlagsLF&)>;

// What a builder receives besides the window: the queries in its parameters'
// order (nullptr where the report passes none; the search frees them after the
// builder), for the adjudication the base module's current branch, and the
// window's values as the search read them.
struct ArgumentosLF {
    std::vector<db::Query*> consultas;
    QString filial;
    ContextoRelatorio contexto;

    // The query in place `indice` (from 0); one the report did not pass fails naming its place.
    db::Query& consulta(size_t indice) const;
};
// Appends the report's lines to the window's cdsVertical.
using Construtor = std::function<void(TfmLFRelatorios64&, const ArgumentosLF&)>;

// The window's filter set as the search hands it to the loaders.
FiltroLF FiltroDe(const ContextoRelatorio& c);

// An empty function takes the entry out again.
void RegistrarCarregadorLF(CarregadorLF nome, Carregador rotina);
void RegistrarConstrutorLF(ConstrutorLF nome, Construtor rotina);
// The registered routine, or nullptr.
const Carregador* CarregadorLFRegistrado(CarregadorLF nome);
const Construtor* ConstrutorLFRegistrado(ConstrutorLF nome);

// The template view that "Utilizar Novo Visualizador" hands over to: shows the
// key's stored template with the header data of the print form. Answers false,
// having done nothing, for a key it has no template for; the print form then
// shows. One entry; an empty function takes it out again.
using VisualizadorFastLF =
    std::function<bool(TfmLFRelatorios64&, const TfmLFRelatorios64Impressao&, const QString& relatorio)>;
void RegistrarVisualizadorFastLF(VisualizadorFastLF rotina);
// The registered view, or nullptr.
const VisualizadorFastLF* VisualizadorFastLFRegistrado();

}  // namespace ctb::fiscal_reports
