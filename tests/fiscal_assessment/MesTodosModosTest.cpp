// One month in each conversion mode: invoices converted (one of four-place
// items, a cancelled one, a denied one and a return), lines typed in the book
// (an exit of two lines, an entry, a transport document) and book documents (an
// exit to another state, a transport entry). Its SINTEGRA file, its GIA file,
// the ICMS, IPI and PIS/COFINS assessments, the two ICMS/IPI registers, the
// two PIS/COFINS registers (totals, CFOP and state summaries) and the
// consolidation by CST all give the figures of the test's own SQL over the
// book lines that count: each row's amount to the cent, then summed.
#include "ArquivoSintegraFixture.h"
#include "ArquivosEntrega.h"
#include "FigurasDoMes.h"
#include "LFExportaGIAFixture.h"
#include "LFRelatoriosJanela.h"

#include "udmRelCTB.h"
#include "uJanelasRelatoriosFiscais.h"
#include "uLFExportaGIA.h"
#include "uLFRelatoriosApuracao.h"

#include <array>
#include <map>

using namespace ctb;
using namespace ctb::test;

namespace {

const QDate Hoje(2024, 4, 5);

// A book line counts unless it or its document is cancelled or the document
// (the line, without one) was denied.
const QString Conta = "coalesce(L.FMCANCELADO, 'N') <> 'S' and coalesce(L.TIPO_MOVIMENTO_ESC, '') <> 'C' "
                      "and coalesce(D.FMNFCANCELADO, 'N') <> 'S' "
                      "and coalesce(D.FMNFCODSITUACAO, L.FMCODSITUACAO, '') <> '04'";
const QString Linhas = "from ALFM2001 L left join ALFM20NF D on D.FMNFCODIGO = L.FMNFCODIGO where L.IAUX2 = 1 and ";

}  // namespace

class MesTodosModosTest : public ExportaGIATest<JanelaRelatoriosTest<ArquivoSintegraTest>> {
protected:
    void SetUp() override
    {
        ExportaGIATest<JanelaRelatoriosTest<ArquivoSintegraTest>>::SetUp();
        if (IsSkipped())
            return;
        fiscal_reports::RegistrarJanelasRelatoriosFiscais();
        fiscal_assessment::RegistrarRelatoriosApuracao();
        // The sample company, whose CNPJ and IE the layout check takes.
        empresaGIA(*dm, {.ie = "254.137.687", .cnpj = "34.567.891/0001-84",
                         .nome = "Serra Azul Comércio de Alimentos Ltda", .fone = "4832224150"});
        fx->operacao({.codigo = "201", .cfop = "02102", .tipo = "5"});
        fx->operacao({.codigo = "602", .cfop = "06102"});
        // A return of a sale: an entry operation of type "D".
        fx->operacao({.codigo = "121", .cfop = "01202", .tipo = "D"});
        operacao("121", {{"OFENQUADRAICMS", "A"}, {"COD_TRIB", "00"}, {"OFENQUADRAIPI", "A"}});
    }
    void TearDown() override
    {
        delete frame::dmRelCTB;
        ExportaGIATest<JanelaRelatoriosTest<ArquivoSintegraTest>>::TearDown();
    }

