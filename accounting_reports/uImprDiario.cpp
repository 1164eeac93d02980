#include "uImprDiario.h"

#include "DataSet.h"
#include "uCTBRelatoriosNovosLinhas.h"

namespace ctb::reports {

using namespace ctb::report;

namespace {
// A text line of the character printers, so that rows keep their own lines there too.
constexpr double Linha = LinhaTextoImpr;
struct Campo {
    const char* titulo;
    const char* legenda;
    const char* objeto;
    const char* campo;
    int coluna, largura;  // in characters
    bool valor;
};
const Campo Campos[] = {
    {"rllbData", "Data Mvto.", "rldbData", "DATA", 0, 10, false},
    {"rllbConta", "Conta", "rldbConta", "CONTA", 11, 5, false},
    {"rllbCtaPar", "Cta. Part.", "rldbCtaPar", "CONTA_PART", 16, 5, false},
    {"rllbDocumento", "Documento", "rldbDocumento", "DOCUMENTO", 22, 8, false},
    {"rllbLote", "Lote", "rldbLote", "LOTE", 31, 4, false},
    {"rllbHistorico", "Histórico", "rldbmeHistorico", "HISTORICO", 36, 17, false},
    {"rllbVlrDeb", "Vlr. Débito", "rldbVlrDeb", "VLR_DEB", 53, 12, true},
    {"rllbVlrCred", "Vlr. Crédito", "rldbVlrCred", "VLR_CRED", 66, 12, true},
};
report::Box caixa(const Campo& c, double topo = 0) { return CaixaColunas(c.coluna, c.largura, topo); }
}  // namespace

std::unique_ptr<Report> FormDiario(DadosRelatorio& dados, const OpcoesImpressao& opcoes)
{
    FormImpressao f({QStringLiteral("RLImpDiario"), TituloDiario, 210, 280, 5, VersaoPadrao}, opcoes);
    Report& r = f.relatorio();

    Section& s = r.addSection(QStringLiteral("rlbDetalhe"), &dados.cdsDiario, Linha);
    Group& g = s.addGroup(QStringLiteral("rlgData"), QStringLiteral("DATA"));
    std::vector<TituloColuna> titulos;
    for (const Campo& c : Campos)
        titulos.push_back({c.titulo, c.legenda, caixa(c).x, caixa(c).w, c.valor});
    f.titulosColunas(g.header(AlturaTitulosColunas), 0, titulos);

    Band& d = s.detail();
    for (const Campo& c : Campos) {
        const QString campo = QString::fromLatin1(c.campo);
        if (c.valor)
            f.valorSemSinal(d, c.objeto, caixa(c), campo);
        else if (campo == QStringLiteral("HISTORICO"))
            f.fonteDetalhe(d.memo(c.objeto, caixa(c), campo));
        else if (campo == QStringLiteral("DATA"))
            f.fonteDetalhe(d.field(c.objeto, caixa(c), campo, QStringLiteral("dd/mm/yyyy")));
        else
            f.fonteDetalhe(d.field(c.objeto, caixa(c), campo));
    }
    const report::Box debito = caixa(Campos[6], 1), credito = caixa(Campos[7], 1);

    // The day's sums.
    r.sum(QStringLiteral("smDebDia"), d, QStringLiteral("VLR_DEB")).perGroup(g);
    r.sum(QStringLiteral("smCredDia"), d, QStringLiteral("VLR_CRED")).perGroup(g);
    Band& dia = g.footer(Linha + 2);
    ImprimirSemSinal(dia.sum("rlsmDebDia", debito, "smDebDia", FormatoValorImpr).right().bold());
    ImprimirSemSinal(dia.sum("rlsmCredDia", credito, "smCredDia", FormatoValorImpr).right().bold());

    // Each page's foot: the sums carried from the start of the report, the rule and the version.
    r.sum(QStringLiteral("smDebAcum"), d, QStringLiteral("VLR_DEB"));
    r.sum(QStringLiteral("smCredAcum"), d, QStringLiteral("VLR_CRED"));
    Band& rodape = r.columnFooter(Linha + 1 + AlturaRodape);
    ImprimirSemSinal(rodape.sum("rlsmDebAcum", caixa(Campos[6]), "smDebAcum", FormatoValorImpr).right().bold());
    ImprimirSemSinal(
        rodape.sum("rlsmCredAcum", caixa(Campos[7]), "smCredAcum", FormatoValorImpr).right().bold());
    f.rodape(rodape, Linha + 1);
    return f.pronto();
}

}  // namespace ctb::reports
