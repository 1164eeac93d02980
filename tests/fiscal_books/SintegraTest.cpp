// The SINTEGRA window: its file for a month of the fiscal book against a golden
// file and the national layout, the sound forms of its fields, and the quick list.
#include "FiscalFixture.h"
#include "FrameFixture.h"
#include "LayoutSintegra.h"
#include "ReadOnlyFolder.h"
#include "TextoHostil.h"

#include "Controls.h"
#include "DbGrid.h"
#include "TavoCtb70.h"
#include "TavoEst70.h"
#include "TestDirs.h"
#include "uLFGeraSintegra.h"
#include "uLFSintegra88.h"
#include "uLFSintegraRegistros.h"

#include <QApplication>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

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
        fx->cliente(Parceiro{.codigo = "00001", .uf = "SC", .cnpj = "11.222.333/0001-81", .ie = "251.111.229"});
        fx->cliente(Parceiro{.codigo = "00002", .uf = "PR", .cnpj = "22.333.444/0001-81"});
        fx->fornecedor(Parceiro{.codigo = "00010", .uf = "SP", .cnpj = "55.666.777/0001-81", .ie = "101.234.567.006"});
    }
    void TearDown() override
    {
        ug::InstalarProvedorEstoque(nullptr);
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
    // The files of the file's folder: a run refused midway leaves no part of its file there.
    QStringList arquivosDaPasta() const { return QFileInfo(caminho()).dir().entryList(QDir::Files | QDir::Hidden); }

    // The file of the period through the window; its lines must pass the layout check.
    QByteArray gerar(QDate inicio, QDate fim, bool pe = true, bool r54e75 = true, bool r74 = true)
    {
        TfmLFSintegra64& w = janela();
        w.mdDataInicial->setDate(inicio);
        w.mdDataFinal->setDate(fim);
        w.ckRegPE->setChecked(pe);
        w.ckReg54e75->setChecked(r54e75);
        w.ckReg74->setChecked(r74);
        driver.expectWarning(QString::fromUtf8("Arquivo de exportação gerado com sucesso: [%1].").arg(caminho()));
        w.btnExpTXT->click();
        const QByteArray arquivo = ler(caminho());
        EXPECT_EQ(ctb::test::VerificaLayoutSintegra(arquivo), QStringList());
        return arquivo;
    }

    // An item of a book document, with what records 54 read.
    struct Item {
        const char* produto;
        const char* quantidade;
        const char* mercadorias;
        const char* operacao = "5102";
        const char* cst = "000";
        const char* base = "0";
        const char* aliquota = "17";
        const char* ipi = "0";
        const char* desconto = "0";
    };
    void itens(int documento, const std::vector<Item>& itens)
    {
        for (const Item& i : itens) {
            const int codigo = fx->itemLivro({.documento = documento});
            dm->Database1.execute(
                "update ALFM20IT set PRCODIGO = :p, MEITCFOP = :o, FMITCSTICMS = :cst, FMITQUANTIDADE = :q, "
                "FMITVALORMERCADORIAS = :m, FMITVALORSERVICOS = 0, FMITVALORDESCONTO = :d, FMITICMSBASE = :b, "
                "FMITICMSSTBASE = 0, FMITIPIVALOR = :ipi, FMITICMSALIQUOTA = :a where FMITCODIGO = :k",
                {{"p", i.produto}, {"o", i.operacao}, {"cst", i.cst}, {"q", reais(i.quantidade)},
                 {"m", reais(i.mercadorias)}, {"d", reais(i.desconto)}, {"b", reais(i.base)}, {"ipi", reais(i.ipi)},
                 {"a", reais(i.aliquota)}, {"k", codigo}});
        }
    }
    // The stock the test says, by product and date; none elsewhere.
    struct EstoqueFixo : ug::ProvedorEstoque {
        std::map<std::pair<QString, QDate>, Currency> quantidades;
        Currency PosicaoEstoquePassado(const QString& produto, const QDate& data) override
        {
            const auto it = quantidades.find({produto, data});
            return it == quantidades.end() ? Currency() : it->second;
        }
    };
    std::shared_ptr<EstoqueFixo> estoque = std::make_shared<EstoqueFixo>();
    // A product of the inventory's registers.
    void produto(const char* codigo, const char* grupo, const QVariant& inventario, const char* ipi = "0",
                 const char* icms = "0")
    {
        fx->produto({.codigo = codigo});
        dm->Database1.execute("update ACEC1101 set GRUPO = :g, PRINVENTARIO = :i, AIQ_IPI = :ipi, PERCENTUAL_ICMS = "
                              ":icms, CLASSIFICACAO_FISCAL = 1, DESCRICAO = :d where CODIGO = :c",
                              {{"g", grupo}, {"i", inventario.isNull() ? db::Value() : db::Value(inventario.toString())},
                               {"ipi", reais(ipi)}, {"icms", reais(icms)}, {"d", QString("Produto de teste ") + codigo},
                               {"c", codigo}});
    }
    static QString email() { return "contabil.sintegra@comercial-exemplo-floripa.com.br"; }

    // March 2024 of marco() with items, stock and inventory: a three-item document
    // followed by one of one item, two documents of one number and two series, a
    // partner both client and supplier, two products with a balance row (one in
    // stock, one not) and one in stock without a qualifying invoice; an inventory
    // product, one of a group out of the inventory and one whose flags are null.
    void marcoCompleto()
    {
        marco();
        fx->operacao({.codigo = "5102", .cfop = "05102"});
        fx->operacao({.codigo = "1102", .cfop = "01102", .tipo = "5"});
        fx->cliente({.codigo = "00050", .uf = "SC", .nome = "Comercial Ambos Ltda", .cnpj = "44.555.666/0001-81",
                     .ie = "252.333.446"});
        fx->fornecedor({.codigo = "00050", .uf = "SC", .nome = "Comercial Ambos Ltda", .cnpj = "44.555.666/0001-81",
                        .ie = "252.333.446"});
        itens(documento(saida("45", "00001", {2024, 3, 21}, reais("60")), {{.valor = reais("60")}}),
              {{"1001", "2.5", "25", "5102", "000", "25"}, {"1002", "1", "15"}, {"1003", "3", "20", "5102", "060"}});
        itens(documento(saida("52", "00002", {2024, 3, 26}, reais("5")), {{.valor = reais("5")}}), {{"1003", "1", "5"}});
        DocumentoLivro um = saida("000046", "00050", {2024, 3, 22}, reais("10"));
        itens(documento(um, {{.valor = reais("10")}}), {{"1001", "1", "10"}});
        um.serie = "2";
        itens(documento(um, {{.valor = reais("12")}}), {{"1002", "1", "12"}});
        documento({.operacao = "E", .documento = "000047", .emitente = "00050", .serie = "1", .modelo = "55",
                   .indEmitente = "1", .dataDocumento = {2024, 3, 23}, .dataMovimento = {2024, 3, 25},
                   .total = reais("30")},
                  {{.aliquota = Currency(12), .cfop = "01102", .valor = reais("30"), .base = reais("30"),
                    .icms = reais("3.60")}});

        for (auto [data, codigo] : {std::pair{QDate(2024, 3, 31), "1001"}, {QDate(2024, 3, 31), "1002"},
                                    {QDate(2024, 3, 15), "1003"}, {QDate(2024, 4, 30), "1001"}})
            dm->Database1.execute("insert into ACEC11BL (BLDATA, BLCODIGOPRODUTO) values (:d, :c)",
                                  {{"d", data}, {"c", codigo}});
        estoque->quantidades = {{{"1001", {2024, 3, 31}}, reais("2.5")}, {{"1003", {2024, 3, 15}}, reais("3")},
                                {{"1001", {2024, 4, 30}}, reais("9")}};
        ug::InstalarProvedorEstoque(estoque);
        // The cost of 1001: the latest purchase written off on or before the date.
        struct Compra {
            const char* documento;
            QDate data;
            const char* serie;
            const char* operacao;
            QVariant baixa;
            const char* custo;
        };
        const std::vector<Compra> compras = {
            {"900001", {2024, 3, 10}, "1", "1102", "S", "4"},   {"900002", {2024, 3, 1}, "1", "1102", QVariant(), "3"},
            {"900003", {2024, 3, 20}, "1", "1102", "N", "9"},   {"900004", {2024, 3, 21}, "AC", "1102", "S", "8"},
            {"900005", {2024, 3, 22}, "1", "5102", "S", "7"},   {"900006", {2024, 3, 23}, "1", "1102", "S", "0"},
            {"900007", {2024, 4, 1}, "1", "1102", "S", "6"},
        };
        for (const Compra& c : compras)
            dm->Database1.execute(
                "insert into ACEM14IT (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA, DATA, CODIGOPRODUTO, "
                "QUNATIDADEPRODUTO, MEITCMV, BAIXA) values (:d, '00010', :s, :o, '01', 1, :dt, '1001', 1, :c, :b)",
                {{"d", c.documento}, {"s", c.serie}, {"o", c.operacao}, {"dt", c.data}, {"c", reais(c.custo)},
                 {"b", c.baixa.isNull() ? db::Value() : db::Value(c.baixa.toString())}});

        dm->Database1.execute("insert into ACEC1201 (CODIGO, DESCRICAO, GRINVENTARIO) values ('003', 'Fora', 'N')");
        dm->Database1.execute("insert into ACEC1201 (CODIGO, DESCRICAO) values ('004', 'Sem marca')");
        produto("2000", "001", "S", "10", "17");
        produto("2001", "003", "S");
        produto("2002", "004", QVariant());

        dm->GravarRegistro88Sintegra(
            {.OutraEmpresa = QString("Escritorio Contabil Ilha Ltda").leftJustified(35) + "254137688     " +
                             "12345678000195" + "004832221100" + "004832221101" + "99999999999999" +
                             QString("escritorio@ilha.com.br").leftJustified(50),
             .Pessoa = QString("Joao da Silva").leftJustified(40) + QString(25, '0') + "joao@comercial.com.br",
             .Contador = QString("Ana Souza").leftJustified(50) + "12345678909SC012345O" + QString(43, '0') +
                         "ana@contabil.com.br",
             .Email = email()});
    }

    std::unique_ptr<ctb::test::FiscalFixture> fx;
};

