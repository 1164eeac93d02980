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

#include <array>

namespace ctb::reports {

using namespace ctb::report;
using db::Value;

namespace {

// A row per text line of the character printers.
constexpr double AlturaLinha = LinhaTextoImpr;

const QStringList ObjetosDiferencas = {"rllbAtencao",     "rllbDebitos",     "rllbCreditos",     "rllbDiferencas",
                                       "rllbVlrDebitos",  "rllbVlrCreditos", "rllbVlrDiferencas"};
const QStringList ValoresLinha = {"SLD_ANTERIOR", "MVTO_DEBITO", "MVTO_CREDITO", "SLD_ATUAL"};

// The trial balance's amount columns. The previous balance's side always prints;
// the current one's with its balance.
struct ColunaValor {
    bool ver;
    const char *titulo, *legenda, *valor, *campo;
    const char* lado = nullptr;  // its side letter, right after it
    const char* campoLado = nullptr;
};
std::array<ColunaValor, 4> ColunasValor(const OpcoesImpressao& opcoes)
{
    return {{
        {opcoes.ckImpSldAnteriorBalancete, "rllbSldAnterior", "Sld. Anterior", "rldbSldAnterior", "SLD_ANTERIOR",
         "rldbIDSldAnterior", "ID_SLD_ANTERIOR"},
        {opcoes.ckImpMvtoDebBalancete, "rllbMvtoDebito", "Mvto. Débito", "rldbMvtoDebito", "MVTO_DEBITO"},
        {opcoes.ckImpMvtoCreBalancete, "rllbMvtoCredito", "Mvto. Crédito", "rldbMvtoCredito", "MVTO_CREDITO"},
        {opcoes.ckImpSldAtualBalancete, "rllbSldAtual", "Sld. Atual", "rldbSldAtual", "SLD_ATUAL",
         opcoes.ckImpSldAtualBalancete ? "rldbIDSldAtual" : nullptr, "ID_SLD_ATUAL"},
    }};
}

// The chart's columns: mm on screen and graphic printers (the ordering's set by
// the font), characters on the text print (the ordering's mask, 26).
struct ColunaPlano {
    const char *titulo, *legenda, *valor, *campo;
    double w;
    int caracteres;
};
const std::array<ColunaPlano, 4> ColunasPlano = {{
    {"rllbNivel", "Nível", "rldbNivel", "PCNIVEL", 10, 5},
    {"rllbTipo", "Tipo", "rldbTipo", "PCTIPO", 20, 9},
    {"rllbOrdenacao", "Ordenação", "rldbOrdenacao", "PCORDENACAO", 0, 26},
    {"rllbCCusto", "Cod. C.Custo", "rldbCCusto", "CCODIGO", 25, 12},
}};

// What the form's handlers keep while it prints.
struct Estado {
    OpcoesImpressao opcoes;
    bool plano = false;
    int meses = 0, mesAcumulado = 0;  // an accumulated trial balance's months and first month
    QuebraPaginas quebras;
    QDate inicio, fim;  // the period of the last header, for the differences
    bool espaco = false, negrito = true, imprimiu = false;
    QStringList objetosLinha;  // what prints bold with its row: the detail's objects laid out
    std::shared_ptr<GradeTexto> grade;  // the character printer's columns
};

// The character printer's columns: the level stays beside the account; the
// amounts, or the chart's type, ordering and cost centre, go below it when
// they leave it too little.
GradeTexto GradeBalancete(const Estado& e)
{
    std::vector<ColunaTexto> colunas;
    if (e.plano) {
        for (const ColunaPlano& c : ColunasPlano)
            colunas.push_back({QLatin1String(c.valor), c.caracteres, {}, &c != &ColunasPlano[0]});
        return GradeTexto(colunas, 30);
    }
    colunas.push_back({QStringLiteral("rldbNivel"), CaracteresNivel, {}, false});
    for (const ColunaValor& c : ColunasValor(e.opcoes))
        if (c.ver || c.lado)
            colunas.push_back({QLatin1String(c.valor), LarguraSomaImpr, c.lado ? QLatin1String(c.lado) : QString()});
    return GradeTexto(colunas, 30);
}

// Lays the detail's columns out on the character grid; gives the account's width.
double ColunasTexto(FormImpressao& f, const Estado& e, Band& d, std::vector<TituloColuna>& titulos)
{
    const GradeTexto& g = *e.grade;
    const auto coluna = [&](const QString& titulo, const QString& legenda, const QString& valor, bool direita) {
        const Box c = g.caixa(valor);
        titulos.push_back({titulo, legenda, c.x, c.w, direita, g.linha(valor)});
    };
    if (e.plano) {
        for (const ColunaPlano& c : ColunasPlano) {
            coluna(QLatin1String(c.titulo), QString::fromUtf8(c.legenda), QLatin1String(c.valor), false);
            f.fonteDetalhe(d.field(QLatin1String(c.valor), g.caixa(QLatin1String(c.valor)), QLatin1String(c.campo)));
        }
    } else {
        coluna(QStringLiteral("rllbNivel"), QStringLiteral("Nível"), QStringLiteral("rldbNivel"), false);
        f.fonteDetalhe(
            d.field(QStringLiteral("rldbNivel"), g.caixa(QStringLiteral("rldbNivel")), QStringLiteral("PCNIVEL")));
        for (const ColunaValor& c : ColunasValor(e.opcoes)) {
            if (c.ver) {
                coluna(QLatin1String(c.titulo), QString::fromUtf8(c.legenda), QLatin1String(c.valor), true);
                f.valorSemSinal(d, QLatin1String(c.valor), g.caixa(QLatin1String(c.valor)), QLatin1String(c.campo),
                                LarguraSomaImpr);
            }
            if (c.lado)
                f.fonteDetalhe(
                    d.field(QLatin1String(c.lado), g.caixaLado(QLatin1String(c.valor)), QLatin1String(c.campoLado)));
        }
    }
    return g.larguraConta() * ColunaTextoImpr;
}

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
    // For a character printer each column stands on the text print's characters
    // (GradeTexto), the amounts 18 each, on the line below the account when
    // they leave it too little of the line.
    const bool texto = opcoes.impressoraTexto;
    if (texto)
        e->grade = std::make_shared<GradeTexto>(GradeBalancete(*e));
    auto& s = r.addSection(QStringLiteral("rlbDetalhe"), ds, texto ? e->grade->linhas() * AlturaLinha : AlturaLinha);
    Band& d = s.detail();
    const double w = f.largura();
    std::vector<TituloColuna> titulos;
    double larguraConta = 0;
    if (texto) {
        larguraConta = ColunasTexto(f, *e, d, titulos);
    } else if (e->plano) {
        // The code as the chart's mask shows it: twenty digits and six separators.
        const double ordenacao = std::ceil(textWidthMm(QString(20, u'0') + QString(6, u'.'),
                                                       Font{QStringLiteral("Arial"), f.tamanhoFonte(), true}) + 0.5);
        auto colunas = ColunasPlano;
        colunas[2].w = ordenacao;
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
        const auto colunas = ColunasValor(opcoes);
        double x = w;
        for (const ColunaValor& c : colunas)
            x -= valor + 1 + (c.lado || c.campoLado ? lado + 0.5 : 0);
        x -= nivel + 1;
        larguraConta = x - 1;
        titulos.push_back({QStringLiteral("rllbNivel"), QStringLiteral("Nível"), x, nivel});
        f.fonteDetalhe(d.field(QStringLiteral("rldbNivel"), {x, 0, nivel, AlturaLinha}, QStringLiteral("PCNIVEL")));
        x += nivel + 1;
        for (const ColunaValor& c : colunas) {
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
    if (quebrar && texto)
        conta.wrap().characterCells(ColunaTextoImpr, LinhaTextoImpr);
    else if (quebrar)
        conta.wrap();
    else
        conta.cut();
    f.titulosColunas(r.columnHeader(AlturaTitulos(texto ? e->grade->linhas() : 1)), 0, titulos);
    for (const auto& objeto : d.objects())
        e->objetosLinha << objeto->name();

    d.beforePrint = [e](BandPrint& b) {
        db::DataSet& linha = *b.dataSet();
        const OpcoesImpressao& o = e->opcoes;
        e->espaco = false;
        const int nivel = NivelConta(linha);
        const bool texto = o.impressoraTexto;
        if (o.ckIdentaCtaBalancete && nivel > 1) {
            ObjectPrint& conta = b.object(QStringLiteral("rlmeConta"));
            const double recuo = texto ? RecuoTexto(nivel) * ColunaTextoImpr : Pontos(5 * BrancosNivel(nivel));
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
                b.setHeight(b.height() + EspacoVertical(texto));
                e->espaco = true;
            }
            if (linha.fieldByName(QStringLiteral("PCTIPO")).asString() == u"S")
                e->negrito = true;
            NegritoObjetos(b, e->objetosLinha, e->negrito);
        }
        // A cut account keeps its one line.
        if (texto && (e->plano || o.ckQuebraDescCtaBalancete))
            e->grade->acomodar(b, QStringLiteral("rlmeConta"));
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

    // A blank line, the warning, the titles and the values, a text line each. On
    // the text print the warning wraps at the line's 78 characters and each sum
    // takes 18 ("não cabe" past that).
    const double l = LinhaTextoImpr;
    const double aviso = texto ? 2 * l : l;
    Band& soma = r.summary(3 * l + aviso);
    ReportObject& atencao =
        soma.text(QStringLiteral("rllbAtencao"), {0, l, w, 4}, AtencaoDiferencas).center().bold().underline();
    if (texto)
        atencao.wrap().characterCells(ColunaTextoImpr, LinhaTextoImpr);
    const char* legendas[][3] = {{"rllbDebitos", "Débitos", "rllbVlrDebitos"},
                                 {"rllbCreditos", "Créditos", "rllbVlrCreditos"},
                                 {"rllbDiferencas", "Diferenças", "rllbVlrDiferencas"}};
    for (int i = 0; i < 3; ++i) {
        const Box titulo =
            texto ? CaixaColunas(16 + 20 * i, LarguraSomaImpr, l + aviso) : Box{40.0 + i * 42, 2 * l, 38, 4};
        const Box valor =
            texto ? CaixaColunas(16 + 20 * i, LarguraSomaImpr, 2 * l + aviso) : Box{40.0 + i * 42, 3 * l, 38, 4};
        soma.text(QLatin1String(legendas[i][0]), titulo, QString::fromUtf8(legendas[i][1])).right().bold();
        ValorNaColuna(soma.text(QLatin1String(legendas[i][2]), valor, {}).right(),
                      {.largura = texto ? LarguraSomaImpr : 0});
    }
    soma.beforePrint = [e](BandPrint& b) { diferencas(*e, b); };

    f.rodapePagina();
    return f.pronto();
}

}  // namespace ctb::reports
