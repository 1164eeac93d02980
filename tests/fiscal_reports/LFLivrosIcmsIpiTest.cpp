// The ICMS/IPI registers of entries and exits: golden lines of a normal row
// with each option off and on, long numbers, blocks of one document, denied
// and cancelled rows, the totals and their tests, the observation in two
// pieces, which summaries follow, a failing summary; both registers through
// the window over a fixture month, and the entries printed to PDF.
#include "FiscalFixture.h"
#include "LFRelatoriosJanela.h"
#include "Controls.h"
#include "DbGrid.h"
#include "CancelarProgresso.h"
#include "PtBr.h"
#include "Query.h"
#include "Preview.h"
#include "TestDirs.h"
#include "TextoPdf.h"
#include "UiDriver.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uJanela.h"
#include "uLFCarregaMvtoFiscal.h"
#include "uLFRelatorios64Livros.h"
#include "uJanelasRelatoriosFiscais.h"
#include "uLFRelatoriosRotinas.h"

#include <QRegularExpression>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace ctb;
using namespace ctb::fiscal_reports;

namespace {

const QString Regua(300, u'-');
const QString Entradas = QStringLiteral("Livros > Entrada > ICMS/IPI");
const QString Saidas = QStringLiteral("Livros > Saída > ICMS/IPI");
const QString MarcaEntrada = QStringLiteral("[TfmLFRelatorios64.MontarRelLivroEntrada]");

// One detail row as the movement loader names its columns; amounts as SQL decimals.
struct Linha {
    QDate mov = QDate(2031, 1, 5), doc = QDate(2031, 1, 4);
    QString especie = "NF", serie = "1", numero = "000123", emitente = "00001", estado = "SC", cfop = "01102";
    QString contabil = "1000", base = "1000", aliquota = "17", icms = "170", isento = "0", outras = "0";
    QString baseIpi = "1000", aliquotaIpi = "5", ipi = "50", isentoIpi = "0", outrasIpi = "0";
    QString rem = "0", baseSt = "0", st = "0";
    QString obs, cancelado = "N", codSit = "00", filial = "01", operacao = "101";
};

QString texto(const QString& t)
{
    QString v = t;
    v.replace(u'\'', QStringLiteral("''"))
        .replace(u'\r', QStringLiteral("' || ascii_char(13) || '"))
        .replace(u'\n', QStringLiteral("' || ascii_char(10) || '"))
        .replace(u'\t', QStringLiteral("' || ascii_char(9) || '"));
    return "cast('" + v + "' as varchar(200))";
}

QString select(int ordem, const Linha& l)
{
    const auto data = [](const QDate& d) { return "cast('" + d.toString(Qt::ISODate) + "' as date)"; };
    const auto valor = [](const QString& v) { return "cast(" + v + " as numeric(18,4))"; };
    const std::pair<const char*, QString> c[] = {
        {"ORDEM_", QString::number(ordem)},         {"DATA_MOV_ENT", data(l.mov)},
        {"ESPECIE", texto(l.especie)},              {"SERIE", texto(l.serie)},
        {"NUMERO_DOCUMENTO", texto(l.numero)},      {"DATA_DOC_FIS", data(l.doc)},
        {"EMITENTE", texto(l.emitente)},            {"ESTADO", texto(l.estado)},
        {"VALOR_CONTABIL", valor(l.contabil)},      {"CODIGO_FISCAL", texto(l.cfop)},
        {"BASE_CALCULO", valor(l.base)},            {"ALIQ_ICMS", valor(l.aliquota)},
        {"VL_ICMS", valor(l.icms)},                 {"VL_ISENTO", valor(l.isento)},
        {"VL_OUTRAS", valor(l.outras)},             {"BASE_CALCULO_IPI", valor(l.baseIpi)},
        {"ALIQ_IPI", valor(l.aliquotaIpi)},         {"VALOR_IPI", valor(l.ipi)},
        {"ISENTO_IPI", valor(l.isentoIpi)},         {"OUTRAS_IPI", valor(l.outrasIpi)},
        {"VL_ICMSREM", valor(l.rem)},               {"BASE_ICMSST", valor(l.baseSt)},
        {"VL_ICMSST", valor(l.st)},                 {"FMOBSERVACAO", texto(l.obs)},
        {"CANCELADO", texto(l.cancelado)},          {"COD_SIT", texto(l.codSit)},
        {"FILIAL", texto(l.filial)},                {"OPERACAO", texto(l.operacao)}};
    QStringList s;
    for (const auto& [nome, v] : c)
        s << v + " as " + nome;
    return "select " + s.join(", ") + " from RDB$DATABASE";
}

using Opcoes = std::initializer_list<int>;

}  // namespace

class LFLivrosIcmsIpiTest : public LFLivrosJanelaTest {
protected:
    void SetUp() override
    {
        LFLivrosJanelaTest::SetUp();
        if (IsSkipped())
            return;
        RegistrarJanelasRelatoriosFiscais();
        fx->fornecedor({.codigo = "00001", .nome = "Fornecedor Um Ltda"});
        fx->cliente({.codigo = "00001", .nome = "Cliente Um SA"});
    }

