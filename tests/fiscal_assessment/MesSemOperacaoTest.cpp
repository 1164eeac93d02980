// What the forms let a user leave empty, every statement still counts. A month
// typed in the book-entry window on the sample company as it starts, with no
// operation registered, and a book document whose items name no registered
// operation: the registers' details, their summaries by CFOP (each operation
// and nature), by state and by state and CFOP, the ICMS assessment, the GIA
// register and file, and the SINTEGRA file give the figures of the test's own
// SQL over the book lines, each line under its CFOP with a blank nature. A
// service typed in the ISSQN window, whose operation is not registered either,
// is in the ISSQN register and in no ICMS or IPI statement.
#include "ArquivosEntrega.h"
#include "FigurasDoMes.h"
#include "LFExportaGIAFixture.h"
#include "LFRelatoriosJanela.h"
#include "MesDigitado.h"

#include "udmRelCTB.h"
#include "uJanelasRelatoriosFiscais.h"
#include "uLFExportaGIA.h"
#include "uLFRelatoriosApuracao.h"
#include "uLFSintegraRegistros.h"

#include <QRegularExpression>
#include <map>

using namespace ctb;
using namespace ctb::test;

namespace {

// Each direction by its CFOP group, as every statement reads it.
const QString Saidas = "substring(L.CODIGO_FISCAL from 2 for 1) in ('5', '6', '7')";
const QString Entradas = "substring(L.CODIGO_FISCAL from 2 for 1) in ('1', '2', '3')";
// The ICMS and IPI statements leave out the lines of kind "ISS", whose ICMS and
// IPI columns hold the service's tax.
const QString SemISS = " and coalesce(L.AUX1, '') <> 'ISS'";
const QStringList ColunasICMS = {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS"};
const QStringList ColunasICMSIPI = ColunasICMS + QStringList{"VL_ISENTO",  "VL_OUTRAS",  "BASE_CALCULO_IPI",
                                                             "VALOR_IPI",  "ISENTO_IPI", "OUTRAS_IPI"};
const QStringList ColunasPISCOFINS = {"VALOR_CONTABIL", "FMPISBC", "FMPISVLR", "FMCOFINSBC", "FMCOFINSVLR"};

}  // namespace

class LivroSemOperacaoTest : public JanelaLivroFiscalTest {
protected:
    void fecharJanelas() override
    {
        if (fiscal_books::fmLFMovimento)
            fechar(fiscal_books::fmLFMovimento.get(), dm->quLFMov);
    }
};

class MesSemOperacaoTest : public JanelaRelatoriosTest<LivroSemOperacaoTest> {
protected:
    void SetUp() override
    {
        JanelaRelatoriosTest<LivroSemOperacaoTest>::SetUp();
        if (IsSkipped())
            return;
        fiscal_reports::RegistrarJanelasRelatoriosFiscais();
        fiscal_assessment::RegistrarRelatoriosApuracao();
        ug::DefinirMostrarArquivo([](const QString&) {});
    }
    void TearDown() override
    {
        ug::DefinirMostrarArquivo(nullptr);
        delete frame::dmRelCTB;
        JanelaRelatoriosTest<LivroSemOperacaoTest>::TearDown();
    }

