// The cent rule outside the registers: the month whose rows carry four places
// that cut both ways and a negative (10,0050, 20,0049, -5,0050, 0,0049 in every
// amount of the entries' and exits' lines and items), and 0,0051, so that its
// four-place sums pass a cent its cents do not (25,0149 against 25,00), with a
// denied and a cancelled document beside them, through every routine that stores, pays or
// marks a figure: the EPP guides, the withheld-tax import and the payable it
// leads to, the difference mark and its filter, the ISSQN registers and the
// legacy report window's data file. Each figure is compared with the one the
// registers print: every stored amount of a row that counts brought to the cent
// by truncation, then summed, by the test's own SQL.
#include "LFApuracaoJanela.h"
#include "ArquivosEntrega.h"
#include "ValoresImpressos.h"

#include "Controls.h"
#include "DbControls.h"
#include "PtBr.h"
#include "TavoCtb70.h"
#include "uApuracaoImpostos.h"
#include "uArquivoTexto.h"
#include "uDataCtb.h"
#include "uDataLFApuracao.h"
#include "uLFGuiaEPP.h"
#include "uLFGuiaEPPSimples.h"
#include "uLFRel.h"
#include "Preview.h"

#include <QRegularExpression>
#include <QTest>
#include <map>

using namespace ctb;
using namespace ctb::test;

namespace {

// What the registers leave out: a cancelled or denied document (the month's
// documents all have one).
const QString DocumentoConta = "coalesce(d.FMNFCANCELADO, 'N') <> 'S' and coalesce(d.FMNFCODSITUACAO, '') <> '04'";

const QString Pergunta = "Tem certeza de que deseja efetuar o cálculo?";
const QString Sucesso = "Operação efetuada com sucesso!";

}  // namespace

