// The GIA file written from the filters: the golden month byte for byte, the
// fields and numbering over a table of cases, every refusal with no file left,
// the questions, the disk, the file of the day replaced, and the file shown.
#include "ArquivosEntrega.h"
#include "LFExportaGIAFixture.h"
#include "LFRelatoriosJanela.h"
#include "TextoHostil.h"

#include "Abort.h"
#include "DbError.h"
#include "uArquivoTexto.h"
#include "uLFCarregaMvtoFiscal.h"
#include "uLFExportaGIA.h"
#include "uLFRegistrosGIA.h"

#include <QDir>
#include <QPlainTextEdit>

using namespace ctb;
using namespace ctb::fiscal_reports;
using namespace ctb::test;

namespace {

const QString Marca = QStringLiteral("[ExportarDadosGIA]");
const QDate Hoje(2024, 3, 5);

}  // namespace

class LFExportaGIATest : public ExportaGIATest<LFLivrosJanelaTest> {
protected:

    static ContextoRelatorio contexto()
    {
        ContextoRelatorio c;
        c.relatorio = QStringLiteral("Apuração > GIA");
        c.serieCupom = QStringLiteral("RZ");
        return c;
    }
    static FiltroLF fevereiro() { return {QDate(2024, 2, 1), QDate(2024, 2, 29)}; }

    void lancar(const std::vector<MovGIA>& movs)
    {
        for (const MovGIA& m : movs)
            lancarGIA(*fx, m);
    }
    // The export answered in full: the question, the due date, the notice.
    void exportar(const QString& resposta = QStringLiteral("Não"), const FiltroLF& filtro = fevereiro())
    {
        esperarExportacao(resposta, ArquivoGIA(Hoje));
        ExportarDadosGIA(contexto(), filtro, Hoje);
        driver.verify();
    }
    QStringList linhas() { return linhasCrLf(lerArquivo(ArquivoGIA(Hoje))); }
    bool semArquivo() { return !QFile::exists(ArquivoGIA(Hoje)) && QDir(QFileInfo(ArquivoGIA(Hoje)).path()).isEmpty(); }
    void apagarLivro()
    {
        dm->Database1.execute("delete from ALFM2001");
        dm->Database1.execute("delete from ALFM20NF");
    }
};

TEST_F(LFExportaGIATest, TheMonthIsWrittenByteForByteAndShown)
{
    lancar({EntradaGIA, SaidaGIA});
    exportar();
    const QString arquivo = ArquivoGIA(Hoje);
    EXPECT_EQ(arquivo, QDir(dir.filePath("sistema")).absoluteFilePath("GIA/GIA2024_03_05.TXT"));
    QFile golden(QStringLiteral(CTB_GOLDEN_DIR) + "/gia_fevereiro_2024.txt");
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray esperado = golden.readAll();
    const QByteArray escrito = lerArquivo(arquivo);
    EXPECT_TRUE(escrito == esperado) << "the file differs from the golden one";
    if (escrito != esperado) {  // the lines that differ, readable
        for (int i = 0; i < linhasCrLf(esperado).size(); ++i)
            EXPECT_EQ(linhasCrLf(escrito).value(i), linhasCrLf(esperado).value(i)) << "line " << i + 1;
    }
    EXPECT_EQ(mostrados, QStringList{arquivo});
    EXPECT_EQ(traceOf(Marca), (QStringList{"***INICIO", "Soma Entradas", "Soma Saídas",
                                           "Vai adicionar entrada no arquivo", "Vai Adicionar saídas no arquivo",
                                           "***FIM"}));
}