    std::unique_ptr<db::Query> detalhe(const std::vector<Linha>& linhas)
    {
        QStringList s;
        for (size_t i = 0; i < linhas.size(); ++i)
            s << select(int(i), linhas[i]);
        std::unique_ptr<db::Query> q = ug::CriarIbQuery();
        q->setSql(linhas.empty() ? select(0, {}) + " where 1 = 0"
                                 : "select * from (" + s.join(" union all ") + ") order by ORDEM_");
        q->open();
        return q;
    }
    ContextoRelatorio contexto(const QString& relatorio, Opcoes opcoes) const
    {
        ContextoRelatorio c;
        c.relatorio = relatorio;
        c.opcoes = QList<bool>(8, false);
        for (const int o : opcoes)
            c.opcoes[o] = true;
        c.dataDe = QDate(2031, 1, 1);
        c.dataAte = QDate(2031, 1, 31);
        c.movimento = "A";
        c.serieCupom = "RZ";
        return c;
    }
    // The register over the rows, its summaries over the loader's (empty) month.
    QStringList rodar(const QString& relatorio, const std::vector<Linha>& linhas, Opcoes opcoes = {})
    {
        const bool entradas = relatorio == Entradas;
        const ContextoRelatorio c = contexto(relatorio, opcoes);
        const FiltroLF f{*c.dataDe, *c.dataAte, "", "", "", "", "A"};
        const FlagsLF lado{.bEntrada = entradas, .bSaida = !entradas};
        FlagsLF porItem = lado, porUF = lado, porUFCFOP = lado;
        porItem.bAgruparCFOPItem = true;
        porUF.bAgruparUF = true;
        porUFCFOP.bAgruparUFCFOP = true;
        consultas.clear();
        consultas.push_back(detalhe(linhas));
        for (const FlagsLF& fl : {porItem, porUF, porUFCFOP})
            consultas.push_back(CarregaMvtoFiscal(c, f, fl));
        ArgumentosLF a;
        for (const auto& q : consultas)
            a.consultas.push_back(q.get());
        a.contexto = c;
        fm().cdsVertical.emptyDataSet();
        (entradas ? MontarRelLivroEntrada : MontarRelLivroSaida)(fm(), a);
        EXPECT_FALSE(consultas[0]->isActive());
        return linhasDe(fm().cdsVertical);
    }

    std::vector<std::unique_ptr<db::Query>> consultas;
};

TEST_F(LFLivrosIcmsIpiTest, EntriesWriteTheGoldenLinesOfANormalRow)
{
    const Linha l{.obs = "Frete incluso"};
    const QStringList sem = corpoDe(rodar(Entradas, {l}));
    ASSERT_EQ(sem.size(), 2);
    EXPECT_EQ(sem[0], "05/01/2031  NF  1   000123      04/01/2031    00001    SC    1.000,00  01102"
                      "           1    ICMS:              1.000,000   17,00      170,00  Frete incluso");
    EXPECT_EQ(sem[1], QString(60 + 27, u' ') + "      IPI:        1      1.000,00    5,00       50,00  ");

    // Name, four decimals, ICMS-ST and the interstate share.
    Linha m = l;
    m.rem = "30";
    m.baseSt = "200";
    m.st = "36";
    const QStringList com = corpoDe(rodar(Entradas, {m}, {4, 5, 6, 7}));
    ASSERT_EQ(com.size(), 5);
    EXPECT_EQ(col(com[0], 107, 120), "1.000,0000");
    EXPECT_EQ(com[0].size(), sem[0].size());
    EXPECT_EQ(com[1], QString(77, u' ') + QString("  ICMS Remetente:").rightJustified(20) + QString(9, u' ') + "      1.000,00" + QString(8, u' ')
                          + "       30,00");
    EXPECT_EQ(com[2], QString(77, u' ') + QString("  ICMS Total:").rightJustified(20) + QString(9, u' ') + "      1.000,00" + QString(8, u' ')
                          + "      200,00");
    EXPECT_EQ(com[3], QString("Fornecedor Um Ltda").leftJustified(60) + sem[1].mid(60));
    EXPECT_EQ(com[4], QString(87, u' ') + "  ICMS ST:" + QString(9, u' ') + "        200,00" + "    0,00" + "       36,00"
                          + "       0,00" + "           0,00");
}

TEST_F(LFLivrosIcmsIpiTest, ExitsWriteTheGoldenLinesOfANormalRow)
{
    const Linha l{.cfop = "05102", .isento = "20", .outras = "30", .isentoIpi = "4", .outrasIpi = "6",
                  .obs = "Pedido 77"};
    const QStringList sem = corpoDe(rodar(Saidas, {l}));
    ASSERT_EQ(sem.size(), 2);
    EXPECT_EQ(sem[0], "NF      1     000123               04  SC         1.000,00       05102 ICMS:       1.000,00"
                      "      17,00           170,00      20,00          30,00     Pedido 77");
    EXPECT_EQ(sem[1], QString(66, u' ') + "      IPI:       1.000,00       5,00            50,00       4,00"
                                          "           6,00     ");

    Linha m = l;
    m.rem = "30";
    m.baseSt = "200";
    m.st = "36";
    const QStringList com = corpoDe(rodar(Saidas, {m}, {4, 5, 6, 7}));
    ASSERT_EQ(com.size(), 5);
    // Four decimals move no column.
    EXPECT_EQ(com[0], QString(sem[0]).replace("      1.000,00      17,00", "    1.000,0000      17,00"));
    EXPECT_EQ(com[1], QString(56, u' ') + QString("  ICMS Remetente:").rightJustified(20) + "       1.000,00" + QString(11, u' ')
                          + "            30,00");
    EXPECT_EQ(com[2], QString(56, u' ') + QString("  ICMS Total:").rightJustified(20) + "       1.000,00" + QString(11, u' ')
                          + "           200,00");
    EXPECT_EQ(com[3], QString("Cliente Um SA").leftJustified(50) + sem[1].mid(50));
    EXPECT_EQ(com[4], QString(66, u' ') + "  ICMS ST:" + "         200,00" + "       0,00" + "            36,00"
                          + "       0,00" + "           0,00");
    const QStringList t = totaisDe(rodar(Saidas, {m}, {5, 6, 7}), 3);
    EXPECT_EQ(t[0], QString("Total ICMS R$").leftJustified(46) + QString(30, u' ') + "     1.000,0000" + QString(11, u' ')
                        + "           200,00" + "      20,00" + "          30,00");
    EXPECT_EQ(t[1], QString("Total  IPI R$").leftJustified(46) + QString(30, u' ') + "       1.000,00" + QString(11, u' ')
                        + "            50,00" + "       4,00" + "           6,00");
    EXPECT_EQ(t[2], QString("Total ICMS ST R$").leftJustified(46) + QString(30, u' ') + "         200,00"
                        + QString(11, u' ') + "            36,00" + QString(26, u' '));
}