    // A line typed in the book, without a book document, every amount `valor`.
    void digitada(const char* numero, const char* emitente, const char* movimento, const char* cfop,
                  const char* modelo, const char* valor, const char* icms)
    {
        fx->linhaLivro(linha(numero, emitente, movimento, cfop, valor, icms, 0, {{"FMMODELO", modelo}}));
    }
    // A book document and its lines, of the values given, each line the group of an item.
    void documento(const char* numero, const char* emitente, const char* movimento, const char* cfop,
                   const char* modelo, std::initializer_list<std::pair<const char*, const char*>> valores)
    {
        const QDateTime dia(QDate(2024, 3, 12), QTime(0, 0));
        const int d = fx->documentoLivro({.operacao = movimento, .documento = numero, .emitente = emitente,
                                          .serie = "1", .modelo = modelo,
                                          .indEmitente = QString(movimento) == "S" ? "0" : "1",
                                          .dataDocumento = dia.date(), .dataMovimento = dia.date(),
                                          .colunas = {{"FMNFAPURACAO", "A"}, {"MELOCAL", "01"}}});
        int grupo = 0;
        for (const auto& [valor, icms] : valores) {
            LinhaLivro l = linha(numero, emitente, movimento, cfop, valor, icms, d);
            l.grupo = ++grupo;
            fx->linhaLivro(l);
            fx->itemLivro({.documento = d, .grupo = grupo, .cfop = cfop, .valor = v(valor),
                           .colunas = {{"MEITCFOP", l.operacao}, {"PRCODIGO", "1001"}, {"FMITICMSBASE", v(valor)},
                                       {"FMITICMSVALOR", v(icms)}, {"FMITICMSISENTO", v(valor)},
                                       {"FMITICMSOUTRAS", v(valor)}, {"FMITIPIBASE", v(valor)},
                                       {"FMITIPIVALOR", v(icms)}, {"FMITIPIISENTO", v(valor)},
                                       {"FMITIPIOUTRAS", v(valor)}, {"FMITVALORMERCADORIAS", v(valor)},
                                       {"FMITVALORSERVICOS", Currency()}, {"FMITPISBASE", v(valor)},
                                       {"FMITPISVALOR", v(icms)}, {"FMITCOFINSBASE", v(valor)},
                                       {"FMITCOFINSVALOR", v(icms)}}});
        }
    }
    // The month's operation of each CFOP.
    static QString operacaoDe(const QString& cfop)
    {
        return std::map<QString, QString>{{"05102", "501"}, {"06102", "602"}, {"01102", "101"}, {"02102", "201"}}.at(cfop);
    }
    static LinhaLivro linha(const char* numero, const char* emitente, const char* movimento, const char* cfop,
                            const char* valor, const char* icms, int documento, Colunas colunas = {})
    {
        colunas.emplace_back("ESTADO", QString(cfop).startsWith("06") ? "PR" : "SC");
        // PIS and COFINS: the value as base, the ICMS as tax.
        for (const char* base : {"FMPISBC", "FMCOFINSBC"})
            colunas.emplace_back(base, v(valor));
        for (const char* imposto : {"FMPISVLR", "FMCOFINSVLR"})
            colunas.emplace_back(imposto, v(icms));
        return {.documento = documento, .cfop = cfop, .movimento = movimento, .valor = v(valor),
                .data = QDate(2024, 3, 12), .base = v(valor), .icms = v(icms), .outras = v(valor),
                .numero = numero, .emitente = emitente, .operacao = operacaoDe(cfop),
                .dataMovimento = QDate(2024, 3, 12), .serie = "1", .filial = "01", .isento = v(valor),
                .baseIpi = v(valor), .ipi = v(icms), .isentoIpi = v(valor), .outrasIpi = v(valor),
                .colunas = colunas};
    }

    // March: an exit and an entry of four-place items, a cancelled exit, a
    // denied exit and a return, converted in the mode; an exit typed as two
    // lines of 10,006 and 20,007 (30,00 and ICMS 3,00 in the registers' cents),
    // an entry typed as one line of 0,005 (0,00), a transport document typed as
    // 15,005; and two book documents, an exit to another state of 7,0099 and
    // 3,0051 and a transport entry of 5,005 twice.
    void marco()
    {
        nota({.documento = "000501", .cliente = "00001", .total = v("36.6688"),
              .itens = {ItemNota{.produto = "1001",
                                 .total = v("33.3349"),
                                 .colunas = {{"ICMS_ITEM", v("17")}, {"MEITBASEICMS", v("33.3349")},
                                             {"MEITVALORICMS", v("5.6669")}, {"MEITBASEIPI", v("33.3349")},
                                             {"IPI_ITEM", v("10")}, {"TOTAL_IPI_ITEM", v("3.3339")}}}}},
             {{"MEMODELO", "55"}, {"TOTAL_PRODUTOS", v("33.3349")}, {"BCI", v("33.3349")},
              {"TOTAL_ICMS", v("5.6669")}, {"TOTAL_IPI", v("3.3339")}, {"RBCIIPI", v("33.3349")}});
        nota({.documento = "000502", .cliente = "00010", .operacao = "101", .entradaSaida = "E", .total = v("10.005"),
              .itens = {ItemNota{.produto = "1002",
                                 .total = v("10.005"),
                                 .colunas = {{"ICMS_ITEM", v("12")}, {"MEITBASEICMS", v("10.005")},
                                             {"MEITVALORICMS", v("1.2006")}}}}},
             {{"MEMODELO", "55"}, {"BCI", v("10.005")}, {"TOTAL_ICMS", v("1.2006")}});
        for (const auto& [numero, coluna, valor] :
             {std::tuple{"000503", "OPERACAOP", "CA"}, std::tuple{"000504", "MEDENEGADO", "S"}})
            nota({.documento = numero, .cliente = "00001", .total = v("40"), .itens = {item("1001", "40", "17")}},
                 {{"MEMODELO", "55"}, {"BCI", v("40")}, {"TOTAL_ICMS", v("6.8")}, {coluna, QString(valor)}});
        nota({.documento = "000505", .cliente = "00001", .operacao = "121", .entradaSaida = "E", .total = v("12.3456"),
              .itens = {item("1001", "12.3456", "17")}},
             {{"MEMODELO", "55"}, {"BCI", v("12.3456")}, {"TOTAL_ICMS", v("2.0987")}});
        digitada("000511", "00001", "S", "05102", "55", "10.006", "1.006");
        digitada("000511", "00001", "S", "05102", "55", "20.007", "2.007");
        digitada("000512", "00010", "E", "01102", "55", "0.005", "0.005");
        digitada("000513", "00001", "S", "05102", "57", "15.005", "1.005");
        documento("000521", "00002", "S", "06102", "55", {{"7.0099", "0.8419"}, {"3.0051", "0.3609"}});
        documento("000522", "00010", "E", "02102", "57", {{"5.005", "0.6006"}, {"5.005", "0.6006"}});
    }

