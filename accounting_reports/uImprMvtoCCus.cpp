#include "uImprMvtoCCus.h"

#include "DataSet.h"
#include "uCTBRelatoriosNovosLinhas.h"
#include "uDataCtb.h"

namespace ctb::reports {

using namespace ctb::report;

namespace {
// A text line of the character printers, so that rows keep their own lines there too.
constexpr double Linha = LinhaTextoImpr;

// A balance and its side letter, mm from the left margin (200 mm between the margins).
struct Saldo {
    const char* titulo;
    const char* legenda;
    const char* campo;
    const char* objeto;
    const char* campoLado;  // nullptr: no side letter
    const char* objetoLado;
    const char* soma;
    const char* objetoSoma;
    const char* objetoLadoSoma;
    double x;
    bool fonte;  // follows the window's font choice
};
constexpr double WValor = 21, WLado = 3;
const Saldo Saldos[] = {
    {"rllbSldAnterior", "Saldo Anterior", "SALDO_ANTERIOR", "rldbSaldoAnterior", "ID_SLD_ANTERIOR",
     "rldbIDSldAnterior", "smSaldoAnterior", "rlsmSaldoAnterior", "rllbIDSmSaldoAnterior", 76, false},
    {"rllbVlrDeb", "Vlr. Débito", "VLR_DEBITO", "rldbVlrDeb", nullptr, nullptr, "smVlrDebito", "rlsmVlrDebito",
     nullptr, 101, true},
    {"rllbVlrCred", "Vlr. Crédito", "VLR_CREDITO", "rldbVlrCred", nullptr, nullptr, "smVlrCredito",
     "rlsmVlrCredito", nullptr, 123, true},
    {"rllbSaldoMvto", "Saldo Mvto.", "SALDO_MVTO", "rldbSaldoMvto", "ID_SLD_MVTO", "rldbIDSldMvto", "smSaldoMvto",
     "rlsmSaldoMvto", "rllbIDSmSaldoMvto", 148, true},
    {"rllbSaldo", "Saldo Conta", "SALDO", "rldbSaldo", "ID_SLD_ATUAL", "rldbIDSldAtual", "smSaldo", "rlsmSaldo",
     "rllbIDSmSaldo", 173, true},
};
}  // namespace

std::unique_ptr<Report> FormMvtoCCus(DadosRelatorio& dados, const OpcoesImpressao& opcoes)
{
    FormImpressao f({QStringLiteral("RLImpMvtoCCus"), TituloMvtoCCus, 210, 279, 5, VersaoPadrao}, opcoes);
    Report& r = f.relatorio();

    Section& s = r.addSection(QStringLiteral("rlbDetalhe"), &dados.cdsMvtoCCus, Linha);
    Group& g = s.addGroup(QStringLiteral("rlgCentroCusto"), QStringLiteral("CCCODIGO"));
    Band& cabecalho = g.header(Linha + 2 + AlturaTitulosColunas);
    cabecalho.field("rldbCCusto", {0, 1, 40, Linha}, QStringLiteral("CCCODIGO")).caption(QStringLiteral("Código: ")).bold();
    cabecalho.field("rldbCCDescricao", {42, 1, 120, Linha}, QStringLiteral("CCDESCRICAO"))
        .caption(QStringLiteral("C. Custo: "))
        .bold();
    std::vector<TituloColuna> titulos{{"rllbCodConta", "Código", 0, 14}, {"rllbConta", "Conta", 15, 60}};
    for (const Saldo& c : Saldos)
        titulos.push_back({c.titulo, c.legenda, c.x, WValor, true});
    f.titulosColunas(cabecalho, Linha + 2, titulos);

    Band& d = s.detail();
    f.fonteDetalhe(d.field("rldbCodConta", {0, 0, 14, Linha}, QStringLiteral("PCCODIGO")));
    f.fonteDetalhe(d.memo("rldbmeConta", {15, 0, 60, Linha}, QStringLiteral("PCDESCRICAO")));
    Band& somas = g.footer(Linha + 2);
    for (const Saldo& c : Saldos) {
        ReportObject& valor = f.valorSemSinal(d, c.objeto, {c.x, 0, WValor, Linha}, QString::fromLatin1(c.campo));
        if (!c.fonte)
            valor.size(f.relatorio().font().size);
        // The sums start again at each cost centre.
        r.sum(QString::fromLatin1(c.soma), d, QString::fromLatin1(c.campo)).perGroup(g);
        ImprimirSemSinal(
            somas.sum(c.objetoSoma, {c.x, 1, WValor, Linha}, QString::fromLatin1(c.soma), FormatoValorImpr).right().bold());
        if (!c.campoLado)
            continue;
        ImprimirSemSinal(d.field(c.objetoLado, {c.x + WValor + 0.5, 0, WLado, Linha}, QString::fromLatin1(c.campoLado)));
        const QString soma = QString::fromLatin1(c.soma);
        somas.expression(c.objetoLadoSoma, {c.x + WValor + 0.5, 1, WLado, Linha},
                         [soma](Context& ctx) { return db::Value(frame::RetornaIDSaldo(ctx.sum(soma))); })
            .bold();
    }
    f.rodapePagina();
    return f.pronto();
}

}  // namespace ctb::reports
