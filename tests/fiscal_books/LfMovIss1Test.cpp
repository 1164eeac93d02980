// The ISSQN entries window: its lines, defaults and field rules, its searches,
// the supplier's payables it generates and the deletion that takes them along.
#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "JanelaLivroFiscalTest.h"
#include "PtBr.h"
#include "TestDirs.h"
#include "TiposPesquisaCtb.h"
#include "uJanela.h"
#include "uLfMovIss1.h"
#include "uMostraParcelamento.h"
#include "uPesqGeralCtb.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTest>

using namespace ctb;
using namespace ctb::fiscal_books;
using ctb::test::LinhaLivro;

namespace {

Currency valor(const char* texto) { return *ptbr::parseCurrency(QString::fromUtf8(texto)); }

// The general lookup of the module: the row whose first field is `codigo`, or cancelled when empty.
std::function<void(ui::Form&)> escolheCtb(const QString& codigo)
{
    return [codigo](ui::Form& form) {
        auto& f = static_cast<frame::TfmPesquisaGeralCtb&>(form);
        f.mdCampo[0]->setText(codigo);
        f.bbPesquisa->click();
        ASSERT_GT(f.dbgdGeral->model()->rowCount(), 0) << codigo.toStdString();
        f.dbgdGeral->OnDblClick();
    };
}

}  // namespace

using ctb::test::escolheNaPesquisa;

class LfMovIss1Test : public JanelaLivroFiscalTest {
protected:
    void fecharJanelas() override
    {
        if (fmLfMovIss1)
            fechar(fmLfMovIss1.get(), q());
    }

    TfmLfMovIss1& janela()
    {
        ShowJanelaCtb("fmLFCadastroISS");
        QApplication::setActiveWindow(fmLfMovIss1);
        return *fmLfMovIss1;
    }
    db::Query& q() { return fmLfMovIss1->quALFM2001; }
    QString campo(const char* nome) { return q().fieldByName(nome).asString(); }

    // An ISSQN line of company 1 as another session left it.
    int linhaIss(const char* numero, const char* emitente = "00001", const char* movimento = "E", int empresa = 1,
                 const char* tipo = "ISS")
    {
        LinhaLivro l;
        l.numero = numero;
        l.emitente = emitente;
        l.movimento = movimento;
        l.empresa = empresa;
        l.tipo = QString(tipo);
        l.valor = valor("1.000,00");
        l.data = QDate(2024, 3, 10);
        l.filial = "01";
        l.operacao = "01";
        return fx->linhaLivro(l);
    }
    // A due-date table of `vezes` instalments, the first after `inicial` days, then every `variavel`.
    void tabela(const char* codigo, int vezes, const char* inicial, const char* variavel)
    {
        dm->Database1.execute("insert into AFVT0101 (CODIGO, DESCRICAO, QUANTAS_VEZES, DIA__INICIAL, DIA_VARIAVEIL) "
                              "values (:c, 'Tabela', :q, :i, :v)",
                              {{"c", codigo}, {"q", vezes}, {"i", inicial}, {"v", variavel}});
    }
    // "supplier|number|sequence|branch|due date|value|history" of every payable, in key order.
    QStringList titulos()
    {
        db::Statement s(dm->Database1, "select CODIGO_FORNECEDOR, NUMERO_DOCUMENTO, SEQUENCIA_DOCUMENTO, PGLOCAL, "
                                       "DATA_VCTO, VALOR_DCTO, OBSERVACAO from ACPC6001 order by CODIGO_FORNECEDOR, "
                                       "NUMERO_DOCUMENTO, SEQUENCIA_DOCUMENTO");
        s.execute();
        QStringList out;
        while (s.fetch())
            out << QStringList{s.value(0).asString(), s.value(1).asString(), s.value(2).asString(),
                               s.value(3).asString(), s.value(4).asDate().toString("dd/MM/yyyy"),
                               ptbr::formatNumber(s.value(5).asScaled(), "#,##0.00"), s.value(6).asString()}
                       .join('|');
        return out;
    }
};

