// A month of four-place rows converted in every mode (invoices whose items carry
// four places, lines typed in the book, and book documents), then its SINTEGRA
// file and its GIA file: every figure of the records 50, 51, 54 and 70 is the
// registers' figure for the same document and CFOP (each row's amount to the
// cent, then summed: the test's own SQL), the balance of the records 88 too, and
// each CFOP of the GIA file carries what the file's records of that CFOP carry
// of the documents the GIA counts.
#include "ArquivoSintegraFixture.h"
#include "ArquivosEntrega.h"
#include "LFExportaGIAFixture.h"

#include "uLFExportaGIA.h"

#include <array>
#include <map>

using namespace ctb;
using namespace ctb::test;

namespace {

const QDate Hoje(2024, 4, 5);

class SintegraCentavosTest : public ExportaGIATest<ArquivoSintegraTest> {
protected:
    void SetUp() override
    {
        ExportaGIATest<ArquivoSintegraTest>::SetUp();
        if (IsSkipped())
            return;
        // The sample company, whose CNPJ and IE the layout check takes.
        empresaGIA(*dm, {.ie = "254.137.687", .cnpj = "34.567.891/0001-84",
                         .nome = "Serra Azul Comércio de Alimentos Ltda", .fone = "4832224150"});
        fx->operacao({.codigo = "201", .cfop = "02102", .tipo = "5"});
        fx->operacao({.codigo = "602", .cfop = "06102"});
    }

    // A line typed in the book, without a book document, every amount `valor`.
    void digitada(const char* numero, const char* emitente, const char* movimento, const char* cfop,
                  const char* modelo, const char* valor, const char* icms)
    {
        fx->linhaLivro(linha(numero, emitente, movimento, cfop, valor, icms, 0, {{"FMMODELO", modelo}}));
    }
    // A book document and its lines, of the values given.
    void documento(const char* numero, const char* emitente, const char* movimento, const char* cfop,
                   const char* modelo, std::initializer_list<std::pair<const char*, const char*>> valores)
    {
        const QDateTime dia(QDate(2024, 3, 12), QTime(0, 0));
        const int d = fx->documentoLivro({.operacao = movimento, .documento = numero, .emitente = emitente,
                                          .serie = "1", .modelo = modelo,
                                          .indEmitente = QString(movimento) == "S" ? "0" : "1",
                                          .dataDocumento = dia.date(), .dataMovimento = dia.date(),
                                          .colunas = {{"FMNFAPURACAO", "A"}, {"MELOCAL", "01"}}});
        for (const auto& [valor, icms] : valores)
            fx->linhaLivro(linha(numero, emitente, movimento, cfop, valor, icms, d));
    }
    static LinhaLivro linha(const char* numero, const char* emitente, const char* movimento, const char* cfop,
                            const char* valor, const char* icms, int documento, Colunas colunas = {})
    {
        colunas.emplace_back("ESTADO", "SC");
        return {.documento = documento, .cfop = cfop, .movimento = movimento, .valor = v(valor),
                .data = QDate(2024, 3, 12), .base = v(valor), .icms = v(icms), .outras = v(valor),
                .numero = numero, .emitente = emitente, .operacao = QString(movimento) == "S" ? "501" : "101",
                .dataMovimento = QDate(2024, 3, 12), .serie = "1", .filial = "01", .isento = v(valor),
                .baseIpi = v(valor), .ipi = v(icms), .isentoIpi = v(valor), .outrasIpi = v(valor),
                .colunas = colunas};
    }

    // March: an exit and an entry of four-place items, converted in the mode; an
    // exit typed as two lines of 10,006 and 20,007 (30,00 and ICMS 3,00 in the
    // registers' cents), an entry typed as one line of 0,005 (0,00), a transport
    // document typed as 15,005; and two book documents, counted by the GIA, an
    // exit to another state of 7,0099 and 3,0051 and a transport entry of 5,005
    // twice.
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
        digitada("000511", "00001", "S", "05102", "55", "10.006", "1.006");
        digitada("000511", "00001", "S", "05102", "55", "20.007", "2.007");
        digitada("000512", "00010", "E", "01102", "55", "0.005", "0.005");
        digitada("000513", "00001", "S", "05102", "57", "15.005", "1.005");
        documento("000521", "00002", "S", "06102", "55", {{"7.0099", "0.8419"}, {"3.0051", "0.3609"}});
        documento("000522", "00010", "E", "02102", "57", {{"5.005", "0.6006"}, {"5.005", "0.6006"}});
    }

