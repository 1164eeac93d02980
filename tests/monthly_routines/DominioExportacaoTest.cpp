// Export layout 2: the Domínio file of the tab "Exportar Lançamentos".
#include "Controls.h"
#include "DbGrid.h"
#include "ExportacaoFixture.h"
#include "PtBr.h"
#include "TestDirs.h"
#include "uArquivoDominio.h"
#include "uArquivoExportacao.h"
#include "uArquivoTexto.h"
#include "uCtbRotinaMensal.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTest>

using namespace ctb;
using namespace ctb::monthly_routines;

namespace {

const QString kGoldenDominio = kGolden + "/dominio.txt";
const QString kTipos = QString::fromUtf8("01 - Contabilidade\r02 - Entradas\r03 - Saídas\r04 - Serviços\r"
                                         "05 - Contabilidade - Lançamentos em lote constante \"00000\"");
const QString kSistemas = "1 - Contabilidade\r2 - Caixa\r0 - Outro";
// The history of the pair: as long as the column holds, with a line break.
const QString kHistorico = ("Pagamento conforme contrato\r\n" + QString("de prestacao de servicos ").repeated(20)).left(400);

const QString pEmpresa = QString::fromUtf8("Informe o Código da Empresa."), pTipo = QString::fromUtf8("Informe o Tipo de Exportação."),
              pSistema = "Informe o Sistema.", pFilial = QString::fromUtf8("Informe o código da filial ou matriz na dominio."),
              pUsuario = QString::fromUtf8("Informe o Nome do Usuário");

}  // namespace

class DominioExportacaoTest : public ExportacaoBase {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        iniciarExportacao(QDateTime(QDate(2012, 4, 2), QTime(9, 30, 15)));
        arquivo = dir.filePath("sistema/ctb_exportacao/ExpLanc020412_093015.txt");
        auto& db = dm->Database1;
        db.execute("update AUGC01PA set PAEMPCNPJ = '12.345.678/0001-95' where PACODIGO = 1");
        // Another company flagged as the enabled ones are, with entries in the same period.
        db.execute("insert into AUGC01PA (PACODIGO, PAEMPRAZAO, PAEMPCNPJ, PAEMPRESAATIVA) "
                   "values (2, 'Outra Empresa', '98.765.432/0001-10', 'S')");
        for (auto [conta, codigo] : {std::pair{5, "0000123"}, {38, "0000456"}, {9, " 789 "}})
            codigoConta(conta, codigo);
        const QDate d1(2012, 3, 5), d2(2012, 3, 6);
        struct L {
            int seq, empresa;
            QDate data;
            int conta, contra;
            const char *debito, *credito, *tipo;
            std::optional<int> hc;
            QString historico;
        };
        const L ls[] = {
            // The pair of 250.00 without standard history; it goes out through its "C" row.
            {910001, 1, d1, 5, 38, "250", "0", "P", {}, kHistorico},
            {910002, 1, d1, 38, 5, "0", "250", "C", {}, kHistorico},
            // An untyped row, debit on its own account, and its mirror.
            {910003, 1, d1, 9, 5, "80", "0", nullptr, 7, QString::fromUtf8("Tarifa bancária")},
            {910008, 1, d1, 5, 9, "0", "80", nullptr, 7, QString::fromUtf8("Tarifa bancária")},
            // A negative credit: its accounts swap sides.
            {910004, 1, d2, 38, 9, "0", "-30", "C", 3, "Estorno de venda"},
            {910009, 1, d2, 9, 38, "-30", "0", "P", 3, "Estorno de venda"},
            {910005, 1, d2, 9, 38, "10,50", "0", "P", 1, "Venda"},
            {910006, 1, d2, 38, 9, "0", "10,50", "C", 1, "Venda"},
            {920001, 2, d1, 5, 38, "0", "99", "C", {}, "Da outra empresa"},
        };
        for (const L& l : ls)
            db.execute("insert into ACBM19LC (LCSEQUENCIA, PACODIGO, LCDATALANCAMENTO, LCDATAINCLUSAO, PCCODIGO, "
                       "LCCONTRAPARTIDA, LCVALORDEBITO, LCVALORCREDITO, LCTIPO, HCCODIGO, LCHISTORICO, LCLOTE, LCLOCAL) "
                       "values (:s, :e, :d, :d, :c, :cp, :vd, :vc, :t, :hc, :h, 5, '01')",
                       {{"s", l.seq}, {"e", l.empresa}, {"d", l.data}, {"c", l.conta}, {"cp", l.contra},
                        {"vd", *ptbr::parseCurrency(l.debito)}, {"vc", *ptbr::parseCurrency(l.credito)},
                        {"t", l.tipo ? db::Value(l.tipo) : db::Value()}, {"hc", l.hc ? db::Value(*l.hc) : db::Value()},
                        {"h", l.historico}});
        dm->IBTransaction1().commitRetaining();
    }
    void codigoConta(int conta, const db::Value& codigo)
    {
        dm->Database1.execute("update ACBC15PC set PCCODIGOEXPORTACAO = :c where PACODIGO = 1 and PCCODIGO = :p",
                              {{"c", codigo}, {"p", conta}});
        dm->IBTransaction1().commitRetaining();
    }
    // The answers to the first four boxes: the company's code typed, the rest as offered.
    void respostasPadrao(const QString& empresa = "900")
    {
        driver.expectInput(pEmpresa, empresa).expectInputDefault(pTipo).expectInputDefault(pSistema).expectInputDefault(
            pFilial);
    }
    // "Gerar TXT" with layout 2 over the period.
    void gerar(const QString& inicio = "01/03/12", const QString& fim = "31/03/12", const QString& lote = {},
               const QString& filial = {})
    {
        ShowJanelaCtb("fmCtbRotinaMensal");
        TfmCtbRotinaMensal& f = ctb::test::Aberta(fmCtbRotinaMensal);
        f.pcRotinas->setActivePage(f.tsCtbExportarTXT);
        f.opLayout02->setChecked(true);
        f.mdEXPDataINI->setText(inicio);
        f.mdEXPDataFIN->setText(fim);
        f.edExpLote->setText(lote);
        f.edExpFilial->setText(filial);
        QTest::mouseClick(f.btnExpTXT, Qt::LeftButton);
        driver.verify();
    }
    void sucesso() { driver.expectWarning(MensagemExportacao(arquivo)); }
    QList<QByteArray> linhas() const
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> l = f.readAll().split('\n');
        l.removeLast();
        return l;
    }
    void semArquivo()
    {
        EXPECT_FALSE(QFile::exists(arquivo));
        EXPECT_TRUE(mostrados.isEmpty());
    }

    QString arquivo;
};

