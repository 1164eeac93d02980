// The print form over every key of the fiscal-book report window: a month with
// amounts as wide as the columns hold, an observation, a denied and a cancelled
// exit; each key searched with its widest options, previewed and saved as PDF,
// and every line of the grid found whole in the PDF's text.
#include "LFApuracaoJanela.h"

#include "DbGrid.h"
#include "uLFRelatorios64OutrasOpcoes.h"
#include "Udatamod.h"

#include <QRegularExpression>
#include <iostream>

using namespace ctb;
using ctb::test::ItemApuracao;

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
        // Amounts as wide as the columns hold.
        dm->Database1.execute(
            "update ALFM2001 set VALOR_CONTABIL = 9876543.21, BASE_CALCULO = 9876543.21, ALIQ_ICMS = 17, "
            "VL_ICMS = 987654.32, VL_ISENTO = 876543.21, VL_OUTRAS = 765432.10, BASE_CALCULO_IPI = 4567.89, "
            "ALIQ_IPI = 10, VALOR_IPI = 4567.89, ISENTO_IPI = 4567.89, OUTRAS_IPI = 4567.89, "
            "RBASE_SUBSTITUICAO = 1470.84, RICMS_SUBSTITUICAO = 71.44, FMPISBC = 9876543.21, FMPISVLR = 162962.96, "
            "FMCOFINSBC = 9876543.21, FMCOFINSVLR = 750617.28, "
            "FMOBSERVACAO = 'Base ST R$ 1.470,84 Valor ST R$ 71,44 conforme protocolo do estado de destino'");
        dm->Database1.execute(
            "update ALFM20IT set FMITVALORCONTABIL = 9876543.21, FMITICMSBASE = 9876543.21, FMITICMSVALOR = 987654.32, "
            "FMITIPIBASE = 4567.89, FMITIPIVALOR = 4567.89, FMITPISBASE = 9876543.21, FMITPISVALOR = 162962.96, "
            "FMITPISALIQUOTA = 1.65, FMITCOFINSBASE = 9876543.21, FMITCOFINSVALOR = 750617.28, "
            "FMITCOFINSALIQUOTA = 7.6, FMITIRBASE = 9876543.21, FMITIRALIQUOTA = 1.5, FMITIRVALOR = 148148.15, "
            "FMITCSLLBASE = 9876543.21, FMITCSLLALIQUOTA = 1, FMITCSLLVALOR = 98765.43, "
            "FMITVALORSERVICOS = 9876543.21, FMITVALORISSQN = 493827.16, FMITBASEISSQN = 9876543.21");
    }
};

// Every key with all its options ticked but "Apenas c/ Diferença" (which only
// leaves lines out); the widest forms first, with the width their lines reach.
TEST_F(LFImpressaoLinhasTest, EveryGridLineOfEveryKeyPrintsWholeInThePdf)
{
    const struct {
        const char* relatorio;
        int largura;  // the widest line reaches at least this
    } casos[] = {
        {"Apuração > ICMS", 185},
        {"Apuração > Apuração por Município", 181},
        {"Apuração > IPI", 177},
        {"Apuração > Adjudicação de Crédito de ICMS por Subst.", 176},
        {"Livros > Entrada > ICMS/IPI", 0},
        {"Livros > Saída > ICMS/IPI", 0},
        {"Livros > Entrada > PIS/COFINS", 0},
        {"Livros > Entrada > ISSQN", 0},
        {"Livros > Saída > PIS/COFINS", 0},
        {"Livros > Saída > ISSQN", 0},
        {"Apuração > PIS/COFINS", 0},
        {"Apuração > Apuração por Estado", 0},
        {"Apuração > IR", 0},
        {"Apuração > CSLL", 0},
        {"Apuração > GIA", 0},
        {"Apuração > Partilha de ICMS", 0},
        {"Consolidação > PIS/COFINS por CST", 0},
        {"Outros > DIRF", 0},
    };
    for (const auto& c : casos) {
        const QString relatorio = QString::fromUtf8(c.relatorio);
        SCOPED_TRACE(relatorio.toStdString());
        selecionar(relatorio);
        for (int i = 0; i < fm().cklsOpcoesRel->count(); ++i)
            fm().cklsOpcoesRel->setChecked(i, fm().cklsOpcoesRel->itemText(i) != "Apenas c/ Diferença");
        // The other information: a long message and a large amount, listed (the
        // GIA's search asks for none).
        bool outras = false;
        for (int i = 0; i < fm().cklsOpcoesRel->count(); ++i)
            outras = outras || fm().cklsOpcoesRel->itemText(i) == "Outras Informações";
        if (outras && relatorio != "Apuração > GIA")
            driver
                .expectForm(QStringLiteral("fmLFRelatorios64OutrasOpcoes"),
                            [](ui::Form& f) {
                                auto& o = dynamic_cast<fiscal_reports::TfmLFRelatorios64OutrasOpcoes&>(f);
                                o.cdsOutrasOpcoes.append();
                                o.cdsOutrasOpcoes.fieldByName("Mensagem").setValue(
                                    QStringLiteral("Crédito presumido conforme regime especial de tributação"));
                                o.cdsOutrasOpcoes.fieldByName("Valor").setValue(*Currency::parse("9876543.21"));
                                o.cdsOutrasOpcoes.post();
                                o.Close();
                            })
                .expectQuestion(QStringLiteral("Deseja Listar as informações no relatório?"), QStringLiteral("Sim"));
        fm().deDataDe->setDate(QDate(2024, 3, 1));
        fm().deDataAte->setDate(QDate(2024, 3, 31));
        fm().btPesquisar->click();
        driver.verify();
        const QString cabecalho = fm().dbgdFISRelatorios->column(0).title();
        const QStringList grade = linhas() << cabecalho;
        ASSERT_GT(grade.size(), 1);
        qsizetype largura = 0;
        for (const QString& l : grade)
            largura = std::max(largura, QString(l).remove(QRegularExpression(" +$")).size());
        EXPECT_GE(largura, c.largura);

        // Compared without blanks: the PDF's text spaces letter-spaced words its own way.
        const auto semBrancos = [](const QString& t) { return QString(t).remove(QRegularExpression("\\s")); };
        QStringList pdf;
        const QString texto = textoDoPdf();
        for (const QString& l : texto.split('\n'))
            pdf << semBrancos(l);
        // A rule (a line of "-" only) is drawn to the band's width.
        static const QRegularExpression regua("^-*$");
        for (const QString& l : grade) {
            const QString linha = semBrancos(l);
            if (regua.match(linha).hasMatch())
                continue;
            EXPECT_TRUE(std::any_of(pdf.begin(), pdf.end(), [&](const QString& p) { return p.contains(linha); }))
                << "[" << linha.toStdString() << "]";
        }
    }
}