// A long number moves the rest of the entries' ICMS line, not its IPI line; the
// exits' number field is 20 wide anyway.
TEST_F(LFLivrosIcmsIpiTest, ANumberOfElevenCharactersWidensTheEntriesNumberField)
{
    const QStringList curto = corpoDe(rodar(Entradas, {Linha{}}));
    const QStringList longo = corpoDe(rodar(Entradas, {Linha{.numero = "12345678901"}}));
    ASSERT_EQ(longo.size(), 2);
    EXPECT_EQ(col(longo[0], 21, 40), "12345678901");
    EXPECT_EQ(longo[0].mid(40), curto[0].mid(30));
    EXPECT_EQ(longo[1], curto[1]);
    const QStringList saida = corpoDe(rodar(Saidas, {Linha{.numero = "12345678901"}}));
    EXPECT_EQ(col(saida[0], 15, 34), "12345678901");
    EXPECT_EQ(saida[0].mid(34), corpoDe(rodar(Saidas, {Linha{}}))[0].mid(34));
}

TEST_F(LFLivrosIcmsIpiTest, EachBookLineOfADocumentPrintsItsFullBlock)
{
    const std::vector<Linha> tres = {Linha{.cfop = "01102"}, Linha{.cfop = "02102", .aliquota = "12"},
                                     Linha{.cfop = "01910", .aliquota = "7"}};
    for (const QString& r : {Entradas, Saidas}) {
        const QStringList l = corpoDe(rodar(r, tres, {6}));
        ASSERT_EQ(l.size(), 9) << r.toStdString();
        for (int i = 0; i < 3; ++i) {
            const QString& icms = l[i * 3];
            if (r == Entradas)
                EXPECT_EQ(icms.left(59), l[0].left(59));
            else
                EXPECT_EQ(icms.left(41), l[0].left(41));
            EXPECT_TRUE(l[i * 3 + 1].contains("IPI:"));
            EXPECT_TRUE(l[i * 3 + 2].contains("ICMS ST:"));
        }
    }
}

// Denied wins over cancelled; its reason is read for the document's own keys
// (the exits' for any series beginning with "E"); neither adds to the totals.
TEST_F(LFLivrosIcmsIpiTest, CancelledAndDeniedRowsPrintTheirLabelLineOnly)
{
    const auto motivo = [this](const QString& serie, const QString& texto, const QString& autorizado = "D") {
        dm->Database1.execute("insert into ACEM14NE (MEDOCUMENTO, MESERIE, MEFILIAL, CLCODIGO, OFCODIGO, NEMOTIVO, "
                       "NEAUTORIZADO) values ('000123', :s, '01', '00001', '101', :m, :a)",
                       {{"s", serie}, {"m", texto}, {"a", autorizado}});
    };
    motivo("1", "Irregularidade fiscal do emitente");
    motivo("1", "Outro evento", "C");
    motivo("E1", "Destinatario irregular");
    const Linha negada{.contabil = "500", .cancelado = "S", .codSit = "04"};
    const Linha cancelada{.contabil = "700", .icms = "70", .cancelado = "S"};
    const QString id = "NF      1     000123     04  SC";

    const QStringList e = rodar(Entradas, {negada, cancelada});
    ASSERT_GE(e.size(), 10);
    EXPECT_EQ(e[0], id + QString(21, u' ') + QString(" D E N E G A D A ").rightJustified(19) + QString(20, u' ') + QString(" D E N E G A D A ").rightJustified(19)
                        + QString(18, u' ') + QString("Irregularidade fiscal do emitente").rightJustified(70));
    EXPECT_EQ(e[1], id + QString(21, u' ') + " C A N C E L A D A " + QString(20, u' ') + " C A N C E L A D A "
                        + QString(18, u' ') + " C A N C E L A D A ");
    EXPECT_EQ(col(e[1], 53, 71), "C A N C E L A D A");
    EXPECT_EQ(e[2], Regua);
    EXPECT_TRUE(e[3].startsWith("Geral R$ 0,00"));
    EXPECT_TRUE(e[4].startsWith("Total ICMS: 1 R$ 0,00 Creditado: 0,00"));

    const QStringList s = rodar(Saidas, {negada, cancelada});
    const QString idSaida = "NF      1     000123 04  SC";
    EXPECT_EQ(s[0], idSaida + QString(21, u' ') + QString(" D E N E G A D A ").rightJustified(19) + QString(20, u' ') + QString(" D E N E G A D A ").rightJustified(19)
                        + QString(18, u' ') + QString("Destinatario irregular").rightJustified(70));
    EXPECT_EQ(col(s[1], 49, 67), "C A N C E L A D A");
    EXPECT_EQ(col(s[1], 125, 143), "C A N C E L A D A");
    EXPECT_EQ(col(s[3], 77, 91), "0,00");
    EXPECT_EQ(col(s[3], 103, 119), "0,00");

    // A number wider than the exits' label field prints whole.
    const QStringList largo = rodar(Saidas, {Linha{.numero = "000123456", .cancelado = "S"}});
    EXPECT_TRUE(largo[0].startsWith("NF      1     000123456 04  SC")) << largo[0].toStdString();
}

