// The print form over every key of the fiscal-book report window: a month with
// amounts as wide as the columns hold, an observation as long as the book keeps
// (500 characters), a denied and a cancelled exit; each key searched with its
// widest options, previewed and saved as PDF and as rich text. Every line of the
// grid is found whole in the PDF's text, blanks collapsed (not removed, so two
// figures run together fail); no line prints below 5.5 points; a register
// prints landscape only when the portrait page does not hold its widest line at
// that size; free text wraps at its own column, and a description or a name
// longer than its column (a nature, a CFOP's, a city) prints whole below it;
// and each rich text line fits its frame at the size the file gives it.
#include "LFApuracaoJanela.h"

#include "DbGrid.h"
#include "Encaixe.h"
#include "QuadrosRtf.h"
#include "Preview.h"
#include "TextWidth.h"
#include "uLFRelatoriosTexto.h"
#include "Udatamod.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <map>

using namespace ctb;
using ctb::test::ItemApuracao;

namespace {

// An observation as long as the book keeps it.
QString Observacao()
{
    QString o;
    for (int i = 1; o.size() < 500; ++i)
        o += QStringLiteral("Base ST R$ 1.470,84 Valor ST R$ 71,44 conforme protocolo %1 do estado de destino ").arg(i);
    return o.left(500).trimmed();
}

constexpr double Piso = 5.5;

// Descriptions and names as long as the registers keep them: the operation's
// nature, the CFOP's, the partner's city.
const QStringList Descricoes = {
    QStringLiteral("Compra para industrialização ou comercialização em operação"),
    QStringLiteral("Venda de mercadoria adquirida ou recebida de terceiros, mês"),
    QStringLiteral("São Miguel da Boa Vista Alta do Oeste"),
};

// Whether `texto` prints whole wherever its beginning does: its words, none cut,
// in order along that line from its field (which may open with a code, "01102 -
// ") and the lines below that are blank before the field (the amounts of the
// first line may come between).
bool inteiroOndeAparece(const QStringList& grade, const QString& texto)
{
    const QStringList palavras = texto.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < grade.size(); ++i) {
        const qsizetype inicio = grade[i].indexOf(texto.left(12));
        if (inicio < 0)
            continue;
        const qsizetype vao = grade[i].lastIndexOf(QStringLiteral("  "), inicio);
        const qsizetype coluna = vao < 0 ? 0 : vao + 2;
        QStringList fichas = grade[i].mid(coluna).split(u' ', Qt::SkipEmptyParts);
        for (qsizetype j = i + 1; j < grade.size() && grade[j].size() > coluna && grade[j].left(coluna).trimmed().isEmpty(); ++j)
            fichas << grade[j].mid(coluna).split(u' ', Qt::SkipEmptyParts);
        qsizetype p = 0;
        for (const QString& f : fichas)
            if (p < palavras.size() && f.startsWith(palavras[p]))
                ++p;
        if (p < palavras.size())
            return false;
    }
    return true;
}

}  // namespace

