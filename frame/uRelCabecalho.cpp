#include "uRelCabecalho.h"

#include "DataSet.h"
#include "Udatamod.h"

namespace ctb::frame {

using namespace ctb::report;
using db::Value;

ReportObject& CampoValor(Band& b, const QString& nome, Box caixa, const QString& campo)
{
    return b
        .expression(nome, caixa, [campo](Context& c) { return Value(c.value(campo).asCurrency()); }, FormatoValor)
        .right();
}

std::unique_ptr<Report> NovoRegistro(const QString& nome, const QString& titulo, db::DataSet& principal,
                                     const CamposCabecalho& campos, bool paisagem)
{
    auto r = std::make_unique<Report>(nome);
    r->setTitle(titulo);
    PageSetup pagina = PageSetup::a4().margins(10, 8, 10, 8);
    if (paisagem)
        pagina.landscape();
    r->setPage(pagina);
    r->setFont(Font{QStringLiteral("Arial"), 7});
    ug::dmGlobal->AbreEmpresa();
    // The caller gives the book's first page in every row.
    principal.open();
    principal.first();
    r->setFirstPageNumber(principal.isEmpty() ? 1
                                              : int(principal.fieldByName(QString::fromLatin1(campos.pagina)).asInteger()));

    const double largura = r->bandWidth();
    db::DataSet& empresa = ug::dmGlobal->quEmpresa;
    Band& b = r->pageHeader(26);
    b.system("lbDataHora", {0, 0, 60, 4}, SystemInfo::DateTime, QStringLiteral("dd/mm/yyyy  hh:mm:ss"));
    // Centred clear of the date and time; a long title in a smaller size.
    b.text("lbTitulo", {35, 0, largura - 70, 6}, titulo).center().bold().size(titulo.size() > 45 ? 9 : 11);
    const double esquerda = 0, direita = 128;
    auto linha = [](double n) { return 8 + n * 4.5; };
    b.expression("lbEmpresa", {esquerda, linha(0), 125, 4},
                 [&empresa](Context&) {
                     return Value(QStringLiteral("Empresa       : ")
                                  + empresa.fieldByName(QStringLiteral("NOME")).asString().trimmed());
                 })
        .font(QStringLiteral("Courier New"), 8);
    b.field("lbCnpj", {esquerda, linha(1), 125, 4}, QStringLiteral("CICCGC"))
        .dataSet(empresa)
        .caption(QStringLiteral("CNPJ          : "))
        .font(QStringLiteral("Courier New"), 8);
    b.field("lbInscEstadual", {esquerda, linha(2), 125, 4}, QStringLiteral("INSC_EST"))
        .dataSet(empresa)
        .caption(QStringLiteral("Insc. Estadual: "))
        .font(QStringLiteral("Courier New"), 8);
    b.field("lbPeriodo", {direita, linha(0), largura - direita, 4}, QString::fromLatin1(campos.periodo))
        .dataSet(principal)
        .caption(QStringLiteral("Período: "))
        .font(QStringLiteral("Courier New"), 8);
    b.field("lbLivro", {direita, linha(1), largura - direita, 4}, QString::fromLatin1(campos.livro))
        .dataSet(principal)
        .caption(QStringLiteral("Livro  : "))
        .font(QStringLiteral("Courier New"), 8);
    // Counted from the book's first page, the report's first page number.
    b.pageNumber("lbPagina", {direita, linha(2), largura - direita, 4}, QStringLiteral("000"))
        .caption(QStringLiteral("Página : "))
        .font(QStringLiteral("Courier New"), 8);
    b.line("lnCabecalho", 0, 24.5, largura, 24.5, 0.3);
    return r;
}

}  // namespace ctb::frame