class LFCentavosRotinasTest : public LFApuracaoTest {
protected:
    void SetUp() override
    {
        LFApuracaoTest::SetUp();
        if (IsSkipped())
            return;
        fx->fornecedor({.codigo = "00021", .nome = "Fornecedor Vinte e Um"});
        fx->operacao({.codigo = "102", .cfop = "01102", .tipo = "5"});
        lancarMesQuatroCasas({{"10.005", ""}, {"20.0049", ""}, {"-5.005", ""}, {"0.0049", ""}, {"0.0051", ""}, {"777.77", "04"},
                              {"333.33", "cancelada"}});
    }
    void TearDown() override
    {
        for (ui::Form* f : {static_cast<ui::Form*>(fiscal_books::fmLFGuiaEPP.get()),
                            static_cast<ui::Form*>(fiscal_books::fmLFGuiaEPPSimples.get())})
            if (f) {
                db::Query& g = data().quLFGuiaEPP;
                if (g.isActive() && g.isEditing())
                    g.cancel();
                f->Close();
            }
        if (fiscal_books::fmLFRelatorios)
            fiscal_books::fmLFRelatorios->Close();
        if (auto* f = frame::fmApuracaoImpostos.get()) {
            for (db::Query* q : {&data().quLFLancApuracaoImp, &data().quLFApuracaoImp})
                if (q->isActive() && q->isEditing())
                    q->cancel();
            f->Close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LFApuracaoTest::TearDown();
    }

    // The registers' figure of the lines that count of one movement: each
    // stored amount to the cent, then summed; `expressao` over the line `l`.
    Currency linhas(const QString& expressao, const char* movimento, const QString& onde = "1 = 1")
    {
        return scalar(QString("select coalesce(sum(%1), 0) from ALFM2001 l join ALFM20NF d on d.FMNFCODIGO = "
                              "l.FMNFCODIGO where l.TIPO_MOVIMENTO_ESC = :m and %2 and %3")
                          .arg(expressao, DocumentoConta, onde),
                      {{"m", QString::fromLatin1(movimento)}})
            .asCurrency();
    }
    // The same over the items of the documents that count, both movements.
    Currency itens(const char* coluna)
    {
        return scalar(QString("select coalesce(sum(trunc(it.%1, 2)), 0) from ALFM20IT it join ALFM20NF d on "
                              "d.FMNFCODIGO = it.FMNFCODIGO where %2")
                          .arg(QLatin1String(coluna), DocumentoConta))
            .asCurrency();
    }
    static QString texto(Currency c) { return ptbr::formatNumber(c, "###,###,##0.00"); }

    // A new guide of March 2024 calculated in the window, answered "Sim": the
    // columns as it shows them.
    std::map<QString, QString> calculada(fiscal_books::TfmLFGuiaEPPComum& f, const std::map<QString, QString>& esperados)
    {
        f.bbNovo->click();
        data().quLFGuiaEPP.fieldByName("EGPERIODO").setText("03/24");
        driver.expectQuestion(Pergunta, "Sim").expectWarning(Sucesso);
        f.bbCalcular->click();
        driver.verify();
        std::map<QString, QString> vistos;
        for (const auto& [coluna, t] : esperados)
            vistos[coluna] = data().quLFGuiaEPP.fieldByName(coluna).displayText();
        data().quLFGuiaEPP.cancel();
        // "Calcular" saved the new guide first: the next window's guide of the month is another.
        f.CarregarLFGuiaEPP(0);
        dm->Database1.execute("delete from ALFC26EG");
        return vistos;
    }
};

// The full guide sums each side's ICMS, base and other of the goods lines; the
// simplified one the accounting value, exempt and substitution of the company's
// branch. Each row to the cent first: 25,01 summed at four places is 25,00.
TEST_F(LFCentavosRotinasTest, TheEppGuidesStoreTheRegistersCents)
{
    // The guides read the goods lines.
    dm->Database1.execute("update ALFM2001 set AUX1 = 'IMP'");
    dm->Database1.execute("insert into AGPC7601 (MOEDA, DESCRICAO, ANO_MES) values ('U3', 'UPF', '202403')");
    dm->Database1.execute("insert into AUGC05CM (MOEDA, CMDATA, CMVALOR) values ('U3', '2024-03-01', 100)");
    const auto cent = [](const char* c) { return QString("trunc(l.%1, 2)").arg(QLatin1String(c)); };
    const Currency credito = linhas(cent("VL_ICMS"), "E"), debito = linhas(cent("VL_ICMS"), "S");
    ASSERT_EQ(texto(credito), "25,00");
    const std::map<QString, QString> completa = {
        {"EGENTRADASSEMICMS", texto(linhas(cent("VL_OUTRAS"), "E"))},
        {"EGENTRADASCOMICMS", texto(linhas(cent("BASE_CALCULO"), "E"))},
        {"EGCREDITOPORENTRADA", texto(credito)},
        {"EGSAIDASSEMICMS", texto(linhas(cent("VL_OUTRAS"), "S"))},
        {"EGSAIDASCOMICMS", texto(linhas(cent("BASE_CALCULO"), "S"))},
        {"EGDEBITOSAIDA", texto(debito)},
        {"EGANTESDEVEDORICMS", texto(debito - credito)},
    };
    ShowJanelaCtb("fmLFGuiaEPP");
    EXPECT_EQ(calculada(*fiscal_books::fmLFGuiaEPP, completa), completa);

    const Currency isento = linhas(cent("VL_ISENTO"), "S"), st = linhas(cent("RICMS_SUBSTITUICAO"), "S"),
                   bruta = linhas(cent("VALOR_CONTABIL") + " - " + cent("VL_OUTRAS"), "S");
    const std::map<QString, QString> simples = {
        {"EGENTRADASCOMICMS", texto(linhas(cent("VALOR_CONTABIL"), "E"))},
        {"EGSAIDASCOMICMS", texto(linhas(cent("VALOR_CONTABIL"), "S"))},
        {"EGRECEITABRUTA", texto(bruta)},
        {"EGSAIDAISENCAO", texto(isento)},
        {"EGSAIDASUBSTITUICAO", texto(st)},
        {"EGTOTALDEDUCAO", texto(isento + st)},
        {"EGRECEITATRIBUTAVEL", texto(bruta - isento - st)},
    };
    ::CriaJanelaCtb("fmLFGuiaEPPSimples");
    EXPECT_EQ(calculada(*fiscal_books::fmLFGuiaEPPSimples, simples), simples);
}

// The full guide on paper, both forms: its movement prints each line that counts
// in cents (a line that counts nowhere its label), its footers add the rows
// printed above them, and they are the guide's figures printed in its boxes.
TEST_F(LFCentavosRotinasTest, TheEppGuidesPrintedMovementFootsInTheRegistersCents)
{
    dm->Database1.execute("update ALFM2001 set AUX1 = 'IMP'");
    dm->Database1.execute("insert into AGPC7601 (MOEDA, DESCRICAO, ANO_MES) values ('U3', 'UPF', '202403')");
    dm->Database1.execute("insert into AUGC05CM (MOEDA, CMDATA, CMVALOR) values ('U3', '2024-03-01', 100)");
    ShowJanelaCtb("fmLFGuiaEPP");
    fiscal_books::TfmLFGuiaEPP& f = ctb::test::Aberta(fiscal_books::fmLFGuiaEPP);
    f.bbNovo->click();
    data().quLFGuiaEPP.fieldByName("EGPERIODO").setText("03/24");
    driver.expectQuestion(Pergunta, "Sim").expectWarning(Sucesso);
    f.bbCalcular->click();
    driver.verify();

    // The test's own rows, in the movement's order: the cents of the lines that count.
    const char* const colunas[] = {"BASE_CALCULO", "VL_OUTRAS", "VL_ICMS", "VL_ISENTO"};
    std::map<QString, QStringList> linhasQueContam;
    for (const char* c : colunas) {
        db::Statement s(dm->Database1, QString("select trunc(l.%1, 2) from ALFM2001 l join ALFM20NF d on "
                                               "d.FMNFCODIGO = l.FMNFCODIGO where %2 order by l.DATA_DOC_FIS, "
                                               "l.NUMERO_DOCUMENTO")
                                           .arg(QLatin1String(c), DocumentoConta));
        s.execute();
        while (s.fetch())
            linhasQueContam[QLatin1String(c)] << texto(s.value(0).asCurrency());
    }
    ASSERT_EQ(linhasQueContam["VL_ICMS"].size(), 10);
    const auto textos = [](const report::Document& doc, const QString& objeto) {
        QStringList out;
        for (const report::Page& p : doc.pages)
            out << p.textsOf(objeto);
        return out;
    };
    // The footers against the boxes that print the same figure.
    const std::map<QString, QString> caixas = {{"qrlaEBase", "qrdbEGENTRADASCOMICMS"}, {"qrlaEOut", "qrdbEGENTRADASSEMICMS"},
                                               {"qrlaEIcms", "qrdbEGCREDITOPORENTRADA"}, {"qrlaSBase", "qrdbEGSAIDASCOMICMS"},
                                               {"qrlaSOut", "qrdbEGSAIDASSEMICMS"}, {"qrlaSIcms", "qrdbEGDEBITOSAIDA"}};
    for (const bool segundo : {false, true}) {
        SCOPED_TRACE(segundo ? "F2" : "Imprimir");
        report::Document doc;
        driver.expectForm("fmVisualizadorRelatorio",
                          [&](ui::Form& w) { doc = dynamic_cast<report::PreviewWindow&>(w).document(); });
        if (segundo)
            QTest::keyClick(f.dbedPeriodo, Qt::Key_F2);
        else
            f.bbImprimir->click();
        driver.verify();
        EXPECT_EQ(textos(doc, "rllaSituacao").size(), 4);
        const char* const somas[] = {"Base", "Out", "Icms", "Isento"};
        for (int i = 0; i < 4; ++i) {
            const QString coluna = QLatin1String(colunas[i]);
            SCOPED_TRACE(colunas[i]);
            const QStringList impressas = textos(doc, "rldb" + coluna);
            EXPECT_EQ(impressas, linhasQueContam[coluna]);
            // Entries and exits alternate in the month, the entry first.
            Currency entradas, saidas;
            for (qsizetype j = 0; j < impressas.size(); ++j)
                (j % 2 == 0 ? entradas : saidas) += dinheiro(impressas[j]);
            for (const auto& [rodape, soma] : {std::pair{QString("qrlaE"), entradas}, {QString("qrlaS"), saidas}}) {
                const QString nome = rodape + QLatin1String(somas[i]);
                const QStringList impresso = textos(doc, nome);
                EXPECT_EQ(impresso, QStringList{texto(soma)}) << nome.toStdString();
                if (const auto c = caixas.find(nome); c != caixas.end())
                    EXPECT_EQ(textos(doc, c->second), impresso) << nome.toStdString();
            }
        }
    }
}

// The PIS/COFINS register's deductions block over the month, with returns of
// 10,005 and 20,0049 typed in the book beside it: each figure the registers'
// cents (the returns 30,00), and the block foots with what it prints.
TEST_F(LFCentavosRotinasTest, TheDeductionsBlockSumsTheReturnsInCents)
{
    // The block reads the goods lines of the sales operations.
    dm->Database1.execute("update ALFM2001 set AUX1 = 'IMP', OPERACAO = iif(TIPO_MOVIMENTO_ESC = 'S', '501', '102')");
    fx->operacao({.codigo = "902", .cfop = "01202", .tipo = "D"});
    for (const auto& [numero, total] : {std::pair{"000900", "10.005"}, {"000901", "20.0049"}})
        fx->linhaLivro({.cfop = "01202", .movimento = "E", .valor = *Currency::parse(total), .numero = numero,
                        .emitente = "00021", .operacao = "902", .dataMovimento = QDate(2024, 3, 10), .serie = "1",
                        .filial = "01"});
    const Currency devolucoes =
        scalar("select sum(trunc(VALOR_CONTABIL, 2)) from ALFM2001 where OPERACAO = '902'").asCurrency();
    ASSERT_EQ(texto(devolucoes), "30,00");

    fm().ckGravarSaldosTranspSPED->setChecked(false);
    selecionar("Apuração > IR");  // the options are laid out again on the next choice
    selecionar("Apuração > PIS/COFINS");
    ASSERT_EQ(fm().cklsOpcoesRel->itemText(2), "Mostrar Outras Deduções da Base PIS/COFINS");
    const QStringList ls = LFLivrosJanelaTest::pesquisar("Apuração > PIS/COFINS", {2});
    const auto valor = [&](const char* rotulo) {
        for (const QString& l : ls)
            if (l.startsWith(QString::fromUtf8(rotulo)))
                return dinheiro(l.mid(int(qstrlen(rotulo))).trimmed());
        ADD_FAILURE() << "no line " << rotulo;
        return Currency();
    };
    const auto saidas = [&](const char* coluna) {
        return linhas(QString("trunc(l.%1, 2)").arg(QLatin1String(coluna)), "S");
    };
    const Currency receita = valor("(=)  Total da Receita Bruta (Faturamento Mensal)"), ipi = valor("(-)  IPI Sobre Venda"),
                   st = valor("(-)  ICMS ST"), icms = valor("(-)  ICMS Sobre Vendas");
    EXPECT_EQ(receita, saidas("VALOR_CONTABIL"));
    EXPECT_EQ(ipi, saidas("VALOR_IPI"));
    EXPECT_EQ(st, saidas("RICMS_SUBSTITUICAO"));
    EXPECT_EQ(icms, saidas("VL_ICMS"));
    EXPECT_EQ(valor("(-)  Devoluções"), devolucoes);
    EXPECT_EQ(valor("(=)  Total das Deduções"), ipi + st + icms + devolucoes);
    EXPECT_EQ(valor("(=)  Base PIS/COFINS com Deduções"), receita - (ipi + st + icms + devolucoes));
}

// The import credits the month's sum of the tax's item column, each item to the
// cent (50,03 at four places is 50,00), and the payable of the closed
// assessment pays the typed debit less it.
TEST_F(LFCentavosRotinasTest, TheWithheldTaxImportAndThePayableItLeadsToCarryTheRegistersCents)
{
    dm->Database1.execute("delete from ACPC6001");
    dm->Database1.execute("insert into AATC01AS (ASCODIGO, ASDESCRICAO, ASID, ASTIPO) values (90, 'Fechada', 'B', 'F')");
    const struct {
        int codigo;
        const char* codigoImposto;
        const char* coluna;
    } casos[] = {{3, "3", "FMITCOFINSVALOR"}, {5, "5", "FMITPISVALOR"}, {6, "6", "FMITVALORISSQN"}};
    for (const auto& c : casos) {
        dm->Database1.execute("insert into ALFC30IM (IMCODIGO, IMDESCRICAO, IMTIPOID, FOCODIGO, IMDIAVENCIMENTO, "
                              "IMCODIGOIMPOSTO) values (:c, 'Imposto', 'F', '00901', 20, :ci)",
                              {{"c", 200 + c.codigo}, {"ci", c.codigoImposto}});
        dm->Database1.execute("insert into ALFM20AP (APCODIGO, APDATA_INICIO, APDATA_FIM, APFILIAL, IMCODIGO, ASCODIGO) "
                              "values (:c, '2024-03-01', '2024-03-31', '01', :i, 90)",
                              {{"c", c.codigo}, {"i", 200 + c.codigo}});
        dm->Database1.execute("insert into ALFM20APIT (APCODIGO, APITSEQUENCIA, APITDESCRICAO, APITVALOR_CREDITO, "
                              "APITVALOR_DEBITO) values (:c, 1, 'Débitos', 0, 100)",
                              {{"c", c.codigo}});
    }
    dm->IBTransaction1().commitRetaining();
    ::CriaJanelaCtb("fmApuracaoImpostos");
    auto& f = dynamic_cast<fiscal_books::TfmApuracaoImpostos&>(*frame::fmApuracaoImpostos);
    f.relogio = [] { return QDate(2024, 4, 2); };
    int titulo = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.coluna);
        const Currency retido = itens(c.coluna);
        ASSERT_EQ(texto(retido), "50,00");
        data().CarregaApuracaoImpostos(QString::number(c.codigo));
        f.importarMovimentoFiscal();
        EXPECT_EQ(scalar("select APITVALOR_CREDITO from ALFM20APIT where APCODIGO = :c and APITIMPORTACAO_MOV_FISCAL = 'S'",
                         {{"c", c.codigo}})
                      .asCurrency(),
                  retido);
        driver.expectWarning(QString("Contas a Pagar %1 gerada com sucesso!").arg(++titulo, 7, 10, QChar('0')));
        f.gerarContasPagar();
        driver.verify();
        EXPECT_EQ(scalar("select VALOR_DCTO from ACPC6001 p join ALFM20AP a on a.NUMERO_DOCUMENTO = p.NUMERO_DOCUMENTO "
                         "where a.APCODIGO = :c",
                         {{"c", c.codigo}})
                      .asCurrency(),
                  Currency(100) - retido);
    }
}