TEST_F(LfMovIss1Test, ANewLineTakesTheNextGeneratorCodeAndEachDefault)
{
    TfmLfMovIss1& f = janela();
    EXPECT_EQ(f.caption(), "Lançamento de ISSQN");
    EXPECT_NE(f.formStyle(), ui::FormStyle::StayOnTop);
    EXPECT_TRUE(f.keyPreview());
    EXPECT_EQ((QStringList{f.stTeclas->panelText(0), f.stTeclas->panelText(1), f.stTeclas->panelText(2)}),
              (QStringList{"F7 = Novo", "F8 = Salvar", "F9 = Cancelar"}));
    const qint64 antes = scalar("select gen_id(GEN_FMCODIGO, 0) from rdb$database").asInt();
    QTest::keyClick(&f, Qt::Key_F7);
    ASSERT_EQ(q().state(), db::DataSetState::Insert);
    EXPECT_EQ(q().fieldByName("CODIGO").asInteger(), antes + 1);
    EXPECT_TRUE(f.dbedFornecedor->hasFocus());
    const std::pair<const char*, QString> padroes[] = {
        {"NUMERO_DOCUMENTO", "000000"}, {"VALOR_IPI", "0"},  {"OUTRAS_IPI", "0"},  {"ISENTO_IPI", "0"},
        {"FILIAL", "01"},               {"OPERACAO", "01"}, {"CODIGO_FISCAL", "05101"},
        {"TIPO_MOVIMENTO_ESC", "E"},    {"AUX1", "ISS"},    {"IAUX2", "1"},
    };
    for (const auto& [nome, esperado] : padroes)
        EXPECT_EQ(campo(nome), esperado) << nome;
    EXPECT_EQ(q().fieldByName("DATA_DOC_FIS").asDate(), QDate::currentDate());
    EXPECT_EQ(f.dbedCodigo->text(), QString("%1").arg(antes + 1, 6, 10, QChar('0')));
    // F9 cancels, F8 saves with the audit line.
    QTest::keyClick(&f, Qt::Key_F9);
    EXPECT_EQ(q().state(), db::DataSetState::Browse);
    QTest::keyClick(&f, Qt::Key_F7);
    q().fieldByName("NUMERO_DOCUMENTO").setText("55");
    QTest::keyClick(&f, Qt::Key_F8);
    EXPECT_EQ(q().state(), db::DataSetState::Browse);
    EXPECT_EQ(auditLines("ALFM2001"), QStringList{"Novo Documento : 00055|"});
    db::Connection outra(params);
    outra.open();
    EXPECT_EQ(outra.scalar("select count(*) from ALFM2001 where NUMERO_DOCUMENTO = '00055' and AUX1 = 'ISS'").asInt(), 1);
    EXPECT_EQ(outra.scalar("select count(*) from AUGC04LG where LGTABELA = 'ALFM2001'").asInt(), 1);
}

// A line typed in another company is of that company's branch, as the book-entry
// window keeps it, so that the company's registers, filtered by its branch, read it.
TEST_F(LfMovIss1Test, ANewLineIsOfTheActiveCompanysBranch)
{
    dm->Database1.execute("insert into AUGC01PA (PACODIGO, PAEMPRAZAO, PAEMPLOCAL) values (2, 'Norte', '02')");
    dm->AtivarEmpresa(2);
    TfmLfMovIss1& f = janela();
    QTest::keyClick(&f, Qt::Key_F7);
    ASSERT_EQ(q().state(), db::DataSetState::Insert);
    q().fieldByName("NUMERO_DOCUMENTO").setText("56");
    QTest::keyClick(&f, Qt::Key_F8);
    EXPECT_EQ(scalar("select IAUX2 || '/' || FILIAL from ALFM2001 where NUMERO_DOCUMENTO = '00056'").asString(), "2/02");
    dm->AtivarEmpresa(1);
}

