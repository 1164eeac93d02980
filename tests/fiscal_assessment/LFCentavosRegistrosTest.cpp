// The cent rule in the registers beside the ICMS ones: a month whose entries and
// exits carry four places that cut both ways and a negative (10,0050, 20,0049,
// -5,0050, 0,0049 in every amount of lines and items), each register printed to
// PDF and read back with blanks collapsed: every row prints its amount brought to
// the cent by truncation, as the test's own SQL brings each stored row, and the
// rows add up to the total printed under them (counting the rows the register
// counts: the entries' taxes from a cent up, the others every sign).
#include "LFApuracaoJanela.h"
#include "ValoresImpressos.h"

#include <QRegularExpression>
#include <algorithm>

using namespace ctb;
using namespace ctb::test;

class LFCentavosRegistrosTest : public LFApuracaoTest {
protected:
    void SetUp() override
    {
        LFApuracaoTest::SetUp();
        if (IsSkipped())
            return;
        fx->fornecedor({.codigo = "00021", .nome = "Fornecedor Vinte e Um"});
        fx->operacao({.codigo = "102", .cfop = "01102", .tipo = "5", .calcPis = "S"});
        dm->Database1.execute("update AFVC0901 set OFCALCIRRF = 'S' where COD_OP in ('102', '501')");
        lancarMesQuatroCasas({{"10.005", ""}, {"20.0049", ""}, {"-5.005", ""}, {"0.0049", ""}});
    }

    // The stored rows' amounts, each brought to the cent by truncation.
    std::vector<Currency> centavos(const QString& sql)
    {
        std::vector<Currency> out;
        db::Statement s(dm->Database1, sql);
        s.execute();
        while (s.fetch())
            out.push_back(s.value(0).asCurrency());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The report over March, printed to PDF and read back, blanks collapsed.
    QStringList impresso(const QString& relatorio)
    {
        pesquisar(relatorio);
        QStringList out;
        for (const QString& l : textoDoPdf().split(u'\n'))
            if (!l.trimmed().isEmpty())
                out << l.simplified();
        return out;
    }
};

TEST_F(LFCentavosRegistrosTest, EveryRowPrintsItsCentsAndTheRowsAddUpToTheirTotal)
{
    const QString linhasE = "select trunc(%1, 2) from ALFM2001 where TIPO_MOVIMENTO_ESC = 'E'";
    const QString linhasS = "select trunc(%1, 2) from ALFM2001 where TIPO_MOVIMENTO_ESC = 'S'";
    const QString itens = "select trunc(it.%1, 2) from ALFM20IT it join ALFM20NF nf on nf.FMNFCODIGO = it.FMNFCODIGO "
                          "where nf.FMNFINDOPERACAO = '%2'";
    const QString documentoDIRF = QStringLiteral("^\\d{6} \\d{2}/\\d{2}/\\d{4} %1 ");
    struct Caso {
        const char* nome;
        const char* relatorio;
        QString linha;  // the printed rows: a pattern
        int indice;     // the amount among a row's
        const char* total;  // the total's printed line starts with it
        int indiceTotal;
        QString sql;    // the stored rows
        bool positivos; // the total counts the rows from a cent up
    };
    const QString pis = QStringLiteral("(^| )PIS: -?\\d"), cofins = QStringLiteral("^COFINS: ");
    const Caso casos[] = {
        {"entries' PIS", "Livros > Entrada > PIS/COFINS", pis, 2, "Total PIS: R$", 0, linhasE.arg("FMPISVLR"), true},
        {"entries' COFINS", "Livros > Entrada > PIS/COFINS", cofins, 2, "Total COFINS: R$", 0,
         linhasE.arg("FMCOFINSVLR"), true},
        {"exits' PIS", "Livros > Saída > PIS/COFINS", pis, 3, "Total PIS R$", 1, linhasS.arg("FMPISVLR"), false},
        {"exits' COFINS", "Livros > Saída > PIS/COFINS", cofins, 2, "Total COFINS R$", 1, linhasS.arg("FMCOFINSVLR"),
         false},
        // Only items of a service value above 0 are the ISSQN register's, and
        // only the rows with a figure that prints (not the 0,0049 one).
        {"exits' ISSQN", "Livros > Saída > ISSQN", QStringLiteral(" ISSQN: "), 3, "Total ISSQN R$", 1,
         itens.arg("FMITVALORISSQN", "S")
             + " and it.FMITVALORSERVICOS > 0 and (trunc(it.FMITVALORCONTABIL, 2) <> 0 or "
               "trunc(it.FMITBASEISSQN, 2) <> 0 or trunc(it.FMITVALORISSQN, 2) <> 0)",
         false},
        {"DIRF's entries", "Outros > DIRF", documentoDIRF.arg("E"), 1, "Total IRRF:", 0, itens.arg("FMITVALORIRRF", "E"),
         false},
        {"DIRF's exits", "Outros > DIRF", documentoDIRF.arg("S"), 1, "Total IRRF:", 1, itens.arg("FMITVALORIRRF", "S"),
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<Currency> esperadas = centavos(c.sql);
        ASSERT_FALSE(esperadas.empty());
        Currency total;
        for (const Currency v : esperadas)
            if (!c.positivos || v > Currency())
                total += v;
        const QStringList pdf = impresso(QString::fromUtf8(c.relatorio));
        const QRegularExpression linha(c.linha);
        std::vector<Currency> linhas;
        QStringList totais;
        for (const QString& l : pdf) {
            if (linha.match(l).hasMatch())
                linhas.push_back(dinheiro(valoresImpressos(l).value(c.indice)));
            if (l.startsWith(QString::fromUtf8(c.total)))
                totais = valoresImpressos(l);
        }
        std::sort(linhas.begin(), linhas.end());
        EXPECT_EQ(linhas, esperadas);
        Currency somadas;
        for (const Currency v : linhas)
            if (!c.positivos || v > Currency())
                somadas += v;
        EXPECT_EQ(somadas, total);
        EXPECT_EQ(totais.value(c.indiceTotal), textoValor(total));
    }
}
