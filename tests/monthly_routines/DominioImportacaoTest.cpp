// The sub-tab "Domíno": a Domínio file read, mapped and posted.
#include "DbGrid.h"
#include "ExportacaoFixture.h"
#include "Output.h"
#include "uArquivoDominio.h"
#include "uCtbRotinaMensalDominio.h"
#include "uCtbRotinaMensalDominioImportacao.h"
#include "uDataCtb.h"
#include "DbControls.h"

#include <QApplication>
#include <QScrollBar>
#include <QTabBar>
#include <set>
#include <tuple>

using namespace ctb;
using namespace ctb::monthly_routines;

namespace {

const QString kCnpj = "34567891000184";  // the sample branch "01"
const QDate kDia(2024, 4, 10);

QString reais(Currency v) { return ptbr::formatNumber(v, "#,##0.00"); }

QString cab(const QString& cnpj = kCnpj)
{
    return ug::LinhaDominio(ug::DominioCabecalho{"900", cnpj, QDate(2024, 4, 1), QDate(2024, 4, 30), "N", "01",
                                                 "00000", "1", "17"});
}
QString lote(const QString& tipo, const QDate& dia = kDia)
{
    return ug::LinhaDominio(ug::DominioLote{"1", tipo, dia, "GERENTE"});
}
QString lanc(const QString& debito, const QString& credito, const char* valor, const QString& historico = "Hist")
{
    return ug::LinhaDominio(
        ug::DominioLancamento{"2", debito, credito, *ptbr::parseCurrency(valor), "0", historico, "1"});
}
QString rateio(const QString& debito, const QString& credito, const char* valor)
{
    return ug::LinhaDominio(ug::DominioRateio{"3", debito, credito, *ptbr::parseCurrency(valor)});
}

// One posted row, as the checks read it.
struct Linha {
    int seq, conta;
    QString debito, credito, tipo;
    int contraSeq, lote;
    QString cc;
    int grupo;
    QString historico;
    int contra;
};

}  // namespace

class DominioImportacaoTest : public ExportacaoBase {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        iniciarExportacao(kAgora);
        auto& db = dm->Database1;
        // 5 by "123" (the file's "0000123" found without its zeros), 38 and 9 as written.
        for (auto [conta, codigo] : {std::pair{5, "123"}, {38, "0000456"}, {9, "0000789"}})
            db.execute("update ACBC15PC set PCCODIGOEXPORTACAO = :c where PACODIGO = 1 and PCCODIGO = :p",
                       {{"c", codigo}, {"p", conta}});
        db.execute("update AUGC19CC set CCCODIMPEXP = '11' where CCCODIGO = 1");
        db.execute("update AUGC19CC set CCCODIMPEXP = '22' where CCCODIGO = 2");
        dm->IBTransaction1().commitRetaining();
        base = int(scalar("select coalesce(max(LCSEQUENCIA), 0) from ACBM19LC").asInt());
    }

    QString gravar(const QStringList& linhas)
    {
        const QString caminho = dir.filePath("dominio.txt");
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString& l : linhas)
            f.write(report::toWindows1252(l) + "\r\n");
        return caminho;
    }
    // Reads the file expecting these warnings before the success.
    void abrir(const QStringList& linhas, const QStringList& avisos = {})
    {
        for (const QString& a : avisos)
            driver.expectWarning(a);
        driver.expectWarning("Arquivo aberto com sucesso.");
        AbreArquivoDominio(gravar(linhas));
        driver.verify();
    }
    void importar()
    {
        driver.expectWarning("Arquivo importado com sucesso.");
        ImportaArquivoDominio();
        driver.verify();
    }
    std::vector<Linha> postadas()
    {
        std::vector<Linha> out;
        db::Statement s(dm->Database1,
                        "select LCSEQUENCIA, PCCODIGO, LCVALORDEBITO, LCVALORCREDITO, LCTIPO, LCCONTRAPARTIDASEQ, LCLOTE, "
                        "CCCODIGO, LCRECODIGO, LCHISTORICO, LCCONTRAPARTIDA from ACBM19LC where LCSEQUENCIA > :b "
                        "order by LCSEQUENCIA");
        s.setParam("b", base);
        s.execute();
        while (s.fetch())
            out.push_back({int(s.value(0).asInt()), int(s.value(1).asInt()), reais(s.value(2).asCurrency()),
                           reais(s.value(3).asCurrency()), s.value(4).asString(),
                           int(s.value(5).asInt()), int(s.value(6).asInt()),
                           s.value(7).isNull() ? "nulo" : s.value(7).asString(), int(s.value(8).asInt()),
                           s.value(9).asString(), int(s.value(10).asInt())});
        return out;
    }
    int contar(const QString& sql) { return int(scalar(sql, {{"b", base}}).asInt()); }
    frame::TdmCtb& d() { return *frame::dmCtb; }

    int base = 0;
};