TEST_F(LfMovIss1Test, TheNextFreeCodeFillsTheFirstGapAndIsKept)
{
    for (int codigo : {1, 2, 4})
        dm->Database1.execute("insert into ALFM2001 (CODIGO, AUX1, IAUX2) values (:c, 'ISS', 1)", {{"c", codigo}});
    TfmLfMovIss1& f = janela();
    f.bbUltimoCodigo->click();
    ASSERT_EQ(q().state(), db::DataSetState::Insert);
    EXPECT_EQ(q().fieldByName("CODIGO").asInteger(), 3);
    f.bbSalvar->click();
    EXPECT_EQ(scalar("select count(*) from ALFM2001 where CODIGO = 3 and AUX1 = 'ISS'").asInt(), 1);
}

TEST_F(LfMovIss1Test, TheRateLeftGivesTheWithheldTaxAndTheValueGivesTheBaseOnlyWhileNew)
{
    TfmLfMovIss1& f = janela();
    f.bbNovo->click();
    digita(f.dbedValorServico, "1000,00");
    EXPECT_EQ(q().fieldByName("OUTRAS_IPI").asCurrency(), valor("1.000,00"));
    digita(f.dbedAliquota, "5");
    EXPECT_EQ(q().fieldByName("VALOR_IPI").asCurrency(), valor("50,00"));
    // Unrounded: 333,33 at 1,5% keeps its four places.
    digita(f.dbedValorServico, "333,33");
    digita(f.dbedAliquota, "1,5");
    EXPECT_EQ(q().fieldByName("VALOR_IPI").asCurrency(), valor("4,99995").rounded(4, RoundMode::HalfAwayFromZero));
    f.bbSalvar->click();
    ASSERT_EQ(q().state(), db::DataSetState::Browse);
    // Editing: the base stays, the rate still gives the tax.
    digita(f.dbedValorServico, "2000,00");
    EXPECT_EQ(q().state(), db::DataSetState::Edit);
    EXPECT_EQ(q().fieldByName("OUTRAS_IPI").asCurrency(), valor("333,33"));
    digita(f.dbedAliquota, "2");
    EXPECT_EQ(q().fieldByName("VALOR_IPI").asCurrency(), valor("40,00"));
    f.bbCancelar->click();
}