TEST_F(SintegraTest, AMonthsFileIsTheGoldenFileByteForByteAndIsShown)
{
    marco();
    const QByteArray esperado = ler(CTB_SINTEGRA_GOLDEN "/sintegra_marco_2024.txt");
    ASSERT_FALSE(esperado.isEmpty());
    ASSERT_TRUE(esperado.contains("Pra\xE7" "a"));
    // The optional records off; "70" changes nothing.
    for (bool r70 : {true, false}) {
        janela().ckReg70->setChecked(r70);
        const QByteArray arquivo = gerar({2024, 3, 1}, {2024, 3, 31}, false, false, false);
        EXPECT_EQ(arquivo, esperado) << "70 " << r70 << "\n" << arquivo.toStdString();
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
    const QStringList linhas = linhasDe(gerar({2024, 3, 1}, {2024, 3, 31}, false, false, false));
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
        const QStringList linhas = linhasDe(gerar(dia, dia, false, false, false));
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
        EXPECT_EQ(arquivosDaPasta(), QStringList{"SINTEGRA.TXT"}) << c.numero;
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

// Every amount the fields cannot hold is named in the one refusal, with what else
// the file cannot declare, each kind on its own line: two typed lines of
// 200.000.000.000,00 and one typed without its model.
TEST_F(SintegraTest, EveryAmountTheFieldsCannotHoldIsNamedInOneRefusal)
{
    marco();
    const QByteArray anterior = gerar({2024, 3, 1}, {2024, 3, 31});
    ASSERT_FALSE(anterior.isEmpty());
    struct Digitada {
        const char* numero;
        const char* valor;
        const char* modelo;
    };
    for (const Digitada& d : {Digitada{"000881", "200000000000", "55"}, Digitada{"000882", "200000000000", "55"},
                              Digitada{"000883", "10", ""}})
        fx->linhaLivro({.cfop = "05102", .valor = reais(d.valor), .data = QDate(2024, 3, 21), .numero = d.numero,
                        .emitente = "00001", .operacao = "501", .dataMovimento = QDate(2024, 3, 21), .serie = "1",
                        .filial = "01", .colunas = {{"FMMODELO", *d.modelo ? db::Value(d.modelo) : db::Value()}}});
    driver.expectError(QString::fromUtf8(
        "Documento(s) sem modelo, campo numérico dos registros 50 e 54:\r"
        "lançado(s) no livro fiscal, 000883 série 1 de 21/03/2024: informe o modelo em \"Lançamentos do Livro "
        "Fiscal\", campo \"Modelo\".\r"
        "Valor não cabe no registro 50 (documento 000881): 200.000.000.000,00; no registro 50 (documento 000882): "
        "200.000.000.000,00. Arquivo não gerado."));
    janela().btnExpTXT->click();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(ler(caminho()), anterior);
    EXPECT_EQ(arquivosDaPasta(), QStringList{"SINTEGRA.TXT"});
}

TEST_F(SintegraTest, SettingsWarnAndShowTheStatementsBeforeTheFile)
{
    marcoCompleto();
    dm->GravarConfigEmpresa("PRODUTO_REPETIDO", "S");
    dm->bDetectarErroSQL = true;
    driver.expectWarning("Verificar Parâmetros - Produto Repetido: Sintegra não permite documentos com produtos repetidos.");
    driver.expectLongText("from ALFM2001 L");
    driver.expectLongText("from ALFM20IT I");
    driver.expectWarning("from ACEC11BL B");
    driver.expectWarning("from ACEM14IT I");
    driver.expectLongText("from ACEC1101 P");
    driver.expectWarning("as SITUACAO");
    const QByteArray arquivo = gerar({2024, 3, 1}, {2024, 3, 31});
    EXPECT_EQ(arquivo, ler(CTB_SINTEGRA_GOLDEN "/sintegra_marco_2024_todos.txt"));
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
                                    "ckReg54e75", "ckReg74", "ckReg70", "ckRegPE", "btnRegistro88", "bbPesquisar",
                                    "btnExpTXT", "bbSair", "dbgdLFiscalSintegra"}));
    EXPECT_EQ(ctb::test::notReached(w, caminho), QStringList{});
}