// A batch "D": its debit line first whatever the file's order, two credits
// pointing to it, one correlated group on the three, in lot 1; the tables show
// the header's texts and the batch's lines by debit account descending.
TEST_F(DominioImportacaoTest, ABatchOfOneDebitForSeveralCreditsPostsInOneGroup)
{
    abrir({cab(), lote("D"), lanc("0000000", "0000456", "600,00", "Credito A"), rateio("0000000", "0000000", "600,00"),
           lanc("0000123", "0000000", "1000,00", "Debito"), rateio("0000000", "0000000", "1000,00"),
           lanc("", "0000789", "400,00", "Credito B"), rateio("0000000", "0000000", "400,00"),
           "99" + QString(98, u'0')});
    EXPECT_EQ(d().mtDominioReg01Tag, 1);
    auto& r01 = d().mtDominioReg01;
    EXPECT_EQ(r01.fieldByName("CNPJ_EMPRESA").asString(), "34.567.891/0001-84");
    EXPECT_EQ(r01.fieldByName("CALC_TIPO_NOTA").asString(), "Contabilidade");
    EXPECT_EQ(r01.fieldByName("CALC_SISTEMA").asString(), "Contabilidade");
    EXPECT_EQ(d().mtDominioReg02.fieldByName("CALC_TIPO").asString(), "Um débito para vários créditos");
    auto& r03 = d().mtDominioReg03;
    EXPECT_EQ(r03.recordCount(), 3);
    QStringList ordem;
    for (r03.first(); !r03.eof(); r03.next())
        ordem << r03.fieldByName("CONTA_DEBITO").asString() + "/" + r03.fieldByName("CONTA_SISTEMA").asString();
    EXPECT_EQ(ordem, (QStringList{"0000123/5", "0000000/38", "0000000/9"}));

    importar();
    const auto l = postadas();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(std::tie(l[0].conta, l[0].debito, l[0].tipo, l[0].contraSeq, l[0].lote), std::tuple(5, QString("1.000,00"), QString("P"), 0, 1));
    EXPECT_EQ(std::tie(l[1].conta, l[1].credito, l[1].tipo, l[1].contraSeq), std::tuple(38, QString("600,00"), QString("C"), l[0].seq));
    EXPECT_EQ(std::tie(l[2].conta, l[2].credito, l[2].tipo, l[2].contraSeq), std::tuple(9, QString("400,00"), QString("C"), l[0].seq));
    for (const Linha& x : l) {
        EXPECT_EQ(x.grupo, l[0].grupo);
        EXPECT_EQ(x.lote, 1);
        EXPECT_EQ(x.cc, "nulo");
    }
    // The group's rows: one per entry, each keeping the batch's first sequence.
    db::Statement s(dm->Database1, "select LCCODIGO, LCCONTRAPARTIDASEQ from ACBM19LCRE where LCRECODIGO = :g "
                                   "and PACODIGO = 1 order by LCCODIGO");
    s.setParam("g", l[0].grupo);
    s.execute();
    std::vector<std::pair<int, int>> grupo;
    while (s.fetch())
        grupo.emplace_back(int(s.value(0).asInt()), int(s.value(1).asInt()));
    EXPECT_EQ(grupo, (std::vector<std::pair<int, int>>{{l[0].seq, l[0].seq}, {l[1].seq, l[0].seq}, {l[2].seq, l[0].seq}}));
}