TEST_F(LFExportaGIATest, FieldsAndNumberingFollowTheRowsAndTheCompany)
{
    const QString nome55 = QStringLiteral("COMÉRCIO DE AÇÚCAR E CAFÉ DO SUL LTDA - FILIAL CENTRO XYZ");
    struct Caso {
        const char* nome;
        std::vector<MovGIA> movs;
        QString resposta;
        EmpresaGIA empresa;
        std::function<void(const QStringList&)> confere;
    };
    const MovGIA segundaEntrada{.cfop = "02102", .operacao = "201", .valor = "10", .base = "10", .icms = "1"};
    const std::vector<Caso> casos = {
        {"Sim", {EntradaGIA, SaidaGIA}, "Sim", {},
         [](const QStringList& l) { EXPECT_EQ(posicoes(l[0], 15, 15), "S"); }},
        {"no entries", {SaidaGIA}, "Não", {},
         [](const QStringList& l) {
             ASSERT_EQ(l.size(), 5);
             for (const QString& x : l)
                 EXPECT_NE(posicoes(x, 31, 33), "X01");
             EXPECT_EQ(posicoes(l[0], 44, 58), "000000000000000");
             EXPECT_EQ(posicoes(l[0], 330, 344), "000000000030000");
         }},
        {"marked CFOP", {EntradaGIA, MovGIA{SaidaGIA.mov, "05102", "501", "1666.67", "1000", "300"}}, "Não", {},
         [](const QStringList& l) {
             // The loader does mark the row: its value exceeds its parts.
             const auto saidas = CarregaMvtoFiscal(contexto(), fevereiro(), {.bSaida = true, .bAgruparCFOP = true});
             EXPECT_EQ(saidas->fieldByName("CFOP").asString(), "*05102");
             EXPECT_EQ(posicoes(l[4], 31, 40), "X05 015102");
         }},
        {"5,67 in 13", {MovGIA{.isento = "5.67"}, SaidaGIA}, "Não", {},
         [](const QStringList& l) { EXPECT_EQ(posicoes(l[3], 80, 92), "0000000000567"); }},
        {"seven lines", {EntradaGIA, segundaEntrada, SaidaGIA}, "Não", {},
         [](const QStringList& l) {
             ASSERT_EQ(l.size(), 7);
             EXPECT_EQ(posicoes(l[0], 36, 43), "0001ABCE");
             const char* codigos[] = {"", "OBS ", "XDC ", "X01 ", "X01 ", "X05 ", "X10 "};
             for (int i = 1; i < 7; ++i)
                 EXPECT_EQ(posicoes(l[i], 27, 34), QString::number(i + 1).rightJustified(4, u'0') + codigos[i]);
             EXPECT_EQ(posicoes(l[4], 37, 40), "2102");
             EXPECT_EQ(posicoes(l[0], 44, 58), "000000000018100");
         }},
        {"long name", {EntradaGIA, SaidaGIA}, "Não", {.nome = nome55},
         [&](const QStringList& l) {
             EXPECT_EQ(posicoes(l[2], 49, 98), nome55.left(50));
             EXPECT_EQ(posicoes(l[2], 99, 110), "11333344440N");
             // "Ç" and the other accents one byte each: the line keeps its 116 bytes.
             EXPECT_EQ(lerArquivo(ArquivoGIA(Hoje)).split('\n').value(2).size(), 116 + 1);
             EXPECT_EQ(lerArquivo(ArquivoGIA(Hoje)).split('\n').value(2).at(61), '\xC7');
         }},
        {"a name holding line breaks, tabs and separators", {EntradaGIA, SaidaGIA}, "Não", {.nome = kTextoHostil},
         [](const QStringList& l) {
             // Each control character a blank: the record stays one line of its width.
             ASSERT_EQ(l.size(), 6);
             EXPECT_EQ(posicoes(l[2], 27, 34), "0003XDC ");
             // A byte a character, "?" for what the code page lacks, the accent composed.
             EXPECT_EQ(posicoes(l[2], 49, 98), QString::fromLatin1(kHostilComBrancos).leftJustified(50));
             EXPECT_EQ(posicoes(l[2], 99, 110), "11333344440N");
             EXPECT_EQ(l[2].size(), 116);
         }},
        {"credit month", {MovGIA{.icms = "300"}, MovGIA{SaidaGIA.mov, "05102", "501", "1666.67", "1666.67", "180"}},
         "Não", {},
         [](const QStringList& l) {
             EXPECT_EQ(posicoes(l[0], 330, 344), "-00000000012000");
             EXPECT_EQ(posicoes(l[0], 345, 359), "-00000000012000");
             EXPECT_EQ(posicoes(l[5], 49, 61), "-000000012000");
             EXPECT_EQ(l[0].size(), 840);
             EXPECT_EQ(l[5].size(), 110);
         }},
        {"negative adjustment", {MovGIA{.ajustes = "-5.67"}, SaidaGIA}, "Não", {},
         [](const QStringList& l) {
             EXPECT_EQ(posicoes(l[3], 106, 121), "-000000000000567");
             EXPECT_EQ(posicoes(l[4], 106, 121), "0000000000000000");  // null: a zero field
         }},
        {"sample registration", {EntradaGIA, SaidaGIA}, "Não", {.ie = "254.137.687"},
         [](const QStringList& l) {
             EXPECT_EQ(posicoes(l[0], 26, 35), "0254137687");
             for (int i = 1; i < l.size(); ++i)
                 EXPECT_EQ(posicoes(l[i], 17, 26), "0254137687") << i;
         }},
        {"ten digits as they are", {EntradaGIA, SaidaGIA}, "Não", {.ie = "1234567890"},
         [](const QStringList& l) {
             for (int i = 1; i < l.size(); ++i)
                 EXPECT_EQ(posicoes(l[i], 17, 26), "1234567890") << i;
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        apagarLivro();
        lancar(c.movs);
        empresaGIA(*dm, c.empresa);
        exportar(c.resposta);
        const QStringList l = linhas();
        ASSERT_GE(l.size(), 5);
        c.confere(l);
    }
}

TEST_F(LFExportaGIATest, WhatDoesNotFitStopsTheExportWithNoFile)
{
    struct Caso {
        const char* nome;
        std::vector<MovGIA> movs;
        QString ie;
        int perguntas;  // dialogs answered before the refusal
        QString mensagem;
    };
    const std::vector<Caso> casos = {
        {"accounting value", {MovGIA{.valor = "1000000000000"}, SaidaGIA}, "123456789", 1,
         "Valor não cabe no campo do arquivo GIA: X01 VLR_CONTABIL 1.000.000.000.000,00."},
        {"balance in X10",
         {MovGIA{.valor = "10000000000", .base = "10000000000", .icms = "10000000000"}},
         "123456789", 2, "Valor não cabe no campo do arquivo GIA: X10 B -10.000.000.000,00."},
        {"registration", {EntradaGIA, SaidaGIA}, "12.345.678-901", 0,
         "Inscrição Estadual não cabe no campo do arquivo GIA: 12.345.678-901."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        apagarLivro();
        lancar(c.movs);
        empresaGIA(*dm, {.ie = c.ie});
        if (c.perguntas > 0)
            driver.expectQuestion("GIA para Retificação?", "Não");
        if (c.perguntas > 1)
            driver.expectForm("fmSelecionaData", respondeData({2024, 3, 20}));
        driver.expectError(c.mensagem);
        EXPECT_THROW(ExportarDadosGIA(contexto(), fevereiro(), Hoje), Abort);
        driver.verify();
        EXPECT_TRUE(semArquivo());
        EXPECT_TRUE(mostrados.isEmpty());
    }
}

// Cents as the registers print them: truncated, toward zero.
TEST_F(LFExportaGIATest, AmountsAreCentsTruncatedAsTheRegistersPrintThemWithinTheirField)
{
    struct Caso {
        const char* valor;
        int largura;
        QString campo;  // empty: refused
    };
    const Caso casos[] = {
        {"0.005", 13, "0000000000000"},           {"-0.005", 13, "0000000000000"},
        {"0.0199", 13, "0000000000001"},          {"-0.0199", 13, "-000000000001"},
        {"1666.665", 13, "0000000166666"},        {"99999999999.9999", 13, "9999999999999"},
        {"-9999999999.99", 13, "-999999999999"},  {"100000000000", 13, ""},
        {"-99999999999.99", 13, ""},              {"-9999999999999.99", 16, "-999999999999999"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        if (c.campo.isEmpty()) {
            driver.expectError("Valor não cabe no campo do arquivo GIA: X05 ICMS_BC ");
            EXPECT_THROW(CampoValorGIA(dinheiroGIA(c.valor), c.largura, "X05", "ICMS_BC"), Abort);
            driver.verify();
        } else {
            EXPECT_EQ(CampoValorGIA(dinheiroGIA(c.valor), c.largura, "X05", "ICMS_BC"), c.campo);
        }
    }
}

TEST_F(LFExportaGIATest, ABalanceThatStopsX10FitsABCE)
{
    RegistrosGIA gia(QDate(2024, 2, 1), QDate(2024, 2, 29), "123456789");
    gia.abce(u'N', dinheiroGIA("10000000000"), Currency());
    EXPECT_EQ(posicoes(gia.linhas()[0], 330, 344), "-01000000000000");
    EXPECT_EQ(posicoes(gia.linhas()[0], 44, 58), "001000000000000");
}

TEST_F(LFExportaGIATest, NoFileOfMoreThan9999Lines)
{
    RegistrosGIA gia(QDate(2024, 2, 1), QDate(2024, 2, 29), "123456789");
    gia.abce(u'N', Currency(), Currency());
    gia.obs();
    gia.xdc("", "", "");
    for (int i = 0; i < 9995; ++i)
        gia.cfop("X01", LinhaCFOPGIA{"01102", {}});
    EXPECT_EQ(gia.linhas().size(), 9998);
    gia.x10(QDate(2024, 3, 20), Currency());
    EXPECT_EQ(gia.linhas().last().mid(26, 4), "9999");
    driver.expectError("O arquivo GIA passaria de 9999 linhas.");
    EXPECT_THROW(gia.x10(QDate(2024, 3, 20), Currency()), Abort);
    driver.verify();
    EXPECT_EQ(gia.linhas().size(), 9999);
}

TEST_F(LFExportaGIATest, AQuestionClosedALoaderFailingOrAPeriodPastTheMonthWritesNothing)
{
    lancar({EntradaGIA, SaidaGIA});
    driver.expectQuestion("GIA para Retificação?", "");
    EXPECT_THROW(ExportarDadosGIA(contexto(), fevereiro(), Hoje), Abort);
    driver.verify();
    EXPECT_TRUE(semArquivo());

    // A series list that is no list stops the loader before any question.
    FiltroLF f = fevereiro();
    f.serie = QStringLiteral("01");
    EXPECT_THROW(ExportarDadosGIA(contexto(), f, Hoje), db::UsageError);
    driver.verify();
    EXPECT_TRUE(semArquivo());
    EXPECT_TRUE(mostrados.isEmpty());

    // Dates moved past the month after the search: refused before anything is loaded.
    f = fevereiro();
    f.dataAte = QDate(2024, 3, 31);
    driver.expectWarning("Período Inválido\rInforme mês e ano do mês de referência.");
    EXPECT_THROW(ExportarDadosGIA(contexto(), f, Hoje), Abort);
    driver.verify();
    EXPECT_TRUE(semArquivo());
    EXPECT_TRUE(mostrados.isEmpty());
}

TEST_F(LFExportaGIATest, TheDueDateIsAskedAgainUntilGiven)
{
    lancar({EntradaGIA, SaidaGIA});
    driver.expectQuestion("GIA para Retificação?", "Não")
        .expectForm("fmSelecionaData", {}, ui::ModalResult::Cancel)
        .expectForm("fmSelecionaData", {}, ui::ModalResult::Cancel)
        .expectForm("fmSelecionaData", respondeData({2024, 3, 21}))
        .expectWarning("Arquivo de exportação gerado com sucesso");
    ExportarDadosGIA(contexto(), fevereiro(), Hoje);
    driver.verify();
    EXPECT_EQ(posicoes(linhas().value(5), 41, 48), "21032024");
}

TEST_F(LFExportaGIATest, ASecondExportOfTheDayReplacesTheFirst)
{
    lancar({EntradaGIA, SaidaGIA});
    exportar("Sim");
    exportar("Não");
    EXPECT_EQ(posicoes(linhas().value(0), 15, 15), "N");
    EXPECT_EQ(QDir(QFileInfo(ArquivoGIA(Hoje)).path()).entryList(QDir::Files), QStringList{"GIA2024_03_05.TXT"});
    EXPECT_EQ(mostrados.size(), 2);
}

TEST_F(LFExportaGIATest, AFileThatCannotBeWrittenSaysSoAndLeavesNothing)
{
    lancar({EntradaGIA, SaidaGIA});
    // A folder where the file of the day would go.
    ASSERT_TRUE(QDir().mkpath(ArquivoGIA(Hoje)));
    driver.expectQuestion("GIA para Retificação?", "Não").expectForm("fmSelecionaData", respondeData({2024, 3, 20}));
    try {
        ExportarDadosGIA(contexto(), fevereiro(), Hoje);
        ADD_FAILURE() << "written";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Não foi possível gravar o arquivo " + ArquivoGIA(Hoje) + ".");
    }
    driver.verify();
    const QDir pasta = QFileInfo(ArquivoGIA(Hoje)).path();
    EXPECT_EQ(pasta.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"GIA2024_03_05.TXT"});
    EXPECT_TRUE(QFileInfo(ArquivoGIA(Hoje)).isDir());
    EXPECT_TRUE(mostrados.isEmpty());
}

TEST_F(LFExportaGIATest, WithoutAViewerSetTheFileShowsInTheTextViewer)
{
    ug::DefinirMostrarArquivo(nullptr);
    lancar({EntradaGIA, SaidaGIA});
    exportar();
    QWidget* visor = visorTexto();
    ASSERT_NE(visor, nullptr);
    const QString texto = visor->findChild<QPlainTextEdit*>("meTexto")->toPlainText();
    EXPECT_TRUE(texto.startsWith("****0800000000N012902202401234567890001ABCE")) << texto.left(60).toStdString();
    EXPECT_TRUE(texto.contains("EMPRESA EXEMPLO LTDA"));
    visor->close();
}

// Amounts of four places: each book line's ICMS is brought to the cent by
// truncation, as the registers print it (0,004 is 0,00, 10,006 is 10,00 and
// 42,455 is 42,45), each X01 and X05 line declares the sum of those cents, and
// C, D and B (in ABCE and X10) foot with those lines, where the amounts summed
// first and rounded would give C 0,01, D 52,46 and B 52,45. A denied and a
// cancelled exit, each under a CFOP of its own, reach no line and no total. The
// telephone goes in as its digits.
TEST_F(LFExportaGIATest, TotalsFootWithTheLinesAndDeniedOrCancelledDocumentsCountNowhere)
{
    lancar({MovGIA{.valor = "10", .base = "10", .icms = "0.004"},
            MovGIA{.cfop = "02102", .operacao = "201", .valor = "10", .base = "10", .icms = "0.004"},
            MovGIA{.mov = "S", .cfop = "05102", .operacao = "501", .valor = "100", .base = "100", .icms = "10.006"},
            MovGIA{.mov = "S", .cfop = "06102", .operacao = "501", .valor = "300", .base = "300", .icms = "42.455"},
            MovGIA{.mov = "S", .cfop = "06108", .operacao = "501", .valor = "629", .base = "629", .icms = "113.22",
                   .situacao = "04"},
            MovGIA{.mov = "S", .cfop = "06403", .operacao = "501", .valor = "500", .base = "500", .icms = "90",
                   .cancelado = "S"}});
    empresaGIA(*dm, {.fone = "(48) 3222-4150"});
    exportar();
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 8);
    const auto centavos = [](const QString& campo) { return campo.toLongLong(); };
    // Our own figures: the month's ICMS by movement and CFOP, each line to the
    // cent, of the documents that stand (neither cancelled nor denied).
    std::map<QString, qint64> esperado;
    db::Query q(dm->Database1);
    q.setSql("select l.TIPO_MOVIMENTO_ESC, l.CODIGO_FISCAL, "
             "cast(sum(trunc(l.VL_ICMS, 2)) * 100 as bigint) "
             "from ALFM2001 l join ALFM20NF nf on nf.FMNFCODIGO = l.FMNFCODIGO "
             "where nf.FMNFCANCELADO = 'N' and coalesce(nf.FMNFCODSITUACAO, '') <> '04' "
             "group by 1, 2");
    q.open();
    for (; !q.eof(); q.next())
        esperado[q.field(0).asString() + q.field(1).asString().mid(1)] = q.field(2).asInteger();
    EXPECT_EQ(esperado, (std::map<QString, qint64>{{"E1102", 0}, {"E2102", 0}, {"S5102", 1000}, {"S6102", 4245}}));
    std::map<QString, qint64> declarado;
    qint64 c = 0, d = 0;
    for (const QString& x : l.mid(3, 4)) {
        const QString registro = posicoes(x, 31, 33);
        const qint64 icms = centavos(posicoes(x, 67, 79));
        declarado[(registro == "X01" ? "E" : "S") + posicoes(x, 37, 40)] = icms;
        (registro == "X01" ? c : d) += icms;
    }
    EXPECT_EQ(declarado, esperado);
    EXPECT_EQ(centavos(posicoes(l[0], 44, 58)), c);
    EXPECT_EQ(centavos(posicoes(l[0], 134, 148)), c);
    EXPECT_EQ(centavos(posicoes(l[0], 149, 163)), d);
    EXPECT_EQ(centavos(posicoes(l[0], 239, 253)), d);
    EXPECT_EQ(centavos(posicoes(l[0], 330, 344)), d - c);
    EXPECT_EQ(centavos(posicoes(l[0], 345, 359)), d - c);
    EXPECT_EQ(posicoes(l[7], 31, 33), "X10");
    EXPECT_EQ(centavos(posicoes(l[7], 49, 61)), d - c);
    EXPECT_EQ(posicoes(l[2], 99, 109), "48322241500");
}

TEST_F(LFExportaGIATest, ATelephoneOfMoreThanElevenDigitsIsRefusedNamingIt)
{
    lancar({EntradaGIA, SaidaGIA});
    empresaGIA(*dm, {.fone = "+55 (48) 3222-4150"});
    driver.expectQuestion("GIA para Retificação?", "Não");
    driver.expectError("Telefone não cabe no campo do arquivo GIA: +55 (48) 3222-4150.");
    EXPECT_THROW(ExportarDadosGIA(contexto(), fevereiro(), Hoje), Abort);
    driver.verify();
    EXPECT_TRUE(semArquivo());
}
