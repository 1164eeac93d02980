// The PIS/COFINS, IR and CSLL assessment registers: the period's items by CFOP
// and rate, entries then exits, each section with its detail lines, the
// subtotals of its three CFOP groups and their total, then the tax's balance
// section; PIS/COFINS on request also recomputes its taxes on the revenue less
// its deductions. One section builder reads each register's table.
#include "uLFRelatoriosApuracao.h"
#include "uLFLinhasApuracao.h"
#include "uLFSecaoApuracao.h"
#include "uLFSaldosApuracaoIR.h"
#include "uLFSaldosApuracaoPisCofins.h"
#include "uLFSaldosComum.h"

#include "DataSet.h"
#include "PtBr.h"
#include "Query.h"
#include "Scaled.h"
#include "uDados.h"
#include "uLFCarregaMvtoFiscal.h"
#include "uLFRelatorios64.h"
#include "uLFRelatorios64OutrasOpcoes.h"
#include "uLFRelatoriosRotinas.h"
#include "uLFRelatoriosTexto.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uTextos.h"
#include "uValores.h"
#include "udmRelCTB.h"

#include <array>
#include <deque>
#include <vector>

namespace ctb::fiscal_assessment {

using namespace fiscal_reports;

namespace {

const QString MarcaPisCofins = QStringLiteral("[TfmLFRelatorios64.MontarRelApuracaoPISCOFINS]");
const QString ErroApuracao = QStringLiteral("Erro: ao gerar Relatório de Apuração.\r");

// A column after the CFOP: the query's column, its header in each section, its
// widths in the entries' and the exits' detail lines, and the running total it
// feeds with that total's width on the subtotal lines (none: a rate, printed only).
struct Coluna {
    const char* campo;
    const char* cabecalhoEntrada;
    const char* cabecalhoSaida;
    int entrada;
    int saida;
    const char* rubrica = nullptr;
    int subtotal = 0;
};

struct Forma {
    int cfopEntrada, cfopSaida;  // the CFOP column before the description widening
    int rotulo;                  // subtotal labels
    bool rotuloAlarga;           // the labels widen with the description
    std::vector<Coluna> colunas;
};

const Forma& FormaPisCofins()
{
    static const Forma f{15, 15, 15, false,
                         {{"VLR_CONTABIL", "VALORES CONTÁBEIS", "VALORES CONTÁBEIS", 20, 20, "Valor Contábil", 20},
                          {"PIS_BC", "BASE PIS", "BASE PIS", 18, 18, "Base Pis", 18},
                          {"COFINS_BC", "BASE COFINS", "BASE COFINS", 18, 18, "Base Cofins", 18},
                          {"PIS", "VALOR PIS", "IMPOSTO PIS", 18, 18, "Imposto Pis", 18},
                          {"COFINS", "VALOR COFINS", "IMPOSTO COFINS", 18, 18, "Imposto Cofins", 18},
                          {"PIS_ALIQ", "ALQ PIS", "ALQ PIS", 9, 9},
                          {"COFINS_ALIQ", "ALQ COFINS", "ALQ COFINS", 12, 12}}};
    return f;
}

// IR and CSLL: the same table over the tax's word. Both sections end their
// accounting value at 55 plus the widening.
Forma formaImposto(const char* palavra)
{
    static std::deque<QByteArray> textos;  // the tables' texts live as long as the program
    auto t = [](const QString& s) {
        textos.push_back(s.toUtf8());
        return textos.back().constData();
    };
    const QString p = QString::fromLatin1(palavra);
    return {25,
            30,
            30,
            true,
            {{"VLR_CONTABIL", "VALORES CONTÁBEIS", "VALORES CONTÁBEIS", 30, 25, "Valor Contábil", 25},
             {t(p + "_BC"), t("BASE " + p), t("BASE " + p), 30, 30, t("Base " + p), 30},
             {t(p), t("VALOR " + p), t("IMPOSTO " + p), 30, 30, t("Imposto " + p), 30},
             {t(p + "_ALIQ"), t("ALQ " + p), t("ALQ " + p), 30, 30}}};
}
const Forma& FormaIR()
{
    static const Forma f = formaImposto("IR");
    return f;
}
const Forma& FormaCSLL()
{
    static const Forma f = formaImposto("CSLL");
    return f;
}

const SecaoCFOP Entradas{false, {"1", "2", "3"}, {"1 DO ESTADO", "2 OUT ESTADOS", "3 EXTERIOR"}};
const SecaoCFOP Saidas{true, {"5", "6", "7"}, {"5 PARA O ESTADO", "6 OUT ESTADOS", "7 EXTERIOR"}};

SomasSecao secao(TfmLFRelatorios64& janela, const Forma& f, const SecaoCFOP& s, db::Query& q, int descricao)
{
    const int cfop = s.saida ? f.cfopSaida : f.cfopEntrada;
    QString cabecalho = esquerda(QStringLiteral("FISCAL"), cfop) + QString(descricao, u' ');
    std::vector<ColunaSecao> colunas;
    for (const Coluna& c : f.colunas) {
        cabecalho += direita(QString::fromUtf8(s.saida ? c.cabecalhoSaida : c.cabecalhoEntrada),
                             s.saida ? c.saida : c.entrada);
        colunas.push_back({c.campo, s.saida ? c.saida : c.entrada, c.rubrica, c.subtotal});
    }
    return MontarSecao(janela,
                       {s, {cabecalho}, 0, cfop + descricao, descricao, colunas,
                        f.rotulo + (f.rotuloAlarga ? descricao : 0)},
                       q);
}

// "Outras Informações", when ticked: its lists and totals.
struct Outras {
    std::optional<QStringList> creditos, debitos;
    Currency totalCreditos, totalDebitos;
};
Outras outrasInformacoes(const ContextoRelatorio& ctx)
{
    Outras o;
    if (ctx.opcao(0))
        SelecionaOutrasInformacoes(o.creditos, o.debitos, o.totalCreditos, o.totalDebitos, 81);
    return o;
}

int larguraDescricao(const ContextoRelatorio& ctx) { return ctx.opcao(1) ? 10 : 0; }
int anoAte(const ContextoRelatorio& ctx) { return ctx.dataAte ? ctx.dataAte->year() : 0; }
int mesAte(const ContextoRelatorio& ctx) { return ctx.dataAte ? ctx.dataAte->month() : 0; }

// ---- PIS/COFINS

// The template's rows: the three subtotals, then the total.
void gravarLinhas(db::ClientDataSet& subtotais, db::ClientDataSet& total, const SecaoCFOP& s, const SomasSecao& r)
{
    const char* const campos[] = {"VALOR_CTB", "BASE_PIS", "BASE_COFINS", "VALOR_PIS", "VALOR_COFINS"};
    const auto gravar = [&](db::ClientDataSet& ds, const QString& descricao, const std::vector<Currency>& v) {
        ds.append();
        ds.fieldByName(QStringLiteral("DESCRICAO")).setAsString(descricao);
        for (size_t i = 0; i < std::size(campos); ++i)
            ds.fieldByName(QString::fromLatin1(campos[i])).setValue(v[i]);
        ds.post();
    };
    subtotais.emptyDataSet();
    for (size_t g = 0; g < 3; ++g)
        gravar(subtotais, QString::fromLatin1(s.rotulos[g]), r.subtotais[g]);
    total.emptyDataSet();
    gravar(total, QStringLiteral("TOTAIS"), r.totais);
}

// A deductions line: its amount already in cents.
QString linhaDeducao(const QString& rotulo, const Scaled& v)
{
    return esquerda(rotulo, 81) + ptbr::formatNumber(v, Formato).rightJustified(21, u' ');
}

// The book's totals by CFOP of one direction under the window's filters, of
// the operations `tipos` alone: what its register counts, the company's own.
std::unique_ptr<db::Query> porCFOP(const ContextoRelatorio& ctx, bool saida, const QString& tipos)
{
    std::unique_ptr<db::Query> q =
        CarregaMvtoFiscal(ctx, FiltroDe(ctx).comMovimento(saida ? QStringLiteral("S") : QStringLiteral("E")),
                          FlagsLF{.bEntrada = !saida, .bSaida = saida, .bAgruparCFOP = true});
    ug::AlocaFiltro(QStringLiteral("op.tipo_op in (%1)").arg(tipos), *q);
    q->open();
    return q;
}

void deducoes(TfmLFRelatorios64& janela, const ContextoRelatorio& ctx)
{
    ug::Log(MarcaPisCofins, QStringLiteral("Mostrar Outras Deduções da Base PIS/COFINS"));
    const QString vendas = QStringLiteral("'1','2','4','7','8'");
    Currency receita, ipi, icmsST, icms;
    {
        std::unique_ptr<db::Query> q = porCFOP(ctx, true, vendas);
        for (q->first(); !q->eof(); q->next())
            receita += q->fieldByName(QStringLiteral("VLR_CONTABIL")).asCurrency();
    }
    // The sales' IPI and ICMS as the ICMS assessment counts them: a service's
    // ISSQN, kept in those columns, is no ICMS or IPI.
    {
        ContextoRelatorio icmsIpi = ctx;
        icmsIpi.relatorio = QStringLiteral("Apuração > ICMS");
        std::unique_ptr<db::Query> q = porCFOP(icmsIpi, true, vendas);
        for (q->first(); !q->eof(); q->next()) {
            ipi += q->fieldByName(QStringLiteral("IPI")).asCurrency();
            icmsST += q->fieldByName(QStringLiteral("ICMS_ST")).asCurrency();
            icms += q->fieldByName(QStringLiteral("ICMS")).asCurrency();
        }
    }
    // The returns as the entries' register counts them, typed ones too.
    Currency devolucoes;
    {
        std::unique_ptr<db::Query> q = porCFOP(ctx, false, QStringLiteral("'D'"));
        for (q->first(); !q->eof(); q->next())
            devolucoes += q->fieldByName(QStringLiteral("VLR_CONTABIL")).asCurrency();
    }

    Currency pisNormal, cofinsNormal;
    for (const char* g : Saidas.grupos) {
        pisNormal += janela.RetornaTotalRegistro(ChaveGrupo(QString::fromLatin1(g), "Imposto Pis"));
        cofinsNormal += janela.RetornaTotalRegistro(ChaveGrupo(QString::fromLatin1(g), "Imposto Cofins"));
    }
    const Currency deducao = ipi + icmsST + icms + devolucoes;
    const Currency base = receita - deducao;
    // Each tax to the cent as it prints, so the differences below foot with their lines.
    const Scaled pisBase = ug::Trunc2Casas(base.toScaled() * Scaled(65, 4));
    const Scaled cofinsBase = ug::Trunc2Casas(base.toScaled() * Scaled(3, 2));

    const auto linha = [&](const QString& l) { Adicionar(janela, l); };
    const auto montante = [&](const char* rotulo, Currency v) { linha(linhaDeducao(QString::fromUtf8(rotulo), v.toScaled())); };
    linha(LinhaBranca());
    AdicionarCabecalho(janela, {QStringLiteral("OUTRAS DEDUÇÕES DA BASE DE CÁLCULO")});
    montante("(=)  Total da Receita Bruta (Faturamento Mensal)", receita);
    linha(Regua());
    montante("(-)  IPI Sobre Venda", ipi);
    montante("(-)  ICMS ST", icmsST);
    montante("(-)  ICMS Sobre Vendas", icms);
    montante("(-)  Devoluções", devolucoes);
    linha(Regua());
    montante("(=)  Total das Deduções", deducao);
    linha(Regua());
    montante("(=)  Base PIS/COFINS com Deduções", base);
    linha(Regua());
    linha(QString());
    linha(linhaDeducao(QStringLiteral("(=) PIS com Dedução do ICMS Sobre Vendas = Base de Cálculo X 0,65%"), pisBase));
    linha(linhaDeducao(QStringLiteral("(=) COFINS com Dedução do ICMS Sobre Vendas = Base de Cálculo X 3%"), cofinsBase));
    linha(Regua());
    linha(LinhaBranca());
    // Captions naming the rate over the register's own exit totals.
    montante("(=) PIS Devido Apuração Normal = Base de Cálculo X 0,65%", pisNormal);
    montante("(=) COFINS Devido Apuração Normal = Base de Cálculo X 3%", cofinsNormal);
    linha(Regua());
    linha(LinhaBranca());
    linha(linhaDeducao(QStringLiteral("(=)  PIS Diferença = Base de Cálculo X 0,65%"), pisNormal.toScaled() - pisBase));
    linha(linhaDeducao(QStringLiteral("(=)  COFINS Diferença = Base de Cálculo X 3%"),
                       cofinsNormal.toScaled() - cofinsBase));
}

// ---- IR and CSLL

using SaldosImposto = void (*)(const SecaoSaldos&, Currency, Currency, Currency, Currency, Currency, Currency,
                               Currency, Currency, Currency, Currency, Currency, Currency, Currency, Currency,
                               const std::optional<QStringList>&, const std::optional<QStringList>&, const QString&,
                               int, int);

void montarImposto(TfmLFRelatorios64& janela, const ArgumentosLF& a, const Forma& f, const char* palavra,
                   SaldosImposto saldos)
{
    const ContextoRelatorio& ctx = a.contexto;
    try {
        Outras o = outrasInformacoes(ctx);
        const int d = larguraDescricao(ctx);
        db::Query* ent = a.consultas.size() > 0 ? a.consultas[0] : nullptr;
        db::Query* sai = a.consultas.size() > 1 ? a.consultas[1] : nullptr;
        const size_t imposto = 2;  // the tax among the totalled columns
        const SomasSecao e = ent ? secao(janela, f, Entradas, *ent, d) : SomasVazias(3);
        const SomasSecao s = sai ? secao(janela, f, Saidas, *sai, d) : SomasVazias(3);
        const auto lido = [&](const SomasSecao& r, int g) { return r.lidos[g][imposto]; };
        saldos(SecaoSaldos{ctx, janela.cdsVertical}, lido(e, 0), lido(e, 1), lido(e, 2), lido(s, 0), lido(s, 1),
               lido(s, 2), lido(e, 0), lido(e, 1), lido(e, 2), lido(s, 0), lido(s, 1), lido(s, 2), o.totalCreditos,
               o.totalDebitos, o.creditos, o.debitos, QString::fromLatin1(palavra), anoAte(ctx), mesAte(ctx));
    } catch (const std::exception& e) {
        Falha(e, ErroApuracao);
    }
}

}  // namespace

void MontarRelApuracaoPISCOFINS(TfmLFRelatorios64& janela, const ArgumentosLF& a)
{
    const ContextoRelatorio& ctx = a.contexto;
    ug::Log(MarcaPisCofins, QStringLiteral("***INICIO"));
    try {
        Outras o = outrasInformacoes(ctx);
        const int d = larguraDescricao(ctx);
        db::Query* ent = a.consultas.size() > 0 ? a.consultas[0] : nullptr;
        db::Query* sai = a.consultas.size() > 1 ? a.consultas[1] : nullptr;
        frame::TdmRelCTB& dm = ModuloRelatoriosSaldos();
        const size_t colunas = 5;
        SomasSecao e = SomasVazias(colunas), s = SomasVazias(colunas);
        if (ent) {
            e = secao(janela, FormaPisCofins(), Entradas, *ent, d);
            gravarLinhas(dm.cdsLFApurPisCofinsSubEnt, dm.cdsLFApurPisCofinsTotEnt, Entradas, e);
        }
        if (sai) {
            s = secao(janela, FormaPisCofins(), Saidas, *sai, d);
            gravarLinhas(dm.cdsLFApurPisCofinsSubSAI, dm.cdsLFApurPisCofinsTotSAI, Saidas, s);
        }
        // Among the totalled columns PIS is the fourth and COFINS the fifth.
        const auto pis = [](const SomasSecao& r, int g) { return r.lidos[g][3]; };
        const auto cofins = [](const SomasSecao& r, int g) { return r.lidos[g][4]; };
        const auto ambos = [&](const SomasSecao& r, int g) { return pis(r, g) + cofins(r, g); };
        ImprimirSaldosRelApuracaoPIS_COFINS(
            SecaoSaldos{ctx, janela.cdsVertical}, pis(e, 0), pis(e, 1), pis(e, 2), pis(s, 0), pis(s, 1), pis(s, 2),
            cofins(e, 0), cofins(e, 1), cofins(e, 2), cofins(s, 0), cofins(s, 1), cofins(s, 2), ambos(e, 0),
            ambos(e, 1), ambos(e, 2), ambos(s, 0), ambos(s, 1), ambos(s, 2), o.totalCreditos, o.totalDebitos,
            o.creditos, o.debitos, QStringLiteral("PISCOFINS"), anoAte(ctx), mesAte(ctx));
        if (ctx.opcao(ctx.gravarSaldosSPED ? 3 : 2))
            deducoes(janela, ctx);
        ug::Log(MarcaPisCofins, QStringLiteral("***FIM"));
    } catch (const std::exception& e) {
        ug::Log(MarcaPisCofins, QStringLiteral(" EXCEPTION -->") + ug::TratarExcecao(e));
        ug::Log(MarcaPisCofins, QStringLiteral("***FIM"));
        Falha(e, ErroApuracao);
    }
}

void MontarRelApuracaoIR(TfmLFRelatorios64& janela, const ArgumentosLF& a)
{
    montarImposto(janela, a, FormaIR(), "IR", &ImprimirSaldosRelApuracaoIR);
}

void MontarRelApuracaoCSLL(TfmLFRelatorios64& janela, const ArgumentosLF& a)
{
    montarImposto(janela, a, FormaCSLL(), "CSLL", &ImprimirSaldosRelApuracaoCSLL);
}

}  // namespace ctb::fiscal_assessment
