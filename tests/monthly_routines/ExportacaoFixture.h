#pragma once
// The entry export's test fixture: the tab's window, a clock of its own for the
// file stamps, the files shown captured, and entries of March 2012 that every
// layout reads.

#include "Abort.h"
#include "Controls.h"
#include "DbGrid.h"
#include "FrameFixture.h"
#include "PtBr.h"
#include "Output.h"
#include "TestDirs.h"
#include "uArquivoDominio.h"
#include "uArquivoExportacao.h"
#include "uArquivoTexto.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalDominioImportacao.h"
#include "uTextos.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTest>

namespace {

using namespace ctb;
using namespace ctb::monthly_routines;

const QString kGolden = QStringLiteral(CTB_GOLDEN_DIR);
const QDateTime kAgora(QDate(2012, 3, 7), QTime(14, 5, 9));
const QString kCarimbo = QStringLiteral("070312_140509");

QByteArray lerBytes(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

// The file's lines as the receiving system splits them.
QList<QByteArray> linhasDe(const QByteArray& bytes)
{
    QList<QByteArray> l = bytes.split('\n');
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    for (QByteArray& x : l)
        x.chop(x.endsWith('\r') ? 1 : 0);
    return l;
}

// The rows of the generic list window shown under "Validação de contas.", the
// columns given (none: all) trimmed and joined by "|".
[[maybe_unused]] QStringList ValidacaoDeContas(ui::Form& lista, const QList<int>& colunas = {})
{
    EXPECT_EQ(lista.caption(), QString::fromUtf8("Validação de contas."));
    QStringList out;
    auto* grade = lista.findChild<ui::DbGrid*>("dbgdGeral");
    for (int r = 0; r < grade->model()->rowCount(); ++r) {
        QStringList celulas;
        const int n = colunas.isEmpty() ? grade->model()->columnCount() : int(colunas.size());
        for (int i = 0; i < n; ++i)
            celulas << grade->model()->index(r, colunas.isEmpty() ? i : colunas.at(i)).data().toString().trimmed();
        out << celulas.join(u'|');
    }
    return out;
}

// A line of a Domínio batch: the debit and credit accounts' export codes (empty:
// none), the amount and the history.
struct LinhaDominioTeste {
    const char *debito, *credito, *valor, *historico;
};

// A Domínio file of company 1 (CNPJ 34567891000184): one batch of type "C" on
// `dia` per list of lines, read and posted as the sub-tab does; each batch posts
// into the lot of its number in the file.
[[maybe_unused]] void ImportarDominio(ctb::test::UiDriver& driver, const QString& caminho, const QDate& dia,
                                      const QList<QList<LinhaDominioTeste>>& lotes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    auto escrever = [&f](const QString& l) { f.write(report::toWindows1252(l) + "\r\n"); };
    const QDate inicio(dia.year(), dia.month(), 1);
    escrever(ug::LinhaDominio(ug::DominioCabecalho{"900", "34567891000184", inicio, inicio.addMonths(1).addDays(-1),
                                                   "N", "01", "00000", "1", "17"}));
    int numero = 0;
    for (const auto& lote : lotes) {
        escrever(ug::LinhaDominio(ug::DominioLote{QString::number(++numero), "C", dia, "GERENTE"}));
        for (const LinhaDominioTeste& l : lote)
            escrever(ug::LinhaDominio(ug::DominioLancamento{"2", l.debito, l.credito, *ptbr::parseCurrency(l.valor),
                                                            "0", l.historico, "1"}));
    }
    escrever("99" + QString(98, u'0'));
    f.close();
    driver.expectWarning("Arquivo aberto com sucesso.");
    AbreArquivoDominio(caminho);
    driver.expectWarning("Arquivo importado com sucesso.");
    ImportaArquivoDominio();
    driver.verify();
}

}  // namespace

// The clock of the file stamps set and the files shown captured, both put back
// with the window closed after each test.
class ExportacaoBase : public FrameTest {
protected:
    void iniciarExportacao(const QDateTime& agora)
    {
        DefinirRelogioExportacao([agora] { return agora; });
        ug::DefinirMostrarArquivo([this](const QString& arquivo) { mostrados << arquivo; });
    }
    void TearDown() override
    {
        if (fmCtbRotinaMensal)
            fmCtbRotinaMensal->Close();
        DefinirRelogioExportacao(nullptr);
        ug::DefinirMostrarArquivo(nullptr);
        FrameTest::TearDown();
    }
    QStringList mostrados;
};

class ExportacaoTest : public ExportacaoBase {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        iniciarExportacao(kAgora);
        lancarFixture();
    }