TEST_F(LfMovIss1Test, TypedCodesAreFiveDigitsAndBadOnesKeepTheField)
{
    fx->fornecedor({.codigo = "00123", .uf = "PR"});
    TfmLfMovIss1& f = janela();
    f.bbNovo->click();
    struct Caso {
        ui::DbEdit* edit;
        const char* coluna;
        const char* digitado;
        const char* guardado;
        const char* mensagem;
    } casos[] = {
        {f.dbedFornecedor, "EMITENTE", "123", "00123", nullptr},
        {f.dbedFornecedor, "EMITENTE", "12a", "00123", "Campo 'Cod. Fornecedor' inválido."},
        {f.dbedFornecedor, "EMITENTE", "777", "00123", "Código Inválido!"},
        {f.dbedFornecedor, "EMITENTE", "123456", "00123", "Campo 'Cod. Fornecedor' inválido."},
        {f.dbedDocumento, "NUMERO_DOCUMENTO", "77", "00077", nullptr},
        {f.dbedDocumento, "NUMERO_DOCUMENTO", "7x", "00077", "Campo 'Documento' inválido."},
        // A document takes six digits, as its column does.
        {f.dbedDocumento, "NUMERO_DOCUMENTO", "123456", "123456", nullptr},
        {f.dbedDocumento, "NUMERO_DOCUMENTO", "1234567", "123456", "Campo 'Documento' inválido."},
        {f.dbedDocumento, "NUMERO_DOCUMENTO", "-5", "123456", "Campo 'Documento' inválido."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        if (!c.mensagem) {
            EXPECT_NO_THROW(q().fieldByName(c.coluna).setText(c.digitado));
        } else {
            c.mensagem == QString("Código Inválido!") ? driver.expectWarning(c.mensagem) : driver.expectError(c.mensagem);
            EXPECT_THROW(q().fieldByName(c.coluna).setText(c.digitado), Abort);
        }
        EXPECT_EQ(campo(c.coluna), c.guardado);
        driver.verify();
    }
    EXPECT_EQ(campo("ESTADO"), "PR");
}

TEST_F(LfMovIss1Test, TheSupplierSearchTakesOnlySuppliersAndTheHistoryItsText)
{
    TfmLfMovIss1& f = janela();
    f.bbNovo->click();
    driver.expectForm("fmPesquisaGeral", escolheNaPesquisa("prefeitura"));
    driver.expectError("Prestador selecionado não é do tipo Fornecedor");
    f.sbFornecedor->click();
    EXPECT_EQ(campo("EMITENTE"), "");
    driver.expectForm("fmPesquisaGeral", escolheNaPesquisa("cooperativa"));
    f.sbFornecedor->click();
    QApplication::setActiveWindow(&f);  // back from the search
    QApplication::processEvents();
    EXPECT_EQ(campo("EMITENTE"), "00001");
    EXPECT_EQ(campo("ESTADO"), "SC");
    EXPECT_TRUE(f.dbedDocumento->hasFocus());
    EXPECT_EQ(f.dblcFornecedor->currentText(), "Cooperativa Agroindustrial Planalto Catarinense");
    EXPECT_EQ(f.dblcContaFornecedor->currentText(), "21");

    driver.expectForm("fmPesquisaGeralCtb", escolheCtb("2"));
    f.sbHistorico->click();
    EXPECT_EQ(campo("HCCODIGO"), "2");
    EXPECT_EQ(campo("FMHISTORICO"), "Pagamento a fornecedor conf. documento ;");
    // Entering the text selects its ";" for the user to type over.
    QApplication::setActiveWindow(&f);
    f.dbedHistorico->setFocus();
    QTest::qWait(5);
    EXPECT_EQ(f.dbedHistorico->selectedText(), ";");
    EXPECT_EQ(f.dbedHistorico->selectionStart(), f.dbedHistorico->text().indexOf(';'));
    // A typed history code reads its text too; the entry takes eight characters.
    q().fieldByName("HCCODIGO").setText("123456789");
    EXPECT_EQ(campo("HCCODIGO"), "12345678");
    q().fieldByName("HCCODIGO").setText("6");
    EXPECT_EQ(campo("FMHISTORICO"), "Transferência entre contas");
    f.bbCancelar->click();
}

TEST_F(LfMovIss1Test, AnEntryLineGeneratesItsInstalmentsOnceAndThenShowsThem)
{
    tabela("T3", 3, "30", "30");
    const int codigo = linhaIss("00123");
    TfmLfMovIss1& f = janela();
    ASSERT_EQ(q().fieldByName("CODIGO").asInteger(), codigo);
    driver.expectForm("fmPesquisaGeralCtb", escolheCtb("T3"));
    driver.expectWarning("Operação efetuada com sucesso!");
    f.bbTitulos->click();
    const QString h = "|Gerado pelo Livro Fiscal";
    EXPECT_EQ(titulos(), (QStringList{"00001|00123|01|01|09/04/2024|333,33" + h, "00001|00123|02|01|09/05/2024|333,33" + h,
                                      "00001|00123|03|01|08/06/2024|333,34" + h}));
    EXPECT_EQ(campo("CRCODIGO"), "00123");
    db::Connection outra(params);
    outra.open();
    EXPECT_EQ(outra.scalar("select count(*) from ACPC6001").asInt(), 3);
    EXPECT_EQ(outra.scalar("select CRCODIGO from ALFM2001 where CODIGO = :c", {{"c", codigo}}).asString(), "00123");

    // A second click shows them, and makes none.
    driver.expectForm("fmReceberMostraParcelamento", [](ui::Form& form) {
        auto& p = static_cast<ug::TfmReceberMostraParcelamento&>(form);
        EXPECT_EQ(p.caption(), "Parcelas a Pagar");
        auto* m = p.dbgdParcelas->model();
        QStringList linhas;
        for (int r = 0; r < m->rowCount(); ++r)
            linhas << m->index(r, 0).data().toString() + '|' + m->index(r, 1).data().toString() + '|'
                          + m->index(r, 2).data().toString();
        EXPECT_EQ(linhas, (QStringList{"01|09/04/2024|333,33", "02|09/05/2024|333,33", "03|08/06/2024|333,34"}));
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Vencimento");
        const QStringList caminho = test::tabWalk(p);
        EXPECT_EQ(caminho, (QStringList{"dbgdParcelas", "bbFechar"}));
        EXPECT_EQ(test::notReached(p, caminho), QStringList{});
        // Every column is seen whole, the amounts too.
        EXPECT_LE(p.dbgdParcelas->horizontalHeader()->length(), p.dbgdParcelas->viewport()->width());
        QDir().mkpath(CTB_SCREENSHOT_DIR);
        EXPECT_TRUE(p.grab().save(QString(CTB_SCREENSHOT_DIR) + "/issqn_instalments.png"));
        QTest::keyClick(&p, Qt::Key_Escape);
    }, ui::ModalResult::None);
    f.bbTitulos->click();
    EXPECT_EQ(titulos().size(), 3);
    EXPECT_FALSE(dm->quParcelas.isActive());
}

TEST_F(LfMovIss1Test, ACancelledLineOrACancelledTableChoiceMakesNoPayable)
{
    tabela("T1", 1, "0", "30");
    linhaIss("00200", "00001", "C");
    TfmLfMovIss1& f = janela();
    driver.expectWarning("Documento está cancelado!");
    f.bbTitulos->click();
    driver.verify();
    q().edit();
    q().fieldByName("TIPO_MOVIMENTO_ESC").setValue("E");
    f.bbSalvar->click();
    driver.expectForm("fmPesquisaGeralCtb", [](ui::Form&) {}, ui::ModalResult::Cancel);
    f.bbTitulos->click();
    EXPECT_EQ(titulos(), QStringList{});
    EXPECT_EQ(campo("CRCODIGO"), "");
    // A line of another movement makes none either, without a word.
    q().edit();
    q().fieldByName("TIPO_MOVIMENTO_ESC").setValue("S");
    f.bbSalvar->click();
    driver.expectForm("fmPesquisaGeralCtb", escolheCtb("T1"));
    f.bbTitulos->click();
    EXPECT_EQ(titulos(), QStringList{});
}

TEST_F(LfMovIss1Test, APostThatFailsLeavesNoPayable)
{
    tabela("T1", 2, "0", "30");
    const int codigo = linhaIss("00300");
    dm->Database1.execute("create exception E_ISS_TESTE 'linha bloqueada'");
    dm->Database1.execute("create trigger T_ISS_TESTE for ALFM2001 before update as begin "
                          "if (new.CRCODIGO is not null) then exception E_ISS_TESTE; end");
    dm->IBTransaction1().commitRetaining();
    TfmLfMovIss1& f = janela();
    driver.expectForm("fmPesquisaGeralCtb", escolheCtb("T1"));
    driver.expectError("linha bloqueada");
    f.bbTitulos->click();
    EXPECT_EQ(titulos(), QStringList{});
    f.bbCancelar->click();
    EXPECT_EQ(scalar("select coalesce(CRCODIGO, '') from ALFM2001 where CODIGO = :c", {{"c", codigo}}).asString(), "");
    dm->IBTransaction1().commitRetaining();
    db::Connection outra(params);
    outra.open();
    EXPECT_EQ(outra.scalar("select count(*) from ACPC6001").asInt(), 0);
}

TEST_F(LfMovIss1Test, DeletingALineTakesItsOwnPayablesAndLeavesTheOthers)
{
    tabela("T2", 2, "30", "30");
    linhaIss("00123");
    TfmLfMovIss1& f = janela();
    driver.expectForm("fmPesquisaGeralCtb", escolheCtb("T2"));
    driver.expectWarning("Operação efetuada com sucesso!");
    f.bbTitulos->click();
    // The same number of another supplier, and one of this supplier made elsewhere.
    dm->Database1.execute("insert into ACPC6001 (PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, SEQUENCIA_DOCUMENTO, "
                          "VALOR_DCTO, OBSERVACAO) values ('01', '00123', '00002', '01', 5, 'Gerado pelo Livro Fiscal')");
    dm->Database1.execute("insert into ACPC6001 (PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, SEQUENCIA_DOCUMENTO, "
                          "VALOR_DCTO, OBSERVACAO) values ('01', '00123', '00001', '09', 7, 'Compra a prazo')");
    dm->IBTransaction1().commitRetaining();
    driver.expectQuestion("Deseja excluir o registro corrente ?", "Sim");
    f.bbExcluir->click();
    EXPECT_TRUE(q().isEmpty());
    EXPECT_EQ(titulos(), (QStringList{"00001|00123|09|01||7,00|Compra a prazo", "00002|00123|01|01||5,00|Gerado pelo Livro Fiscal"}));
    EXPECT_EQ(auditLines("ALFM2001"), (QStringList{"Novo Documento : 00123|", "Exclusão de Documento : 00123|"}));
    db::Connection outra(params);
    outra.open();
    EXPECT_EQ(outra.scalar("select count(*) from ACPC6001").asInt(), 2);
    EXPECT_EQ(outra.scalar("select count(*) from ALFM2001").asInt(), 0);
}

TEST_F(LfMovIss1Test, ADeleteThatFailsKeepsTheLineAndItsPayables)
{
    tabela("T2", 2, "30", "30");
    const int codigo = linhaIss("00123");
    dm->Database1.execute("create exception E_ISS_TESTE 'linha bloqueada'");
    dm->Database1.execute("create trigger T_ISS_TESTE for ALFM2001 before delete as begin exception E_ISS_TESTE; end");
    dm->IBTransaction1().commitRetaining();
    TfmLfMovIss1& f = janela();
    driver.expectForm("fmPesquisaGeralCtb", escolheCtb("T2"));
    driver.expectWarning("Operação efetuada com sucesso!");
    f.bbTitulos->click();
    driver.expectQuestion("Deseja excluir o registro corrente ?", "Sim");
    driver.expectError("linha bloqueada");
    f.bbExcluir->click();
    EXPECT_EQ(q().fieldByName("CODIGO").asInteger(), codigo);
    // Whatever commits next (here another line's post) keeps both.
    f.bbNovo->click();
    q().fieldByName("NUMERO_DOCUMENTO").setText("77");
    f.bbSalvar->click();
    db::Connection outra(params);
    outra.open();
    EXPECT_EQ(outra.scalar("select count(*) from ACPC6001 where NUMERO_DOCUMENTO = '00123'").asInt(), 2);
    EXPECT_EQ(outra.scalar("select CRCODIGO from ALFM2001 where CODIGO = :c", {{"c", codigo}}).asString(), "00123");
    EXPECT_EQ(auditLines("ALFM2001"), (QStringList{"Novo Documento : 00123|", "Novo Documento : 00077|"}));
}

TEST_F(LfMovIss1Test, OnlyTheActiveCompanysIssLinesShowAndASearchReopensOnItsChoice)
{
    const int primeira = linhaIss("00001");
    const int segunda = linhaIss("00002");
    const int outra = linhaIss("00003", "00001", "E", 2);  // another company's
    linhaIss("00004", "00001", "E", 1, "IMP");      // a goods line
    TfmLfMovIss1& f = janela();
    QList<int> codigos;
    for (q().first(); !q().eof(); q().next())
        codigos << int(q().fieldByName("CODIGO").asInteger());
    EXPECT_EQ(codigos, (QList<int>{primeira, segunda}));

    // A pending edit is saved first, then the window shows the chosen line only.
    // The lookup lists the lines the window can show: not another company's.
    q().first();
    q().edit();
    q().fieldByName("A_NF").setValue("123456");
    driver.expectForm("fmPesquisaGeralCtb", [&](ui::Form& form) {
        auto& p = static_cast<frame::TfmPesquisaGeralCtb&>(form);
        p.bbPesquisa->click();
        EXPECT_EQ(p.dbgdGeral->model()->rowCount(), 2);
        p.mdCampo[0]->setText(QString::number(outra));
        p.bbPesquisa->click();
        EXPECT_EQ(p.dbgdGeral->model()->rowCount(), 0);
        escolheCtb(QString::number(segunda))(form);
    });
    f.bbPesquisar->click();
    EXPECT_EQ(scalar("select A_NF from ALFM2001 where CODIGO = :c", {{"c", primeira}}).asString(), "123456");
    EXPECT_EQ(q().recordCount(), 1);
    EXPECT_EQ(q().fieldByName("CODIGO").asInteger(), segunda);
    // Cancelled: it keeps what it showed.
    driver.expectForm("fmPesquisaGeralCtb", [](ui::Form&) {}, ui::ModalResult::Cancel);
    f.bbPesquisar->click();
    EXPECT_EQ(q().fieldByName("CODIGO").asInteger(), segunda);
}

TEST_F(LfMovIss1Test, TheSupplierLabelRunsTheRegisterCommandThenRefreshes)
{
    QStringList pedidos;
    ug::DefinirCadastroPrincipal([&](const QString& cadastro) {
        pedidos << cadastro;
        fx->fornecedor({.codigo = "00777", .nome = "Serviços Novos Ltda"});
    });
    TfmLfMovIss1& f = janela();
    f.lbFornecedor->OnClick();
    EXPECT_EQ(pedidos, QStringList{"Fornecedores"});
    f.bbNovo->click();
    q().fieldByName("EMITENTE").setText("777");
    EXPECT_EQ(f.dblcFornecedor->currentText(), "Serviços Novos Ltda");
    f.bbCancelar->click();
}

TEST_F(LfMovIss1Test, TheKeyboardReachesEveryControlAndClosingSavesOrSaysWhyNot)
{
    TfmLfMovIss1& f = janela();
    f.bbNovo->click();
    const QStringList caminho = test::tabWalk(f);
    EXPECT_EQ(caminho, (QStringList{"dbedFornecedor", "sbFornecedor", "dblcFornecedor", "dbedDocumento",
                                    "dbedDataServico", "dbedValorServico", "dbedAliquota", "dbedValorRetido",
                                    "dbedBaseCalculo", "dbedMaterial", "dbedInscricaoSubstituto", "dbedCodigoRetencao",
                                    "dbedCodigoDispensa", "dbedDescricao", "dbedHistoricoCodigo", "sbHistorico",
                                    "dbedHistorico", "dbedContaContabil", "sbContaContabil", "bbTitulos",
                                    "bbPesquisar", "bbNovo", "bbSalvar", "bbCancelar", "bbExcluir", "bbSair",
                                    "dbedCodigo", "bbUltimoCodigo", "lbFornecedor"}));
    EXPECT_EQ(test::notReached(f, caminho), QStringList{});
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/issqn_window.png"));

    // A line that cannot be saved keeps the window open and says why.
    q().fieldByName("CODIGO").clear();
    driver.expectError("Campo 'Código' deve ter um valor.");
    f.bbSair->click();
    EXPECT_TRUE(fmLfMovIss1);
    // A typed line is saved on the way out, and the window is freed with its lists.
    q().fieldByName("CODIGO").setValue(900);
    q().fieldByName("NUMERO_DOCUMENTO").setText("901");
    f.bbSair->click();
    QApplication::processEvents();
    EXPECT_FALSE(fmLfMovIss1);
    EXPECT_FALSE(dm->quFornecedor.isActive());
    EXPECT_FALSE(dm->quLFMov.isActive());
    EXPECT_EQ(scalar("select NUMERO_DOCUMENTO from ALFM2001 where CODIGO = 900").asString(), "00901");
}