// Shares with their cost centres ("0000022" found as 22), shares naming none, a
// line without shares posting its own amount, an amount past 32 bits of cents,
// and a line naming both accounts posting a pair linked both ways; the credit
// line after the pair names the last debit line's row, so the pair stays two rows
// that only name each other.
TEST_F(DominioImportacaoTest, SharesLinesWithoutSharesAndPairs)
{
    abrir({cab(), lote("V"), lanc("0000123", "", "1000,00", "Dividido"), rateio("0000000", "11", "700,00"),
           rateio("0000022", "0000000", "300,00"), lanc("0000456", "", "50,00", "Sem centro"),
           rateio("0000000", "0000000", "50,00"), lanc("0000789", "", "30000000,00", "Sem rateio"),
           lanc("0000123", "0000456", "80,00", "Par"), rateio("0000000", "22", "80,00"),
           lanc("", "0000456", "30001050,00", "Contrapartida")});
    EXPECT_EQ(d().mtDominioReg01Tag, 1);
    importar();
    const auto l = postadas();
    ASSERT_EQ(l.size(), 7u);
    struct Esperado {
        int conta;
        const char *debito, *credito, *tipo, *cc, *historico;
        int contra;
    };
    // The lines by debit account descending, then file order.
    const Esperado e[] = {
        {9, "30.000.000,00", "0,00", "P", "nulo", "Sem rateio", 0},
        {38, "50,00", "0,00", "P", "nulo", "Sem centro", 0},
        {5, "700,00", "0,00", "P", "1", "Dividido", 0},
        {5, "300,00", "0,00", "P", "2", "Dividido", 0},
        {5, "80,00", "0,00", "P", "2", "Par", 38},
        {38, "0,00", "80,00", "C", "2", "Par", 5},
        {38, "0,00", "30.001.050,00", "C", "nulo", "Contrapartida", 0},
    };
    for (std::size_t i = 0; i < l.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l[i].conta, e[i].conta);
        EXPECT_EQ(l[i].debito, e[i].debito);
        EXPECT_EQ(l[i].credito, e[i].credito);
        EXPECT_EQ(l[i].tipo, e[i].tipo);
        EXPECT_EQ(l[i].cc, e[i].cc);
        EXPECT_EQ(l[i].historico, e[i].historico);
        EXPECT_EQ(l[i].contra, e[i].contra);
    }
    EXPECT_EQ(l[4].contraSeq, l[5].seq);
    EXPECT_EQ(l[5].contraSeq, l[4].seq);
    EXPECT_EQ(l[6].contraSeq, l[3].seq);
}

// The same file saved in Windows-1252, as UTF-8 and as UTF-8 with its mark:
// read whole (the mark is no part of the header), the same entries, every field
// where its record puts it whatever the accents of the history before it.
TEST_F(DominioImportacaoTest, TheSameFileInAnyEncodingPostsTheSameEntries)
{
    const QString historico = QString::fromUtf8("Devolução nº 7 – açaí");
    const QStringList linhas{cab(), lote("X"), lanc("0000123", "0000456", "80,00", historico),
                             "99" + QString(98, u'0')};
    const QString texto = linhas.join("\r\n") + "\r\n";
    const struct {
        const char* nome;
        QByteArray bytes;
    } arquivos[] = {
        {"Windows-1252", report::toWindows1252(texto)},
        {"UTF-8", texto.toUtf8()},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + texto.toUtf8()},
    };
    for (const auto& a : arquivos) {
        SCOPED_TRACE(a.nome);
        dm->Database1.execute("delete from ACBM19LCRE where LCCODIGO > :b", {{"b", base}});
        dm->Database1.execute("delete from ACBM19LC where LCSEQUENCIA > :b", {{"b", base}});
        dm->IBTransaction1().commitRetaining();
        const QString caminho = dir.filePath("dominio.txt");
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(a.bytes);
        f.close();
        driver.expectWarning("Arquivo aberto com sucesso.");
        AbreArquivoDominio(caminho);
        driver.verify();
        EXPECT_EQ(d().mtDominioReg01.fieldByName("CNPJ_EMPRESA").asString(), "34.567.891/0001-84");
        importar();
        const auto l = postadas();
        ASSERT_EQ(l.size(), 2u);
        for (const auto& [linha, conta, debito, credito, contra] :
             {std::tuple{l[0], 5, "80,00", "0,00", 38}, std::tuple{l[1], 38, "0,00", "80,00", 5}}) {
            EXPECT_EQ(linha.conta, conta);
            EXPECT_EQ(linha.debito, debito);
            EXPECT_EQ(linha.credito, credito);
            EXPECT_EQ(linha.historico, historico);
            EXPECT_EQ(linha.contra, contra);
            EXPECT_EQ(linha.cc, "nulo");
        }
    }
}