TEST_F(SintegraTest, ACompleteMonthIsTheGoldenFileWithEveryOptionAndWithNone)
{
    marcoCompleto();
    struct Caso {
        bool opcoes;
        const char* golden;
    };
    for (const Caso& c : {Caso{true, "/sintegra_marco_2024_todos.txt"}, Caso{false, "/sintegra_marco_2024_nenhum.txt"}}) {
        const QByteArray esperado = ler(QString(CTB_SINTEGRA_GOLDEN) + c.golden);
        ASSERT_FALSE(esperado.isEmpty()) << c.golden;
        const QByteArray arquivo = gerar({2024, 3, 1}, {2024, 3, 31}, c.opcoes, c.opcoes, c.opcoes);
        EXPECT_EQ(arquivo, esperado) << c.golden << "\n" << arquivo.toStdString();
        // "PE" or not, record 10 declares the same structure.
        EXPECT_TRUE(linhasDe(arquivo).first().endsWith("331")) << c.golden;
    }
}

TEST_F(SintegraTest, RecordsFiftyFourNumberTheItemsByTheDocumentNumberAlone)
{
    marcoCompleto();
    const QStringList r54 = doTipo(linhasDe(gerar({2024, 3, 1}, {2024, 3, 31})), "54");
    struct Caso {
        const char *numero, *serie, *cfop, *cst, *item, *produto, *quantidade, *valor, *base;
    };
    // Two documents of one number share the numbering; "45" is written "000045".
    const std::vector<Caso> casos = {
        {"000046", "1  ", "5102", "000", "001", "1001", "00000001000", "000000001000", "000000000000"},
        {"000046", "2  ", "5102", "000", "002", "1002", "00000001000", "000000001200", "000000000000"},
        {"000045", "1  ", "5102", "000", "001", "1001", "00000002500", "000000002500", "000000002500"},
        {"000045", "1  ", "5102", "000", "002", "1002", "00000001000", "000000001500", "000000000000"},
        {"000045", "1  ", "5102", "060", "003", "1003", "00000003000", "000000002000", "000000000000"},
        {"000052", "1  ", "5102", "000", "001", "1003", "00000001000", "000000000500", "000000000000"},
    };
    ASSERT_EQ(r54.size(), int(casos.size()));
    for (int i = 0; i < r54.size(); ++i) {
        const Caso& c = casos[i];
        const QString& l = r54[i];
        EXPECT_EQ(posicoes(l, 19, 21), c.serie) << i;
        EXPECT_EQ(posicoes(l, 22, 27), c.numero) << i;
        EXPECT_EQ(posicoes(l, 28, 31), c.cfop) << i;
        EXPECT_EQ(posicoes(l, 32, 34), c.cst) << i;
        EXPECT_EQ(posicoes(l, 35, 37), c.item) << i;
        EXPECT_EQ(posicoes(l, 38, 51), QString(c.produto).leftJustified(14)) << i;
        EXPECT_EQ(posicoes(l, 52, 62), c.quantidade) << i;
        EXPECT_EQ(posicoes(l, 63, 74), c.valor) << i;
        EXPECT_EQ(posicoes(l, 87, 98), c.base) << i;
        EXPECT_EQ(posicoes(l, 123, 126), "1700") << i;
    }
}

