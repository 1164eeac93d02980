#include "uRelTermoLivro.h"

#include "uDataCtb.h"
#include "udmRelCTB.h"

#include "Abort.h"
#include "Report.h"
#include "Udatamod.h"
#include "uExibirRelatorio.h"
#include "uExtenso.h"
#include "uMensagens.h"
#include "uSeleciona.h"
#include "uTextos.h"

#include <optional>

namespace ctb::frame {

using namespace ctb::report;
using db::DataSet;
using db::Value;

namespace {

// What the page prints besides the term's and the company's fields. They are
// printed as they are: a company named "D'Ávila" prints its name.
struct TextosTermo {
    QString Livro1, Livro2, NomeEmpresa, EnderecoEmpresa, TipoTermo;
};

// A text of digits (blanks around it allowed) as its number.
std::optional<qint64> inteiro(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() >= 128)
            return std::nullopt;
    return t.toLongLong();
}

// "14 de dezembro de 2026".
QString dataPorExtenso(const QDate& d)
{
    return d.toString(QStringLiteral("dd")) + QStringLiteral(" de ") + ug::RetornaMesExtenso(d.month()).toLower()
           + QStringLiteral(" de ") + d.toString(QStringLiteral("yyyy"));
}

// The term's page (frxCtbTermoImp).
std::unique_ptr<Report> RelTermoLivro(DataSet& termo, DataSet& empProc, const TextosTermo& t)
{
    auto r = std::make_unique<Report>(QStringLiteral("frxCtbTermoImp"));
    r->setTitle(QStringLiteral("TERMO DE ") + t.TipoTermo);
    r->setPage(PageSetup::a4().margins(20, 20, 20, 20));
    r->setFont({QStringLiteral("Arial"), 11});
    const double w = r->bandWidth();

    Band& titulo = r->title(44);
    titulo.field("lbEmpresa", {0, 0, w, 7}, QStringLiteral("PAEMPRAZAO")).dataSet(empProc).center().bold().size(14);
    titulo.field("lbNomeTermo", {0, 9, w, 6}, QStringLiteral("CICODIGOCORRECAO")).dataSet(termo).center().bold().size(12);
    // Book and first page as numbers, "000".
    auto numero = [&termo](const char* campo) {
        return [&termo, campo](Context&) {
            return Value(inteiro(termo.fieldByName(QString::fromLatin1(campo)).asString()).value_or(0));
        };
    };
    titulo.text("lbLivroTitulo", {0, 20, 14, 6}, QStringLiteral("Livro:")).bold().size(11);
    titulo.expression("lbLivro", {14, 20, 20, 6}, numero("CLCODIGO"), QStringLiteral("000"));
    titulo.text("lbFolhaTitulo", {w - 30, 20, 10, 6}, QStringLiteral("FL:")).bold().size(11);
    titulo.expression("lbFolha", {w - 20, 20, 20, 6}, numero("CIDOCUMENTO"), QStringLiteral("000"));
    titulo.text("lbTipoTermo", {0, 32, w, 8}, QStringLiteral("TERMO DE ") + t.TipoTermo).center().bold().size(14);

    const QString verbo = t.TipoTermo == u"ABERTURA" ? QStringLiteral("servirá") : QStringLiteral("serviu");
    Section& corpo = r->addSection(QStringLiteral("bdTermo"), nullptr, 12);
    corpo.detail()
        .text("mmCorpo", {0, 0, w, 10},
              QStringLiteral("  Contém este Livro ") + t.Livro1
                  + QStringLiteral(", por processamento eletrônico, enumeradas de ") + t.Livro2 + QStringLiteral(" e ")
                  + verbo + QStringLiteral(" como Registro Diário da enpresa ") + t.NomeEmpresa
                  + QStringLiteral(" estabelecida com sede na ") + t.EnderecoEmpresa)
        .wrap();
    corpo.detail()
        .addChild(QStringLiteral("bdObservacao"), 10)
        .memo("mmObservacao", {0, 2, w, 6}, QStringLiteral("CIOBSERVACAO"))
        .dataSet(termo);

    Band& rodape = r->summary(30);
    rodape.field("lbUltimoLancamento", {0, 6, w, 6}, QStringLiteral("CIDATA"), QStringLiteral("dd/mm/yy"))
        .dataSet(termo)
        .caption(QStringLiteral("Data do último lançamento: "));
    const QString cidade = empProc.fieldByName(QStringLiteral("PAEMPCIDADE")).asString().trimmed();
    rodape.text("lbCidadeData", {0, 20, w, 6}, cidade + QStringLiteral(", ") + dataPorExtenso(QDate::currentDate()));
    return r;
}

}  // namespace