// What keeps a file from being posted: unmapped codes (listed once each), an
// unknown CNPJ, an amount that is no number (its line named), no header at all.
TEST_F(DominioImportacaoTest, WhatIsNotMappedOrDoesNotReadIsNotPosted)
{
    abrir({cab(), lote("X"), lanc("0000999", "0000998", "10,00"), rateio("0000000", "0000077", "10,00"),
           lanc("0000999", "", "5,00"), rateio("0000077", "0000000", "5,00")},
          {"Centro(s) de Custo(s) do local 01, não localizado(s):\r0000077",
           "Plano(s) de Conta(s) não localizado(s):\r0000999, 0000998"});
    EXPECT_EQ(d().mtDominioReg01Tag, 0);
    EXPECT_TRUE(d().mtDominioReg03.fieldByName("CONTA_SISTEMA").isNull());
    driver.expectWarning("Abra o arquivo novamente.");
    ImportaArquivoDominio();
    driver.verify();

    struct Caso {
        QStringList linhas;
        QString falha;
        int lidos03;
    };
    QString ruim = lanc("0000123", "", "1,00");
    ruim.replace(23, 15, "00000000000001X");
    const Caso casos[] = {
        {{cab("99999999000199"), lote("X")},
         "Falha ao abrir o arquivo.\rLinha 1: Cnpj: 99.999.999/0001-99 Não encontrado nos dados da empresa.", 0},
        {{cab(), lote("X"), lanc("0000123", "", "1,00"), ruim, lanc("0000123", "", "2,00")},
         "Falha ao abrir o arquivo.\rLinha 4: valor inválido nas posições 24-38", 1},
        {{cab(), lote("X"), lanc("0000000", "", "1,00")},
         "Falha ao abrir o arquivo.\rLinha 3: lançamento sem conta de débito nem de crédito.", 0},
        {{cab(), rateio("0", "0", "1,00")}, "Falha ao abrir o arquivo.\rLinha 2: rateio sem lançamento", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.falha.toStdString());
        driver.expectWarning(c.falha).expectError("Erro: ");
        AbreArquivoDominio(gravar(c.linhas));
        driver.verify();
        EXPECT_EQ(d().mtDominioReg01Tag, 0);
        EXPECT_EQ(d().mtDominioReg03.recordCount(), c.lidos03);
    }
    EXPECT_EQ(traceOf("[AbreArquivoDominio]").filter("EXCEPTION").size(), 4);

    // A file with no header record is not a Domínio file: refused at opening, the
    // tables left empty, the run refused too.
    for (const QStringList& outro : {QStringList{"99" + QString(98, u'0')},
                                     QStringList{"Data;Conta;Valor", "10/04/2024;5;12,34"}, QStringList{}}) {
        SCOPED_TRACE(outro.join(u'|').toStdString());
        driver.expectWarning("Falha ao abrir o arquivo.\rO arquivo não é um arquivo Domínio: nenhum cabeçalho "
                             "(registro 01).")
            .expectError("Erro: ");
        AbreArquivoDominio(gravar(outro));
        driver.verify();
        EXPECT_EQ(d().mtDominioReg01Tag, 0);
        driver.expectWarning("Abra o arquivo novamente.");
        ImportaArquivoDominio();
        driver.verify();
    }
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCSEQUENCIA > :b"), 0);
}