// Rows of (ICMS, exempt, accounting value, remittance) and the entries' totals
// with and without option 7.
TEST_F(LFLivrosIcmsIpiTest, EntryTotalsCountPositiveValuesAndTheShareWithOption7)
{
    const std::vector<Linha> linhas = {
        Linha{.contabil = "1000", .icms = "170", .isento = "10", .ipi = "50", .rem = "30"},
        Linha{.contabil = "-200", .icms = "0.004", .isento = "-5", .ipi = "0", .isentoIpi = "7", .rem = "9"},
        Linha{.contabil = "300", .icms = "-20", .outras = "300", .ipi = "0", .outrasIpi = "8"},
    };
    // Our own sums of the rows, as the register counts them.
    const QStringList sem = totaisDe(rodar(Entradas, linhas), 7);
    EXPECT_EQ(sem, (QStringList{QString("Geral R$ 1.100,00").leftJustified(44),
                                QString("Total ICMS: 1 R$ 170,00 Creditado: 170,00").leftJustified(98),
                                QString("Total ICMS: 2 R$ 10,00").leftJustified(44),
                                QString("Total ICMS: 3 R$ 300,00").leftJustified(44),
                                QString("Total IPI: 1 R$ 50,00").leftJustified(44),
                                QString("Total IPI: 2 R$ 7,00").leftJustified(44),
                                QString("Total IPI: 3 R$ 8,00").leftJustified(44)}));
    const QStringList com = totaisDe(rodar(Entradas, linhas, {7}), 2);
    EXPECT_EQ(com[1], QString("Total ICMS: 1 R$ 200,00 Creditado: 200,00").leftJustified(98));
    // 0.004 truncates to nothing: its code is the exempt's, then "ERRO" without values.
    const QStringList l = corpoDe(rodar(Entradas, linhas));
    EXPECT_EQ(col(l[2], 77, 88), "ERRO");
    EXPECT_EQ(col(l[4], 77, 88), "3");
}

TEST_F(LFLivrosIcmsIpiTest, ExitTotalsCountEverySignAndTruncateAllButBaseAndExempt)
{
    const std::vector<Linha> linhas = {
        Linha{.base = "100.005", .icms = "17.005", .isento = "1.005", .outras = "2.005"},
        Linha{.base = "100.005", .icms = "17.005", .isento = "1.005", .outras = "2.005"},
        Linha{.contabil = "-300", .base = "-50", .icms = "-8.5", .isento = "-1", .outras = "-1", .ipi = "-5"},
        Linha{.base = "999", .icms = "99", .cancelado = "S"},
    };
    const QStringList t = totaisDe(rodar(Saidas, linhas, {5}), 2);
    // Base and exempt are plain sums (150.01 and 1.01); ICMS and other truncate per addition.
    EXPECT_EQ(col(t[0], 77, 91), "150,0100");
    EXPECT_EQ(col(t[0], 103, 119), "25,50");
    EXPECT_EQ(col(t[0], 120, 130), "1,01");
    EXPECT_EQ(col(t[0], 131, 145), "3,00");
    EXPECT_EQ(col(t[1], 103, 119), "95,00");
}

TEST_F(LFLivrosIcmsIpiTest, AnObservationSplitsFortyAndTheRestWithCarriageReturnsAsBlanks)
{
    const QString obs = "  " + QString("Linha um\rdo texto").leftJustified(40, u'x') + "segunda parte\r fim ab" + "  ";
    ASSERT_EQ(obs.trimmed().size(), 61);
    const QStringList l = corpoDe(rodar(Entradas, {Linha{.obs = obs}}));
    EXPECT_EQ(l[0].mid(142), QString("Linha um do texto").leftJustified(40, u'x'));
    EXPECT_EQ(l[1].mid(142), "segunda parte  fim ab");
    // The exits print it whole, on its line: line breaks and tabs as blanks.
    const QString st = QStringLiteral("Base  ST R$ 1.470,84\r\nValor ST R$ 71,44\tRef.\n1");
    const QStringList s = corpoDe(rodar(Saidas, {Linha{.obs = st}}));
    ASSERT_FALSE(s.isEmpty());
    EXPECT_TRUE(s[0].endsWith("     Base  ST R$ 1.470,84  Valor ST R$ 71,44 Ref. 1")) << s[0].toStdString();
    for (const QString& impressa : s + corpoDe(rodar(Entradas, {Linha{.obs = st}})))
        EXPECT_FALSE(impressa.contains(QRegularExpression("[\\r\\n\\t]"))) << impressa.toStdString();
}

// Which summaries follow the totals, by options 0 and 3.
TEST_F(LFLivrosIcmsIpiTest, OptionsZeroAndThreePickTheSummaries)
{
    struct Caso {
        Opcoes opcoes;
        int cfop, uf, ufCfop;
    };
    const Caso casos[] = {{{}, 1, 0, 0}, {{0}, 1, 1, 0}, {{3}, 0, 0, 1}, {{0, 3}, 0, 0, 1}};
    for (const QString& r : {Entradas, Saidas})
        for (const Caso& c : casos) {
            const QStringList l = rodar(r, {}, c.opcoes);
            SCOPED_TRACE(r.toStdString() + " " + QString::number(c.opcoes.size()).toStdString());
            // No rows: the rule and the zero totals right away.
            EXPECT_EQ(l[0], Regua);
            EXPECT_TRUE(l[1].startsWith(r == Entradas ? "Geral R$ 0,00" : "Total ICMS R$"));
            EXPECT_EQ(l.filter(QRegularExpression("^Operação")).size(), c.cfop);
            EXPECT_EQ(l.filter(QRegularExpression("^UF (?!.*Cód\\. Fiscal)")).size(), c.uf);
            EXPECT_EQ(l.filter(QRegularExpression("Cód. Fiscal")).size(), c.ufCfop);
        }
    const QStringList e = rodar(Entradas, {});
    for (int i = 2; i <= 7; ++i)
        EXPECT_TRUE(e[i].contains(" R$ 0,00")) << e[i].toStdString();
    // The exits' totals lines with zero amounts, the ICMS-ST one with option 6.
    const QStringList s = rodar(Saidas, {}, {6});
    const QString zeros = QString(30, u' ') + "           0,00" + QString(11, u' ') + "             0,00";
    EXPECT_EQ(s[1], QString("Total ICMS R$").leftJustified(46) + zeros + "       0,00" + "           0,00");
    EXPECT_EQ(s[2], QString("Total  IPI R$").leftJustified(46) + zeros + "       0,00" + "           0,00");
    EXPECT_EQ(s[3], QString("Total ICMS ST R$").leftJustified(46) + zeros + QString(26, u' '));
}