    struct Lanc {
        int seq;
        QDate data;
        int conta;
        std::optional<int> contra, contraSeq;
        const char* debito;
        const char* credito;
        std::optional<int> hc, lote, cc;
        QString historico;
        const char* doc;
        const char* local;
    };
    void lancar(const Lanc& l)
    {
        auto opt = [](const std::optional<int>& v) { return v ? db::Value(*v) : db::Value(); };
        dm->Database1.execute(
            "insert into ACBM19LC (LCSEQUENCIA, PACODIGO, LCDATALANCAMENTO, LCDATAINCLUSAO, PCCODIGO, LCCONTRAPARTIDA, "
            "LCCONTRAPARTIDASEQ, LCVALORDEBITO, LCVALORCREDITO, HCCODIGO, LCLOTE, CCCODIGO, LCHISTORICO, LCDOCUMENTO, "
            "LCLOCAL) values (:s, 1, :d, :d, :c, :cp, :cs, :vd, :vc, :hc, :l, :cc, :h, :doc, :loc)",
            {{"s", l.seq}, {"d", l.data}, {"c", l.conta}, {"cp", opt(l.contra)}, {"cs", opt(l.contraSeq)},
             {"vd", *ptbr::parseCurrency(l.debito)}, {"vc", *ptbr::parseCurrency(l.credito)}, {"hc", opt(l.hc)},
             {"l", opt(l.lote)}, {"cc", opt(l.cc)},
             {"h", l.historico.isNull() ? db::Value() : db::Value(l.historico)},
             {"doc", l.doc ? db::Value(l.doc) : db::Value()}, {"loc", l.local ? db::Value(l.local) : db::Value()}});
    }
    // One fixture for every layout: 5 is a cash account (class 1), 9 a customer
    // account (class 1), 38 a revenue account (class 3), 123456 an account beyond five digits.
    void lancarFixture()
    {
        const QDate d1(2012, 3, 5), d2(2012, 3, 6);
        const QString h250 = QString("Historico longo ").repeated(16).left(250);
        const QString h400 = QString("Texto de quatrocentos ").repeated(20).left(400);
        const Lanc ls[] = {
            // A balanced pair sharing its cost centre; a history with ";" and "ç".
            {900001, d1, 5, 38, 900002, "1234,50", "0", 1, 12, 1, QString::fromUtf8("Venda à vista; cobrança"), "100", "01"},
            {900002, d1, 38, 5, 900001, "0", "1234,50", 1, 12, 1, QString::fromUtf8("Venda à vista; cobrança"), "100", "01"},
            // A pair whose cost centres differ, eight digits before the comma, a line break.
            {900003, d1, 38, 9, 900004, "12345678,90", "0", 2, 15, 2, "Linha um\r\nLinha dois", "200", "01"},
            {900004, d1, 9, 38, 900003, "0", "12345678,90", 2, 15, 3, "Linha um\r\nLinha dois", "200", "01"},
            // A row without contra-account and a 250-character history.
            {900005, d1, 9, {}, {}, "0", "50", {}, 12, {}, h250, "300", "01"},
            // A pair over two dates, a six-digit account, a 400-character history.
            {900006, d1, 123456, 5, 900007, "10,05", "0", 1, 15, 1, h400, "400", "01"},
            {900007, d2, 5, 123456, 900006, "0", "10,05", 1, 15, 1, h400, "400", "01"},
            // A pair without history, lot or branch text of the first branch.
            {900008, d2, 9, 5, 900009, "7", "0", {}, {}, {}, QString(), nullptr, "02"},
            {900009, d2, 5, 9, 900008, "0", "7", {}, {}, {}, QString(), nullptr, "02"},
            // Outside the period.
            {900010, QDate(2012, 3, 7), 5, 9, {}, "1", "0", {}, 12, {}, "Fora", "1", "01"},
        };
        for (const Lanc& l : ls)
            lancar(l);
        dm->IBTransaction1().commitRetaining();
    }

    TfmCtbRotinaMensal& abrir()
    {
        ShowJanelaCtb("fmCtbRotinaMensal");
        TfmCtbRotinaMensal& f = ctb::test::Aberta(fmCtbRotinaMensal);
        f.pcRotinas->setActivePage(f.tsCtbExportarTXT);
        return f;
    }
    QString caminho(const QString& base) const
    {
        return dir.filePath("sistema/ctb_exportacao/" + base + kCarimbo + ".txt");
    }
    // Runs "Gerar TXT" over the fixture's period with the layout given.
    void gerar(TfmCtbRotinaMensal& f, QRadioButton* layout, const QString& lote = {}, const QString& filial = {},
               const QString& inicio = "05/03/12", const QString& fim = "06/03/12")
    {
        layout->setChecked(true);
        f.mdEXPDataINI->setText(inicio);
        f.mdEXPDataFIN->setText(fim);
        f.edExpLote->setText(lote);
        f.edExpFilial->setText(filial);
        QTest::mouseClick(f.btnExpTXT, Qt::LeftButton);
    }
    void sucesso(const QString& arquivo, bool contabil = false)
    {
        const QString texto = contabil ? QString::fromUtf8("Arquivo de Exportação Contábil Gerado Com Sucesso: [%1].")
                                       : QString::fromUtf8("Arquivo de exportação gerado com sucesso: [%1].");
        driver.expectWarning(texto.arg(QDir::toNativeSeparators(arquivo)));
    }
    void questor(const QString& empresa, const QString& estab)
    {
        driver.expectInput(QString::fromUtf8("Informe o Código Cadastrado na Questor."), empresa);
        driver.expectInput(QString::fromUtf8("Informe o Código Cadastrado na Questor."), estab);
    }
    QList<QByteArray> exportar(QRadioButton* (TfmCtbRotinaMensal::*botao), const QString& base, const QString& lote = {},
                               bool contabil = false)
    {
        TfmCtbRotinaMensal& f = abrir();
        const QString arquivo = caminho(base);
        sucesso(arquivo, contabil);
        gerar(f, f.*botao, lote);
        driver.verify();
        EXPECT_EQ(mostrados, QStringList{arquivo});
        mostrados.clear();
        return linhasDe(lerBytes(arquivo));
    }
};