// Each batch in the lot of its number whatever lots exist; a credit line before
// any debit-side row points to -1; a batch that fails leaves nothing of itself
// and keeps the one before.
TEST_F(DominioImportacaoTest, BatchesPostIntoTheirLotsEachWholeOrNotAtAll)
{
    EXPECT_GT(scalar("select count(*) from ACBM19LC where LCLOTE in (1, 2)").asInt(), 0);
    abrir({cab(), lote("C"), lanc("", "0000456", "10,00", "Primeiro"), lanc("0000123", "", "10,00"), lote("X"),
           lanc("0000789", "", "7,00"), lanc("", "0000123", "7,00")});
    importar();
    auto l = postadas();
    ASSERT_EQ(l.size(), 4u);
    // Sorted: the debit line first, so the credit points to it; the -1 case below.
    EXPECT_EQ(std::tie(l[0].lote, l[1].lote, l[2].lote, l[3].lote), std::tuple(1, 1, 2, 2));
    EXPECT_EQ(l[1].contraSeq, l[0].seq);
    EXPECT_EQ(l[3].contraSeq, l[2].seq);
    EXPECT_NE(l[0].grupo, l[2].grupo);

    base = l.back().seq;
    abrir({cab(), lote("C"), lanc("", "0000456", "0,00", "Antes de qualquer debito")});
    importar();
    l = postadas();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].contraSeq, -1);

    // The database refuses the second batch's second line: the first batch stays.
    abrir({cab(), lote("X"), lanc("0000123", "0000456", "1,00"), lote("X"), lanc("0000789", "", "2,00"),
           lanc("0000123", "", "4,00"), lanc("", "0000456", "6,00")});
    dm->Database1.execute("create exception E_DOMINIO_TESTE 'falha forçada'");
    dm->Database1.execute("create trigger T_DOMINIO_TESTE for ACBM19LC before insert as begin "
                          "if (new.LCLOTE = 2 and new.LCVALORDEBITO = 4) then exception E_DOMINIO_TESTE; end");
    dm->IBTransaction1().commitRetaining();
    base = l.back().seq;
    driver.expectWarning("Falha ao importar arquivo.\rfalha forçada").expectError("Erro: ");
    ImportaArquivoDominio();
    driver.verify();
    l = postadas();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].lote, 1);
    EXPECT_EQ(l[1].lote, 1);
}

// A line whose account cannot take its entries refuses the file before any batch
// is written, each such line named: its mapping cleared after the read, or its
// account made synthetic by another clerk since the file was opened.
TEST_F(DominioImportacaoTest, ALineWhoseAccountTakesNoEntriesRefusesTheFileBeforeAnyBatch)
{
    abrir({cab(), lote("X"), lanc("0000123", "0000456", "1,00"), lote("X"), lanc("0000789", "", "2,00"),
           lanc("0000123", "", "4,00"), lanc("", "0000456", "6,00")});
    auto& r03 = d().mtDominioReg03;
    r03.setFiltered(false);
    ASSERT_TRUE(r03.locate("ID", {3}));
    r03.edit();
    r03.fieldByName("CONTA_SISTEMA").clear();
    r03.post();
    db::Connection b(params);
    b.open();
    b.execute("update ACBC15PC set PCTIPO = 'S' where PACODIGO = 1 and PCCODIGO = 9");
    b.shared().commit();
    const qint64 antes = scalar("select count(*) from ACBM19LC").asInt();
    driver.expectWarning("Conta Inválida. Lançamentos devem ser realizados apenas em contas analíticas. Nada foi "
                         "importado.\rLançamento 2: conta 9.\rLançamento 3 sem conta do plano (Pl. Conta).");
    ImportaArquivoDominio();
    driver.verify();
    EXPECT_EQ(scalar("select count(*) from ACBM19LC").asInt(), antes);
}