// A line's accounting value explained by its base to the cent (10,0050 against
// 10,00) prints the same figure on both sides: no group is marked "*" and
// "Apenas c/ Diferença" lists nothing. A cent more on a document's accounting
// value marks its keys and lists it.
TEST_F(LFCentavosRotinasTest, TheDifferenceMarkAndItsFilterCompareThePrintedCents)
{
    dm->Database1.execute("update ALFM2001 set BASE_CALCULO = trunc(VALOR_CONTABIL, 2), VL_ISENTO = 0, VL_OUTRAS = 0, "
                          "VALOR_IPI = 0, FMIPIVALOROBS = 0, RICMS_SUBSTITUICAO = 0, ESTADO = 'SC'");
    dm->Database1.execute("update ALFM20IT set FMITICMSBASE = trunc(FMITVALORCONTABIL, 2), FMITICMSISENTO = 0, "
                          "FMITICMSOUTRAS = 0, FMITIPIVALOR = 0, FMITIPIVALOROBS = 0, FMITICMSSTVALOR = 0");
    const struct {
        const char* relatorio;
        std::initializer_list<int> opcoes;
    } relatorios[] = {
        {"Livros > Entrada > ICMS/IPI", {0}},         // by nature and by state
        {"Livros > Entrada > ICMS/IPI", {3}},         // by state and CFOP
        {"Livros > Saída > ICMS/IPI", {0}},
        {"Livros > Saída > ICMS/IPI", {3}},
        {"Livros > Saída > PIS/COFINS", {0}},         // by state and CFOP, the lines'
        {"Livros > Saída > ISSQN", {0}},
        {"Apuração > ICMS", {}},                      // by CFOP
        {"Apuração > Apuração por Estado", {}},
        {"Apuração > Apuração por Município", {}},
    };
    // A key with its mark: "*" before a CFOP, a nature or a state.
    const QRegularExpression marca("\\*(\\d|[A-Z]{2}\\b)");
    const auto marcadas = [&](const char* relatorio, std::initializer_list<int> opcoes) {
        linhasLidasPor(QString::fromUtf8(relatorio));
        QStringList out;
        for (const QString& l : LFLivrosJanelaTest::pesquisar(QString::fromUtf8(relatorio), opcoes))
            if (marca.match(l).hasMatch())
                out << l.simplified();
        return out;
    };
    // The ICMS lines "Apenas c/ Diferença" lists, by document number.
    const QRegularExpression numero("\\b0000\\d\\d\\b");
    const auto comDiferenca = [&](const char* relatorio) {
        linhasLidasPor(QString::fromUtf8(relatorio));
        QStringList out;
        for (const QString& l : LFLivrosJanelaTest::pesquisar(QString::fromUtf8(relatorio), {1}))
            if (l.contains(" ICMS: ") && !l.trimmed().startsWith("Total"))
                out << numero.match(l).captured();
        return out;
    };
    for (const auto& r : relatorios)
        EXPECT_EQ(marcadas(r.relatorio, r.opcoes), QStringList()) << r.relatorio;
    EXPECT_EQ(comDiferenca("Livros > Entrada > ICMS/IPI"), QStringList());
    EXPECT_EQ(comDiferenca("Livros > Saída > ICMS/IPI"), QStringList());

    // A cent over on the first entry and the first exit: their keys are marked.
    for (const char* numero : {"000021", "000022"}) {
        dm->Database1.execute("update ALFM2001 set VALOR_CONTABIL = VALOR_CONTABIL + 0.01 where NUMERO_DOCUMENTO = :n",
                              {{"n", numero}});
        dm->Database1.execute("update ALFM20IT set FMITVALORCONTABIL = FMITVALORCONTABIL + 0.01 where FMNFCODIGO = "
                              "(select FMNFCODIGO from ALFM20NF where MEDOCUMENTO = :n)",
                              {{"n", numero}});
    }
    for (const auto& r : relatorios)
        EXPECT_FALSE(marcadas(r.relatorio, r.opcoes).isEmpty()) << r.relatorio;
    EXPECT_EQ(comDiferenca("Livros > Entrada > ICMS/IPI"), QStringList{"000021"});
    EXPECT_EQ(comDiferenca("Livros > Saída > ICMS/IPI"), QStringList{"000022"});
}

