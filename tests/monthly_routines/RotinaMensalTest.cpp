#include "Abort.h"
#include "Controls.h"
#include "DbGrid.h"
#include "FrameFixture.h"
#include "Preview.h"
#include "PtBr.h"
#include "uCtbLancamentoLote.h"
#include "uPesqCtbConta.h"
#include "uCtbRotinaMensal.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTest>

using namespace ctb;
using namespace ctb::monthly_routines;

namespace {

const QString kJanela = QStringLiteral("fmCtbRotinaMensal");

}  // namespace

class RotinaMensalTest : public FrameTest {
protected:
    // The window closes (and so its queries) while the connection is still there.
    void TearDown() override
    {
        if (fmCtbRotinaMensal)
            fmCtbRotinaMensal->Close();
        FrameTest::TearDown();
    }
    // The two settings as the company holds them (nullptr: no row), read anew.
    void configurar(const char* pagarReceber, const char* operacaoItem)
    {
        dm->Database1.execute("delete from AUGC02CF where PACODIGO = 1 and CFCHAVE in "
                              "('IMPORTAR_PAGAR_RECEBER', 'LFOPERACAOITEM')");
        for (auto [chave, valor] : {std::pair{"IMPORTAR_PAGAR_RECEBER", pagarReceber}, std::pair{"LFOPERACAOITEM", operacaoItem}})
            if (valor)
                dm->Database1.execute("insert into AUGC02CF (PACODIGO, CFCHAVE, CFVALOR) values (1, :k, :v)",
                                      {{"k", chave}, {"v", valor}});
        dm->IBTransaction1().commitRetaining();
        dm->AtivarEmpresa(1);
    }
    TfmCtbRotinaMensal& abrir()
    {
        ShowJanelaCtb(kJanela.toUtf8().constData());
        return ctb::test::Aberta(fmCtbRotinaMensal);
    }
    QString sistema(const QString& sub) const { return dir.filePath("sistema/" + sub); }
    static QStringList ligados(const TfmCtbRotinaMensal& f)
    {
        QStringList out;
        for (auto* b : {f.bbPesquisar, f.bbExecutar, f.bbRelatorio, f.bbSair})
            out << QString::number(b->isEnabled());
        return out;
    }
    void lancarLote(int sequencia, int empresa, int lote)
    {
        dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, "
                              "LCDATALANCAMENTO, LCDATAINCLUSAO, PACODIGO) values (:s, 9, :l, 1, 0, :d, :d, :e)",
                              {{"s", sequencia}, {"l", lote}, {"d", QDate(2024, 3, 10)}, {"e", empresa}});
    }
};

TEST_F(RotinaMensalTest, TheTwoOptionalTabsFollowTheCompanySettings)
{
    struct Caso {
        const char* pagarReceber;
        const char* operacaoItem;
        bool abaPagarReceber, abaDetalhado;
    };
    const Caso casos[] = {
        {"S", "O", true, true},      {"S", "S", true, false},      {"S", nullptr, true, false},
        {"N", "O", false, true},     {"N", "S", false, false},     {"N", nullptr, false, false},
        {nullptr, "O", false, true}, {nullptr, "S", false, false}, {nullptr, nullptr, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1 / %2").arg(c.pagarReceber ? c.pagarReceber : "-", c.operacaoItem ? c.operacaoItem : "-")
                         .toStdString());
        configurar(c.pagarReceber, c.operacaoItem);
        TfmCtbRotinaMensal& f = abrir();
        EXPECT_EQ(f.pcRotinas->isTabVisible(f.tsCtbImportarPagarReceber), c.abaPagarReceber);
        EXPECT_EQ(f.pcRotinas->isTabVisible(f.TsLivroDetalhado), c.abaDetalhado);
        for (ui::TabSheet* sempre : {f.tsTransf, f.tsExclusaoLote, f.tsImportacaoFluxo, f.tsImportacaoLFiscal,
                                     f.tsImportacaoFaturamento, f.tsCtbImportarTXT, f.tsRateioDespesas,
                                     f.tsCtbExportarTXT})
            EXPECT_TRUE(f.pcRotinas->isTabVisible(sempre)) << sempre->caption().toStdString();
        f.Close();
        EXPECT_FALSE(fmCtbRotinaMensal);
    }
}

