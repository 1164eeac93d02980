// The SINTEGRA window: its file for a month of the fiscal book against a golden
// file and the national layout, the sound forms of its fields, and the quick list.
#include "FiscalFixture.h"
#include "FrameFixture.h"
#include "LayoutSintegra.h"
#include "ReadOnlyFolder.h"

#include "Controls.h"
#include "DbGrid.h"
#include "TavoCtb70.h"
#include "uLFGeraSintegra.h"
#include "uLFSintegraRegistros.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace ctb;
using namespace ctb::fiscal_books;
using ctb::test::DocumentoLivro;
using ctb::test::LinhaLivro;
using ctb::test::Parceiro;

namespace {

Currency reais(const char* v) { return *Currency::parse(v); }

QByteArray ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file's lines without their CR LF, decoded from Windows-1252.
QStringList linhasDe(const QByteArray& arquivo)
{
    QStringList out;
    for (const QByteArray& l : arquivo.split('\n'))
        if (!l.isEmpty())
            out << QString::fromLatin1(l.endsWith('\r') ? l.chopped(1) : l);
    return out;
}

// Characters `de` to `ate` of a line, 1-based as the layout counts them.
QString posicoes(const QString& linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1); }

QStringList doTipo(const QStringList& linhas, const QString& tipo)
{
    QStringList out;
    for (const QString& l : linhas)
        if (l.startsWith(tipo))
            out << l;
    return out;
}

}  // namespace

class SintegraTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        fx = std::make_unique<ctb::test::FiscalFixture>(dm->Database1);
        dm->GravarConfigEmpresa("COMPLEMENTO", QString::fromUtf8("Praça XV, sala 3"));
        dm->GravarConfigEmpresa("SINTEGRA_CONTATO", QString::fromUtf8("Maria Conceição"));
        fx->cliente(Parceiro{.codigo = "00001", .uf = "SC", .cnpj = "11.222.333/0001-81", .ie = "251.111.222"});
        fx->cliente(Parceiro{.codigo = "00002", .uf = "PR", .cnpj = "22.333.444/0001-90"});
        fx->fornecedor(Parceiro{.codigo = "00010", .uf = "SP", .cnpj = "55.666.777/0001-00", .ie = "10.123.456-7"});
    }
    void TearDown() override
    {
        if (fmLFSintegra64)
            fmLFSintegra64->Close();
        fx.reset();
        FrameTest::TearDown();
    }

    // A book document with its lines, which take its number, series, movement,
    // cancelled flag and dates.
    int documento(DocumentoLivro d, std::vector<LinhaLivro> linhas, int empresa = 1)
    {
        const int codigo = fx->documentoLivro(d);
        for (LinhaLivro l : linhas) {
            l.documento = codigo;
            l.movimento = d.operacao;
            l.cancelado = d.cancelado;
            l.numero = d.documento;
            l.serie = d.serie;
            l.filial = "01";
            l.empresa = empresa;
            l.data = d.dataDocumento;
            l.dataMovimento = d.operacao == u"S" ? d.dataDocumento : d.dataMovimento;
            fx->linhaLivro(l);
        }
        return codigo;
    }
    DocumentoLivro saida(const char* numero, const char* cliente, QDate data, Currency total)
    {
        return {.operacao = "S", .documento = numero, .emitente = cliente, .serie = "1", .modelo = "55",
                .indEmitente = "0", .dataDocumento = data, .dataMovimento = data, .total = total};
    }

    // March 2024: two exits (one of two CFOPs, one of an "E" series to a client
    // without IE), a supplier's entry, the company's own entry, a cancelled exit,
    // another company's document and one of April.
    void marco()
    {
        documento(saida("000101", "00001", {2024, 3, 5}, reais("1334.56")),
                  {{.grupo = 1, .cfop = "05102", .valor = reais("1100"), .base = reais("1000"), .icms = reais("170"),
                    .baseIpi = reais("1000"), .ipi = reais("100")},
                   {.grupo = 2, .aliquota = Currency(0), .cst = "060", .cfop = "05405", .valor = reais("234.56"),
                    .outras = reais("234.56")}});
        DocumentoLivro e = saida("000102", "00002", {2024, 3, 12}, reais("500"));
        e.serie = "E";
        e.indEmitente.clear();
        documento(e, {{.aliquota = Currency(12), .cfop = "06102", .valor = reais("500"), .base = reais("500"),
                       .icms = reais("60")}});
        documento({.operacao = "E", .documento = "004567", .emitente = "00010", .serie = "1", .modelo = "55",
                   .indEmitente = "1", .dataDocumento = {2024, 3, 6}, .dataMovimento = {2024, 3, 8},
                   .total = reais("840")},
                  {{.aliquota = Currency(12), .cfop = "02102", .valor = reais("840"), .base = reais("800"),
                    .icms = reais("96"), .baseIpi = reais("800"), .ipi = reais("40")}});
        documento({.operacao = "E", .documento = "000104", .emitente = "00010", .serie = "1", .modelo = "55",
                   .indEmitente = "0", .dataDocumento = {2024, 3, 20}, .dataMovimento = {2024, 3, 20},
                   .total = reais("50")},
                  {{.aliquota = Currency(0), .cfop = "01949", .valor = reais("50"), .outras = reais("50")}});
        DocumentoLivro cancelado = saida("000103", "00001", {2024, 3, 15}, reais("70"));
        cancelado.cancelado = "S";
        documento(cancelado, {{.valor = reais("70"), .base = reais("70"), .icms = reais("11.90")}});
        documento(saida("000999", "00001", {2024, 3, 7}, reais("90")), {{.valor = reais("90")}}, 2);
        documento(saida("000201", "00001", {2024, 4, 1}, reais("30")), {{.valor = reais("30")}});
    }

    TfmLFSintegra64& janela()
    {
        ::CriaJanelaCtb("fmLFSintegra64");
        EXPECT_TRUE(fmLFSintegra64);
        return *fmLFSintegra64;
    }
    QString caminho() const { return QDir(dm->sCaminhoSistema).filePath("SINTEGRA/SINTEGRA.TXT"); }

    // The file of the period through the window; its lines must pass the layout check.
    QByteArray gerar(QDate inicio, QDate fim, bool pe = true)
    {
        TfmLFSintegra64& w = janela();
        w.mdDataInicial->setDate(inicio);
        w.mdDataFinal->setDate(fim);
        w.ckRegPE->setChecked(pe);
        driver.expectWarning(QString::fromUtf8("Arquivo de exportação gerado com sucesso: [%1].").arg(caminho()));
        w.btnExpTXT->click();
        const QByteArray arquivo = ler(caminho());
        EXPECT_EQ(ctb::test::VerificaLayoutSintegra(arquivo), QStringList());
        return arquivo;
    }

    std::unique_ptr<ctb::test::FiscalFixture> fx;
};

