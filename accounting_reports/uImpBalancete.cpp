#include "uImpBalancete.h"

#include "DataSet.h"
#include "PtBr.h"
#include "Statement.h"
#include "Udatamod.h"
#include "uImpDemonstrativos.h"
#include "uMeses.h"
#include "uImprComum.h"
#include "uMensagens.h"
#include "uValores.h"

namespace ctb::reports {

using namespace ctb::report;
using db::Value;

namespace {

// A row per text line of the character printers.
constexpr double AlturaLinha = LinhaTextoImpr;

const QStringList ObjetosDiferencas = {"rllbAtencao",     "rllbDebitos",     "rllbCreditos",     "rllbDiferencas",
                                       "rllbVlrDebitos",  "rllbVlrCreditos", "rllbVlrDiferencas"};
const QStringList ValoresLinha = {"SLD_ANTERIOR", "MVTO_DEBITO", "MVTO_CREDITO", "SLD_ATUAL"};

// What the form's handlers keep while it prints.
struct Estado {
    OpcoesImpressao opcoes;
    bool plano = false;
    int meses = 0, mesAcumulado = 0;  // an accumulated trial balance's months and first month
    QuebraPaginas quebras;
    QDate inicio, fim;  // the period of the last header, for the differences
    bool espaco = false, negrito = true, imprimiu = false;
    QStringList objetosLinha;  // what prints bold with its row: the detail's objects laid out
};

// The period of the row at the top of the page: its month, or from the window's
// first month for the accumulated trial balance; the days are kept.
QString periodoPagina(Estado& e, db::DataSet& linha)
{
    const int mes = int(linha.fieldByName(QStringLiteral("MES")).asInteger()), ano = AnoLinha(linha);
    e.inicio = QDate(ano, e.meses && e.mesAcumulado ? e.mesAcumulado : mes, 1);
    const QDate primeiroDoMes(ano, mes, 1);
    e.fim = primeiroDoMes.isValid() ? primeiroDoMes.addDays(primeiroDoMes.daysInMonth() - 1) : QDate();
    if (!e.inicio.isValid())
        ug::MostraAviso(QStringLiteral("Erro ao gerar data inicial para verificação de diferenças."), false);
    if (!e.fim.isValid())
        ug::MostraAviso(QStringLiteral("Erro ao gerar data final para verificação de diferenças."), false);
    const QString periodo = linha.fieldByName(QStringLiteral("Periodo")).asString();
    if (!periodo.isEmpty())
        return QStringLiteral("Período: ") + periodo;
    return TextoPeriodo(e.inicio, e.fim);
}

// The debits, credits and their difference of the active company's entries in
// the kept days; nothing shows when they balance.
void diferencas(Estado& e, BandPrint& b)
{
    bool mostrar = e.imprimiu && e.inicio.isValid() && e.fim.isValid();
    if (mostrar) {
        db::Statement s(ug::dmGlobal->Database1,
                        QStringLiteral("select coalesce(sum(LCVALORDEBITO), 0), coalesce(sum(LCVALORCREDITO), 0) "
                                       "from ACBM19LC where PACODIGO = :empresa "
                                       "and LCDATALANCAMENTO between :inicio and :fim"));
        s.setParams({{QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva},
                     {QStringLiteral("inicio"), e.inicio},
                     {QStringLiteral("fim"), e.fim}});
        s.execute();
        s.fetch();
        const Currency debitos = s.value(0).asCurrency(), creditos = s.value(1).asCurrency();
        const Currency diferenca = debitos - creditos;
        mostrar = !ug::Trunc2Casas(diferenca).isZero();
        b.object(QStringLiteral("rllbVlrDebitos")).setText(ptbr::formatNumber(debitos, FormatoValorImpr));
        b.object(QStringLiteral("rllbVlrCreditos")).setText(ptbr::formatNumber(creditos, FormatoValorImpr));
        b.object(QStringLiteral("rllbVlrDiferencas")).setText(ptbr::formatNumber(diferenca, FormatoValorImpr));
    }
    for (const QString& nome : ObjetosDiferencas)
        b.object(nome).setVisible(mostrar);
}

}  // namespace

std::unique_ptr<Report> FormBalancete(DadosRelatorio& dados, const OpcoesImpressao& opcoes)
{
    auto e = std::make_shared<Estado>();
    e->opcoes = opcoes;
    e->plano = opcoes.tipoRelatorio == 10;
    if (opcoes.tipoRelatorio == 1) {
        e->meses = opcoes.iMeses;
        e->mesAcumulado = NumeroMes(opcoes.cbMes);
    }
    db::DataSet* ds = e->plano ? static_cast<db::DataSet*>(&dados.cdsPlanoCtas) : &dados.cdsBalancete;

    FormImpressao f({QStringLiteral("RLImpBalancete"), e->plano ? TituloPlanoContas : TituloBalancete}, opcoes);
    Report& r = f.relatorio();
    r.setPrintEmpty(false);

    // Column titles and the detail, as the layout and the four boxes choose.
    auto& s = r.addSection(QStringLiteral("rlbDetalhe"), ds, AlturaLinha);
    Band& d = s.detail();
    const bool quebrar = !e->plano && opcoes.ckQuebraDescCtaBalancete;
    const double larguraConta = e->plano ? 100 : 86;
    ReportObject& conta = f.fonteDetalhe(d.expression(QStringLiteral("rlmeConta"), {0, 0, larguraConta, AlturaLinha},
                                                      [](Context& c) { return Value(TextoConta(*c.dataSet(), false)); }));
    // A long account wraps when asked, else it is cut at its column.
    if (quebrar)
        conta.wrap();
    else
        conta.cut();
    std::vector<TituloColuna> titulos{{QStringLiteral("rllbConta"), QStringLiteral("Código/Descrição da Conta"), 0,
                                       larguraConta}};
    if (e->plano) {
        titulos.push_back({QStringLiteral("rllbNivel"), QStringLiteral("Nível"), 101, 10});
        titulos.push_back({QStringLiteral("rllbTipo"), QStringLiteral("Tipo"), 112, 20});
        titulos.push_back({QStringLiteral("rllbOrdenacao"), QStringLiteral("Ordenação"), 133, 30});
        titulos.push_back({QStringLiteral("rllbCCusto"), QStringLiteral("Cod. C.Custo"), 164, 25});
        f.fonteDetalhe(d.field(QStringLiteral("rldbNivel"), {101, 0, 10, AlturaLinha}, QStringLiteral("PCNIVEL")));
        f.fonteDetalhe(d.field(QStringLiteral("rldbTipo"), {112, 0, 20, AlturaLinha}, QStringLiteral("PCTIPO")));
        f.fonteDetalhe(
            d.field(QStringLiteral("rldbOrdenacao"), {133, 0, 30, AlturaLinha}, QStringLiteral("PCORDENACAO")));
        f.fonteDetalhe(d.field(QStringLiteral("rldbCCusto"), {164, 0, 25, AlturaLinha}, QStringLiteral("CCODIGO")));
    } else {
        titulos.push_back({QStringLiteral("rllbNivel"), QStringLiteral("Nível"), 87, 8});
        f.fonteDetalhe(d.field(QStringLiteral("rldbNivel"), {87, 0, 8, AlturaLinha}, QStringLiteral("PCNIVEL")));
        struct Coluna {
            bool ver;
            const char *titulo, *legenda, *valor, *campo;
            double x, w;
        };
        const Coluna colunas[] = {
            {opcoes.ckImpSldAnteriorBalancete, "rllbSldAnterior", "Sld. Anterior", "rldbSldAnterior", "SLD_ANTERIOR",
             96, 22},
            {opcoes.ckImpMvtoDebBalancete, "rllbMvtoDebito", "Mvto. Débito", "rldbMvtoDebito", "MVTO_DEBITO", 122,
             22},
            {opcoes.ckImpMvtoCreBalancete, "rllbMvtoCredito", "Mvto. Crédito", "rldbMvtoCredito", "MVTO_CREDITO", 145,
             22},
            {opcoes.ckImpSldAtualBalancete, "rllbSldAtual", "Sld. Atual", "rldbSldAtual", "SLD_ATUAL", 168, 24},
        };
        for (const Coluna& c : colunas) {
            if (!c.ver)
                continue;
            titulos.push_back({QLatin1String(c.titulo), QString::fromUtf8(c.legenda), c.x, c.w, true});
            f.valorSemSinal(d, QLatin1String(c.valor), {c.x, 0, c.w, AlturaLinha}, QLatin1String(c.campo));
        }
        // The previous balance's side always prints; the current one's with its balance.
        f.fonteDetalhe(d.field(QStringLiteral("rldbIDSldAnterior"), {118.5, 0, 3, AlturaLinha},
                               QStringLiteral("ID_SLD_ANTERIOR")));
        if (opcoes.ckImpSldAtualBalancete)
            f.fonteDetalhe(
                d.field(QStringLiteral("rldbIDSldAtual"), {192.5, 0, 3, AlturaLinha}, QStringLiteral("ID_SLD_ATUAL")));
    }
    f.titulosColunas(r.columnHeader(AlturaTitulosColunas), 0, titulos);
    for (const auto& objeto : d.objects())
        e->objetosLinha << objeto->name();

    d.beforePrint = [e](BandPrint& b) {
        db::DataSet& linha = *b.dataSet();
        const OpcoesImpressao& o = e->opcoes;
        e->espaco = false;
        const int nivel = NivelConta(linha);
        if (o.ckIdentaCtaBalancete && nivel > 1) {
            ObjectPrint& conta = b.object(QStringLiteral("rlmeConta"));
            const double recuo = Pontos(5 * BrancosNivel(nivel));
            conta.moveBy(recuo, 0);
            conta.setWidth(conta.box().w - recuo);
        }
        if (!e->plano && e->quebras.avaliar(linha))
            b.newPage();
        bool imprime = TipoContaImprime(linha, o.cbTipoConta);
        if (!e->plano)
            imprime = imprime && MovimentoImprime(linha, o.cbLancamentos, ValoresLinha);
        b.setVisible(imprime);
        if (!imprime)
            return;
        if (!e->plano)
            e->quebras.imprimiu();
        if (o.ckIdentaVertCtaBalancete) {
            if (linha.fieldByName(QStringLiteral("SALTO")).asString() == u"S") {
                b.setHeight(b.height() + Pontos(20));
                e->espaco = true;
            }
            if (linha.fieldByName(QStringLiteral("PCTIPO")).asString() == u"S")
                e->negrito = true;
            NegritoObjetos(b, e->objetosLinha, e->negrito);
        }
        // After the row: the row under a gap starts bold.
        e->negrito = e->espaco;
        e->imprimiu = true;
    };

    // Every page's header: the period of its first row, or none on the chart.
    Band& cabecalho = f.cabecalho();
    cabecalho.beforePrint = [e, ds, anterior = cabecalho.beforePrint](BandPrint& b) {
        if (b.pageNumber() == b.report().firstPageNumber()) {
            ds->first();
            e->negrito = true;
            e->imprimiu = false;
            e->inicio = e->fim = QDate();
            if (!e->plano)
                e->quebras.iniciar(*ds);
        }
        anterior(b);
        if (e->plano) {
            b.object(objimpr::Periodo).setVisible(false);
            b.object(objimpr::Emissao).setVisible(false);
        }
    };
    if (!e->plano)
        f.definirPeriodo([e, ds](BandPrint&) { return periodoPagina(*e, *ds); });

    // A blank line, the warning, the titles and the values, a text line each.
    const double l = LinhaTextoImpr;
    Band& soma = r.summary(4 * l);
    const double w = f.largura();
    soma.text(QStringLiteral("rllbAtencao"), {0, l, w, 4}, AtencaoDiferencas).center().bold().underline();
    const char* legendas[][3] = {{"rllbDebitos", "Débitos", "rllbVlrDebitos"},
                                 {"rllbCreditos", "Créditos", "rllbVlrCreditos"},
                                 {"rllbDiferencas", "Diferenças", "rllbVlrDiferencas"}};
    for (int i = 0; i < 3; ++i) {
        const double x = 40 + i * 42;
        soma.text(QLatin1String(legendas[i][0]), {x, 2 * l, 38, 4}, QString::fromUtf8(legendas[i][1])).right().bold();
        soma.text(QLatin1String(legendas[i][2]), {x, 3 * l, 38, 4}, {}).right();
    }
    soma.beforePrint = [e](BandPrint& b) { diferencas(*e, b); };

    f.rodapePagina();
    return f.pronto();
}

}  // namespace ctb::reports