    // The test's own figures: the lines that count, by `chave`, each column to
    // the cent then summed, as the reports print them.
    std::map<QString, QStringList> figuras(const QString& chave, const QStringList& colunas, const QString& onde)
    {
        return figurasDoLivro(dm->Database1, chave, colunas, Linhas + Conta + " and " + onde);
    }
    Currency figura(const QString& coluna, const QString& onde)
    {
        return scalar("select coalesce(sum(trunc(L." + coluna + ", 2)), 0) " + Linhas + Conta + " and " + onde)
            .asCurrency();
    }

    // A report of March through the window, its lines blanks collapsed.
    QStringList relatorio(const QString& chave, std::initializer_list<int> opcoes = {})
    {
        return simplificadas(pesquisar(chave, opcoes));
    }
    static QStringList valores(const QStringList& linhas, const QString& rotulo)
    {
        return valoresDaLinha(linhas, rotulo);
    }
    static std::map<QString, QStringList> totaisPorUF(const QStringList& linhas) { return totaisPorUFImpressos(linhas); }
    static std::map<QString, QStringList> subtotais(const QStringList& linhas, const QString& rotulo, int n)
    {
        return subtotaisImpressos(linhas, rotulo, n);
    }
};

TEST_F(MesTodosModosTest, TheFilesTheAssessmentsAndTheRegistersGiveTheSameFiguresInEveryMode)
{
    for (const char* modo : {"O", "", "S"}) {
        SCOPED_TRACE(std::string("mode \"") + modo + "\"");
        limpar();
        dm->Database1.execute("delete from ALFM20IT");
        dm->Database1.execute("delete from ALFM20NF");
        dm->Database1.execute("delete from AUGC80SPSLTR");
        marco();
        dm->GravarConfigEmpresa("LFOPERACAOITEM", modo);
        // The bases kept at four places where the item-level mode keeps them.
        converter([](TfmLFConversao& w) {
            w.ckNaoValidaSPED->setChecked(true);
            w.CkNaoArredondaValorABNT->setChecked(true);
        });
        fmLFConversao->Close();
        // Four-place rows in the month, whatever the mode.
        ASSERT_GT(contar("select count(*) from ALFM2001 where VALOR_CONTABIL <> trunc(VALOR_CONTABIL, 2)"), 0);

        const bool porItem = QString(modo) == "O";
        const QStringList linhas = gerar({QString(porItem ? "2" : "5") + SemItens});

        const QStringList r50 = doTipo(linhas, "50"), r70 = doTipo(linhas, "70");
        EXPECT_EQ(arquivo(r50, 46, 52, {{122, 125}, {57, 69}, {70, 82}, {83, 95}, {96, 108}, {109, 121}}),
                  livro(", L.ALIQ_ICMS", {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS"}, false));
        EXPECT_EQ(arquivo(doTipo(linhas, "51"), 44, 50, {{54, 66}, {67, 79}, {80, 92}, {93, 105}}),
                  livro(QString(), {"VALOR_CONTABIL", "VALOR_IPI", "ISENTO_IPI", "OUTRAS_IPI"}, false,
                        " having sum(trunc(L.BASE_CALCULO_IPI, 2)) > 0"));
        EXPECT_EQ(arquivo(r70, 46, 52, {{56, 68}, {69, 82}, {83, 96}, {97, 110}, {111, 124}}),
                  livro(QString(), {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS"}, true));
        // No substitution in the month: no record 53.
        EXPECT_EQ(doTipo(linhas, "53"), QStringList());
        // The typed exit of 10,006 and 20,007: 30,00 and ICMS 3,00; the entry of 0,005: 0,00.
        for (const QString& l : r50) {
            if (posicoes(l, 46, 51) == "000511")
                EXPECT_EQ(posicoes(l, 57, 69) + posicoes(l, 83, 95), "00000000030000000000000300");
            if (posicoes(l, 46, 51) == "000512")
                EXPECT_EQ(posicoes(l, 57, 121), QString(65, '0'));
        }

        // Records 54: each item's amounts in cents.
        QStringList itens;
        db::Statement s(dm->Database1,
                        "select lpad(trim(D.MEDOCUMENTO), 6, '0'), trunc(I.FMITVALORMERCADORIAS, 2) + "
                        "trunc(I.FMITVALORSERVICOS, 2), trunc(I.FMITVALORDESCONTO, 2), trunc(I.FMITICMSBASE, 2), "
                        "trunc(I.FMITICMSSTBASE, 2), trunc(I.FMITIPIVALOR, 2) from ALFM20IT I join ALFM20NF D on "
                        "D.FMNFCODIGO = I.FMNFCODIGO where D.FMNFCANCELADO <> 'S' and coalesce(D.FMNFCODSITUACAO, '') <> '04' "
                        "and D.FMNFMODELO <> '57'");
        s.execute();
        while (s.fetch()) {
            QStringList campos{s.value(0).asString()};
            for (int i = 1; i < 6; ++i)
                campos << centavos(s.value(i).asCurrency());
            itens << campos.join(' ');
        }
        itens.sort();
        QStringList r54;
        for (const QString& l : doTipo(linhas, "54")) {
            QStringList campos{posicoes(l, 22, 27)};
            for (const auto& [de, ate] : {std::pair{63, 74}, {75, 86}, {87, 98}, {99, 110}, {111, 122}})
                campos << centavos(posicoes(l, de, ate));
            r54 << campos.join(' ');
        }
        r54.sort();
        EXPECT_EQ(r54, itens);
        EXPECT_EQ(r54.size(), porItem ? 5 : 2);

        // Records 88: exits less entries, each declared line's cents.
        QStringList saldo;
        for (const QString& l : doTipo(linhas, "88"))
            if (posicoes(l, 12, 15) == "1500")
                saldo << posicoes(l, 30, 42);
        const Currency esperado =
            scalar("select sum(iif(coalesce(D.FMNFINDOPERACAO, L.TIPO_MOVIMENTO_ESC) = 'S', 1, -1) * "
                   "trunc(L.VALOR_CONTABIL, 2)) " + Linhas + Conta + " and coalesce(L.AUX1, '') <> 'ISS'")
                .asCurrency();
        EXPECT_EQ(saldo, QStringList{centavos(esperado).rightJustified(13, '0')});

        // The month's ICMS: credits of the entries, debits of the exits.
        const QString entradas = "L.TIPO_MOVIMENTO_ESC = 'E'", saidas = "L.TIPO_MOVIMENTO_ESC = 'S'";
        const Currency C = figura("VL_ICMS", entradas), D = figura("VL_ICMS", saidas);
        ASSERT_GT(D, C);

        // The GIA file: by CFOP, the lines that count (accounting value, base,
        // ICMS, exempt), and C, D and the balance in its header.
        std::map<QString, QStringList> porCFOP =
            figuras("substring(L.CODIGO_FISCAL from 2 for 4)", {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO"},
                    "1 = 1");
        esperarExportacao("Não", fiscal_reports::ArquivoGIA(Hoje));
        fiscal_reports::ContextoRelatorio ctx;
        ctx.relatorio = "Apuração > GIA";
        ctx.serieCupom = "RZ";
        fiscal_reports::ExportarDadosGIA(ctx, {QDate(2024, 3, 1), QDate(2024, 3, 31)}, Hoje);
        driver.verify();
        const QStringList gia = linhasCrLf(lerArquivo(fiscal_reports::ArquivoGIA(Hoje)));
        std::map<QString, QStringList> daGia;
        for (const QString& l : gia)
            if (posicoes(l, 31, 33) == "X01" || posicoes(l, 31, 33) == "X05")
                for (int i = 0; i < 4; ++i)
                    daGia[posicoes(l, 37, 40)] << textoValor(Currency::fromRaw(
                        posicoes(l, 41 + 13 * i, 53 + 13 * i).toLongLong() * 100));
        EXPECT_EQ(daGia, porCFOP);
        ASSERT_FALSE(gia.isEmpty());
        const auto cents = [](const QString& campo) { return Currency::fromRaw(campo.toLongLong() * 100); };
        EXPECT_EQ(cents(posicoes(gia[0], 44, 58)), C);
        EXPECT_EQ(cents(posicoes(gia[0], 149, 163)), D);
        EXPECT_EQ(cents(posicoes(gia[0], 330, 344)), D - C);

        // The ICMS and IPI assessments: credits, debits and the balance due.
        for (const auto& [chave, coluna] : {std::pair{"Apuração > ICMS", "VL_ICMS"}, {"Apuração > IPI", "VALOR_IPI"}}) {
            SCOPED_TRACE(chave);
            const QStringList apuracao = relatorio(chave);
            const Currency credito = figura(coluna, entradas), debito = figura(coluna, saidas);
            EXPECT_EQ(valores(apuracao, "Créditos Por Entradas:").value(0), textoValor(credito));
            EXPECT_EQ(valores(apuracao, "Débitos Por Saídas:").value(0), textoValor(debito));
            EXPECT_EQ(valores(apuracao, "Saldo Devedor a Recolher do Mês:").value(0), textoValor(credito - debito));
        }

        // The PIS/COFINS assessment: each tax's credits, debits and balance due.
        const QStringList pisCofins = relatorio("Apuração > PIS/COFINS");
        for (const auto& [rotulo, figuras] :
             {std::pair{"Créditos Por Entradas:", std::pair{figura("FMPISVLR", entradas), figura("FMCOFINSVLR", entradas)}},
              {"Débitos Por Saídas:", {figura("FMPISVLR", saidas), figura("FMCOFINSVLR", saidas)}},
              {"Saldo Devedor a Recolher:",
               {figura("FMPISVLR", entradas) - figura("FMPISVLR", saidas),
                figura("FMCOFINSVLR", entradas) - figura("FMCOFINSVLR", saidas)}}})
            EXPECT_EQ(valores(pisCofins, rotulo).mid(0, 2),
                      (QStringList{textoValor(figuras.first), textoValor(figuras.second)}))
                << rotulo;

        // The registers: the exits' totals, and both registers' summaries by
        // CFOP and by state (accounting value, base, ICMS).
        const QStringList livroSaidas = relatorio("Livros > Saída > ICMS/IPI", {0});
        EXPECT_EQ(valores(livroSaidas, "Total ICMS R$"),
                  (QStringList{textoValor(figura("BASE_CALCULO", saidas)), textoValor(D),
                               textoValor(figura("VL_ISENTO", saidas)), textoValor(figura("VL_OUTRAS", saidas))}));
        const QStringList livroEntradas = relatorio("Livros > Entrada > ICMS/IPI", {0});
        for (const auto& [livro, lado] : {std::pair{&livroSaidas, saidas}, {&livroEntradas, entradas}}) {
            EXPECT_EQ(subtotais(*livro, "CFOP: ", 3),
                      figuras("L.CODIGO_FISCAL", {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS"}, lado));
            EXPECT_EQ(subtotais(*livro, "UF: ", 3),
                      figuras("L.ESTADO", {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS"}, lado));
        }
        // The entries' totals lines (every amount of the month is positive, so
        // each counts as a whole).
        for (const auto& [rotulo, coluna] :
             {std::pair{"Geral R$", "VALOR_CONTABIL"}, {"Total ICMS: 1 R$", "VL_ICMS"}, {"Total ICMS: 2 R$", "VL_ISENTO"},
              {"Total ICMS: 3 R$", "VL_OUTRAS"}, {"Total IPI: 1 R$", "VALOR_IPI"}, {"Total IPI: 2 R$", "ISENTO_IPI"},
              {"Total IPI: 3 R$", "OUTRAS_IPI"}})
            EXPECT_EQ(valores(livroEntradas, rotulo).value(0), textoValor(figura(coluna, entradas))) << rotulo;

        // The PIS/COFINS registers: their totals lines, their summaries by CFOP
        // and, with "Resumo por UF/CFOP", their totals by state.
        const QStringList pisCofinsColunas = {"VALOR_CONTABIL", "FMPISBC", "FMPISVLR", "FMCOFINSBC", "FMCOFINSVLR"};
        for (const bool entrada : {true, false}) {
            const QString chave = entrada ? "Livros > Entrada > PIS/COFINS" : "Livros > Saída > PIS/COFINS";
            const QString& lado = entrada ? entradas : saidas;
            SCOPED_TRACE(chave.toStdString());
            const QStringList porCFOP = relatorio(chave), porUF = relatorio(chave, {entrada ? 1 : 0});
            if (entrada) {
                EXPECT_EQ(valores(porCFOP, "Geral R$").value(0), textoValor(figura("VALOR_CONTABIL", lado)));
                EXPECT_EQ(valores(porCFOP, "Total PIS: R$").value(0), textoValor(figura("FMPISVLR", lado)));
                EXPECT_EQ(valores(porCFOP, "Total COFINS: R$").value(0), textoValor(figura("FMCOFINSVLR", lado)));
            } else {
                EXPECT_EQ(valores(porCFOP, "Total PIS R$"),
                          (QStringList{textoValor(figura("FMPISBC", lado)), textoValor(figura("FMPISVLR", lado))}));
                EXPECT_EQ(valores(porCFOP, "Total COFINS R$"),
                          (QStringList{textoValor(figura("FMCOFINSBC", lado)), textoValor(figura("FMCOFINSVLR", lado))}));
            }
            EXPECT_EQ(subtotais(porCFOP, "CFOP: ", 5), figuras("L.CODIGO_FISCAL", pisCofinsColunas, lado));
            EXPECT_EQ(totaisPorUF(porUF), figuras("L.ESTADO", pisCofinsColunas, lado));
        }
        // The consolidation by CST: its subtotals (a line of five amounts alone)
        // add up to the month's PIS and COFINS bases and values, both sides.
        std::array<Currency, 4> porCST{};
        for (const QString& l : relatorio("Consolidação > PIS/COFINS por CST"))
            if (const QStringList v = valoresImpressos(l); v.size() == 5 && v.join(' ') == l)
                for (int i = 0; i < 4; ++i)
                    porCST[i] += dinheiro(v[i + 1]);
        QStringList cst, doMes;
        for (const Currency& c : porCST)
            cst << textoValor(c);
        for (const char* coluna : {"FMPISBC", "FMCOFINSBC", "FMPISVLR", "FMCOFINSVLR"})
            doMes << textoValor(figura(coluna, "1 = 1"));
        EXPECT_EQ(cst, doMes);
    }
}

// A document in the book twice (its book document, and a line typed for it
// after): the SINTEGRA file, whose records of it would be repeated, is refused
// naming it, and the book registers name it before they are written.
TEST_F(MesTodosModosTest, ADocumentInTheBookTwiceIsNamedBeforeTheFileAndTheRegisters)
{
    documento("000601", "00001", "S", "05102", "55", {{"40", "6.8"}});
    digitada("000601", "00001", "S", "05102", "55", "40", "6.8");
    const QString emDobro = "Documento(s) duas vezes no livro fiscal (convertido e também lançado no livro, ou "
                            "convertido em dois modos), contado(s) duas vezes nos totais: 000601 série 1, modelo 55, "
                            "emitente 00001, operação 501. Exclua o lançamento a mais e gere de novo.";
    TfmLFSintegra64& w = sintegra();
    driver.expectError(emDobro + " Arquivo não gerado.");
    w.btnExpTXT->click();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_FALSE(QFile::exists(caminho()));
    for (const char* livro : {"Livros > Saída > ICMS/IPI", "Livros > Entrada > ICMS/IPI"}) {
        driver.expectWarning(emDobro);
        relatorio(livro);
        EXPECT_EQ(driver.pending(), 0u) << livro;
    }
}