class LFImpressaoLinhasTest : public LFApuracaoTest {
protected:
    void SetUp() override
    {
        LFApuracaoTest::SetUp();
        if (IsSkipped())
            return;
        dm->sFilial = "01";
        fx->operacao({.codigo = "101", .cfop = "01102", .tipo = "5"});
        fx->produto({.codigo = "1001"});
        const test::Colunas valores = {{"FMITQUANTIDADE", Scaled::fromDouble(3, 6)}};
        lancar({.numero = "000001", .movimento = "E", .itens = {ItemApuracao{.operacao = "101", .cfop = "01102"}}});
        lancar({.numero = "000010", .emitente = "00050", .itens = {ItemApuracao{.cst = "010", .colunas = valores}}});
        const int negada = lancar({.numero = "000011", .emitente = "00050"});
        dm->Database1.execute("update ALFM20NF set FMNFCODSITUACAO = '04' where FMNFCODIGO = :d", {{"d", negada}});
        lancar({.numero = "000012", .emitente = "00050", .cancelado = "S"});
        dm->Database1.execute("update AFVC0901 set DESC_NATUREZA = :n", {{"n", Descricoes[0]}});
        dm->Database1.execute("update ALFC2101 set DESCRICAO = :d", {{"d", Descricoes[1]}});
        dm->Database1.execute("update AUGC0301 set CIDADE = :c", {{"c", Descricoes[2]}});
        dm->Database1.execute("update AUGC0501 set FCIDADE = :c", {{"c", Descricoes[2]}});
        // Amounts as wide as the columns hold; the services' registers see the lines too.
        dm->Database1.execute(
            "update ALFM2001 set VALOR_CONTABIL = 9876543.21, BASE_CALCULO = 9876543.21, ALIQ_ICMS = 17, "
            "VL_ICMS = 987654.32, VL_ISENTO = 876543.21, VL_OUTRAS = 765432.10, BASE_CALCULO_IPI = 4567.89, "
            "ALIQ_IPI = 10, VALOR_IPI = 4567.89, ISENTO_IPI = 4567.89, OUTRAS_IPI = 4567.89, "
            "RBASE_SUBSTITUICAO = 1470.84, RICMS_SUBSTITUICAO = 71.44, FMPISBC = 9876543.21, FMPISVLR = 162962.96, "
            "FMCOFINSBC = 9876543.21, FMCOFINSVLR = 750617.28, FMOBSERVACAO = :obs, AUX1 = 'ISS'",
            {{"obs", Observacao()}});
        dm->Database1.execute(
            "update ALFM20IT set FMITVALORCONTABIL = 9876543.21, FMITICMSBASE = 9876543.21, FMITICMSVALOR = 987654.32, "
            "FMITIPIBASE = 4567.89, FMITIPIVALOR = 4567.89, FMITPISBASE = 9876543.21, FMITPISVALOR = 162962.96, "
            "FMITPISALIQUOTA = 1.65, FMITCOFINSBASE = 9876543.21, FMITCOFINSVALOR = 750617.28, "
            "FMITCOFINSALIQUOTA = 7.6, FMITIRBASE = 9876543.21, FMITIRALIQUOTA = 1.5, FMITIRVALOR = 148148.15, "
            "FMITCSLLBASE = 9876543.21, FMITCSLLALIQUOTA = 1, FMITCSLLVALOR = 98765.43, "
            "FMITVALORSERVICOS = 9876543.21, FMITVALORISSQN = 493827.16, FMITBASEISSQN = 9876543.21");
    }

