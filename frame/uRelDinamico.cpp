#include "uRelDinamico.h"

#include "uRelCabecalho.h"
#include "udmRelCTB.h"

#include "DataSet.h"

namespace ctb::frame {

using namespace ctb::report;
using db::Value;

std::unique_ptr<Report> RelDinamico(TdmRelCTB& dm)
{
    db::ClientDataSet& lista = dm.JvMDDinamico;
    if (!lista.isActive())
        lista.createDataSet();
    lista.first();
    const QString titulo = lista.isEmpty() ? QString() : lista.fieldByName(QStringLiteral("titulo")).asString();

    auto r = std::make_unique<Report>(QStringLiteral("frxDinamico"));
    r->setTitle(titulo);
    r->setPage(PageSetup::a4().margins(10, 8, 10, 8));
    r->setFont(Font{QStringLiteral("Arial"), 8});
    const double w = r->bandWidth();
    const double linha = LinhaRegistro + 0.5;

    Band& cabecalho = r->pageHeader(14);
    cabecalho.system("lbDataHora", {0, 0, 60, 4}, SystemInfo::DateTime, QStringLiteral("dd/mm/yyyy  hh:mm:ss"));
    cabecalho.text("lbTitulo", {35, 4, w - 70, 6}, titulo).center().bold().size(11);
    cabecalho.line("lnCabecalho", 0, 12, w, 12, 0.3);

    Section& s = r->addSection(QStringLiteral("bdDinamico"), &lista, linha);
    s.detail().memo("dbDescricao", {4, 0, w - 4, linha}, QStringLiteral("Descricao"));
    // Consecutive rows of one Quebra under one heading, which stays on a page
    // with its first row; the rows keep the order they came in.
    Group& g = s.addGroup(QStringLiteral("grQuebra"), QStringLiteral("Quebra"));
    Band& cabecalhoGrupo = g.header(linha + 2);
    cabecalhoGrupo.memo("dbQuebra", {0, 1, w, linha}, QStringLiteral("Quebra")).bold();
    cabecalhoGrupo.beforePrint = [](BandPrint& b) { b.keepWithNext(); };

    r->count(QStringLiteral("ctItens"), s.detail());
    Band& f = s.footer(linha + 3);
    f.line("lnTotal", 0, 1, w, 1, 0.3);
    f.expression("dbQuantidade", {0, 2, w, linha}, [](Context& c) {
         return Value(QStringLiteral("Quantidade de Itens sem Vínculo: ")
                      + QString::number(c.count(QStringLiteral("ctItens"))));
     }).bold();
    return r;
}

}  // namespace ctb::frame
