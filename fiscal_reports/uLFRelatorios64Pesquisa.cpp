// "&Pesquisar" of the fiscal-book report window: the checks, and the dispatch
// of each report key to its loaders, template copies and builder.
#include "uLFRelatorios64.h"

#include "Controls.h"
#include "DbGrid.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uLFDocumentosEmDobro.h"
#include "uLFExportaGIA.h"
#include "uLFForaDosItens.h"
#include "uLFRelatoriosRotinas.h"
#include "uLFRelatoriosTexto.h"
#include "uRegistro.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uTextos.h"

#include <QScopeGuard>
#include <optional>

namespace ctb::fiscal_reports {

namespace {

const QString MarcaMontar = QStringLiteral("[TfmLFRelatorios64.MontarDadosRelatorio]");

using C = CarregadorLF;
using M = ConstrutorLF;
using Janela = TfmLFRelatorios64;

// One loader call: its switches and, where the report passes its own, the movement letter.
struct Carga {
    CarregadorLF carregador;
    FlagsLF flags;
    const char* movimento = nullptr;
};

// DIRF's template loaders run after the builder; their queries are the slots.
struct CargaFast {
    CarregadorLF carregador;
    std::unique_ptr<db::Query> Janela::*slot;
};

struct Despacho {
    const char* chave;
    std::vector<Carga> cargas;
    // The slots and, slot by slot, the loader query each copies.
    Janela::ConsultasFast Janela::*copias = nullptr;
    std::vector<int> ordemCopias;
    ConstrutorLF construtor;
    // The builder's queries by loader position; -1 passes none.
    std::vector<int> argumentos;
    // With "Somar ICMS da UF Remetente" ticked, this builder instead.
    std::optional<ConstrutorLF> construtorUFRemetente = std::nullopt;
    bool periodoGIA = false;
    bool filialCorrente = false;  // the builder takes the base module's branch
    std::vector<CargaFast> depois = {};
};

constexpr FlagsLF Ent{.bEntrada = true};
constexpr FlagsLF Sai{.bSaida = true};

FlagsLF com(FlagsLF f, bool FlagsLF::*a, bool FlagsLF::*b = nullptr)
{
    f.*a = true;
    if (b)
        f.*b = true;
    return f;
}

// The four loader calls of a book register, its direction set.
std::vector<Carga> livroIcmsIpi(FlagsLF lado)
{
    return {{C::CarregaMvtoFiscal, lado},
            {C::CarregaMvtoFiscal, com(lado, &FlagsLF::bAgruparCFOPItem)},
            {C::CarregaMvtoFiscal, com(lado, &FlagsLF::bAgruparUF)},
            {C::CarregaMvtoFiscal, com(lado, &FlagsLF::bAgruparUFCFOP)}};
}
std::vector<Carga> livroPorItem(CarregadorLF carregador, FlagsLF lado)
{
    return {{carregador, lado},
            {carregador, com(lado, &FlagsLF::bAgruparCFOPItem)},
            {carregador, com(lado, &FlagsLF::bAgruparCFOPItem, &FlagsLF::bAgruparUF)},
            {carregador, com(lado, &FlagsLF::bAgruparUFCFOP)}};
}
// Entries and exits, each with the same grouping.
std::vector<Carga> entradasSaidas(CarregadorLF carregador, bool FlagsLF::*a, bool FlagsLF::*b = nullptr)
{
    return {{carregador, com(Ent, a, b)}, {carregador, com(Sai, a, b)}};
}
// Entries as "E" and exits as "S", each by a place and by the place and CFOP.
std::vector<Carga> porLugar(bool FlagsLF::*lugar, bool FlagsLF::*lugarCFOP)
{
    return {{C::CarregaMvtoFiscal, com(Ent, lugar), "E"},
            {C::CarregaMvtoFiscal, com(Ent, lugarCFOP), "E"},
            {C::CarregaMvtoFiscal, com(Sai, lugar), "S"},
            {C::CarregaMvtoFiscal, com(Sai, lugarCFOP), "S"}};
}

// The books' slots take detail, by operation, by state and CFOP, by state; the
// per-place ones the place and CFOP before the place, entries before exits.
const std::vector<int> CopiasLivro = {0, 1, 3, 2};
const std::vector<int> CopiasLugar = {1, 0, 3, 2};
const std::vector<int> Quatro = {0, 1, 2, 3};
const std::vector<int> Duas = {0, 1};
const std::vector<int> Uma = {0};
const std::vector<int> SoLugares = {-1, -1, 0, 1, 2, 3};

const std::vector<Despacho>& TabelaDespacho()
{
    static const std::vector<Despacho> tabela = {
        {"Livros > Entrada > ICMS/IPI", livroIcmsIpi(Ent), &Janela::quFastLivroIcmsIpi, CopiasLivro,
         M::MontarRelLivroEntrada, Quatro},
        {"Livros > Saída > ICMS/IPI", livroIcmsIpi(Sai), &Janela::quFastLivroIcmsIpi, CopiasLivro,
         M::MontarRelLivroSaida, Quatro},
        {"Livros > Entrada > PIS/COFINS", livroPorItem(C::CarregaMvtoFiscalPIS_COFINS_porItem, Ent),
         &Janela::quFastLivroPisCofins, CopiasLivro, M::MontarRelLivroEntradaPIS_COFINS, Quatro},
        {"Livros > Entrada > ISSQN", livroPorItem(C::CarregaMvtoFiscalISSQN, Ent), nullptr, {},
         M::MontarRelLivroEntradaISSQN, Quatro},
        {"Livros > Saída > PIS/COFINS", livroPorItem(C::CarregaMvtoFiscalPIS_COFINS_porItem, Sai),
         &Janela::quFastLivroPisCofins, CopiasLivro, M::MontarRelLivroSaidaPIS_COFINS, Quatro},
        {"Livros > Saída > ISSQN", livroPorItem(C::CarregaMvtoFiscalISSQN, Sai), &Janela::quFastLivroSaidaIssqn,
         CopiasLivro, M::MontarRelLivroSaidaISSQN, Quatro},
        {"Apuração > ICMS", entradasSaidas(C::CarregaMvtoFiscal, &FlagsLF::bAgruparCFOP), &Janela::quFastApurICMS, Duas,
         M::MontarRelApuracaoICMS, Duas, M::MontarRelApuracaoICMScomPARTILHA},
        {"Apuração > IPI", entradasSaidas(C::CarregaMvtoFiscal, &FlagsLF::bAgruparCFOP), &Janela::quFastApurIPI, Duas,
         M::MontarRelApuracaoIPI, Duas},
        {"Apuração > PIS/COFINS",
         entradasSaidas(C::CarregaMvtoFiscal, &FlagsLF::bAgruparCFOPItem, &FlagsLF::bAgruparItemAliquota),
         &Janela::quFastApurPisCofins, Duas, M::MontarRelApuracaoPISCOFINS, Duas},
        {"Apuração > GIA", entradasSaidas(C::CarregaMvtoFiscal, &FlagsLF::bAgruparCFOP), nullptr, {},
         M::MontarRelApuracaoICMSGIA, Duas, std::nullopt, true},
        {"Apuração > Partilha de ICMS",
         {{C::CarregaMvtoFiscalPartilhaICMS, com(Sai, &FlagsLF::bAgruparCFOP)},
          {C::CarregaMvtoFiscal, com(Sai, &FlagsLF::bAgruparUF), "S"}},
         nullptr, {}, M::MontarRelApuracaoPartilhaICMS, Duas},
        {"Consolidação > PIS/COFINS por CST", {{C::CarregaMvtoConsolidadoPisCofins, {}}}, &Janela::quFastConsolidacao,
         Uma, M::MontarRelConsolidacaoPISCOFINSporCST, Uma},
        {"Apuração > Adjudicação de Crédito de ICMS por Subst.", {{C::CarregaAdjudicacaoCreditoICMS, {}}}, nullptr, {},
         M::MontarRelAdjudicacaoCreditoICMS, Uma, std::nullopt, false, true},
        {"Apuração > Apuração por Estado", porLugar(&FlagsLF::bAgruparUF, &FlagsLF::bAgruparUFCFOP),
         &Janela::quFastPorEstado, CopiasLugar, M::MontarRelApuracaoPorEstado, SoLugares},
        {"Apuração > Apuração por Município",
         porLugar(&FlagsLF::bAgruparMunicipioUF, &FlagsLF::bAgruparMunicipioUFCFOP), &Janela::quFastPorMunicipio,
         CopiasLugar, M::MontarRelApuracaoPorMunicipio, SoLugares},
        {"Apuração > IR",
         entradasSaidas(C::CarregaMvtoFiscalIR, &FlagsLF::bAgruparCFOPItem, &FlagsLF::bAgruparItemAliquota), nullptr,
         {}, M::MontarRelApuracaoIR, Duas},
        {"Apuração > CSLL",
         entradasSaidas(C::CarregaMvtoFiscalCSLL, &FlagsLF::bAgruparCFOPItem, &FlagsLF::bAgruparItemAliquota), nullptr,
         {}, M::MontarRelApuracaoCSLL, Duas},
        {"Outros > DIRF", {{C::CarregaDIRF, {}}}, nullptr, {}, M::MontarRelDIRF, Uma, std::nullopt, false, false,
         {{C::CarregaDIRFFAST, &Janela::quFastDIRF},
          {C::CarregaDIRFFAST_TotEnt, &Janela::quFastDIRFTotEnt},
          {C::CarregaDIRFFAST_TotSai, &Janela::quFastDIRFTotSai}}},
    };
    return tabela;
}

// A report runs whole or not at all: every loader and the builder it needs registered.
bool registrado(const Despacho& d, ConstrutorLF construtor)
{
    for (const Carga& c : d.cargas)
        if (!CarregadorLFRegistrado(c.carregador))
            return false;
    for (const CargaFast& c : d.depois)
        if (!CarregadorLFRegistrado(c.carregador))
            return false;
    return ConstrutorLFRegistrado(construtor) != nullptr;
}

}  // namespace

FiltroLF FiltroDe(const ContextoRelatorio& c)
{
    return {c.dataDe.value_or(QDate()), c.dataAte.value_or(QDate()), c.nroDctoDe, c.nroDctoAte, c.codCliForDe,
            c.codCliForAte, c.movimento, c.serie, c.filial, c.cfop};
}

void TfmLFRelatorios64::btPesquisarClick()
{
    if (!deDataDe->date())
        ug::MostraErro(QStringLiteral("Informe o Período. Data Inicial não está preenchida."));
    if (!deDataAte->date())
        ug::MostraErro(QStringLiteral("Informe o Período. Data Final não está preenchida."));
    // A list the pickers could not have written never reaches a statement.
    if (!ug::CodigosEntreAspas(edSerie->text()))
        ug::MostraErro(QStringLiteral(
            "Lista de Séries inválida. Informe os códigos entre aspas simples, separados por vírgula: '01', '02'."));
    if (!ug::CodigosEntreAspas(edCFOP->text()))
        ug::MostraErro(QStringLiteral("Lista de CFOPs inválida. Informe os códigos entre aspas simples, separados "
                                      "por vírgula: '05102', '06102'."));

    // The builders append without a repaint per line; the grid comes back on the
    // first line however the search ends.
    db::ClientDataSet& linhas = cdsVertical;
    linhas.disableControls();
    const auto retomar = qScopeGuard([&linhas] {
        linhas.first();
        linhas.enableControls();
    });
    // A cancelled search gives the grid back the lines it had, as they were held.
    std::vector<std::pair<QString, Junto>> anteriores;
    const db::Field& descricao = linhas.fieldByName(QStringLiteral("DESCRICAO"));
    const db::Field& junto = linhas.fieldByName(CampoJunto);
    for (int i = 0, n = linhas.isActive() ? linhas.rowCount() : 0; i < n; ++i)
        anteriores.emplace_back(linhas.rowValue(i, descricao).asString(),
                                linhas.rowValue(i, junto).asString() == u"S" ? Junto::ComSeguinte : Junto::Nao);
    linhas.first();
    linhas.emptyDataSet();
    try {
        MontarDadosRelatorio(FiltroDe(Contexto()));
    } catch (const PesquisaCancelada&) {
        linhas.emptyDataSet();
        for (const auto& [l, j] : anteriores)
            AdicionarLinha(linhas, l, j);
        throw;
    }
}

void TfmLFRelatorios64::MontarDadosRelatorio(const FiltroLF& filtro)
{
    ug::Log(MarcaMontar, QStringLiteral("***INICIO"));
    ug::Log(MarcaMontar, QStringLiteral("Relatorio Selecionado:") + sRelatorioSelecionado);
    const ContextoRelatorio contexto = Contexto();
    const Despacho* despacho = nullptr;
    for (const Despacho& d : TabelaDespacho())
        if (sRelatorioSelecionado == QString::fromUtf8(d.chave)) {
            despacho = &d;
            break;
        }
    ConstrutorLF construtor{};
    if (despacho)
        construtor = despacho->construtorUFRemetente && contexto.somarICMSUFRemetente ? *despacho->construtorUFRemetente
                                                                                       : despacho->construtor;
    if (despacho && registrado(*despacho, construtor)) {
        if (despacho->periodoGIA)
            ExigirMesReferenciaGIA(filtro);
        // A book register names the documents in the book twice before it is written.
        if (sRelatorioSelecionado.startsWith(QStringLiteral("Livros > ")))
            if (const QString emDobro = frame::AvisoDocumentosEmDobro(filtro.dataDe, filtro.dataAte);
                !emDobro.isEmpty())
                ug::MostraAviso(emDobro, false);
        // A statement over items names the lines that carry its tax without them.
        if (const QString fora = AvisoForaDosItens(sRelatorioSelecionado, contexto, filtro); !fora.isEmpty())
            ug::MostraAviso(fora, false);

        // Under the progress window, each statement a step: a cancel between them
        // or while the builder appends leaves the last search's slots and rows.
        ProgressoPesquisa progresso(QStringLiteral("Pesquisando %1...").arg(sRelatorioSelecionado),
                                    int(despacho->cargas.size() + despacho->depois.size()) + 1);

        // The search owns its loader queries: they go when the builder returns,
        // also when it fails; the template slots keep copies.
        std::vector<std::unique_ptr<db::Query>> consultas;
        for (const Carga& c : despacho->cargas) {
            consultas.push_back((*CarregadorLFRegistrado(c.carregador))(
                contexto, c.movimento ? filtro.comMovimento(QString::fromLatin1(c.movimento)) : filtro, c.flags));
            progresso.passo();
        }
        ConsultasFast copias;
        if (despacho->copias)
            for (int i : despacho->ordemCopias) {
                std::unique_ptr<db::Query> copia = ug::CriarIbQuery();
                copia->copyFrom(*consultas.at(i));
                copias.push_back(std::move(copia));
            }
        std::vector<std::unique_ptr<db::Query>> depois;
        // What the search leaves for the template view, once it did not cancel.
        const auto guardar = [&] {
            if (despacho->copias)
                this->*despacho->copias = std::move(copias);
            for (std::size_t i = 0; i < depois.size(); ++i)
                this->*despacho->depois[i].slot = std::move(depois[i]);
            GuardarDadosApuracao();
        };
        ArgumentosLF argumentos;
        argumentos.contexto = contexto;
        for (int i : despacho->argumentos)
            argumentos.consultas.push_back(i < 0 ? nullptr : consultas.at(i).get());
        if (despacho->filialCorrente)
            argumentos.filial = contexto.filialCorrente;
        // The rows the builder left in the report data module are kept however
        // it ends, for every template preview of this search.
        try {
            (*ConstrutorLFRegistrado(construtor))(*this, argumentos);
            progresso.passo();
            for (const CargaFast& c : despacho->depois) {
                depois.push_back((*CarregadorLFRegistrado(c.carregador))(contexto, filtro, FlagsLF{}));
                progresso.passo();
            }
        } catch (const PesquisaCancelada&) {
            throw;
        } catch (...) {
            // What the builder stored before it failed stays stored.
            progresso.concluir();
            guardar();
            throw;
        }
        progresso.concluir();
        guardar();
    }
    ug::Log(MarcaMontar, QStringLiteral("***FIM"));
}

}  // namespace ctb::fiscal_reports
