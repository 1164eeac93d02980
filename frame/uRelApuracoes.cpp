#include "uRelApuracoes.h"

#include "uRelCabecalho.h"
#include "udmRelCTB.h"

namespace ctb::frame {

using namespace ctb::report;
using db::Value;

namespace {

constexpr double Linha = LinhaRegistro;
constexpr double Codificacao = 10;  // the accounting code column of ICMS and IPI, printed empty

// One amount column: its heading in two rows, the column it prints from the CFOP
// rows and from the subtotal and total rows (nullptr: none), its width.
struct Coluna {
    const char* sobre;
    const char* titulo;
    const char* linha;
    const char* total;
    double largura;
};

// A heading over a run of amount columns.
struct Grupo {
    const char* titulo;
    int primeira, ultima;
};

struct Desenho {
    const char* nome;
    const char* titulo;
    // ICMS and IPI: the accounting code column, the CFOP's description when the
    // row asks for it, the balances carried and the differences.
    bool icmsIpi;
    double larguraCfop;
    std::vector<Coluna> valores;
    std::vector<Grupo> grupos;
};

const std::vector<Grupo> GruposCredito = {{"COM CRÉDITO DO IMPOSTO", 1, 2}, {"SEM CRÉDITO DO IMPOSTO", 3, 4}};

const Desenho& desenho(Apuracao imposto)
{
    static const Desenho icms{"FrxApurICMS",
                              "REGISTRO DE APURAÇÃO DE ICMS",
                              true,
                              47,
                              {{"VALORES", "CONTÁBEIS", "VLR_CONTABIL", "VALOR_CONTABIL", 19},
                               {"", "BASE CÁLC.", "ICMS_BC", "BASE_CALCULO", 19},
                               {"", "IMPOSTO CRED.", "ICMS", "IMPOSTO_CREDITADO", 19},
                               {"", "ISENT.NÃO TRIB.", "ICMS_SENTO", "ISENTAS", 19},
                               {"", "OUTRAS", "ICMS_OUTROS", "OUTRAS", 19},
                               {"", "BASE ST", "ICMS_ST_BC", "BASE_ICMS_ST", 19},
                               {"", "ICMS ST", "ICMS_ST", "ICMS_ST", 19}},
                              GruposCredito};
    static const Desenho ipi{"FrxApurIPI",
                             "REGISTRO DE APURAÇÃO DE IPI",
                             true,
                             55,
                             {{"VALORES", "CONTÁBEIS", "VLR_CONTABIL", "VALOR_CONTABIL", 25},
                              {"", "BASE DE CÁLCULO", "IPI_BC", "BASE_CALCULO", 25},
                              {"", "IMPOSTO CREDITADO", "IPI", "IMPOSTO_CREDITADO", 25},
                              {"", "ISENTAS NÃO TRIB.", "IPI_ISENTO", "ISENTAS", 25},
                              {"", "OUTRAS", "IPI_OUTRAS", "OUTRAS", 25}},
                             GruposCredito};
    static const Desenho pisCofins{"frxApurPisCofins",
                                   "REGISTRO DE APURAÇÃO DE PIS/COFINS",
                                   false,
                                   56,
                                   {{"", "VALORES CONTÁB.", "VLR_CONTABIL", "VALOR_CTB", 22},
                                    {"", "BASE PIS", "PIS_BC", "BASE_PIS", 22},
                                    {"", "BASE COFINS", "COFINS_BC", "BASE_COFINS", 22},
                                    {"", "VALOR PIS", "PIS", "VALOR_PIS", 22},
                                    {"", "VALOR COFINS", "COFINS", "VALOR_COFINS", 22},
                                    {"", "ALQ PIS", "PIS_ALIQ", nullptr, 12},
                                    {"", "ALQ COFINS", "COFINS_ALIQ", nullptr, 12}},
                                   {}};
    switch (imposto) {
    case Apuracao::Icms: return icms;
    case Apuracao::Ipi: return ipi;
    case Apuracao::PisCofins: break;
    }
    return pisCofins;
}

// The IR register: its rate is printed and not totalled.
const Desenho& desenhoIR()
{
    static const Desenho ir{"frxApurIR",
                            "REGISTRO DE APURAÇÃO DE IR",
                            false,
                            70,
                            {{"", "VALORES CONTÁBEIS", "VLR_CONTABIL", "VLR_CONTABIL", 30},
                             {"", "BASE IR", "IR_BC", "IR_BC", 30},
                             {"", "ALQ IR", "IR_ALIQ", nullptr, 25},
                             {"", "VALOR IR", "IR", "IR", 30}},
                            {}};
    return ir;
}

double inicioCfop(const Desenho& d) { return d.icmsIpi ? Codificacao : 0; }
double inicioValores(const Desenho& d) { return inicioCfop(d) + d.larguraCfop; }

// The box of amount column `i` on printed line `linha`.
Box caixaValor(const Desenho& d, std::size_t i, double linha)
{
    double x = inicioValores(d);
    for (std::size_t k = 0; k < i; ++k)
        x += d.valores[k].largura;
    return {x, linha * Linha, d.valores[i].largura, Linha};
}

QString texto(const char* s) { return QString::fromUtf8(s); }

// The heading of a block of CFOP rows: its name ("ENTRADAS"; none for IR), then
// the column headings in two rows and a rule.
void titulos(Band& h, const Desenho& d, const QString& bloco)
{
    const double largura = h.report().bandWidth();
    const double topo = bloco.isEmpty() ? 0 : 1;  // heading rows below the block's name
    if (!bloco.isEmpty())
        h.text(QStringLiteral("lbBloco"), {0, 0.5, 60, Linha}, bloco).bold().size(8);
    auto titulo = [&](const QString& nome, Box b, const QString& t) -> ReportObject& {
        return h.text(nome, b, t).bold().size(6).center();
    };
    const double y1 = topo * Linha + 1, y2 = y1 + Linha;
    if (d.icmsIpi) {
        titulo(QStringLiteral("lbCodificacao"), {0, y1, Codificacao, Linha}, QStringLiteral("CODIF."));
        titulo(QStringLiteral("lbContabil"), {0, y2, Codificacao, Linha}, QStringLiteral("CTB."));
    }
    titulo(QStringLiteral("lbFiscal"), {inicioCfop(d), y2, d.larguraCfop, Linha}, QStringLiteral("FISCAL"));
    for (std::size_t i = 0; i < d.valores.size(); ++i) {
        Box b = caixaValor(d, i, 0);
        if (*d.valores[i].sobre)
            titulo(QStringLiteral("lbSobre%1").arg(i), {b.x, y1, b.w, Linha}, texto(d.valores[i].sobre));
        titulo(QStringLiteral("lbColuna%1").arg(i), {b.x, y2, b.w, Linha}, texto(d.valores[i].titulo));
    }
    for (std::size_t g = 0; g < d.grupos.size(); ++g) {
        const Box de = caixaValor(d, std::size_t(d.grupos[g].primeira), 0);
        const Box ate = caixaValor(d, std::size_t(d.grupos[g].ultima), 0);
        titulo(QStringLiteral("lbGrupo%1").arg(g), {de.x, y1, ate.x + ate.w - de.x, Linha}, texto(d.grupos[g].titulo));
    }
    h.line(QStringLiteral("lnTitulos"), 0, y2 + Linha + 0.3, largura, y2 + Linha + 0.3, 0.2);
}

double alturaTitulos(const QString& bloco) { return (bloco.isEmpty() ? 2 : 3) * Linha + 1.8; }

// One line per CFOP: the CFOP (with its description when the row asks for it)
// and the amounts.
Section& linhasCfop(Report& r, const Desenho& d, db::DataSet& ds, const QString& secao, const QString& bloco,
                    const QString& sufixo)
{
    Section& s = r.addSection(secao, &ds, Linha);
    titulos(s.header(alturaTitulos(bloco), true), d, bloco);
    Band& b = s.detail();
    const Box cfop{inicioCfop(d), 0, d.larguraCfop - 1, Linha};
    if (d.icmsIpi)
        b.expression(QStringLiteral("dbCfop") + sufixo, cfop,
                     [](Context& c) {
                         const QString codigo = c.value(QStringLiteral("CFOP")).asString().trimmed();
                         if (c.value(QStringLiteral("IMPDESCCFOP")).asString() == u"N")
                             return Value(codigo);
                         return Value(codigo + QStringLiteral(" - ")
                                      + c.value(QStringLiteral("CFOPDESC")).asString().trimmed());
                     })
            .wrap();
    else
        b.field(QStringLiteral("dbCfop") + sufixo, cfop, QStringLiteral("CFOP")).wrap();
    for (std::size_t i = 0; i < d.valores.size(); ++i)
        CampoValor(b, QStringLiteral("dbValor%1").arg(i) + sufixo, caixaValor(d, i, 0), texto(d.valores[i].linha));
    return s;
}

// The rows the assessment builders give: description and the amounts under
// their columns. A bold object takes the engine's 8-point font unless given a
// size: the rows keep the register's 7.
void linhasTotais(Report& r, const Desenho& d, db::DataSet& ds, const QString& secao, const QString& titulo,
                  const QString& sufixo, bool negrito)
{
    Section& s = r.addSection(secao, &ds, Linha);
    if (!titulo.isEmpty())
        s.header(Linha + 2).text(QStringLiteral("lbBloco"), {0, 1, 80, Linha}, titulo).bold().size(8);
    Band& b = s.detail();
    b.memo(QStringLiteral("dbDescricao") + sufixo, {0, 0, inicioValores(d) - 1, Linha}, QStringLiteral("DESCRICAO"))
        .bold(negrito).size(7);
    for (std::size_t i = 0; i < d.valores.size(); ++i)
        if (d.valores[i].total)
            CampoValor(b, QStringLiteral("dbSoma%1").arg(i) + sufixo, caixaValor(d, i, 0), texto(d.valores[i].total))
                .bold(negrito).size(7);
}

// Lines of text as the builders padded them, in a fixed-pitch font so that their
// columns line up.
void linhasTexto(Report& r, db::DataSet& ds, const QString& secao, const QString& titulo, const QString& objeto,
                 const QString& campo)
{
    Section& s = r.addSection(secao, &ds, Linha);
    if (!titulo.isEmpty())
        s.header(Linha + 2).text(QStringLiteral("lbBloco"), {0, 1, 80, Linha}, titulo).bold().size(8);
    s.detail().memo(objeto, {0, 0, r.bandWidth(), Linha}, campo).font(QStringLiteral("Courier New"), 7);
}

void separador(Report& r, const QString& nome)
{
    r.addSection(nome, nullptr, 3).detail().line(QStringLiteral("lnSeparador"), 0, 1.5, r.bandWidth(), 1.5, 0.2);
}

// The module's datasets of one tax.
struct Conjuntos {
    db::Query &entradas, &saidas;
    db::ClientDataSet &subEnt, &totEnt, &subSai, &totSai, &creditos, &debitos, &saldos;
    db::ClientDataSet *transporte, *diferencas;
};

Conjuntos conjuntos(TdmRelCTB& dm, Apuracao imposto)
{
    switch (imposto) {
    case Apuracao::Icms:
        return {dm.quLFApurIcmsENT,          dm.quLFApurIcmsSAI,          dm.cdsLFApurIcmsSubEnt,
                dm.cdsLFApurIcmsTotEnt,      dm.cdsLFApurIcmsSubSAI,      dm.cdsLFApurIcmsTotSAI,
                dm.cdsLFApurIpiIcmsMensCred, dm.cdsLFApurIpiIcmsMensDeb,  dm.cdsLFApurIpiIcmsMensApur,
                &dm.cdsLFApurIpiIcmsSaldosTransp, &dm.cdsLFApurIcmsMensDIF};
    case Apuracao::Ipi:
        return {dm.quLFApurIpiENT,           dm.quLFApurIpiSAI,          dm.cdsLFApurIpiSubEnt,
                dm.cdsLFApurIpiTotEnt,       dm.cdsLFApurIpiSubSai,      dm.cdsLFApurIpiTotSai,
                dm.cdsLFApurIpiIcmsMensCred, dm.cdsLFApurIpiIcmsMensDeb, dm.cdsLFApurIpiIcmsMensApur,
                &dm.cdsLFApurIpiIcmsSaldosTransp, &dm.cdsLFApurIpiMensDIF};
    case Apuracao::PisCofins: break;
    }
    return {dm.quLFApurPisCofins,           dm.quLFApurPisCofinsSAI,          dm.cdsLFApurPisCofinsSubEnt,
            dm.cdsLFApurPisCofinsTotEnt,    dm.cdsLFApurPisCofinsSubSAI,      dm.cdsLFApurPisCofinsTotSAI,
            dm.cdsLFApurPisCofinsMensCred,  dm.cdsLFApurPisCofinsMensDeb,     dm.cdsLFApurPisCofinsMensApur,
            nullptr,                        nullptr};
}

}  // namespace

std::unique_ptr<Report> RelApuracao(TdmRelCTB& dm, Apuracao imposto)
{
    const Desenho& d = desenho(imposto);
    const Conjuntos c = conjuntos(dm, imposto);
    // The entries carry the period, book and first page.
    auto r = NovoRegistro(texto(d.nome), texto(d.titulo), c.entradas);

    linhasCfop(*r, d, c.entradas, QStringLiteral("bdEntradas"), QStringLiteral("ENTRADAS"), QStringLiteral("Ent"));
    linhasTotais(*r, d, c.subEnt, QStringLiteral("bdSubtotaisEntradas"), QStringLiteral("SUBTOTAIS ENTRADAS"),
                 QStringLiteral("SubEnt"), false);
    linhasTotais(*r, d, c.totEnt, QStringLiteral("bdTotaisEntradas"), {}, QStringLiteral("TotEnt"), true);

    linhasCfop(*r, d, c.saidas, QStringLiteral("bdSaidas"), QStringLiteral("SAÍDAS"), QStringLiteral("Sai"));
    linhasTotais(*r, d, c.subSai, QStringLiteral("bdSubtotaisSaidas"), QStringLiteral("SUBTOTAIS SAÍDAS"),
                 QStringLiteral("SubSai"), false);
    linhasTotais(*r, d, c.totSai, QStringLiteral("bdTotaisSaidas"), {}, QStringLiteral("TotSai"), true);

    linhasTexto(*r, c.creditos, QStringLiteral("bdCreditos"), QStringLiteral("CRÉDITOS DO IMPOSTO"),
                QStringLiteral("dbCredito"), QStringLiteral("DESCRICAO"));
    linhasTexto(*r, c.debitos, QStringLiteral("bdDebitos"), QStringLiteral("DÉBITOS DO IMPOSTO"),
                QStringLiteral("dbDebito"), QStringLiteral("DESCRICAO"));
    linhasTexto(*r, c.saldos, QStringLiteral("bdApuracaoSaldos"), QStringLiteral("APURAÇÃO DOS SALDOS"),
                QStringLiteral("dbSaldo"), QStringLiteral("DESCRICAO"));

    if (c.transporte) {
        separador(*r, QStringLiteral("bdSeparadorTransporte"));
        linhasTexto(*r, *c.transporte, QStringLiteral("bdSaldosTransporte"), {}, QStringLiteral("dbTransporte"),
                    QStringLiteral("LINHA"));
        separador(*r, QStringLiteral("bdSeparadorDiferencas"));
        linhasTexto(*r, *c.diferencas, QStringLiteral("bdDiferencas"), {}, QStringLiteral("dbDiferenca"),
                    QStringLiteral("MENSAGEM"));
    }
    return r;
}

std::unique_ptr<Report> RelApuracaoIR(TdmRelCTB& dm)
{
    const Desenho& d = desenhoIR();
    db::Query& q = dm.quLFApurIR;
    auto r = NovoRegistro(texto(d.nome), texto(d.titulo), q);
    Section& s = linhasCfop(*r, d, q, QStringLiteral("bdApuracaoIR"), {}, {});
    // The totals of the amounts, exact; the rate is not summed.
    Band& f = s.footer(Linha + 1.5);
    f.line(QStringLiteral("lnTotais"), 0, 0.5, r->bandWidth(), 0.5, 0.2);
    f.text(QStringLiteral("lbTotais"), {0, 1, inicioValores(d) - 1, Linha}, QStringLiteral("TOTAIS")).bold().size(7);
    for (std::size_t i = 0; i < d.valores.size(); ++i) {
        const Coluna& col = d.valores[i];
        if (!col.total)
            continue;
        const QString soma = QStringLiteral("smIR%1").arg(i);
        r->sum(soma, s.detail(), texto(col.total));
        Box b = caixaValor(d, i, 0);
        b.y = 1;
        f.sum(QStringLiteral("dbTotal%1").arg(i), b, soma, FormatoValor).right().bold().size(7);
    }
    return r;
}

}  // namespace ctb::frame