TEST_F(SintegraTest, RecordsSeventyFourValueTheStockAtTheLatestCostAndSeventyFiveDescribeTheProductsTheyAndFiftyFourName)
{
    marcoCompleto();
    // A product of the documents whose own flag takes it out of the inventory.
    dm->Database1.execute("update ACEC1101 set PRINVENTARIO = 'N' where CODIGO = '1002'");
    const QStringList linhas = linhasDe(gerar({2024, 3, 1}, {2024, 3, 31}));
    // 1002 has no stock on its date; 1003 has no qualifying purchase; April's row is out.
    const QStringList r74 = doTipo(linhas, "74");
    ASSERT_EQ(r74.size(), 2);
    struct Caso74 {
        const char *data, *produto, *quantidade, *valor;
    };
    const std::vector<Caso74> casos74 = {{"20240315", "1003", "0000000003000", "0000000000000"},
                                         {"20240331", "1001", "0000000002500", "0000000001000"}};
    for (int i = 0; i < 2; ++i) {
        const Caso74& c = casos74[i];
        EXPECT_EQ(posicoes(r74[i], 3, 10), c.data);
        EXPECT_EQ(posicoes(r74[i], 11, 24), QString(c.produto).leftJustified(14));
        EXPECT_EQ(posicoes(r74[i], 25, 37), c.quantidade);
        EXPECT_EQ(posicoes(r74[i], 38, 50), c.valor);
        EXPECT_EQ(posicoes(r74[i], 51, 65), "100000000000000");
        EXPECT_EQ(posicoes(r74[i], 66, 126), QString(61, ' '));
    }
    // The products records 54 and 74 name, whatever their inventory flags; the
    // inventory's products that nothing names are left out.
    const QStringList r75 = doTipo(linhas, "75");
    QStringList produtos;
    for (const QString& l : r75)
        produtos << posicoes(l, 19, 32).trimmed();
    EXPECT_EQ(produtos, (QStringList{"1001", "1002", "1003"}));
    ASSERT_EQ(r75.size(), 3);
    const QString descricao =
        scalar("select DESCRICAO from ACEC1101 where CODIGO = '1001'").asString().trimmed().left(53);
    EXPECT_EQ(posicoes(r75[0], 3, 18), "2024030120240331");
    EXPECT_EQ(posicoes(r75[0], 41, 93), descricao.leftJustified(53));
}