// A batch whose debits and credits differ refuses the file: the message names
// each such batch with both sums, and nothing of any batch is written.
TEST_F(DominioImportacaoTest, AnUnbalancedBatchIsRefusedWithItsSums)
{
    struct Caso {
        const char* nome;
        QStringList linhas;
        QString mensagem;
    };
    const Caso casos[] = {
        {"um débito sem crédito", {cab(), lote("X"), lanc("0000123", "0000456", "5,00"), lote("X"),
                                   lanc("0000123", "", "12,34")},
         "Débitos e créditos diferentes; nada foi importado.\rLote 2: débitos 12,34, créditos 0,00"},
        {"rateios que não somam o crédito",
         {cab(), lote("V"), lanc("0000123", "", "100,00"), rateio("0000000", "11", "60,00"),
          rateio("0000022", "0000000", "40,01"), lanc("", "0000456", "100,00"), lote("C"),
          lanc("", "0000456", "1,00"), lanc("0000789", "", "2,00")},
         "Débitos e créditos diferentes; nada foi importado.\rLote 1: débitos 100,01, créditos 100,00\r"
         "Lote 2: débitos 2,00, créditos 1,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        abrir(c.linhas);
        driver.expectWarning(c.mensagem);
        ImportaArquivoDominio();
        driver.verify();
        EXPECT_EQ(contar("select count(*) from ACBM19LC where LCSEQUENCIA > :b"), 0);
    }
}

// The batch grid shows its three columns whole, "Usuário" with a name of the
// thirty characters the record holds, without scrolling.
TEST_F(DominioImportacaoTest, TheBatchGridShowsItsUserColumnWhole)
{
    ShowJanelaCtb("fmCtbRotinaMensal");
    TfmCtbRotinaMensal& f = ctb::test::Aberta(fmCtbRotinaMensal);
    f.pcRotinas->setActivePage(f.tsCtbImportarTXT);
    f.pgcTipoArquivoTexto->setActivePage(f.tsDominio);
    const QString usuario = "SUPERVISORA DE CONTABILIDADE 1";
    ASSERT_EQ(usuario.size(), 30);
    abrir({cab(), ug::LinhaDominio(ug::DominioLote{"1", "V", kDia, usuario}), lanc("0000123", "0000456", "1,00")});
    const QString tipo = "Vários débitos para vários créditos";
    QApplication::processEvents();
    ui::DbGrid& g = *AbaArquivoDominio(f).dbgdDominioReg02;
    ASSERT_EQ(g.columnCount(), 3);
    const int coluna = 2;
    EXPECT_EQ(g.column(coluna).title(), "Usuário");
    EXPECT_EQ(g.model()->data(g.model()->index(0, coluna)).toString().trimmed(), usuario);
    EXPECT_EQ(g.model()->data(g.model()->index(0, 0)).toString(), tipo);
    EXPECT_GE(g.columnWidth(0), g.fontMetrics().horizontalAdvance(tipo));
    EXPECT_GE(g.columnWidth(coluna), g.fontMetrics().horizontalAdvance(usuario));
    // The column ends inside the grid's view, scrolled to its start.
    EXPECT_EQ(g.horizontalScrollBar()->value(), 0);
    EXPECT_LE(g.columnViewportPosition(coluna) + g.columnWidth(coluna), g.viewport()->width());
}

// The sub-tab: the file edit reads on a change naming a file (quotes dropped),
// the button through the open dialog; "Pl. Conta" typed in the grid is what
// "&Executar" posts; the keyboard walks it in reading order.
TEST_F(DominioImportacaoTest, TheSubTabReadsEditsAndPosts)
{
    ShowJanelaCtb("fmCtbRotinaMensal");
    TfmCtbRotinaMensal& f = ctb::test::Aberta(fmCtbRotinaMensal);
    f.pcRotinas->setActivePage(f.tsCtbImportarTXT);
    f.pgcTipoArquivoTexto->setActivePage(f.tsDominio);
    AbaDominio& aba = AbaArquivoDominio(f);
    const QString caminho =
        gravar({cab(), lote("X"), lanc("0000123", "", "12,34", "Editado"), lanc("", "0000789", "12,34", "Editado")});
    aba.edtDominioArquivo->setText(caminho + ".nao");  // no such file: nothing read
    driver.expectOpenFile(caminho).expectWarning("Arquivo aberto com sucesso.");
    aba.sbDominioArquivo->click();
    driver.verify();
    EXPECT_EQ(aba.edtDominioArquivo->text(), caminho);
    driver.expectWarning("Arquivo aberto com sucesso.");
    aba.edtDominioArquivo->setText('"' + caminho + '"');
    driver.verify();
    EXPECT_EQ(aba.edtDominioCnpj->text(), "34.567.891/0001-84");
    EXPECT_EQ(aba.edtDominioTipoNota->text(), "Contabilidade");

    QStringList titulos;
    for (int i = 0; i < aba.dbgdDominioReg03->columnCount(); ++i)
        titulos << aba.dbgdDominioReg03->column(i).title() + (aba.dbgdDominioReg03->column(i).readOnly() ? "" : "*");
    EXPECT_EQ(titulos, (QStringList{"Conta Debito", "Conta Crédito", "Pl. Conta*", "Pl. Conta Crédito*",
                                    "Valor Lançamento", "Cod. Historico", "Histórico", "Filial"}));
    // Typed into the grid's cell as a user would, then saved by leaving the row.
    db::DataSet& linhas = *aba.dbgdDominioReg03->dataSet();
    linhas.edit();
    linhas.fieldByName("CONTA_SISTEMA").setText("38");
    driver.expectWarning("Arquivo importado com sucesso.");
    f.bbExecutar->click();
    driver.verify();
    const auto l = postadas();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].conta, 38);
    EXPECT_EQ(l[0].debito, "12,34");
    EXPECT_EQ(l[1].conta, 9);
    EXPECT_EQ(l[1].credito, "12,34");

    const QStringList percurso = test::tabWalk(f);
    EXPECT_EQ(percurso, (QStringList{"qt_tabwidget_tabbar", "edTxtLote", "sbTxtLote", "qt_tabwidget_tabbar",
                                     "edtDominioArquivo", "sbDominioArquivo", "edtDominioEmpresa", "edtDominioCnpj",
                                     "edtDominioDataInicial", "edtDominioDataFinal", "edtDominioTipoNota",
                                     "edtDominioSistema", "dbgdDominioReg02", "dbgdDominioReg05", "dbgdDominioReg03",
                                     "bbPesquisar", "bbExecutar", "bbRelatorio", "bbSair"}));
    EXPECT_EQ(test::notReached(f, percurso), QStringList{});
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/rotina_mensal_dominio.png"));
}

