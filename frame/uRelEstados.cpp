#include "uRelEstados.h"

#include "uRelCabecalho.h"
#include "udmRelCTB.h"

#include "DataSet.h"

namespace ctb::frame {

using namespace ctb::report;
using db::Value;

namespace {

constexpr double Linha = LinhaRegistro;
constexpr double LarguraLocal = 52, LarguraCfop = 62, LarguraValor = 18;

// The amounts of a line, in the order of the heading.
const char* const Valores[] = {"VLR_CONTABIL", "ICMS_BC", "ICMS", "ICMS_SENTO", "ICMS_OUTROS",
                               "IPI_BC",       "IPI",     "IPI_ISENTO", "IPI_OUTRAS"};
const char* const TitulosValores[] = {"Vlr.Ctb.",  "Base ICMS", "ICMS",        "Isentas ICMS", "Outras ICMS",
                                      "Base IPI", "IPI",       "Isentas IPI", "Outras IPI"};

double xValor(int i) { return LarguraLocal + LarguraCfop + i * LarguraValor; }

// Municipality + "/" + state, or the state.
QString local(Context& c, bool municipio)
{
    const QString uf = c.value(QStringLiteral("UF")).asString().trimmed();
    return municipio ? c.value(QStringLiteral("MUNICIPIO")).asString().trimmed() + u'/' + uf : uf;
}

// The lines of one dataset: its place, its CFOP (not in the summaries) and the
// amounts. `cabecalho`: the heading of the block ("ENTRADAS", "SAÍDAS") over the
// column titles, repeated on every page the block runs into; a summary starts
// with a rule instead.
void bloco(Report& r, db::DataSet& ds, const QString& nome, bool municipio, bool resumo, const QString& cabecalho)
{
    Section& s = r.addSection(nome, &ds, Linha);
    const double largura = r.bandWidth();
    if (resumo) {
        s.header(2).line(QStringLiteral("ln") + nome, 0, 1, largura, 1, 0.3);
    } else {
        Band& h = s.header(2 * Linha + 4, true);
        h.text(QStringLiteral("lbMovimento") + nome, {0, 1, 60, Linha}, cabecalho).bold().size(8);
        const double y = Linha + 2;
        h.text(QStringLiteral("lbLocal") + nome, {0, y, LarguraLocal - 1, Linha},
               municipio ? QStringLiteral("Município/UF") : QStringLiteral("UF"))
            .bold();
        h.text(QStringLiteral("lbCfop") + nome, {LarguraLocal, y, LarguraCfop - 1, Linha}, QStringLiteral("Cód.Fiscal"))
            .bold();
        for (int i = 0; i < 9; ++i)
            h.text(QStringLiteral("lbValor%1").arg(i) + nome, {xValor(i), y, LarguraValor, Linha},
                   QString::fromUtf8(TitulosValores[i]))
                .bold()
                .right();
        h.line(QStringLiteral("lnTitulos") + nome, 0, y + Linha + 0.5, largura, y + Linha + 0.5, 0.2);
    }
    Band& d = s.detail();
    d.expression(QStringLiteral("dbLocal") + nome, {0, 0, LarguraLocal - 1, Linha},
                 [municipio](Context& c) { return Value(local(c, municipio)); });
    if (!resumo)
        d.field(QStringLiteral("dbCfop") + nome, {LarguraLocal, 0, LarguraCfop - 1, Linha},
                QStringLiteral("CFOP_DESC"));
    for (int i = 0; i < 9; ++i)
        CampoValor(d, QStringLiteral("dbValor%1").arg(i) + nome, {xValor(i), 0, LarguraValor, Linha},
                   QString::fromLatin1(Valores[i]));
}

struct Conjunto {
    db::Query &entradas, &resumoEntradas, &saidas, &resumoSaidas;
};

std::unique_ptr<Report> registro(const QString& nome, const QString& titulo, const Conjunto& c, bool municipio)
{
    auto r = NovoRegistro(nome, titulo, c.entradas, {}, true);
    bloco(*r, c.entradas, QStringLiteral("Entradas"), municipio, false, QStringLiteral("ENTRADAS"));
    bloco(*r, c.resumoEntradas, QStringLiteral("ResumoEntradas"), municipio, true, {});
    bloco(*r, c.saidas, QStringLiteral("Saidas"), municipio, false, QStringLiteral("SAÍDAS"));
    bloco(*r, c.resumoSaidas, QStringLiteral("ResumoSaidas"), municipio, true, {});
    return r;
}

}  // namespace

std::unique_ptr<Report> RelApurPorMunic(TdmRelCTB& dm)
{
    return registro(QStringLiteral("frLFApurPorMunic"), QStringLiteral("APURAÇÃO POR MUNICÍPIO "),
                    {dm.quLFApurPorMunicENT, dm.quLFApurPorMunicResENT, dm.quLFApurPorMunicSAI,
                     dm.quLFApurPorMunicResSAI},
                    true);
}

std::unique_ptr<Report> RelApurPorUF(TdmRelCTB& dm)
{
    return registro(QStringLiteral("frLFApurPorUF"), QStringLiteral("APURAÇÃO POR ESTADO"),
                    {dm.quLFApurPorUfENT, dm.quLFApurPorUfResENT, dm.quLFApurPorUfSAI, dm.quLFApurPorUFResSAI},
                    false);
}

}  // namespace ctb::frame
