// Layouts 4 (ContabMilenium), 9 (Contimatic) and 10 (Telecont): each file byte
// for byte against its golden file, and the fields the receiving systems read.

#include "CorrelacionadosFixture.h"
#include "DbGrid.h"
#include "ExportacaoFixture.h"
#include "LinhasLidas.h"
#include "Output.h"
#include "TextoHostil.h"
#include "uExportacaoFixa.h"
#include "uLog.h"

#include <QApplication>
#include <QFileInfo>
#include <algorithm>

namespace {

const QDateTime kServidor(QDate(2013, 1, 15), QTime(9, 30, 0));
const QString kTelecontLF = QStringLiteral("Serra Azul Comercio de Alimentos Ltda.01.txt");
const QString kTelecontFC = QStringLiteral("FI00010614.01.txt");
const QDate kDiaDasPernas(2012, 3, 21);

// Byte `posicao` (1-based) and the `largura` after it.
QByteArray campo(const QByteArray& linha, int posicao, int largura) { return linha.mid(posicao - 1, largura); }

}  // namespace

class ExportacaoFixaTest : public ExportacaoTest {
protected:
    void SetUp() override
    {
        ExportacaoTest::SetUp();
        if (IsSkipped())
            return;
        DefinirRelogioServidor([] { return kServidor; });
        ug::DefinirDestinoLog([this](const ug::LinhaLog& l) { rastro << l.mark + u' ' + l.text; });
        auto& db = dm->Database1;
        // The six-digit account and the export codes of the accounts and cost centres.
        db.execute("insert into ACBC15PC (PACODIGO, PCCODIGO, PCORDENACAO, PCDESCRICAO, PCTIPO, PCDREEXCLUSIVO, "
                   "PCLETRA) values (1, 123456, '21101999', 'Fornecedor de seis dígitos', 'A', 'N', 'FORN')");
        const std::pair<int, const char*> codigos[] = {{5, "101"}, {9, "1201"}, {38, "3101"}, {123456, "2199"}, {48, "4101"}};
        for (auto [conta, codigo] : codigos)
            db.execute("update ACBC15PC set PCCODIGOEXPORTACAO = :e where PACODIGO = 1 and PCCODIGO = :c",
                       {{"e", codigo}, {"c", conta}});
        db.execute("update ACBC15PC set CCCODIGO = 1 where PACODIGO = 1 and PCCODIGO in (38, 48)");
        db.execute("update ACBC15PC set CCCODIGO = 2 where PACODIGO = 1 and PCCODIGO = 5");
        db.execute("update AUGC19CC set CCCODIMPEXP = 'ADM-01' where CCCODIGO = 1");
        db.execute("update AUGC19CC set CCCODIMPEXP = 'COM-02' where CCCODIGO = 2");
        // Tax mappings: branch '01' (one row with no account at all) and branch '02'.
        db.execute("insert into ACXC94XP (XPID, XPLOCAL, XPOBSERVACAO, PCCODIGOCREDITO, PCCODIGODEBITO) "
                   "values ('I', '01', 'ICMS', 24, 41)");
        db.execute("insert into ACXC94XP (XPID, XPLOCAL, XPOBSERVACAO, PCCODIGOCREDITO, PCCODIGODEBITO) "
                   "values ('I', '01', 'Vazio', 0, null)");
        db.execute("insert into ACXC94XP (XPID, XPLOCAL, XPOBSERVACAO, PCCODIGODEBITODESPGERAL) "
                   "values ('I', '02', 'Outra filial', 38)");
        const QDate d2(2012, 3, 6);
        const Lanc ls[] = {
            // A cost of class 4 with a line feed and "ã" in its history.
            {900011, d2, 48, 5, 900012, "250", "0", 3, 15, 1, QString::fromUtf8("Devolução não\nprevista"), "501", "01"},
            {900012, d2, 5, 48, 900011, "0", "250", 3, 15, 1, QString::fromUtf8("Devolução não\nprevista"), "501", "01"},
            // A tax posting between two mapped accounts.
            {900013, d2, 41, 24, 900014, "17", "0", 7, 15, {}, "ICMS do dia", "502", "01"},
            {900014, d2, 24, 41, 900013, "0", "17", 7, 15, {}, "ICMS do dia", "502", "01"},
            // December, for the year the server's clock names.
            {900015, QDate(2012, 12, 20), 5, 38, 900016, "100", "0", 1, 16, {}, "Dezembro", "503", "01"},
            {900016, QDate(2012, 12, 20), 38, 5, 900015, "0", "100", 1, 16, {}, "Dezembro", "503", "01"},
        };
        for (const Lanc& l : ls)
            lancar(l);
        // The debit rows of postings with a document are their D side; the rest stay the C side.
        db.execute("update ACBM19LC set LCTIPO = 'D' where LCSEQUENCIA in (900001, 900003, 900006, 900011, 900013, 900015)");
        db.execute("update ACBM19LC set LCTIPO = 'C' where LCSEQUENCIA in (900002, 900004, 900007, 900012, 900014, 900016)");
        db.execute("update ACBM19LC set LCMOVIMENTOTIPO = 'LF' where LCSEQUENCIA in (900001, 900002, 900011, 900012)");
        db.execute("update ACBM19LC set LCMOVIMENTOTIPO = 'FC' where LCSEQUENCIA between 900006 and 900009");
        dm->IBTransaction1().commitRetaining();
    }
    void TearDown() override
    {
        DefinirRelogioServidor(nullptr);
        ug::DefinirDestinoLog(nullptr);
        ExportacaoTest::TearDown();
    }
    QString arquivo(const QString& pasta, const QString& nome) const
    {
        return dir.filePath("sistema/" + pasta + "/" + nome);
    }
    QString cw(const QString& base) const { return arquivo("ctb_exportacao", base + kCarimbo + ".exp"); }
    QStringList contimatic(const QString& entradas = "001M13.txt") const
    {
        QStringList l;
        for (const QString& n : {QString("Empresas.txt"), QString("Plcontas.txt"), QString("HPadrao.txt"), entradas})
            l << arquivo("ctb_exportacao", n);
        return l;
    }
    QStringList telecont() const { return {arquivo("contint", kTelecontLF), arquivo("contint", kTelecontFC)}; }
    // Runs a layout over the period, expecting each file's message in turn.
    void rodar(QRadioButton* TfmCtbRotinaMensal::*botao, const QStringList& arquivos, const QString& inicio = "05/03/12",
               const QString& fim = "06/03/12")
    {
        TfmCtbRotinaMensal& f = abrir();
        for (const QString& a : arquivos)
            sucesso(a);
        gerar(f, f.*botao, {}, {}, inicio, fim);
        driver.verify();
    }
    QList<QByteArray> linhas(const QString& caminho) { return linhasDe(lerBytes(caminho)); }

