// What counts in a total, over every loader of the fiscal-book report window:
// a month of entries and exits, each side with a sound document, a denied one
// ("04"), a cancelled one whose line is not flagged, a sound document whose line
// is flagged cancelled and one whose line has the classic books' movement "C";
// beside them the line of a denied invoice converted without a book document,
// which carries the situation itself. Every grouped statement sums only the
// sound ones, as the test's own SQL counts them; every detail marks the others,
// and the book registers print them as their labels.
#include "FiscalFixture.h"
#include "LFConsultas.h"
#include "LFRelatoriosJanela.h"
#include "Query.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uJanelasRelatoriosFiscais.h"
#include "uLFCarregaMvtoFiscalPorItem.h"
#include "uLFRelatoriosRotinas.h"

#include <map>

using namespace ctb;
using namespace ctb::fiscal_reports;

namespace {

QDate dia(int d) { return QDate(2024, 3, d); }

// What makes a document stand out of the totals.
enum class Caso { Normal, Negada, Cancelada, LinhaCancelada, MovimentoC };

struct Lado {
    const char* movimento;  // "E" or "S"
    const char* operacao;
    const char* cfop;
    int fator;  // each side's amounts apart from the other's
};
const Lado Entradas{"E", "101", "01102", 3};
const Lado Saidas{"S", "501", "05102", 1};

}  // namespace

class LFDocumentosForaDosTotaisTest : public LFLivrosJanelaTest {
protected:
    void SetUp() override
    {
        LFLivrosJanelaTest::SetUp();
        if (IsSkipped())
            return;
        RegistrarJanelasRelatoriosFiscais();
        // One withholding operation a side; the exits' sells to another state.
        fx->operacao({.codigo = "101", .cfop = "01102", .tipo = "5", .colunas = {{"OFCALCIRRF", "S"}}});
        fx->operacao({.codigo = "501", .cfop = "05102", .tipo = "1", .colunas = {{"OFCALCIRRF", "S"}}});
        fx->cliente({.codigo = "00050", .uf = "PR"});
        fx->fornecedor({.codigo = "00050", .uf = "PR"});
        fx->produto({.codigo = "1001"});
        int numero = 100;
        for (const Lado& lado : {Entradas, Saidas})
            for (const auto& [caso, valor] : std::vector<std::pair<Caso, int>>{{Caso::Normal, 1},
                                                                                {Caso::Negada, 10},
                                                                                {Caso::Cancelada, 100},
                                                                                {Caso::LinhaCancelada, 1000},
                                                                                {Caso::MovimentoC, 10000}})
                lancar(lado, caso, Currency(valor * lado.fator), QString::number(++numero).rightJustified(6, u'0'));
        // A denied invoice of the classic and per-CFOP conversions: a line alone.
        for (const Lado& lado : {Entradas, Saidas})
            fx->linhaLivro({.cfop = lado.cfop,
                            .movimento = lado.movimento,
                            .valor = Currency(100000 * lado.fator),
                            .data = dia(10),
                            .numero = QString::number(++numero).rightJustified(6, u'0'),
                            .emitente = "00050",
                            .operacao = lado.operacao,
                            .dataMovimento = dia(10),
                            .serie = "01",
                            .filial = "01",
                            .colunas = {{"ESTADO", "PR"}, {"ESPECIE", "NF"}, {"FMCODSITUACAO", "04"}}});
    }

