#include "uImprDiario.h"

#include "DataSet.h"
#include "uCTBRelatoriosNovosLinhas.h"

namespace ctb::reports {

using namespace ctb::report;

namespace {
constexpr double Linha = 4;
// Where the two amounts stand, mm from the left margin (200 mm between the margins).
constexpr double XDebito = 136, XCredito = 168, WValor = 30;
}  // namespace

std::unique_ptr<Report> FormDiario(DadosRelatorio& dados, const OpcoesImpressao& opcoes)
{
    FormImpressao f({QStringLiteral("RLImpDiario"), TituloDiario, 210, 280, 5, VersaoPadrao}, opcoes);
    Report& r = f.relatorio();

    Section& s = r.addSection(QStringLiteral("rlbDetalhe"), &dados.cdsDiario, Linha);
    Group& g = s.addGroup(QStringLiteral("rlgData"), QStringLiteral("DATA"));
    f.titulosColunas(g.header(Linha + 3), 0,
                     {{"rllbData", "Data Mvto.", 0, 17},
                      {"rllbConta", "Conta", 18, 12},
                      {"rllbCtaPar", "Cta. Part.", 31, 14},
                      {"rllbDocumento", "Documento", 46, 16},
                      {"rllbLote", "Lote", 63, 10},
                      {"rllbHistorico", "Histórico", 74, 61},
                      {"rllbVlrDeb", "Vlr. Débito", XDebito, WValor, true},
                      {"rllbVlrCred", "Vlr. Crédito", XCredito, WValor, true}});

    Band& d = s.detail();
    f.fonteDetalhe(d.field("rldbData", {0, 0, 17, Linha}, QStringLiteral("DATA"), QStringLiteral("dd/mm/yyyy")));
    f.fonteDetalhe(d.field("rldbConta", {18, 0, 12, Linha}, QStringLiteral("CONTA")));
    f.fonteDetalhe(d.field("rldbCtaPar", {31, 0, 14, Linha}, QStringLiteral("CONTA_PART")));
    f.fonteDetalhe(d.field("rldbDocumento", {46, 0, 16, Linha}, QStringLiteral("DOCUMENTO")));
    f.fonteDetalhe(d.field("rldbLote", {63, 0, 10, Linha}, QStringLiteral("LOTE")));
    f.fonteDetalhe(d.memo("rldbmeHistorico", {74, 0, 61, Linha}, QStringLiteral("HISTORICO")));
    f.valorSemSinal(d, "rldbVlrDeb", {XDebito, 0, WValor, Linha}, QStringLiteral("VLR_DEB"));
    f.valorSemSinal(d, "rldbVlrCred", {XCredito, 0, WValor, Linha}, QStringLiteral("VLR_CRED"));

    // The day's sums.
    r.sum(QStringLiteral("smDebDia"), d, QStringLiteral("VLR_DEB")).perGroup(g);
    r.sum(QStringLiteral("smCredDia"), d, QStringLiteral("VLR_CRED")).perGroup(g);
    Band& dia = g.footer(Linha + 2);
    dia.line("rldrDia", XDebito, 0, f.largura(), 0);
    ImprimirSemSinal(dia.sum("rlsmDebDia", {XDebito, 1, WValor, Linha}, "smDebDia", FormatoValorImpr).right().bold());
    ImprimirSemSinal(dia.sum("rlsmCredDia", {XCredito, 1, WValor, Linha}, "smCredDia", FormatoValorImpr).right().bold());

    // Each page's foot: the sums carried from the start of the report, the rule and the version.
    r.sum(QStringLiteral("smDebAcum"), d, QStringLiteral("VLR_DEB"));
    r.sum(QStringLiteral("smCredAcum"), d, QStringLiteral("VLR_CRED"));
    Band& rodape = r.columnFooter(Linha * 2 + 2);
    ImprimirSemSinal(rodape.sum("rlsmDebAcum", {XDebito, 0, WValor, Linha}, "smDebAcum", FormatoValorImpr).right().bold());
    ImprimirSemSinal(
        rodape.sum("rlsmCredAcum", {XCredito, 0, WValor, Linha}, "smCredAcum", FormatoValorImpr).right().bold());
    f.rodape(rodape, Linha + 1);
    return f.pronto();
}

}  // namespace ctb::reports