    // A layout whose lines are fields joined by a separator, and the fields (from
    // 0) of a line's debit account, credit account, value and history.
    struct Separado {
        QRadioButton* TfmCtbRotinaMensal::*botao;
        const char* base;
        char separador;
        int debito, credito, valor, historico;
    };
    static constexpr Separado kLayout1{&TfmCtbRotinaMensal::opLayout01, "ExpLanc", '|', 2, 3, 4, 6};
    static constexpr Separado kSCI{&TfmCtbRotinaMensal::opLayout03, "ExpLancSCI", ',', 2, 3, 4, 6};
    static constexpr Separado kQuestor{&TfmCtbRotinaMensal::opLayout05, "ExpLancQUESTOR", ';', 4, 5, 8, 7};
    // Layouts 6 and 7 write the row's own account first and its contra-account second.
    static constexpr Separado kLayout6{&TfmCtbRotinaMensal::opLayout06, "ExpLanc", ',', 2, 3, 4, 6};
    static constexpr Separado kLayout7{&TfmCtbRotinaMensal::opLayout07, "ExpLanc_Contabil_", ';', 0, 1, 3, 4};
    // The layout's file over the period, its lines as written.
    QList<QByteArray> separadas(const Separado& l, const QString& inicio, const QString& fim)
    {
        TfmCtbRotinaMensal& f = abrir();
        const QString arquivo = caminho(l.base);
        QFile::remove(arquivo);
        if (l.botao == &TfmCtbRotinaMensal::opLayout05)
            questor("1", "2");
        sucesso(arquivo, l.botao == &TfmCtbRotinaMensal::opLayout07);
        gerar(f, f.*l.botao, {}, {}, inicio, fim);
        driver.verify();
        return linhas(arquivo);
    }
    // The layout's lines over the period, each as those four fields joined by
    // "|", the history trimmed.
    QStringList ler(const Separado& l, const QString& inicio, const QString& fim)
    {
        QStringList out;
        for (const QByteArray& x : separadas(l, inicio, fim)) {
            const QByteArrayList c = x.split(l.separador);
            if (c.size() <= std::max({l.debito, l.credito, l.valor, l.historico})) {
                ADD_FAILURE() << x.constData();
                continue;
            }
            out << QString::fromLatin1(c.at(l.debito) + '|' + c.at(l.credito) + '|' + c.at(l.valor) + '|' +
                                       c.at(l.historico).trimmed());
        }
        return out;
    }
    // Layout 4's entry lines over the period: credit account (367), debit account
    // (407), value (37) and history (67), joined by "|".
    QStringList cwlanc(const QString& inicio, const QString& fim)
    {
        rodar(&TfmCtbRotinaMensal::opLayout04, {cw("CWPlanoCtas"), cw("CWLANC")}, inicio, fim);
        QStringList out;
        for (const QByteArray& x : linhas(cw("CWLANC")))
            out << QString::fromLatin1(campo(x, 367, 10).trimmed() + '|' + campo(x, 407, 10).trimmed() + '|' +
                                       campo(x, 37, 17).trimmed() + '|' + campo(x, 67, 150).trimmed());
        return out;
    }
    // Layout 2's "03" records over the period and lot, read back by the file's own
    // reader: "debit credit value history".
    QStringList dominio(const QString& inicio, const QString& fim, const QString& lote = {})
    {
        QStringList postados;
        int numero = 0;
        for (const QByteArray& l : linhasDominio(inicio, fim, lote))
            if (const auto r = ug::LerLinhaDominio(QString::fromLatin1(l), ++numero))
                if (const auto* e = std::get_if<ug::DominioLancamento>(&*r))
                    postados << e->contaDebito.trimmed() + u' ' + e->contaCredito.trimmed() + u' ' +
                                    QString::fromStdString(e->valor.toString()) + u' ' + e->historico.trimmed();
        return postados;
    }
    // Layout 2's file over the period and lot, its lines as written.
    QList<QByteArray> linhasDominio(const QString& inicio, const QString& fim, const QString& lote)
    {
        TfmCtbRotinaMensal& f = abrir();
        const QString arquivo = caminho("ExpLanc");
        QFile::remove(arquivo);
        driver.expectInput(QString::fromUtf8("Informe o Código da Empresa."), "900")
            .expectInputDefault(QString::fromUtf8("Informe o Tipo de Exportação."))
            .expectInputDefault("Informe o Sistema.")
            .expectInputDefault(QString::fromUtf8("Informe o código da filial ou matriz na dominio."))
            .expectInputDefault(QString::fromUtf8("Informe o Nome do Usuário"));
        sucesso(arquivo);
        gerar(f, f.opLayout02, lote, {}, inicio, fim);
        driver.verify();
        return linhas(arquivo);
    }
    // Layout 2 over the period and lot refused for its legs, after the user is
    // asked: the rows of the list shown under "Validação de contas.", the columns
    // given joined by "|", and no file.
    QStringList validacao(const QString& inicio, const QString& fim, const QString& lote, const QList<int>& colunas)
    {
        TfmCtbRotinaMensal& f = abrir();
        QFile::remove(caminho("ExpLanc"));
        mostrados.clear();
        driver.expectInputDefault(QString::fromUtf8("Informe o Código da Empresa."))
            .expectInputDefault(QString::fromUtf8("Informe o Tipo de Exportação."))
            .expectInputDefault("Informe o Sistema.")
            .expectInputDefault(QString::fromUtf8("Informe o código da filial ou matriz na dominio."))
            .expectInputDefault(QString::fromUtf8("Informe o Nome do Usuário"));
        QStringList lidas;
        driver.expectForm("fmPesquisa", [&](ui::Form& lista) { lidas = ValidacaoDeContas(lista, colunas); });
        gerar(f, f.opLayout02, lote, {}, inicio, fim);
        driver.verify();
        EXPECT_FALSE(QFile::exists(caminho("ExpLanc")));
        EXPECT_TRUE(mostrados.isEmpty());
        return lidas;
    }
    QStringList rastro;
};

// The eight files against their golden files, every line at its width; only
// layout 4 shows its files, the chart first.
TEST_F(ExportacaoFixaTest, EachFileMatchesItsGoldenFileAtItsWidths)
{
    struct Caso {
        QString caminho;
        const char* golden;
        QList<int> larguras;  // the first lines' widths, the last repeated
    };
    // The chart: four groups, the accounts, the cost-centre line, the histories.
    QList<int> larguras{407, 407, 407, 407};
    for (int i = scalar("select count(*) from ACBC15PC where PACODIGO = 1").asInt(); i > 0; --i)
        larguras << 344;
    larguras << 57 << 107;
    const Caso casos[] = {
        {cw("CWPlanoCtas"), "cmilenium_plano.exp", larguras},
        {cw("CWLANC"), "cmilenium_lancamentos.exp", {1620}},
        {contimatic().at(0), "contimatic_empresas.txt", {322}},
        {contimatic().at(1), "contimatic_plcontas.txt", {222}},
        {contimatic().at(2), "contimatic_hpadrao.txt", {45}},
        {contimatic().at(3), "contimatic_lancamentos.txt", {332}},
        {telecont().at(0), "telecont_escrita_fiscal.txt", {342}},
        {telecont().at(1), "telecont_financeiro.txt", {342}},
    };
    rodar(&TfmCtbRotinaMensal::opLayout04, {cw("CWPlanoCtas"), cw("CWLANC")});
    EXPECT_EQ(mostrados, QStringList({cw("CWPlanoCtas"), cw("CWLANC")}));
    rodar(&TfmCtbRotinaMensal::opLayout09, contimatic());
    rodar(&TfmCtbRotinaMensal::opLayout10, telecont());
    EXPECT_EQ(mostrados.size(), 2) << "Contimatic and Telecont files are not shown";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.golden);
        const QString golden = kGolden + "/" + c.golden;
        if (qEnvironmentVariableIsSet("CTB_ATUALIZAR_GOLDEN")) {
            QFile::remove(golden);
            QFile::copy(c.caminho, golden);
        }
        const QByteArray bytes = lerBytes(c.caminho);
        EXPECT_EQ(bytes, lerBytes(golden));
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
        const auto ls = linhasDe(bytes);
        ASSERT_FALSE(ls.isEmpty());
        for (int i = 0; i < ls.size(); ++i)
            EXPECT_EQ(ls.at(i).size(), c.larguras.at(std::min<int>(i, c.larguras.size() - 1))) << "line " << i;
    }
    const auto plano = linhas(cw("CWPlanoCtas"));
    EXPECT_EQ(plano.size(), larguras.size() - 1 + scalar("select count(*) from ACBC16HC").asInt());
    EXPECT_EQ(plano.at(larguras.size() - 2), "0799999" + QByteArray("Centro de Custos Generico").leftJustified(50));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ContabMilenium: accounts of any length, account 0 blank, the history over its