// Documents of the models records 50 and 70 do not take, left out whatever the
// case they were typed in: an ECF coupon with its items and lines typed in the book
// of an NFC-e, a consumer's invoice (02), a CF-e (59) and a model without a code in
// the layout (8B), all of a consumer who bought nothing else, give no record 50,
// 51, 54 or 70, no partner nor amount in the records 88, and one message with
// their count, models and why before the success.
TEST_F(SintegraTest, DocumentsOfModelsTheFileDoesNotTakeAreLeftOutAndSaidSo)
{
    marcoCompleto();
    const QStringList semCupons = linhasDe(gerar({2024, 3, 1}, {2024, 3, 31}));
    fx->cliente({.codigo = "00060", .uf = "SC", .nome = "Consumidor", .cnpj = "66.777.888/0001-81"});
    DocumentoLivro cupom = saida("000401", "00060", {2024, 3, 14}, reais("45"));
    cupom.serie = "03";
    cupom.modelo = "2d";  // as typed: a model is a code whatever its case
    itens(documento(cupom, {{.valor = reais("45"), .base = reais("45"), .icms = reais("7.65"), .baseIpi = reais("45"),
                             .ipi = reais("4.50")}}),
          {{"1001", "1", "45"}});
    for (const auto& [numero, modelo] : {std::pair{"000402", "65"}, {"000403", "02"}, {"000404", "59"}, {"000405", "8b"}})
        fx->linhaLivro({.valor = reais("30"), .data = QDate(2024, 3, 18), .numero = numero, .emitente = "00060",
                        .dataMovimento = QDate(2024, 3, 18), .serie = "1", .filial = "01",
                        .colunas = {{"FMMODELO", modelo}}});
    driver.expectWarning(QString::fromUtf8(
        "5 documento(s) do período, de modelo(s) 02, 2D, 59, 65, 8B, não estão no arquivo: cupons fiscais (2B, 2C, 2D, "
        "2E) são declarados nos registros 60 e notas fiscais de venda a consumidor (02) e NFC-e (65) nos registros 61, "
        "que este arquivo não gera; o CF-e (59) não tem registro no leiaute; o leiaute não tem código nos registros 50 "
        "e 70 para o(s) modelo(s) 8B."));
    // The file is the one without them, byte for byte.
    EXPECT_EQ(linhasDe(gerar({2024, 3, 1}, {2024, 3, 31})), semCupons);
}

// With "54 e 75" unticked and "74" ticked, the products of the records 74 still
// get their records 75, and a missing one names "74" as the box to untick.
TEST_F(SintegraTest, TheProductsOfRecordsSeventyFourHaveTheirSeventyFiveWithoutFiftyFour)
{
    marcoCompleto();
    const QStringList linhas = linhasDe(gerar({2024, 3, 1}, {2024, 3, 31}, false, false, true));
    EXPECT_TRUE(doTipo(linhas, "54").isEmpty());
    QStringList de74, de75;
    for (const QString& l : doTipo(linhas, "74"))
        de74 << posicoes(l, 11, 24).trimmed();
    for (const QString& l : doTipo(linhas, "75"))
        de75 << posicoes(l, 19, 32).trimmed();
    de74.sort();
    EXPECT_EQ(de74, (QStringList{"1001", "1003"}));
    EXPECT_EQ(de75, de74);
    EXPECT_TRUE(linhas.last().contains("7400000002" "7500000002"));

    dm->Database1.execute("update ACEC1101 set CODIGO = 'X1003' where CODIGO = '1003'");
    const QByteArray anterior = ler(caminho());
    driver.expectError("Produto(s) 1003 dos registros 54 ou 74 não cadastrado(s): sem o cadastro não há registro 75. "
                       "Cadastre-o(s) de novo ou desmarque \"74\". Arquivo não gerado.");
    janela().btnExpTXT->click();
    EXPECT_EQ(ler(caminho()), anterior);
}

TEST_F(SintegraTest, RecordsEightyEightAreNumberedWithoutGapsAndLaidOutAtTheRecordsWidth)
{
    marcoCompleto();
    const QStringList r88 = doTipo(linhasDe(gerar({2024, 3, 1}, {2024, 3, 31})), "88");
    for (int i = 0; i < r88.size(); ++i)
        EXPECT_EQ(posicoes(r88[i], 3, 11), QString::number(i + 1).rightJustified(9, '0')) << i;
    QStringList tipos;
    for (const QString& l : r88)
        tipos << posicoes(l, 12, 15);
    // Header, four settings lines of two each, four partners, balance, closing.
    EXPECT_EQ(tipos, (QStringList{"1000", "1010", "1010", "1010", "1010", "1020", "1020", "1030", "1030", "1040",
                                  "1040", "1040", "1040", "1500", "2000"}));
    ASSERT_EQ(r88.size(), 15);
    EXPECT_EQ(r88[0], "88000000001" "1000" "202403NSN" + QString(102, ' '));
    EXPECT_EQ(r88[2], "88000000003" "1010" + email().right(40) + QString(71, ' '));
    // The company's IE and telephones from their digits, as records 10 and 11 write them.
    EXPECT_EQ(posicoes(r88[1], 51, 126), "254137687     " "34567891000184" "004832224150" "004832224150" +
                                             QString(14, '0') + email().left(10));
    // The other company's 14-digit field is zeros whatever the setting holds.
    EXPECT_EQ(posicoes(r88[3], 16 + 87, 15 + 101), QString(14, '0'));
    // The partner both client and supplier, once, as "3".
    QStringList situacoes;
    for (int i = 9; i < 13; ++i)
        situacoes << posicoes(r88[i], 16, 29) + posicoes(r88[i], 97, 97);
    EXPECT_EQ(situacoes, (QStringList{"112223330001811", "223334440001811", "445556660001813", "556667770001812"}));
    EXPECT_EQ(r88[13], "88000000014" "1500" "20240201" "000000" "0000000100156" + QString(84, ' '));
    EXPECT_EQ(r88[14], "88000000015" "2000" "10000300000000000000000000000000" + QString(79, ' '));
}