TEST_F(SintegraTest, AMonthsFileIsTheGoldenFileByteForByteAndIsShown)
{
    marco();
    const QByteArray esperado = ler(CTB_SINTEGRA_GOLDEN "/sintegra_marco_2024.txt");
    ASSERT_FALSE(esperado.isEmpty());
    ASSERT_TRUE(esperado.contains("Pra\xE7" "a"));
    for (bool pe : {true, false}) {
        const QByteArray arquivo = gerar({2024, 3, 1}, {2024, 3, 31}, pe);
        EXPECT_EQ(arquivo, esperado) << "PE " << pe << "\n" << arquivo.toStdString();
        EXPECT_TRUE(linhasDe(arquivo).first().endsWith("331")) << pe;
    }
    // The file in the viewer, as the window wrote it.
    bool mostrado = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        mostrado |= w->objectName() == "fmVisualizadorTexto" && w->isVisible();
    EXPECT_TRUE(mostrado);
}

TEST_F(SintegraTest, RecordsFiftyNameTheIssuerAndKeepOnlyTheCompanysDeclaredLines)
{
    marco();
    const QStringList linhas = linhasDe(gerar({2024, 3, 1}, {2024, 3, 31}));
    struct Caso {
        const char* documento;
        const char* cfop;
        const char* emitente;
    };
    // Two CFOPs of one document are two records; the supplier's entry is a third
    // party's, the company's own entry and its exits are its own.
    const std::vector<Caso> casos = {{"000101", "5102", "P"}, {"000101", "5405", "P"}, {"000102", "6102", "P"},
                                     {"004567", "2102", "T"}, {"000104", "1949", "P"}};
    const QStringList r50 = doTipo(linhas, "50");
    ASSERT_EQ(r50.size(), int(casos.size()));
    for (const Caso& c : casos) {
        int achados = 0;
        for (const QString& l : r50)
            if (posicoes(l, 46, 51) == c.documento && posicoes(l, 52, 55) == c.cfop) {
                ++achados;
                EXPECT_EQ(posicoes(l, 56, 56), c.emitente) << c.documento;
            }
        EXPECT_EQ(achados, 1) << c.documento << " " << c.cfop;
    }
    // The cancelled exit, another company's document and April's are not declared.
    for (const char* ausente : {"000103", "000999", "000201"})
        for (const QString& l : linhas)
            EXPECT_FALSE(l.startsWith("5") && l.contains(ausente)) << ausente;
}

