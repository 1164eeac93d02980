/*
 * Keeps process-wide tables that map a loader or builder name to its routine, plus a single slot
 * for the template view. The public functions are thin wrappers over two shared templates, one
 * that stores and one that looks up. A lookup hands back a pointer into the table itself, so it
 * stays good only until that entry is taken out.
 */
#include "uLFRelatoriosRotinas.h"

#include "DataSet.h"
#include "Query.h"

#include <map>

namespace ctb::fiscal_reports {

db::Query& ArgumentosLF::consulta(size_t indice) const
{
    // The index counts from 0 and the message from 1: with two queries, consulta(2) fails naming
    // place 3. A null entry fails the same way.
    if (indice >= consultas.size() || !consultas[indice])
        throw db::DataSetError(QStringLiteral("Consulta %1 do relatório não informada.").arg(indice + 1));
    return *consultas[indice];
}

namespace {

std::map<CarregadorLF, Carregador>& carregadores()
{
    // Built on first use, so a registration made during static initialisation finds it ready.
    static std::map<CarregadorLF, Carregador> tabela;
    return tabela;
}

std::map<ConstrutorLF, Construtor>& construtores()
{
    static std::map<ConstrutorLF, Construtor> tabela;
    return tabela;
}

template <class Mapa, class Nome, class Rotina>
void registrar(Mapa& mapa, Nome nome, Rotina rotina)
{
    if (rotina)
        mapa[nome] = std::move(rotina);
    else
        mapa.erase(nome);
}

template <class Mapa, class Nome>
const typename Mapa::mapped_type* registrado(const Mapa& mapa, Nome nome)
{
    const auto it = mapa.find(nome);
    return it == mapa.end() ? nullptr : &it->second;
}

}  // namespace

void RegistrarCarregadorLF(CarregadorLF nome, Carregador rotina) { registrar(carregadores(), nome, std::move(rotina)); }
void RegistrarConstrutorLF(ConstrutorLF nome, Construtor rotina) { registrar(construtores(), nome, std::move(rotina)); }
const Carregador* CarregadorLFRegistrado(CarregadorLF nome) { return registrado(carregadores(), nome); }
const Construtor* ConstrutorLFRegistrado(ConstrutorLF nome) { return registrado(construtores(), nome); }

namespace {
VisualizadorFastLF& visualizadorFast()
{
    static VisualizadorFastLF rotina;
    return rotina;
}
}  // namespace

void RegistrarVisualizadorFastLF(VisualizadorFastLF rotina) { visualizadorFast() = std::move(rotina); }
const VisualizadorFastLF* VisualizadorFastLFRegistrado()
{
    return visualizadorFast() ? &visualizadorFast() : nullptr;
}

}  // namespace ctb::fiscal_reports
