// A month of invoices converted through the conversion window in each mode
// (item-level, classic, per-CFOP) and a month of transport documents, then the
// SINTEGRA file through its window: every document of the book declared once,
// read back record by record against the book's own rows, and the layout check.
#include "ArquivoSintegraFixture.h"

#include "uLFMov.h"
#include "uLFMovIt.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <set>

using namespace ctb;
using namespace ctb::fiscal_conversion;
using namespace ctb::test;

namespace {

class SintegraConversaoTest : public ArquivoSintegraTest {
protected:
    // March 2024: an exit at two rates with IPI, an interstate exit, a supplier's
    // entry, an exit and an entry of the partner both client and supplier, a
    // transport invoice (model 57), an invoice of services only, a cancelled exit,
    // an exit under two CFOPs with IPI, an invoice of goods and services with IPI,
    // an ECF coupon (2D) and an NFC-e (65).
    void marco()
    {
        auto modelo = [](const char* m, Colunas c = {}) {
            c.emplace_back("MEMODELO", m);
            return c;
        };
        nota({.documento = "000101", .cliente = "00001", .total = v("1210"),
              .itens = {item("1001", "600", "17", "60"), item("1002", "500", "12", "50")}},
             modelo("55", {{"TOTAL_PRODUTOS", v("1100")}, {"BCI", v("1100")}, {"TOTAL_ICMS", v("162")},
                           {"TOTAL_IPI", v("110")}, {"RBCIIPI", v("1100")}}));
        nota({.documento = "000102", .cliente = "00002", .operacao = "502", .total = v("300"),
              .itens = {item("1003", "300", "12")}},
             modelo("55", {{"BCI", v("300")}, {"TOTAL_ICMS", v("36")}}));
        nota({.documento = "004567", .cliente = "00010", .operacao = "101", .entradaSaida = "E", .total = v("840"),
              .itens = {item("1001", "840", "12")}},
             modelo("55", {{"BCI", v("840")}, {"TOTAL_ICMS", v("100.80")}}));
        nota({.documento = "000105", .cliente = "00050", .data = QDate(2024, 3, 22), .dataSaida = QDate(2024, 3, 22),
              .total = v("50"), .itens = {item("1003", "50", "17")}},
             modelo("55", {{"BCI", v("50")}, {"TOTAL_ICMS", v("8.50")}}));
        nota({.documento = "000106", .cliente = "00050", .operacao = "101", .data = QDate(2024, 3, 23),
              .dataSaida = QDate(2024, 3, 23), .entradaSaida = "E", .total = v("30"),
              .itens = {item("1002", "30", "17")}},
             modelo("55", {{"BCI", v("30")}, {"TOTAL_ICMS", v("5.10")}}));
        nota({.documento = "000107", .cliente = "00001", .total = v("80"), .itens = {item("1001", "80", "12")}},
             modelo("57", {{"BCI", v("80")}, {"TOTAL_ICMS", v("9.60")}}));
        nota({.documento = "000103", .cliente = "00001", .operacao = "505", .total = v("200"),
              .itens = {ItemNota{.produto = "S001", .total = v("200"),
                                 .colunas = {{"MEITVALORBRUTOSERVICO", v("200")}, {"ISSQN_ITEM", v("5")}}}}},
             modelo("55", {{"TOTAL_PRODUTOS", Currency()}, {"MEVALORSERVICO", v("200")}, {"METOTALISSQN", v("10")}}));
        nota({.documento = "000104", .cliente = "00001", .operacaoP = "CA", .total = v("100"),
              .itens = {item("1001", "100", "17")}},
             modelo("55", {{"BCI", v("100")}, {"TOTAL_ICMS", v("17")}}));
        ItemNota sob5101 = item("1001", "500", "17", "50");
        sob5101.operacao = "503";
        nota({.documento = "000108", .cliente = "00001", .total = v("1210"),
              .itens = {sob5101, item("1002", "600", "17", "60")}},
             modelo("55", {{"TOTAL_PRODUTOS", v("1100")}, {"BCI", v("1100")}, {"TOTAL_ICMS", v("187")},
                           {"TOTAL_IPI", v("110")}, {"RBCIIPI", v("1100")}}));
        nota({.documento = "000109", .cliente = "00001", .total = v("860"),
              .itens = {item("1003", "600", "17", "60"),
                        ItemNota{.produto = "S001", .operacao = "505", .total = v("200"),
                                 .colunas = {{"MEITVALORBRUTOSERVICO", v("200")}, {"ISSQN_ITEM", v("5")}}}}},
             modelo("55", {{"TOTAL_PRODUTOS", v("600")}, {"BCI", v("600")}, {"TOTAL_ICMS", v("102")},
                           {"TOTAL_IPI", v("60")}, {"RBCIIPI", v("600")}, {"MEVALORSERVICO", v("200")},
                           {"METOTALISSQN", v("10")}}));
        nota({.documento = "000110", .cliente = "00001", .serie = "03", .total = v("40"),
              .itens = {item("1001", "40", "17")}},
             modelo("2D", {{"BCI", v("40")}, {"TOTAL_ICMS", v("6.80")}}));
        nota({.documento = "000111", .cliente = "00001", .total = v("25"), .itens = {item("1002", "25", "17")}},
             modelo("65", {{"BCI", v("25")}, {"TOTAL_ICMS", v("4.25")}}));
    }
    // What the month's file says of its coupon and its NFC-e, in every mode.
    static QString cupons()
    {
        return "2 documento(s) do período, de modelo(s) 2D, 65, não estão no arquivo: " + Registros60e61 + ".";
    }
    static inline const QString Registros60e61 =
        "cupons fiscais (2B, 2C, 2D, 2E) são declarados nos registros 60 e notas fiscais de venda a consumidor (02) "
        "e NFC-e (65) nos registros 61, que este arquivo não gera";