TEST_F(SintegraTest, FieldsTakeTheLayoutsFormsWhateverTheStoredPunctuation)
{
    // A company without IE, a street number of two digits; a client without IE
    // and a document number of three digits, with IPI.
    dm->Database1.execute("update EA set INSC_EST = null, NUMERO = '12' where CODIGO = '01'");
    dm->AtivarEmpresa(1);
    documento(saida("123", "00002", {2024, 3, 5}, reais("110")),
              {{.valor = reais("110"), .base = reais("100"), .icms = reais("17"), .baseIpi = reais("100"),
                .ipi = reais("10")}});
    const QStringList linhas = linhasDe(gerar({2024, 3, 1}, {2024, 3, 31}));
    ASSERT_EQ(linhas.size(), 5);
    struct Caso {
        int linha, de, ate;
        QString esperado;
    };
    const std::vector<Caso> casos = {
        {0, 3, 16, "34567891000184"},       {0, 17, 30, QString(14, ' ')},  {0, 98, 107, "4832224150"},
        {1, 37, 41, "00012"},               {1, 79, 86, "88010001"},        {1, 115, 126, "004832224150"},
        {2, 17, 30, "ISENTO        "},      {2, 46, 51, "000123"},          {2, 122, 125, "1700"},
        {3, 17, 30, "ISENTO        "},      {3, 44, 49, "000123"},          {4, 17, 30, QString(14, ' ')},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(posicoes(linhas[c.linha], c.de, c.ate), c.esperado) << c.linha << ":" << c.de;
}

TEST_F(SintegraTest, RecordNinetyCountsTheTypesPresentAndTheFilesLines)
{
    const QString empresa = "9034567891000184254137687     ";
    struct Caso {
        const char* nome;
        bool ipi, documento;
        QString pares;
    };
    const std::vector<Caso> casos = {
        {"sem documentos", false, false, "9900000003"},
        {"sem IPI", false, true, "50000000019900000004"},
        {"com IPI", true, true, "500000000151000000019900000005"},
    };
    int numero = 300;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QDate dia(2024, 5, 1 + numero - 300);
        if (c.documento)
            documento(saida(QByteArray::number(numero).constData(), "00001", dia, reais("10")),
                      {{.valor = reais("10"), .baseIpi = c.ipi ? reais("10") : Currency(), .ipi = c.ipi ? reais("1") : Currency()}});
        const QStringList linhas = linhasDe(gerar(dia, dia));
        EXPECT_EQ(linhas.last(), empresa + c.pares + QString(95 - c.pares.size(), ' ') + "1");
        ++numero;
    }
}

TEST_F(SintegraTest, AnAmountTheFieldCannotHoldOrAFileErrorStopsTheRunAndKeepsTheEarlierFile)
{
    marco();
    const QByteArray anterior = gerar({2024, 3, 1}, {2024, 3, 31});
    ASSERT_FALSE(anterior.isEmpty());
    struct Caso {
        const char* numero;
        Currency valor;
        const char* texto;
    };
    const std::vector<Caso> casos = {{"000777", Currency(100000000000LL), "100.000.000.000,00"},
                                     {"000778", Currency(-1), "-1,00"}};
    for (const Caso& c : casos) {
        const int codigo = documento(saida(c.numero, "00001", {2024, 3, 9}, Currency(1)), {{.valor = c.valor}});
        driver.expectError(QString::fromUtf8("Valor não cabe no registro 50 (documento %1): %2. Arquivo não gerado.")
                               .arg(c.numero, c.texto));
        janela().btnExpTXT->click();
        EXPECT_EQ(ler(caminho()), anterior) << c.numero;
        dm->Database1.execute("delete from ALFM2001 where FMNFCODIGO = :c", {{"c", codigo}});
    }
    // A folder that takes no file: the error, and the earlier file whole.
    documento(saida("000779", "00001", {2024, 3, 9}, Currency(1)), {{.valor = Currency(1)}});
    ctb::test::ReadOnlyFolder somenteLeitura(QFileInfo(caminho()).absolutePath());
    if (!somenteLeitura.holds())
        GTEST_SKIP() << "the file system lets this user write anywhere";
    driver.expectError(QString::fromUtf8("Não foi possível gravar o arquivo %1.").arg(caminho()));
    janela().btnExpTXT->click();
    EXPECT_EQ(ler(caminho()), anterior);
}

