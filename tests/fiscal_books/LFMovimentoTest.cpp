// The book-entry window over the base's line dataset: the key fields of mode "S",
// the copy for a further CFOP, the typed codes, the lists that follow the CFOP,
// the line search, the titles a line turns into and the save that fails.
#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "GridTextFit.h"
#include "JanelaLivroFiscalTest.h"
#include "PtBr.h"
#include "TestDirs.h"
#include "uJanela.h"
#include "uLFMov.h"
#include "uLFMovimento.h"
#include "uLFSintegraRegistros.h"
#include "uLfMovIss1.h"
#include "uMostraParcelamento.h"
#include "uPesqCtbConta.h"
#include "uPesqLFMov.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWindow>
#include <functional>

using namespace ctb;
using namespace ctb::fiscal_books;
using ctb::test::LinhaLivro;

using ctb::test::escolheNaPesquisa;

// Each test starts from the same two CFOPs, one supplier and one client, and works on the shared
// dataset dm->quLFMov, which q() returns. Results are read in three places: the dataset through
// campo(), the tables through scalar() or linhasDe(), and the widgets themselves. Dialogs are
// scripted on driver, so an expectation has to be queued before the key or click that opens the
// dialog.
class LFMovimentoTest : public JanelaLivroFiscalTest {
protected:
    void SetUp() override
    {
        JanelaLivroFiscalTest::SetUp();
        // A skip in the base SetUp returns from that function alone. Without this check the
        // inserts below would still run for a skipped test.
        if (IsSkipped())
            return;
        fx->cfop("01999", "E");
        // The movement is passed in lower case here and in upper case for the entry CFOP, so the
        // tests that expect the client list for 05999 run with that spelling.
        fx->cfop("05999", "s");
        fx->fornecedor({.codigo = "00001", .nome = "Fornecedor Um"});
        fx->cliente({.codigo = "00002", .nome = "Cliente Dois"});
        // Committing makes the rows visible to other transactions, and the retaining form keeps
        // the current one going for the work that follows.
        dm->IBTransaction1().commitRetaining();
    }
    // A test may have closed its window itself, with Close() or bbSair, so each pointer is tested
    // before use. Each window is handed over together with the dataset it edits.
    void fecharJanelas() override
    {
        if (fmLfMovIss1)
            fechar(fmLfMovIss1.get(), fmLfMovIss1->quALFM2001);
        if (fmLFMovimento)
            fechar(fmLFMovimento.get(), q());
    }

    // Opens the window and waits until it is active, because the key presses, the focus checks and
    // the lookup lists depend on that. The check is an EXPECT since an ASSERT cannot be used in a
    // function that returns a value.
    TfmLFMovimento& janela()
    {
        ShowJanelaCtb("fmLFMovimento");
        QApplication::setActiveWindow(fmLFMovimento);
        EXPECT_TRUE(QTest::qWaitForWindowActive(fmLFMovimento.get()));
        return *fmLFMovimento;
    }
    // The window has to exist before a line is loaded into it, hence janela() first. The line is
    // picked by its own CODIGO and the type "IMP". The reference is good until the window closes,
    // so tests that reopen it call this again.
    TfmLFMovimento& janelaNaLinha(int codigo)
    {
        TfmLFMovimento& f = janela();
        ug::CarregaLFMovimento(codigo, "IMP");
        return f;
    }
    db::Query& q() { return dm->quLFMov; }
    // Reads the current record of the dataset, with edits not yet saved, so it can differ from
    // what scalar() finds in the table. A null compares equal to "" here; tests that must tell the
    // two apart ask isNull().
    QString campo(const char* nome) { return q().fieldByName(nome).asString(); }

    // Document 123 of series 1, an entry of supplier 00001 with the rest a person would type.
    int linha(const char* cfop = "01999", const char* movimento = "E", const char* emitente = "00001",
              const char* tipo = "IMP")
    {
        LinhaLivro l;
        l.numero = "123";
        l.serie = "1";
        l.filial = "02";
        l.emitente = emitente;
        l.operacao = "501";
        l.cfop = cfop;
        l.movimento = movimento;
        l.tipo = QString(tipo);
        l.valor = Currency(1000);
        // The two dates differ so that a mix-up shows. Payables count from the document date:
        // 10/03 plus 30 days is 09/04, while the movement date would give 11/04.
        l.data = QDate(2024, 3, 10);
        l.dataMovimento = QDate(2024, 3, 12);
        const int codigo = fx->linhaLivro(l);
        // These columns get values that are easy to tell apart, such as number '123' against A_NF
        // '125', so that the F7 test can see which column each copied value came from.
        dm->Database1.execute("update ALFM2001 set ESTADO = 'SC', CODIGO_CONTABIL = 1234, SAUX3 = 'Mensagem da nota', "
                              "A_NF = '125', ESPECIE = 'NF', FMMODELO = '55' where CODIGO = :c",
                              {{"c", codigo}});
        dm->IBTransaction1().commitRetaining();
        return codigo;
    }
    // Makes a due-date table of `vezes` instalments, the first after 30 days and the others 30
    // days apart. With 3 instalments the titles fall due after 30, 60 and 90 days.
    void tabela(const char* codigo, int vezes)
    {
        dm->Database1.execute("insert into AFVT0101 (CODIGO, DESCRICAO, QUANTAS_VEZES, DIA__INICIAL, DIA_VARIAVEIL) "
                              "values (:c, 'Tabela', :q, '30', '30')",
                              {{"c", codigo}, {"q", vezes}});
        dm->IBTransaction1().commitRetaining();
    }
    // Each row's columns joined by "|": dates "dd/MM/yyyy", amounts "#,##0.00", nulls empty.
    QStringList linhasDe(const char* sql)
    {
        db::Statement s(dm->Database1, sql);
        s.execute();
        QStringList out;
        while (s.fetch()) {
            QStringList l;
            for (int i = 0; i < s.columnCount(); ++i) {
                const db::Value v = s.value(i);
                // The null test comes first so that a null date or amount gives an empty part and
                // the number of "|" stays the same in every row. A scaled 333.33 comes out as
                // "333,33", with the Brazilian decimal comma.
                l << (v.isNull()                           ? QString()
                      : v.kind() == db::Value::Kind::Date  ? v.asDate().toString("dd/MM/yyyy")
                      : v.kind() == db::Value::Kind::Scaled ? ptbr::formatNumber(v.asScaled(), "#,##0.00")
                                                            : v.asString());
            }
            out << l.join('|');
        }
        return out;
    }
    QStringList pagar()
    {
        // The column order here is the order of the parts in the expected strings, and sorting by
        // sequence makes the whole list comparable in one check. Adding a column means changing
        // the strings in the payables test too.
        return linhasDe("select CODIGO_FORNECEDOR, NUMERO_DOCUMENTO, SEQUENCIA_DOCUMENTO, PGLOCAL, SERIE_DCTO, "
                        "DATA_VCTO, VALOR_DCTO, OBSERVACAO from ACPC6001 order by SEQUENCIA_DOCUMENTO");
    }
    QStringList receber()
    {
        // Receivables are read without a series or an observation, so a row has six parts where a
        // payable has eight.
        return linhasDe("select CODIGO_CLIENTE, NUMERO_DOCUMENTO, SEQUENCIA, CODIGO_FILIAL, DATA_VENCIMENTO, "
                        "VALOR_DOCUMENTO from ACRC5001 order by SEQUENCIA");
    }
    // Through the window, as the keyboard delivers keys.
    void tecla(TfmLFMovimento& f, Qt::Key k) { QTest::keyClick(f.windowHandle(), k); }
    // Space on a button, as a user who tabbed to it presses it.
    static void aperta(QWidget* botao)
    {
        // Taking the focus first makes the field being typed in lose it, as it would for a user.
        // QAbstractButton::click() would leave the focus where it was, and what the field does on
        // exit would not be exercised.
        botao->setFocus();
        QTest::keyClick(botao, Qt::Key_Space);
    }
    // A choice of a list, as the keyboard and the mouse deliver it.
    static void escolhe(QComboBox* lista, const QString& texto)
    {
        // A text missing from the list gives -1, and the ASSERT then leaves this helper before the
        // index is used. It does not stop the calling test, which goes on with the failure
        // recorded.
        const int i = lista->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        lista->setCurrentIndex(i);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user. It is emitted by hand so that code listening for a user's choice runs.
        emit lista->activated(i);
    }
    // March's SINTEGRA file without its optional records: of each record `tipo`
    // (50 or 70), its document number and its field from `de` (from 0).
    static std::map<QString, QString> arquivoDeMarco(const char* tipo, int de, int largura)
    {
        fiscal_books::OpcoesSintegra opcoes;
        opcoes.inicio = QDate(2024, 3, 1);
        opcoes.fim = QDate(2024, 3, 31);
        // With the optional records off, the file needs no line items or stock data for these
        // checks.
        opcoes.registros54e75 = opcoes.registros74 = opcoes.registroPE = false;
        std::map<QString, QString> campos;
        // The key is the six characters from position 45, the document number, so numbers must be
        // six digits long to be found again. Two records with the same number would leave one
        // entry, which is why the callers give every document its own number.
        for (const QString& l : fiscal_books::MontaArquivoSintegra(opcoes).linhas)
            if (l.startsWith(QLatin1String(tipo)))
                campos[l.mid(45, 6)] = l.mid(de, largura);
        return campos;
    }
    // F2 and a supplier's entry of March typed field by field, but its model.
    void digitaEntrada(TfmLFMovimento& f, const QString& numero, const QString& cfop = "01999")
    {
        // The window is activated again on each call because a dialog shown for the previous line
        // may have taken the activation, and F2 is sent through the window.
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        tecla(f, Qt::Key_F2);
        // Without an insert under way the typing below would change the line already shown, so the
        // helper stops here.
        ASSERT_EQ(q().state(), db::DataSetState::Insert);
        // The CFOP goes first because it decides whether the emitter typed next is looked up among
        // suppliers or clients.
        digita(f.dbedCFOP, cfop);
        digita(f.dbedEmitente, "00001");
        digita(f.dbedEspecie, "NF");
        digita(f.dbedSerie, "1");
        digita(f.dbedNumero, numero);
        digita(f.dbedDataMovimento, "12/03/2024");
        digita(f.dbedDataDocumento, "10/03/2024");
        digita(f.dbedValorContabil, "100,00");
        escolhe(f.dbcbEstado, "SC");
    }
};