    void lancar(const Lado& lado, Caso caso, Currency v, const QString& numero)
    {
        const int doc = fx->documentoLivro(
            {.operacao = lado.movimento,
             .cancelado = caso == Caso::Cancelada ? "S" : "N",
             .documento = numero,
             .emitente = "00050",
             .serie = "01",
             .dataDocumento = dia(10),
             .dataMovimento = dia(10),
             .colunas = {{"FMNFAPURACAO", "A"},
                         {"MELOCAL", "01"},
                         {"MEOPERACAO", lado.operacao},
                         {"FMNFCODSITUACAO", caso == Caso::Negada ? "04" : "00"}}});
        test::Colunas item = {{"MEITCFOP", lado.operacao}, {"PRCODIGO", "1001"}, {"FMITQUANTIDADE", v}};
        for (const char* c : {"FMITICMSBASE", "FMITICMSVALOR", "FMITICMSISENTO", "FMITICMSOUTRAS", "FMITICMSSTVALOR",
                              "FMITIPIVALOR", "FMITPISBASE", "FMITPISVALOR", "FMITCOFINSBASE", "FMITCOFINSVALOR",
                              "FMITIRBASE", "FMITIRVALOR", "FMITCSLLBASE", "FMITCSLLVALOR", "FMITVALORSERVICOS",
                              "FMITBASEISSQN", "FMITVALORISSQN", "FMITVALORIRRF", "FMITVALORMERCADORIAS"})
            item.emplace_back(c, v);
        fx->itemLivro({.documento = doc, .cst = "010", .cfop = lado.cfop, .valor = v, .colunas = item});
        test::Colunas linha = {{"ESTADO", "PR"}, {"ESPECIE", "NF"}};
        for (const char* c : {"FMPISBC", "FMPISVLR", "FMCOFINSBC", "FMCOFINSVLR", "FMVALORICMSUFREMET",
                              "RBASE_SUBSTITUICAO", "GIAVALOROUTRAS"})
            linha.emplace_back(c, v);
        fx->linhaLivro({.documento = doc,
                        .cst = "010",
                        .cfop = lado.cfop,
                        .movimento = caso == Caso::MovimentoC ? "C" : lado.movimento,
                        .cancelado = caso == Caso::LinhaCancelada ? "S" : "N",
                        .valor = v,
                        .tipo = "ISS",
                        .data = dia(10),
                        .base = v,
                        .icms = v,
                        .outras = v,
                        .numero = numero,
                        .emitente = "00050",
                        .operacao = lado.operacao,
                        .dataMovimento = dia(10),
                        .serie = "01",
                        .filial = "01",
                        .isento = v,
                        .baseIpi = v,
                        .ipi = v,
                        .isentoIpi = v,
                        .outrasIpi = v,
                        .substituicao = v,
                        .colunas = linha});
    }

    // The amount of the documents that count, by the test's own rule: the line
    // flagged neither cancelled nor "C", its document neither cancelled nor denied.
    Currency contam(const QString& movimentos)
    {
        return dm->Database1
            .scalar("select coalesce(sum(l.VALOR_CONTABIL), 0) from ALFM2001 l "
                    "join ALFM20NF d on d.FMNFCODIGO = l.FMNFCODIGO "
                    "where l.IAUX2 = 1 and d.FMNFINDOPERACAO in (" + movimentos + ") "
                    "and l.FMCANCELADO <> 'S' and l.TIPO_MOVIMENTO_ESC <> 'C' "
                    "and d.FMNFCANCELADO <> 'S' and d.FMNFCODSITUACAO <> '04'")
            .asCurrency();
    }

    static FiltroLF marco() { return {dia(1), dia(31)}; }
    static ContextoRelatorio contexto()
    {
        ContextoRelatorio c;
        c.relatorio = QStringLiteral("Apuração > Apuração por Estado");
        c.serieCupom = QStringLiteral("RZ");
        return c;
    }
};

