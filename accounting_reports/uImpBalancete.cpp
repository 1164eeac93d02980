#include "uImpBalancete.h"

#include "DataSet.h"
#include "PtBr.h"
#include "Statement.h"
#include "TextWidth.h"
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

    // Column titles and the detail, as the layout and the four boxes choose. The
    // columns are set from the right edge: each amount as wide as the largest it
    // holds at the window's font size, the account the room they leave.
    auto& s = r.addSection(QStringLiteral("rlbDetalhe"), ds, AlturaLinha);
    Band& d = s.detail();
    const double w = f.largura();
    std::vector<TituloColuna> titulos;
    double larguraConta = 0;
    if (e->plano) {
        // The code as the chart's mask shows it: twenty digits and six separators.
        const double ordenacao = std::ceil(textWidthMm(QString(20, u'0') + QString(6, u'.'),
                                                       Font{QStringLiteral("Arial"), f.tamanhoFonte(), true}) + 0.5);
        const struct {
            const char *titulo, *legenda, *valor, *campo;
            double w;
        } colunas[] = {{"rllbNivel", "Nível", "rldbNivel", "PCNIVEL", 10},
                       {"rllbTipo", "Tipo", "rldbTipo", "PCTIPO", 20},
                       {"rllbOrdenacao", "Ordenação", "rldbOrdenacao", "PCORDENACAO", ordenacao},
                       {"rllbCCusto", "Cod. C.Custo", "rldbCCusto", "CCODIGO", 25}};
        double x = w;
        for (const auto& c : colunas)
            x -= c.w + 1;
        larguraConta = x;
        for (const auto& c : colunas) {
            titulos.push_back({QLatin1String(c.titulo), QString::fromUtf8(c.legenda), x + 1, c.w});
            f.fonteDetalhe(d.field(QLatin1String(c.valor), {x + 1, 0, c.w, AlturaLinha}, QLatin1String(c.campo)));
            x += c.w + 1;
        }
    } else {
        const double valor = LarguraValorImpr(f.tamanhoFonte()), lado = 3, nivel = 8;
        struct Coluna {
            bool ver;
            const char *titulo, *legenda, *valor, *campo;
            const char* lado = nullptr;  // its side letter, right after it
            const char* campoLado = nullptr;
        };
        // The previous balance's side always prints; the current one's with its balance.
        const Coluna colunas[] = {
            {opcoes.ckImpSldAnteriorBalancete, "rllbSldAnterior", "Sld. Anterior", "rldbSldAnterior", "SLD_ANTERIOR",
             "rldbIDSldAnterior", "ID_SLD_ANTERIOR"},
            {opcoes.ckImpMvtoDebBalancete, "rllbMvtoDebito", "Mvto. Débito", "rldbMvtoDebito", "MVTO_DEBITO"},
            {opcoes.ckImpMvtoCreBalancete, "rllbMvtoCredito", "Mvto. Crédito", "rldbMvtoCredito", "MVTO_CREDITO"},
            {opcoes.ckImpSldAtualBalancete, "rllbSldAtual", "Sld. Atual", "rldbSldAtual", "SLD_ATUAL",
             opcoes.ckImpSldAtualBalancete ? "rldbIDSldAtual" : nullptr, "ID_SLD_ATUAL"},
        };
        double x = w;
        for (const Coluna& c : colunas)
            x -= valor + 1 + (c.lado || c.campoLado ? lado + 0.5 : 0);
        x -= nivel + 1;
        larguraConta = x - 1;
        titulos.push_back({QStringLiteral("rllbNivel"), QStringLiteral("Nível"), x, nivel});
        f.fonteDetalhe(d.field(QStringLiteral("rldbNivel"), {x, 0, nivel, AlturaLinha}, QStringLiteral("PCNIVEL")));
        x += nivel + 1;
        for (const Coluna& c : colunas) {
            if (c.ver) {
                titulos.push_back({QLatin1String(c.titulo), QString::fromUtf8(c.legenda), x, valor, true});
                f.valorSemSinal(d, QLatin1String(c.valor), {x, 0, valor, AlturaLinha}, QLatin1String(c.campo));
            }
            x += valor + 0.5;
            if (c.lado)
                f.fonteDetalhe(d.field(QLatin1String(c.lado), {x, 0, lado, AlturaLinha}, QLatin1String(c.campoLado)));
            x += (c.lado || c.campoLado ? lado + 0.5 : 0) + 0.5;
        }
    }
    titulos.insert(titulos.begin(),
                   {QStringLiteral("rllbConta"), QStringLiteral("Código/Descrição da Conta"), 0, larguraConta});
    // A long account wraps, on the chart always and on the trial balance when
    // asked; else it is cut at its column.
    const bool quebrar = e->plano || opcoes.ckQuebraDescCtaBalancete;
    ReportObject& conta = f.fonteDetalhe(d.expression(QStringLiteral("rlmeConta"), {0, 0, larguraConta, AlturaLinha},
                                                      [](Context& c) { return Value(TextoConta(*c.dataSet(), false)); }));
    if (quebrar)
        conta.wrap();
    else
        conta.cut();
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
    soma.text(QStringLiteral("rllbAtencao"), {0, l, w, 4}, AtencaoDiferencas).center().bold().underline();
    const char* legendas[][3] = {{"rllbDebitos", "Débitos", "rllbVlrDebitos"},
                                 {"rllbCreditos", "Créditos", "rllbVlrCreditos"},
                                 {"rllbDiferencas", "Diferenças", "rllbVlrDiferencas"}};
    for (int i = 0; i < 3; ++i) {
        const double x = 40 + i * 42;
        soma.text(QLatin1String(legendas[i][0]), {x, 2 * l, 38, 4}, QString::fromUtf8(legendas[i][1])).right().bold();
        ValorNaColuna(soma.text(QLatin1String(legendas[i][2]), {x, 3 * l, 38, 4}, {}).right(), {});
    }
    soma.beforePrint = [e](BandPrint& b) { diferencas(*e, b); };

    f.rodapePagina();
    return f.pronto();
}

}  // namespace ctb::reports