TEST_F(SintegraTest, RecordNinetyPairsTheTypesWrittenAndNoneForAnOptionThatWroteNothing)
{
    marcoCompleto();
    const QString empresa = "9034567891000184254137687     ";
    struct Caso {
        const char* nome;
        bool opcoes;
        bool estoque;
        QString pares;
    };
    const std::vector<Caso> casos = {
        {"todos", true, true,
         "5000000010" "5100000002" "5400000006" "7400000002" "7500000003" "8800000015" "9900000041"},
        {"nenhum", false, true, "5000000010" "5100000002" "9900000015"},
        {"74 sem estoque", true, false, "5000000010" "5100000002" "5400000006" "7500000003" "8800000015" "9900000039"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (!c.estoque)
            estoque->quantidades.clear();
        const QStringList linhas = linhasDe(gerar({2024, 3, 1}, {2024, 3, 31}, c.opcoes, c.opcoes, c.opcoes));
        EXPECT_EQ(linhas.last(), empresa + c.pares + QString(95 - c.pares.size(), ' ') + "1");
        EXPECT_EQ(linhas.size(), c.pares.right(8).toInt());
    }
}

TEST_F(SintegraTest, TheBalanceOfTheRecordsEightyEightIsNeverNegative)
{
    // Only an entry in May: exits below entries, refused with no file; a month
    // without documents balances at zero.
    documento({.operacao = "E", .documento = "000500", .emitente = "00010", .serie = "1", .modelo = "55",
               .indEmitente = "1", .dataDocumento = {2024, 5, 6}, .dataMovimento = {2024, 5, 8},
               .total = reais("1234.56")},
              {{.valor = reais("1234.56")}});
    ASSERT_FALSE(QFile::exists(caminho()));
    TfmLFSintegra64& w = janela();
    w.mdDataInicial->setDate(QDate(2024, 5, 1));
    w.mdDataFinal->setDate(QDate(2024, 5, 31));
    driver.expectError(QString::fromUtf8("Saldo do registro 88 negativo: -1.234,56 (as saídas do período são menores "
                                         "que as entradas). Desmarque \"PE\" para gerar o arquivo sem os registros 88. "
                                         "Arquivo não gerado."));
    w.btnExpTXT->click();
    EXPECT_FALSE(QFile::exists(caminho()));
    EXPECT_EQ(arquivosDaPasta(), QStringList());

    const QStringList r88 = doTipo(linhasDe(gerar({2024, 6, 1}, {2024, 6, 30})), "88");
    ASSERT_EQ(r88.size(), 11);
    EXPECT_EQ(r88[9], "88000000010" "1500" "20240501" "000000" + QString(13, '0') + QString(84, ' '));
}

TEST_F(SintegraTest, AnItemOrProductTheFieldsCannotHoldStopsTheRunNamingIt)
{
    marcoCompleto();
    struct Caso {
        const char* nome;
        const char *sql, *desfazer;
        QString mensagem;
    };
    const std::vector<Caso> casos = {
        {"54", "update ALFM20IT set FMITQUANTIDADE = -1 where PRCODIGO = '1002' and FMITVALORMERCADORIAS = 15",
         "update ALFM20IT set FMITQUANTIDADE = 1 where PRCODIGO = '1002' and FMITVALORMERCADORIAS = 15",
         "Valor não cabe no registro 54 (documento 45): -1,00. Arquivo não gerado."},
        {"74", "insert into ACEM14IT (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA, DATA, CODIGOPRODUTO, "
               "MEITCMV, BAIXA) values ('900100', '00010', '1', '1102', '01', 1, '2024-03-30', '1001', "
               "100000000000, 'S')",
         "delete from ACEM14IT where DOCUMENTO = '900100'",
         "Valor não cabe no registro 74 (produto 1001): 250.000.000.000,00. Arquivo não gerado."},
        // Items without a product code in two documents: both named at once.
        {"54 without product",
         "update ALFM20IT set PRCODIGO = null where (PRCODIGO = '1002' and FMITVALORMERCADORIAS = 15) or "
         "(PRCODIGO = '1003' and FMITVALORMERCADORIAS = 5)",
         "update ALFM20IT set PRCODIGO = case when FMITVALORMERCADORIAS = 15 then '1002' else '1003' end "
         "where PRCODIGO is null",
         "Item(ns) 002 do documento 000045, 001 do documento 000052 sem código de produto: sem ele não há registros "
         "54 e 75. Informe o produto do(s) item(ns) e converta o(s) documento(s) de novo, ou desmarque \"54 e 75\". "
         "Arquivo não gerado."},
        // Products the items and the stock name that the register no longer
        // holds: every one named, with the boxes that leave them out.
        {"54's and 74's products not registered",
         "update ACEC1101 set CODIGO = 'X' || CODIGO where CODIGO in ('1002', '1003')",
         "update ACEC1101 set CODIGO = substring(CODIGO from 2) where CODIGO in ('X1002', 'X1003')",
         "Produto(s) 1002, 1003 dos registros 54 ou 74 não cadastrado(s): sem o cadastro não há registro 75. "
         "Cadastre-o(s) de novo ou desmarque \"54 e 75\" e \"74\". Arquivo não gerado."},
        // Refusals of two kinds: one message.
        {"an item without product and a product not registered",
         "execute block as begin update ALFM20IT set PRCODIGO = null where PRCODIGO = '1003' and "
         "FMITVALORMERCADORIAS = 5; update ACEC1101 set CODIGO = 'X1002' where CODIGO = '1002'; end",
         "execute block as begin update ALFM20IT set PRCODIGO = '1003' where PRCODIGO is null; "
         "update ACEC1101 set CODIGO = '1002' where CODIGO = 'X1002'; end",
         "Item(ns) 001 do documento 000052 sem código de produto: sem ele não há registros 54 e 75. Informe o produto "
         "do(s) item(ns) e converta o(s) documento(s) de novo, ou desmarque \"54 e 75\".\rProduto(s) 1002 dos "
         "registros 54 ou 74 não cadastrado(s): sem o cadastro não há registro 75. Cadastre-o(s) de novo ou desmarque "
         "\"54 e 75\". Arquivo não gerado."},
        // A numeric field the book gives no number for: the file is refused, never
        // written with text there, each field of a document named once. (An item
        // whose operation is not registered is declared under its own CFOP.)
        {"54 of items without a CFOP of their own whose operation is not registered",
         "update ALFM20IT set MEITCFOP = '7777', FMITCFOP = null where FMITVALORMERCADORIAS in (25, 15)",
         "update ALFM20IT set MEITCFOP = '5102', FMITCFOP = '05102' where MEITCFOP = '7777'",
         "Campo(s) numérico(s) sem número, que o leiaute não aceita: CFOP \"    \" do registro 54 (documento 45). "
         "Corrija-o(s) no documento de origem ou no livro fiscal. Arquivo não gerado."},
        {"75", "update ACEC1101 set AIQ_IPI = 1000 where CODIGO = '1001'",
         "update ACEC1101 set AIQ_IPI = 0 where CODIGO = '1001'",
         "Valor não cabe no registro 75 (produto 1001): 1.000,00. Arquivo não gerado."},
    };
    const QByteArray anterior = gerar({2024, 3, 1}, {2024, 3, 31});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dm->Database1.execute(c.sql);
        driver.expectError(c.mensagem);
        janela().btnExpTXT->click();
        EXPECT_EQ(ler(caminho()), anterior);
        EXPECT_EQ(arquivosDaPasta(), QStringList{"SINTEGRA.TXT"});
        dm->Database1.execute(c.desfazer);
    }
}