TEST_F(LFDocumentosForaDosTotaisTest, EveryGroupedStatementSumsOnlyTheDocumentsThatCount)
{
    const Currency entradas = contam("'E'"), saidas = contam("'S'"), ambos = contam("'E', 'S'");
    ASSERT_EQ(entradas, Currency(3));
    ASSERT_EQ(saidas, Currency(1));
    using C = CarregadorLF;
    const FlagsLF E{.bEntrada = true}, S{.bSaida = true};
    const auto com = [](FlagsLF f, std::initializer_list<bool FlagsLF::*> mais) {
        for (bool FlagsLF::*m : mais)
            f.*m = true;
        return f;
    };
    struct Carga {
        std::string nome;
        C carregador;
        FlagsLF flags;
        const char* coluna;
        Currency esperado;
    };
    std::vector<Carga> cargas;
    for (const auto& [lado, flags, esperado] :
         {std::tuple{"E", E, entradas}, std::tuple{"S", S, saidas}}) {
        for (const Carga& c : std::vector<Carga>{
                 {"movement by CFOP and rates", C::CarregaMvtoFiscal,
                  com(flags, {&FlagsLF::bAgruparCFOPItem, &FlagsLF::bAgruparItemAliquota}), "VLR_CONTABIL", esperado},
                 {"movement by state", C::CarregaMvtoFiscal, com(flags, {&FlagsLF::bAgruparUF}), "VLR_CONTABIL", esperado},
                 {"movement by state and CFOP", C::CarregaMvtoFiscal, com(flags, {&FlagsLF::bAgruparUFCFOP}), "ICMS",
                  esperado},
                 {"movement by municipality", C::CarregaMvtoFiscal, com(flags, {&FlagsLF::bAgruparMunicipioUF}),
                  "VLR_CONTABIL", esperado},
                 {"movement by municipality and CFOP", C::CarregaMvtoFiscal,
                  com(flags, {&FlagsLF::bAgruparMunicipioUFCFOP}), "ICMS", esperado},
                 {"movement by nature", C::CarregaMvtoFiscal, com(flags, {&FlagsLF::bAgruparCFOPItem}), "ICMS",
                  esperado},
                 {"movement by CFOP", C::CarregaMvtoFiscal, com(flags, {&FlagsLF::bAgruparCFOP}), "ICMS", esperado},
                 {"PIS/COFINS by CFOP and rates", C::CarregaMvtoFiscalPIS_COFINS_porItem,
                  com(flags, {&FlagsLF::bAgruparCFOPItem, &FlagsLF::bAgruparItemAliquota}), "PIS", esperado},
                 {"PIS/COFINS by state", C::CarregaMvtoFiscalPIS_COFINS_porItem,
                  com(flags, {&FlagsLF::bAgruparCFOPItem, &FlagsLF::bAgruparUF}), "PIS", esperado},
                 {"PIS/COFINS by state and CFOP", C::CarregaMvtoFiscalPIS_COFINS_porItem,
                  com(flags, {&FlagsLF::bAgruparUFCFOP}), "PIS", esperado},
                 {"PIS/COFINS by nature", C::CarregaMvtoFiscalPIS_COFINS_porItem,
                  com(flags, {&FlagsLF::bAgruparCFOPItem}), "PIS", esperado},
                 {"ISSQN by state and CFOP", C::CarregaMvtoFiscalISSQN, com(flags, {&FlagsLF::bAgruparUFCFOP}),
                  "ISSQN", esperado},
                 {"ISSQN by state", C::CarregaMvtoFiscalISSQN, com(flags, {&FlagsLF::bAgruparCFOPItem, &FlagsLF::bAgruparUF}),
                  "ISSQN", esperado},
                 {"ISSQN by operation", C::CarregaMvtoFiscalISSQN, com(flags, {&FlagsLF::bAgruparCFOPItem}), "ISSQN",
                  esperado},
                 {"IR", C::CarregaMvtoFiscalIR, com(flags, {&FlagsLF::bAgruparCFOPItem, &FlagsLF::bAgruparItemAliquota}),
                  "IR", esperado},
                 {"CSLL", C::CarregaMvtoFiscalCSLL,
                  com(flags, {&FlagsLF::bAgruparCFOPItem, &FlagsLF::bAgruparItemAliquota}), "CSLL", esperado},
             }) {
            cargas.push_back(c);
            cargas.back().nome += std::string(" ") + lado;
        }
    }
    cargas.push_back({"ICMS share", C::CarregaMvtoFiscalPartilhaICMS, com(S, {&FlagsLF::bAgruparCFOP}), "ICMS", saidas});
    cargas.push_back({"PIS/COFINS by CST", C::CarregaMvtoConsolidadoPisCofins, {}, "PIS_VALOR", ambos});
    cargas.push_back({"ICMS-ST adjudication", C::CarregaAdjudicacaoCreditoICMS, {}, "QTD_VENDA", saidas});
    cargas.push_back({"DIRF", C::CarregaDIRF, {}, "VALORIRRF", ambos});
    // IRRF, COFINS, PIS and ISSQN withheld; no INSS, nor an invoice item's CSLL.
    cargas.push_back({"DIRF template rows", C::CarregaDIRFFAST, {}, "TOTALSUBTRAIR", ambos * 4});
    cargas.push_back({"DIRF template entries", C::CarregaDIRFFAST_TotEnt, {}, "IRRFENT", entradas});
    cargas.push_back({"DIRF template exits", C::CarregaDIRFFAST_TotSai, {}, "IRRFSAI", saidas});

    for (const Carga& c : cargas) {
        SCOPED_TRACE(c.nome);
        const Carregador* carregador = CarregadorLFRegistrado(c.carregador);
        ASSERT_NE(carregador, nullptr);
        std::unique_ptr<db::Query> q = (*carregador)(contexto(), marco(), c.flags);
        Currency soma;
        int linhas = 0;
        for (q->first(); !q->eof(); q->next(), ++linhas)
            soma += q->fieldByName(c.coluna).asCurrency();
        EXPECT_GT(linhas, 0);
        EXPECT_EQ(soma.toString(), c.esperado.toString());
    }
    // The entries' summary by nature, which the register of entries loads itself.
    std::unique_ptr<db::Query> q = CarregaMvtoFiscal_CFOP_porItem(contexto(), marco(), E);
    EXPECT_EQ(test::somas(*q, "OPERACAO", "VLR_CONTABIL")["101"].toString(), entradas.toString());
}