// A summary that fails stops the register with its message; the lines stay
// and the detail is released.
TEST_F(LFLivrosIcmsIpiTest, AFailureShowsTheRegistersMessageAndKeepsTheLines)
{
    for (const QString& r : {Entradas, Saidas}) {
        const bool entradas = r == Entradas;
        ContextoRelatorio c = contexto(r, {3});
        std::unique_ptr<db::Query> d = detalhe({Linha{}});
        ArgumentosLF a;
        a.consultas = {d.get(), nullptr, nullptr, nullptr};
        a.contexto = c;
        fm().cdsVertical.emptyDataSet();
        trace.clear();
        driver.expectWarning(QString("Erro: ao gerar Relatório dos Livros de %1.\rConsulta 4")
                                 .arg(entradas ? "Entrada" : "Saída"));
        EXPECT_ANY_THROW((entradas ? MontarRelLivroEntrada : MontarRelLivroSaida)(fm(), a));
        driver.verify();
        EXPECT_FALSE(d->isActive());
        EXPECT_EQ(linhasDe(fm().cdsVertical).size(), entradas ? 10 : 5);
        if (entradas) {
            const QStringList rastro = traceOf(MarcaEntrada);
            EXPECT_TRUE(rastro.first().contains("***INICIO"));
            EXPECT_TRUE(rastro.last().contains(" EXCEPTION --> ")) << rastro.join("\n").toStdString();
        }
    }
}

// Both registers through the window over a fixture month: a document of two
// book lines and one of another state, each register's lines and totals
// against our own sums over the book.
class LFLivrosIcmsIpiJanelaTest : public LFLivrosIcmsIpiTest {
protected:
    void SetUp() override
    {
        LFLivrosIcmsIpiTest::SetUp();
        if (IsSkipped())
            return;
        fx->operacao({.codigo = "101", .cfop = "01102", .tipo = "5"});
        fx->operacao({.codigo = "201", .cfop = "02102", .tipo = "5"});
        fx->operacao({.codigo = "501", .cfop = "05102"});
        fx->operacao({.codigo = "601", .cfop = "06102"});
        // Entries: one document of two CFOPs and one of 11 characters.
        const int e1 = documento("E", "000777", "00001");
        linha(e1, "E", "01102", "101", "SC", "000777", Currency(1000), Currency(170));
        linha(e1, "E", "02102", "201", "PR", "000777", Currency(500), Currency(60));
        const int e2 = documento("E", "000778", "00001", "N", "12345678901");
        linha(e2, "E", "01102", "101", "SC", "000778", Currency(250), Currency(30));
        // Exits: one to another state and one cancelled.
        const int s1 = documento("S", "000900", "00001");
        linha(s1, "S", "06102", "601", "PR", "000900", Currency(800), Currency(96));
        const int s2 = documento("S", "000901", "00001", "S");
        linha(s2, "S", "05102", "501", "SC", "000901", Currency(300), Currency(51), "S");
        // A denied NF-e whose number is wider than the events' column: no reason, no failure.
        const int s3 = documento("S", "000902", "00001", "N", "000123456");
        dm->Database1.execute("update ALFM20NF set FMNFCODSITUACAO = '04' where FMNFCODIGO = :d", {{"d", s3}});
        linha(s3, "S", "05102", "501", "SC", "000902", Currency(90), Currency(15));
    }

    int documento(const QString& mov, const QString& numero, const QString& emitente, const QString& cancelado = "N",
                  const QString& nfe = QString())
    {
        return fx->documentoLivro({.operacao = mov,
                                   .cancelado = cancelado,
                                   .documento = numero,
                                   .emitente = emitente,
                                   .serie = "1",
                                   .colunas = {{"FMNFAPURACAO", "A"},
                                               {"MELOCAL", "01"},
                                               {"MENFEDOCUMENTO", nfe.isEmpty() ? db::Value() : db::Value(nfe)},
                                               {"FMNFDATADOCUMENTO", QDateTime(QDate(2024, 3, 4), QTime())},
                                               {"FMNFDATAMOVIMENTO", QDateTime(QDate(2024, 3, 5), QTime())}}});
    }
    void linha(int doc, const QString& mov, const QString& cfop, const QString& operacao, const QString& uf,
               const QString& numero, Currency valor, Currency icms, const QString& cancelado = "N")
    {
        fx->itemLivro({.documento = doc, .cfop = cfop, .valor = valor, .colunas = {{"MEITCFOP", operacao}}});
        fx->linhaLivro({.documento = doc,
                        .cfop = cfop,
                        .movimento = mov,
                        .cancelado = cancelado,
                        .valor = valor,
                        .base = valor,
                        .icms = icms,
                        .numero = numero,
                        .emitente = "00001",
                        .operacao = operacao,
                        .serie = "1",
                        .filial = "01",
                        .colunas = {{"ESTADO", uf},
                                    {"ESPECIE", "NF"},
                                    {"DATA_DOC_FIS", QDateTime(QDate(2024, 3, 4), QTime())},
                                    {"DATA_MOV_ENT", QDateTime(QDate(2024, 3, 5), QTime())}}});
    }
    // Our own sum of a book column over the month's lines of one movement, neither cancelled nor denied.
    Currency soma(const QString& coluna, const QString& mov)
    {
        return scalar("select coalesce(sum(" + coluna + "), 0) from ALFM2001 where TIPO_MOVIMENTO_ESC = :m "
                      "and FMCANCELADO = 'N' and DATA_DOC_FIS between '2024-03-01' and '2024-03-31 23:59' and not exists "
                      "(select 1 from ALFM20NF nf where nf.FMNFCODIGO = ALFM2001.FMNFCODIGO and nf.FMNFCODSITUACAO = '04')",
                      {{"m", mov}})
            .asCurrency();
    }
};

