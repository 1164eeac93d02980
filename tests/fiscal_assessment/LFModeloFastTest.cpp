// "Utilizar Novo Visualizador" of the fiscal-book report window over a month of
// entries and exits: the statements each key's template receives (markers
// replaced, header columns, joins and group-by texts), the rows they give, the
// module made for one preview and freed after it (also after a broken or
// missing statement), a book that is no number, DIRF's typed book, "&Imprimir"
// through the template, the key without a template, and a template preview
// saved as PDF; every template's figures against its grid's, and every template
// saved as rich text with each line within its frame.
#include "LFApuracaoJanela.h"

#include "DbGrid.h"
#include "Output.h"
#include "Query.h"
#include "QuadrosRtf.h"
#include "TextWidth.h"
#include "TextoRelatorio.h"
#include "uLFRelatorios64Impressao.h"
#include "uRegistro.h"
#include "udmRelCTB.h"

#include <QRegularExpression>
#include <QSet>

using namespace ctb;
using frame::TdmRelCTB;
using test::ItemApuracao;

namespace {

const QString Preview = QStringLiteral("fmVisualizadorRelatorio");
const QString PorEstado = QStringLiteral("Apuração > Apuração por Estado");

using Consulta = db::Query TdmRelCTB::*;

// A statement the template received: the texts it must hold and, on its first
// row, the values of the header columns.
struct Recebida {
    Consulta consulta;
    QStringList textos;
    std::vector<std::pair<QString, QString>> valores = {};
};

struct Caso {
    const char* relatorio;
    std::vector<Recebida> recebidas;
    QString livro = QStringLiteral("000");
    std::vector<int> opcoes = {};  // items ticked
};

const QString Periodo = QStringLiteral("01/03/24 à 31/03/24");

}  // namespace

class LFModeloFastTest : public LFApuracaoTest {
protected:
    void SetUp() override
    {
        LFApuracaoTest::SetUp();
        if (IsSkipped())
            return;
        fx->fornecedor({.codigo = "00021", .nome = "Fornecedor Vinte e Um"});
        fx->operacao({.codigo = "102", .cfop = "01102", .tipo = "5", .calcPis = "S"});
        const test::Colunas valores = {{"FMITVALORCONTABIL", Currency(100)}, {"FMITPISBASE", Currency(100)},
                                 {"FMITPISVALOR", *Currency::parse("1.65")}};
        lancar({.numero = "000001", .emitente = "00021", .movimento = "E",
                .itens = {ItemApuracao{.operacao = "102", .cfop = "01102", .colunas = valores}}});
        lancar({.numero = "000010", .emitente = "00050",
                .itens = {ItemApuracao{.operacao = "501", .cfop = "05102", .colunas = valores}}});
    }
    // The report searched over March 2024, then the book, page and options set
    // and the new viewer ticked.
    void preparar(const QString& relatorio, const QString& livro, const QString& pagina, const std::vector<int>& opcoes = {})
    {
        linhasLidasPor(relatorio);
        selecionar(relatorio);
        for (int i : opcoes)
            fm().cklsOpcoesRel->setChecked(i, true);
        fm().deDataDe->setDate(QDate(2024, 3, 1));
        fm().deDataAte->setDate(QDate(2024, 3, 31));
        fm().btPesquisar->click();
        ASSERT_GT(fm().cdsVertical.recordCount(), 0) << relatorio.toStdString();
        fm().edLivro->setText(livro);
        fm().edPagina->setText(pagina);
        fm().ckVisualizadorFAST->setChecked(true);
    }
    // Each statement the template received (opened, or the preview would have
    // failed): the texts in it and the header values on its first row.
    static void conferir(TdmRelCTB& dm, const Caso& c)
    {
        for (const Recebida& r : c.recebidas) {
            db::Query& q = dm.*r.consulta;
            SCOPED_TRACE(q.name().toStdString());
            // A statement the key rewrites keeps no marker; the others go as kept.
            if (!r.textos.isEmpty())
                EXPECT_FALSE(q.sql().contains("***")) << q.sql().toStdString();
            for (const QString& t : r.textos)
                EXPECT_TRUE(q.sql().contains(t)) << t.toStdString() << "\n" << q.sql().toStdString();
            if (r.valores.empty())
                continue;
            if (!q.isActive())
                q.open();
            q.first();
            ASSERT_FALSE(q.eof());
            for (const auto& [campo, valor] : r.valores)
                EXPECT_EQ(q.fieldByName(campo).asString().trimmed(), valor) << campo.toStdString();
        }
    }
    // "&Visualizar" expecting the template's preview; `ver` runs while it shows.
    report::Document previa(const std::function<void(TdmRelCTB&)>& ver = {})
    {
        report::Document doc;
        bool visto = false;
        driver.expectForm(Preview, [&](ui::Form& f) {
            visto = true;
            doc = dynamic_cast<report::PreviewWindow&>(f).document();
            ASSERT_NE(frame::dmRelCTB, nullptr);
            if (ver)
                ver(*frame::dmRelCTB);
        });
        fm().btVisualizar->click();
        driver.verify();
        EXPECT_TRUE(visto);
        // Freed after the preview, and the grid given back.
        EXPECT_EQ(frame::dmRelCTB, nullptr);
        EXPECT_FALSE(fm().cdsVertical.controlsDisabled());
        return doc;
    }
};