// The sample company's March entries written by export layout 2, deleted and
// read back: the same accounts, amounts, dates and histories, as linked pairs.
TEST_F(DominioImportacaoTest, TheExportOfMarchReadsBackIntoTheSameEntries)
{
    auto& db = dm->Database1;
    db.execute("update ACBC15PC set PCCODIGOEXPORTACAO = PCCODIGO where PACODIGO = 1");
    db.execute("update AUGC01PA set PAEMPCNPJ = '34.567.891/0001-84' where PACODIGO = 1");
    dm->IBTransaction1().commitRetaining();
    using Par = std::tuple<int, int, QString, QDate, QString>;
    // What the export writes: the rows typed "C" or untyped, their own account
    // debited when they carry the debit, the amount without its sign.
    std::multiset<Par> antes;
    db::Statement s(db, "select case when LCVALORDEBITO <> 0 then PCCODIGO else LCCONTRAPARTIDA end, "
                        "case when LCVALORDEBITO <> 0 then LCCONTRAPARTIDA else PCCODIGO end, "
                        "abs(LCVALORDEBITO + LCVALORCREDITO), LCDATALANCAMENTO, LCHISTORICO from ACBM19LC "
                        "where PACODIGO = 1 and LCDATALANCAMENTO between '2024-03-01' and '2024-03-31' "
                        "and LCVALORDEBITO + LCVALORCREDITO > 0 and coalesce(LCTIPO, 'C') = 'C'");
    s.execute();
    while (s.fetch())
        antes.insert({int(s.value(0).asInt()), int(s.value(1).asInt()), reais(s.value(2).asCurrency()),
                      s.value(3).asDate(), s.value(4).asString().remove("\r").remove("\n").trimmed()});
    ASSERT_GT(antes.size(), 5u);

    QStringList linhas;
    LinhasLayout02Dominio(QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}, {"900", "01", "1", "1", "GERENTE"},
                          [&](const QString& l) { linhas << l; });
    db.execute("delete from ACBM19LCRE where PACODIGO = 1 and LCCODIGO in (select LCSEQUENCIA from ACBM19LC where "
               "PACODIGO = 1 and LCDATALANCAMENTO between '2024-03-01' and '2024-03-31')");
    db.execute("delete from ACBM19LC where PACODIGO = 1 and LCDATALANCAMENTO between '2024-03-01' and '2024-03-31'");
    dm->IBTransaction1().commitRetaining();
    abrir(linhas);
    importar();

    std::multiset<Par> depois;
    db::Statement p(db, "select P.PCCODIGO, C.PCCODIGO, P.LCVALORDEBITO, P.LCDATALANCAMENTO, P.LCHISTORICO, "
                        "C.LCVALORCREDITO, C.LCCONTRAPARTIDASEQ, P.LCSEQUENCIA, P.LCRECODIGO, C.LCRECODIGO "
                        "from ACBM19LC P join ACBM19LC C on C.LCSEQUENCIA = P.LCCONTRAPARTIDASEQ "
                        "where P.LCSEQUENCIA > :b and P.LCTIPO = 'P' and C.LCTIPO = 'C'");
    p.setParam("b", base);
    p.execute();
    while (p.fetch()) {
        EXPECT_EQ(p.value(2).asCurrency(), p.value(5).asCurrency());
        EXPECT_EQ(p.value(6).asInt(), p.value(7).asInt());
        EXPECT_EQ(p.value(8).asInt(), p.value(9).asInt());
        depois.insert({int(p.value(0).asInt()), int(p.value(1).asInt()), reais(p.value(2).asCurrency()),
                       p.value(3).asDate(), p.value(4).asString()});
    }
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCSEQUENCIA > :b"), int(2 * antes.size()));
    EXPECT_TRUE(depois == antes);
}