TEST_F(LFLivrosIcmsIpiJanelaTest, PesquisarFillsTheGridWithEachRegister)
{
    const QStringList e = pesquisar(Entradas, {4});
    EXPECT_TRUE(fm().dbgdFISRelatorios->column(0).title().startsWith("Dt Entrada  Eps."));
    // Three book lines, three blocks; the long number moves its ICMS line.
    const QStringList ce = corpoDe(e);
    ASSERT_EQ(ce.size(), 6) << e.join("\n").toStdString();
    EXPECT_EQ(ce[0].left(59), "05/03/2024  NF  1   000777      04/03/2024    00001    SC  ");
    EXPECT_EQ(ce[2].left(59), "05/03/2024  NF  1   000777      04/03/2024    00001    PR  ");
    EXPECT_EQ(col(ce[4], 21, 40), "12345678901");
    EXPECT_EQ(col(ce[4], 70, 79), "250,00");
    for (int i : {1, 3, 5})
        EXPECT_TRUE(ce[i].startsWith("Fornecedor Um Ltda")) << ce[i].toStdString();
    const QStringList te = totaisDe(e, 7);
    EXPECT_EQ(te[0].trimmed(), "Geral R$ " + ptbr::formatNumber(soma("VALOR_CONTABIL", "E"), "###,###,##0.00"));
    const QString icms = ptbr::formatNumber(soma("VL_ICMS", "E"), "###,###,##0.00");
    EXPECT_EQ(te[1].trimmed(), "Total ICMS: 1 R$ " + icms + " Creditado: " + icms);
    // The CFOP summary by operation nature follows.
    EXPECT_EQ(e.filter(QRegularExpression("^Operação")).size(), 1);

    const QStringList s = pesquisar(Saidas);
    EXPECT_TRUE(fm().dbgdFISRelatorios->column(0).title().startsWith("Espécie Série Número"));
    const QStringList cs = corpoDe(s);
    ASSERT_EQ(cs.size(), 4) << s.join("\n").toStdString();
    EXPECT_EQ(cs[0].left(41), "NF      1     000900               04  PR");
    EXPECT_EQ(col(cs[2], 49, 67), "C A N C E L A D A");
    EXPECT_EQ(cs[3], "NF      1     000123456 04  SC" + QString(21, u' ')
                         + QString(" D E N E G A D A ").rightJustified(19) + QString(20, u' ')
                         + QString(" D E N E G A D A ").rightJustified(19) + QString(18 + 70, u' '));
    const QStringList ts = totaisDe(s, 2);
    EXPECT_EQ(col(ts[0], 103, 119), ptbr::formatNumber(soma("VL_ICMS", "S"), "###,###,##0.00"));
    EXPECT_EQ(col(ts[0], 77, 91), ptbr::formatNumber(soma("BASE_CALCULO", "S"), "###,###,##0.00"));

    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(fm().grab().save(QString(CTB_SCREENSHOT_DIR) + "/fiscal_register_exits.png"));
}

TEST_F(LFLivrosIcmsIpiJanelaTest, TheEntriesRegisterPreviewedAndSavedAsPdfReadsBack)
{
    const QStringList e = pesquisar(Entradas);
    const QString texto = textoDoPdf().simplified();
    for (const QString& t : {QStringLiteral("REGISTRO DE ENTRADAS"), QStringLiteral("(a) CÓDIGO DE VALORES FISCAIS"),
                             QStringLiteral("Dt Entrada Eps.Ser.Dcto. Data Dcto. Emitente UF"), corpoDe(e)[0].simplified(),
                             corpoDe(e)[1].simplified(), totaisDe(e, 7)[0].simplified(),
                             totaisDe(e, 7)[6].simplified()})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
}