    // The numbers, as the file writes them, of the documents the GIA counts: those
    // with a book document.
    QStringList comDocumento()
    {
        QStringList out;
        db::Statement s(dm->Database1, "select lpad(trim(MEDOCUMENTO), 6, '0') from ALFM20NF");
        s.execute();
        while (s.fetch())
            out << s.value(0).asString();
        return out;
    }
};

TEST_F(SintegraCentavosTest, EveryFigureOfTheFileIsTheRegistersAndTheGiaFilesInEveryMode)
{
    for (const char* modo : {"O", "", "S"}) {
        SCOPED_TRACE(std::string("mode \"") + modo + "\"");
        limpar();
        dm->Database1.execute("delete from ALFM20IT");
        dm->Database1.execute("delete from ALFM20NF");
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
        const QStringList linhas = gerar({QString(porItem ? "2" : "4") + SemItens});

        const QStringList r50 = doTipo(linhas, "50"), r70 = doTipo(linhas, "70");
        EXPECT_EQ(arquivo(r50, 46, 52, {{122, 125}, {57, 69}, {70, 82}, {83, 95}, {96, 108}, {109, 121}}),
                  livro(", L.ALIQ_ICMS", {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS"}, false));
        EXPECT_EQ(arquivo(doTipo(linhas, "51"), 44, 50, {{54, 66}, {67, 79}, {80, 92}, {93, 105}}),
                  livro(QString(), {"VALOR_CONTABIL", "VALOR_IPI", "ISENTO_IPI", "OUTRAS_IPI"}, false,
                        " having sum(trunc(L.BASE_CALCULO_IPI, 2)) > 0"));
        EXPECT_EQ(arquivo(r70, 46, 52, {{56, 68}, {69, 82}, {83, 96}, {97, 110}, {111, 124}}),
                  livro(QString(), {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS"}, true));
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
                        "D.FMNFCODIGO = I.FMNFCODIGO");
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
        EXPECT_EQ(r54.size(), porItem ? 2 : 0);

        // Records 88: exits less entries, each declared line's cents.
        QStringList saldo;
        for (const QString& l : doTipo(linhas, "88"))
            if (posicoes(l, 12, 15) == "1500")
                saldo << posicoes(l, 30, 42);
        const Currency esperado =
            scalar("select sum(iif(coalesce(D.FMNFINDOPERACAO, L.TIPO_MOVIMENTO_ESC) = 'S', 1, -1) * "
                   "trunc(L.VALOR_CONTABIL, 2)) from ALFM2001 L left join ALFM20NF D on D.FMNFCODIGO = L.FMNFCODIGO "
                   "where coalesce(L.AUX1, '') <> 'ISS'")
                .asCurrency();
        EXPECT_EQ(saldo, QStringList{centavos(esperado).rightJustified(13, '0')});

        // The GIA file: by CFOP, what the records of that CFOP carry of the
        // documents it counts (accounting value, base, ICMS, exempt).
        const QStringList contados = comDocumento();
        using Campos = std::array<std::pair<int, int>, 4>;
        const std::pair<QStringList, Campos> fontes[] = {{r50, {{{57, 69}, {70, 82}, {83, 95}, {96, 108}}}},
                                                         {r70, {{{56, 68}, {69, 82}, {83, 96}, {97, 110}}}}};
        std::map<QString, std::array<qint64, 4>> doArquivo;
        for (const auto& [registros, campos] : fontes)
            for (const QString& l : registros)
                if (contados.contains(posicoes(l, 46, 51)))
                    for (int i = 0; i < 4; ++i)
                        doArquivo[posicoes(l, 52, 55)][i] += posicoes(l, campos[i].first, campos[i].second).toLongLong();
        esperarExportacao("Não", fiscal_reports::ArquivoGIA(Hoje));
        fiscal_reports::ContextoRelatorio ctx;
        ctx.relatorio = "Apuração > GIA";
        ctx.serieCupom = "RZ";
        fiscal_reports::ExportarDadosGIA(ctx, {QDate(2024, 3, 1), QDate(2024, 3, 31)}, Hoje);
        driver.verify();
        std::map<QString, std::array<qint64, 4>> daGia;
        for (const QString& l : linhasCrLf(lerArquivo(fiscal_reports::ArquivoGIA(Hoje))))
            if (posicoes(l, 31, 33) == "X01" || posicoes(l, 31, 33) == "X05")
                for (int i = 0; i < 4; ++i)
                    daGia[posicoes(l, 37, 40)][i] = posicoes(l, 41 + 13 * i, 53 + 13 * i).toLongLong();
        EXPECT_EQ(daGia, doArquivo);
        EXPECT_EQ(daGia.size(), porItem ? 4u : 2u);
    }
}

}  // namespace