// A mapping typed in the grid and not saved: the window's close saves it (the
// tables outlive the window, so "&Executar" on the next one posts it) or, when
// the row is refused, stays open saying why; a new read replaces the rows, the
// typed one with them. The history posts as the file writes it in
// Windows-1252, cut at 400 characters.
TEST_F(DominioImportacaoTest, ATypedMappingIsSavedOnCloseOrRefusedAndANewReadReplacesIt)
{
    const QString longo = "Histórico com acentuação " + QString(450, u'x');
    const QString caminho =
        gravar({cab(), lote("X"), lanc("0000123", "", "12,34", longo), lanc("", "0000789", "12,34", longo)});
    auto abrirJanela = [&]() -> AbaDominio& {
        ShowJanelaCtb("fmCtbRotinaMensal");
        TfmCtbRotinaMensal& f = ctb::test::Aberta(fmCtbRotinaMensal);
        f.pcRotinas->setActivePage(f.tsCtbImportarTXT);
        f.pgcTipoArquivoTexto->setActivePage(f.tsDominio);
        return AbaArquivoDominio(f);
    };
    auto fechada = [](QPointer<TfmCtbRotinaMensal> janela) {
        return test::waitFor([&] { return janela.isNull(); });
    };
    struct Caso {
        QString oQue, campo;
        int conta;
    };
    const Caso casos[] = {{"fechar", "CONTA_SISTEMA", 38},
                          {"recusar", "CONTA_CREDITO_SISTEMA", 5},
                          {"reler", "CONTA_SISTEMA", 5}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oQue.toStdString());
        AbaDominio& aba = abrirJanela();
        driver.expectWarning("Arquivo aberto com sucesso.");
        aba.edtDominioArquivo->setText(caminho);
        driver.verify();
        db::DataSet& linhas = *aba.dbgdDominioReg03->dataSet();
        linhas.edit();
        linhas.fieldByName(c.campo).setText("38");
        QPointer<TfmCtbRotinaMensal> janela(fmCtbRotinaMensal.get());
        if (c.oQue == "fechar") {
            fmCtbRotinaMensal->bbSair->click();
            EXPECT_TRUE(fechada(janela));
            EXPECT_FALSE(d().mtDominioReg03.isEditing());
            abrirJanela();
        } else if (c.oQue == "recusar") {
            // A debit-only line posts its one account from "Pl. Conta".
            driver.expectError("Pl. Conta Crédito só vale para lançamento com conta de débito e de crédito; a conta "
                               "deste vai em Pl. Conta.");
            fmCtbRotinaMensal->bbSair->click();
            driver.verify();
            ASSERT_TRUE(fmCtbRotinaMensal);
            EXPECT_TRUE(d().mtDominioReg03.isEditing());
            d().mtDominioReg03.cancel();
        } else {
            driver.expectWarning("Arquivo aberto com sucesso.");
            aba.edtDominioArquivo->setText(caminho + "\"");
            driver.verify();
            EXPECT_FALSE(d().mtDominioReg03.isEditing());
        }
        EXPECT_EQ(d().mtDominioReg03.fieldByName("CONTA_SISTEMA").asInteger(), c.conta);
        driver.expectWarning("Arquivo importado com sucesso.");
        fmCtbRotinaMensal->bbExecutar->click();
        driver.verify();
        const auto l = postadas();
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[0].conta, c.conta);
        EXPECT_EQ(l[0].historico, longo.left(400));
        base = l.back().seq;
        janela = fmCtbRotinaMensal.get();
        fmCtbRotinaMensal->Close();
        EXPECT_TRUE(fechada(janela));
    }
}