// Every totals line of both registers over the fixture month with exempt,
// other and IPI amounts, a return and a negative IPI, against our own sums
// over the book (the entries count a value only when it reaches a cent).
TEST_F(LFLivrosIcmsIpiJanelaTest, EveryTotalOfBothRegistersMatchesOurOwnSumsOverTheBook)
{
    struct Valores {
        const char *contabil, *isento, *outras, *baseIpi, *ipi, *isentoIpi, *outrasIpi;
    };
    const Valores valores[] = {{"400", "40", "25.5", "300", "12", "3", "4.25"},
                               {"-150", "7", "0.004", "0", "-2", "0", "1"}};
    int n = 0;
    for (const QString mov : {"E", "S"})
        for (const Valores& v : valores) {
            const QString numero = QString("00095%1").arg(++n);
            const int doc = documento(mov, numero, "00001");
            const QString cfop = mov == "E" ? "01102" : "05102";
            const QString op = mov == "E" ? "101" : "501";
            const auto c = [](const char* t) { return *Currency::parse(t); };
            fx->itemLivro({.documento = doc, .cfop = cfop, .valor = c(v.contabil), .colunas = {{"MEITCFOP", op}}});
            fx->linhaLivro({.documento = doc, .cfop = cfop, .movimento = mov, .valor = c(v.contabil),
                            .outras = c(v.outras), .numero = numero, .emitente = "00001", .operacao = op,
                            .serie = "1", .filial = "01", .isento = c(v.isento), .baseIpi = c(v.baseIpi),
                            .ipi = c(v.ipi), .isentoIpi = c(v.isentoIpi), .outrasIpi = c(v.outrasIpi),
                            .colunas = {{"ESTADO", "SC"}, {"ESPECIE", "NF"},
                                        {"DATA_DOC_FIS", QDateTime(QDate(2024, 3, 4), QTime())},
                                        {"DATA_MOV_ENT", QDateTime(QDate(2024, 3, 5), QTime())}}});
        }
    const auto valor = [](Currency v) { return ptbr::formatNumber(v, "###,###,##0.00"); };
    const auto positivos = [](const QString& c) { return "iif(" + c + " >= 0.01, " + c + ", 0)"; };

    const QStringList e = totaisDe(pesquisar(Entradas), 7);
    const std::pair<QString, QString> entradas[] = {
        {"Geral R$ ", "VALOR_CONTABIL"},          {"Total ICMS: 2 R$ ", positivos("VL_ISENTO")},
        {"Total ICMS: 3 R$ ", positivos("VL_OUTRAS")}, {"Total IPI: 1 R$ ", positivos("VALOR_IPI")},
        {"Total IPI: 2 R$ ", positivos("ISENTO_IPI")}, {"Total IPI: 3 R$ ", positivos("OUTRAS_IPI")}};
    for (const auto& [rotulo, coluna] : entradas)
        EXPECT_TRUE(e.contains((rotulo + valor(soma(coluna, "E"))).leftJustified(44))) << rotulo.toStdString() << "\n"
                                                                                          << e.join("\n").toStdString();
    const QString icms = valor(soma(positivos("VL_ICMS"), "E"));
    EXPECT_EQ(e[1], ("Total ICMS: 1 R$ " + icms + " Creditado: " + icms).leftJustified(98));

    const QStringList s = totaisDe(pesquisar(Saidas), 2);
    const std::pair<int, const char*> icmsSaida[] = {
        {77, "BASE_CALCULO"}, {103, "VL_ICMS"}, {120, "VL_ISENTO"}, {131, "VL_OUTRAS"}};
    const std::pair<int, const char*> ipiSaida[] = {
        {77, "BASE_CALCULO_IPI"}, {103, "VALOR_IPI"}, {120, "ISENTO_IPI"}, {131, "OUTRAS_IPI"}};
    const int fim[] = {91, 119, 130, 145};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(col(s[0], icmsSaida[i].first, fim[i]), valor(soma(icmsSaida[i].second, "S"))) << icmsSaida[i].second;
        EXPECT_EQ(col(s[1], ipiSaida[i].first, fim[i]), valor(soma(ipiSaida[i].second, "S"))) << ipiSaida[i].second;
    }
}

// A denied document of each register through the window: its reason read for
// the book line's branch, issuer and operation (the exits' in any "E" series),
// at 129-198 of the entries' line and 125-194 of the exits'.
TEST_F(LFLivrosIcmsIpiJanelaTest, ADeniedDocumentShowsItsReasonThroughTheWindow)
{
    struct Caso {
        QString relatorio, mov, cfop, operacao, serieEvento;
        int de, ate;
    };
    const Caso casos[] = {{Entradas, "E", "01102", "101", "1", 129, 198}, {Saidas, "S", "05102", "501", "E1", 125, 194}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.relatorio.toStdString());
        const int doc = documento(c.mov, "000960", "00001");
        dm->Database1.execute("update ALFM20NF set FMNFCODSITUACAO = '04' where FMNFCODIGO = :d", {{"d", doc}});
        linha(doc, c.mov, c.cfop, c.operacao, "SC", "000960", Currency(80), Currency(8));
        const auto evento = [&](const QString& filial, const QString& motivo) {
            dm->Database1.execute("insert into ACEM14NE (MEDOCUMENTO, MESERIE, MEFILIAL, CLCODIGO, OFCODIGO, NEMOTIVO, "
                                  "NEAUTORIZADO) values ('000960', :s, :f, '00001', :o, :m, 'D')",
                                  {{"s", c.serieEvento}, {"f", filial}, {"o", c.operacao}, {"m", motivo}});
        };
        evento("02", "Outra filial");
        evento("01", "Uso denegado " + c.mov);
        const QStringList l = corpoDe(pesquisar(c.relatorio));
        // The exits' month already holds one denied NF-e of its own.
        const QStringList negadas = l.filter("D E N E G A D A").filter("000960");
        ASSERT_EQ(negadas.size(), 1) << l.join("\n").toStdString();
        const QString& linha = negadas.first();
        EXPECT_EQ(linha.mid(c.de - 1), QString("Uso denegado " + c.mov).rightJustified(c.ate - c.de + 1));
    }
}