TEST_F(SintegraTest, SettingsWarnAndShowTheStatementsBeforeTheFile)
{
    marco();
    dm->GravarConfigEmpresa("PRODUTO_REPETIDO", "S");
    dm->bDetectarErroSQL = true;
    driver.expectWarning("Verificar Parâmetros - Produto Repetido: Sintegra não permite documentos com produtos repetidos.");
    driver.expectLongText("from ALFM2001 L");
    driver.expectWarning("having sum(L.BASE_CALCULO_IPI) > 0");
    const QByteArray arquivo = gerar({2024, 3, 1}, {2024, 3, 31});
    EXPECT_EQ(arquivo, ler(CTB_SINTEGRA_GOLDEN "/sintegra_marco_2024.txt"));
}

TEST_F(SintegraTest, TheQuickListFiltersTheCompanysLinesWithBoundValues)
{
    marco();
    DocumentoLivro cupom = saida("000301", "00001", {2024, 3, 11}, reais("25"));
    cupom.serie = "03";
    documento(cupom, {{.valor = reais("25")}});
    TfmLFSintegra64& w = janela();
    w.mdDataInicial->setDate(QDate(2024, 3, 1));
    w.mdDataFinal->setDate(QDate(2024, 3, 31));
    auto documentos = [&] {
        QStringList out;
        auto& q = w.quLFiscalSintegra;
        for (int i = 0; q.withRow(i, [&] { out << q.fieldByName("NUMERO_DOCUMENTO").asString(); }); ++i) {
        }
        out.sort();
        return out;
    };
    struct Caso {
        int movimento;  // Entrada, Saída, Cupom, Todos
        const char* documento;
        QStringList esperados;
    };
    const std::vector<Caso> casos = {
        {0, "", {"000104", "004567"}},
        {1, "", {"000101", "000101", "000102", "000103"}},
        {2, "", {"000301"}},
        {3, "000102", {"000102"}},
        {3, "1' or", {}},
    };
    for (const Caso& c : casos) {
        w.rgMovimento->setItemIndex(c.movimento);
        w.edDocumento->setText(c.documento);
        w.bbPesquisar->click();
        ASSERT_TRUE(w.quLFiscalSintegra.isActive()) << c.movimento;
        EXPECT_EQ(documentos(), c.esperados) << c.movimento << " " << c.documento;
    }
    EXPECT_EQ(w.quLFiscalSintegra.fieldByName("ALIQ_ICMS").displayFormat(), "0.00");

    w.edDocumento->clear();
    w.mdDataFinal->setText("32/13/24");
    driver.expectWarning("Data informada inválida.");
    w.bbPesquisar->click();
    EXPECT_FALSE(w.quLFiscalSintegra.isActive());

    // "Sair" keeps the placement and frees the window.
    w.bbSair->click();
    QApplication::processEvents();
    EXPECT_FALSE(fmLFSintegra64);
    EXPECT_FALSE(dm->ConfigMaquina().allKeys().filter("fmLFSintegra64").isEmpty());
}

TEST_F(SintegraTest, TheKeyboardReachesEveryControlInReadingOrder)
{
    marco();
    TfmLFSintegra64& w = janela();
    w.bbPesquisar->click();
    const QStringList caminho = ctb::test::tabWalk(w);
    EXPECT_EQ(caminho, (QStringList{"mdDataInicial", "mdDataFinal", "edFilial", "edDocumento", "rgMovimento0",
                                    "ckReg54e75", "ckReg74", "ckReg70", "ckRegPE", "bbPesquisar", "btnExpTXT", "bbSair",
                                    "dbgdLFiscalSintegra"}));
    EXPECT_EQ(ctb::test::notReached(w, caminho), QStringList{});
}