    // The test's own figures: the company's book lines where `onde`, by `chave`.
    std::map<QString, QStringList> figuras(const QString& chave, const QStringList& colunas, const QString& onde)
    {
        return figurasDoLivro(dm->Database1, chave, colunas, "from ALFM2001 L where L.IAUX2 = 1 and " + onde);
    }
    QStringList figura(const QStringList& colunas, const QString& onde) { return figuras("1", colunas, onde)["1"]; }
    QStringList relatorio(const QString& chave, std::initializer_list<int> opcoes = {})
    {
        return simplificadas(pesquisar(chave, opcoes));
    }
    // A summary's rows of an operation without a nature ("- 1.000,00 …", "777 - 200,00 …"),
    // by the CFOP of the subtotal that closes their block: their first `n` amounts.
    static std::map<QString, QStringList> semNatureza(const QStringList& linhas, int n)
    {
        static const QRegularExpression linha("^(\\S+ )?- \\d");
        std::map<QString, QStringList> out;
        QStringList bloco;
        for (const QString& l : linhas) {
            if (linha.match(l).hasMatch())
                bloco << valoresImpressos(l).mid(0, n);
            else if (l.startsWith("CFOP: ")) {
                out[l.mid(6).section(' ', 0, 0).remove('*')] << bloco;
                bloco.clear();
            }
        }
        return out;
    }
};

TEST_F(MesSemOperacaoTest, EveryRegisterSummaryAssessmentAndFileCountsTheLinesTypedWithoutAnOperation)
{
    ASSERT_EQ(scalar("select count(*) from AFVC0901").asInt(), 0);
    DigitarMes();
    ASSERT_EQ(scalar("select count(*) from ALFM2001 where IAUX2 = 1 and coalesce(OPERACAO, '') = '' and "
                     "coalesce(OFCODIGOITEM, '') = '' and FMNFCODIGO is null")
                  .asInt(),
              qint64(MesDigitado().size()));
    DigitarServicoISSQN("3");
    ASSERT_EQ(scalar("select count(*) from ALFM2001 where IAUX2 = 1 and AUX1 = 'ISS' and VALOR_IPI = 6").asInt(), 1);

    for (const auto& [livro, lado] : {std::pair{"Livros > Saída > ICMS/IPI", Saidas},
                                      std::pair{"Livros > Entrada > ICMS/IPI", Entradas}}) {
        SCOPED_TRACE(livro);
        // "Resumo por Estado": the summaries by CFOP and by state.
        const QString icms = lado + SemISS;
        const QStringList linhas = relatorio(livro, {0});
        const std::map<QString, QStringList> porCFOP = figuras("L.CODIGO_FISCAL", ColunasICMS, icms);
        EXPECT_EQ(subtotaisImpressos(linhas, "CFOP: ", 3), porCFOP);
        // Each CFOP's one row: no operation, no nature, the CFOP's figures.
        EXPECT_EQ(semNatureza(linhas, 3), porCFOP);
        EXPECT_EQ(subtotaisImpressos(linhas, "UF: ", 3), figuras("L.ESTADO", ColunasICMS, icms));
        // The register's own totals, over its detail.
        if (lado == Saidas)
            EXPECT_EQ(valoresDaLinha(linhas, "Total ICMS R$").mid(0, 2), figura({"BASE_CALCULO", "VL_ICMS"}, icms));
        else
            EXPECT_EQ(valoresDaLinha(linhas, "Geral R$").mid(0, 1), figura({"VALOR_CONTABIL"}, icms));
        // "Resumo por UF/CFOP": the list's totals by state.
        EXPECT_EQ(totaisPorUFImpressos(relatorio(livro, {3})), figuras("L.ESTADO", ColunasICMSIPI, icms));
    }
    // The PIS/COFINS registers: every line under its CFOP, with nothing of either tax.
    for (const auto& [livro, lado, porUF] : {std::tuple{"Livros > Saída > PIS/COFINS", Saidas, 0},
                                             std::tuple{"Livros > Entrada > PIS/COFINS", Entradas, 1}}) {
        SCOPED_TRACE(livro);
        EXPECT_EQ(subtotaisImpressos(relatorio(livro), "CFOP: ", 5), figuras("L.CODIGO_FISCAL", ColunasPISCOFINS, lado));
        EXPECT_EQ(totaisPorUFImpressos(relatorio(livro, {porUF})), figuras("L.ESTADO", ColunasPISCOFINS, lado));
    }

    // The ICMS and IPI assessments: the credits of the entries, the debits of the exits.
    for (const auto& [chave, coluna] : {std::pair{"Apuração > ICMS", "VL_ICMS"}, {"Apuração > IPI", "VALOR_IPI"}}) {
        SCOPED_TRACE(chave);
        const QStringList apuracao = relatorio(chave);
        const Currency credito = dinheiro(figura({coluna}, Entradas + SemISS).value(0));
        const Currency debito = dinheiro(figura({coluna}, Saidas + SemISS).value(0));
        EXPECT_EQ(valoresDaLinha(apuracao, "Créditos Por Entradas:").mid(0, 1), QStringList{textoValor(credito)});
        EXPECT_EQ(valoresDaLinha(apuracao, "Débitos Por Saídas:").mid(0, 1), QStringList{textoValor(debito)});
    }
    // The ISSQN register of the service's CFOP group: its base and its tax.
    const QStringList issqn = valoresDaLinha(relatorio("Livros > Saída > ISSQN"), "Total ISSQN R$");
    EXPECT_EQ(issqn.value(0), "300,00");
    EXPECT_EQ(dinheiro(issqn.value(1)) + dinheiro(issqn.value(2)), Currency(6));

    // The GIA: searched, then exported; its records by CFOP (value, base, ICMS).
    relatorio("Apuração > GIA");
    const QString arquivo = fiscal_reports::ArquivoGIA(ctb::today());
    driver.expectQuestion("GIA para Retificação?", "Não")
        .expectForm("fmSelecionaData", respondeData({2024, 4, 20}))
        .expectWarning("Arquivo de exportação gerado com sucesso: [" + arquivo + "].");
    fm().btExportar->click();
    driver.verify();
    std::map<QString, QStringList> daGia;
    for (const QString& l : linhasCrLf(lerArquivo(arquivo)))
        if (posicoes(l, 31, 33) == "X01" || posicoes(l, 31, 33) == "X05")
            for (int i = 0; i < 3; ++i)
                daGia[posicoes(l, 37, 40)] << textoValor(Currency::fromRaw(
                    posicoes(l, 41 + 13 * i, 53 + 13 * i).toLongLong() * 100));
    EXPECT_EQ(daGia, figuras("substring(L.CODIGO_FISCAL from 2 for 4)", ColunasICMS, "1 = 1" + SemISS));
}

// Documents of the book whose items name no operation, or one that is not
// registered (converted before it was deleted): every statement over items
// counts them under their own CFOP, with a blank nature, and the SINTEGRA
// file's records 54 carry that CFOP.
TEST_F(MesSemOperacaoTest, ItemsWithoutARegisteredOperationCountUnderTheirOwnCfop)
{
    for (const char* operacao : {"", "777"}) {
        SCOPED_TRACE(std::string("operation \"") + operacao + "\"");
        for (const char* t : {"ALFM20IT", "ALFM20NF", "ALFM2001"})
            dm->Database1.execute(QString("delete from %1").arg(t));
        struct Documento {
            const char *numero, *movimento, *emitente, *cfop, *valor, *icms, *ir;
        };
        for (const Documento& d : {Documento{"000701", "S", "00001", "05102", "200", "34", "3"},
                                   Documento{"000702", "S", "00002", "06102", "80", "9.6", "0"},
                                   Documento{"004801", "E", "00001", "01102", "100", "17", "0"}}) {
            const QDate dia(2024, 3, 10);
            const int doc = fx->documentoLivro({.operacao = d.movimento, .documento = d.numero,
                                                .emitente = d.emitente, .serie = "1", .modelo = "55",
                                                .indEmitente = QString(d.movimento) == "S" ? "0" : "1",
                                                .dataDocumento = dia, .dataMovimento = dia,
                                                .colunas = {{"FMNFAPURACAO", "A"}, {"MELOCAL", "01"}}});
            const Currency valor = *Currency::parse(d.valor), icms = *Currency::parse(d.icms);
            const db::Value op = *operacao ? db::Value(operacao) : db::Value();
            fx->itemLivro({.documento = doc, .cfop = d.cfop, .valor = valor,
                           .colunas = {{"MEITCFOP", op}, {"PRCODIGO", "1001"}, {"FMITQUANTIDADE", Currency(1)},
                                       {"FMITVALORMERCADORIAS", valor}, {"FMITICMSBASE", valor},
                                       {"FMITICMSVALOR", icms}, {"FMITIRBASE", valor},
                                       {"FMITIRVALOR", *Currency::parse(d.ir)}}});
            fx->linhaLivro({.documento = doc, .cfop = d.cfop, .movimento = d.movimento, .valor = valor,
                            .data = dia, .base = valor, .icms = icms, .numero = d.numero, .emitente = d.emitente,
                            .operacao = operacao, .dataMovimento = dia, .serie = "1", .filial = "01",
                            .colunas = {{"ESTADO", QString(d.cfop).startsWith("06") ? "PR" : "SC"},
                                        {"FMMODELO", "55"}}});
        }
        dm->IBTransaction1().commitRetaining();

        for (const auto& [livro, lado] : {std::pair{"Livros > Saída > ICMS/IPI", Saidas},
                                          std::pair{"Livros > Entrada > ICMS/IPI", Entradas}}) {
            SCOPED_TRACE(livro);
            const QStringList linhas = relatorio(livro);
            const std::map<QString, QStringList> porCFOP = figuras("L.CODIGO_FISCAL", ColunasICMS, lado);
            EXPECT_EQ(subtotaisImpressos(linhas, "CFOP: ", 3), porCFOP);
            EXPECT_EQ(semNatureza(linhas, 3), porCFOP);
        }
        EXPECT_EQ(subtotaisImpressos(relatorio("Livros > Saída > PIS/COFINS"), "CFOP: ", 5),
                  figuras("L.CODIGO_FISCAL", ColunasPISCOFINS, Saidas));
        EXPECT_EQ(totaisPorUFImpressos(relatorio("Livros > Saída > PIS/COFINS", {0})),
                  figuras("L.ESTADO", ColunasPISCOFINS, Saidas));

        // The IR assessment: the items' IR of the exits.
        const Currency ir = scalar("select sum(trunc(I.FMITIRVALOR, 2)) from ALFM20IT I join ALFM20NF D on "
                                   "D.FMNFCODIGO = I.FMNFCODIGO where D.FMNFINDOPERACAO = 'S'")
                                .asCurrency();
        ASSERT_GT(ir, Currency());
        bool achou = false;
        for (const QString& l : relatorio("Apuração > IR"))
            if (l.startsWith("05102")) {
                achou = true;
                EXPECT_TRUE(valoresImpressos(l).contains(textoValor(ir))) << l.toStdString();
            }
        EXPECT_TRUE(achou);

        // The SINTEGRA file: each item's record 54 under the item's CFOP.
        fiscal_books::OpcoesSintegra opcoes;
        opcoes.inicio = QDate(2024, 3, 1);
        opcoes.fim = QDate(2024, 3, 31);
        opcoes.registros74 = opcoes.registroPE = false;
        std::map<QString, QString> r54, doLivro;
        for (const QString& l : fiscal_books::MontaArquivoSintegra(opcoes).linhas)
            if (l.startsWith("54"))
                r54[l.mid(21, 6)] = l.mid(27, 4);
        db::Statement s(dm->Database1, "select D.MEDOCUMENTO, substring(I.FMITCFOP from 2 for 4) from ALFM20IT I "
                                       "join ALFM20NF D on D.FMNFCODIGO = I.FMNFCODIGO");
        s.execute();
        while (s.fetch())
            doLivro[s.value(0).asString().trimmed()] = s.value(1).asString();
        EXPECT_EQ(r54, doLivro);
    }
}
