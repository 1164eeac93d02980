// The window's two printouts: the list of the active tab's last search, and the
// records an import found without an accounting link.

#include "uCtbRotinaMensal.h"

#include "Report.h"
#include "uRelCabecalho.h"

namespace ctb::monthly_routines {

namespace {

// Both texts are plain literals, decoded apart when the report is built: the heading as UTF-8
// because of its accents, the field name as Latin-1.
struct Coluna {
    const char* titulo;
    const char* campo;
};
// A page has no number of its own: its place in the vector is the number, so a new entry must go
// where its page stands.
struct PaginaLista {
    const char* subtitulo;
    std::vector<Coluna> colunas;
};

// Pages 0 to 3 list their search; the others have nothing of their own to list.
const std::vector<PaginaLista>& paginas()
{
    // Built on the first call and kept, so the references handed out stay valid.
    static const std::vector<PaginaLista> p = {
        {"Transferência de Saldos",
         {{"Conta", "pcCodigo"}, {"Descrição", "pcDescricao"}, {"Sl.Anterior", "scSaldoAnterior"},
          {"Sl.Atual", "scSaldoAtual"}, {"Período", "scPeriodo"}, {"Moeda", "moMoeda"}}},
        {"Exclusão de Lotes e Datas",
         {{"Seq.", "lcSequencia"}, {"Descrição", "DescCta"}, {"Data Lcto.", "lcDataLancamento"},
          {"Inclusão", "lcDataInclusao"}, {"Lote", "lcLote"}, {"Val.Débito", "lcValorDebito"},
          {"Val.Crédito", "lcValorCredito"}, {"Documento", "lcDocumento"}}},
        {"Importar Fluxo de Caixa",
         {{"Conta Ctb.", "conta_contabil"}, {"Conta Cx.", "conta"}, {"Descrição", "Descricao"}, {"Data", "data_mvto"},
          {"Val.Saída", "valor_saida"}, {"Valor Entrada", "valor_entrada"}, {"Cta.Destino", "codigo_banco"}}},
        {"Importar Livro Fiscal",
         {{"CFOP", "codigo_fiscal"}, {"Documento", "numero_documento"}, {"Série", "serie"}, {"Conta", "pcCodigo"},
          {"Descrição", "pcDescricao"}, {"Ordenação", "pcOrdenacao"}, {"Data", "data_mov_ent"},
          {"Valor Contábil", "valor_contabil"}}},
    };
    return p;
}

}  // namespace

// A page outside the table still gives a report with title, area and screen code, but without
// dataset, subtitle or columns.
report::ListReport TfmCtbRotinaMensal::RelatorioRotinaContabil(int pagina)
{
    report::ListReport r;
    r.title = QStringLiteral("Rotinas Contábeis");
    r.area = QStringLiteral("Contabilidade");
    r.screenCode = QStringLiteral("Pcb51");
    // The negative test comes first, since the index is converted to an unsigned type below.
    if (pagina >= 0 && pagina < int(paginas().size())) {
        const PaginaLista& p = paginas()[std::size_t(pagina)];
        // The report points at the window's own query, so the window must outlive it.
        r.dataSet = &quPesquisa;
        r.subtitle = QString::fromUtf8(p.subtitulo);
        for (const Coluna& c : p.colunas)
            r.addColumn(QString::fromUtf8(c.titulo), QString::fromLatin1(c.campo));
    }
    return r;
}

// Preview and print start from the same report, so both show the same columns.
void TfmCtbRotinaMensal::ImprimirRotinaContabil(bool visualizar, int pagina)
{
    const report::ListReport r = RelatorioRotinaContabil(pagina);
    if (visualizar)
        r.preview();
    else
        r.print();
}

// Builds the report in code and hands its ownership to the caller; the rows stay in the window's
// dataset, which must still exist when the report runs.
std::unique_ptr<report::Report> TfmCtbRotinaMensal::frxContasSemVinculo()
{
    using namespace report;
    db::ClientDataSet& lista = cdsContasSemVinculo;
    // With no list made yet, an empty one is created so the section has an open dataset; an active
    // one keeps its rows.
    if (!lista.isActive())
        lista.createDataSet();

    auto r = std::make_unique<Report>(QStringLiteral("frxContasSemVinculo"));
    r->setTitle(QStringLiteral("Clientes, Fornecedores e Operações sem Vínculo Contábil"));
    r->setPage(PageSetup::a4().margins(10, 8, 10, 8));
    r->setFont(Font{QStringLiteral("Arial"), 8});
    const double w = r->bandWidth();
    // One height serves the detail rows and the total.
    const double linha = frame::LinhaRegistro + 0.5;

    Band& cabecalho = r->pageHeader(14);
    cabecalho.system("lbDataHora", {0, 0, 60, 4}, SystemInfo::DateTime, QStringLiteral("dd/mm/yyyy  hh:nn:ss"));
    // Starting at 35 and 70 narrower than the band, the title is centred on the page.
    cabecalho.text("lbTitulo", {35, 4, w - 70, 6}, QStringLiteral("Clientes, Fornecedores e Operações sem Vínculo Contábil"))
        .center()
        .bold()
        .size(11);
    cabecalho.line("lnCabecalho", 0, 12, w, 12, 0.3);

    Section& s = r->addSection(QStringLiteral("RelContasSemVinculo"), &lista, linha);
    s.detail().expression("dbItem", {0, 0, w, linha}, [](Context& c) {
        return db::Value(c.field(QStringLiteral("TIPO")).asString() + QStringLiteral(": ")
                         + c.field(QStringLiteral("CODIGO")).asString() + QStringLiteral(" - ")
                         + c.field(QStringLiteral("DESCRICAO")).asString());
    });
    // The summary reads this counter by the same name, so the two must change together.
    r->count(QStringLiteral("ctItens"), s.detail());
    // The rule sits at 1 and the text starts at 2, so the 3 extra leave 1 free below it.
    Band& f = r->summary(linha + 3);
    f.line("lnTotal", 0, 1, w, 1, 0.3);
    f.expression("dbQuantidade", {0, 2, w, linha}, [](Context& c) {
         return db::Value(QStringLiteral("Quantidade de Itens sem Vínculo: ")
                          + QString::number(c.count(QStringLiteral("ctItens"))));
     }).bold();
    return r;
}

}  // namespace ctb::monthly_routines