// From the keyboard on each register's key: Space ticks "Mostrar Nome Emitente"
// and Alt+P searches; each search reads the names again, so a name changed
// between two searches shows in the second; Space again leaves the lines bare.
TEST_F(LFLivrosIcmsIpiJanelaTest, TheKeyboardTicksTheNameOptionAndEachSearchReadsTheNamesAgain)
{
    struct Caso {
        QString relatorio, tabela, campo, chave, antes, depois;
        int linhaIpi;
    };
    const Caso casos[] = {
        {Entradas, "AUGC0501", "FNOME", "FCOD", "Fornecedor Um Ltda", "Fornecedor Renomeado", 1},
        {Saidas, "AUGC0301", "NOME", "CODIGO_CLIENTE", "Cliente Um SA", "Cliente Renomeado", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.relatorio.toStdString());
        selecionar(c.relatorio);
        TfmLFRelatorios64& w = fm();
        w.deDataDe->setDate(QDate(2024, 3, 1));
        w.deDataAte->setDate(QDate(2024, 3, 31));
        ui::CheckListBox& opcoes = *w.cklsOpcoesRel;
        ASSERT_EQ(opcoes.itemText(4), "Mostrar Nome Emitente");
        for (int i = 0; i < opcoes.count(); ++i)
            opcoes.setChecked(i, false);
        opcoes.setFocus();
        opcoes.setCurrentRow(0);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&opcoes, Qt::Key_Down);
        QTest::keyClick(&opcoes, Qt::Key_Space);
        ASSERT_TRUE(opcoes.checked(4));
        const auto pesquisarPeloTeclado = [&] {
            w.cdsVertical.emptyDataSet();
            QTest::keyClick(w.windowHandle(), Qt::Key_P, Qt::AltModifier);
            EXPECT_TRUE(ctb::test::waitFor([&] { return !w.cdsVertical.isEmpty(); }));  // Qt animates the click
            return corpoDe(linhasDe(w.cdsVertical)).value(c.linhaIpi);
        };
        EXPECT_EQ(pesquisarPeloTeclado().left(60).trimmed(), c.antes);
        dm->Database1.execute("update " + c.tabela + " set " + c.campo + " = :n where " + c.chave + " = '00001'",
                              {{"n", c.depois}});
        EXPECT_EQ(pesquisarPeloTeclado().left(60).trimmed(), c.depois);
        QTest::keyClick(&opcoes, Qt::Key_Space);
        ASSERT_FALSE(opcoes.checked(4));
        const QString semNome = pesquisarPeloTeclado();
        EXPECT_EQ(semNome.left(60).trimmed(), "");
        EXPECT_TRUE(semNome.contains("IPI:")) << semNome.toStdString();
    }
}

// The template view of each register over a month with a cancelled and a
// denied exit: its totals are the grid's, and our own sums over the documents
// that stand.
TEST_F(LFLivrosIcmsIpiJanelaTest, TheTemplateViewTotalsEqualTheGrids)
{
    const auto valor = [](Currency v) { return ptbr::formatNumber(v, "###,###,##0.00"); };
    const auto previa = [&] {
        fm().ckVisualizadorFAST->setChecked(true);
        report::Document doc;
        driver.expectForm(QStringLiteral("fmVisualizadorRelatorio"), [&](ui::Form& f) {
            doc = dynamic_cast<report::PreviewWindow&>(f).document();
        });
        fm().btVisualizar->click();
        driver.verify();
        return doc;
    };
    const auto textos = [](const report::Document& d, const QString& nome) {
        QStringList t;
        for (const report::Page& p : d.pages)
            t << p.textsOf(nome);
        return t;
    };

    const QStringList ts = totaisDe(pesquisar(Saidas), 2);
    ASSERT_EQ(col(ts[0], 77, 91), valor(soma("BASE_CALCULO", "S")));
    ASSERT_EQ(col(ts[0], 103, 119), valor(soma("VL_ICMS", "S")));
    const report::Document s = previa();
    EXPECT_EQ(textos(s, "dbTotalBase0"), QStringList{col(ts[0], 77, 91)});
    EXPECT_EQ(textos(s, "dbTotalImposto0"), QStringList{col(ts[0], 103, 119)});

    const QStringList te = totaisDe(pesquisar(Entradas), 7);
    const report::Document e = previa();
    EXPECT_EQ(textos(e, "lbTotalGeral"), QStringList{te[0].trimmed()});
    EXPECT_EQ(textos(e, "lbTotalIcms1"), QStringList{"Total ICMS: 1 R$ " + valor(soma("VL_ICMS", "E"))});
}

// A year's search under the progress window, cancelled after its first
// statement or once its statements are read: the grid keeps the lines of the
// month searched before, the template view its statements with their values,
// and the search again, not cancelled, runs whole.
TEST_F(LFLivrosIcmsIpiJanelaTest, ACancelledSearchLeavesTheGridAndTheTemplateStatementsAsTheyWere)
{
    const auto statements = [this] {
        QStringList out;
        for (const auto& q : fm().quFastLivroIcmsIpi)
            out << q->sqlWithParams();
        return out;
    };
    const QStringList marco = pesquisar(Entradas);
    ASSERT_FALSE(marco.isEmpty());
    const QStringList deMarco = statements();
    ASSERT_EQ(deMarco.size(), 4);

    fm().deDataDe->setDate(QDate(2024, 1, 1));
    fm().deDataAte->setDate(QDate(2024, 12, 31));
    for (const int depoisDe : {0, 4}) {
        SCOPED_TRACE(depoisDe);
        {
            // The user presses "&Cancelar" once that many statements are read.
            test::CancelarProgresso usuario([&](ui::ProgressWindow& p) { return p.position() >= depoisDe; });
            fm().btPesquisar->click();
            EXPECT_TRUE(usuario.cancelou());
            EXPECT_EQ(usuario.texto(), "Pesquisando " + Entradas + "...");
        }
        EXPECT_FALSE(ug::SplashForm().isVisible());
        EXPECT_EQ(linhasDe(fm().cdsVertical), marco);
        EXPECT_EQ(statements(), deMarco);
        EXPECT_FALSE(fm().cdsVertical.controlsDisabled());
    }
    // Not cancelled, the year's search runs whole: its lines, its statements.
    fm().btPesquisar->click();
    EXPECT_EQ(linhasDe(fm().cdsVertical), marco);
    EXPECT_NE(statements(), deMarco);
    EXPECT_TRUE(statements().join("\n").contains("< '2025-01-01 00:00:00'"))
        << statements().join("\n").toStdString();
}