void ImprimirAberturaFast(const QString& Tipo)
{
    db::Query& termo = dmCtb->quCtbTermo;
    const QString livro = termo.fieldByName(QStringLiteral("CLCODIGO")).asString();
    const QString pagina = termo.fieldByName(QStringLiteral("CIDOCUMENTO")).asString();
    const auto nLivro = inteiro(livro);
    if (!nLivro)
        ug::MostraErro(QStringLiteral("O número do livro \"%1\" não é um número inteiro. O termo não foi impresso.")
                           .arg(livro));
    const auto nPagina = inteiro(pagina);
    if (!nPagina)
        ug::MostraErro(QStringLiteral("A página inicial \"%1\" não é um número inteiro. O termo não foi impresso.")
                           .arg(pagina));

    // A book holds at least one sheet: none would print a term for a book that does
    // not exist. The question cancelled prints nothing either.
    qint64 folhas = 0;
    if (!ug::SelecionaValorInteiro(QStringLiteral("Quantidade de folhas"),
                                   QStringLiteral("Informe a quantidade de folhas que terá o livro:"), folhas))
        throw ctb::Abort();
    if (folhas <= 0)
        ug::MostraErro(QStringLiteral("A quantidade de folhas deve ser um número inteiro maior que zero. "
                                      "O termo não foi impresso."));

    if (!dmRelCTB)
        dmRelCTB = new TdmRelCTB();
    // Freed when the preview closes, and also when anything before it fails.
    struct Liberar {
        ~Liberar()
        {
            delete dmRelCTB;
            dmRelCTB = nullptr;
        }
    } liberar;

    // "TRINTA REAIS" less its unit.
    const QString extenso =
        ug::ValorExtenso(1, Currency(*nLivro), QString(), QString(), 2, 60, QStringLiteral(" "), 5).chopped(5).trimmed();
    ug::dmGlobal->AbreEmpresa();
    ug::dmGlobal->AbreEmpProc();
    DataSet& empresa = ug::dmGlobal->quEmpresa;
    auto campo = [&empresa](const char* nome) { return empresa.fieldByName(QString::fromLatin1(nome)).asString().trimmed(); };
    TextosTermo t;
    t.Livro1 = livro + QStringLiteral(" (") + extenso + u')';
    // The first page as it was typed, before a closing term rewrites it.
    t.Livro2 = pagina + QStringLiteral(" à ") + QString::number(*nPagina + folhas);
    t.NomeEmpresa = campo("NOME");
    t.EnderecoEmpresa = campo("ENDERECO") + QStringLiteral(" Nº") + campo("NUMERO") + u' ' + campo("CIDADE") + u'/'
                        + campo("ESTADO");
    if (Tipo == u"A")
        t.TipoTermo = QStringLiteral("ABERTURA");
    else {
        t.TipoTermo = QStringLiteral("ENCERRAMENTO");
        termo.edit();
        termo.fieldByName(QStringLiteral("CIDOCUMENTO")).setValue(QString::number(*nPagina));
        termo.post();
    }
    const auto relatorio = RelTermoLivro(termo, ug::dmGlobal->quEmpProc, t);
    ug::ExibirRelatorioFR(*relatorio);
}

}  // namespace ctb::frame
