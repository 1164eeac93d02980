// The LALUR Part A (rlrpImpParteA, on cdsParteA) and Part B (rlrpImpParteB, on
// cdsParteB) and the page header they share.
#include "uCtbLalurRelatorios.h"
#include "uCtbLalurRelatoriosComum.h"

#include "Udatamod.h"
#include "uValores.h"

namespace ctb::ledger {

using namespace ctb::report;

namespace {
const QString FormatoValor = QStringLiteral("###,###,##0.00");
const QString FormatoData = QStringLiteral("dd/mm/yyyy");  // field format
// Qt date patterns are case-sensitive: MM is the month, while lower-case mm is not. Text built
// with QDate::toString therefore needs a constant apart from the field format above, and the two
// cannot be swapped.
const QString FormatoQDate = QStringLiteral("dd/MM/yyyy");
}  // namespace

// Both parts call this first on their new report. The company fields are bound to the query opened
// here, so their values are read while printing, whereas title and subtitle are fixed texts. The
// right-hand 45 units are kept for page number and time, and the rest of the width is left to name
// and CNPJ; a change to one of these widths has to be made on both sides.
void lalur::Cabecalho(Report& r, const QString& titulo, const QString& subtitulo)
{
    ug::dmGlobal->AbreEmpProc();
    db::DataSet& empresa = ug::dmGlobal->quEmpProc;
    const double w = r.bandWidth();
    Band& b = r.pageHeader(22);
    b.field("rldbEmpresa", {0, 0, w - 45, 5}, QStringLiteral("PAEMPRAZAO")).dataSet(empresa).bold().size(10);
    b.pageNumber("rlsFolha", {w - 45, 0, 45, 5}, QStringLiteral("0")).right().caption(QStringLiteral("Folha: "));
    b.field("rldbCNPJ", {0, 5, w - 45, 5}, QStringLiteral("PAEMPCNPJ")).dataSet(empresa).caption(QStringLiteral("CNPJ: "));
    b.system("rlsHora", {w - 45, 5, 45, 5}, SystemInfo::Time).right();
    b.text("rllTitulo", {0, 10, w, 6}, titulo).center().bold().size(11);
    b.text("rllSubTitulo", {0, 16, w, 5}, subtitulo).center();
}

// Lays out Part A on an upright page: shared header, column headings, one detail line per row of
// cdsParteA and a closing block with signatures. The section holds the address of cdsParteA, a
// member of this form, so the form must stay alive until the returned report has been previewed or
// printed.
std::unique_ptr<Report> TfmCtbLalurRelatorios::rlrpImpParteA()
{
    const QString titulo = Titulo.trimmed();
    const QString fim = PeriodoFinal.toString(FormatoQDate);
    QString subtitulo;
    // The title decides the subtitle. For a period of 01/04/2023 to 30/06/2023 the entries title
    // gives "ANALÍTICO - 01/01/2023 a 30/06/2023", since it starts at the first day of the year,
    // while the Part A title gives "01/04/2023 a 30/06/2023". Another title leaves the subtitle
    // empty. The texts must match accent for accent.
    if (titulo == u"Lançamentos do Registro de Apuração do Lucro")
        subtitulo = QStringLiteral("ANALÍTICO - 01/01/") + QString::number(PeriodoInicial.year()) + QStringLiteral(" a ") + fim;
    else if (titulo == u"Apuracao do Lucro Real (Parte A)")
        subtitulo = PeriodoInicial.toString(FormatoQDate) + QStringLiteral(" a ") + fim;

    auto r = std::make_unique<Report>(QStringLiteral("rlrpImpParteA"));
    r->setTitle(titulo);
    r->setPage(PageSetup::a4().margins(10, 10, 10, 10));
    r->setFont({QStringLiteral("Arial"), 8});
    // Zero or a negative number sets nothing, and the report keeps its own first page number.
    if (PaginaInicial > 0)
        r->setFirstPageNumber(PaginaInicial);
    const double w = r->bandWidth();
    lalur::Cabecalho(*r, titulo, subtitulo);

    // Columns: date, history, the amount without heading, additions, exclusions.
    const Box data{0, 0, 18, 4}, historico{20, 0, 98, 4}, valor{118, 0, 24, 4}, adicoes{144, 0, 23, 4},
        exclusoes{w - 23, 0, 23, 4};
    Band& ch = r->columnHeader(14);
    ch.text("rllParteA", {0, 0, w, 5}, QStringLiteral("PARTE A - REGISTRO DOS AJUSTES DO LUCRO LÍQUIDO DO EXERCÍCIO"))
        .center()
        .bold()
        .size(10);
    // The box comes in by value, so moving it down to 8 leaves the shared column boxes at 0 for
    // the detail band. Headings and values thus take left edge and width from the same place and
    // stay aligned.
    auto titulo2 = [&ch](const char* nome, Box c, const QString& t) -> ReportObject& {
        c.y = 8;
        return ch.text(QLatin1String(nome), c, t).bold();
    };
    titulo2("rllData", data, QStringLiteral("DATA"));
    titulo2("rllHistorico", historico, QStringLiteral("HISTÓRICO"));
    titulo2("rllAdicoes", adicoes, QStringLiteral("ADIÇÕES")).right();
    titulo2("rllExclusoes", exclusoes, QStringLiteral("EXCLUSÕES")).right();
    ch.line("rlLinha", 0, 13, w, 13);

    Section& s = r->addSection(QStringLiteral("rlbDetalhe"), &cdsParteA, 4.5);
    Band& d = s.detail();
    d.field("rldbData", data, QStringLiteral("DATA"), FormatoData);
    d.field("rldbHistorico", historico, QStringLiteral("HISTORICO")).wrap();
    d.field("rldbValor", valor, QStringLiteral("VALOR"), FormatoValor).right();
    d.field("rldbAdicoes", adicoes, QStringLiteral("ADICOES"), FormatoValor).right();
    d.field("rldbExclusoes", exclusoes, QStringLiteral("EXCLUSOES"), FormatoValor).right();
    // Runs for each row before it is printed and works through the row handed in, capturing
    // nothing from this method. It therefore stays usable after the builder has returned.
    d.beforePrint = [](BandPrint& p) {
        // Group lines of synthetic accounts: bold, with no date and no amounts.
        const bool grupo = p.value(QStringLiteral("TIPO")).asString() == u"S";
        // Group lines and an account's heading line never end a page alone.
        p.keepWithNext(grupo || (p.value(QStringLiteral("DATA")).isNull() && p.value(QStringLiteral("VALOR")).isNull()));
        // Bold is set to true or false on every row, so a normal line does not depend on what the
        // group line before it had set.
        for (const char* nome : {"rldbData", "rldbHistorico", "rldbValor", "rldbAdicoes", "rldbExclusoes"})
            p.object(QLatin1String(nome)).setBold(grupo);
        p.object(QStringLiteral("rldbData")).setVisible(!grupo);
        auto& h = p.object(QStringLiteral("rldbHistorico"));
        // The level is turned into leading blanks here, at print time; HISTORICO itself stays
        // unindented in the table.
        h.setText(FormataNivelConta(int(p.value(QStringLiteral("NIVEL")).asInt())) + p.value(QStringLiteral("HISTORICO")).asString());
        for (const char* campo : {"VALOR", "ADICOES", "EXCLUSOES"}) {
            // Cut to two places before the comparison with zero, so that a remainder such as 0.004
            // counts as nothing and its column stays blank. Negative amounts differ from zero and
            // are printed.
            const Currency v = ug::Trunc2Casas(p.value(QLatin1String(campo)).asCurrency());
            // The first letter of the column picks the object: V for rldbValor, A for rldbAdicoes,
            // otherwise rldbExclusoes. A further amount column needs its own branch here.
            p.object(QStringLiteral("rldb") + (campo[0] == 'V' ? QStringLiteral("Valor")
                                               : campo[0] == 'A' ? QStringLiteral("Adicoes")
                                                                 : QStringLiteral("Exclusoes")))
                .setVisible(!grupo && v != Currency());
        }
    };

    const auto sig = ug::dmGlobal->Signatarios();
    Band& resumo = r->summary(62);
    resumo.text("rllExatidao", {0, 8, w, 5}, QStringLiteral("Reconhecemos a exatidão desta demonstração.")).center();
    resumo.text("rllLocalData", {0, 15, w, 5}, lalur::LocalEData()).center();
    const QString pontos(60, u'.');
    // The signatures stand side by side, the responsible person in the left half and the
    // accountant in the right, with matching heights so that both dotted lines are level.
    const double meio = w / 2;
    resumo.text("rllLinhaResponsavel", {0, 38, meio, 4}, pontos).center();
    resumo.text("rllResponsavel", {0, 42, meio, 4}, QStringLiteral("Responsável: ") + sig.ResponsavelNome).center();
    resumo.text("rllCargoCPF", {0, 46, meio, 4}, sig.ResponsavelCargo + QStringLiteral(" - ") + sig.ResponsavelCPF).center();
    resumo.text("rllLinhaContador", {meio, 38, meio, 4}, pontos).center();
    resumo.text("rllContador", {meio, 42, meio, 4}, sig.ContadorNome).center();
    resumo.text("rllContadorCRC", {meio, 46, meio, 4}, QStringLiteral("(Contador) - CRC: ") + sig.ContadorCRC).center();
    return r;
}

// Lays out Part B on a landscape page, one group per account over cdsParteB. One column table
// drives the frames, the headings and the detail fields, so a changed width moves all three
// together. As in Part A, the form owns the table and has to outlive the report.
std::unique_ptr<Report> TfmCtbLalurRelatorios::rlrpImpParteB()
{
    const QString titulo = Titulo.trimmed();
    auto r = std::make_unique<Report>(QStringLiteral("rlrpImpParteB"));
    r->setTitle(titulo);
    r->setPage(PageSetup::a4().landscape().margins(10, 10, 10, 10));
    r->setFont({QStringLiteral("Arial"), 8});
    if (PaginaInicial > 0)
        r->setFirstPageNumber(PaginaInicial);
    const double w = r->bandWidth();
    lalur::Cabecalho(*r, titulo,
                     PeriodoInicial.toString(FormatoQDate) + QStringLiteral(" a ") + PeriodoFinal.toString(FormatoQDate));

    // The nine columns, left edge and width.
    struct Coluna {
        // An formato of "v" marks an amount, an empty one plain text, and anything else is passed
        // on as the field's format. The left edges start at 0 and are worked out below.
        const char* campo;
        double x, w;
        const char* formato;
    };
    Coluna cols[9] = {{"DATA", 0, 22, "dd/mm/yyyy"},  {"HISTORICO", 0, 0, ""},    {"MES", 0, 22, ""},
                      {"VALORCORRIGIR", 0, 26, "v"}, {"COEFICIENTE", 0, 22, "v"}, {"DEBITO", 0, 26, "v"},
                      {"CREDITO", 0, 26, "v"},       {"SALDO", 0, 26, "v"},       {"SALDOID", 0, 12, ""}};
    // The history takes what the others leave.
    cols[1].w = w;
    // The eight fixed columns add up to 182. With a band width of 277 the history gets 95, and a
    // widened column takes its space from the history.
    for (int i = 0; i < 9; ++i)
        if (i != 1)
            cols[1].w -= cols[i].w;
    // Left edges are a running sum, so they need the history width settled first. With 277 in all
    // they come out at 0, 22, 117, 139, 165, 187, 213, 239 and 265.
    double x = 0;
    for (Coluna& c : cols) {
        c.x = x;
        x += c.w;
    }

    Section& s = r->addSection(QStringLiteral("rlbDetalhe"), &cdsParteB, 4.5);
    Group& g = s.addGroup(QStringLiteral("rlgConta"), QStringLiteral("CONTA")).keepHeaderWithRows();
    Band& gh = g.header(38);
    gh.text("rllParteB", {0, 1, w, 5},
            QStringLiteral("PARTE B - CONTROLE DE VALORES QUE CONSTITUIRÃO AJUSTE DO LUCRO LÍQUIDO DE EXERCÍCIOS FUTUROS"))
        .center()
        .bold()
        .size(10);
    gh.text("rllConta", {0, 8, 12, 5}, QStringLiteral("Conta:")).bold();
    gh.field("rldbConta", {12, 8, w - 12, 5}, QStringLiteral("CONTA")).dataSet(cdsParteB).bold();
    // Headings: numbers and texts framed, the groups above columns 3-5 and 6-9.
    const double topo = 15, alto = 22;
    // The group frames run from edge to edge of the columns they cover: with those figures, 117 to
    // 187 for the correction and 187 to 277 for the control of values.
    gh.frame("frmCorrecao", {cols[2].x, topo, cols[5].x - cols[2].x, 6});
    gh.text("rllCorrecao", {cols[2].x, topo + 1, cols[5].x - cols[2].x, 4},
            QStringLiteral("PARA EFEITO DE CORREÇÃO MONETÁRIA"))
        .center()
        .bold();
    gh.frame("frmControle", {cols[5].x, topo, w - cols[5].x, 6});
    gh.text("rllControle", {cols[5].x, topo + 1, w - cols[5].x, 4}, QStringLiteral("CONTROLE DE VALORES")).center().bold();
    const char* cabecalhos[9][2] = {{"DATA DO", "LANÇAMENTO"}, {"HISTÓRICO", ""},       {"MÊS DE", "REFERÊNCIA"},
                                    {"VALOR A", "CORRIGIR"},   {"COEFICIENTE", ""},     {"DÉBITO", ""},
                                    {"CRÉDITO", ""},           {"SALDO", "R$"},         {"D/C", ""}};
    for (int i = 0; i < 9; ++i) {
        const Coluna& c = cols[i];
        // Grouped columns start 6 lower and are 6 shorter, so both kinds end at the same height:
        // 15 + 22 and 21 + 16 are both 37, inside the header of 38.
        const bool agrupada = i >= 2;  // under one of the two groups
        const double y = agrupada ? topo + 6 : topo;
        const double h = agrupada ? alto - 6 : alto;
        gh.frame(QStringLiteral("frmCol%1").arg(i + 1), {c.x, y, c.w, h});
        gh.text(QStringLiteral("rllNum%1").arg(i + 1), {c.x, y + 1, c.w, 4}, QStringLiteral("(%1)").arg(i + 1)).center();
        gh.text(QStringLiteral("rllCol%1").arg(i + 1), {c.x, y + 5, c.w, 4}, QString::fromUtf8(cabecalhos[i][0]))
            .center()
            .bold();
        if (*cabecalhos[i][1])
            gh.text(QStringLiteral("rllCol%1b").arg(i + 1), {c.x, y + 9, c.w, 4}, QString::fromUtf8(cabecalhos[i][1]))
                .center()
                .bold();
    }

    Band& d = s.detail();
    for (const Coluna& c : cols) {
        const QString nome = QStringLiteral("rldb") + QLatin1String(c.campo);
        // One unit is left free on either side, which keeps values off the column edges drawn in
        // the header.
        const Box caixa{c.x + 1, 0, c.w - 2, 4};
        if (qstrcmp(c.formato, "v") == 0)
            d.field(nome, caixa, QLatin1String(c.campo), FormatoValor).right();
        else if (qstrcmp(c.campo, "HISTORICO") == 0)
            d.field(nome, caixa, QLatin1String(c.campo)).wrap();
        else
            d.field(nome, caixa, QLatin1String(c.campo), QLatin1String(c.formato)).center();
    }
    return r;
}

}  // namespace ctb::ledger