// three places, a line feed removed before the cut, a pair without document once.
TEST_F(ExportacaoFixaTest, ContabMileniumEntryFields)
{
    // A contra-account stored as 0 (the golden file has it null).
    dm->Database1.execute("update ACBM19LC set LCCONTRAPARTIDA = 0 where LCSEQUENCIA = 900005");
    dm->IBTransaction1().commitRetaining();
    rodar(&TfmCtbRotinaMensal::opLayout04, {cw("CWPlanoCtas"), cw("CWLANC")});
    const auto l = linhas(cw("CWLANC"));
    // 900001/2, 900003/4, 900005, 900006/7, 900008/9 (no document, both rows C side), 900011/12, 900013/14.
    ASSERT_EQ(l.size(), 7);
    const QString h400 = QString("Texto de quatrocentos ").repeated(20).left(400);
    struct Caso {
        int linha, posicao, largura;
        QByteArray esperado;
    };
    const Caso casos[] = {
        {0, 1, 66, "04      20120305" "12   " + QByteArray("100").leftJustified(15) +
                       QByteArray("1.234,50").leftJustified(17) + "00 " "1    1    "},
        {0, 367, 80, QByteArray("00038").leftJustified(10) + QByteArray(10, ' ') + QByteArray("99999").leftJustified(10) +
                         QByteArray(10, ' ') + QByteArray("00005").leftJustified(10) + QByteArray(10, ' ') +
                         QByteArray("99999").leftJustified(10) + QByteArray(10, ' ')},
        {2, 407, 10, QByteArray(10, ' ')},  // 900005's contra-account 0: no debit account
        {2, 367, 10, "00009     "},
        {3, 407, 10, "123456    "},
        {3, 67, 150, h400.left(150).toLatin1()},
        {3, 217, 150, h400.left(150).toLatin1()},
        {3, 1121, 500, h400.mid(150, 249).trimmed().toLatin1().leftJustified(500)},
        {4, 17, 20, QByteArray(20, ' ')},  // no lot, no document
        {5, 67, 150, QByteArray("Devolu\xe7\xe3o n\xe3oprevista").leftJustified(150)},
        {5, 57, 10, "3    3    "},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(campo(l.at(c.linha), c.posicao, c.largura), c.esperado) << c.linha << " @" << c.posicao;
    EXPECT_EQ(l.at(3).at(1620 - 1), ' ') << "the 400th character is not written";
    EXPECT_TRUE(fmCtbRotinaMensal->lbMensagem->isHidden());
}

// The tax option leaves out rows whose own account is mapped for branch '01';
// without mappings, nothing; the mapping of branch '02' never counts.
TEST_F(ExportacaoFixaTest, ContabMileniumTaxOption)
{
    EXPECT_EQ(ContasImpostoCMilenium(), (QList<qint64>{24, 41}));
    TfmCtbRotinaMensal& f = abrir();
    f.ckExcluirImpostoLayout4->setChecked(true);
    auto impostos = [&] {
        sucesso(cw("CWPlanoCtas"));
        sucesso(cw("CWLANC"));
        gerar(f, f.opLayout04);
        driver.verify();
        QList<QByteArray> l = linhas(cw("CWLANC"));
        int n = 0;
        for (const QByteArray& x : l)
            n += x.contains("ICMS do dia") ? 1 : 0;
        return std::pair{int(l.size()), n};
    };
    EXPECT_EQ(impostos(), (std::pair{6, 0}));
    dm->Database1.execute("delete from ACXC94XP where XPLOCAL = '01'");
    EXPECT_TRUE(ContasImpostoCMilenium().isEmpty());
    EXPECT_EQ(impostos(), (std::pair{7, 1}));
    f.ckExcluirImpostoLayout4->setChecked(false);
    EXPECT_EQ(impostos(), (std::pair{7, 1}));
}

// Contimatic: lines from 0000000, both rows of a posting, the shortest value,
// the export codes and cost centres by side; December's file named by January.
TEST_F(ExportacaoFixaTest, ContimaticEntryFields)
{
    rodar(&TfmCtbRotinaMensal::opLayout09, contimatic());
    const auto l = linhas(contimatic().at(3));
    ASSERT_EQ(l.size(), 13);
    EXPECT_EQ(l.at(0).left(48), "0000000" "05/03" "0000101" "0000000" "000000000001234,5" "1    ");
    EXPECT_EQ(l.at(1).left(48), "0000001" "05/03" "0000000" "0003101" "000000000001234,5" "1    ");
    EXPECT_EQ(campo(l.at(0), 249, 84), QByteArray("COM-02").leftJustified(42) + QByteArray(42, ' '));
    EXPECT_EQ(campo(l.at(1), 249, 84), QByteArray(42, ' ') + QByteArray("ADM-01").leftJustified(42));
    EXPECT_EQ(campo(l.at(2), 49, 20), "Linha umLinha dois  ");
    EXPECT_EQ(l.last().left(7), "0000012");
    // The line feed goes as well as the carriage return.
    EXPECT_EQ(campo(l.at(10), 49, 23), "Devolu\xe7\xe3o n\xe3oprevista  ");

    rodar(&TfmCtbRotinaMensal::opLayout09, contimatic(), "01/12/12", "31/12/12");
    const auto dez = linhas(contimatic().at(3));
    ASSERT_EQ(dez.size(), 2);
    EXPECT_EQ(campo(dez.at(0), 1, 43), "0000000" "20/12" "0000101" "0000000" "00000000000000100");
    EXPECT_EQ(campo(dez.at(1), 1, 43), "0000001" "20/12" "0000000" "0003101" "00000000000000100");

    // A date before 1900 drops the period: every entry of the company.
    int todas = 0;
    LinhasLancamentosContimatic(QDate(1899, 12, 31), QDate(2012, 3, 6), {}, {}, [&](const QString&) { ++todas; });
    EXPECT_EQ(todas, scalar("select count(*) from ACBM19LC where PACODIGO = 1").asInt());
    EXPECT_GT(todas, 20);

    const auto empresa = linhas(contimatic().at(0));
    ASSERT_EQ(empresa.size(), 1);
    EXPECT_EQ(campo(empresa.at(0), 1, 8), "01      ");
    EXPECT_EQ(campo(empresa.at(0), 115, 18 + 9), QByteArray("Centro").leftJustified(18) + "88010-001");
    EXPECT_EQ(campo(empresa.at(0), 175, 21), QByteArray("34.567.891/0001-84").leftJustified(21));
}

// An export code wider than its field refuses the export, naming it; the files
// already written stay, the entry file is not written.
TEST_F(ExportacaoFixaTest, ContimaticRefusesAnExportCodeWiderThanItsField)
{
    dm->Database1.execute("update ACBC15PC set PCCODIGOEXPORTACAO = '12345678' where PACODIGO = 1 and PCCODIGO = 5");
    dm->IBTransaction1().commitRetaining();
    TfmCtbRotinaMensal& f = abrir();
    for (int i = 0; i < 3; ++i)
        sucesso(contimatic().at(i));
    driver.expectError(QString::fromUtf8("Valor não cabe no campo Código de Exportação: 12345678. Operação Cancelada."));
    gerar(f, f.opLayout09);
    driver.verify();
    EXPECT_FALSE(QFile::exists(contimatic().at(3)));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Telecont: the kinds in their own files, hundredths by side, accounts by side,
// the trace of the run.
TEST_F(ExportacaoFixaTest, TelecontEntryFieldsFilesAndTrace)
{
    rodar(&TfmCtbRotinaMensal::opLayout10, telecont());
    const auto lf = linhas(telecont().at(0)), fc = linhas(telecont().at(1));
    ASSERT_EQ(lf.size(), 4);
    ASSERT_EQ(fc.size(), 4);
    for (const QByteArray& x : lf)
        EXPECT_EQ(campo(x, 238, 20), QByteArray("Escrita Fiscal").leftJustified(20));
    for (const QByteArray& x : fc)
        EXPECT_EQ(campo(x, 238, 20), QByteArray("Financeiro").leftJustified(20));
    const QByteArray& debito = lf.at(0);  // 900001, the debit of 1.234,50 on account 5
    EXPECT_EQ(campo(debito, 1, 58), QByteArray(5, ' ') + QByteArray(18, ' ') + QByteArray("5").leftJustified(18) +
                                        "1   " " " "000000123450");
    EXPECT_EQ(campo(debito, 59, 10), "05/03/2012");
    EXPECT_EQ(campo(debito, 258, 70), QByteArray("1").leftJustified(20) + "000000000123450" + QByteArray(20, ' ') +
                                          "000000000000000");
    EXPECT_EQ(campo(debito, 328, 15), "M    12        ");
    const QByteArray& credito = lf.at(1);
    EXPECT_EQ(campo(credito, 6, 36), QByteArray("38").leftJustified(18) + QByteArray(18, ' '));
    EXPECT_EQ(campo(credito, 278, 50), "000000000000000" + QByteArray("1").leftJustified(20) + "000000000123450");
    // A line feed no longer splits the record.
    EXPECT_EQ(campo(lf.at(2), 75, 23), "Devolu\xe7\xe3o n\xe3oprevista  ");
    EXPECT_EQ(rastro.filter("Telecont", Qt::CaseInsensitive).filter("***").join('|'),
              "[TfmCtbRotinaMensal.ExportaCTB_Layout10_Telecont] ***INICIO|"
              "[TfmCtbRotinaMensal.ExportaTELECONT] ***INICIO|[TfmCtbRotinaMensal.ExportaTELECONT] ***FIM|"
              "[TfmCtbRotinaMensal.ExportaTELECONT] ***INICIO|[TfmCtbRotinaMensal.ExportaTELECONT] ***FIM|"
              "[TfmCtbRotinaMensal.ExportaCTB_Layout10_Telecont] ***FIM");
}

// A separator in the branch's name stays out of the path: the file lands in
// "contint" itself.
TEST_F(ExportacaoFixaTest, TelecontKeepsTheBranchNameInsideItsFolder)
{
    dm->Database1.execute(QString::fromUtf8("update EA set NOME = 'Loja 1/Centro\\Sul ção' where CODIGO = '01'"));
    const QString lf = arquivo("contint", "Loja 1-Centro-Sul cao.01.txt");
    rodar(&TfmCtbRotinaMensal::opLayout10, {lf, telecont().at(1)});
    EXPECT_EQ(linhas(lf).size(), 4);
    EXPECT_EQ(QDir(dir.filePath("sistema/contint")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({kTelecontFC, "Loja 1-Centro-Sul cao.01.txt"}));
}

// A branch without a name has no name for its fiscal-book file: the run is
// refused before either file is written.
TEST_F(ExportacaoFixaTest, TelecontRefusesABranchWithoutName)
{
    for (const char* nome : {static_cast<const char*>(nullptr), "", "   "}) {
        SCOPED_TRACE(nome ? nome : "null");
        dm->Database1.execute("update EA set NOME = :n where CODIGO = '01'",
                              {{"n", nome ? db::Value(nome) : db::Value()}});
        TfmCtbRotinaMensal& f = abrir();
        driver.expectError(QString::fromUtf8("A filial 01 não tem nome cadastrado, e o arquivo da Escrita Fiscal "
                                             "leva o nome da filial. Operação Cancelada."));
        gerar(f, f.opLayout10);
        driver.verify();
        EXPECT_TRUE(QDir(dir.filePath("sistema/contint")).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// The server's clock when no test sets it, and the branch's record.
TEST_F(ExportacaoFixaTest, ServerClockAndBranchRecord)
{
    DefinirRelogioServidor(nullptr);
    const QDateTime agora = RelogioServidor();
    EXPECT_TRUE(agora.isValid());
    EXPECT_LE(std::abs(agora.secsTo(QDateTime::currentDateTime())), 120);
    const FilialCorrente f = LerFilialCorrente();
    EXPECT_EQ(f.codigo, "01");
    EXPECT_EQ(f.nome, QString::fromUtf8("Serra Azul Comércio de Alimentos Ltda"));
    EXPECT_EQ(f.endereco, "Rua Felipe Schmidt, 315");
    EXPECT_EQ(f.bairro, "Centro");
    EXPECT_EQ(f.uf, "SC");
    EXPECT_EQ(f.inscricaoEstadual, "254.137.687");
    // The branch's own CEP; the company's when the branch keeps none.
    const struct {
        const char* cepFilial;
        QByteArray esperado;
    } ceps[] = {{nullptr, "88010-001"}, {"", "88010-001"}, {"88015-200", "88015-200"}};
    for (const auto& c : ceps) {
        SCOPED_TRACE(c.cepFilial ? c.cepFilial : "null");
        dm->Database1.execute("update EA set CEP = :c where CODIGO = '01'",
                              {{"c", c.cepFilial ? db::Value(c.cepFilial) : db::Value()}});
        EXPECT_EQ(LerFilialCorrente().cep.toLatin1(), c.esperado);
        EXPECT_EQ(LinhaEmpresaContimatic(LerFilialCorrente()).toLatin1().mid(132, 9), c.esperado);
    }
}

// Every fixed-width file the export writes (layout 4's chart and entries,
// layout 9's company, chart, histories and entries, layout 10's two files and
// layout 2's Domínio file) with a text that holds line breaks, a tab, a quote
// and every separator in each text field it carries, as long as its column
// holds: the same records as with plain texts, each line its record's width.
TEST_F(ExportacaoFixaTest, EveryFixedWidthFileKeepsItsRecordsWhateverTheTextsHold)
{
    auto& db = dm->Database1;
    // Layout 2 writes lot 15, whose postings all have export codes.
    db.execute("update ACBC15PC set PCCODIGOEXPORTACAO = PCCODIGO where PACODIGO = 1 and PCCODIGO in (24, 41)");
    dm->IBTransaction1().commitRetaining();
    const QString dominio = QString::fromUtf8("Informe o Nome do Usuário");
    const struct {
        const char* nome;
        QRadioButton* TfmCtbRotinaMensal::*botao;
        int arquivos;
        QString lote, usuario;
    } caminhos[] = {
        {"4", &TfmCtbRotinaMensal::opLayout04, 2, {}, {}},
        {"9", &TfmCtbRotinaMensal::opLayout09, 4, {}, {}},
        {"10", &TfmCtbRotinaMensal::opLayout10, 2, {}, {}},
        {"2", &TfmCtbRotinaMensal::opLayout02, 1, "15", test::kTextoHostil},
    };
    const QStringList pastas{dir.filePath("sistema/ctb_exportacao"), dir.filePath("sistema/contint")};
    // Each road's files, as the width of each of their lines, in the files' order of widths.
    auto larguras = [&](bool comTextos) {
        QList<QList<QList<int>>> out;
        for (const auto& c : caminhos) {
            SCOPED_TRACE(c.nome);
            for (const QString& p : pastas)
                QDir(p).removeRecursively();
            TfmCtbRotinaMensal& f = abrir();
            if (c.botao == &TfmCtbRotinaMensal::opLayout02) {
                driver.expectInputDefault(QString::fromUtf8("Informe o Código da Empresa."))
                    .expectInputDefault(QString::fromUtf8("Informe o Tipo de Exportação."))
                    .expectInputDefault("Informe o Sistema.")
                    .expectInputDefault(QString::fromUtf8("Informe o código da filial ou matriz na dominio."))
                    .expectInput(dominio, comTextos ? c.usuario : QStringLiteral("GERENTE"));
            }
            for (int i = 0; i < c.arquivos; ++i)
                driver.expectWarning(QString::fromUtf8("Arquivo de exportação gerado com sucesso"));
            gerar(f, f.*c.botao, c.lote);
            driver.verify();
            QList<QList<int>> arquivos;
            for (const QString& p : pastas)
                for (const QFileInfo& a : QDir(p).entryInfoList(QDir::Files)) {
                    const QByteArray bytes = lerBytes(a.filePath());
                    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << a.fileName().toStdString();
                    QList<int> l;
                    for (const QByteArray& x : linhasDe(bytes))
                        l << int(x.size());
                    EXPECT_FALSE(l.isEmpty()) << a.fileName().toStdString();
                    arquivos << l;
                }
            EXPECT_EQ(arquivos.size(), c.arquivos);
            std::sort(arquivos.begin(), arquivos.end());
            out << arquivos;
        }
        return out;
    };
    const auto simples = larguras(false);

    test::GravarTextoHostil(db, {
        {"EA", "NOME", "CODIGO = '01'"},
        {"EA", "ENDERECO", "CODIGO = '01'"},
        {"EA", "NUMERO", "CODIGO = '01'"},
        {"EA", "CEP", "CODIGO = '01'"},
        {"EA", "CIDADE", "CODIGO = '01'"},
        {"EA", "ESTADO", "CODIGO = '01'"},
        {"EA", "CICCGC", "CODIGO = '01'"},
        {"EA", "INSC_EST", "CODIGO = '01'"},
        {"AUGC01PA", "PAEMPBAIRRO", "PACODIGO = 1"},
        {"AUGC01PA", "PAEMPCNPJ", "PACODIGO = 1"},
        {"ACBC15PC", "PCORDENACAO", "PACODIGO = 1 and PCCODIGO = 5"},
        {"ACBC15PC", "PCDESCRICAO", "PACODIGO = 1"},
        {"ACBC15PC", "PCDREEXCLUSIVO", "PACODIGO = 1"},
        {"ACBC15PC", "PCLETRA", "PACODIGO = 1"},
        {"ACBC16HC", "HCDESCRICAO", "1 = 1"},
        {"AUGC19CC", "CCCODIMPEXP", "1 = 1"},
        {"ACBM19LC", "LCHISTORICO", "PACODIGO = 1"},
        {"ACBM19LC", "LCDOCUMENTO", "PACODIGO = 1"},
    });
    dm->IBTransaction1().commitRetaining();
    EXPECT_EQ(larguras(true), simples);
}

// Every layout, with the hostile text in the histories and documents of the
// period's entries and in the names of the accounts and standard histories,
// read back by its separators or byte positions: every line keeps its fields,
// each as with plain texts but those texts, and each of those as a Windows-1252
// file holds it (a byte a character, "?" for what the code page lacks, a
// look-alike never the separator it resembles, the layout's own separator
// "-"), cut or filled to its width in bytes.
TEST_F(ExportacaoFixaTest, EveryLayoutKeepsEveryFieldInPlaceWhateverTheTextsHold)
{
    auto& db = dm->Database1;
    // Layout 2 writes lot 15, whose postings all have export codes.
    db.execute("update ACBC15PC set PCCODIGOEXPORTACAO = PCCODIGO where PACODIGO = 1 and PCCODIGO in (24, 41)");
    dm->IBTransaction1().commitRetaining();
    const Separado* separados[] = {&kLayout1, &kSCI, &kQuestor, &kLayout6, &kLayout7};
    // Each layout's files, by layout and file, their lines as written.
    auto arquivos = [&] {
        std::map<QString, QList<QByteArray>> out;
        for (const Separado* l : separados)
            out[QString::fromLatin1(l->base) + QChar(l->separador)] = separadas(*l, "05/03/12", "06/03/12");
        rodar(&TfmCtbRotinaMensal::opLayout04, {cw("CWPlanoCtas"), cw("CWLANC")});
        rodar(&TfmCtbRotinaMensal::opLayout09, contimatic());
        rodar(&TfmCtbRotinaMensal::opLayout10, telecont());
        for (const QString& a : QStringList{cw("CWPlanoCtas"), cw("CWLANC")} + contimatic() + telecont())
            out[QFileInfo(a).fileName()] = linhas(a);
        out["Dominio"] = linhasDominio("05/03/12", "06/03/12", "15");
        return out;
    };
    const auto simples = arquivos();
    test::GravarTextoHostil(db, {
        {"ACBM19LC", "LCHISTORICO", "PACODIGO = 1"},
        {"ACBM19LC", "LCDOCUMENTO", "PACODIGO = 1"},
        {"ACBC15PC", "PCDESCRICAO", "PACODIGO = 1"},
        {"ACBC16HC", "HCDESCRICAO", "1 = 1"},
    });
    dm->IBTransaction1().commitRetaining();
    const auto hostis = arquivos();

    const QByteArray h = test::kHostilSemQuebras;
    // The document column's eight characters: "，", CR LF, "；", a tab, a quote, "a;".
    const QByteArray documento = h.left(6);
    ASSERT_EQ(documento, QByteArray("?? \"a;"));
    auto separado = [](QByteArray t, char separador) { return t.replace(separador, '-'); };

    // A delimited layout: the plain file's lines with the text fields replaced
    // by what the file holds of the hostile text.
    struct Textos {
        const Separado* layout;
        std::function<void(QByteArrayList&, char)> trocar;
    };
    const Textos delimitados[] = {
        {&kLayout1, [&](QByteArrayList& c, char s) { c[6] = separado(h, s); }},
        {&kSCI, [&](QByteArrayList& c, char s) { c[6] = separado(h, s), c[7] = "DCTO" + separado(documento, s); }},
        {&kQuestor, [&](QByteArrayList& c, char s) { c[7] = separado(h, s); }},
        {&kLayout6,
         [&](QByteArrayList& c, char s) {
             c[6] = separado(h, s).leftJustified(200), c[7] = separado(documento, s).leftJustified(15);
         }},
        {&kLayout7, [&](QByteArrayList& c, char s) { c[4] = separado(h, s).leftJustified(400); }},
    };
    for (const Textos& t : delimitados) {
        const QString nome = QString::fromLatin1(t.layout->base) + QChar(t.layout->separador);
        SCOPED_TRACE(nome.toStdString());
        const QList<QByteArray>& plano = simples.at(nome);
        const QList<QByteArray>& hostil = hostis.at(nome);
        ASSERT_FALSE(plano.isEmpty());
        ASSERT_EQ(hostil.size(), plano.size());
        for (qsizetype i = 0; i < plano.size(); ++i) {
            QByteArrayList campos = plano[i].split(t.layout->separador);
            t.trocar(campos, t.layout->separador);
            EXPECT_EQ(QString::fromLatin1(hostil[i]), QString::fromLatin1(campos.join(t.layout->separador))) << i;
        }
    }

    // A fixed-width file: the plain file's lines with the text fields (1-based
    // position, width) filled with what the file holds of the hostile text, in
    // any order (a chart by name is in another order).
    struct Campo {
        int posicao, largura;
        QByteArray texto;
    };
    const auto historico = [&](int posicao, int largura) { return Campo{posicao, largura, h.leftJustified(largura)}; };
    const struct {
        QString arquivo;
        std::function<QList<Campo>(const QByteArray&)> campos;
    } fixos[] = {
        {QFileInfo(cw("CWPlanoCtas")).fileName(),
         [&](const QByteArray& l) {
             return l.startsWith("02") ? QList<Campo>{historico(63, 50)}
                    : l.startsWith("08") ? QList<Campo>{historico(8, 100)}
                                         : QList<Campo>{};
         }},
        {QFileInfo(cw("CWLANC")).fileName(),
         [&](const QByteArray&) {
             return QList<Campo>{{22, 15, documento.leftJustified(15)}, historico(67, 150), historico(217, 150),
                                 {1121, 500, QByteArray(500, ' ')}};
         }},
        {"Plcontas.txt", [&](const QByteArray&) { return QList<Campo>{historico(57, 40)}; }},
        {"HPadrao.txt", [&](const QByteArray&) { return QList<Campo>{historico(6, 40)}; }},
        {"Empresas.txt", [&](const QByteArray&) { return QList<Campo>{}; }},
        {"001M13.txt", [&](const QByteArray&) { return QList<Campo>{historico(49, 200)}; }},
        {kTelecontLF, [&](const QByteArray&) { return QList<Campo>{historico(75, 143)}; }},
        {kTelecontFC, [&](const QByteArray&) { return QList<Campo>{historico(75, 143)}; }},
        {"Dominio",
         [&](const QByteArray& l) { return l.startsWith("03") ? QList<Campo>{historico(46, 512)} : QList<Campo>{}; }},
    };
    for (const auto& f : fixos) {
        SCOPED_TRACE(f.arquivo.toStdString());
        QList<QByteArray> esperado = simples.at(f.arquivo);
        ASSERT_FALSE(esperado.isEmpty());
        for (QByteArray& l : esperado)
            for (const Campo& c : f.campos(l)) {
                ASSERT_GE(l.size(), c.posicao - 1 + c.largura) << l.constData();
                l.replace(c.posicao - 1, c.largura, c.texto);
            }
        QList<QByteArray> hostil = hostis.at(f.arquivo);
        std::sort(esperado.begin(), esperado.end());
        std::sort(hostil.begin(), hostil.end());
        EXPECT_EQ(hostil, esperado);
    }
    EXPECT_EQ(simples.size(), std::size(delimitados) + std::size(fixos));
}

// Every layout over one day holding the apportioned copies of two equal bills
// (each two copies with no side and no link), a balance-transfer pair (linked
// both ways, two histories), a negative pair of the text import and rows of its
// row mode: rows that stand alone (no link, no mirror: a debit only or a credit
// only, with and without document, of side "P", and one of side "D"), two
// identical lines, and two rows that mirror each other. Each posting is written
// once where a layout writes postings, two equal postings twice, a row that
// stands alone as one side of a posting (its own account on its side, as the
// ledger counts it), each row once where a layout writes rows, and the negative
// amount with the side or sign its field can carry.
class ExportacaoUmaVezTest : public ExportacaoFixaTest {
protected:
    void SetUp() override
    {
        ExportacaoFixaTest::SetUp();
        if (IsSkipped())
            return;
        auto& db = dm->Database1;
        db.execute("update ACBC15PC set PCCODIGOEXPORTACAO = '3301' where PACODIGO = 1 and PCCODIGO = 33");
        const QDate dia(2012, 3, 20);
        const Lanc ls[] = {
            {950001, dia, 38, 5, {}, "300", "0", {}, 601, {}, "Rateio aluguel", "DOC1", "01"},
            {950002, dia, 5, 38, {}, "0", "300", {}, 601, {}, "Rateio aluguel", "DOC1", "01"},
            {950003, dia, 38, 33, 950004, "0", "500", {}, 700, {}, "Transferido para conta DRE", nullptr, "01"},
            {950004, dia, 33, 38, 950003, "500", "0", {}, 700, {}, "Transferido da conta 38", nullptr, "01"},
            {950005, dia, 5, 9, 950006, "-12,34", "0", {}, 800, {}, "Estorno", nullptr, "01"},
            {950006, dia, 9, 5, 950005, "0", "-12,34", {}, 800, {}, "Estorno", nullptr, "01"},
            {950007, dia, 38, 9, {}, "40", "0", {}, 900, {}, "Venda avulsa", "NF41", "01"},
            {950008, dia, 5, 33, {}, "0", "25", {}, 900, {}, "Pagamento avulso", "NF42", "01"},
            {950009, dia, 9, 38, {}, "15", "0", {}, 901, {}, "Ajuste avulso", nullptr, "01"},
            {950010, dia, 33, 5, {}, "0", "8", {}, 901, {}, "Tarifa avulsa", nullptr, "01"},
            {950011, dia, 5, 38, {}, "60", "0", {}, 902, {}, "Recebimento avulso", "NF43", "01"},
            {950012, dia, 38, 5, {}, "300", "0", {}, 601, {}, "Rateio aluguel", "DOC1", "01"},
            {950013, dia, 5, 38, {}, "0", "300", {}, 601, {}, "Rateio aluguel", "DOC1", "01"},
            {950014, dia, 5, 33, {}, "20", "0", {}, 903, {}, "Troca de caixa", nullptr, "01"},
            {950015, dia, 33, 5, {}, "0", "20", {}, 903, {}, "Troca de caixa", nullptr, "01"},
            {950016, dia, 9, 5, {}, "8", "0", {}, 904, {}, "Tarifa bancaria", nullptr, "01"},
            {950017, dia, 9, 5, {}, "8", "0", {}, 904, {}, "Tarifa bancaria", nullptr, "01"},
        };
        for (const Lanc& l : ls)
            lancar(l);
        db.execute("update ACBM19LC set LCMOVIMENTOTIPO = 'RD' where LCSEQUENCIA in (950001, 950002, 950012, 950013)");
        db.execute("update ACBM19LC set LCMOVIMENTOTIPO = 'TS', LCID = 'E', LCTIPO = iif(LCSEQUENCIA = 950003, 'P', "
                   "'C') where LCSEQUENCIA in (950003, 950004)");
        db.execute("update ACBM19LC set LCMOVIMENTOTIPO = 'AT', LCTIPO = iif(LCSEQUENCIA = 950005, 'P', 'C') where "
                   "LCSEQUENCIA in (950005, 950006)");
        db.execute("update ACBM19LC set LCMOVIMENTOTIPO = 'AT', LCTIPO = iif(LCSEQUENCIA = 950011, 'D', 'P') where "
                   "LCSEQUENCIA between 950007 and 950011 or LCSEQUENCIA between 950014 and 950017");
        dm->IBTransaction1().commitRetaining();
    }
    QList<QByteArray> dia(QRadioButton* TfmCtbRotinaMensal::*botao, const QString& arquivo)
    {
        rodar(botao, {arquivo}, "20/03/12", "20/03/12");
        return linhas(arquivo);
    }
};

TEST_F(ExportacaoUmaVezTest, PostingsOnceRowsOnceAndTheNegativePairsSign)
{
    // A layout's lines of postings and legs, as "debit account|credit account|value|history".
    const QStringList postagens{"38|5|300.00|Rateio aluguel",   "33|38|500.00|Transferido para conta DRE",
                                "5|9|-12.34|Estorno",           "38|0|40.00|Venda avulsa",
                                "0|5|25.00|Pagamento avulso",   "9|0|15.00|Ajuste avulso",
                                "0|33|8.00|Tarifa avulsa",      "5|0|60.00|Recebimento avulso",
                                "38|5|300.00|Rateio aluguel",   "5|33|20.00|Troca de caixa",
                                "9|0|8.00|Tarifa bancaria",     "9|0|8.00|Tarifa bancaria"};
    // Lines as "debit account field|credit account field|value|history".
    struct Layout {
        Separado layout;
        QStringList esperado;
    };
    const Layout layouts[] = {
        // A line per row, the account in the field of its side; the negative amount keeps its sign.
        {kLayout1,
         {"38|0|300.00|Rateio aluguel", "0|5|300.00|Rateio aluguel", "0|38|500.00|Transferido para conta DRE",
          "33|0|500.00|Transferido da conta 38", "5|0|-12.34|Estorno", "0|9|-12.34|Estorno",
          "38|0|40.00|Venda avulsa", "0|5|25.00|Pagamento avulso", "9|0|15.00|Ajuste avulso",
          "0|33|8.00|Tarifa avulsa", "5|0|60.00|Recebimento avulso", "38|0|300.00|Rateio aluguel",
          "0|5|300.00|Rateio aluguel", "5|0|20.00|Troca de caixa", "0|33|20.00|Troca de caixa",
          "9|0|8.00|Tarifa bancaria", "9|0|8.00|Tarifa bancaria"}},
        // A line per posting: each bill's copies once, the transfer once with its
        // first row's history, the mirrored rows once, each row that stands alone
        // on its own account and side.
        {kSCI, postagens},
        // A line per row, own account first; sixteen characters with the sign.
        {kLayout6,
         {"00000038|00000005|0000000000300.00|Rateio aluguel", "00000005|00000038|0000000000300.00|Rateio aluguel",
          "00000038|00000033|0000000000500.00|Transferido para conta DRE",
          "00000033|00000038|0000000000500.00|Transferido da conta 38",
          "00000005|00000009|-000000000012.34|Estorno", "00000009|00000005|-000000000012.34|Estorno",
          "00000038|00000009|0000000000040.00|Venda avulsa", "00000005|00000033|0000000000025.00|Pagamento avulso",
          "00000009|00000038|0000000000015.00|Ajuste avulso", "00000033|00000005|0000000000008.00|Tarifa avulsa",
          "00000005|00000038|0000000000060.00|Recebimento avulso",
          "00000038|00000005|0000000000300.00|Rateio aluguel", "00000005|00000038|0000000000300.00|Rateio aluguel",
          "00000005|00000033|0000000000020.00|Troca de caixa", "00000033|00000005|0000000000020.00|Troca de caixa",
          "00000009|00000005|0000000000008.00|Tarifa bancaria", "00000009|00000005|0000000000008.00|Tarifa bancaria"}},
        {kLayout7,
         {"00038|00005|0000000000300.00|Rateio aluguel", "00005|00038|0000000000300.00|Rateio aluguel",
          "00038|00033|0000000000500.00|Transferido para conta DRE",
          "00033|00038|0000000000500.00|Transferido da conta 38", "00005|00009|-000000000012.34|Estorno",
          "00009|00005|-000000000012.34|Estorno", "00038|00009|0000000000040.00|Venda avulsa",
          "00005|00033|0000000000025.00|Pagamento avulso", "00009|00038|0000000000015.00|Ajuste avulso",
          "00033|00005|0000000000008.00|Tarifa avulsa", "00005|00038|0000000000060.00|Recebimento avulso",
          "00038|00005|0000000000300.00|Rateio aluguel", "00005|00038|0000000000300.00|Rateio aluguel",
          "00005|00033|0000000000020.00|Troca de caixa", "00033|00005|0000000000020.00|Troca de caixa",
          "00009|00005|0000000000008.00|Tarifa bancaria", "00009|00005|0000000000008.00|Tarifa bancaria"}},
        {kQuestor, postagens},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.layout.base);
        EXPECT_EQ(ler(l.layout, "20/03/12", "20/03/12"), l.esperado);
    }

    // ContabMilenium: a line per posting or leg, credit account, debit account,
    // the value with its sign; the transfer, both of whose rows it selects (no
    // document), from its first row.
    QStringList cw;
    for (const QString& l : postagens) {
        const QStringList c = l.split(u'|');
        auto conta = [](const QString& x) { return x == u"0" ? QString() : x.rightJustified(5, u'0'); };
        cw << QStringList{conta(c.at(1)), conta(c.at(0)), QString(c.at(2)).replace(u'.', u','), c.at(3)}.join(u'|');
    }
    EXPECT_EQ(cwlanc("20/03/12", "20/03/12"), cw);

    // Contimatic: a line per row; the negative amount turns its row's side, unsigned.
    rodar(&TfmCtbRotinaMensal::opLayout09, contimatic(), "20/03/12", "20/03/12");
    const auto ct = linhas(contimatic().at(3));
    const QList<QByteArrayList> ctEsperado{
        {"0003101", "0000000", "00000000000000300"}, {"0000000", "0000101", "00000000000000300"},
        {"0000000", "0003101", "00000000000000500"}, {"0003301", "0000000", "00000000000000500"},
        {"0000000", "0000101", "00000000000012,34"}, {"0001201", "0000000", "00000000000012,34"},
        {"0003101", "0000000", "00000000000000040"}, {"0000000", "0000101", "00000000000000025"},
        {"0001201", "0000000", "00000000000000015"}, {"0000000", "0003301", "00000000000000008"},
        {"0000101", "0000000", "00000000000000060"}, {"0003101", "0000000", "00000000000000300"},
        {"0000000", "0000101", "00000000000000300"}, {"0000101", "0000000", "00000000000000020"},
        {"0000000", "0003301", "00000000000000020"}, {"0001201", "0000000", "00000000000000008"},
        {"0001201", "0000000", "00000000000000008"}};
    ASSERT_EQ(ct.size(), ctEsperado.size());
    for (int i = 0; i < ctEsperado.size(); ++i)
        EXPECT_EQ((QByteArrayList{campo(ct.at(i), 13, 7), campo(ct.at(i), 20, 7), campo(ct.at(i), 27, 17)}),
                  ctEsperado.at(i))
            << i;

    // Telecont writes the cash flow's rows one by one: the rows that stand alone,
    // taken as the cash flow's, each once.
    dm->Database1.execute("update ACBM19LC set LCMOVIMENTOTIPO = 'FC' where LCSEQUENCIA between 950007 and 950011");
    dm->IBTransaction1().commitRetaining();
    rodar(&TfmCtbRotinaMensal::opLayout10, telecont(), "20/03/12", "20/03/12");
    EXPECT_EQ(linhas(telecont().at(0)).size(), 0);
    EXPECT_EQ(linhas(telecont().at(1)).size(), 5);
}

// Layout 2 (Domínio): one "03" record per posting, read back by the file's own
// reader; a pair goes out through its contra-side ("C") row, so the transfer
// carries that row's history; the negative credit row goes with its accounts
// turned, unsigned; each bill's copies once. A batch names both accounts, so a
// day holding rows that stand alone is not written: they are listed under
// "Validação de contas." by account and contra-account, with their count and
// sequences.
TEST_F(ExportacaoUmaVezTest, DominioWritesEachPostingOnceAndListsTheRowsThatStandAlone)
{
    const struct {
        const char* lote;
        QStringList esperado;
    } lotes[] = {
        {"601", {"0003101 0000101 300.0000 Rateio aluguel", "0003101 0000101 300.0000 Rateio aluguel"}},
        {"700", {"0003301 0003101 500.0000 Transferido da conta 38"}},
        {"800", {"0001201 0000101 12.3400 Estorno"}},
        {"903", {"0000101 0003301 20.0000 Troca de caixa"}},
    };
    for (const auto& l : lotes) {
        SCOPED_TRACE(l.lote);
        EXPECT_EQ(dominio("20/03/12", "20/03/12", l.lote), l.esperado);
    }
    EXPECT_EQ(validacao("20/03/12", "20/03/12", {}, {0, 2, 4, 5, 6}),
              (QStringList{QString::fromUtf8("38|9|Lançamento de um lado só|1|950007"),
                           QString::fromUtf8("5|33|Lançamento de um lado só|1|950008"),
                           QString::fromUtf8("9|38|Lançamento de um lado só|1|950009"),
                           QString::fromUtf8("33|5|Lançamento de um lado só|1|950010"),
                           QString::fromUtf8("5|38|Lançamento de um lado só|1|950011"),
                           QString::fromUtf8("9|5|Lançamento de um lado só|2|950016, 950017")}));
}

// Telecont carries no sign and marks the side by its fields: a negative amount on
// a fiscal-book row refuses the export, naming the entry, whichever side the row
// is, and leaves no file of that kind.
TEST_F(ExportacaoUmaVezTest, TelecontRefusesANegativeAmountNamingTheEntry)
{
    const struct {
        int sequencia;
        const char* erro;
    } casos[] = {
        {950005, "Valor não cabe no campo Valor: -12,34 (lançamento 950005 de 20/03/2012, lote 800). Operação Cancelada."},
        {950006, "Valor não cabe no campo Valor: -12,34 (lançamento 950006 de 20/03/2012, lote 800). Operação Cancelada."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sequencia);
        // The rows from the sequence given on are the fiscal book's.
        dm->Database1.execute("update ACBM19LC set LCMOVIMENTOTIPO = iif(LCSEQUENCIA >= :s, 'LF', 'AT') where "
                              "LCSEQUENCIA in (950005, 950006)",
                              {{"s", c.sequencia}});
        dm->IBTransaction1().commitRetaining();
        EXPECT_EQ(scalar("select count(*) from ACBM19LC where LCMOVIMENTOTIPO = 'LF' and LCDATALANCAMENTO = "
                         "'2012-03-20' and (LCVALORDEBITO < 0 or LCVALORCREDITO < 0)")
                      .asInt(),
                  950006 - c.sequencia + 1);
        TfmCtbRotinaMensal& f = abrir();
        driver.expectError(QString::fromUtf8(c.erro));
        gerar(f, f.opLayout10, {}, {}, "20/03/12", "20/03/12");
        driver.verify();
        EXPECT_FALSE(QFile::exists(telecont().at(0)));
    }
}

// Postings of every shape an export meets, posted as a user posts them. On
// 21/03/2012, groups typed in the correlated-entries window, whose legs name no
// contra-account and whose credits name the last debit: debit 12 of 100,00
// against credits 21 of 60,00 and 24 of 40,00 (lot 4711); debit 12 against
// credit 21, 75,00 (lot 4713); debits 12 of 30,00 and 21 of 20,00 against credit
// 24 of 50,00, document "NF88" on each leg (lot 4715); a Domínio file of four batches: debits 21 of 40,00 and 12 of
// 60,00 against a credit 24 of 100,00 (lot 1), a debit 12 and a credit 24 of
// 50,00 on lines of their own (lot 2), one line naming both accounts, 12
// against 24, 30,00 (lot 3), and that line between a debit 21 and a credit 24
// of 40,00 on lines of their own (lot 4); a pair whose rows name each other and each other's
// account, its debit "P" row "Venda 77" and its credit "C" row "Cliente 77" (lot
// 4714). And a pair dated 31/03 and 01/04 (lot 4712), exported month by month.
class ExportacaoPernasTest : public ExportacaoFixaTest {
protected:
    void SetUp() override
    {
        ExportacaoFixaTest::SetUp();
        if (IsSkipped())
            return;
        auto& db = dm->Database1;
        for (auto [conta, codigo] : {std::pair{12, "112"}, {21, "221"}, {24, "224"}})
            db.execute("update ACBC15PC set PCCODIGOEXPORTACAO = :e where PACODIGO = 1 and PCCODIGO = :c",
                       {{"e", codigo}, {"c", conta}});
        dm->IBTransaction1().commitRetaining();
        dm->dDataProcessamento = QDate(2012, 3, 1);

        using correlacionados_teste::Perna;
        auto* w = static_cast<ledger::TfmCtbLancamentoCorrelacionados*>(ledger::InstanciaCtbLancamentoCorrelacionados());
        const struct {
            std::vector<Perna> partidas, contrapartidas;
            const char* documento;
        } grupos[] = {
            {{{12, "100", "0", kDiaDasPernas, "Compra rateada", 4711}},
             {{21, "0", "60", kDiaDasPernas, "Compra rateada", 4711}, {24, "0", "40", kDiaDasPernas, "Compra rateada", 4711}},
             ""},
            {{{12, "75", "0", kDiaDasPernas, "Compra simples", 4713}},
             {{21, "0", "75", kDiaDasPernas, "Compra simples", 4713}},
             ""},
            {{{12, "30", "0", kDiaDasPernas, "Compra com nota", 4715}, {21, "20", "0", kDiaDasPernas, "Compra com nota", 4715}},
             {{24, "0", "50", kDiaDasPernas, "Compra com nota", 4715}},
             "NF88"},
        };
        for (const auto& g : grupos)
            correlacionados_teste::registrar(*w, driver, g.partidas, g.contrapartidas, QString::fromUtf8(g.documento));
        w->Close();

        ImportarDominio(driver, dir.filePath("lotes.txt"), kDiaDasPernas,
                        {{{"0000112", "", "60,00", "Lote A"}, {"0000221", "", "40,00", "Lote B"},
                          {"", "0000224", "100,00", "Lote C"}},
                         {{"0000112", "", "50,00", "Lote D"}, {"", "0000224", "50,00", "Lote E"}},
                         {{"0000112", "0000224", "30,00", "Lote F"}},
                         {{"0000221", "", "40,00", "Lote G"}, {"0000112", "0000224", "30,00", "Lote H"},
                          {"", "0000224", "40,00", "Lote I"}}});

        const Lanc pares[] = {
            {960021, kDiaDasPernas, 5, 38, 960022, "77", "0", {}, 4714, {}, "Venda 77", "NF77", "01"},
            {960022, kDiaDasPernas, 38, 5, 960021, "0", "77", {}, 4714, {}, "Cliente 77", "NF77", "01"},
            {960011, QDate(2012, 3, 31), 5, 38, 960012, "75", "0", {}, 4712, {}, "Venda virada", "NF20", "01"},
            {960012, QDate(2012, 4, 1), 38, 5, 960011, "0", "75", {}, 4712, {}, "Venda virada", "NF20", "01"},
        };
        for (const Lanc& l : pares)
            lancar(l);
        db.execute("update ACBM19LC set LCTIPO = iif(LCVALORDEBITO > 0, 'P', 'C'), LCMOVIMENTOTIPO = 'FC' where "
                   "LCSEQUENCIA in (960011, 960012, 960021, 960022)");
        dm->IBTransaction1().commitRetaining();
        ASSERT_EQ(scalar("select count(*) from ACBM19LC where PACODIGO = 1 and LCDATALANCAMENTO = '2012-03-21'")
                      .asInt(),
                  21);
    }
    // The rows of the period as own SQL reads them, by sequence: account,
    // contra-account, debit, credit, history.
    struct Linha {
        QString conta, contra, debito, credito, historico;
    };
    QList<Linha> linhasDoPeriodo(const QDate& inicio, const QDate& fim)
    {
        db::Statement s(dm->Database1,
                        "select PCCODIGO, coalesce(LCCONTRAPARTIDA, 0), cast(cast(LCVALORDEBITO as numeric(18,2)) as "
                        "varchar(20)), cast(cast(LCVALORCREDITO as numeric(18,2)) as varchar(20)), LCHISTORICO from "
                        "ACBM19LC where PACODIGO = 1 and "
                        "LCDATALANCAMENTO between :i and :f order by LCDATALANCAMENTO, LCSEQUENCIA");
        s.setParams({{"i", inicio}, {"f", fim}});
        s.execute();
        QList<Linha> out;
        while (s.fetch())
            out << Linha{s.value(0).asString(), s.value(1).asString(), s.value(2).asString(), s.value(3).asString(),
                         s.value(4).asString().trimmed()};
        return out;
    }
};

// Only two rows that name each other and each other's account are one line;
// every leg of any other posting, two legs of the window or of a Domínio batch
// included, is a line of its own, its own account on its side. A Domínio line
// naming both accounts among lines of one account (lot 4) is one line, each
// account once. Layouts 2 and 4 write a pair through its "C" row.
TEST_F(ExportacaoPernasTest, EveryLegIsALineUnlessTwoRowsNameEachOther)
{
    // "Debit account|credit account|value|history", by date and first sequence.
    const QStringList postagens{"12|0|100.00|Compra rateada", "0|21|60.00|Compra rateada", "0|24|40.00|Compra rateada",
                                "12|0|75.00|Compra simples",  "0|21|75.00|Compra simples", "12|0|30.00|Compra com nota",
                                "21|0|20.00|Compra com nota", "0|24|50.00|Compra com nota", "21|0|40.00|Lote B",
                                "12|0|60.00|Lote A",          "0|24|100.00|Lote C",        "12|0|50.00|Lote D",
                                "0|24|50.00|Lote E",          "12|24|30.00|Lote F",        "21|0|40.00|Lote G",
                                "12|24|30.00|Lote H",         "0|24|40.00|Lote I",         "5|38|77.00|Venda 77"};
    EXPECT_EQ(ler(kSCI, "21/03/12", "21/03/12"), postagens);
    EXPECT_EQ(ler(kQuestor, "21/03/12", "21/03/12"), postagens);
    // Layout 4: the credit account first, accounts in five digits, the value in
    // the regional form; the pair through its "C" row.
    QStringList cw;
    for (const QString& l : postagens) {
        const QStringList c = l.split(u'|');
        auto conta = [](const QString& x) { return x == u"0" ? QString() : x.rightJustified(5, u'0'); };
        cw << QStringList{conta(c.at(1)), conta(c.at(0)), QString(c.at(2)).replace(u'.', u','),
                          c.at(3) == u"Venda 77" ? QStringLiteral("Cliente 77") : c.at(3)}
                  .join(u'|');
    }
    EXPECT_EQ(cwlanc("21/03/12", "21/03/12"), cw);
    // Layout 2: a batch names both accounts, so the legs refuse the day, every
    // one of them, debits and credits, listed under "Validação de contas." by
    // account and contra-account with their count and sequences, with no file;
    // a pair goes through its "C" row, and a Domínio line naming both accounts is one.
    QStringList pernas, sequencias;
    for (const QString& l : validacao("21/03/12", "21/03/12", {}, {0, 2, 4, 5, 6})) {
        const QStringList c = l.split(u'|');
        pernas << c.mid(0, 4).join(u'|');
        sequencias << c.value(4);
    }
    const QString umLado = QString::fromUtf8("Lançamento de um lado só");
    EXPECT_EQ(pernas, (QStringList{"12|0|" + umLado + "|5", "21|0|" + umLado + "|5", "24|0|" + umLado + "|5"}));
    QStringList semContrapartida;
    for (const char* conta : {"12", "21", "24"}) {
        db::Statement s(dm->Database1, "select LCSEQUENCIA from ACBM19LC where PACODIGO = 1 and LCDATALANCAMENTO = "
                                       ":d and PCCODIGO = :c and coalesce(LCCONTRAPARTIDA, 0) = 0 order by LCSEQUENCIA");
        s.setParams({{"d", kDiaDasPernas}, {"c", QString::fromLatin1(conta).toInt()}});
        s.execute();
        semContrapartida << LinhasLidas(s).join(QStringLiteral(", "));
    }
    EXPECT_EQ(sequencias, semContrapartida);
    EXPECT_EQ(dominio("21/03/12", "21/03/12", "3"), QStringList{"0000112 0000224 30.0000 Lote F"});
    EXPECT_EQ(dominio("21/03/12", "21/03/12", "4714"), QStringList{"0000101 0003101 77.0000 Cliente 77"});

    // The layouts of a line per row: every row once, each as own SQL reads it.
    const QList<Linha> rows = linhasDoPeriodo(kDiaDasPernas, kDiaDasPernas);
    ASSERT_EQ(rows.size(), 21);
    QStringList porLado, proprias6, proprias7;
    for (const Linha& r : rows) {
        const bool debito = r.debito != u"0.00";
        const QString valor = debito ? r.debito : r.credito;
        porLado << QStringList{debito ? r.conta : "0", debito ? "0" : r.conta, valor, r.historico}.join(u'|');
        proprias6 << QStringList{r.conta.rightJustified(8, u'0'), r.contra.rightJustified(8, u'0'),
                                 valor.rightJustified(16, u'0'), r.historico}
                         .join(u'|');
        proprias7 << QStringList{r.conta.rightJustified(5, u'0'), r.contra.rightJustified(5, u'0'),
                                 valor.rightJustified(16, u'0'), r.historico}
                         .join(u'|');
    }
    EXPECT_EQ(ler(kLayout1, "21/03/12", "21/03/12"), porLado);
    EXPECT_EQ(ler(kLayout6, "21/03/12", "21/03/12"), proprias6);
    EXPECT_EQ(ler(kLayout7, "21/03/12", "21/03/12"), proprias7);
    // Contimatic: the export code on the row's side, the other side empty.
    rodar(&TfmCtbRotinaMensal::opLayout09, contimatic(), "21/03/12", "21/03/12");
    const auto ct = linhas(contimatic().at(3));
    ASSERT_EQ(ct.size(), rows.size());
    const QHash<QString, QByteArray> codigos{{"12", "0000112"}, {"21", "0000221"}, {"24", "0000224"},
                                             {"5", "0000101"},  {"38", "0003101"}};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const bool debito = rows.at(i).debito != "0.00";
        const QByteArray codigo = codigos.value(rows.at(i).conta), vazio = "0000000";
        EXPECT_EQ((QByteArrayList{campo(ct.at(i), 13, 7), campo(ct.at(i), 20, 7)}),
                  (QByteArrayList{debito ? codigo : vazio, debito ? vazio : codigo}))
            << i;
    }
    // Telecont takes the fiscal book's and the cash flow's rows: the pair of 4714.
    rodar(&TfmCtbRotinaMensal::opLayout10, telecont(), "21/03/12", "21/03/12");
    EXPECT_EQ(linhas(telecont().at(0)).size(), 0);
    EXPECT_EQ(linhas(telecont().at(1)).size(), 2);
}

// A pair whose rows fall in two months is written in each month's file as its
// row of that month alone, the way each layout writes a leg (its own account on
// its own side, dated by it), so each month's file foots with that month's
// books; layout 2, whose batches name both accounts, lists the month's row as a
// leg and writes nothing; the layouts of a line per row write each row in its
// own month.
TEST_F(ExportacaoPernasTest, APairOverTwoMonthsIsALegInEachMonth)
{
    // The pair's lines among each month's others.
    auto virada = [](const QStringList& linhas) { return linhas.filter("|Venda virada"); };
    const QString marco[] = {"01/03/12", "31/03/12"}, abril[] = {"01/04/12", "30/04/12"};
    for (const Separado& l : {kSCI, kQuestor}) {
        SCOPED_TRACE(l.base);
        EXPECT_EQ(virada(ler(l, marco[0], marco[1])), QStringList{"5|0|75.00|Venda virada"});
        EXPECT_EQ(ler(l, abril[0], abril[1]), QStringList{"0|38|75.00|Venda virada"});
    }
    EXPECT_EQ(virada(cwlanc(marco[0], marco[1])), QStringList{"|00005|75,00|Venda virada"});
    EXPECT_EQ(campo(linhas(cw("CWLANC")).last(), 9, 8), "20120331");
    EXPECT_EQ(cwlanc(abril[0], abril[1]), QStringList{"00038||75,00|Venda virada"});
    EXPECT_EQ(campo(linhas(cw("CWLANC")).last(), 9, 8), "20120401");
    const QString umLado = QString::fromUtf8("Lançamento de um lado só");
    EXPECT_EQ(validacao(marco[0], marco[1], "4712", {0, 2, 4, 5, 6}), QStringList{"5|38|" + umLado + "|1|960011"});
    EXPECT_EQ(validacao(abril[0], abril[1], "4712", {0, 2, 4, 5, 6}), QStringList{"38|5|" + umLado + "|1|960012"});
    // A line per row: the debit row in March, the credit row in April.
    for (const Separado& l : {kLayout1, kLayout6, kLayout7}) {
        SCOPED_TRACE(l.base);
        EXPECT_EQ(virada(ler(l, marco[0], marco[1])).size(), 1);
        EXPECT_EQ(virada(ler(l, abril[0], abril[1])).size(), 1);
    }
    for (const QString* mes : {marco, abril}) {
        rodar(&TfmCtbRotinaMensal::opLayout10, telecont(), mes[0], mes[1]);
        const auto fc = linhas(telecont().at(1));
        EXPECT_EQ(std::count_if(fc.begin(), fc.end(), [](const QByteArray& x) { return x.contains("Venda virada"); }), 1)
            << mes[0].toStdString();
    }
}