TEST_F(SintegraTest, TheRecordsEightyEightDialogTakesAnyTextCutToItsWidthAndAsksBeforeLosingIt)
{
    TfmLFSintegra64& w = janela();
    // The button sits beside "PE", in the window's Tab order.
    EXPECT_EQ(w.ckRegPE->nextInFocusChain(), w.btnRegistro88);
    struct Campo {
        ui::Edit* TfmLFSintegra88::*edit;
        int largura;
        QString ug::TdmGlobal::DadosRegistro88::*valor;
    };
    const std::vector<Campo> campos = {
        {&TfmLFSintegra88::edOutraEmpresa, 151, &ug::TdmGlobal::DadosRegistro88::OutraEmpresa},
        {&TfmLFSintegra88::edPessoa, 113, &ug::TdmGlobal::DadosRegistro88::Pessoa},
        {&TfmLFSintegra88::edContador, 163, &ug::TdmGlobal::DadosRegistro88::Contador},
        {&TfmLFSintegra88::edEmail, 50, &ug::TdmGlobal::DadosRegistro88::Email},
    };
    driver.expectForm("fmLFSintegra88", [&](ui::Form& f) {
        auto& d = static_cast<TfmLFSintegra88&>(f);
        EXPECT_EQ(d.caption(), "Dados do Registro 88");
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        // Tab walks every control in reading order.
        const QStringList ordem = ctb::test::tabWalk(d);
        EXPECT_EQ(ordem, (QStringList{"edOutraEmpresa", "edPessoa", "edContador", "edEmail", "bbGravar", "bbCancelar"}));
        EXPECT_EQ(ctb::test::notReached(d, ordem), QStringList{});
        // Typed past its width, each field keeps its first characters: nothing refused.
        for (const Campo& c : campos) {
            ui::Edit* e = d.*c.edit;
            e->setFocus();
            QTest::keyClicks(e, QString(c.largura, 'a') + "bcdefghij");
            EXPECT_EQ(e->text(), QString(c.largura, 'a')) << e->objectName().toStdString();
        }
        QDir().mkpath(CTB_SCREENSHOT_DIR);
        EXPECT_TRUE(d.grab().save(QString(CTB_SCREENSHOT_DIR) + "/sintegra_registro88.png"));
        d.bbGravar->click();
    });
    w.btnRegistro88->click();
    const auto gravados = dm->Registro88Sintegra();
    for (const Campo& c : campos)
        EXPECT_EQ(gravados.*c.valor, QString(c.largura, 'a'));

    // Esc with a change asks: "Cancelar" stays, "Não" leaves the setting as it was.
    driver.expectForm("fmLFSintegra88", [&](ui::Form& f) {
        auto& d = static_cast<TfmLFSintegra88&>(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.edEmail->setFocus();
        d.edEmail->setText("novo@empresa.com.br");
        for (const char* resposta : {"Cancelar", "Não"}) {
            driver.expectQuestion(QString::fromUtf8("Gravar as alterações dos dados do registro 88?"),
                                  QString::fromUtf8(resposta));
            QTest::keyClick(d.windowHandle(), Qt::Key_Escape);
            if (QString::fromUtf8(resposta) == "Cancelar") {
                EXPECT_TRUE(d.isVisible());
            }
        }
    });
    w.btnRegistro88->click();
    EXPECT_EQ(dm->Registro88Sintegra().Email, QString(50, 'a'));
    // "Sim" keeps the change.
    driver.expectForm("fmLFSintegra88", [&](ui::Form& f) {
        auto& d = static_cast<TfmLFSintegra88&>(f);
        d.edEmail->setText("novo@empresa.com.br");
        driver.expectQuestion(QString::fromUtf8("Gravar as alterações dos dados do registro 88?"), "Sim");
        d.bbCancelar->click();
    });
    w.btnRegistro88->click();
    EXPECT_EQ(dm->Registro88Sintegra().Email, "novo@empresa.com.br");
}

// A text holding line breaks, tabs, a quote, separators and what people paste
// (look-alikes, a decomposed accent, an emoji, CJK) in every text the file
// carries (the company's name, city, address, district, complement and
// contact, the partners' names, the products' descriptions and units, the texts
// of the records 88) leaves the file its records: the same records as with
// plain texts, each one line of the record's width in bytes, the texts as the
// code page holds them.
TEST_F(SintegraTest, TextsHoldingLineBreaksLeaveEveryRecordOneLineOfItsWidth)
{
    marcoCompleto();
    // Each line as its record type and width.
    auto registros = [&] {
        QStringList out;
        for (const QString& l : linhasDe(gerar({2024, 3, 1}, {2024, 3, 31})))
            out << l.left(2) + u':' + QString::number(l.size());
        return out;
    };
    const QStringList simples = registros();
    ASSERT_GT(simples.size(), 10);
    EXPECT_EQ(simples.filter(":126").size(), simples.size());

    for (const char* chave : {"COMPLEMENTO", "SINTEGRA_CONTATO"})
        dm->GravarConfigEmpresa(QString::fromLatin1(chave), ctb::test::kTextoHostil);
    ctb::test::GravarTextoHostil(dm->Database1, {{"EA", "NOME", "1 = 1"},
                                                 {"EA", "CIDADE", "1 = 1"},
                                                 {"EA", "ENDERECO", "1 = 1"},
                                                 {"AUGC01PA", "PAEMPBAIRRO", "1 = 1"},
                                                 {"AUGC0301", "NOME", "1 = 1"},
                                                 {"AUGC0501", "FNOME", "1 = 1"},
                                                 {"ACEC1101", "DESCRICAO", "1 = 1"},
                                                 {"ACEC1101", "UNIDADE_MEDIDA", "1 = 1"}});
    ug::TdmGlobal::DadosRegistro88 r88 = dm->Registro88Sintegra();
    for (QString* texto : {&r88.OutraEmpresa, &r88.Pessoa, &r88.Contador, &r88.Email})
        texto->replace(0, ctb::test::kTextoHostil.size(), ctb::test::kTextoHostil);
    dm->GravarRegistro88Sintegra(r88);
    dm->IBTransaction1().commitRetaining();
    dm->AtivarEmpresa(1);
    EXPECT_EQ(registros(), simples);
    // The texts read back by their positions, as the file holds them: a byte a
    // character, "?" for what the code page lacks, the fields after them in place.
    const QStringList linhas = linhasDe(gerar({2024, 3, 1}, {2024, 3, 31}));
    const QString hostil = QString::fromLatin1(ctb::test::kHostilComBrancos);
    const QString r10 = doTipo(linhas, "10").value(0), r11 = doTipo(linhas, "11").value(0);
    EXPECT_EQ(posicoes(r10, 31, 65), hostil.leftJustified(35));
    EXPECT_EQ(posicoes(r10, 66, 95), hostil.left(30));
    EXPECT_EQ(posicoes(r10, 108, 126), "2024030120240331331");
    EXPECT_EQ(posicoes(r11, 3, 36), hostil.left(34));
    EXPECT_EQ(r10.size(), 126);
    EXPECT_EQ(r11.size(), 126);
}
