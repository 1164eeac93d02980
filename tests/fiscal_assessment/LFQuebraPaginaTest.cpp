// Where the print form of the fiscal-book report window breaks its pages: a
// summary's heading (a rule, its header, a rule) never ends a page without the
// summary's first row, and an operation's nature that goes on over the lines
// below its row never parts at a page's foot. The register of exits grows a
// line at a time, one denied document each, so that the summaries that close
// it pass over the foot of a page line by line.
#include "LFApuracaoJanela.h"

#include "Preview.h"

#include <QRegularExpression>
#include <set>

using namespace ctb;
using ctb::test::ItemApuracao;

namespace {

const QString Saidas = QStringLiteral("Livros > Saída > ICMS/IPI");
// As long as the operations keep it, wider than the CFOP summary's column of
// 30: it goes on below its row.
const QString Natureza = QStringLiteral("Venda de mercadoria adquirida ou recebida de terceiros, mês");

// The CFOP summary's column of the operation and its nature.
constexpr int Operacao = 30;

bool ehRegua(const QString& linha) { return !linha.isEmpty() && linha.count(u'-') == linha.size(); }

}  // namespace

class LFQuebraPaginaTest : public LFApuracaoTest {
protected:
    void SetUp() override
    {
        LFApuracaoTest::SetUp();
        if (IsSkipped())
            return;
        dm->sFilial = "01";
        fx->produto({.codigo = "1001"});
        dm->Database1.execute("update AFVC0901 set DESC_NATUREZA = :n", {{"n", Natureza}});
    }

    // An exit of customer 00050: two lines in the register; a denied one: one.
    void saida(bool negada = false)
    {
        const int doc = lancar({.numero = QString::number(++numero).rightJustified(6, u'0'), .emitente = "00050"});
        dm->Database1.execute("update ALFM2001 set VALOR_CONTABIL = 100, BASE_CALCULO = 100, VL_ICMS = 17 "
                              "where FMNFCODIGO = :d",
                              {{"d", doc}});
        if (negada)
            dm->Database1.execute("update ALFM20NF set FMNFCODSITUACAO = '04' where FMNFCODIGO = :d", {{"d", doc}});
    }

    // The register of exits with its CFOP and state summaries, previewed: its
    // lines and the page each printed on (-1 for a blank line, which prints nothing).
    std::pair<QStringList, std::vector<int>> imprimir()
    {
        selecionar(Saidas);
        for (int i = 0; i < fm().cklsOpcoesRel->count(); ++i)
            fm().cklsOpcoesRel->setChecked(i, fm().cklsOpcoesRel->itemText(i) == "Resumo por Estado");
        fm().deDataDe->setDate(QDate(2024, 3, 1));
        fm().deDataAte->setDate(QDate(2024, 3, 31));
        fm().btPesquisar->click();
        const QStringList grade = linhas();
        report::Document doc;
        driver.expectForm(QStringLiteral("fmVisualizadorRelatorio"),
                          [&](ui::Form& f) { doc = dynamic_cast<report::PreviewWindow&>(f).document(); });
        fm().btVisualizar->click();
        driver.verify();
        // The printed lines in order: each line of the grid, a rule cut at the band's edge.
        std::vector<std::pair<QString, int>> impressas;
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const QString& t : doc.pages[p].textsOf(QStringLiteral("rldbDESCRICAO")))
                impressas.emplace_back(t, p);
        std::vector<int> pagina;
        std::size_t k = 0;
        for (const QString& l : grade) {
            QString t = l;
            while (t.endsWith(u' '))
                t.chop(1);
            if (t.isEmpty()) {
                pagina.push_back(-1);
                continue;
            }
            EXPECT_LT(k, impressas.size()) << t.toStdString();
            if (k == impressas.size())
                break;
            const QString& impressa = impressas[k].first;
            EXPECT_TRUE(impressa == t || (ehRegua(t) && ehRegua(impressa))) << impressa.toStdString();
            pagina.push_back(impressas[k++].second);
        }
        return {grade, pagina};
    }

    int numero = 100;
};

TEST_F(LFQuebraPaginaTest, ASummarysHeadingKeepsWithItsFirstRowAndANatureNeverPartsAtAPageFoot)
{
    for (int i = 0; i < 30; ++i)
        saida();
    auto [grade, pagina] = imprimir();
    ASSERT_EQ(pagina.size(), std::size_t(grade.size()));
    // Where the summaries begin, and the lines a page holds.
    const qsizetype resumo = grade.indexOf(QRegularExpression(QStringLiteral("^-+$")));
    ASSERT_GT(resumo, 0);
    const int porPagina = int(std::count(pagina.begin(), pagina.end(), 0));
    ASSERT_GT(porPagina, 40);
    // Enough exits that the summaries start 12 lines before a page's foot.
    const int faltam = (2 * porPagina - 12 - int(resumo)) % porPagina;
    for (int i = 0; i < faltam / 2; ++i)
        saida();
    if (faltam % 2)
        saida(true);

    // Then a line more each time, until both summaries passed the foot.
    // The pages the state summary's heading and the nature printed on over the steps.
    std::set<int> paginasCabecalho, paginasNatureza;
    for (int passo = 0; passo < 28; ++passo) {
        SCOPED_TRACE(passo);
        std::tie(grade, pagina) = imprimir();
        ASSERT_EQ(pagina.size(), std::size_t(grade.size()));
        for (qsizetype i = 0; i + 3 < grade.size(); ++i) {
            // A heading: a rule, a header, a rule, then a row: all on one page.
            if (ehRegua(grade[i]) && !ehRegua(grade[i + 1]) && ehRegua(grade[i + 2]) && !ehRegua(grade[i + 3])) {
                EXPECT_EQ(pagina[i], pagina[i + 3]) << grade[i + 1].toStdString();
                if (grade[i + 1].startsWith(QStringLiteral("UF ")))
                    paginasCabecalho.insert(pagina[i]);
            }
            // The nature in the operation's column of its row and of the lines below.
            if (grade[i].left(Operacao).contains(Natureza.left(19))) {
                qsizetype fim = i;
                QString lida = grade[i].left(Operacao).trimmed();
                while (fim + 1 < grade.size() && !lida.endsWith(Natureza.right(12)))
                    lida += u' ' + grade[++fim].left(Operacao).trimmed();
                EXPECT_TRUE(lida.endsWith(Natureza)) << lida.toStdString();
                EXPECT_EQ(pagina[i], pagina[fim]) << lida.toStdString();
                paginasNatureza.insert(pagina[i]);
            }
        }
        saida(true);
    }
    // Over the steps each passed a page's foot.
    EXPECT_EQ(paginasCabecalho.size(), 2u);
    EXPECT_EQ(paginasNatureza.size(), 2u);
}