// The setting is stored before the window opens, and every case ends by closing the window, so
// each mode is seen by a window built under it.
TEST_F(LFMovimentoTest, InModeSTheKeyFieldsOfASavedLineAreClosedAndANewLineOpensThem)
{
    const int codigo = linha();
    struct Caso {
        const char* modo;
        bool abertosNaLinha;
    };
    // Only "S" closes the key fields on a saved line. An empty setting and "O" leave them open, so
    // a test for "not empty" in the window would fail here.
    for (const Caso& c : {Caso{"S", false}, Caso{"", true}, Caso{"O", true}}) {
        SCOPED_TRACE(c.modo);
        dm->GravarConfigEmpresa("LFOPERACAOITEM", c.modo);
        TfmLFMovimento& f = janelaNaLinha(codigo);
        const std::vector<QWidget*> chaves{f.dbedFilial, f.dbedOperacao, f.dblcOperacao, f.sbPesqOp,
                                           f.dbedEmitente, f.dbedSerie, f.dbedNumero, f.dbedANf};
        for (QWidget* w : chaves)
            EXPECT_EQ(w->isEnabled(), c.abertosNaLinha) << w->objectName().toStdString();
        // The operation of the item is not one of the key fields: it stays open on a saved line in
        // all three modes, "S" included.
        EXPECT_TRUE(f.dbedOperacaoItem->isEnabled());
        tecla(f, Qt::Key_F2);
        ASSERT_EQ(q().state(), db::DataSetState::Insert);
        for (QWidget* w : chaves)
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        // Cancelling goes back to the saved line, so the fields opened for the insert have to
        // close again in mode "S" and not stay as F2 left them.
        f.bbCancelar->click();
        for (QWidget* w : chaves)
            EXPECT_EQ(w->isEnabled(), c.abertosNaLinha) << w->objectName().toStdString();
        f.Close();
        // A deferred deletion is not carried out by an ordinary processEvents() at this level.
        // Sending the DeferredDelete events destroys the closed window now, so that the next case
        // does not meet it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(LFMovimentoTest, F7CopiesTheDocumentForAFurtherCfopAndLeavingTheOperationGoesToTheCfop)
{
    const int codigo = linha();
    TfmLFMovimento& f = janelaNaLinha(codigo);
    tecla(f, Qt::Key_F7);
    ASSERT_EQ(q().state(), db::DataSetState::Insert);
    // The copy carries a code of its own as soon as it is inserted, before any save, so it cannot
    // overwrite the line it was copied from.
    EXPECT_NE(q().fieldByName("CODIGO").asInteger(), codigo);
    // The values are compared as text, so the numeric account 1234 is expected as "1234". The
    // dates are checked apart, as dates.
    const std::pair<const char*, const char*> copiados[] = {
        {"NUMERO_DOCUMENTO", "123"}, {"SERIE", "1"},          {"FILIAL", "02"},
        {"TIPO_MOVIMENTO_ESC", "E"}, {"ESTADO", "SC"},        {"CODIGO_CONTABIL", "1234"},
        {"SAUX3", "Mensagem da nota"}, {"A_NF", "125"},       {"FMMODELO", "55"},
    };
    for (const auto& [nome, valor] : copiados)
        EXPECT_EQ(campo(nome), valor) << nome;
    EXPECT_EQ(q().fieldByName("DATA_DOC_FIS").asDate(), QDate(2024, 3, 10));
    EXPECT_EQ(q().fieldByName("DATA_MOV_ENT").asDate(), QDate(2024, 3, 12));
    // The copy leaves the CFOP blank, being what the further line is made for, and the emitter
    // with it. isNull() is asked because campo() would not tell a null from an empty text.
    EXPECT_TRUE(q().fieldByName("CODIGO_FISCAL").isNull());
    EXPECT_TRUE(q().fieldByName("EMITENTE").isNull());
    EXPECT_EQ(QApplication::focusWidget(), f.dbedOperacao);
    // proximoCFOP() is the state that F7 switches on. While it holds, leaving the operation goes
    // to the CFOP; once it is off, the same step goes to the emitter. The two digita() calls on
    // dbedOperacao below check one path each.
    EXPECT_TRUE(f.proximoCFOP());
    digita(f.dbedOperacao, "12");
    EXPECT_EQ(campo("OPERACAO"), "00012");
    EXPECT_EQ(QApplication::focusWidget(), f.dbedCFOP);
    // Leaving the CFOP ends the jump: the next operation goes to the emitter.
    digita(f.dbedCFOP, "05999");
    EXPECT_FALSE(f.proximoCFOP());
    digita(f.dbedOperacao, "13");
    EXPECT_EQ(QApplication::focusWidget(), f.dbedEmitente);
    // A state already shown sends the emitter to the species; an entry's number to the movement date.
    digita(f.dbedEmitente, "00001");
    EXPECT_EQ(QApplication::focusWidget(), f.dbedEspecie);
    digita(f.dbedNumero, "124");
    EXPECT_EQ(QApplication::focusWidget(), f.dbedDataMovimento);
    // F6 starts a line with the header blank.
    f.bbCancelar->click();
    tecla(f, Qt::Key_F6);
    for (const char* c : {"DATA_MOV_ENT", "DATA_DOC_FIS", "ESTADO", "CODIGO_FISCAL", "SERIE", "OPERACAO", "EMITENTE"})
        EXPECT_TRUE(q().fieldByName(c).isNull()) << c;
    EXPECT_EQ(QApplication::focusWidget(), f.dbedOperacao);
}

TEST_F(LFMovimentoTest, TypedOperationAndMessageCodesTakeTheirWidthAndBadTextStaysAsTyped)
{
    TfmLFMovimento& f = janela();
    struct Caso {
        // A pointer to member lets the table name the edit before any window is involved;
        // f.*c.edit picks the widget when the case runs.
        ui::DbEdit* TfmLFMovimento::*edit;
        const char* campo;
        const char* digitado;
        const char* guardado;
    };
    // An operation is five characters wide and a message code three, so "12" becomes "00012" and
    // "7" becomes "007". Text that is not a number is stored untouched instead of being padded or
    // dropped.
    const Caso casos[] = {
        {&TfmLFMovimento::dbedOperacao, "OPERACAO", "12", "00012"},
        {&TfmLFMovimento::dbedOperacao, "OPERACAO", "1a", "1a"},
        {&TfmLFMovimento::dbedMensagem, "CODIGO_MSG", "7", "007"},
        {&TfmLFMovimento::dbedMensagem, "CODIGO_MSG", "x", "x"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        // Each case types into a new line and cancels it. The new line matters for the operation,
        // which is widened there but not on a saved line, as the end of the test shows.
        f.bbNovo->click();
        digita(f.*c.edit, c.digitado);
        EXPECT_EQ(campo(c.campo), c.guardado);
        f.bbCancelar->click();
    }
    // A saved line being edited: the message code is still widened, the operation is not.
    const int codigo = linha();
    ug::CarregaLFMovimento(codigo, "IMP");
    digita(f.dbedMensagem, "9");
    EXPECT_EQ(campo("CODIGO_MSG"), "009");
    // On a saved line "77" stays "77" where a new line would hold "00077". The message code typed
    // just before does not make this difference.
    digita(f.dbedOperacao, "77");
    EXPECT_EQ(campo("OPERACAO"), "77");
    f.bbCancelar->click();
}

TEST_F(LFMovimentoTest, TheEmitterListFollowsTheCfopUnlessTheClientListIsOff)
{
    const int entrada = linha("01999", "E", "00001");
    const int saida = linha("05999", "S", "00002");
    struct Caso {
        const char* listaClientes;
        int codigo;
        bool cliente, fornecedor, nome;
    };
    // With "S" the CFOP picks one of the two lists. With "N" both lists are hidden whatever the
    // CFOP, and a plain text shows the emitter's name.
    const Caso casos[] = {
        {"S", saida, true, false, false},
        {"S", entrada, false, true, false},
        {"N", saida, false, false, true},
        {"N", entrada, false, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.listaClientes) + (c.codigo == saida ? " saída" : " entrada"));
        dm->GravarConfigEmpresa("LISTA_CLIENTES", c.listaClientes);
        TfmLFMovimento& f = janelaNaLinha(c.codigo);
        // isVisibleTo(&f) tells whether the widget would be seen with the window shown, so the
        // answer does not depend on the window being exposed on the screen at that moment.
        EXPECT_EQ(f.dblcCliente->isVisibleTo(&f), c.cliente);
        EXPECT_EQ(f.dblcFornecedor->isVisibleTo(&f), c.fornecedor);
        // dbtxCliente exists only when the client list is off and is null otherwise. Any code that
        // uses it has to test it first, as the branch below does.
        EXPECT_EQ(f.dbtxCliente != nullptr, c.nome);
        if (f.dbtxCliente) {
            EXPECT_TRUE(f.dbtxCliente->isVisibleTo(&f));
            EXPECT_EQ(f.dbtxCliente->text(), c.codigo == saida ? "Cliente Dois" : "Fornecedor Um");
            // With the list off, the name must be found without opening the client query.
            EXPECT_FALSE(dm->quCliente.isActive());
        } else {
            EXPECT_EQ((c.cliente ? f.dblcCliente : f.dblcFornecedor)->currentText(),
                      c.codigo == saida ? "Cliente Dois" : "Fornecedor Um");
        }
        f.Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(LFMovimentoTest, TheEmitterAccountFreightNatureAndCounterShowAsTheLineAndSettingsSay)
{
    const int codigo = linha();
    TfmLFMovimento& f = janelaNaLinha(codigo);
    // Both start hidden: the account because CONTA_EMITENTE has not been set to "1", the nature of
    // the freight because the line's species is "NF" and not "CTR".
    EXPECT_FALSE(f.dbtxContaEmitente->isVisibleTo(&f));
    EXPECT_FALSE(f.dbcbNaturezaFrete->isVisibleTo(&f));
    EXPECT_EQ(f.stTeclas->panelText(TfmLFMovimento::PainelContador), "1 Lançamento(s) Inserido(s)");
    // Every key panel shows its whole text ("F3 - Pesquisa Lançamentos").
    for (int i = 0; i < f.stTeclas->panelCount(); ++i)
        EXPECT_TRUE(test::panelFits(*f.stTeclas, i)) << i;
    f.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The account row is looked for in a second window, opened after the setting is stored. The
    // first one was closed and destroyed above.
    dm->GravarConfigEmpresa("CONTA_EMITENTE", "1");
    dm->Database1.execute("update AUGC0501 set FCTACTB = '2101' where FCOD = '00001'");
    dm->IBTransaction1().commitRetaining();
    TfmLFMovimento& g = janelaNaLinha(codigo);
    EXPECT_TRUE(g.dbtxContaEmitente->isVisibleTo(&g));
    EXPECT_EQ(g.dbtxContaEmitente->text(), "2101");
    q().edit();
    // The freight nature list follows the species while the line is still being edited. It appears
    // on "CTR" and hides again on "NF", with no save in between.
    q().fieldByName("ESPECIE").setValue("CTR");
    EXPECT_TRUE(g.dbcbNaturezaFrete->isVisibleTo(&g));
    g.dbcbNaturezaFrete->setCurrentIndex(2);
    // As in escolhe(), the signal is sent by hand because setting the index does not emit it. The
    // third entry is stored as "2" here, and the third movement type below as "C".
    emit g.dbcbNaturezaFrete->activated(2);
    EXPECT_EQ(campo("FMINDNATFRT"), "2");
    g.dbcbTipoMovimento->setCurrentIndex(2);
    emit g.dbcbTipoMovimento->activated(2);
    EXPECT_EQ(campo("TIPO_MOVIMENTO_ESC"), "C");
    q().fieldByName("ESPECIE").setValue("NF");
    EXPECT_FALSE(g.dbcbNaturezaFrete->isVisibleTo(&g));
    g.bbCancelar->click();
}

TEST_F(LFMovimentoTest, F3LoadsTheChosenLineByItsOwnCodeInModeOAndRefusesAnIssLine)
{
    dm->GravarConfigEmpresa("LFOPERACAOITEM", "O");
    const int primeira = linha();
    // A converted line whose document code is the other line's own code.
    const int convertida = linha("05999", "S", "00002");
    // The search must load by CODIGO. If it used the document code FMNFCODIGO, it would land on
    // the first line, whose own code was put there. The number changes to '000456' so that the
    // search finds this line alone.
    dm->Database1.execute("update ALFM2001 set FMNFCODIGO = :d, NUMERO_DOCUMENTO = '000456' where CODIGO = :c",
                          {{"d", primeira}, {"c", convertida}});
    const int iss = linha("05999", "S", "00002", "ISS");
    dm->Database1.execute("update ALFM2001 set NUMERO_DOCUMENTO = '000789' where CODIGO = :c", {{"c", iss}});
    dm->IBTransaction1().commitRetaining();
    TfmLFMovimento& f = janela();
    // Returns the handler that plays the user in the search dialog: it sets the tax or service
    // option, searches by number and double-clicks the row. The pointer it keeps is to a string
    // literal, so it is still good when the dialog opens later.
    auto escolheDocumento = [](const char* numero, bool servicos = false) {
        return [numero, servicos](ui::Form& form) {
            auto& p = static_cast<TfmPesquisaLFMovimento&>(form);
            p.rgImpostos->setItemIndex(servicos ? 1 : 0);
            p.edDocumento->setText(numero);
            p.Pesquisar();
            // The double-click takes the current row, so the search has to have found exactly one
            // before it is meaningful.
            ASSERT_EQ(p.quConsulta.recordCount(), 1) << numero;
            p.dbgdMovimento->OnDblClick();
        };
    };
    driver.expectForm("fmPesquisaLFMovimento", escolheDocumento("000456"));
    tecla(f, Qt::Key_F3);
    EXPECT_EQ(q().fieldByName("CODIGO").asInteger(), convertida);

    driver.expectForm("fmPesquisaLFMovimento", escolheDocumento("000789", true));
    driver.expectWarning("Lançamento refere-se à imposto de serviço");
    f.sbPesquisa->click();
    // The refused service line must not replace the one being shown: the window still stands on
    // the converted line.
    EXPECT_EQ(q().fieldByName("CODIGO").asInteger(), convertida);

    // A typed change is saved before the search opens.
    q().edit();
    q().fieldByName("ESPECIE").setValue("NFE");
    // The dialog is cancelled, so nothing it does can account for the save. "NFE" is then read
    // from the table and not from the dataset, which would show it even unsaved.
    driver.expectForm("fmPesquisaLFMovimento", [](ui::Form&) {}, ui::ModalResult::Cancel);
    tecla(f, Qt::Key_F3);
    EXPECT_EQ(scalar("select ESPECIE from ALFM2001 where CODIGO = :c", {{"c", convertida}}).asString(), "NFE");
}

TEST_F(LFMovimentoTest, ACancelledLineOrOneWithTitlesMakesNone)
{
    // The due-date table exists here, so the lack of new titles below cannot come from having no
    // table to choose.
    tabela("T3", 3);
    const int cancelada = linha("01999", "C");
    TfmLFMovimento& f = janelaNaLinha(cancelada);
    driver.expectWarning("Documento está cancelado!");
    f.bbTitulos->click();
    driver.verify();

    // Titles already made: shown, payable or receivable by the movement, and none made.
    dm->Database1.execute("insert into ACPC6001 (PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, SEQUENCIA_DOCUMENTO, "
                          "SERIE_DCTO, VALOR_DCTO, DATA_VCTO) values ('02', '123', '00001', '01', '1', 1000, '2024-04-09')");
    dm->Database1.execute("insert into ACRC5001 (CODIGO_FILIAL, NUMERO_DOCUMENTO, CODIGO_CLIENTE, SEQUENCIA, "
                          "VALOR_DOCUMENTO, DATA_VENCIMENTO) values ('02', '123', '00002', 1, 1000, '2024-04-11')");
    const struct Caso {
        const char* cfop;
        const char* movimento;
        const char* emitente;
        const char* legenda;
        const char* parcela;
    } casos[] = {
        {"01999", "E", "00001", "Parcelas a Pagar", "01|09/04/2024|1.000,00"},
        {"05999", "S", "00002", "Parcelas a Receber", "01|11/04/2024|1.000,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.movimento);
        const int codigo = linha(c.cfop, c.movimento, c.emitente);
        // The filled CRCODIGO marks the line as having its titles, which makes the same button
        // show them instead of making them. No due-date table is asked for in this case, and none
        // is scripted.
        dm->Database1.execute("update ALFM2001 set CRCODIGO = '123' where CODIGO = :c", {{"c", codigo}});
        dm->IBTransaction1().commitRetaining();
        ug::CarregaLFMovimento(codigo, "IMP");
        driver.expectForm("fmReceberMostraParcelamento", [&](ui::Form& form) {
            auto& p = static_cast<ug::TfmReceberMostraParcelamento&>(form);
            EXPECT_EQ(p.caption(), c.legenda);
            auto* m = p.dbgdParcelas->model();
            // The single row is checked before its cells are read. Its sequence is expected as
            // "01" for the receivable too, although that table was given the number 1.
            ASSERT_EQ(m->rowCount(), 1);
            EXPECT_EQ(m->index(0, 0).data().toString() + '|' + m->index(0, 1).data().toString() + '|'
                          + m->index(0, 2).data().toString(),
                      c.parcela);
        });
        f.bbTitulos->click();
        driver.verify();
    }
    // Still one title in each table: showing them added none.
    EXPECT_EQ(pagar().size(), 1);
    EXPECT_EQ(receber().size(), 1);
    EXPECT_FALSE(dm->quParcelas.isActive());
}

TEST_F(LFMovimentoTest, AnEntryLineMakesPayablesAndAnExitLineReceivablesMarkedWithItsNumber)
{
    tabela("T3", 3);
    const int entrada = linha();
    TfmLFMovimento& f = janelaNaLinha(entrada);
    driver.expectForm("fmPesquisaGeral", escolheNaPesquisa("T3", "Pesquisa de Tabela de Vencimento"));
    driver.expectWarning("Operação efetuada com sucesso!");
    f.bbTitulos->click();
    const QString h = "|Gerado pelo Livro Fiscal";
    // 1000 in three parts is 333.33 each with 0.01 left over, and the last title takes it as
    // 333,34, so the sum stays 1000. The dates are 30, 60 and 90 days after 10/03/2024.
    EXPECT_EQ(pagar(), (QStringList{"00001|123|01|02|1|09/04/2024|333,33" + h, "00001|123|02|02|1|09/05/2024|333,33" + h,
                                    "00001|123|03|02|1|08/06/2024|333,34" + h}));
    EXPECT_EQ(campo("CRCODIGO"), "123");
    // A second connection cannot see uncommitted rows. Finding the mark and the three titles
    // through it proves that they were committed together with the operation, not just present in
    // the window's transaction.
    db::Connection outra(params);
    outra.open();
    EXPECT_EQ(outra.scalar("select CRCODIGO from ALFM2001 where CODIGO = :c", {{"c", entrada}}).asString(), "123");
    EXPECT_EQ(outra.scalar("select count(*) from ACPC6001").asInt(), 3);

    // An exit line: receivables of the client, issued today.
    const int saida = linha("05999", "S", "00002");
    ug::CarregaLFMovimento(saida, "IMP");
    driver.expectForm("fmPesquisaGeral", escolheNaPesquisa("T3"));
    driver.expectWarning("Operação efetuada com sucesso!");
    f.bbTitulos->click();
    const QDate hoje = QDate::currentDate();
    // Receivables count from today and not from the line's date, so the expected dates are
    // computed. The sequence has no leading zero here, while the payables write "01".
    auto r = [&](int n, int dias, const char* valor) {
        return QString("00002|123|%1|02|%2|%3").arg(n).arg(hoje.addDays(dias).toString("dd/MM/yyyy"), valor);
    };
    EXPECT_EQ(receber(), (QStringList{r(1, 30, "333,33"), r(2, 60, "333,33"), r(3, 90, "333,34")}));
    EXPECT_EQ(campo("CRCODIGO"), "123");
    EXPECT_EQ(outra.scalar("select count(*) from ACRC5001").asInt(), 3);

    // No table chosen: nothing, without a word.
    const int outraEntrada = linha();
    ug::CarregaLFMovimento(outraEntrada, "IMP");
    driver.expectForm("fmPesquisaGeral", [](ui::Form&) {}, ui::ModalResult::Cancel);
    f.bbTitulos->click();
    EXPECT_EQ(pagar().size(), 3);
    EXPECT_EQ(campo("CRCODIGO"), "");
}

TEST_F(LFMovimentoTest, APostThatFailsLeavesNoTitlesAndASaveThatFailsSaysWhy)
{
    tabela("T1", 2);
    const int codigo = linha();
    dm->Database1.execute("create exception E_LF_TESTE 'linha bloqueada'");
    // The trigger fails any update that leaves CRCODIGO filled, so the titles fail at the post
    // that marks the line. ESPECIE 'XX' sets off the same failure for an ordinary save in the
    // second half of the test.
    dm->Database1.execute("create trigger T_LF_TESTE for ALFM2001 before update as begin "
                          "if (new.CRCODIGO is not null or new.ESPECIE = 'XX') then exception E_LF_TESTE; end");
    // In Firebird a new exception or trigger takes effect when its transaction commits, so this
    // has to come before the window works on the line.
    dm->IBTransaction1().commitRetaining();
    TfmLFMovimento& f = janelaNaLinha(codigo);
    driver.expectForm("fmPesquisaGeral", escolheNaPesquisa("T1"));
    driver.expectError("linha bloqueada");
    f.bbTitulos->click();
    EXPECT_EQ(pagar(), QStringList{});
    f.bbCancelar->click();
    // The commit is part of the check. Titles left pending in the transaction would be made
    // permanent by it and counted by the second connection, so the zero below shows that the
    // failure had undone them.
    dm->IBTransaction1().commitRetaining();
    db::Connection outra(params);
    outra.open();
    EXPECT_EQ(outra.scalar("select count(*) from ACPC6001").asInt(), 0);
    EXPECT_EQ(outra.scalar("select coalesce(CRCODIGO, '') from ALFM2001 where CODIGO = :c", {{"c", codigo}}).asString(), "");

    q().edit();
    q().fieldByName("ESPECIE").setValue("XX");
    // The expected message stops at the colon because the database's own reason follows it. That
    // reason is looked for two lines further on, in the text of the last dialog seen.
    driver.expectError("Ocorreu um erro na gravação do registro. Verifique as atualizações de tabelas pendentes do "
                       "livro fiscal: ");
    f.bbSalvar->click();
    EXPECT_EQ(driver.seen().back().shown.text.contains("linha bloqueada"), true);
    // After a refused save the line is still in edit, so the user keeps what was typed and can
    // correct it or cancel.
    EXPECT_EQ(q().state(), db::DataSetState::Edit);
    f.bbCancelar->click();
}

TEST_F(LFMovimentoTest, TheSearchesFillTheirFieldsPuttingABrowsingLineIntoEdit)
{
    // Each search needs a row that its filter finds, so the message, the history and the operation
    // are created here. The CFOP and the client come from SetUp.
    dm->Database1.execute("insert into ALFC2601 (CODIGO, DESCRICAO, MENSAGEM_1) values ('042', 'Isenção', 'Isento conf. RICMS')");
    dm->Database1.execute("insert into ACBC16HC (HCCODIGO, HCDESCRICAO, HCTIPO) values (9977, 'Quimera de mercadorias', 'D')");
    fx->operacao({.codigo = "00777", .cfop = "05999"});
    dm->IBTransaction1().commitRetaining();
    const int codigo = linha();
    TfmLFMovimento& f = janelaNaLinha(codigo);
    struct Caso {
        std::function<void()> abre;
        const char* filtro;
        const char* campo;
        const char* valor;
    };
    // The order matters. The first case turns the line's CFOP into the exit 05999 and saves it,
    // and the last one relies on that to search among clients.
    const Caso casos[] = {
        {[&] { tecla(f, Qt::Key_F4); }, "05999", "CODIGO_FISCAL", "05999"},
        {[&] { f.sbPesqOp->click(); }, "00777", "OPERACAO", "00777"},
        {[&] { f.sbPesqOpItem->click(); }, "00777", "OFCODIGOITEM", "00777"},
        {[&] { f.sbMsg->click(); }, "042", "CODIGO_MSG", "042"},
        {[&] { f.sbHistorico->click(); }, "Quimera", "HCCODIGO", "9977"},
        {[&] { f.sbPesqCliFor->click(); }, "00002", "EMITENTE", "00002"},  // the CFOP is an exit by now: clients
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        // Every search has to start from a browsing line, since what is tested is that the search
        // itself puts it into edit. The save at the end of each case restores this state for the
        // next one.
        ASSERT_EQ(q().state(), db::DataSetState::Browse);
        driver.expectForm("fmPesquisaGeral", escolheNaPesquisa(c.filtro));
        c.abre();
        EXPECT_EQ(q().state(), db::DataSetState::Edit);
        EXPECT_EQ(campo(c.campo), c.valor);
        f.bbSalvar->click();
    }
    // Back to an entry CFOP, the emitter search lists suppliers.
    q().edit();
    q().fieldByName("CODIGO_FISCAL").setValue("01999");
    driver.expectForm("fmPesquisaGeral", escolheNaPesquisa("00001", "Pesquisa de Fornecedores"));
    f.sbPesqCliFor->click();
    EXPECT_EQ(campo("EMITENTE"), "00001");
    f.bbCancelar->click();
    // The account search: a cancelled one leaves the line browsing, a chosen account goes to the line.
    driver.expectForm("fmPesquisaCtbConta", [](ui::Form&) {}, ui::ModalResult::Cancel);
    f.sbContaContabil->click();
    // Cancelling must not leave the line in edit, or the window would hold a change that nobody
    // made.
    EXPECT_EQ(q().state(), db::DataSetState::Browse);
    EXPECT_EQ(campo("CODIGO_CONTABIL"), "1234");
    driver.expectForm("fmPesquisaCtbConta", [](ui::Form& form) {
        auto& p = static_cast<ledger::TfmPesquisaCtbConta&>(form);
        p.rgOnde->setItemIndex(1);
        // The handler searches and leaves the row found to be taken when the dialog closes. One
        // result is required so that there is no doubt which account that is.
        EXPECT_EQ(p.Pesquisar("12", "", "", "", ""), "Registros Encontrados: 1");
    });
    f.sbContaContabil->click();
    EXPECT_EQ(q().state(), db::DataSetState::Edit);
    EXPECT_EQ(campo("CODIGO_CONTABIL"), "12");
    f.bbSalvar->click();
    EXPECT_EQ(scalar("select CODIGO_CONTABIL from ALFM2001 where CODIGO = :c", {{"c", codigo}}).asString(), "12");
}

TEST_F(LFMovimentoTest, WithTheIssqnWindowOpenTheLineShownAndItsListsComeBack)
{
    const int codigo = linha();
    // The ISSQN window needs a line of its own with supplier 00001, so that its supplier list has
    // a name to show when it opens.
    LinhaLivro iss;
    iss.numero = "555";
    iss.emitente = "00001";
    iss.movimento = "E";
    iss.tipo = "ISS";
    iss.valor = Currency(100);
    iss.data = QDate(2024, 3, 10);
    iss.filial = "01";
    iss.operacao = "01";
    fx->linhaLivro(iss);
    dm->IBTransaction1().commitRetaining();
    TfmLFMovimento& f = janelaNaLinha(codigo);
    // A number typed and not saved when the user turns to the ISSQN window.
    q().edit();
    q().fieldByName("NUMERO_DOCUMENTO").setValue("000777");
    ShowJanelaCtb("fmLFCadastroISS");
    ASSERT_TRUE(fmLfMovIss1);
    QApplication::setActiveWindow(fmLfMovIss1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(fmLfMovIss1.get()));
    // Lets the events posted by the change of window run before the lists are checked. The
    // supplier list is shared: one window closes it and the other opens it.
    QApplication::processEvents();
    EXPECT_TRUE(dm->quFornecedor.isActive());
    EXPECT_EQ(fmLfMovIss1->dblcFornecedor->currentText(), "Fornecedor Um");
    // Back and forth: the book window closes the supplier list as it loses focus, the ISSQN window reopens it.
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QApplication::setActiveWindow(fmLfMovIss1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(fmLfMovIss1.get()));
    QApplication::processEvents();
    EXPECT_TRUE(dm->quFornecedor.isActive());
    EXPECT_EQ(fmLfMovIss1->dblcFornecedor->currentText(), "Fornecedor Um");
    // Closing the ISSQN window closes the shared line dataset; the book window shows its line again.
    fmLfMovIss1->Close();
    QApplication::processEvents();
    EXPECT_FALSE(fmLfMovIss1);
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // An ASSERT, because the lines below read fields, which makes no sense on a closed dataset.
    ASSERT_TRUE(q().isActive());
    EXPECT_EQ(q().state(), db::DataSetState::Browse);
    EXPECT_EQ(q().fieldByName("CODIGO").asInteger(), codigo);
    EXPECT_EQ(campo("NUMERO_DOCUMENTO"), "000777");
    EXPECT_EQ(f.dblcFornecedor->currentText(), "Fornecedor Um");
    // The number typed before the switch was never saved by hand, yet it is in the table. Checking
    // the table as well as the window shows that the round trip saved it and did not merely keep
    // it on the screen.
    EXPECT_EQ(scalar("select NUMERO_DOCUMENTO from ALFM2001 where CODIGO = :c", {{"c", codigo}}).asString(), "000777");
}

TEST_F(LFMovimentoTest, TheLabelsRunTheRegisterCommandsAndTheImportSaysItIsNotOffered)
{
    QStringList pedidos;
    // The main window is what normally opens the registers. Here a recorder takes its place and
    // notes the names asked for, so the labels can be tested without opening any register.
    ug::DefinirCadastroPrincipal([&](const QString& cadastro) { pedidos << cadastro; });
    TfmLFMovimento& f = janela();
    f.lbCFOP->OnClick();
    f.lbOperacao->OnClick();
    f.lbMensagem->OnClick();
    f.lbHistorico->OnClick();
    // The emitter may be a client or a supplier, so its label asks first, and the answer decides
    // which register is requested.
    for (const char* resposta : {"Cliente", "Fornecedor"}) {
        driver.expectQuestion("Deseja cadastrar cliente ou fornecedor?", resposta);
        f.lbEmitente->OnClick();
    }
    EXPECT_EQ(pedidos, (QStringList{"CFOP", "Operacoes", "Mensagens", "Historicos", "Clientes", "Fornecedores"}));
    driver.expectWarning("Importação de movimento do livro fiscal por arquivo texto não disponível.");
    f.bbImportar->click();
    f.bbImprimir->click();  // nothing
}

TEST_F(LFMovimentoTest, TheCaptionNamesTheCompanyAndTheListsLiveWhileTheWindowIsActive)
{
    dm->Database1.execute("insert into ALFC2601 (CODIGO, DESCRICAO, MENSAGEM_1) values ('001', 'Um', 'Primeira mensagem')");
    dm->Database1.execute("insert into ALFC2601 (CODIGO, DESCRICAO, MENSAGEM_1) values ('002', 'Dois', 'Segunda mensagem')");
    dm->IBTransaction1().commitRetaining();
    TfmLFMovimento& f = janela();
    EXPECT_EQ(f.caption(), "Plf10 - Manutenção de Movimento Fiscal - Empresa: " + dm->sEmpresaNome);
    // Guards the check above, which would also pass with a caption that ended in an empty company
    // name.
    EXPECT_FALSE(dm->sEmpresaNome.isEmpty());
    EXPECT_EQ(f.formStyle(), ui::FormStyle::StayOnTop);
    EXPECT_EQ(f.pcMovimento->activePage(), f.tsCadastro);
    QStringList paineis;
    for (int i = 0; i < f.stTeclas->panelCount(); ++i)
        paineis << f.stTeclas->panelText(i);
    // The counter reads 0 because no line was made in this test. The order is that of the panels
    // on the bar, and some texts carry a trailing space that belongs to them.
    EXPECT_EQ(paineis, (QStringList{"F2 - Novo ", "F3 - Pesquisa Lançamentos", "F4 - Pesquisa CFOP",
                                    "F5 - Itens do Lançamento", "F6 - Novo e Limpa", "0 Lançamento(s) Inserido(s)",
                                    "F7 - Nova CFOP"}));
    QStringList mensagens;
    for (int i = 0; i < f.dbcbMensagem->count(); ++i)
        mensagens << f.dbcbMensagem->itemText(i);
    EXPECT_EQ(mensagens, (QStringList{"Primeira mensagem", "Segunda mensagem"}));
    for (db::Query* l : {&dm->quOperacao, &dm->quFornecedor, &dm->quCliente, &frame::dmCtb->quLFOperacao})
        EXPECT_TRUE(l->isActive()) << l->name().toStdString();
    // The event is sent straight to the window, so the test does not need another window or a
    // window manager to take the activation away. The lists that were open a moment ago have to be
    // closed at once.
    QEvent sai(QEvent::WindowDeactivate);
    QApplication::sendEvent(&f, &sai);
    for (db::Query* l : {&dm->quOperacao, &dm->quFornecedor, &dm->quCliente, &frame::dmCtb->quLFOperacao})
        EXPECT_FALSE(l->isActive()) << l->name().toStdString();
}

TEST_F(LFMovimentoTest, TheKeyboardReachesEveryControlAndClosingSavesOrSaysWhyNot)
{
    dm->GravarConfigEmpresa("CONTA_EMITENTE", "1");
    const int codigo = linha("05999", "S", "00002");
    // The line is set up to bring out controls that are hidden by default: species 'CTR' shows the
    // freight nature list, which the tab walk must then reach. The history text is chosen for the
    // check of the ";" further down.
    dm->Database1.execute("update ALFM2001 set FMNFCODIGO = 1, ESPECIE = 'CTR', FMINDNATFRT = '1', FMFRETE = '0', "
                          "FMHISTORICO = 'NF 123; Cliente Dois' where CODIGO = :c",
                          {{"c", codigo}});
    dm->IBTransaction1().commitRetaining();
    TfmLFMovimento& f = janelaNaLinha(codigo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    const QStringList caminho = ctb::test::tabWalk(f);
    EXPECT_EQ(ctb::test::notReached(f, caminho), QStringList{});
    // The order is relative: each control must come after the ones before it, and others may stand
    // between them. The buttons checked afterwards may be anywhere on the path.
    const QStringList ordem{"dbedFilial", "dbedOperacaoItem", "sbPesqOpItem", "dbedOperacao", "sbPesqOp", "dblcOperacao",
                            "dbedCFOP", "sbPesqNat", "dblcCFOP", "dbedEmitente", "sbPesqCliFor", "dblcCliente",
                            "dbedContaContabil", "sbContaContabil", "dbedEspecie", "dbedSerie", "dbedNumero",
                            "sbPesquisa", "dbedANf", "dbedDataMovimento", "dbedDataDocumento", "dbcbTipoMovimento",
                            "dbedMensagem", "sbMsg", "dbcbMensagem", "dbedValorContabil", "dbcbEstado"};
    int antes = -1;
    for (const QString& nome : ordem) {
        // A control that is not on the path gives -1 and fails, since `antes` starts at -1 and
        // never goes below it.
        const int i = int(caminho.indexOf(nome));
        EXPECT_GT(i, antes) << nome.toStdString();
        // Keeping the highest position stops one misplaced control from spoiling the rest. If one
        // is found at 2 after another at 5, it fails alone and the next is still compared with 5.
        antes = std::max(antes, i);
    }
    for (const char* nome : {"bbItens", "bbTitulos", "bbImportar", "bbNovo", "bbSalvar", "bbCancelar", "bbExcluir",
                             "bbImprimir", "bbSair", "dbcbNaturezaFrete"})
        EXPECT_TRUE(caminho.contains(nome)) << nome;
    // Entering the history selects its ";".
    f.dbedHistorico->setFocus();
    // The selection may be made after the focus event has been handled, so it is waited for and
    // not read at once.
    ASSERT_TRUE(ctb::test::waitFor([&] { return f.dbedHistorico->hasSelectedText(); }));
    // In "NF 123; Cliente Dois" the ";" is the seventh character, which is position 6 counted from
    // 0.
    EXPECT_EQ(f.dbedHistorico->selectionStart(), 6);
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/book_entry_window.png"));

    // A line that cannot be saved keeps the window open and says why.
    q().edit();
    q().fieldByName("NUMERO_DOCUMENTO").clear();
    driver.expectWarning("Documento não informado.");
    f.bbSair->click();
    // fmLFMovimento becomes null when the window is destroyed, so a pointer that still holds means
    // the refusal kept the window alive.
    EXPECT_TRUE(fmLFMovimento);
    EXPECT_EQ(q().state(), db::DataSetState::Edit);
    // A typed line is saved on the way out, and the window lets go of its lists.
    q().fieldByName("NUMERO_DOCUMENTO").setValue("000999");
    f.bbSair->click();
    QApplication::processEvents();
    EXPECT_FALSE(fmLFMovimento);
    EXPECT_FALSE(dm->quLFMov.isActive());
    EXPECT_FALSE(dm->quCliente.isActive());
    EXPECT_EQ(scalar("select NUMERO_DOCUMENTO from ALFM2001 where CODIGO = :c", {{"c", codigo}}).asString(), "000999");
}

TEST_F(LFMovimentoTest, F5ChecksTheLineAndShowsItsItems)
{
    dm->GravarConfigEmpresa("LFOPERACAOITEM", "O");
    const int codigo = linha();
    TfmLFMovimento& f = janelaNaLinha(codigo);
    driver.expectForm("fmLFMovimentoItem", [](ui::Form& form) {
        EXPECT_EQ(form.caption(), "Digitação de Itens do Movimento Fiscal");
    });
    tecla(f, Qt::Key_F5);
    driver.verify();
    // A line without its emitter is refused before any dialog.
    tecla(f, Qt::Key_F6);
    driver.expectWarning("Cliente ou Fornecedor não informado.");
    f.bbItens->click();
    f.bbCancelar->click();
}

TEST_F(LFMovimentoTest, AMessageThatFailsToReadIsReportedAndTheTextsBeforeItStay)
{
    dm->Database1.execute("delete from ALFC2601");
    // The text read through an expression that fails on the row described "falha".
    dm->Database1.execute("alter table ALFC2601 alter column MENSAGEM_1 to MENSAGEM_1_TEXTO");
    // The stored column was renamed, and a computed one takes its old name, so the window's query
    // reads it unawares. Casting 'falha' to an integer fails when that row is fetched, not when
    // the query opens, which lets the row before it be read.
    dm->Database1.execute("alter table ALFC2601 add MENSAGEM_1 computed by "
                          "(case when DESCRICAO = 'falha' then cast(DESCRICAO as integer) else MENSAGEM_1_TEXTO end)");
    dm->IBTransaction1().commitRetaining();
    for (const char* c : {"001", "002", "003"})
        dm->Database1.execute("insert into ALFC2601 (CODIGO, DESCRICAO, MENSAGEM_1_TEXTO) values (:c, :d, :m)",
                              {{"c", c}, {"d", QString(c) == "002" ? "falha" : "ok"}, {"m", QString("Texto ") + c}});
    dm->IBTransaction1().commitRetaining();
    // Queued before janela() because the message list is filled while the window opens, and that
    // is when the error appears.
    driver.expectError("Erro: ");
    TfmLFMovimento& f = janela();
    driver.verify();
    QStringList textos;
    for (int i = 0; i < f.dbcbMensagem->count(); ++i)
        textos << f.dbcbMensagem->itemText(i);
    // Reading stops at the failing row: "Texto 002" is missing, and so is "Texto 003", although
    // its own row could be read.
    EXPECT_EQ(textos, QStringList{"Texto 001"});
    // The list let go of its cursor: it reads again.
    EXPECT_FALSE(dm->quMensagem.isActive());
    // With the bad row repaired the same query has to give all three texts, which a cursor left
    // half read would not.
    dm->Database1.execute("update ALFC2601 set DESCRICAO = 'ok'");
    QStringList depois;
    dm->quMensagem.open();
    for (dm->quMensagem.first(); !dm->quMensagem.eof(); dm->quMensagem.next())
        depois << dm->quMensagem.fieldByName("MENSAGEM_1").asString();
    dm->quMensagem.close();
    EXPECT_EQ(depois, (QStringList{"Texto 001", "Texto 002", "Texto 003"}));
}

// The model is the key of the declaration files, and a typed line has no invoice
// to be converted from again: saving asks for it, the line staying as typed, and
// closing with a half-typed line without it, whichever way, keeps the window open.
// In the item-level mode a line typed for a document the book already holds
// from a conversion (model, series, number, partner and operation) is saved
// only when the user says so: "Não", the default, and a question closed without
// an answer save nothing and keep the line as typed.
TEST_F(LFMovimentoTest, ALineTypedForAConvertedDocumentAsksBeforeItIsSaved)
{
    dm->GravarConfigEmpresa("LFOPERACAOITEM", "O");
    // The stored line is tied to an invoice document, which marks it as converted. Number 321,
    // series 1, model 55, partner 00001 and operation 00501 are the values that the typed line
    // then repeats.
    const int documento = fx->documentoLivro({.operacao = "E", .documento = "321", .emitente = "00001", .serie = "1",
                                              .modelo = "55"});
    fx->linhaLivro({.documento = documento, .cfop = "01999", .movimento = "E", .numero = "321", .emitente = "00001",
                    .operacao = "00501", .serie = "1", .colunas = {{"FMMODELO", "55"}}});
    dm->IBTransaction1().commitRetaining();
    const QString pergunta = "O documento 321 série 1, modelo 55, do emitente 00001 e operação 00501 já está no livro "
                             "fiscal, convertido do faturamento. Gravado também este lançamento, o documento estará "
                             "duas vezes nos livros, nas apurações e nos arquivos. Deseja gravá-lo mesmo assim?";
    TfmLFMovimento& f = janela();
    digitaEntrada(f, "321");
    digita(f.dbedModelo, "55");
    // Typed as "501", the operation is widened to "00501" on the new line, and in that form it
    // matches the converted one.
    digita(f.dbedOperacao, "501");
    // The empty answer stands for a question closed without a choice. It must do the same as
    // "Não".
    for (const char* resposta : {"", "Não"}) {
        driver.expectQuestion(pergunta, resposta);
        aperta(f.bbSalvar);
        EXPECT_EQ(driver.pending(), 0u);
        EXPECT_EQ(q().state(), db::DataSetState::Insert) << resposta;
        // The one line counted is the converted one. The count reaches 2 only after "Sim".
        EXPECT_EQ(scalar("select count(*) from ALFM2001 where NUMERO_DOCUMENTO = '321'").asInt(), 1) << resposta;
    }
    ASSERT_FALSE(driver.seen().empty());
    EXPECT_EQ(driver.seen().back().buttons, (QStringList{"Não", "Sim"}));  // the first the default
    driver.expectQuestion(pergunta, "Sim");
    aperta(f.bbSalvar);
    EXPECT_EQ(q().state(), db::DataSetState::Browse);
    EXPECT_EQ(scalar("select count(*) from ALFM2001 where NUMERO_DOCUMENTO = '321'").asInt(), 2);
}

TEST_F(LFMovimentoTest, SavingATypedLineAsksForItsModelAndClosingKeepsTheHalfTypedLine)
{
    TfmLFMovimento& f = janela();
    digitaEntrada(f, "321");
    // digitaEntrada() leaves the model out, so it is the one thing missing when the line is saved.
    driver.expectWarning("Modelo do documento \"321\" não informado.");
    aperta(f.bbSalvar);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(q().state(), db::DataSetState::Insert);
    EXPECT_EQ(campo("NUMERO_DOCUMENTO"), "321");
    EXPECT_EQ(scalar("select count(*) from ALFM2001").asInt(), 0);

    digita(f.dbedModelo, "55");
    aperta(f.bbSalvar);
    EXPECT_EQ(q().state(), db::DataSetState::Browse);
    EXPECT_EQ(scalar("select FMMODELO from ALFM2001 where NUMERO_DOCUMENTO = '321'").asString(), "55");

    // A second line half typed. Enter in a field does what the field does, here
    // nothing: no button pressed, nothing saved.
    digitaEntrada(f, "322");
    // The three stand for different kinds of control: a text field, a list and an amount. Enter
    // must not set off a default button from any of them.
    for (QWidget* w : std::initializer_list<QWidget*>{f.dbedModelo, f.dbcbFrete, f.dbedValorContabil}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_EQ(q().state(), db::DataSetState::Insert) << w->objectName().toStdString();
    }
    EXPECT_EQ(driver.pending(), 0u);
    // Every way of closing asks for the model and keeps the window and the line,
    // with the text still in an edit; Esc only takes that text back.
    const struct Caso {
        const char* como;
        std::function<void()> fechar;
        bool pergunta;
    } casos[] = {
        {"Sair", [&] { aperta(f.bbSair); }, true},
        {"Esc", [&] { QTest::keyClick(f.dbedANf, Qt::Key_Escape); }, false},
        {"title bar", [&] { f.windowHandle()->close(); }, true},
        {"the main window", [&] { f.close(); }, true},
        {"program", [] { QApplication::closeAllWindows(); }, true},
    };
    QString guardado;  // the last number as the line holds it
    int numero = 330;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.como);
        const QString digitado = QString::number(numero++);
        // The last argument keeps the text in the edit without leaving it, so the closing itself
        // has to deal with text the line does not hold yet.
        digita(f.dbedANf, digitado, false);
        if (c.pergunta) {
            driver.expectWarning("Modelo do documento \"322\" não informado.");
            // A close that asks for the model has already moved the text into the line. "330" is
            // stored by the first case, "331" is taken back by Esc, which returns to "330", and
            // the other three store "332", "333" and "334".
            guardado = digitado;
        }
        c.fechar();
        QApplication::processEvents();
        driver.verify();
        // This has to stop the test, since `f` refers to the window and must not be used if it was
        // destroyed.
        ASSERT_TRUE(fmLFMovimento);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(q().state(), db::DataSetState::Insert);
        EXPECT_EQ(campo("NUMERO_DOCUMENTO"), "322");
        EXPECT_EQ(campo("A_NF"), guardado);
        EXPECT_EQ(f.dbedANf->text(), guardado);
    }
    // The one line in the table is number 321, saved earlier. None of the attempts to close wrote
    // the second.
    EXPECT_EQ(scalar("select count(*) from ALFM2001").asInt(), 1);
    digita(f.dbedModelo, "55");
    aperta(f.bbSair);
    QApplication::processEvents();
    EXPECT_FALSE(fmLFMovimento);
    // The line is saved with the model just typed and the last number stored, so the text read is
    // "55|334".
    EXPECT_EQ(scalar("select FMMODELO || '|' || A_NF from ALFM2001 where NUMERO_DOCUMENTO = '322'").asString(),
              "55|" + guardado);
    EXPECT_EQ(scalar("select count(*) from ALFM2001 where FMMODELO = '55'").asInt(), 2);
}

// The freight list shows the electronic invoice's codes; the line keeps the
// book's, the one the conversions write, and record 70 reads it as CIF when the
// issuer pays and FOB when the recipient does: a typed CT-e paid by the recipient
// is FOB.
TEST_F(LFMovimentoTest, TheFreightChosenIsKeptInTheBooksCodingAndRecordSeventyReadsItSo)
{
    fx->cfop("01353", "E");
    struct Caso {
        const char* numero;
        const char* texto;
        const char* gravado;
        const char* cifFob;
    };
    // The stored code is not the one shown: 0, 1 and 2 are kept as 1, 2 and 3, and 9 is kept as 4.
    // Record 70 then has "1", "2" or, for the last two choices, "0". A third party's freight is
    // thus shown as 2, stored as "3" and declared as "0".
    const std::vector<Caso> casos = {
        {"007001", "0 - Por conta do emitente", "1", "1"},
        {"007002", "1 - Por conta do destinatário/remetente", "2", "2"},
        {"007003", "2 - Por conta de terceiros", "3", "0"},
        {"007004", "9 - Sem frete", "4", "0"},
    };
    TfmLFMovimento& f = janela();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        digitaEntrada(f, c.numero, "01353");
        // digitaEntrada() typed "NF", which is replaced here because these lines are to come out
        // as record 70 and not 50.
        digita(f.dbedEspecie, "CTR");
        digita(f.dbedModelo, "57");
        escolhe(f.dbcbFrete, c.texto);
        aperta(f.bbSalvar);
        ASSERT_EQ(q().state(), db::DataSetState::Browse);
        const int codigo = int(q().fieldByName("CODIGO").asInteger());
        EXPECT_EQ(scalar("select FMFRETE from ALFM2001 where CODIGO = :c", {{"c", codigo}}).asString(), c.gravado);
        // Shown again as chosen.
        ug::CarregaLFMovimento(codigo, "IMP");
        EXPECT_EQ(f.dbcbFrete->currentText(), c.texto);
    }
    std::map<QString, QString> cifFob = arquivoDeMarco("70", 124, 1);
    // The size is checked first because cifFob[] on a missing number would quietly add an empty
    // entry, and the failure would then look like a wrong code instead of a missing record.
    ASSERT_EQ(cifFob.size(), casos.size());
    for (const Caso& c : casos)
        EXPECT_EQ(cifFob[c.numero], c.cifFob) << c.numero;
}

// A model is two characters, as the declaration files code it: typed "1", "4" or
// "6" the line keeps "01", "04", "06" ("1a" "1A", "01" as it is), and the
// SINTEGRA file declares each, and each line stored before with the model as it
// was typed, under the layout's two digits.
TEST_F(LFMovimentoTest, ATypedModelIsKeptAndDeclaredAsTheLayoutCodesIt)
{
    struct Caso {
        const char* digitado;
        const char* gravado;
        const char* declarado;
    };
    // The stored and the declared model differ in one case: "1a" is kept as "1A" but declared as
    // "01", since the file has room for two digits and not for the letter.
    const std::vector<Caso> casos = {
        {"1", "01", "01"}, {"4", "04", "04"}, {"6", "06", "06"}, {"1a", "1A", "01"}, {"01", "01", "01"}};
    TfmLFMovimento& f = janela();
    std::map<QString, QString> esperados;  // number as the file writes it, model
    int numero = 401;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        // Padded to six digits, 401 becomes "000401", the form in which the file writes the number
        // and in which it serves as the key of the map.
        const QString digitada = QString::number(numero++).rightJustified(6, u'0');
        digitaEntrada(f, digitada);
        digita(f.dbedModelo, c.digitado);
        aperta(f.bbSalvar);
        ASSERT_EQ(q().state(), db::DataSetState::Browse);
        EXPECT_EQ(scalar("select FMMODELO from ALFM2001 where NUMERO_DOCUMENTO = :n", {{"n", digitada}}).asString(),
                  c.gravado);
        esperados[digitada] = c.declarado;
        // The same model stored before, as typed.
        const QString anterior = QString::number(numero++).rightJustified(6, u'0');
        // Written straight into the table, past the window that would correct the model, so it
        // stands there as typed, "1" and not "01". It takes the next number, so the five models
        // make ten documents, 401 to 410.
        fx->linhaLivro({.cfop = "05999", .data = QDate(2024, 3, 11), .numero = anterior, .emitente = "00002",
                        .operacao = "501", .dataMovimento = QDate(2024, 3, 11), .serie = "1", .filial = "01",
                        .colunas = {{"FMMODELO", c.digitado}, {"ESTADO", "SC"}}});
        esperados[anterior] = c.declarado;
    }
    // Every one declared: nothing said of models the layout has no code for.
    const std::map<QString, QString> declarados = arquivoDeMarco("50", 40, 2);
    EXPECT_EQ(driver.pending(), 0u);
    // Comparing the whole maps catches a missing or an extra document as well as a wrong model.
    EXPECT_EQ(declarados, esperados);
}