// The whole file, byte for byte (CTB_ATUALIZAR_GOLDEN=1 writes it anew), and its
// records at their places; the boxes offer their defaults under "Entrada de Dados".
TEST_F(DominioExportacaoTest, TheFileIsItsGoldenFile)
{
    respostasPadrao();
    driver.expectInputDefault(pUsuario);
    sucesso();
    gerar();
    std::vector<std::pair<QString, QString>> caixas;
    for (const auto& s : driver.seen())
        if (s.shown.kind == ui::DialogKind::InputQuery)
            caixas.emplace_back(s.shown.title, s.answer);
    EXPECT_EQ(caixas, (std::vector<std::pair<QString, QString>>{{"Entrada de Dados", "900"},
                                                                 {"Entrada de Dados", "01 - Contabilidade"},
                                                                 {"Entrada de Dados", "1 - Contabilidade"},
                                                                 {"Entrada de Dados", "1"},
                                                                 {"Entrada de Dados", "GERENTE"}}));
    EXPECT_EQ(mostrados, QStringList{arquivo});
    if (qEnvironmentVariableIsSet("CTB_ATUALIZAR_GOLDEN")) {
        QFile::remove(kGoldenDominio);
        QFile::copy(arquivo, kGoldenDominio);
    }
    QFile gravado(arquivo), golden(kGoldenDominio);
    ASSERT_TRUE(gravado.open(QIODevice::ReadOnly) && golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(gravado.readAll(), golden.readAll());

    const QList<QByteArray> l = linhas();
    ASSERT_EQ(l.size(), 10);
    for (const QByteArray& x : l)
        EXPECT_TRUE(x.endsWith('\r'));
    EXPECT_EQ(l[0], "0100009001234567800019501/03/201231/03/2012N0100000117\r");
    EXPECT_EQ(l[9], "99" + QByteArray(98, '0') + "\r");
    // The pair of 250.00 through its "C" row: debit A, credit B.
    const QByteArray par = l[2].chopped(1);
    ASSERT_EQ(par.size(), 664);
    EXPECT_EQ(par.left(45), "030000002000012300004560000000000250000000000");
    EXPECT_EQ(par.mid(45, 512), QString(kHistorico).remove("\r\n").leftJustified(512).toLatin1());
    EXPECT_EQ(par.mid(557), "0000001" + QByteArray(100, ' '));
    // Batches "X" of the date and user; counters from 1 on each date.
    struct Caso {
        int linha;
        QByteArray inicio;
    };
    const Caso casos[] = {
        {1, "020000001X05/03/2012GERENTE                       "},
        {3, "020000003X05/03/2012"},
        {4, "030000004000078900001230000000000080000000007Tarifa banc\xe1ria   "},
        {5, "020000001X06/03/2012"},
        // The negative credit on 38 against 9: 38 debited, 9 credited, 30.00.
        {6, "030000002000045600007890000000000030000000003Estorno de venda "},
        {7, "020000003X06/03/2012"},
        {8, "030000004000078900004560000000000010500000001Venda "},
    };
    for (const Caso& c : casos)
        EXPECT_TRUE(l[c.linha].startsWith(c.inicio)) << c.linha << ": " << l[c.linha].left(70).toStdString();
    EXPECT_EQ(l[1].size(), 151);

    // The file reads back as the records written.
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto registros = ug::LerArquivoDominio(f.readAll());
    ASSERT_EQ(registros.size(), 10);
    const auto& lanc = std::get<ug::DominioLancamento>(registros[6]);
    EXPECT_EQ(lanc.valor, Currency(30));
    EXPECT_EQ(std::get<ug::DominioCabecalho>(registros[0]).cnpj, "12345678000195");
}

// Boxes asked again: an empty company code, a type or a system not offered
// (the choices shown first); the answers go into the file.
TEST_F(DominioExportacaoTest, TheBoxesAskAgainUntilTheAnswerIsOneOfTheChoices)
{
    driver.expectInput(pEmpresa, "").expectInput(pEmpresa, "  ").expectInput(pEmpresa, "12");
    driver.expectInput(pTipo, "07").expectLongText(kTipos).expectInput(pTipo, "1").expectLongText(kTipos);
    driver.expectInput(pTipo, QString::fromUtf8("03 - Saídas"));
    driver.expectInput(pSistema, "9").expectLongText(kSistemas).expectInput(pSistema, "").expectLongText(kSistemas);
    driver.expectInput(pSistema, "2");
    driver.expectInput(pFilial, "").expectInput(pUsuario, QString::fromUtf8("João"));
    sucesso();
    gerar();
    const QList<QByteArray> l = linhas();
    ASSERT_EQ(l.size(), 10);
    EXPECT_EQ(l[0], "0100000121234567800019501/03/201231/03/2012N0300000217\r");
    EXPECT_TRUE(l[1].startsWith("020000001X05/03/2012Jo\xe3o   "));
    EXPECT_EQ(l[2].mid(557, 7), "0000000");
    for (const auto& s : driver.seen())
        if (s.shown.kind == ui::DialogKind::LongText) {
            EXPECT_TRUE(s.shown.title == "Informe um dos tipos a seguir:" ||
                        s.shown.title == QString::fromUtf8("Informe um dos Códigos a seguir:"));
            EXPECT_EQ(s.buttons, QStringList{QString::fromUtf8("Confirmação")});
        }
}

// A box cancelled, any of the five, ends the export: no file, no message.
TEST_F(DominioExportacaoTest, ACancelledBoxWritesNothing)
{
    const QString caixas[] = {pEmpresa, pTipo, pSistema, pFilial, pUsuario};
    for (int cancelada = 0; cancelada < 5; ++cancelada) {
        for (int i = 0; i < cancelada; ++i)
            driver.expectInputDefault(caixas[i]);
        driver.expectInput(caixas[cancelada], std::nullopt);
        gerar();
        semArquivo();
    }
}

// An account of the period without export code: the rows listed under
// "Validação de contas.", read-only, and nothing written or asked further.
TEST_F(DominioExportacaoTest, AccountsWithoutExportCodeAreListedAndNothingIsWritten)
{
    codigoConta(9, "  ");
    respostasPadrao();
    QStringList linhasGrade;
    QStringList percurso;
    driver.expectForm("fmPesquisa", [&](ui::Form& f) {
        linhasGrade = ValidacaoDeContas(f, {0, 1, 2, 3});
        auto* grade = f.findChild<ui::DbGrid*>("dbgdGeral");
        // Both accounts and their codes in view without scrolling: the one
        // without a code may be either.
        for (int c = 0; c < 4; ++c)
            EXPECT_LE(grade->columnViewportPosition(c) + grade->columnWidth(c), grade->viewport()->width())
                << grade->model()->headerData(c, Qt::Horizontal).toString().toStdString();
        EXPECT_TRUE(grade->isReadOnly());
        // Typing in the list changes nothing and Esc leaves it without a question.
        grade->setFocus();
        QTest::keyClicks(grade, "12");
        QTest::keyClick(grade, Qt::Key_F2);
        QTest::keyClick(grade, Qt::Key_Delete);
        percurso = test::tabWalk(f);
        EXPECT_EQ(test::notReached(f, percurso), QStringList{});
        QDir().mkpath(CTB_SCREENSHOT_DIR);
        EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/dominio_validacao_contas.png"));
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    gerar();
    // The debit rows on 9: 910003 (9 against 5), 910005 and 910009 (9 against 38).
    linhasGrade.sort();
    EXPECT_EQ(linhasGrade, (QStringList{"9||38|0000456", "9||5|0000123"}));
    EXPECT_EQ(percurso, QStringList{"dbgdGeral"});
    semArquivo();
}

// An exported row whose own account or contra-account has no export code stops
// the export by name; a code longer than its field is refused, naming it.
TEST_F(DominioExportacaoTest, AnAccountWithoutOrWithTooLongACodeStopsTheExport)
{
    struct Caso {
        int conta, contra;
        QString erro;
    };
    const Caso casos[] = {
        {5, 777, QString::fromUtf8("Conta Contábil [777] sem Conta Código de Exportação Informada. Operação Cancelada.")},
        {778, 5, QString::fromUtf8("Conta Contábil [778] sem Conta Código de Exportação Informada. Operação Cancelada.")},
    };
    for (const Caso& c : casos) {
        // A pair whose credit row is of branch 01 and its debit row of branch 02:
        // the check of branch 01's debit rows does not see it, branch 01's file
        // writes it.
        auto& db = dm->Database1;
        db.execute("insert into ACBM19LC (LCSEQUENCIA, PACODIGO, LCDATALANCAMENTO, PCCODIGO, LCCONTRAPARTIDA, "
                   "LCCONTRAPARTIDASEQ, LCVALORDEBITO, LCVALORCREDITO, LCTIPO, LCLOCAL) values (930001, 1, "
                   "'2012-03-07', :c, :cp, 930002, 0, 5, 'C', '01')",
                   {{"c", c.conta}, {"cp", c.contra}});
        db.execute("insert into ACBM19LC (LCSEQUENCIA, PACODIGO, LCDATALANCAMENTO, PCCODIGO, LCCONTRAPARTIDA, "
                   "LCCONTRAPARTIDASEQ, LCVALORDEBITO, LCVALORCREDITO, LCTIPO, LCLOCAL) values (930002, 1, "
                   "'2012-03-07', :c, :cp, 930001, 5, 0, 'P', '02')",
                   {{"c", c.contra}, {"cp", c.conta}});
        respostasPadrao();
        driver.expectInputDefault(pUsuario).expectError(c.erro);
        gerar("01/03/12", "31/03/12", {}, "01");
        semArquivo();
        db.execute("delete from ACBM19LC where LCSEQUENCIA in (930001, 930002)");
    }
    codigoConta(9, "12345678");
    respostasPadrao();
    driver.expectInputDefault(pUsuario)
        .expectError(QString::fromUtf8("Valor não cabe no campo Código de Exportação da Conta 9: 12345678. Operação Cancelada."));
    gerar();
    semArquivo();
}

// A period without entries: the header and the trailer. The branch and lot
// filter as in the other layouts; another company's entries never go out.
TEST_F(DominioExportacaoTest, AnEmptyPeriodAndTheFilters)
{
    // Every box as offered: the company's code "0000900".
    for (const QString& p : {pEmpresa, pTipo, pSistema, pFilial, pUsuario})
        driver.expectInputDefault(p);
    sucesso();
    gerar("01/01/11", "31/01/11");
    QStringList oferecidos;
    for (const auto& s : driver.seen())
        if (s.shown.kind == ui::DialogKind::InputQuery)
            oferecidos << s.answer;
    EXPECT_EQ(oferecidos, (QStringList{"0000900", "01 - Contabilidade", "1 - Contabilidade", "1", "GERENTE"}));
    EXPECT_EQ(linhas(), (QList<QByteArray>{"0100009001234567800019501/01/201131/01/2011N0100000117\r",
                                           "99" + QByteArray(98, '0') + "\r"}));
    struct Caso {
        QString lote, filial;
        int linhas;
    };
    const Caso casos[] = {{"5", "01", 10}, {"6", {}, 2}, {{}, "02", 2}, {"5' or '1'='1", {}, 2}};
    for (const Caso& c : casos) {
        respostasPadrao();
        driver.expectInputDefault(pUsuario);
        sucesso();
        gerar("01/03/12", "31/03/12", c.lote, c.filial);
        const QList<QByteArray> l = linhas();
        EXPECT_EQ(l.size(), c.linhas) << c.lote.toStdString() << c.filial.toStdString();
        for (const QByteArray& x : l)
            EXPECT_FALSE(x.contains("000000000009900")) << "the other company's row";
    }
}

// A batch "X" names both accounts: a row that stands alone (no link, no mirror)
// is one side of a posting, which the ledger counts on its own account only.
// The period holding one is not written; the rows are listed under "Validação de
// contas." with their accounts, codes, count and sequences. The lot typed leaves
// them out and the rest is written.
TEST_F(DominioExportacaoTest, ARowThatStandsAloneIsListedAndNothingIsWritten)
{
    auto& db = dm->Database1;
    for (int seq : {910010, 910011})
        db.execute("insert into ACBM19LC (LCSEQUENCIA, PACODIGO, LCDATALANCAMENTO, LCDATAINCLUSAO, PCCODIGO, "
                   "LCCONTRAPARTIDA, LCVALORDEBITO, LCVALORCREDITO, LCTIPO, LCHISTORICO, LCLOTE, LCLOCAL) values "
                   "(:s, 1, '2012-03-06', '2012-03-06', 5, 9, 1, 0, 'P', 'Sozinho', 6, '01')",
                   {{"s", seq}});
    db.execute("insert into ACBM19LC (LCSEQUENCIA, PACODIGO, LCDATALANCAMENTO, LCDATAINCLUSAO, PCCODIGO, "
               "LCCONTRAPARTIDA, LCVALORDEBITO, LCVALORCREDITO, LCHISTORICO, LCLOTE, LCLOCAL) values "
               "(910012, 1, '2012-03-05', '2012-03-05', 38, 5, 0, 2, 'Credito sozinho', 6, '01')");
    dm->IBTransaction1().commitRetaining();
    respostasPadrao();
    driver.expectInputDefault(pUsuario);
    QStringList lista;
    driver.expectForm("fmPesquisa", [&](ui::Form& f) { lista = ValidacaoDeContas(f); });
    gerar();
    EXPECT_EQ(lista, (QStringList{QString::fromUtf8("38|0000456|5|0000123|Lançamento de um lado só|1|910012|"
                                                    "Venda de Mercadorias|Caixa Geral"),
                                  QString::fromUtf8("5|0000123|9|789|Lançamento de um lado só|2|910010, 910011|"
                                                    "Caixa Geral|Clientes Diversos")}));
    semArquivo();
    respostasPadrao();
    driver.expectInputDefault(pUsuario);
    sucesso();
    gerar("01/03/12", "31/03/12", "5");
    EXPECT_EQ(linhas().size(), 10);
}