TEST_F(LFDocumentosForaDosTotaisTest, EveryDetailMarksWhatDoesNotCountAndTheBooksPrintItsLabel)
{
    using C = CarregadorLF;
    // Each detail: the rows that count add up to the test's own figure, the
    // others carry their mark.
    // The lone line of the denied invoice is in the details that read lines; the
    // ISSQN one reads the lines of items with a service value.
    for (const auto& [nome, carregador, soLinha] : {std::tuple{"movement", C::CarregaMvtoFiscal, 1},
                                                    std::tuple{"PIS/COFINS", C::CarregaMvtoFiscalPIS_COFINS_porItem, 1},
                                                    std::tuple{"ISSQN", C::CarregaMvtoFiscalISSQN, 0}})
        for (const auto& [lado, flags] : {std::pair{"'E'", FlagsLF{.bEntrada = true}},
                                          std::pair{"'S'", FlagsLF{.bSaida = true}}}) {
            SCOPED_TRACE(std::string(nome) + " " + lado);
            std::unique_ptr<db::Query> q = (*CarregadorLFRegistrado(carregador))(contexto(), marco(), flags);
            Currency soma;
            int marcadas = 0, linhas = 0;
            for (q->first(); !q->eof(); q->next(), ++linhas) {
                const bool negada = q->fieldByName("COD_SIT").asString().trimmed() == "04";
                const bool cancelada = q->fieldByName("CANCELADO").asString().trimmed() == "S";
                if (negada || cancelada)
                    ++marcadas;
                else
                    soma += q->fieldByName("VALOR_CONTABIL").asCurrency();
            }
            EXPECT_EQ(linhas, 5 + soLinha);
            EXPECT_EQ(marcadas, 4 + soLinha);
            EXPECT_EQ(soma.toString(), contam(lado).toString());
        }

    // The book registers: one value block of the sound document, a label line
    // each for the others (the lone line where the detail has it).
    for (const auto& [relatorio, negadas] : {std::pair{"Livros > Entrada > ICMS/IPI", 2}, {"Livros > Saída > ICMS/IPI", 2},
                                             {"Livros > Entrada > PIS/COFINS", 2}, {"Livros > Saída > PIS/COFINS", 2},
                                             {"Livros > Entrada > ISSQN", 1}, {"Livros > Saída > ISSQN", 1}}) {
        SCOPED_TRACE(relatorio);
        fx->linhasLidasPor(QString::fromUtf8(relatorio));
        const QStringList l = pesquisar(QString::fromUtf8(relatorio));
        EXPECT_EQ(l.filter("C A N C E L A D A").size(), 3);
        EXPECT_EQ(l.filter("D E N E G A D A").size(), negadas);
    }
}