// Each register lists a row of service items whose printed figures are not all
// zero: the items of 0,0049 and 0,0051 print 0,00 throughout and are not listed, nor are
// their groups in the summaries (their documents of a state and CFOP of their
// own here); a denied or cancelled document still prints its label.
TEST_F(LFCentavosRotinasTest, TheIssqnRegistersListTheRowsWhosePrintedFiguresAreNotAllZero)
{
    dm->Database1.execute("update ALFM2001 set ESTADO = 'RS', CODIGO_FISCAL = iif(TIPO_MOVIMENTO_ESC = 'E', '01933', "
                          "'05933') where VALOR_CONTABIL between 0 and 0.01");
    for (const auto& [relatorio, movimento] : {std::pair{"Livros > Saída > ISSQN", "S"}, {"Livros > Entrada > ISSQN", "E"}}) {
        SCOPED_TRACE(relatorio);
        // The test's own rows: service items of a document that counts, with a
        // figure that prints.
        std::vector<Currency> esperadas;
        db::Statement s(dm->Database1,
                        QString("select trunc(it.FMITVALORCONTABIL, 2) from ALFM20IT it join ALFM20NF d on "
                                "d.FMNFCODIGO = it.FMNFCODIGO where d.FMNFINDOPERACAO = :m and %1 and "
                                "it.FMITVALORSERVICOS > 0 and (trunc(it.FMITVALORCONTABIL, 2) <> 0 or "
                                "trunc(it.FMITBASEISSQN, 2) <> 0 or trunc(it.FMITVALORISSQN, 2) <> 0) order by 1")
                            .arg(DocumentoConta));
        s.setParam("m", QString::fromLatin1(movimento));
        s.execute();
        while (s.fetch())
            esperadas.push_back(s.value(0).asCurrency());
        ASSERT_EQ(esperadas.size(), 2u);

        for (const int opcao : {-1, 0}) {
            const QStringList l = opcao < 0 ? LFLivrosJanelaTest::pesquisar(QString::fromUtf8(relatorio))
                                             : LFLivrosJanelaTest::pesquisar(QString::fromUtf8(relatorio), {0});
            std::vector<Currency> impressas;
            int rotulos = 0;
            for (const QString& x : l) {
                if (x.contains(" ISSQN: "))
                    impressas.push_back(dinheiro(valoresImpressos(x).value(0)));
                if (x.contains("D E N E G A D A") || x.contains("C A N C E L A D A"))
                    ++rotulos;
                // No line of the summaries' groups of all-zero figures.
                const QStringList v = valoresImpressos(x);
                if (!x.contains(" ISSQN: ") && !x.trimmed().startsWith("Total") && v.size() >= 3)
                    EXPECT_FALSE(std::all_of(v.begin(), v.end(), [](const QString& t) { return dinheiro(t) == Currency(); }))
                        << x.simplified().toStdString();
            }
            std::sort(impressas.begin(), impressas.end());
            EXPECT_EQ(impressas, esperadas);
            EXPECT_EQ(rotulos, 2);
        }
    }
}

