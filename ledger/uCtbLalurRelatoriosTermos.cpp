// The LALUR terms of opening and closing (rlrpImpTermos), one page over the
// processed company.
#include "uCtbLalurRelatorios.h"
#include "uCtbLalurRelatoriosComum.h"

#include "Udatamod.h"
#include "uTextos.h"

namespace ctb::ledger {

using namespace ctb::report;

namespace lalur {

// Today is read once, so day, month and year belong to the same date even around midnight. The
// month name is put in lower case: 5 March 2024 ends the line as "05 março de 2024", after city
// and state.
QString LocalEData()
{
    const auto s = ug::dmGlobal->Signatarios();
    const QDate hoje = QDate::currentDate();
    return s.Cidade + u'/' + s.UF + QStringLiteral(", ") + hoje.toString(QStringLiteral("dd")) + u' '
           + ug::RetornaMesExtenso(hoje.month()).toLower() + QStringLiteral(" de ") + hoje.toString(QStringLiteral("yyyy"));
}

// Six is a minimum width: 12 becomes "000012", while 1234567 keeps its seven digits.
QString SeisDigitos(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

}  // namespace lalur

// Builds the opening or closing term; the title chooses between them and the rest of the layout is
// shared. Company data comes from two places: columns of the opened query, read while printing,
// and the signatories' record, copied into fixed texts now.
std::unique_ptr<Report> TfmCtbLalurRelatorios::rlrpImpTermos()
{
    using lalur::SeisDigitos;
    ug::dmGlobal->AbreEmpProc();
    db::DataSet& empresa = ug::dmGlobal->quEmpProc;
    const auto s = ug::dmGlobal->Signatarios();

    // Both ends count: pages 1 to 50 make 50 sheets, and pages 5 to 5 make one.
    const int folhas = PaginaFinal - PaginaInicial + 1;
    // The opening term speaks of the future and the closing term of the past. A title that is
    // neither leaves the verb empty.
    const QString verbo = Titulo == u"Termo de Abertura"       ? QStringLiteral("servirá")
                          : Titulo == u"Termo de Encerramento" ? QStringLiteral("serviu")
                                                               : QString();
    // For book 3 with pages 1 to 50 the sentence carries 000050 followed by the count in words,
    // then 000001 até 000050, and last 000003 as the book number.
    const QString paragrafo =
        QStringLiteral("Contém este Livro ") + SeisDigitos(folhas) + QStringLiteral(" (") + FolhasPorExtenso(folhas)
        + QStringLiteral(") FOLHA(S) numeradas automaticamente por ") + QStringLiteral("Processamento de Dados do Nº ")
        + SeisDigitos(PaginaInicial) + QStringLiteral(" até ") + SeisDigitos(PaginaFinal) + QStringLiteral(" que ")
        + verbo.trimmed() + QStringLiteral(" para o Registro ") + QStringLiteral("de Apuração do Lucro Real - LALUR Nº ")
        + SeisDigitos(spLivro) + QStringLiteral(" da Empresa abaixo identificada:");

    auto r = std::make_unique<Report>(QStringLiteral("rlrpImpTermos"));
    r->setTitle(Titulo.trimmed());
    r->setPage(PageSetup::a4().margins(15, 10, 15, 10));
    r->setFont({QStringLiteral("Arial"), 10});
    const double w = r->bandWidth();

    Band& cabecalho = r->pageHeader(8);
    cabecalho.system("rlsHora", {0, 0, 30, 5}, SystemInfo::Time);
    cabecalho.pageNumber("rlsFolha", {w - 40, 0, 40, 5}, QStringLiteral("0")).right().caption(QStringLiteral("Folha: "));

    Band& titulo = r->title(70);
    titulo.text("rllTitulo", {0, 5, w, 7}, QStringLiteral("LIVRO DE APURAÇÃO DO LUCRO REAL - LALUR Nº ")
                                              + SeisDigitos(spLivro))
        .center()
        .bold()
        .size(13);
    titulo.text("rllSubTitulo", {0, 14, w, 6}, Titulo.trimmed()).center().bold().size(12);
    // The paragraph wraps inside a box 30 high; its bottom at 60 stays within the title band of
    // 70.
    titulo.text("rlmParagrafo", {0, 30, w, 30}, paragrafo).wrap().size(11);

    // The company's data in boxes, two columns of labels over their values.
    Section& dados = r->addSection(QStringLiteral("rlbDados"), &empresa, 66);
    // The section runs over the company query, so the block of boxes prints once per row of that
    // query. The term relies on the query holding the one processed company.
    Band& b = dados.detail();
    // Six rows of boxes at this height make 66, the height given to the section. Changing it, or
    // adding a row, means changing the section height as well.
    const double a = 11;  // box height
    // Draws a frame, a small label and an empty value line below it, and returns that line so a
    // caller can go on formatting it.
    auto caixa = [&b](const char* nome, Box c, const QString& rotulo) -> ReportObject& {
        b.frame(QStringLiteral("frm") + QLatin1String(nome), c);
        b.text(QStringLiteral("lb") + QLatin1String(nome), {c.x + 1, c.y + 0.5, c.w - 2, 4}, rotulo).size(7);
        return b.text(QStringLiteral("rl") + QLatin1String(nome), {c.x + 1, c.y + 5, c.w - 2, 5}, QString());
    };
    // Same box as above, but its value is bound to a column of the company query and takes an
    // optional format, used here for the registration date.
    auto campo = [&b, &empresa](const char* nome, Box c, const QString& rotulo, const char* coluna,
                               const QString& formato = {}) {
        b.frame(QStringLiteral("frm") + QLatin1String(nome), c);
        b.text(QStringLiteral("lb") + QLatin1String(nome), {c.x + 1, c.y + 0.5, c.w - 2, 4}, rotulo).size(7);
        b.field(QStringLiteral("rl") + QLatin1String(nome), {c.x + 1, c.y + 5, c.w - 2, 5}, QLatin1String(coluna), formato)
            .dataSet(empresa);
    };
    campo("RazaoSocial", {0, 0, w, a}, QStringLiteral("Razão Social"), "PAEMPRAZAO");
    // The three address parts are trimmed and joined with one blank between them. They come from
    // the signatories' record and not from the query.
    const QString endereco = (s.Endereco1.trimmed() + u' ' + s.Endereco2.trimmed() + u' ' + s.Endereco3.trimmed());
    b.frame(QStringLiteral("frmEndereco"), {0, a, w, a});
    b.text(QStringLiteral("lbEndereco"), {1, a + 0.5, w - 2, 4}, QStringLiteral("Endereço")).size(7);
    b.text(QStringLiteral("rlEndereco"), {1, a + 5, w - 2, 5}, endereco);
    campo("Bairro", {0, 2 * a, w / 2, a}, QStringLiteral("Bairro"), "PAEMPBAIRRO");
    b.frame(QStringLiteral("frmCidadeUF"), {w / 2, 2 * a, w / 2, a});
    b.text(QStringLiteral("lbCidadeUF"), {w / 2 + 1, 2 * a + 0.5, w / 2 - 2, 4}, QStringLiteral("Cidade / UF")).size(7);
    // City and state are two columns in one box, so the text is put together when the row prints.
    // The captured reference leads to the data module's query, which is not local to this method
    // and is still valid then.
    b.expression(QStringLiteral("rlCidadeUF"), {w / 2 + 1, 2 * a + 5, w / 2 - 2, 5}, [&empresa](Context&) {
        return db::Value(empresa.fieldByName(QStringLiteral("PAEMPCIDADE")).asString().trimmed() + u'/'
                         + empresa.fieldByName(QStringLiteral("PAEMPUF")).asString().trimmed());
    });
    campo("CEP", {0, 3 * a, w / 2, a}, QStringLiteral("CEP"), "PAEMPCEP");
    campo("CNPJ", {w / 2, 3 * a, w / 2, a}, QStringLiteral("CNPJ / CEI"), "PAEMPCNPJ");
    caixa("InscEstadual", {0, 4 * a, w / 2, a}, QStringLiteral("Inscr. Estadual"));
    caixa("RegistroJunta", {w / 2, 4 * a, w / 2, a}, QStringLiteral("Registro Junta Comercial"));
    campo("DataRegistro", {0, 5 * a, w / 2, a}, QStringLiteral("Data Registro"), "PAJUNTADATA",
          QStringLiteral("dd/mm/yyyy"));

    // The signatures stand one below the other across the full width here. The last line ends at
    // 72, within the 75 of the band.
    Band& fim = r->summary(75);
    fim.text("rllLocalData", {0, 8, w, 6}, lalur::LocalEData()).center();
    const QString pontos(70, u'.');
    fim.text("rllLinhaResponsavel", {0, 30, w, 5}, pontos).center();
    fim.text("rllResponsavel", {0, 35, w, 5}, QStringLiteral("Responsável: ") + s.ResponsavelNome).center();
    fim.text("rllCargoCPF", {0, 40, w, 5}, s.ResponsavelCargo + QStringLiteral(" - ") + s.ResponsavelCPF).center();
    fim.text("rllLinhaContador", {0, 57, w, 5}, pontos).center();
    fim.text("rllContador", {0, 62, w, 5}, s.ContadorNome).center();
    fim.text("rllContadorTitulo", {0, 67, w, 5}, QStringLiteral("(Contador)")).center();
    // Holds no objects; it keeps the last 8 units of the page free.
    r->pageFooter(8);
    return r;
}

}  // namespace ctb::ledger