TEST_F(LFModeloFastTest, EachKeysTemplateReceivesItsStatementsRewritten)
{
    const QString cab = ", '" + Periodo + "' as Periodo, '000' as Livro, 12 as Pagina";
    const QString cabApur = ", '" + Periodo + "' as Periodo, cast('000' as char(3)) as Livro, cast(12 as integer) as Pagina";
    const QString natureza = ", op.desc_natureza as CFOPDESC, 'N' as ImpDescCFOP";
    const std::pair<QString, QString> periodo{"PERIODO", Periodo}, livro{"LIVRO", "000"}, pagina{"PAGINA", "12"};
    const std::vector<Caso> casos = {
        {"Livros > Entrada > ICMS/IPI",
         {{&TdmRelCTB::quLFEntSaiIcmsIPI,
           {cab + ", 'S' as RESUF, forn.fnome as EMITNOME, 'N' as IMPNOME, 'N' as RESESTADO",
            " left join augc0501 forn on (forn.fcod = alf.emitente) ", ", forn.fnome "},
           {periodo, livro, pagina, {"RESUF", "S"}, {"RESESTADO", "N"}, {"EMITNOME", "Fornecedor Vinte e Um"}}},
          {&TdmRelCTB::quLFIcmsIpiPorOper, {}},
          {&TdmRelCTB::quLFIcmsIpiPorUfOper, {}},
          {&TdmRelCTB::quLFIcmsIpiPorUf, {}}},
         "000",
         {3}},
        {"Livros > Saída > ICMS/IPI",
         {{&TdmRelCTB::quLFEntSaiIcmsIPI,
           {cab + ", 'N' as RESUF, cli.nome as EMITNOME, 'S' as IMPNOME, 'S' as RESESTADO",
            " left join augc0301 cli on (cli.codigo_cliente = alf.emitente) ", ", cli.nome "},
           {{"RESUF", "N"}, {"IMPNOME", "S"}, {"RESESTADO", "S"}, {"EMITNOME", "Cliente do Parana"}}}},
         "000",
         {0, 4}},
        {"Apuração > ICMS",
         {{&TdmRelCTB::quLFApurIcmsENT, {cabApur + natureza, ", op.desc_natureza "}, {periodo, livro, pagina}},
          {&TdmRelCTB::quLFApurIcmsSAI, {cabApur + natureza, ", op.desc_natureza "}}}},
        {"Apuração > IPI",
         {{&TdmRelCTB::quLFApurIpiENT, {cabApur + ", op.desc_natureza as CFOPDESC, 'S' as ImpDescCFOP"},
           {periodo, {"IMPDESCCFOP", "S"}}},
          {&TdmRelCTB::quLFApurIpiSAI, {", op.desc_natureza as CFOPDESC, 'S' as ImpDescCFOP", ", op.desc_natureza "}}},
         "000",
         {1}},
        {"Apuração > PIS/COFINS",
         {{&TdmRelCTB::quLFApurPisCofins, {cabApur}, {periodo, livro, pagina}},
          {&TdmRelCTB::quLFApurPisCofinsSAI, {}}}},
        {"Consolidação > PIS/COFINS por CST",
         {{&TdmRelCTB::quLFConsPisCofinsPorCST, {", '" + Periodo + "' as Periodo, '000' as Livro, cast(12 as integer) as Pagina"},
           {periodo, livro, pagina}}}},
        {"Apuração > Apuração por Município",
         {{&TdmRelCTB::quLFApurPorMunicENT,
           {", '01/03/2024 a 31/03/2024' as PERIODO, cast(3 as integer) as LIVRO, cast(12 as integer) as PAGINA"},
           {{"PERIODO", "01/03/2024 a 31/03/2024"}, {"LIVRO", "3"}, pagina}},
          {&TdmRelCTB::quLFApurPorMunicResENT, {}},
          {&TdmRelCTB::quLFApurPorMunicSAI, {}},
          {&TdmRelCTB::quLFApurPorMunicResSAI, {}}},
         "3"},
        // DIRF's typed book reaches the rows bound: a quote in it changes no statement.
        {"Outros > DIRF",
         {{&TdmRelCTB::quLFDIRF,
           {", '" + Periodo + "' as sPERIODO, cast(:LIVRO_FAST as varchar(3)) as sLIVRO, 12 as iPAGINA"},
           {{"sPERIODO", Periodo}, {"sLIVRO", "A'1"}, {"iPAGINA", "12"}}},
          {&TdmRelCTB::quLFDIRFTotaisENT, {}},
          {&TdmRelCTB::quLFDIRFTotaisSAI, {}}},
         "A'1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.relatorio);
        preparar(QString::fromUtf8(c.relatorio), c.livro, "012", c.opcoes);
        previa([&](TdmRelCTB& dm) { conferir(dm, c); });
    }
}

// The PIS/COFINS and ISSQN books searched through their registers.
TEST_F(LFModeloFastTest, ThePisCofinsAndIssqnBooksReceiveTheirStatementsRewritten)
{
    const QString cab = ", '" + Periodo + "' as Periodo, '000' as Livro, 12 as Pagina";
    const QString joinCliente = " left join augc0301 cli on (cli.codigo_cliente = alf.emitente) ";
    const std::vector<Caso> casos = {
        {"Livros > Entrada > PIS/COFINS",
         {{&TdmRelCTB::quLFEntSaiPisCofins,
           {cab + ", 'S' as RESUF, forn.fnome as EMITNOME, 'N' as IMPNOME", ", forn.fnome "},
           {{"PERIODO", Periodo}, {"RESUF", "S"}, {"EMITNOME", "Fornecedor Vinte e Um"}}},
          {&TdmRelCTB::quLFPisCofinsPorOper, {}}},
         "000",
         {1}},
        {"Livros > Saída > PIS/COFINS",
         {{&TdmRelCTB::quLFEntSaiPisCofins,
           {cab + ", 'N' as RESUF, cli.nome as EMITNOME, 'S' as IMPNOME", ", cli.nome "},
           {{"IMPNOME", "S"}, {"EMITNOME", "Cliente do Parana"}}}},
         "000",
         {1}},
        {"Livros > Saída > ISSQN",
         {{&TdmRelCTB::quLFSaidaIssqn, {cab + ", 'S' as RESUF, cli.nome as EMITNOME, 'N' as IMPNOME", joinCliente, ", cli.nome "}},
          {&TdmRelCTB::quLFIssqnPorUf, {}}},
         "000",
         {0}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.relatorio);
        preparar(QString::fromUtf8(c.relatorio), c.livro, "012", c.opcoes);
        previa([&](TdmRelCTB& dm) { conferir(dm, c); });
    }
}

TEST_F(LFModeloFastTest, ByStateCarriesBookAndPageAndABookThatIsNoNumberStopsBeforeAnyStatement)
{
    preparar(PorEstado, "3", "012");
    QString sql;
    const report::Document doc = previa([&](TdmRelCTB& dm) {
        sql = dm.quLFApurPorUfENT.sql();
        db::Query& q = dm.quLFApurPorUfENT;
        ASSERT_TRUE(q.isActive());
        int linhas = 0;
        for (q.first(); !q.eof(); q.next(), ++linhas) {
            EXPECT_EQ(q.fieldByName("LIVRO").asInteger(), 3);
            EXPECT_EQ(q.fieldByName("PAGINA").asInteger(), 12);
            EXPECT_EQ(q.fieldByName("PERIODO").asString().trimmed(), "01/03/2024 a 31/03/2024");
        }
        EXPECT_GT(linhas, 0);
    });
    EXPECT_TRUE(sql.contains(", '01/03/2024 a 31/03/2024' as PERIODO, 3 as LIVRO, cast(12 as integer) as PAGINA"))
        << sql.toStdString();
    const QString texto = test::tudo(doc);
    EXPECT_TRUE(texto.contains("Livro  : 3")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Página : 012")) << texto.toStdString();

    // "x": the conversion message, no template, no module, the window restored.
    fm().edLivro->setText("x");
    driver.expectError("'x' não é um valor inteiro válido.");
    fm().btVisualizar->click();
    driver.verify();
    EXPECT_EQ(frame::dmRelCTB, nullptr);
    EXPECT_FALSE(fm().cdsVertical.controlsDisabled());
    EXPECT_EQ(fm().cdsVertical.recNo(), 1);
}

TEST_F(LFModeloFastTest, ABrokenOrMissingStatementEndsThePreviewWithItsErrorAndFreesTheModule)
{
    preparar("Apuração > ICMS", "000", "001");
    // The search's builder made the module; the preview frees it however it ends.
    ASSERT_NE(frame::dmRelCTB, nullptr);
    fm().quFastApurICMS.at(1)->setSql("select 1 as CFOP from TABELA_QUE_NAO_EXISTE");
    // The engine's words, naming the table, are the box's detail.
    driver.expectError("Erro no banco de dados.");
    fm().btVisualizar->click();
    driver.verify();
    EXPECT_TRUE(driver.seen().back().shown.detail.contains("TABELA_QUE_NAO_EXISTE"));
    EXPECT_EQ(frame::dmRelCTB, nullptr);
    EXPECT_FALSE(fm().cdsVertical.controlsDisabled());

    // Statements not kept: said so, nothing shown.
    fm().quFastApurICMS.clear();
    driver.expectError("Consultas do relatório \"Apuração > ICMS\" não encontradas: pesquise o relatório novamente.");
    fm().btVisualizar->click();
    driver.verify();
    EXPECT_EQ(frame::dmRelCTB, nullptr);
    EXPECT_FALSE(fm().cdsVertical.controlsDisabled());
}

TEST_F(LFModeloFastTest, PisCofinsWithTheNatureDescriptionReachesTheOpenersReplacement)
{
    preparar("Apuração > PIS/COFINS", "000", "001", {1});
    previa([](TdmRelCTB& dm) {
        for (db::Query* q : {&dm.quLFApurPisCofins, &dm.quLFApurPisCofinsSAI}) {
            EXPECT_TRUE(q->sql().contains("it.fmitcfop||' - '||op.desc_natureza as CFOP,")) << q->sql().toStdString();
            q->first();
            ASSERT_FALSE(q->eof());
            EXPECT_TRUE(q->fieldByName("CFOP").asString().contains(" - ")) << q->fieldByName("CFOP").asString().toStdString();
        }
    });
}

TEST_F(LFModeloFastTest, NormalPrintShowsTheTemplateAndTheEntriesIssqnShowsThePrintForm)
{
    preparar("Livros > Entrada > ICMS/IPI", "000", "001");
    driver.expectQuestion("Selecione o Tipo de Impressão Desejada.", "Normal");
    bool template_ = false;
    driver.expectForm(Preview, [&](ui::Form& f) {
        template_ = frame::dmRelCTB != nullptr;
        EXPECT_EQ(test::tudo(dynamic_cast<report::PreviewWindow&>(f).document()).count("REGISTRO DE ENTRADAS"), 1);
    });
    fm().btImprimir->click();
    driver.verify();
    EXPECT_TRUE(template_);
    EXPECT_EQ(frame::dmRelCTB, nullptr);

    // No template for the entries' ISSQN register: the print form shows it.
    selecionar("Livros > Entrada > ISSQN");
    fm().ckVisualizadorFAST->setChecked(true);
    ASSERT_TRUE(fm().ckVisualizadorFAST->isEnabled());
    QString caption;
    driver.expectForm(Preview, [&](ui::Form& f) {
        caption = f.caption();
        EXPECT_EQ(frame::dmRelCTB, nullptr);
        EXPECT_TRUE(test::tudo(dynamic_cast<report::PreviewWindow&>(f).document()).contains("REGISTRO DE ENTRADAS (ISSQN)"));
    });
    fm().VisualizarRelatorio("Livros > Entrada > ISSQN", QDate(2024, 3, 1), QDate(2024, 3, 31), QString());
    driver.verify();
    EXPECT_EQ(caption, "Visualização - " + fiscal_reports::TfmLFRelatorios64Impressao::Caption());
}

TEST_F(LFModeloFastTest, ATemplatePreviewSavedAsPdfReadsBack)
{
    preparar(PorEstado, "4", "007");
    // pdftotext keeps the words and their order; runs of blanks vary.
    const QString texto = textoDoPdf().simplified();
    for (const QString& t : {QStringLiteral("APURAÇÃO POR ESTADO"), QStringLiteral("Livro : 4"),
                             QStringLiteral("Página : 007"), QStringLiteral("Período: 01/03/2024 a 31/03/2024")})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
    EXPECT_EQ(frame::dmRelCTB, nullptr);
}

// The amounts of a text: "1.234,56", "-0,01", "12,3456".
static QSet<QString> valoresDe(const QString& texto)
{
    static const QRegularExpression valor(QStringLiteral("-?\\b\\d{1,3}(?:\\.\\d{3})*,\\d{2,4}\\b"));
    QSet<QString> out;
    for (auto m = valor.globalMatch(texto); m.hasNext();)
        out.insert(m.next().captured());
    return out;
}

// Each template prints the figures its register's grid shows: a month whose
// rows carry four places and negatives (10,0050, 20,0049, -5,0050 and 0,0049 in
// every amount of the entries and exits, beside the fixture's two documents).
// Every amount the template's pages show is one the grid's lines show.
TEST_F(LFModeloFastTest, EveryTemplateShowsTheFiguresOfItsGrid)
{
    dm->Database1.execute("update AFVC0901 set OFCALCIRRF = 'S' where COD_OP in ('102', '501')");
    // Beside them a denied and a cancelled document of figures of their own,
    // which the registers print as labels and count nowhere.
    lancarMesQuatroCasas({{"10.005", ""}, {"20.0049", ""}, {"-5.005", ""}, {"0.0049", ""}, {"777.77", "04"},
                          {"333.33", "cancelada"}});
    const char* relatorios[] = {"Livros > Entrada > ICMS/IPI",
                                "Livros > Saída > ICMS/IPI",
                                "Livros > Entrada > PIS/COFINS",
                                "Livros > Saída > PIS/COFINS",
                                "Livros > Saída > ISSQN",
                                "Apuração > ICMS",
                                "Apuração > IPI",
                                "Apuração > PIS/COFINS",
                                "Consolidação > PIS/COFINS por CST",
                                "Apuração > Apuração por Estado",
                                "Apuração > Apuração por Município",
                                "Outros > DIRF",
                                "Apuração > Adjudicação de Crédito de ICMS por Subst."};
    const auto faltam = [](QSet<QString> modelo, const QSet<QString>& grade) {
        return QStringList(modelo.subtract(grade).values()).join(" ").toStdString();
    };
    for (const char* relatorio : relatorios) {
        SCOPED_TRACE(relatorio);
        preparar(QString::fromUtf8(relatorio), "000", "001");
        const QStringList linhas = linhasDe(fm().cdsVertical);
        const QSet<QString> grade = valoresDe(linhas.join('\n'));
        const report::Document doc = previa();
        const QSet<QString> modelo = valoresDe(test::tudo(doc));
        EXPECT_FALSE(modelo.isEmpty());
        // A book's totals, which the template adds itself, against the register's
        // totals block (between its first two rules), which counts only what the
        // register counts (the entries' taxes from a cent up). The entries'
        // PIS/COFINS register keeps no base totals: the template's meet nothing.
        if (QString::fromUtf8(relatorio).startsWith("Livros")) {
            // The denied and the cancelled document as their labels, as on the grid.
            EXPECT_TRUE(test::tudo(doc).contains("D E N E G A D A"));
            EXPECT_TRUE(test::tudo(doc).contains("C A N C E L A D A"));
            const qsizetype de = linhas.indexOf(regua());
            const QSet<QString> totaisGrade = valoresDe(linhas.mid(de + 1, linhas.indexOf(regua(), de + 1) - de - 1).join('\n'));
            QString totaisModelo;
            for (const report::Page& p : doc.pages)
                for (const report::Item& it : p.items)
                    if (it.band == "bdTotais"
                        && !(QString::fromUtf8(relatorio) == "Livros > Entrada > PIS/COFINS" && it.name.startsWith("dbTotalBase")))
                        totaisModelo += it.text + '\n';
            EXPECT_FALSE(totaisModelo.isEmpty());
            EXPECT_TRUE(totaisGrade.contains(valoresDe(totaisModelo)))
                << "template totals not on the grid's: " << faltam(valoresDe(totaisModelo), totaisGrade);
        }
        EXPECT_TRUE(grade.contains(modelo)) << "only in the template: " << faltam(modelo, grade);
    }
}

// Every template saved as rich text: each line within its frame at the size the
// file gives it, so that a reader lays it out on one line as the page shows it
// (a column heading wider than its column takes a wider frame).
TEST_F(LFModeloFastTest, EveryTemplateSavedAsRichTextKeepsEachLineInItsFrame)
{
    const char* relatorios[] = {"Livros > Entrada > ICMS/IPI",       "Livros > Saída > ICMS/IPI",
                                "Livros > Entrada > PIS/COFINS",     "Livros > Saída > PIS/COFINS",
                                "Livros > Saída > ISSQN",            "Apuração > ICMS",
                                "Apuração > IPI",                    "Apuração > PIS/COFINS",
                                "Consolidação > PIS/COFINS por CST", "Apuração > Apuração por Estado",
                                "Apuração > Apuração por Município", "Outros > DIRF",
                                "Apuração > Adjudicação de Crédito de ICMS por Subst."};
    QTemporaryDir dir;
    for (const char* relatorio : relatorios) {
        SCOPED_TRACE(relatorio);
        preparar(QString::fromUtf8(relatorio), "000", "001");
        const QString rtf = dir.filePath("modelo.rtf");
        driver.expectForm(Preview, [](ui::Form& f) {
            QTest::mouseClick(dynamic_cast<report::PreviewWindow&>(f).bbSalvar, Qt::LeftButton);
        });
        driver.expectSaveFile(rtf);
        fm().btVisualizar->click();
        driver.verify();
        const std::vector<test::QuadroRtf> quadros = test::QuadrosRtf(rtf);
        EXPECT_FALSE(quadros.empty());
        for (const test::QuadroRtf& q : quadros)
            EXPECT_LE(report::textWidthMm(q.texto, {q.fonte, q.pontos, q.negrito}), q.larguraMm + 0.01)
                << q.fonte.toStdString() << " " << q.pontos << " pt [" << q.texto.toStdString() << "]";
    }
}