// Every tab's buttons hand its fields to its routine's row, in the routine's order.
TEST_F(RotinaMensalTest, EachTabsButtonsPassItsFieldsInOrder)
{
    configurar("S", "O");
    TfmCtbRotinaMensal& f = abrir();
    QStringList chamadas;
    auto reg = [&](const QString& nome, QStringList args) { chamadas << nome + "(" + args.join("|") + ")"; };
    auto b = [](bool v) { return QString(v ? "sim" : "não"); };
    auto& p = f.rotinasPesquisar;
    p.PesquisarCxMovimento = [&](Janela&, auto&... a) { reg("PesquisarCxMovimento", {a...}); };
    p.PesquisarCtbSaldos = [&](Janela&, const QString& m, int i) { reg("PesquisarCtbSaldos", {m, QString::number(i)}); };
    p.PesquisarCtbMovimento = [&](Janela&, auto&... a) { reg("PesquisarCtbMovimento", {a...}); };
    p.PesquisarLFMovimento = [&](Janela&, const QString& a, const QString& b2, const QString& c, const QString& d,
                                 const QString& e, const QString& g, int i) {
        reg("PesquisarLFMovimento", {a, b2, c, d, e, g, QString::number(i)});
    };
    p.PesquisarFatMovimento = [&](Janela&, const QString& a, const QString& b2, const QString& c, const QString& d,
                                  int i) { reg("PesquisarFatMovimento", {a, b2, c, d, QString::number(i)}); };
    p.PesquisarRatDespesa = [&](Janela&, auto&... a) { reg("PesquisarRatDespesa", {a...}); };
    p.PesquisarDctosPagarReceber = [&](Janela&, auto&... a) { reg("PesquisarDctosPagarReceber", {a...}); };
    p.PesquisarLivroDetalhado = [&](Janela&, auto&... a) { reg("PesquisarLivroDetalhado", {a...}); };
    auto& e = f.rotinasExecutar;
    e.ImportarCxMovimento = [&](Janela&, const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                                const QString& a5, const QString& a6, const QString& a7, bool dobra, bool compl_,
                                const QString& a8, const QString& a9) {
        reg("ImportarCxMovimento", {a1, a2, a3, a4, a5, a6, a7, b(dobra), b(compl_), a8, a9});
    };
    e.TransferirCtbSaldos = [&](Janela&, const QString& a1, const QString& a2, const QString& a3, int i) {
        reg("TransferirCtbSaldos", {a1, a2, a3, QString::number(i)});
    };
    e.ExclusaoCtbMovimento = [&](Janela&, auto&... a) { reg("ExclusaoCtbMovimento", {a...}); };
    e.ImportarLFMovimento = [&](Janela&, const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                                const QString& a5, const QString& a6, const QString& a7, int i) {
        reg("ImportarLFMovimento", {a1, a2, a3, a4, a5, a6, a7, QString::number(i)});
    };
    e.ImportarFatMovimento = [&](Janela&, const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                                 const QString& a5, int i) {
        reg("ImportarFatMovimento", {a1, a2, a3, a4, a5, QString::number(i)});
    };
    e.ImportarCtbTexto = [&](Janela&, const QString& arq, const QString& lote, bool validar) {
        reg("ImportarCtbTexto", {arq, lote, b(validar)});
    };
    e.ImportaArquivoDominio = [&](Janela&) { reg("ImportaArquivoDominio", {}); };
    e.RatearDespesa = [&](Janela& j, db::Query& q, const QString& lote, const QString& filial, Currency perc,
                          std::optional<QDate> d) {
        EXPECT_EQ(&q, &j.quPesquisa);
        reg("RatearDespesa", {lote, filial, ptbr::formatNumber(perc, "0.00"), d ? d->toString(Qt::ISODate) : "-"});
    };
    e.ImportarCtbPagarReceber = [&](Janela&, auto&... a) { reg("ImportarCtbPagarReceber", {a...}); };
    e.ImportarLivroDetalhado = [&](Janela&, const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                                   const QString& a5, bool validar) {
        reg("ImportarLivroDetalhado", {a1, a2, a3, a4, a5, b(validar)});
    };

    // Distinct values everywhere, so a field passed in the wrong place shows.
    f.mdTraDataInicio->setStoredText("02/24");
    f.cbTraDRE->setItemIndex(2);
    f.edTraLote->setText("11");
    f.edHistorico->setText("Transferência");
    f.edExcLote->setText("12");
    f.mdExcIncDataIni->setStoredText("01/02/24");
    f.mdExcIncDataFim->setStoredText("02/02/24");
    f.mdExcLctoDataIni->setStoredText("03/02/24");
    f.mdExcLctoDataFim->setStoredText("04/02/24");
    f.edImContaInicio->setText("000001");
    f.edImContaFinal->setText("000002");
    f.mdImDataIni->setStoredText("05/02/24");
    f.mdImDataFim->setStoredText("06/02/24");
    f.edImpLocalDest->setText("13");
    f.cbContaBanco->setItemIndex(0);
    f.edCxFilialOrigem->setText("01");
    f.edCxFilialDestino->setText("02");
    f.ckCxDobra->setChecked(true);
    f.cbCxHistorico->setText("Complementar");
    f.EdDocFluxo->setText("D1");
    f.edLFContaInicial->setText("9");
    f.edLFContaFinal->setText("10");
    f.mdLFInicio->setStoredText("07/02/24");
    f.mdLFFinal->setStoredText("08/02/24");
    f.edLFDocIni->setText("100");
    f.edLFDocFim->setText("200");
    f.edLFLoteDestino->setText("14");
    f.cbTipoImpostos->setItemIndex(1);
    f.edFatCtaCtbInicial->setText("21");
    f.edFatCtaCtbFinal->setText("22");
    f.mdFatInicial->setStoredText("09/02/24");
    f.mdFatFinal->setStoredText("10/02/24");
    f.edFatLote->setText("15");
    f.rgFatTipo->setItemIndex(1);
    f.edTxtLote->setText("16");
    f.edRatLoteOrigem->setText("17");
    f.edRatLoteDestino->setText("18");
    f.edRatFilialDestino->setText("03");
    f.edRatPercentual->setValue(*Currency::parse("12.50"));
    f.edRatData->setStoredText("11/02/24");
    f.mddCTOInicial->setStoredText("12/02/24");
    f.edDctoLocal->setText(" 04 ");
    f.edDctoLote->setText(" 19 ");
    f.DeDataIniDet->setStoredText("13/02/24");
    f.edLocalDet->setText(" 05 ");
    f.EdLocalDestinoDet->setText(" 06 ");
    f.EdLoteDet->setText(" 20 ");
    f.chkValidarContas->setChecked(true);

    struct Caso {
        ui::TabSheet* aba;
        QString pesquisar, executar;  // empty: the button does nothing
    };
    const Caso casos[] = {
        {f.tsTransf, "PesquisarCtbSaldos(02/24|2)", "TransferirCtbSaldos(11|02/24|Transferência|2)"},
        {f.tsExclusaoLote, "PesquisarCtbMovimento(03/02/24|04/02/24|01/02/24|02/02/24|12)",
         "ExclusaoCtbMovimento(03/02/24|04/02/24|01/02/24|02/02/24|12)"},
        {f.tsImportacaoFluxo, "PesquisarCxMovimento(05/02/24|06/02/24|000001|000002|Sim|01|D1)",
         "ImportarCxMovimento(05/02/24|06/02/24|000001|000002|13|Sim|01|sim|sim|02|D1)"},
        {f.tsImportacaoLFiscal, "PesquisarLFMovimento(07/02/24|08/02/24|9|10|100|200|1)",
         "ImportarLFMovimento(07/02/24|08/02/24|9|10|100|200|14|1)"},
        {f.tsImportacaoFaturamento, "PesquisarFatMovimento(09/02/24|10/02/24|21|22|1)",
         "ImportarFatMovimento(09/02/24|10/02/24|21|22|15|1)"},
        {f.tsRateioDespesas, "PesquisarRatDespesa(17|1)", "RatearDespesa(18|03|12,50|2024-02-11)"},
        {f.tsCtbImportarPagarReceber, "PesquisarDctosPagarReceber(12/02/24|/  /|04|19)",
         "ImportarCtbPagarReceber(12/02/24|/  /|04|19)"},
        {f.TsLivroDetalhado, "PesquisarLivroDetalhado(13/02/24|/  /|05)",
         "ImportarLivroDetalhado(13/02/24|/  /|05|20|06|sim)"},
        {f.tsCtbExportarTXT, "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.aba->caption().toStdString());
        f.pcRotinas->setActivePage(c.aba);
        chamadas.clear();
        f.bbPesquisar->click();
        EXPECT_EQ(chamadas, c.pesquisar.isEmpty() ? QStringList{} : QStringList{c.pesquisar});
        chamadas.clear();
        f.bbExecutar->click();
        EXPECT_EQ(chamadas, c.executar.isEmpty() ? QStringList{} : QStringList{c.executar});
        EXPECT_EQ(ligados(f), (QStringList{"1", "1", "1", "1"}));
    }

    // Any history but "Complementar" passes false.
    f.pcRotinas->setActivePage(f.tsImportacaoFluxo);
    f.cbCxHistorico->setText("Conta Contábil");
    f.ckCxDobra->setChecked(false);
    chamadas.clear();
    f.bbExecutar->click();
    EXPECT_EQ(chamadas, QStringList{"ImportarCxMovimento(05/02/24|06/02/24|000001|000002|13|Sim|01|não|não|02|D1)"});

    // The text tab: no search; "Geral" asks for the file first, and a cancel runs nothing.
    f.pcRotinas->setActivePage(f.tsCtbImportarTXT);
    chamadas.clear();
    f.bbPesquisar->click();
    driver.expectOpenFile(std::nullopt);
    f.bbExecutar->click();
    EXPECT_EQ(chamadas, QStringList{});
    const QString arquivo = dir.filePath("lancamentos.txt");
    QFile(arquivo).open(QIODevice::WriteOnly);
    driver.expectOpenFile(arquivo);
    f.bbExecutar->click();
    EXPECT_EQ(chamadas, QStringList{"ImportarCtbTexto(" + arquivo + "|16|sim)"});
    f.pgcTipoArquivoTexto->setActivePage(f.tsDominio);
    chamadas.clear();
    f.bbPesquisar->click();
    f.bbExecutar->click();
    EXPECT_EQ(chamadas, QStringList{"ImportaArquivoDominio()"});
}

TEST_F(RotinaMensalTest, ButtonsAreOffWhileARoutineRunsAndOnAgainHoweverItEnds)
{
    TfmCtbRotinaMensal& f = abrir();
    f.pcRotinas->setActivePage(f.tsTransf);
    QStringList durante;
    std::function<void()> fim = [] {};
    f.rotinasPesquisar.PesquisarCtbSaldos = [&](Janela& j, const QString&, int) {
        durante = ligados(j);
        fim();
    };
    f.bbPesquisar->click();
    EXPECT_EQ(durante, (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(ligados(f), (QStringList{"1", "1", "1", "1"}));

    fim = [] { throw Abort(); };
    durante.clear();
    f.bbPesquisar->click();
    EXPECT_EQ(durante, (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(ligados(f), (QStringList{"1", "1", "1", "1"}));

    fim = [] { throw std::runtime_error("Saldo inconsistente"); };
    driver.expectError("Saldo inconsistente");
    f.bbPesquisar->click();
    EXPECT_EQ(ligados(f), (QStringList{"1", "1", "1", "1"}));

    // A tab whose routine is not there yet says so, and the buttons come back.
    f.rotinasExecutar.TransferirCtbSaldos = nullptr;
    driver.expectWarning("A rotina de \"Transferências de Saldo\" ainda não está disponível");
    f.bbExecutar->click();
    EXPECT_EQ(ligados(f), (QStringList{"1", "1", "1", "1"}));
    f.pcRotinas->setActivePage(f.tsCtbImportarTXT);
    f.rotinasExecutar.ImportarCtbTexto = nullptr;  // as a tab whose routine is not there
    driver.expectWarning("A rotina de \"Importar Arquivo Texto - Geral\" ainda não está disponível");
    f.bbExecutar->click();  // no file is asked for a routine that is not there
}

TEST_F(RotinaMensalTest, LotButtonsAndTheDestinationLotLabel)
{
    TfmCtbRotinaMensal& f = abrir();
    // Lot 7 chosen in the lot search, grouped by lot.
    auto escolherLote7 = [](ui::Form& form) {
        auto& l = static_cast<ledger::TfmCtbLancamentoLote&>(form);
        l.edLoteI->setText("7");
        l.edLoteF->setText("7");
        l.bbPesquisar->click();
        l.dbgdPesquisa->OnDblClick();
    };
    driver.expectForm("fmCtbLancamentoLote", escolherLote7, ui::ModalResult::None);
    f.sbFatPesqLote->click();
    EXPECT_EQ(f.edFatLote->text(), "7");
    driver.expectForm("fmCtbLancamentoLote", escolherLote7, ui::ModalResult::None);
    f.SpeedButton2->click();
    EXPECT_EQ(f.edDctoLote->text(), "7");
    // Grouped by date the search gives no lot: "0".
    driver.expectForm(
        "fmCtbLancamentoLote",
        [](ui::Form& form) {
            auto& l = static_cast<ledger::TfmCtbLancamentoLote&>(form);
            l.rgTipo->setItemIndex(1);
            l.bbPesquisar->click();
            l.dbgdPesquisa->OnDblClick();
        },
        ui::ModalResult::None);
    f.SpeedButton2->click();
    EXPECT_EQ(f.edDctoLote->text(), "0");
    driver.expectForm("fmCtbLancamentoLote", {}, ui::ModalResult::Cancel);
    f.sbFatPesqLote->click();
    EXPECT_EQ(f.edFatLote->text(), "7");

    // "Lote Destino": one past the highest lot of any company.
    dm->Database1.execute("delete from ACBM19LC");
    QTest::mouseClick(f.Label13, Qt::LeftButton);
    EXPECT_EQ(f.edImpLocalDest->text(), "1");
    lancarLote(1, 1, 7);
    lancarLote(2, 2, 12);
    QTest::mouseClick(f.Label13, Qt::LeftButton);
    EXPECT_EQ(f.edImpLocalDest->text(), "13");
}

// The account lookups fill both bounds of their range; a cancel leaves them.
TEST_F(RotinaMensalTest, AccountLookupsFillBothBounds)
{
    TfmCtbRotinaMensal& f = abrir();
    auto contaCaixaGeral = [](ui::Form& form) {
        auto& p = static_cast<ledger::TfmPesquisaCtbConta&>(form);
        p.Pesquisar("", "caixa", "", "", "");
        p.quConsulta.next();  // "Caixa Geral", account 5
        p.dbgdPlanoContas->OnDblClick();
    };
    struct Caso {
        ui::Button* botao;
        ui::Edit *inicial, *final;
    };
    for (const Caso& c : {Caso{f.sbLFPesqCta, f.edLFContaInicial, f.edLFContaFinal},
                          Caso{f.sbFatPesqCtaCtb, f.edFatCtaCtbInicial, f.edFatCtaCtbFinal}}) {
        SCOPED_TRACE(c.botao->objectName().toStdString());
        driver.expectForm("fmPesquisaCtbConta", contaCaixaGeral, ui::ModalResult::None);
        c.botao->click();
        EXPECT_EQ(c.inicial->text(), "5");
        EXPECT_EQ(c.final->text(), "5");
        driver.expectForm("fmPesquisaCtbConta", {}, ui::ModalResult::Cancel);
        c.botao->click();
        EXPECT_EQ(c.inicial->text(), "5");
    }

    // The cash-flow accounts (kind 31): the code chosen in both bounds.
    for (auto [conta, descricao] : {std::pair{"000010", "Caixa da Loja"}, std::pair{"000020", "Banco Sul"}})
        dm->Database1.execute("insert into ACXC9001 (CONTA, DESCRICAO) values (:c, :d)", {{"c", conta}, {"d", descricao}});
    QString escolhida;
    driver.expectForm("fmPesquisaGeral", [&](ui::Form& p) {
        EXPECT_EQ(p.caption(), "Pesquisa de Contas do Fluxo de Caixa");
        auto* grade = p.findChild<ui::DbGrid*>("dbgdPesquisa");
        db::DataSet& contas = *grade->dataSource()->dataSet();
        contas.last();
        escolhida = contas.fieldByName("CONTA").asString();
        grade->OnDblClick();
    }, ui::ModalResult::None);
    f.sbIMPesqCtaFluxo->click();
    EXPECT_EQ(escolhida, "000020");
    EXPECT_EQ(f.edImContaInicio->text(), escolhida);
    EXPECT_EQ(f.edImContaFinal->text(), escolhida);
    driver.expectForm("fmPesquisaGeral", {}, ui::ModalResult::Cancel);
    f.sbIMPesqCtaFluxo->click();
    EXPECT_EQ(f.edImContaFinal->text(), escolhida);
}

TEST_F(RotinaMensalTest, PrintingListsThePagesSearchAndNothingPastPageThree)
{
    TfmCtbRotinaMensal& f = abrir();
    f.quPesquisa.close();
    f.quPesquisa.setSql("select cast('5102' as varchar(5)) as codigo_fiscal, cast('000123' as varchar(9)) as numero_documento, "
                        "cast('1' as varchar(3)) as serie, 9 as pcCodigo, cast('Caixa' as varchar(60)) as pcDescricao, "
                        "cast('1.1.1.01.001' as varchar(20)) as pcOrdenacao, date '2024-03-05' as data_mov_ent, "
                        "cast(150.25 as numeric(18,2)) as valor_contabil from rdb$database");
    f.quPesquisa.open();
    EXPECT_EQ(traceOf("[quPesquisaOpen]").value(0), "***INICIO");
    EXPECT_EQ(traceOf("[quPesquisaOpen]").value(2), "***FIM");

    auto visualizar = [&](int pagina) {
        report::Document doc;
        driver.expectForm("fmVisualizadorRelatorio",
                          [&](ui::Form& w) { doc = dynamic_cast<report::PreviewWindow&>(w).document(); });
        f.pcRotinas->setCurrentIndex(pagina);
        f.bbRelatorio->click();
        return doc;
    };
    const report::Document livro = visualizar(3);
    ASSERT_EQ(livro.pageCount(), 1);
    const report::Page& p = livro.pages[0];
    EXPECT_EQ(p.textsOf("lbTitulo"), QStringList{"Rotinas Contábeis"});
    EXPECT_EQ(p.textsOf("lbArea"), QStringList{"Contabilidade"});
    EXPECT_EQ(p.textsOf("lbTela"), QStringList{"Pcb51"});
    EXPECT_EQ(p.textsOf("lbSubtitulo"), QStringList{"Importar Livro Fiscal"});
    QStringList titulos, valores;
    for (int i = 1; i <= 9; ++i) {
        titulos << p.textsOf(QString("lbColuna%1").arg(i));
        valores << p.textsOf(QString("dbColuna%1").arg(i));
    }
    EXPECT_EQ(titulos, (QStringList{"CFOP", "Documento", "Série", "Conta", "Descrição", "Ordenação", "Data",
                                    "Valor Contábil"}));
    EXPECT_EQ(valores.value(0), "5102");
    EXPECT_EQ(valores.value(4), "Caixa");

    // Page 5 lists no columns of its own, whatever quPesquisa holds.
    const report::Document texto = visualizar(5);
    ASSERT_EQ(texto.pageCount(), 1);
    EXPECT_EQ(texto.pages[0].textsOf("lbTitulo"), QStringList{"Rotinas Contábeis"});
    EXPECT_EQ(texto.pages[0].textsOf("lbColuna1"), QStringList{});
    EXPECT_EQ(texto.pages[0].textsOf("dbColuna1"), QStringList{});
    EXPECT_EQ(ligados(f), (QStringList{"1", "1", "1", "1"}));
    // Switching tabs left the search as it was.
    EXPECT_TRUE(f.quPesquisa.isActive());

    // A search detaches the other tabs' grids; the text and titles tabs keep theirs.
    f.LimpaDbgrids();
    for (ui::DbGrid* g : {f.dbgdTraContas, f.dbgdExcRegEnc, f.dbgdImpFluxo, f.dbgdLFRegEnc, f.dbgdFatRegEnc, f.dbgdRatOrigem})
        EXPECT_EQ(g->dataSource(), nullptr) << g->objectName().toStdString();
    EXPECT_EQ(f.dbgdTxtPesquisa->dataSource(), &f.dsPesquisa);
    EXPECT_EQ(f.dbgdCtbImpCPCR->dataSource(), &f.dsPesquisa);
}

TEST_F(RotinaMensalTest, RecordsWithoutAnAccountingLinkAreListedAndCounted)
{
    TfmCtbRotinaMensal& f = abrir();
    db::ClientDataSet& c = f.cdsContasSemVinculo;
    c.createDataSet();
    const char* const linhas[][3] = {{"Cliente", "00012", "Mercado Bom Preço"},
                                     {"Fornecedor", "00007", "Distribuidora Sul"},
                                     {"Operação", "5102", "Venda de mercadoria"}};
    for (const auto& l : linhas) {
        c.append();
        c.fieldByName("TIPO").setAsString(l[0]);
        c.fieldByName("CODIGO").setAsString(l[1]);
        c.fieldByName("DESCRICAO").setAsString(l[2]);
        c.post();
    }
    const report::Document doc = f.frxContasSemVinculo()->prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    const report::Page& p = doc.pages[0];
    EXPECT_EQ(p.textsOf("lbTitulo"), QStringList{"Clientes, Fornecedores e Operações sem Vínculo Contábil"});
    EXPECT_EQ(p.textsOf("lbDataHora").size(), 1);
    EXPECT_EQ(p.textsOf("dbItem"), (QStringList{"Cliente: 00012 - Mercado Bom Preço",
                                                "Fornecedor: 00007 - Distribuidora Sul",
                                                "Operação: 5102 - Venda de mercadoria"}));
    EXPECT_TRUE(p.plainText().trimmed().endsWith("Quantidade de Itens sem Vínculo: 3")) << p.plainText().toStdString();
}

TEST_F(RotinaMensalTest, ClosingFreesTheWindowAndReopeningStartsAfresh)
{
    // contint/ exists with a file of the user's; ctb_exportacao/ does not.
    ASSERT_TRUE(QDir().mkpath(sistema("contint")));
    {
        QFile arquivo(sistema("contint/empresa.txt"));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("conteúdo do usuário");
    }

    TfmCtbRotinaMensal& f = abrir();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.formStyle(), ui::FormStyle::StayOnTop);
    EXPECT_EQ(f.pcRotinas->activePage(), f.tsTransf);
    EXPECT_EQ(f.pgcTipoArquivoTexto->activePage(), f.tsGeral);
    EXPECT_EQ(f.mdTraDataInicio->storedText(), "03/24");
    EXPECT_EQ(f.edRatFilialOrigem->text(), "1");
    EXPECT_EQ(f.cbContaBanco->text(), "Não");
    EXPECT_EQ(f.rgFatTipo->itemIndex(), 0);
    EXPECT_FALSE(f.PbExclusao->isVisible());
    EXPECT_TRUE(QFileInfo(sistema("ctb_exportacao")).isDir());
    QFile arquivo(sistema("contint/empresa.txt"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(arquivo.readAll()), "conteúdo do usuário");
    ShowJanelaCtb(kJanela.toUtf8().constData());  // a second call shows the same window
    EXPECT_EQ(fmCtbRotinaMensal.get(), &f);
    f.OnActivate();
    EXPECT_EQ(f.caption(), "Rotinas Contábeis da Empresa: " + dm->sEmpresaNome);

    f.pcRotinas->setActivePage(f.tsImportacaoFaturamento);
    f.mdTraDataInicio->setStoredText("12/23");
    // A place within the screen (the window is wider than 820, its least width).
    f.setGeometry(QRect(QPoint(3, 150), f.size().expandedTo(QSize(820, 540))));
    const QRect lugar = f.geometry();
    ASSERT_TRUE(f.screen()->availableGeometry().contains(f.frameGeometry()));
    QPointer<TfmCtbRotinaMensal> primeira(&f);
    f.bbSair->click();
    EXPECT_FALSE(fmCtbRotinaMensal);
    EXPECT_TRUE(test::waitFor([&] { return primeira.isNull(); }));

    TfmCtbRotinaMensal& g = abrir();
    EXPECT_EQ(g.pcRotinas->activePage(), g.tsTransf);
    EXPECT_EQ(g.mdTraDataInicio->storedText(), "03/24");
    EXPECT_EQ(g.geometry(), lugar);
    EXPECT_FALSE(g.quPesquisa.isActive());
    g.Close();
}

TEST(RotinaMensalDatas, DatesTravelAsTextAndTurnIntoDatesInOnePlace)
{
    const int ano = QDate::currentDate().year();
    struct Caso {
        const char* texto;
        std::optional<QDate> data;
    } casos[] = {
        {"05/03/24", QDate(2024, 3, 5)},
        {" 5/ 3/24", QDate(2024, 3, 5)},
        {"31/12/1999", QDate(1999, 12, 31)},
        {"  /  /  ", std::nullopt},
        {"", std::nullopt},
        {"30/02/24", std::nullopt},
        {"ab/03/24", std::nullopt},
        {"01/13/24", std::nullopt},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TfmCtbRotinaMensal::DataDoTexto(c.texto), c.data) << c.texto;
    // Two-digit years follow the one rule for them.
    EXPECT_EQ(TfmCtbRotinaMensal::DataDoTexto("01/01/" + QString::number((ano + 49) % 100).rightJustified(2, '0'))->year(),
              ano + 49);
    EXPECT_EQ(TfmCtbRotinaMensal::DataDoTexto("01/01/" + QString::number((ano + 50) % 100).rightJustified(2, '0'))->year(),
              ano - 50);
}

// Every lot button writes into its own field and no other.
TEST_F(RotinaMensalTest, EachLotButtonFillsItsOwnField)
{
    TfmCtbRotinaMensal& f = abrir();
    const std::pair<ui::Button*, ui::Edit*> casos[] = {
        {f.sbTraPesqLote, f.edTraLote},     {f.sbExcPesqLote, f.edExcLote}, {f.sbIMPesqDest, f.edImpLocalDest},
        {f.sbLFPesqDest, f.edLFLoteDestino}, {f.sbFatPesqLote, f.edFatLote}, {f.SpeedButton2, f.edDctoLote},
        {f.sbTxtLote, f.edTxtLote},
    };
    for (auto [botao, campo] : casos) {
        SCOPED_TRACE(botao->objectName().toStdString());
        for (auto [outro, outroCampo] : casos)
            outroCampo->setText("x");
        driver.expectForm(
            "fmCtbLancamentoLote",
            [](ui::Form& form) {
                auto& l = static_cast<ledger::TfmCtbLancamentoLote&>(form);
                l.edLoteI->setText("7");
                l.edLoteF->setText("7");
                l.bbPesquisar->click();
                l.dbgdPesquisa->OnDblClick();
            },
            ui::ModalResult::None);
        botao->click();
        driver.verify();
        for (auto [outro, outroCampo] : casos)
            EXPECT_EQ(outroCampo->text(), outroCampo == campo ? "7" : "x") << outroCampo->objectName().toStdString();
    }
}