    // The month converted in `modo` ("O" item-level, blank classic, "S" per
    // CFOP), and its file read back against the book.
    void todosOsDocumentosUmaVez(const QString& modo);
};

void SintegraConversaoTest::todosOsDocumentosUmaVez(const QString& modo)
{
    const bool porItem = modo == "O";
    marco();
    converterNoModo(modo);
    QStringList avisos;
    if (!porItem)
        avisos << "7" + SemItens;
    const QStringList linhas = gerar(avisos << cupons());

    // Records 50: one per document, CFOP and rate, the book's sums.
    const QStringList r50 = doTipo(linhas, "50");
    EXPECT_EQ(arquivo(r50, 46, 52, {{122, 125}, {57, 69}, {70, 82}, {83, 95}, {96, 108}, {109, 121}}),
              livro(", L.ALIQ_ICMS", {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS"}, false));
    // Every goods document once; the services, the cancelled exit, the transport
    // invoice, the coupon and the NFC-e are not records 50.
    std::set<QString> documentos;
    for (const QString& l : r50)
        documentos.insert(posicoes(l, 46, 51));
    EXPECT_EQ(documentos,
              (std::set<QString>{"000101", "000102", "000105", "000106", "000108", "000109", "004567"}));
    for (const auto& [tipo, numero] : {std::pair{"50", 46}, {"51", 44}, {"54", 22}})
        for (const QString& l : doTipo(linhas, tipo))
            EXPECT_FALSE(QStringList({"000110", "000111"}).contains(posicoes(l, numero, numero + 5))) << l.toStdString();
    // The exit at two rates: two records 50 where the book has a line per rate,
    // and one record 51 for its one CFOP.
    auto doDocumento = [&](const QString& tipo) {
        int n = 0;
        for (const QString& l : doTipo(linhas, tipo))
            n += l.contains("0001015102");
        return n;
    };
    EXPECT_EQ(doDocumento("50"), porItem ? 2 : 1);
    EXPECT_EQ(doDocumento("51"), 1);
    // The services are in the book, as a line of kind "ISS", and not in the file.
    EXPECT_GT(contar("select count(*) from ALFM2001 where NUMERO_DOCUMENTO = '000103' and AUX1 = 'ISS'"), 0);

    // Records 51: one per document and CFOP with an IPI base, each with its CFOP's
    // part of the document (the accounting value of its goods lines, as its records
    // 50 have it) and the book's IPI sums.
    EXPECT_EQ(arquivo(doTipo(linhas, "51"), 44, 50, {{54, 66}, {67, 79}, {80, 92}, {93, 105}}),
              livro(QString(), {"VALOR_CONTABIL", "VALOR_IPI", "ISENTO_IPI", "OUTRAS_IPI"}, false,
                    " having sum(L.BASE_CALCULO_IPI) > 0"));
    // So a document's records 51 add up to its total once: the exit under two
    // CFOPs to its 1.210,00, the one of goods and services to its goods' 660,00.
    auto soma51 = [&](const QString& numero) {
        qint64 soma = 0;
        for (const QString& l : doTipo(linhas, "51"))
            if (posicoes(l, 44, 49) == numero)
                soma += posicoes(l, 54, 66).toLongLong();
        return QString::number(soma);
    };
    EXPECT_EQ(soma51("000101"), centavos(v("1210")));
    EXPECT_EQ(soma51("000108"), centavos(v("1210")));
    EXPECT_EQ(soma51("000109"), centavos(v("660")));

    // The transport invoice: a record 70 by CFOP.
    EXPECT_EQ(arquivo(doTipo(linhas, "70"), 46, 52, {{56, 68}, {69, 82}, {83, 96}, {97, 110}, {111, 124}}),
              livro(QString(), {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS"}, true));
    EXPECT_EQ(doTipo(linhas, "70").size(), 1);

    // Records 54: the items of the declared goods lines; none where the book has no items.
    const qint64 itens = contar("select count(*) from ALFM20IT I join ALFM20NF D on D.FMNFCODIGO = I.FMNFCODIGO "
                                "join ALFM2001 L on L.FMNFCODIGO = I.FMNFCODIGO and L.FMAGRUPA = I.FMAGRUPA "
                                "where coalesce(L.AUX1, '') <> 'ISS' and coalesce(L.FMCANCELADO, 'N') <> 'S' "
                                "and D.FMNFMODELO not in ('57', '2D', '65')");
    EXPECT_EQ(doTipo(linhas, "54").size(), itens);
    EXPECT_EQ(itens > 0, porItem);
    std::set<QString> produtos75;
    for (const QString& l : doTipo(linhas, "75"))
        produtos75.insert(posicoes(l, 19, 32).trimmed());
    if (porItem)
        EXPECT_EQ(produtos75, (std::set<QString>{"1001", "1002", "1003"}));
    else
        EXPECT_TRUE(produtos75.empty());

    // The partner both client and supplier: one record 88, situation "3".
    QStringList ambos;
    for (const QString& l : doTipo(linhas, "88"))
        if (posicoes(l, 12, 15) == "1040" && posicoes(l, 16, 29) == "44555666000181")
            ambos << posicoes(l, 97, 97);
    EXPECT_EQ(ambos, QStringList{"3"});
}

TEST_F(SintegraConversaoTest, ItemLevelConversionDeclaresEveryDocumentOnce) { todosOsDocumentosUmaVez("O"); }
TEST_F(SintegraConversaoTest, ClassicConversionDeclaresEveryDocumentOnce) { todosOsDocumentosUmaVez(""); }
TEST_F(SintegraConversaoTest, PerCfopConversionDeclaresEveryDocumentOnce) { todosOsDocumentosUmaVez("S"); }

// Every model the program's documents carry and every model of the layout's
// table, converted in each mode: the layout's record 50 models under their
// two-digit code (modelo 1 ou 1-A as "01"), with records 54 only for the models
// the layout gives them, the transport documents in records 70, and the rest (the
// coupons, model 02, the NFC-e, the CF-e and a model the layout has no code for)
// left out and named; every field of the file checked against the layout's types.
TEST_F(SintegraConversaoTest, EveryModelGoesWhereTheLayoutPutsItInEveryMode)
{
    struct Caso {
        const char* modelo;
        const char* registro;  // "50", "70" or none
        const char* codigo;    // as the file writes it
        bool itens;            // records 54 of its items (item-level mode)
    };
    const std::vector<Caso> casos = {
        {"01", "50", "01", true},  {"1A", "50", "01", true},  {"02", "", "", false},    {"04", "50", "04", true},
        {"06", "50", "06", false}, {"07", "70", "07", false}, {"08", "70", "08", false}, {"8B", "", "", false},
        {"21", "50", "21", false}, {"22", "50", "22", false}, {"2B", "", "", false},    {"2C", "", "", false},
        {"2D", "", "", false},     {"2E", "", "", false},     {"55", "50", "55", true},  {"57", "70", "57", false},
        {"59", "", "", false},     {"65", "", "", false},
        // The layout's other transport documents, booked under their own series.
        {"09", "70", "09", false}, {"10", "70", "10", false}, {"11", "70", "11", false}, {"26", "70", "26", false},
        {"27", "70", "27", false},
    };
    auto numero = [](size_t i) { return QString::number(701 + i).rightJustified(6, '0'); };
    for (const char* modo : {"O", "", "S"}) {
        SCOPED_TRACE(std::string("mode \"") + modo + "\"");
        limpar();
        for (size_t i = 0; i < casos.size(); ++i)
            nota({.documento = numero(i), .cliente = "00001", .total = v("100"), .itens = {item("1001", "100", "17")}},
                 {{"MEMODELO", casos[i].modelo}, {"BCI", v("100")}, {"TOTAL_ICMS", v("17")}});
        converterNoModo(modo);

        QStringList avisos;
        if (QString(modo) != "O")
            avisos << "4" + SemItens;
        avisos << "8 documento(s) do período, de modelo(s) 02, 2B, 2C, 2D, 2E, 59, 65, 8B, não estão no arquivo: " +
                      Registros60e61 +
                      "; o CF-e (59) não tem registro no leiaute; o leiaute não tem código nos registros 50 e 70 para "
                      "o(s) modelo(s) 8B.";
        const QStringList linhas = gerar(avisos);

        for (size_t i = 0; i < casos.size(); ++i) {
            const Caso& c = casos[i];
            SCOPED_TRACE(c.modelo);
            // The document's records and the model each writes.
            auto modelos = [&](const QString& tipo, int deNumero, int deModelo) {
                QStringList out;
                for (const QString& l : doTipo(linhas, tipo))
                    if (posicoes(l, deNumero, deNumero + 5) == numero(i))
                        out << posicoes(l, deModelo, deModelo + 1);
                return out;
            };
            const QStringList um = c.codigo[0] ? QStringList{c.codigo} : QStringList();
            EXPECT_EQ(modelos("50", 46, 41), QString(c.registro) == "50" ? um : QStringList());
            EXPECT_EQ(modelos("70", 46, 41), QString(c.registro) == "70" ? um : QStringList());
            EXPECT_EQ(modelos("54", 22, 17), c.itens && QString(modo) == "O" ? um : QStringList());
            EXPECT_TRUE(modelos("51", 44, 44).isEmpty());
        }
    }
}

// Record 70 of a transport invoice says who pays its freight as the invoice does
// (FRETE1_2 "1" the issuer: CIF; "2" the recipient: FOB; else "0"), in every mode:
// each conversion writes the invoice's code to the book.
TEST_F(SintegraConversaoTest, RecordSeventyTellsWhoPaysTheFreightInEveryMode)
{
    struct Caso {
        const char* frete12;
        const char* ciffob;
    };
    const std::vector<Caso> casos = {{"1", "1"}, {"2", "2"}, {"3", "0"}, {"4", "0"}, {"", "0"}};
    auto numero = [](size_t i) { return QString::number(801 + i).rightJustified(6, '0'); };
    for (const char* modo : {"O", "", "S"}) {
        SCOPED_TRACE(std::string("mode \"") + modo + "\"");
        limpar();
        for (size_t i = 0; i < casos.size(); ++i)
            nota({.documento = numero(i), .cliente = "00001", .frete12 = casos[i].frete12, .total = v("80"),
                  .itens = {item("1001", "80", "12")}},
                 {{"MEMODELO", "57"}, {"BCI", v("80")}, {"TOTAL_ICMS", v("9.60")}});
        converterNoModo(modo);
        const QStringList r70 = doTipo(gerar(), "70");
        for (size_t i = 0; i < casos.size(); ++i) {
            SCOPED_TRACE(casos[i].frete12);
            EXPECT_EQ(texto(numero(i), "FMFRETE"), QString(casos[i].frete12));
            QStringList ciffob;
            for (const QString& l : r70)
                if (posicoes(l, 46, 51) == numero(i))
                    ciffob << posicoes(l, 125, 125);
            EXPECT_EQ(ciffob, QStringList{casos[i].ciffob});
        }
    }
}

// A sale typed as a book line whose items were then typed in the items dialog:
// the dialog makes the invoice from the line (with its model and payer), and
// converting that invoice, in any mode, replaces the typed line with the
// converted one and names it, so the document is once in the book and in the
// file: for a model 01, an NF-e (model 55, a series the company lists in
// SERIES_NFE, which the conversions book as "01") and a transport document
// (model 57, booked as "U") of every payer, record 70 saying who pays.
TEST_F(SintegraConversaoTest, ALineWhoseItemsWereTypedIsReplacedByItsConversionInEveryMode)
{
    struct Caso {
        const char* modelo;
        const char* serie;
        const char* frete;
        const char* registro;
        const char* ciffob;  // record 70's
    };
    const std::vector<Caso> casos = {{"01", "1", "", "50", ""},  {"55", "2", "", "50", ""},  {"57", "1", "1", "70", "1"},
                                     {"57", "1", "2", "70", "2"}, {"57", "1", "3", "70", "0"}, {"57", "1", "4", "70", "0"}};
    auto numero = [](size_t i) { return QString::number(901 + i).rightJustified(6, '0'); };
    for (const char* modo : {"O", "", "S"}) {
        SCOPED_TRACE(std::string("mode \"") + modo + "\"");
        limpar();
        dm->GravarConfigEmpresa("LFOPERACAOITEM", "");
        dm->GravarConfigEmpresa("SERIES_NFE", "2");
        QStringList substituidas;
        for (size_t i = 0; i < casos.size(); ++i) {
            Colunas colunas = {{"FMMODELO", casos[i].modelo}, {"ESTADO", "SC"}};
            if (*casos[i].frete)
                colunas.emplace_back("FMFRETE", casos[i].frete);
            const int linha = fx->linhaLivro({.cfop = "05102", .valor = v("80"), .data = QDate(2024, 3, 15),
                                              .numero = numero(i), .emitente = "00001", .operacao = "501",
                                              .dataMovimento = QDate(2024, 3, 15), .serie = casos[i].serie,
                                              .filial = "01", .colunas = colunas});
            substituidas << QString("%1 série %2 de 15/03/2024 (lançamento %3)").arg(numero(i), casos[i].serie).arg(linha);
            ug::CarregaLFMovimento(linha, "IMP");
            driver.expectForm("fmLFMovimentoItem", [&](ui::Form&) {
                db::Query& itens = dm->quMovItem;
                itens.append();
                itens.fieldByName("CODIGOPRODUTO").setText("1001");
                itens.fieldByName("MEITCFOP").setValue("501");
                itens.fieldByName("QUNATIDADEPRODUTO").setText("1");
                itens.fieldByName("VALOR_UNITARIOPRODUTO").setText("80");
            });
            ctb::fiscal_books::ItensLFMovimento(dm->quLFMov);
            ASSERT_EQ(driver.pending(), 0u);
        }
        converterNoModo(modo, {"Lançamento(s) digitado(s) no livro fiscal substituído(s) pelo documento convertido: " +
                               substituidas.join("; ") + "."});

        QStringList avisos;
        if (QString(modo) != "O")
            avisos << "2" + SemItens;
        const QStringList linhas = gerar(avisos);
        for (size_t i = 0; i < casos.size(); ++i) {
            const Caso& c = casos[i];
            SCOPED_TRACE(numero(i).toStdString());
            // One line of the number in the book, the converted one: the invoice's 80,00, its model and payer.
            db::Statement s(dm->Database1, "select trunc(L.VALOR_CONTABIL, 2), coalesce(trim(L.FMFRETE), ''), "
                                           "coalesce(trim(D.FMNFMODELO), trim(L.FMMODELO)), L.FMCODSITUACAO, "
                                           "D.FMNFCODSITUACAO from ALFM2001 L left join ALFM20NF D on "
                                           "D.FMNFCODIGO = L.FMNFCODIGO where L.NUMERO_DOCUMENTO = :n");
            s.setParam("n", numero(i));
            s.execute();
            QStringList livro;
            while (s.fetch())
                livro << QStringList{centavos(s.value(0).asCurrency()), s.value(1).asString(), s.value(2).asString(),
                                     s.value(3).isNull() && s.value(4).isNull() ? "digitada" : "convertida"}
                             .join('/');
            const QString convertida = QStringList{"8000", c.frete, c.modelo, "convertida"}.join('/');
            EXPECT_EQ(livro, QStringList{convertida});
            // One record 50 or 70 under its model, none of the other: record 50's
            // total at 57, record 70's at 56 with who pays at 125.
            for (const QString tipo : {"50", "70"}) {
                const bool r70 = tipo == "70";
                QStringList registros;
                for (const QString& l : doTipo(linhas, tipo))
                    if (posicoes(l, 46, 51) == numero(i))
                        registros << posicoes(l, 41, 42) + " " + centavos(posicoes(l, r70 ? 56 : 57, r70 ? 68 : 69)) +
                                         (r70 ? " " + posicoes(l, 125, 125) : QString());
                const QString esperado = QString(c.modelo) + " 8000" + (r70 ? QString(" ") + c.ciffob : QString());
                EXPECT_EQ(registros, c.registro == tipo ? QStringList{esperado} : QStringList()) << tipo.toStdString();
            }
        }
        // Records 88 as the book holds it: its one partner, and its exits less entries, each line's cents.
        QStringList parceiros, saldo;
        for (const QString& l : doTipo(linhas, "88")) {
            if (posicoes(l, 12, 15) == "1040")
                parceiros << posicoes(l, 16, 29) + posicoes(l, 97, 97);
            if (posicoes(l, 12, 15) == "1500")
                saldo << posicoes(l, 30, 42);
        }
        EXPECT_EQ(parceiros, QStringList{"112223330001811"});
        const Currency esperado = scalar("select sum(iif(L.TIPO_MOVIMENTO_ESC = 'S', 1, -1) * trunc(L.VALOR_CONTABIL, 2)) "
                                         "from ALFM2001 L where coalesce(L.AUX1, '') <> 'ISS'")
                                      .asCurrency();
        EXPECT_EQ(esperado, v("480"));
        EXPECT_EQ(saldo, QStringList{centavos(esperado).rightJustified(13, '0')});
    }
}

// A typed line that two invoices of one number, emitter, operation and branch may
// stand for (two NF-e series the conversions book alike as "01", the line
// keeping no NF-e series of its own) is no certain match: the run refuses both
// invoices, naming the line, leaves it as it was, and converts the rest,
// replacing their typed lines; in every mode.
TEST_F(SintegraConversaoTest, ALineOfUncertainDocumentIsNamedAndItsInvoicesAreNotConverted)
{
    for (const char* modo : {"O", "", "S"}) {
        SCOPED_TRACE(std::string("mode \"") + modo + "\"");
        limpar();
        dm->GravarConfigEmpresa("SERIES_NFE", "1, 2");
        for (const char* serie : {"1", "2"})
            nota({.documento = "000300", .cliente = "00001", .serie = serie, .total = v("80"),
                  .itens = {item("1001", "80", "17")}},
                 {{"MEMODELO", "55"}, {"BCI", v("80")}, {"TOTAL_ICMS", v("13.60")}});
        nota({.documento = "000301", .cliente = "00001", .total = v("80"), .itens = {item("1001", "80", "17")}},
             {{"MEMODELO", "55"}, {"BCI", v("80")}, {"TOTAL_ICMS", v("13.60")}});
        auto digitada = [&](const char* numero, const char* serie) {
            return fx->linhaLivro({.cfop = "05102", .valor = v("80"), .data = QDate(2024, 3, 10), .numero = numero,
                                   .emitente = "00001", .operacao = "501", .dataMovimento = QDate(2024, 3, 10),
                                   .serie = serie, .filial = "01", .colunas = {{"FMMODELO", "55"}}});
        };
        const int incerta = digitada("000300", "01");
        const int certa = digitada("000301", "1");
        const QString nome = QString("000300 série 01 de 10/03/2024 (lançamento %1)").arg(incerta);
        converterNoModo(
            modo,
            {QString("Lançamento(s) digitado(s) no livro fiscal substituído(s) pelo documento convertido: 000301 série 1 "
                     "de 10/03/2024 (lançamento %1).\r"
                     "Documento(s) não convertido(s), por haver no livro fiscal lançamento(s) do mesmo número, "
                     "emitente, operação e filial de mais de uma nota: nota 000300 série 1: %2, que pode(m) ser também "
                     "da(s) nota(s) 000300 série 2; nota 000300 série 2: %2, que pode(m) ser também da(s) nota(s) "
                     "000300 série 1. Informe no lançamento a série da NF-e (campo \"NF-e\" de \"Lançamentos do Livro "
                     "Fiscal\") ou exclua-o, e converta o documento de novo.")
                 .arg(certa)
                 .arg(nome)});
        // The uncertain line as it was, and nothing of its invoices; the other invoice's line converted.
        const QStringList vistos = vistosDeFora({"NUMERO_DOCUMENTO", "CODIGO"}, "NUMERO_DOCUMENTO");
        ASSERT_EQ(vistos.size(), 2);
        EXPECT_EQ(vistos[0], QString("000300 %1").arg(incerta));
        EXPECT_TRUE(vistos[1].startsWith("000301 ")) << vistos[1].toStdString();
        EXPECT_NE(vistos[1], QString("000301 %1").arg(certa));
        EXPECT_EQ(contar("select count(*) from ALFM20NF where MEDOCUMENTO = '000300'"), 0);
    }
}

// A line typed for a CT-e (its number, sender, operation, series and model 57)
// gives way to the CT-e converted through the tab, as a typed line gives way to
// its invoice: one book line, carrying the titles made from the typed one, one
// record 70, the balance of the records 88 its value once, the line named and
// its deletion in the audit log.
TEST_F(SintegraConversaoTest, TheCteTabReplacesTheLineTypedForTheCte)
{
    dm->AbreEmpresa();
    dm->GravarConfigEmpresa("CONVERTER_CTE", "S");
    fx->conhecimento({.numero = "000071", .filial = dm->sFilial, .valor = v("350")});
    const int digitada = fx->linhaLivro({.cfop = "05102", .valor = v("350"), .data = QDate(2024, 3, 10),
                                         .numero = "000071", .emitente = "00001", .operacao = "501",
                                         .dataMovimento = QDate(2024, 3, 10), .serie = "1", .filial = dm->sFilial,
                                         .colunas = {{"FMMODELO", "57"}, {"ESTADO", "SC"}, {"CRCODIGO", "C00071"}}});
    TfmLFConversao& w = janela();
    w.pcConversao->setActivePage(w.tsConhecimento);
    w.bbPesquisar->click();
    driver.expectWarning(QString("Lançamento(s) digitado(s) no livro fiscal substituído(s) pelo documento convertido: "
                                 "000071 série 1 de 10/03/2024 (lançamento %1).")
                             .arg(digitada));
    driver.expectWarning(Sucesso);
    w.bbConverter->click();
    EXPECT_EQ(driver.pending(), 0u);
    w.Close();

    EXPECT_EQ(contar("select count(*) from ALFM2001"), 1);
    EXPECT_EQ(contar("select count(*) from ALFM2001 L join ALFM20NF D on D.FMNFCODIGO = L.FMNFCODIGO "
                     "where L.NUMERO_DOCUMENTO = '000071' and L.CRCODIGO = 'C00071'"),
              1);
    EXPECT_EQ(contar(QString("select count(*) from AUGC04LG where LGTABELA = 'ALFM2001' and LGACAO = 'Excluiu "
                             "registro atual dos livros fiscais' and LGDETALHE starting with 'Registro: %1,'")
                         .arg(digitada)),
              1);
    const QStringList linhas = gerar();
    QStringList r70, saldo;
    for (const QString& l : doTipo(linhas, "70"))
        r70 << posicoes(l, 46, 51) + " " + centavos(posicoes(l, 56, 68));
    for (const QString& l : doTipo(linhas, "88"))
        if (posicoes(l, 12, 15) == "1500")
            saldo << centavos(posicoes(l, 30, 42));
    EXPECT_EQ(r70, QStringList{"000071 35000"});
    EXPECT_EQ(saldo, QStringList{"35000"});
}

// The conversion of March 2024 replaces only lines of March 2024: an invoice
// whose typed line is of February (locked for the fiscal books) or of March 2023
// is named and not converted, its line kept as it was; the typed line of March
// gives way, audited as deleted or, in the classic mode, which edits it in place,
// as changed, and the titles made from it (CRCODIGO) stay linked to the
// invoice's line; in every mode.
TEST_F(SintegraConversaoTest, AConversionReplacesOnlyLinesOfItsPeriodThatAreNotLocked)
{
    for (const char* modo : {"O", "", "S"}) {
        SCOPED_TRACE(std::string("mode \"") + modo + "\"");
        limpar();
        dm->Database1.execute("delete from AUGC03BP");
        dm->Database1.execute("delete from AUGC04LG");
        for (const char* numero : {"000401", "000402", "000403"})
            nota({.documento = numero, .cliente = "00001", .total = v("80"), .itens = {item("1001", "80", "17")}},
                 {{"MEMODELO", "55"}, {"BCI", v("80")}, {"TOTAL_ICMS", v("13.60")}});
        auto digitada = [&](const char* numero, QDate dia) {
            return fx->linhaLivro({.cfop = "05102", .valor = v("80"), .data = dia, .numero = numero,
                                   .emitente = "00001", .operacao = "501", .dataMovimento = dia, .serie = "1",
                                   .filial = "01", .colunas = {{"FMMODELO", "55"}, {"CRCODIGO", numero}}});
        };
        const int fevereiro = digitada("000401", QDate(2024, 2, 15));
        const int outroAno = digitada("000402", QDate(2023, 3, 15));
        const int marco = digitada("000403", QDate(2024, 3, 15));
        dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", "T");
        dm->Database1.execute("insert into AUGC03BP values (1, 'LF', '2024-02-01', '2024-02-29')");
        converterNoModo(
            modo,
            {QString("Lançamento(s) digitado(s) no livro fiscal substituído(s) pelo documento convertido: 000403 série 1 "
                     "de 15/03/2024 (lançamento %3).\r"
                     "Documento(s) não convertido(s), por haver no livro fiscal lançamento(s) do mesmo documento fora "
                     "do período convertido ou em período bloqueado, que a conversão não substitui: nota 000401 série "
                     "1: 000401 série 1 de 15/02/2024 (lançamento %1); nota 000402 série 1: 000402 série 1 de "
                     "15/03/2023 (lançamento %2). Converta o documento no período do lançamento, ou exclua o lançamento "
                     "e converta o documento de novo.")
                 .arg(fevereiro)
                 .arg(outroAno)
                 .arg(marco)});
        // The two lines as they were, alone for their invoices; the March invoice's line carries the titles.
        QStringList livro;
        db::Statement l(dm->Database1, "select NUMERO_DOCUMENTO, CODIGO, extract(year from DATA_DOC_FIS), "
                                       "extract(month from DATA_DOC_FIS), CRCODIGO from ALFM2001 "
                                       "order by NUMERO_DOCUMENTO, CODIGO");
        l.execute();
        while (l.fetch())
            livro << QStringList{l.value(0).asString(), l.value(1).asString(), l.value(2).asString(),
                                 l.value(3).asString(), l.value(4).asString().trimmed()}
                         .join(' ');
        ASSERT_EQ(livro.size(), 3);
        EXPECT_EQ(livro.mid(0, 2), (QStringList{QString("000401 %1 2024 2 000401").arg(fevereiro),
                                                QString("000402 %1 2023 3 000402").arg(outroAno)}));
        EXPECT_TRUE(livro[2].startsWith("000403 ") && livro[2].endsWith(" 2024 3 000403")) << livro[2].toStdString();
        EXPECT_EQ(contar("select count(*) from ALFM20NF where MEDOCUMENTO in ('000401', '000402')"), 0);
        // The audit says what became of the typed line: the classic mode edits it in place, the others delete it.
        const bool editada = QString(modo).isEmpty();
        EXPECT_EQ(livro[2].startsWith(QString("000403 %1 ").arg(marco)), editada) << livro[2].toStdString();
        QStringList auditoria;
        db::Statement a(dm->Database1, "select LGACAO, LGDETALHE from AUGC04LG where LGTABELA = 'ALFM2001'");
        a.execute();
        while (a.fetch())
            auditoria << a.value(0).asString() + " | " + a.value(1).asString();
        EXPECT_EQ(auditoria,
                  QStringList{editada ? QString("Alterou registro atual dos livros fiscais | Registro: %1, regravado "
                                                "pela conversão do documento 000403 série 1")
                                            .arg(marco)
                                      : QString("Excluiu registro atual dos livros fiscais | Registro: %1, substituído "
                                                "pela conversão do documento 000403 série 1")
                                            .arg(marco)});
        dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", "N");
    }
}

// An invoice of 31/03/2024 leaving on 01/04/2024, converted in March: the classic
// mode books its exit on the day it leaves (and, with "Data Mvto. igual Data
// Emissão", an entry's movement too), outside March. Converting March again, in
// any mode, replaces that line, its own earlier conversion, wherever it lies: the
// invoice once in the book and nothing named. In a period locked for the fiscal
// books (outside the period converted, whatever the switch) the line stays as it
// was and the invoice is named and not converted.
TEST_F(SintegraConversaoTest, ConvertingAgainReplacesTheInvoicesOwnLineOutsideThePeriod)
{
    struct Caso {
        const char* primeiro;  // the mode of the first conversion
        const char* segundo;   // and of the second
        const char* es;
        bool dataMvtoEmissao;
        const char* chave;  // April locked for the fiscal books, under this BLOQUEIO_PERIODO
    };
    const Caso casos[] = {{"", "", "S", false, nullptr},  {"", "", "E", true, nullptr},
                          {"", "S", "S", false, nullptr}, {"", "O", "S", false, nullptr},
                          {"S", "S", "S", false, nullptr}, {"", "", "S", false, "T"},
                          {"", "S", "S", false, "N"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string("modes \"") + c.primeiro + "\" then \"" + c.segundo + "\", " + c.es +
                     (c.dataMvtoEmissao ? ", movement on the emission date" : "") +
                     (c.chave ? std::string(", April locked, switch ") + c.chave : std::string()));
        limpar();
        for (const char* tabela : {"ALFM20IT", "ALFM20NF", "AUGC03BP"})
            dm->Database1.execute(QString("delete from ") + tabela);
        const bool saida = QString(c.es) == "S";
        nota({.documento = "000501", .cliente = saida ? "00001" : "00010", .operacao = saida ? "501" : "101",
              .data = QDate(2024, 3, 31), .dataSaida = QDate(2024, 4, 1), .entradaSaida = c.es, .total = v("80"),
              .itens = {item("1001", "80", "17")}},
             {{"MEMODELO", "55"}, {"BCI", v("80")}, {"TOTAL_ICMS", v("13.60")}});
        auto converterEm = [&](const char* modo, const QStringList& avisos) {
            dm->GravarConfigEmpresa("LFOPERACAOITEM", modo);
            converter(
                [&](TfmLFConversao& w) {
                    w.ckNaoValidaSPED->setChecked(true);
                    w.ckDataMvtoEmissao->setChecked(c.dataMvtoEmissao);
                },
                Sucesso, QDate(2024, 3, 1), QDate(2024, 3, 31), avisos);
            fmLFConversao->Close();
        };
        converterEm(c.primeiro, {});
        // The first conversion's line, in April by the day the book places it on.
        auto linha = [&] {
            QStringList out;
            db::Statement l(dm->Database1, "select CODIGO, DATA_DOC_FIS, DATA_MOV_ENT, VALOR_CONTABIL, FMNFCODIGO, "
                                           "FMCODSITUACAO from ALFM2001 where NUMERO_DOCUMENTO = '000501'");
            l.execute();
            while (l.fetch())
                out << QStringList{l.value(0).asString(), l.value(1).asString(), l.value(2).asString(),
                                   l.value(3).asString(), l.value(4).asString(), l.value(5).asString()}
                           .join(' ');
            return out;
        };
        const QStringList antes = linha();
        ASSERT_EQ(antes.size(), 1);
        const int codigo = contar("select CODIGO from ALFM2001 where NUMERO_DOCUMENTO = '000501'");
        const bool abril = QString(c.primeiro).isEmpty();
        EXPECT_EQ(contar("select count(*) from ALFM2001 where case when TIPO_MOVIMENTO_ESC = 'S' then DATA_DOC_FIS "
                         "else DATA_MOV_ENT end = '2024-04-01'"),
                  abril ? 1 : 0);

        QStringList avisos;
        if (c.chave) {
            dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", c.chave);
            dm->Database1.execute("insert into AUGC03BP values (1, 'LF', '2024-04-01', '2024-04-30')");
            avisos << QString("Documento(s) não convertido(s), por haver no livro fiscal lançamento(s) do mesmo documento "
                              "fora do período convertido ou em período bloqueado, que a conversão não substitui: nota "
                              "000501 série 1: 000501 série 1 de 01/04/2024 (lançamento %1). Converta o documento no "
                              "período do lançamento, ou exclua o lançamento e converta o documento de novo.")
                          .arg(codigo);
        }
        converterEm(c.segundo, avisos);
        dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", "N");
        if (c.chave) {
            EXPECT_EQ(linha(), antes);
            continue;
        }
        // Once in the book: the classic mode edits its own line, the others write it anew.
        EXPECT_EQ(contar("select count(*) from ALFM2001 where NUMERO_DOCUMENTO = '000501'"), 1);
        const int depois = contar("select CODIGO from ALFM2001 where NUMERO_DOCUMENTO = '000501'");
        if (QString(c.segundo).isEmpty())
            EXPECT_EQ(depois, codigo);
        else
            EXPECT_NE(depois, codigo);
        EXPECT_EQ(contar("select count(*) from ALFM20NF where MEDOCUMENTO = '000501'"),
                  QString(c.segundo) == "O" ? 1 : 0);
    }
}

// The titles made from a typed line (CRCODIGO) pass to the lines that replace it
// in the unit of work that replaces it: a link that fails undoes the replacement,
// the typed line and its titles left as they were, in the book and as another
// attachment sees it; once it can be written, every line of the invoice (its goods
// and service lines in the classic mode) carries them; in every mode. An NF-e
// series: the classic mode books the invoice under "01" and deletes the line
// typed under its own series, as the other modes do.
TEST_F(SintegraConversaoTest, TheTitlesOfAReplacedLineAreLinkedInTheUnitThatReplacesIt)
{
    dm->GravarConfigEmpresa("SERIES_NFE", "1");
    for (const char* modo : {"O", "", "S"}) {
        SCOPED_TRACE(std::string("mode \"") + modo + "\"");
        limpar();
        for (const char* tabela : {"ALFM20IT", "ALFM20NF", "AUGC04LG"})
            dm->Database1.execute(QString("delete from ") + tabela);
        nota({.documento = "000404", .cliente = "00001", .total = v("130"), .itens = {item("1001", "80", "17")}},
             {{"MEMODELO", "55"}, {"BCI", v("80")}, {"TOTAL_ICMS", v("13.60")}, {"MEVALORSERVICO", v("50")}});
        const int digitada = fx->linhaLivro({.cfop = "05102", .valor = v("130"), .data = QDate(2024, 3, 15),
                                             .numero = "000404", .emitente = "00001", .operacao = "501",
                                             .dataMovimento = QDate(2024, 3, 15), .serie = "1", .filial = "01",
                                             .colunas = {{"FMMODELO", "55"}, {"CRCODIGO", "T00404"}}});
        dm->Database1.execute("create exception E_TITULOS 'títulos travados'");
        dm->Database1.execute("create trigger T_TITULOS for ALFM2001 before insert or update as begin if "
                              "(coalesce(new.CRCODIGO, '') <> coalesce(old.CRCODIGO, '')) then exception E_TITULOS; end");
        dm->IBTransaction1().commitRetaining();
        dm->GravarConfigEmpresa("LFOPERACAOITEM", modo);

        TfmLFConversao& w = janela();
        w.ckNaoValidaSPED->setChecked(true);
        w.bbPesquisar->click();
        driver.expectQuestion("Já existem registros convertidos nesse período!", "Sim");
        driver.expectError("títulos travados");
        w.bbConverter->click();
        EXPECT_EQ(driver.pending(), 0u);
        w.Close();
        const QStringList comoEra{QString("000404 %1 T00404").arg(digitada)};
        EXPECT_EQ(vistosDeFora({"NUMERO_DOCUMENTO", "CODIGO", "CRCODIGO"}, "CODIGO"), comoEra);
        QStringList noLivro;
        db::Statement l(dm->Database1, "select NUMERO_DOCUMENTO, CODIGO, CRCODIGO from ALFM2001 order by CODIGO");
        for (l.execute(); l.fetch();)
            noLivro << QStringList{l.value(0).asString(), l.value(1).asString(), l.value(2).asString().trimmed()}
                           .join(' ');
        EXPECT_EQ(noLivro, comoEra);
        EXPECT_EQ(contar("select count(*) from ALFM20NF"), 0);

        dm->Database1.execute("drop trigger T_TITULOS");
        dm->Database1.execute("drop exception E_TITULOS");
        dm->IBTransaction1().commitRetaining();
        converterNoModo(modo, {QString("Lançamento(s) digitado(s) no livro fiscal substituído(s) pelo documento "
                                       "convertido: 000404 série 1 de 15/03/2024 (lançamento %1).")
                                   .arg(digitada)});
        const QStringList linhas = vistosDeFora({"NUMERO_DOCUMENTO", "CODIGO", "CRCODIGO"}, "CODIGO");
        EXPECT_EQ(linhas.size(), QString(modo).isEmpty() ? 2 : 1) << linhas.join(" | ").toStdString();
        for (const QString& linha : linhas)
            EXPECT_TRUE(linha.startsWith("000404 ") && linha.endsWith(" T00404")
                        && linha != QString("000404 %1 T00404").arg(digitada))
                << linha.toStdString();
    }
}

// Transport documents converted through the window's CT-e tab: records 70 with the
// book's sums, never records 50 or 54; the box "70" off leaves them out, and
// their partners out of the records 88. One of a model the layout has no code
// for (8B) is left out and named either way.
TEST_F(SintegraConversaoTest, TransportDocumentsAreRecordsSeventy)
{
    dm->AbreEmpresa();
    dm->GravarConfigEmpresa("CONVERTER_CTE", "S");
    fx->conhecimento({.numero = "000071", .filial = dm->sFilial, .valor = v("350")});
    fx->conhecimento({.numero = "000072", .filial = dm->sFilial, .recebimento = QDateTime(QDate(2024, 3, 20), QTime(9, 0)),
                      .valor = v("120"), .modalidade = "F"});
    fx->conhecimento({.numero = "000073", .modelo = "8B", .filial = dm->sFilial, .valor = v("90")});
    TfmLFConversao& w = janela();
    ASSERT_TRUE(w.pcConversao->isTabVisible(w.tsConhecimento));
    w.pcConversao->setActivePage(w.tsConhecimento);
    w.bbPesquisar->click();
    driver.expectWarning(Sucesso);
    w.bbConverter->click();
    EXPECT_EQ(driver.pending(), 0u);
    w.Close();
    ASSERT_EQ(contar("select count(*) from ALFM20NF where FMNFMODELO = '57'"), 2);
    ASSERT_EQ(contar("select count(*) from ALFM20NF where FMNFMODELO = '8B'"), 1);
    const QString fora = "1 documento(s) do período, de modelo(s) 8B, não estão no arquivo: o leiaute não tem código "
                         "nos registros 50 e 70 para o(s) modelo(s) 8B.";

    const QStringList linhas = gerar({fora});
    const QStringList r70 = doTipo(linhas, "70");
    EXPECT_EQ(arquivo(r70, 46, 52, {{56, 68}, {69, 82}, {83, 96}, {97, 110}, {111, 124}}),
              livro(QString(), {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS"}, true));
    ASSERT_EQ(r70.size(), 2);
    // CIF for the freight paid by the sender, FOB otherwise; model 57, series and subseries.
    QStringList modalidades;
    for (const QString& l : r70)
        modalidades << posicoes(l, 46, 51) + posicoes(l, 41, 45) + posicoes(l, 125, 126);
    modalidades.sort();
    EXPECT_EQ(modalidades, (QStringList{"000071571  1N", "000072571  2N"}));
    EXPECT_TRUE(doTipo(linhas, "50").isEmpty());
    EXPECT_TRUE(doTipo(linhas, "54").isEmpty());

    // Records 88 name the partners of what the file declares: the transport
    // documents' with "70", none without it.
    const auto parceiros = [](const QStringList& l) {
        QStringList out;
        for (const QString& r : doTipo(l, "88"))
            if (posicoes(r, 12, 15) == "1040")
                out << posicoes(r, 16, 29);
        return out;
    };
    EXPECT_EQ(parceiros(linhas), QStringList{"11222333000181"});

    const QStringList sem70 = gerar({fora}, false);
    EXPECT_TRUE(doTipo(sem70, "70").isEmpty());
    EXPECT_TRUE(doTipo(sem70, "50").isEmpty());
    EXPECT_EQ(parceiros(sem70), QStringList());
}

// What the file cannot declare is refused before anything is written, saying why
// and what to do, every offending document in one message; an earlier file stays
// as it was, byte for byte.
TEST_F(SintegraConversaoTest, RefusalsSayWhyAndWriteNothing)
{
    // March: an invoice without model converted in the classic mode, another
    // without items either (a complementary one: no item points to its line), and
    // lines typed in the book before the window asked for the model (no book
    // document, no invoice items pointing to them), one under series 2 beside the
    // first invoice. May: only an entry. June: an invoice without model converted
    // item by item.
    nota({.documento = "000201", .cliente = "00001", .total = v("100")});
    nota({.documento = "000203", .cliente = "00001", .total = v("17"), .itens = {}},
         {{"TOTAL_PRODUTOS", Currency()}, {"TOTAL_ICMS", v("17")}});
    for (const auto& [numero, serie] : {std::pair{"000202", "1"}, {"000201", "2"}})
        fx->linhaLivro({.cfop = "05102", .valor = v("80"), .data = QDate(2024, 3, 11), .numero = numero,
                        .emitente = "00001", .operacao = "501", .dataMovimento = QDate(2024, 3, 11), .serie = serie,
                        .filial = "01"});
    nota({.documento = "000301", .cliente = "00010", .operacao = "101", .data = QDate(2024, 5, 6),
          .dataSaida = QDate(2024, 5, 6), .entradaSaida = "E", .total = v("1234.56")},
         {{"MEMODELO", "55"}});
    nota({.documento = "000601", .cliente = "00001", .data = QDate(2024, 6, 10), .dataSaida = QDate(2024, 6, 10),
          .total = v("60")});
    converter();
    converter({}, Sucesso, QDate(2024, 5, 1), QDate(2024, 5, 31));
    dm->GravarConfigEmpresa("LFOPERACAOITEM", "O");
    converter([](TfmLFConversao& w) { w.ckNaoValidaSPED->setChecked(true); }, Sucesso, QDate(2024, 6, 1),
              QDate(2024, 6, 30));
    ASSERT_EQ(contar("select count(*) from ALFM20NF where MEDOCUMENTO = '000601' and "
                     "coalesce(FMNFMODELO, '') = ''"),
              1);

    // An earlier file: April's, which has nothing to refuse.
    TfmLFSintegra64& abril = sintegra(QDate(2024, 4, 1), QDate(2024, 4, 30));
    driver.expectWarning("Arquivo de exportação gerado com sucesso: [" + QDir::toNativeSeparators(caminho()) + "].");
    abril.btnExpTXT->click();
    QFile anterior(caminho());
    ASSERT_TRUE(anterior.open(QIODevice::ReadOnly));
    const QByteArray bytes = anterior.readAll();
    anterior.close();
    ASSERT_TRUE(bytes.startsWith("10"));
    const QStringList pasta = QFileInfo(caminho()).dir().entryList(QDir::Files | QDir::Hidden);

    struct Caso {
        const char* nome;
        QDate de, ate;
        bool pe;
        bool erro;  // an error box, else a warning
        QString mensagem;
    };
    const std::vector<Caso> casos = {
        {"documents without model, typed and converted", {2024, 3, 1}, {2024, 3, 31}, true, true,
         "Documento(s) sem modelo, campo numérico dos registros 50 e 54:\r"
         "lançado(s) no livro fiscal, 000201 série 2 de 11/03/2024, 000202 série 1 de 11/03/2024: informe o modelo "
         "em \"Lançamentos do Livro "
         "Fiscal\", campo \"Modelo\".\r"
         "convertido(s) de nota fiscal ou conhecimento, 000201 série 1 de 10/03/2024, 000203 série 1 de 10/03/2024: "
         "informe o modelo no documento de origem e converta-o de novo. Arquivo não gerado."},
        {"a document without model converted item by item", {2024, 6, 1}, {2024, 6, 30}, false, true,
         "Documento(s) sem modelo, campo numérico dos registros 50 e 54:\r"
         "convertido(s) de nota fiscal ou conhecimento, 000601 série 1 de 10/06/2024: informe o modelo no documento "
         "de origem e converta-o de novo. Arquivo não gerado."},
        {"reversed dates", {2024, 3, 31}, {2024, 3, 1}, true, false, "A data inicial é posterior à data final."},
        {"negative 88 balance with PE", {2024, 5, 1}, {2024, 5, 31}, true, true,
         "Saldo do registro 88 negativo: -1.234,56 (as saídas do período são menores que as entradas). Desmarque "
         "\"PE\" para gerar o arquivo sem os registros 88. Arquivo não gerado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TfmLFSintegra64& w = sintegra(c.de, c.ate);
        w.ckRegPE->setChecked(c.pe);
        if (c.erro)
            driver.expectError(c.mensagem);
        else
            driver.expectWarning(c.mensagem);
        w.btnExpTXT->click();
        EXPECT_EQ(driver.pending(), 0u);
        QFile f(caminho());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
        EXPECT_EQ(QFileInfo(caminho()).dir().entryList(QDir::Files | QDir::Hidden), pasta);
    }
    // May without "PE": the file, the entry in its record 50 without items.
    TfmLFSintegra64& w = sintegra(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w.ckRegPE->setChecked(false);
    driver.expectWarning("1 documento(s) do período estão nos registros 50 sem os registros 54 e 75 dos seus itens: o "
                         "livro fiscal não tem os itens de documentos convertidos no modo clássico ou no modo por CFOP "
                         "(nem de lançamentos feitos no livro). Para declará-los, converta o período no modo por item.");
    driver.expectWarning("Arquivo de exportação gerado com sucesso: [" + QDir::toNativeSeparators(caminho()) + "].");
    w.btnExpTXT->click();
    QFile f(caminho());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NE(f.readAll(), bytes);
}

// An invoice whose use was denied, converted in each mode: the book keeps its
// situation ("04", on its document or, without one, on its lines) and the file
// declares it as the layout has it, records 50 and 51 with situation "2" and no
// amounts, no records 54 of its items (nor a 75 for a product only it names),
// its partner among the records 88 and nothing of it in their balance; read back
// field by field against the book.
TEST_F(SintegraConversaoTest, ADeniedInvoiceIsDeclaredWithItsSituationAndNoAmountsInEveryMode)
{
    for (const char* modo : {"O", "", "S"}) {
        SCOPED_TRACE(std::string("mode \"") + modo + "\"");
        limpar();
        nota({.documento = "000101", .cliente = "00001", .total = v("1210"),
              .itens = {item("1001", "600", "17", "60"), item("1002", "500", "12", "50")}},
             {{"MEMODELO", "55"}, {"TOTAL_PRODUTOS", v("1100")}, {"BCI", v("1100")}, {"TOTAL_ICMS", v("162")},
              {"TOTAL_IPI", v("110")}, {"RBCIIPI", v("1100")}});
        nota({.documento = "000102", .cliente = "00002", .operacao = "502", .total = v("330"),
              .itens = {item("1003", "300", "12", "30")}},
             {{"MEMODELO", "55"}, {"TOTAL_PRODUTOS", v("300")}, {"BCI", v("300")}, {"TOTAL_ICMS", v("36")},
              {"TOTAL_IPI", v("30")}, {"RBCIIPI", v("300")}, {"MEDENEGADO", "S"}});
        nota({.documento = "004567", .cliente = "00010", .operacao = "101", .entradaSaida = "E", .total = v("840"),
              .itens = {item("1001", "840", "12")}},
             {{"MEMODELO", "55"}, {"BCI", v("840")}, {"TOTAL_ICMS", v("100.80")}});
        converterNoModo(modo);

        // The book: the denied invoice's rows carry "04", the others do not.
        const auto situacoes = [&](const char* numero) {
            QStringList out;
            db::Statement s(dm->Database1, "select distinct coalesce(D.FMNFCODSITUACAO, L.FMCODSITUACAO, '') "
                                           "from ALFM2001 L left join ALFM20NF D on D.FMNFCODIGO = L.FMNFCODIGO "
                                           "where L.NUMERO_DOCUMENTO = :n");
            s.setParam("n", QString::fromLatin1(numero));
            s.execute();
            while (s.fetch())
                out << s.value(0).asString().trimmed();
            return out;
        };
        ASSERT_EQ(situacoes("000102"), QStringList{"04"});
        EXPECT_FALSE(situacoes("000101").contains("04"));

        QStringList avisos;
        if (QString(modo) != "O")
            avisos << "2" + SemItens;
        const QStringList linhas = gerar(avisos);

        // Its records 50 and 51, field by field.
        const auto doDenegado = [&](const QString& tipo, int numero) {
            QStringList out;
            for (const QString& l : doTipo(linhas, tipo))
                if (posicoes(l, numero, numero + 5) == "000102")
                    out << l;
            return out;
        };
        const QStringList r50 = doDenegado("50", 46);
        ASSERT_EQ(r50.size(), 1);
        const QString l50 = r50.first();
        EXPECT_EQ(posicoes(l50, 3, 16), "22333444000181");
        EXPECT_EQ(posicoes(l50, 17, 30), "ISENTO        ");
        EXPECT_EQ(posicoes(l50, 31, 38), "20240310");
        EXPECT_EQ(posicoes(l50, 39, 40), "PR");
        EXPECT_EQ(posicoes(l50, 41, 42), "55");
        EXPECT_EQ(posicoes(l50, 43, 45), "1  ");
        EXPECT_EQ(posicoes(l50, 52, 55), "6102");
        EXPECT_EQ(posicoes(l50, 56, 56), "P");
        EXPECT_EQ(posicoes(l50, 57, 121), QString(65, '0'));  // total, base, ICMS, exempt, other
        EXPECT_EQ(posicoes(l50, 122, 125), "1200");
        EXPECT_EQ(posicoes(l50, 126, 126), "2");
        const QStringList r51 = doDenegado("51", 44);
        ASSERT_EQ(r51.size(), 1);
        EXPECT_EQ(posicoes(r51.first(), 3, 16), "22333444000181");
        EXPECT_EQ(posicoes(r51.first(), 50, 53), "6102");
        EXPECT_EQ(posicoes(r51.first(), 54, 105), QString(52, '0'));  // total, IPI, exempt, other
        EXPECT_EQ(posicoes(r51.first(), 126, 126), "2");
        // The others as the book has them, situation "N".
        QStringList outros;
        for (const QString& l : doTipo(linhas, "50"))
            if (posicoes(l, 46, 51) != "000102")
                outros << l;
        EXPECT_EQ(arquivo(outros, 46, 52, {{122, 125}, {57, 69}, {70, 82}, {83, 95}, {96, 108}, {109, 121}}),
                  livro(", L.ALIQ_ICMS", {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS"}, false,
                        " having max(coalesce(L.NUMERO_DOCUMENTO, '')) <> '000102'"));
        for (const QString& l : outros)
            EXPECT_EQ(posicoes(l, 126, 126), "N");

        // No record 54 of its items; its product, which no other record names, has no 75.
        for (const QString& l : doTipo(linhas, "54"))
            EXPECT_NE(posicoes(l, 22, 27), "000102");
        std::set<QString> produtos75;
        for (const QString& l : doTipo(linhas, "75"))
            produtos75.insert(posicoes(l, 19, 32).trimmed());
        const std::set<QString> esperados75 = QString(modo) == "O" ? std::set<QString>{"1001", "1002"} : std::set<QString>{};
        EXPECT_EQ(produtos75, esperados75);

        // The records 88: its partner declared, the balance the counted documents' exits less entries.
        QStringList parceiros, saldo;
        for (const QString& l : doTipo(linhas, "88")) {
            if (posicoes(l, 12, 15) == "1040")
                parceiros << posicoes(l, 16, 29);
            if (posicoes(l, 12, 15) == "1500")
                saldo << posicoes(l, 30, 42);
        }
        EXPECT_TRUE(parceiros.contains("22333444000181"));
        const Currency esperado =
            scalar("select sum(case when coalesce(D.FMNFINDOPERACAO, L.TIPO_MOVIMENTO_ESC) = 'S' then L.VALOR_CONTABIL "
                   "else -L.VALOR_CONTABIL end) from ALFM2001 L left join ALFM20NF D on D.FMNFCODIGO = L.FMNFCODIGO "
                   "where coalesce(L.AUX1, '') <> 'ISS' and coalesce(D.FMNFCODSITUACAO, L.FMCODSITUACAO, '') <> '04'")
                .asCurrency();
        EXPECT_EQ(esperado, v("370"));
        EXPECT_EQ(saldo, QStringList{QString("%1").arg(centavos(esperado), 13, '0')});
    }
}

// The file goes under the data folder in use, so two folders keep their own.
TEST_F(SintegraConversaoTest, TheFileIsWrittenUnderTheDataFolder)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    qputenv("CTB_DATA_DIR", pasta.path().toUtf8());
    const QString esperado = QDir(pasta.path()).filePath("SINTEGRA/SINTEGRA.TXT");
    EXPECT_EQ(caminho(), esperado);
    const QStringList linhas = gerar();
    qunsetenv("CTB_DATA_DIR");
    EXPECT_TRUE(QFile::exists(esperado));
    EXPECT_EQ(linhas.first().left(2), "10");
    EXPECT_NE(caminho(), esperado);
}

}  // namespace

