// The ICMS and IPI assessment registers: the period's book lines by CFOP,
// entries then exits, each section with its detail lines, the subtotals of its
// three CFOP groups and their total, then the balance section. One builder reads
// a form's table: its rubrics and columns, its header lines, its datasets.
#include "uLFRelatoriosApuracao.h"
#include "uLFLinhasApuracao.h"
#include "uLFSecaoApuracao.h"
#include "uLFSaldosApuracao.h"
#include "uLFSaldosComum.h"

#include "DataSet.h"
#include "Query.h"
#include "uDados.h"
#include "uLFRelatorios64.h"
#include "uLFRelatorios64OutrasOpcoes.h"
#include "uLFRelatoriosRotinas.h"
#include "uLFRelatoriosTexto.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uTextos.h"
#include "udmRelCTB.h"

#include <array>
#include <cstring>
#include <vector>

namespace ctb::fiscal_assessment {

using namespace fiscal_reports;

namespace {

// Only the GIA form passes this mark to montar; the others leave it empty, which turns their
// logging off.
const QString MarcaGIA = QStringLiteral("[TfmLFRelatorios64.MontarRelApuracaoICMSGIA]");


// An amount column: the query's column, the running total it feeds, its width
// and the field of the template datasets that takes it (none: not there).
struct Coluna {
    const char* campo;
    const char* rubrica;
    int largura;
    const char* dataset;
};

// A header cell; width 0 is the description widening. An exit caption differs
// where one is given.
struct Celula {
    const char* entrada;
    int largura;
    bool direita = false;
    const char* saida = nullptr;
};
using Cabecalho = std::vector<Celula>;

using Datasets = std::array<db::ClientDataSet frame::TdmRelCTB::*, 4>;  // subtotals and total, entries then exits

// The order of colunas rules the whole section: the same index finds a column's width, its
// subtotal, its total and its dataset field. The forms below fill this struct by position, so a
// field added or moved here must be changed in each of them.
struct Forma {
    std::vector<Coluna> colunas;
    std::array<Cabecalho, 3> cabecalho;
    int larguraCFOP;    // detail lines, before the widening
    int larguraRotulo;  // subtotal labels, "TOTAIS" too
    const Datasets* datasets;  // none in the GIA form
    const char* imposto;       // the balance section's tax; none: no balance
    bool somaRemetente;        // the balance takes "ICMS Remetente" too
    bool dialogo;              // "Outras Informações" shown
};

// These two names are more than labels: secao compares them with each column's rubric to pick what
// enters the balance. A column spelled otherwise would print but be left out of the balance.
const char* const Creditado = "Imposto Creditado";
const char* const Remetente = "ICMS Remetente";

// The positions matter: secao takes index 0 or 2 for the subtotals and the next one for the total,
// so each pair must stay together, entries before exits.
const Datasets DatasetsIcms = {&frame::TdmRelCTB::cdsLFApurIcmsSubEnt, &frame::TdmRelCTB::cdsLFApurIcmsTotEnt,
                               &frame::TdmRelCTB::cdsLFApurIcmsSubSAI, &frame::TdmRelCTB::cdsLFApurIcmsTotSAI};
const Datasets DatasetsIpi = {&frame::TdmRelCTB::cdsLFApurIpiSubEnt, &frame::TdmRelCTB::cdsLFApurIpiTotEnt,
                              &frame::TdmRelCTB::cdsLFApurIpiSubSai, &frame::TdmRelCTB::cdsLFApurIpiTotSai};

// The width spans the two amount columns beneath it: "Isentas" 21 and "Outras" 21 make 42. The
// last text replaces the first one in the exits section.
const Celula SemCredito{"OPERAÇÕES SEM CRÉDITO DO IMPOSTO", 42, false, "OPERAÇÕES SEM DÉBITO DO IMPOSTO"};
const Celula ComCredito42{"OPERAÇÕES COM CRÉDITO DO IMPOSTO", 42, false, "OPERAÇÕES COM DÉBITO DO IMPOSTO"};
const Cabecalho LinhaIcms1 = {{"CODIFICAÇÃO", 30}, {"", 0}, {"VALORES CONTÁBEIS", 21}, {"ICMS - VALORES FISCAIS", 120}};
const Cabecalho LinhaIcms2 = {{"CONTÁBIL", 15}, {"FISCAL", 15}, {"", 0}, {"", 21}, ComCredito42, SemCredito};
// The zero-width cell stands after the 21-wide blank here and before it in the lines above. All
// these cells are blank, so only their sum counts: 15 + 15 + 21 matches 30 + 21.
const Cabecalho InicioIcms3 = {{"", 15},
                               {"", 15},
                               {"", 21},
                               {"", 0},
                               {"BASE DE CÁLCULO", 21},
                               {"IMPOSTO CREDITADO", 21, false, "IMPOSTO DEBITADO"},
                               {"ISENTAS NÃO TRIB.", 21},
                               {"OUTRAS", 17, true}};

// The first list is taken by value, so the shared beginning stays unchanged for the other forms
// that extend it.
Cabecalho mais(Cabecalho c, const Cabecalho& resto)
{
    c.insert(c.end(), resto.begin(), resto.end());
    return c;
}

const std::vector<Coluna> InicioIcms = {
    {"VLR_CONTABIL", "Valor Contábil", 17, "VALOR_CONTABIL"}, {"ICMS_BC", "Base Cálculo", 21, "BASE_CALCULO"}};
const std::vector<Coluna> FimIcms = {{"ICMS_OUTROS", "Outras", 21, "OUTRAS"},
                                     {"ICMS_ST_BC", "Base ST", 17, "BASE_ICMS_ST"},
                                     {"ICMS_ST", "ICMS ST", 17, "ICMS_ST"}};
// The parts are joined in the order given, which becomes the order of the amounts on the printed
// line.
std::vector<Coluna> colunas(std::initializer_list<std::vector<Coluna>> partes)
{
    std::vector<Coluna> out;
    for (const std::vector<Coluna>& p : partes)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The table is built at the first call and kept. Its widths must agree with each other:
// "CODIFICAÇÃO" 25 is 15 + 10, the same as larguraRotulo and as 15 plus larguraCFOP, and the 57 of
// the second header line covers the columns of 21, 17 and 19. ICMSUFREM has no dataset field, so
// it is printed and totalled but not written to the template's rows.
const Forma& FormaIcms()
{
    static const Forma f{
        colunas({InicioIcms,
                 {{"ICMS", Creditado, 17, "IMPOSTO_CREDITADO"},
                  {"ICMSUFREM", Remetente, 19, nullptr},
                  {"ICMS_SENTO", "Isentas", 21, "ISENTAS"}},
                 FimIcms}),
        {Cabecalho{{"CODIFICAÇÃO", 25}, {"", 0}, {"VALORES CONTÁBEIS", 21}, {"ICMS - VALORES FISCAIS", 120}},
         Cabecalho{{"CONTÁBIL", 15},
                   {"FISCAL", 10},
                   {"", 0},
                   {"", 21},
                   {"OPERAÇÕES COM CRÉDITO DO IMPOSTO", 57, false, "OPERAÇÕES COM DÉBITO DO IMPOSTO"},
                   SemCredito},
         Cabecalho{{"", 15},
                   {"", 10},
                   {"", 21},
                   {"", 0},
                   {"BASE DE CÁLCULO", 21},
                   {"   IMP. CREDITADO", 17, false, "IMP. DEBITADO"},
                   {"   ICMS REMETENTE", 19, false, "ICMS REMETENTE"},
                   {"ISENTAS NÃO TRIB.", 21},
                   {"OUTRAS", 17, true},
                   {"BASE ICMS ST", 17, true},
                   {"ICMS ST", 17, true}}},
        10,
        25,
        &DatasetsIcms,
        "ICMS",
        true,
        true};
    return f;
}

// The credited amount comes from ICMSTOTAL here and there is no "ICMS Remetente" column, so
// somaRemetente is false. It fills the same datasets as FormaIcms, so running one of the two
// registers replaces the rows left by the other.
const Forma& FormaPartilha()
{
    static const Forma f{
        colunas({InicioIcms, {{"ICMSTOTAL", Creditado, 21, "IMPOSTO_CREDITADO"}, {"ICMS_SENTO", "Isentas", 21, "ISENTAS"}},
                 FimIcms}),
        {LinhaIcms1, LinhaIcms2, mais(InicioIcms3, {{"BASE ICMS ST", 17, true}, {"ICMS ST", 17, true}})},
        15,
        30,
        &DatasetsIcms,
        "ICMS",
        false,
        true};
    return f;
}

// With no datasets and no tax name, this form only prints its two sections: secao skips the
// template rows and montar skips the balance. That is why its columns name no dataset field.
const Forma& FormaGIA()
{
    static const Forma f{colunas({InicioIcms,
                                  {{"ICMS", Creditado, 21, nullptr},
                                   {"ICMS_SENTO", "Isentas", 21, nullptr},
                                   {"GIAOUTRAS", "Outras", 21, nullptr},
                                   {"GIAAJUSTES", "Ajustes", 27, nullptr}}}),
                         {LinhaIcms1, LinhaIcms2, mais(InicioIcms3, {{"AJUSTES/EXCLUÍDAS", 27, true}})},
                         15,
                         30,
                         nullptr,
                         nullptr,
                         false,
                         false};
    return f;
}

// The tax columns are 30 wide here, so each 60-wide caption of the second header line covers two
// of them and the 120 of the first covers all four.
const Forma& FormaIpi()
{
    static const Forma f{
        {{"VLR_CONTABIL", "Valor Contábil", 17, "VALOR_CONTABIL"},
         {"IPI_BC", "Base Cálculo", 30, "BASE_CALCULO"},
         {"IPI", Creditado, 30, "IMPOSTO_CREDITADO"},
         {"IPI_ISENTO", "Isentas", 30, "ISENTAS"},
         {"IPI_OUTRAS", "Outras", 30, "OUTRAS"}},
        {Cabecalho{{"CODIFICAÇÃO", 30}, {"", 0}, {"VALORES CONTÁBEIS", 30}, {"IPI - VALORES FISCAIS", 120}},
         Cabecalho{{"CONTÁBIL", 15},
                   {"", 0},
                   {"FISCAL", 15},
                   {"", 30},
                   {"OPERAÇÕES COM CRÉDITO DO IMPOSTO", 60, false, "OPERAÇÕES COM DÉBITO DO IMPOSTO"},
                   {"OPERAÇÕES SEM CRÉDITO DO IMPOSTO", 60, false, "OPERAÇÕES SEM DÉBITO DO IMPOSTO"}},
         Cabecalho{{"", 15},
                   {"", 15},
                   {"", 30},
                   {"", 0},
                   {"BASE DE CÁLCULO", 30},
                   {"IMPOSTO CREDITADO", 30, false, "IMPOSTO DEBITADO"},
                   {"ISENTAS NÃO TRIB.", 30},
                   {"OUTRAS", 17, true}}},
        15,
        30,
        &DatasetsIpi,
        "IPI",
        false,
        true};
    return f;
}

// The order of the groups carries through to the balance, where creditos[0], [1] and [2] are
// groups 1, 2 and 3. Each group needs its label at the same position.
const SecaoCFOP Entradas{false, {"1", "2", "3"}, {"1.000 DO ESTADO", "2.000 DE OUTROS ESTADOS", "3.000 DO EXTERIOR"}};
const SecaoCFOP Saidas{true, {"5", "6", "7"}, {"5.000 PARA O ESTADO", "6.000 PARA OUTROS ESTADOS", "7.000 PARA O EXTERIOR"}};

// A zero-width cell takes the widening d, and disappears when d is zero too. A cell without an
// exit caption shows its entry text in both sections.
QString cabecalho(const Cabecalho& linha, bool entrada, int d)
{
    QString out;
    for (const Celula& c : linha) {
        const QString texto = QString::fromUtf8(!entrada && c.saida ? c.saida : c.entrada);
        const int largura = c.largura ? c.largura : d;
        if (largura)
            out += c.direita ? direita(texto, largura) : esquerda(texto, largura);
    }
    return out;
}

// valores must hold one amount per column of the form, in the same order, since the index is
// shared. Columns with no dataset field are passed over without shifting the others.
void gravar(db::ClientDataSet& ds, const Forma& f, const QString& rotulo, const std::vector<Currency>& valores)
{
    ds.append();
    ds.fieldByName(QStringLiteral("DESCRICAO")).setValue(rotulo);
    for (size_t i = 0; i < f.colunas.size(); ++i)
        if (f.colunas[i].dataset)
            ds.fieldByName(QString::fromLatin1(f.colunas[i].dataset)).setValue(valores[i]);
    ds.post();
}

// Every column is totalled, so the section's sums follow the form's columns.
// Returns the "Imposto Creditado" of each group for the balance (plus "ICMS
// Remetente" where the form says so).
std::array<Currency, 3> secao(TfmLFRelatorios64& janela, const Forma& forma, const SecaoCFOP& s, db::Query& consulta,
                              int d)
{
    QStringList linhas;
    for (const Cabecalho& c : forma.cabecalho)
        linhas << cabecalho(c, !s.saida, d);
    std::vector<ColunaSecao> colunas;
    for (const Coluna& c : forma.colunas)
        colunas.push_back({c.campo, c.largura, c.rubrica, c.largura});
    const SomasSecao r = MontarSecao(janela, {s, linhas, 15, forma.larguraCFOP + d, d, colunas, forma.larguraRotulo},
                                     consulta);

    // For a group with 100.00 credited and 5.00 of "ICMS Remetente", the result is 105.00 in
    // FormaIcms and 100.00 in the forms where somaRemetente is false.
    std::array<Currency, 3> saldo{};
    for (size_t g = 0; g < saldo.size(); ++g)
        for (size_t i = 0; i < forma.colunas.size(); ++i) {
            const char* rubrica = forma.colunas[i].rubrica;
            if (!std::strcmp(rubrica, Creditado) || (forma.somaRemetente && !std::strcmp(rubrica, Remetente)))
                saldo[g] = saldo[g] + r.subtotais[g][i];
        }
    // The template's rows are replaced on each run: three subtotal rows and one "TOTAIS" row for
    // this section. Any pending edit is cancelled before a dataset is emptied, and the other
    // section's pair is not touched.
    if (forma.datasets) {
        frame::TdmRelCTB& dm = ModuloRelatoriosSaldos();
        const size_t base = s.saida ? 2 : 0;
        db::ClientDataSet& sub = dm.*(*forma.datasets)[base];
        db::ClientDataSet& tot = dm.*(*forma.datasets)[base + 1];
        ug::CancelarAlteracoes(sub);
        sub.emptyDataSet();
        for (size_t g = 0; g < s.rotulos.size(); ++g)
            gravar(sub, forma, QString::fromUtf8(s.rotulos[g]), r.subtotais[g]);
        ug::CancelarAlteracoes(tot);
        tot.emptyDataSet();
        gravar(tot, forma, QStringLiteral("TOTAIS"), r.totais);
    }
    return saldo;
}

// Runs a form from start to end: the optional dialog, the entries, the exits, then the balance,
// which needs the sums of both sections. The first query of the arguments is the entries' and the
// second the exits'.
void montar(TfmLFRelatorios64& janela, const Forma& forma, const ArgumentosLF& a, const QString& marca = QString())
{
    const auto log = [&marca](const QString& t) {
        if (!marca.isEmpty())
            ug::Log(marca, t);
    };
    log(QStringLiteral("***INICIO"));
    try {
        const ContextoRelatorio& ctx = a.contexto;
        std::optional<QStringList> lstCreditos, lstDebitos;
        Currency dTotCreditos, dTotDebitos;
        // The dialog comes before any section is built. When it is not shown, both lists reach the
        // balance without a value.
        if (forma.dialogo && ctx.opcao(0))
            SelecionaOutrasInformacoes(lstCreditos, lstDebitos, dTotCreditos, dTotDebitos, 65);
        // Option 1 widens the description by 10, in the header and the detail lines alike; in
        // FormaIcms the CFOP field goes from 10 to 20.
        const int d = ctx.opcao(1) ? 10 : 0;

        // A query that is absent or null leaves its section out, and its three groups enter the
        // balance as zero.
        db::Query* entradas = a.consultas.size() > 0 ? a.consultas[0] : nullptr;
        db::Query* saidas = a.consultas.size() > 1 ? a.consultas[1] : nullptr;
        std::array<Currency, 3> creditos{}, debitos{};
        if (entradas)
            creditos = secao(janela, forma, Entradas, *entradas, d);
        if (saidas)
            debitos = secao(janela, forma, Saidas, *saidas, d);

        if (forma.imposto) {
            // Without an end date this is an invalid QDate, whose year and month are both 0, and
            // those are the values handed to the balance.
            const QDate ate = ctx.dataAte.value_or(QDate());
            const SecaoSaldos secao{.contexto = ctx, .linhas = janela.cdsVertical};
            ImprimirSaldosRelApuracao(secao, creditos[0], creditos[1], creditos[2],
                                      debitos[0], debitos[1], debitos[2], dTotCreditos, dTotDebitos, lstCreditos,
                                      lstDebitos, QString::fromLatin1(forma.imposto), ate.year(), ate.month());
        }
    } catch (const std::exception& e) {
        // The error is logged before Falha is called, because Falha stops the search.
        log(QStringLiteral(" EXCEPTION --> ") + ug::TratarExcecao(e));
        Falha(e, QStringLiteral("Erro: ao gerar Relatório de Apuração.\r"));
    }
    log(QStringLiteral("***FIM"));
}

}  // namespace

void MontarRelApuracaoICMS(TfmLFRelatorios64& janela, const ArgumentosLF& a) { montar(janela, FormaIcms(), a); }

// Differs from MontarRelApuracaoICMS only in the form it hands to montar; the path through the
// sections and the balance is the same.
void MontarRelApuracaoICMScomPARTILHA(TfmLFRelatorios64& janela, const ArgumentosLF& a)
{
    montar(janela, FormaPartilha(), a);
}

void MontarRelApuracaoICMSGIA(TfmLFRelatorios64& janela, const ArgumentosLF& a)
{
    montar(janela, FormaGIA(), a, MarcaGIA);
}

void MontarRelApuracaoIPI(TfmLFRelatorios64& janela, const ArgumentosLF& a) { montar(janela, FormaIpi(), a); }

}  // namespace ctb::fiscal_assessment