// "ALFM20.Txt" writes each line's amounts as the registers print them, and "S"
// in its cancel field for every line that counts nowhere: a denied document's
// as a cancelled one's.
TEST_F(LFCentavosRotinasTest, TheLegacyReportFileWritesTheCentsAndMarksWhatDoesNotCount)
{
    using fiscal_books::fmLFRelatorios;
    fiscal_books::InstanciaLFRelatorios();
    fmLFRelatorios->Show();
    QCoreApplication::processEvents();
    fmLFRelatorios->cbRelatorio->setItemIndex(18);  // "Exportar Para Arquivo Texto"
    fmLFRelatorios->cbTipoImpostos->setItemIndex(2);  // "Ambos"
    fmLFRelatorios->mdDataMovIni->setDate(QDate(2024, 3, 1));
    fmLFRelatorios->mdDataMovFim->setDate(QDate(2024, 3, 31));
    fmLFRelatorios->Pesquisar();

    // Where each field stands: the layout of the files for outside report
    // programs, in the quick view's order.
    std::map<QString, std::pair<int, int>> campos;
    int de = 0;
    for (const db::Field* f : fmLFRelatorios->quRelLF.fields()) {
        int largura = f->size();
        switch (f->dataType()) {
        case db::FieldType::SmallInt:
        case db::FieldType::Integer:
        case db::FieldType::LargeInt:
        case db::FieldType::Numeric:
        case db::FieldType::Float:
            largura = 21;
            break;
        case db::FieldType::DateTime:
            largura = 19;
            break;
        case db::FieldType::Date:
            largura = 10;
            break;
        default:
            break;
        }
        campos[f->fieldName().toUpper()] = {de, largura};
        de += largura;
    }
    fmLFRelatorios->EscreverArquivos();
    const QStringList arquivo = linhasCrLf(lerArquivo(QDir(dm->sCaminhoSistema).filePath("ALFM20.Txt")));
    const QStringList linhasDoArquivo = arquivo.mid(0, arquivo.size() - fmLFRelatorios->Parametros().size());
    ASSERT_EQ(linhasDoArquivo.size(), 14);
    for (const QString& linha : linhasDoArquivo) {
        ASSERT_EQ(linha.size(), de);
        const auto campo = [&](const char* nome) {
            const auto [inicio, largura] = campos.at(QString::fromLatin1(nome));
            return linha.mid(inicio, largura).trimmed();
        };
        const QString numero = campo("NUMERO_DOCUMENTO");
        SCOPED_TRACE(numero.toStdString());
        for (const char* valor : {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS",
                                  "BASE_CALCULO_IPI", "VALOR_IPI", "ISENTO_IPI", "OUTRAS_IPI", "RBASE_SUBSTITUICAO",
                                  "RICMS_SUBSTITUICAO"})
            EXPECT_EQ(campo(valor),
                      ptbr::formatNumber(scalar(QString("select trunc(%1, 2) from ALFM2001 where NUMERO_DOCUMENTO = :n")
                                                    .arg(QLatin1String(valor)),
                                                {{"n", numero}})
                                             .asScaled(),
                                         "0.00"))
                << valor;
        const bool conta = scalar(QString("select count(*) from ALFM2001 l join ALFM20NF d on d.FMNFCODIGO = "
                                          "l.FMNFCODIGO where l.NUMERO_DOCUMENTO = :n and %1")
                                      .arg(DocumentoConta),
                                  {{"n", numero}})
                               .asInt()
                           == 1;
        EXPECT_EQ(campo("FMCANCELADO"), conta ? "N" : "S");
    }
}