    // One key with all its options ticked but "Apenas c/ Diferença" (which only
    // leaves lines out), searched, previewed and saved as PDF and as rich text:
    // every line of the grid within what landscape holds and found whole in both
    // files, no printed line cut at its box, the lines at their size and the
    // page's orientation the one its widest line needs. `largura`: the widest
    // line reaches at least this; `outroValor`: the other information's amount.
    void imprimirChave(const char* chave, int largura, const char* outroValor, QSet<QString>& vistas)
    {
        const double px = 25.4 / 96;
        const QString observacao = Observacao();
        static const QRegularExpression regua("^-*$");
        QTemporaryDir dir;
        pesquisarComTudo(QString::fromUtf8(chave),
                         QStringLiteral("Crédito presumido conforme regime especial de tributação"), outroValor);
        const QString cabecalho = fm().dbgdFISRelatorios->column(0).title();
        const QStringList grade = linhas() << cabecalho;
        ASSERT_GT(grade.size(), 1);
        QString maisLarga;
        for (const QString& l : grade) {
            const QString t = QString(l).remove(QRegularExpression(" +$"));
            if (!regua.match(t).hasMatch() && t.size() > maisLarga.size())
                maisLarga = t;
        }
        EXPECT_GE(maisLarga.size(), largura);
        // No figure runs into the next: a decimal part never goes on into "." or ",".
        static const QRegularExpression juntos(QStringLiteral(",\\d+[.,]\\d"));
        for (const QString& l : grade)
            EXPECT_FALSE(juntos.match(l).hasMatch()) << "[" << l.toStdString() << "]";
        // A description or a name prints whole wherever it prints, its column kept.
        for (const QString& d : Descricoes) {
            EXPECT_TRUE(inteiroOndeAparece(grade, d)) << d.toStdString();
            if (grade.join('\n').contains(d.left(12)))
                vistas.insert(d);
        }
        // Free text wraps at its own column: no line grows past what landscape holds.
        EXPECT_LE(maisLarga.size(), fiscal_reports::LarguraTextoLivre) << maisLarga.toStdString();
        if (largura >= 230) {
            // The observation whole, its pieces one under the other.
            const QString inicio = observacao.left(20);
            const auto primeira = std::find_if(grade.begin(), grade.end(), [&](const QString& l) { return l.contains(inicio); });
            ASSERT_NE(primeira, grade.end());
            const qsizetype coluna = primeira->indexOf(inicio);
            QStringList pedacos{primeira->mid(coluna).trimmed()};
            for (auto l = primeira + 1; l != grade.end() && l->left(coluna).trimmed().isEmpty() && l->size() > coluna;
                 ++l)
                pedacos << l->mid(coluna).trimmed();
            EXPECT_GE(pedacos.size(), 2);
            EXPECT_EQ(pedacos.join(' '), QString(observacao).simplified());
        }

        const QString pdf = dir.filePath("relatorio.pdf"), rtf = dir.filePath("relatorio.rtf");
        const report::Document doc = previaSalva(pdf, rtf);
        ASSERT_GT(doc.pageCount(), 0);

        // The lines and the column header at one size, never below the floor;
        // landscape only when portrait cannot hold the widest line at it.
        for (const report::Page& p : doc.pages)
            for (const report::Item* it : p.texts())
                if (it->name == "rldbDESCRICAO" || it->name == "rllaDESCRICAO")
                    EXPECT_DOUBLE_EQ(it->font.size, Piso) << it->name.toStdString();
        const bool retrato = report::textWidthMm(maisLarga, {QStringLiteral("Courier New"), Piso}) <= 735 * px;
        EXPECT_EQ(doc.setup.orientation,
                  retrato ? report::Orientation::Portrait : report::Orientation::Landscape);

        // Compared with runs of blanks collapsed: the PDF's text spaces words its
        // own way, but two figures never run into one.
        QStringList impresso;
        for (const QString& l : test::TextoPdf(pdf).split('\n'))
            impresso << l.simplified();
        for (const QString& l : grade) {
            const QString linha = l.simplified();
            if (regua.match(linha).hasMatch() || linha.isEmpty())
                continue;
            EXPECT_TRUE(std::any_of(impresso.begin(), impresso.end(), [&](const QString& p) { return p.contains(linha); }))
                << "[" << linha.toStdString() << "]";
        }

        // The rich text: every size one it holds, each line within its frame at it.
        const std::vector<test::QuadroRtf> quadros = test::QuadrosRtf(rtf);
        ASSERT_FALSE(quadros.empty());
        bool linhaDaGrade = false;
        QStringList quadrosLidos;
        for (const test::QuadroRtf& q : quadros) {
            const double larguraTexto = report::textWidthMm(q.texto, {q.fonte, q.pontos, q.negrito});
            EXPECT_LE(larguraTexto, q.larguraMm + 0.01) << q.pontos << " pt [" << q.texto.toStdString() << "]";
            if (q.texto.trimmed() == maisLarga.trimmed()) {
                linhaDaGrade = true;
                EXPECT_DOUBLE_EQ(q.pontos, Piso);
            }
            quadrosLidos << q.texto.simplified();
        }
        EXPECT_TRUE(linhaDaGrade) << maisLarga.toStdString();
        // Every line of the grid read back whole from the rich text too.
        for (const QString& l : grade) {
            const QString linha = l.simplified();
            if (regua.match(linha).hasMatch() || linha.isEmpty())
                continue;
            EXPECT_TRUE(quadrosLidos.contains(linha)) << "[" << linha.toStdString() << "]";
        }
        // By the engine's own measure, every printed line stands whole in its box.
        const QStringList fora = test::Desencaixes(doc);
        EXPECT_TRUE(fora.isEmpty()) << fora.join('\n').toStdString();
    }

    // "&Visualizar": the page model, and the preview saved as PDF and as rich text.
    report::Document previaSalva(const QString& pdf, const QString& rtf)
    {
        report::Document doc;
        driver.expectForm(QStringLiteral("fmVisualizadorRelatorio"), [&](ui::Form& f) {
            auto& p = dynamic_cast<report::PreviewWindow&>(f);
            doc = p.document();
            QTest::mouseClick(p.bbSalvar, Qt::LeftButton);
            QTest::mouseClick(p.bbSalvar, Qt::LeftButton);
        });
        driver.expectSaveFile(pdf).expectSaveFile(rtf);
        fm().btVisualizar->click();
        driver.verify();
        return doc;
    }
};

// Every key; the widest forms first, with the width their lines reach.
TEST_F(LFImpressaoLinhasTest, EveryGridLineOfEveryKeyPrintsWholeAndReadableInThePdfAndTheRichText)
{
    const struct {
        const char* relatorio;
        int largura;  // the widest line reaches at least this
    } casos[] = {
        {"Livros > Saída > ICMS/IPI", 230},
        {"Livros > Saída > PIS/COFINS", 230},
        {"Livros > Entrada > ISSQN", 230},
        {"Livros > Saída > ISSQN", 230},
        {"Apuração > ICMS", 185},
        {"Apuração > Apuração por Município", 181},
        {"Apuração > IPI", 177},
        {"Apuração > Adjudicação de Crédito de ICMS por Subst.", 176},
        {"Livros > Entrada > ICMS/IPI", 0},
        {"Livros > Entrada > PIS/COFINS", 0},
        {"Apuração > PIS/COFINS", 0},
        {"Apuração > Apuração por Estado", 0},
        {"Apuração > IR", 0},
        {"Apuração > CSLL", 0},
        {"Apuração > GIA", 0},
        {"Apuração > Partilha de ICMS", 0},
        {"Consolidação > PIS/COFINS por CST", 0},
        {"Outros > DIRF", 0},
    };
    QSet<QString> vistas;  // the descriptions some register printed
    for (const auto& c : casos) {
        SCOPED_TRACE(c.relatorio);
        imprimirChave(c.relatorio, c.largura, "9876543.21", vistas);
    }
    // The books' summaries by operation, which the list by state and CFOP
    // replaces when every option is ticked, print the operation's nature.
    for (const char* livro : {"Livros > Entrada > ICMS/IPI", "Livros > Saída > ICMS/IPI", "Livros > Entrada > PIS/COFINS",
                              "Livros > Saída > PIS/COFINS", "Livros > Saída > ISSQN"}) {
        SCOPED_TRACE(livro);
        selecionar(QString::fromUtf8(livro));
        for (int i = 0; i < fm().cklsOpcoesRel->count(); ++i)
            fm().cklsOpcoesRel->setChecked(i, false);
        fm().btPesquisar->click();
        const QStringList grade = linhas();
        for (const QString& d : Descricoes) {
            EXPECT_TRUE(inteiroOndeAparece(grade, d)) << d.toStdString();
            if (grade.join('\n').contains(d.left(12)))
                vistas.insert(d);
        }
    }
    EXPECT_EQ(vistas.size(), Descricoes.size()) << QStringList(vistas.values()).join(" | ").toStdString();
}

// Every amount of the month at the largest a line's figures reach,
// 999.999.999.999,99, two of each so their sums pass it: a line that its widened figures
// push past what landscape holds goes on below, ending where the page's width
// ends, so every key still prints every line whole in the PDF and the rich text.
TEST_F(LFImpressaoLinhasTest, AtAmountsOfTwelveDigitsEveryLineOfEveryKeyStillPrintsWhole)
{
    // A second entry and exit, so that the sums pass a trillion.
    lancar({.numero = "000002", .movimento = "E", .itens = {ItemApuracao{.operacao = "101", .cfop = "01102"}}});
    lancar({.numero = "000013", .emitente = "00050", .itens = {ItemApuracao{.cst = "010"}}});
    QStringList linha, item;
    for (const char* c : {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS", "BASE_CALCULO_IPI",
                          "VALOR_IPI", "ISENTO_IPI", "OUTRAS_IPI", "RBASE_SUBSTITUICAO", "RICMS_SUBSTITUICAO", "FMPISBC",
                          "FMPISVLR", "FMCOFINSBC", "FMCOFINSVLR"})
        linha << QString("%1 = 999999999999.99").arg(c);
    for (const char* c : {"FMITVALORCONTABIL", "FMITICMSBASE", "FMITICMSVALOR", "FMITIPIBASE", "FMITIPIVALOR",
                          "FMITPISBASE", "FMITPISVALOR", "FMITCOFINSBASE", "FMITCOFINSVALOR", "FMITIRBASE",
                          "FMITIRVALOR", "FMITCSLLBASE", "FMITCSLLVALOR", "FMITVALORSERVICOS", "FMITVALORISSQN",
                          "FMITBASEISSQN"})
        item << QString("%1 = 999999999999.99").arg(c);
    dm->Database1.execute("update ALFM2001 set " + linha.join(", "));
    dm->Database1.execute("update ALFM20IT set " + item.join(", "));
    QSet<QString> vistas;
    bool largo = false;  // some line printed the figure whole
    for (const char* chave :
         {"Apuração > Apuração por Município", "Livros > Saída > ICMS/IPI", "Livros > Saída > PIS/COFINS",
          "Livros > Entrada > ISSQN", "Livros > Saída > ISSQN", "Apuração > ICMS", "Apuração > IPI",
          "Apuração > Adjudicação de Crédito de ICMS por Subst.", "Livros > Entrada > ICMS/IPI",
          "Livros > Entrada > PIS/COFINS", "Apuração > PIS/COFINS", "Apuração > Apuração por Estado", "Apuração > IR",
          "Apuração > CSLL", "Apuração > GIA", "Apuração > Partilha de ICMS", "Consolidação > PIS/COFINS por CST",
          "Outros > DIRF"}) {
        SCOPED_TRACE(chave);
        imprimirChave(chave, 0, "999999999999.99", vistas);
        largo = largo || linhas().join('\n').contains(" 999.999.999.999,99");
    }
    EXPECT_TRUE(largo);
}
