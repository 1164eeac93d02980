// The register windows walked from the keyboard as a user types a new row: after
// "&Novo" the focus is in the row's first field; in every editable control of the
// field panel, memos and lists included, Enter, Down and Up run no button and leave
// what was typed (Enter makes a line break only in a memo of lines), Tab moves on;
// the code is typed where the window keeps a typed code, and where the save gives
// it the field takes no typing and says so. What the save stored is read from
// another attachment, and nothing is left pending on the shared transaction. The
// registers kept in a grid are typed cell by cell and saved by leaving the row.
#include "Connection.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "TabelasLidas.h"
#include "Teclado.h"
#include "Udatamod.h"
#include "uDataLFRetencao.h"
#include "uLFLancamentoDCTF.h"
#include "uTitulos.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QWindow>

using namespace ctb;

namespace {

// How a new row gets its code.
enum class Codigo {
    Digitado,  // typed by the user and stored as typed
    AoSalvar,  // given by the save: no typing, the edit says so
    Mostrado,  // given when the row is made and shown at once: no typing
    Interno,   // a key the user never sees
};

struct Valor {
    const char* controle;
    const char* texto;  // typed; in a list, the letters that choose the item
};

struct JanelaRegistro {
    const char* nome;
    bool programa;
    const char* novo;
    const char* primeiro;  // where the focus is after "&Novo"
    const char* codigo;    // the code's edit; none for an internal key
    Codigo modo;
    const char* codigoDigitado;  // Digitado: typed into the code
    std::vector<Valor> valores;
    const char* salvar;
    bool pergunta;  // the save asks "Deseja salvar as alterações ?"
    // From another attachment: one text of the stored row found by what was typed;
    // "%1" in `esperado` stands for the code the row got.
    const char* leitura;
    const char* esperado;
    const char* gerador;  // AoSalvar: the generator the code was drawn from
    // A window another window opens: how the user opens it; else by its name.
    std::function<ui::Form*()> abrir = {};
};

// A register window opened from a label link of the classification window.
std::function<ui::Form*()> peloRotuloDaClassificacao(const char* rotulo)
{
    return [rotulo]() -> ui::Form* {
        ui::Form* classificacao = openWindow("fmLFClassificacao", false);
        if (!classificacao)
            return nullptr;
        auto* link = classificacao->findChild<QWidget*>(QString::fromLatin1(rotulo));
        const auto antes = PackageTest::visibleForms();
        link->setFocus();
        QTest::keyClick(link, Qt::Key_Space);
        ui::Form* f = PackageTest::newForm(antes);
        if (f)
            QTest::qWaitForWindowActive(f);
        return f;
    };
}

QString textoDe(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return m->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return {};
}

// A control of the field panel the user types in now.
bool editavel(QWidget* w)
{
    auto* d = dynamic_cast<ui::DataAware*>(w);
    return d && w->isEnabled() && d->link().canModify() && !qobject_cast<QLabel*>(w);
}

// A memo over a field of lines, where Enter makes a line break.
bool linhas(QWidget* w)
{
    auto* m = dynamic_cast<ui::DbMemo*>(w);
    return m && m->field() && m->field()->dataType() == db::FieldType::Memo;
}

// A register kept in a grid: the user goes down to a blank new row and types it
// cell by cell.
struct GradeRegistro {
    const char* nome;
    // Opens the window and runs `percorrer` on it while it shows, then closes it.
    std::function<void(const std::function<void(ui::Form&)>& percorrer)> abrir;
    const char* grade;
    std::vector<Valor> celulas;  // by field; the other columns are passed over
    const char* leitura;         // as in JanelaRegistro, read from another attachment
    const char* esperado;  // "%1": today
};

// A modal window the dispatcher or a function shows: the walk runs while it shows,
// and Esc closes it with the row saved.
std::function<void(const std::function<void(ui::Form&)>&)> modal(ctb::test::UiDriver& driver, const char* janela,
                                                                   std::function<void()> mostrar)
{
    return [&driver, janela, mostrar](const std::function<void(ui::Form&)>& percorrer) {
        driver.expectForm(QString::fromLatin1(janela), [&](ui::Form& f) {
            percorrer(f);
            if (f.isVisible())
                f.Close();
        }, ui::ModalResult::None);
        mostrar();
        driver.verify();
    };
}

// A modeless window, opened by its name; the page that holds the grid made current
// as a user clicks its tab.
std::function<void(const std::function<void(ui::Form&)>&)> janela(const char* nome, bool programa,
                                                                   std::function<void(ui::Form&)> preparar = {})
{
    return [nome, programa, preparar](const std::function<void(ui::Form&)>& percorrer) {
        ui::Form* f = openWindow(QString::fromLatin1(nome), programa);
        ASSERT_NE(f, nullptr);
        if (preparar)
            preparar(*f);
        const QPointer<ui::Form> aberta(f);
        percorrer(*f);
        if (aberta && aberta->isVisible())
            aberta->Close();
        QApplication::processEvents();
        QApplication::closeAllWindows();
    };
}

// The chart window on its first account with the details shown, as "Próximo" and
// "&Detalhes" give them.
void detalhesDaPrimeiraConta(ui::Form& f)
{
    for (const char* botao : {"sbProx", "bbOutros"}) {
        auto* b = f.findChild<ui::Button*>(botao);
        ASSERT_NE(b, nullptr) << botao;
        QTest::mouseClick(b, Qt::LeftButton);
    }
}

// The tab of the page that holds `w`, clicked.
void mostrarPagina(QWidget* w)
{
    for (QWidget* p = w; p && p->parentWidget(); p = p->parentWidget())
        if (auto* abas = qobject_cast<QTabWidget*>(p->parentWidget()->parentWidget()); abas && abas->indexOf(p) >= 0)
            abas->tabBar()->setCurrentIndex(abas->indexOf(p));
}

class TecladoRegistros : public PackageTest {
protected:
    // The assessment's one situation; the sample has none.
    void situacaoDaApuracao()
    {
        dm->Database1.execute(
            "insert into AATC01AS (ASCODIGO, ASDESCRICAO, ASID, ASTIPO) values (91, 'Em aberto', 'B', 'A')");
        dm->IBTransaction1().commitRetaining();
    }
    // The payable whose taxes the withholding grid keeps.
    void tituloComRetencao()
    {
        dm->Database1.execute("insert into ACPC6001 (PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, "
                              "SEQUENCIA_DOCUMENTO, DATA_EMISSAO, DATA_VCTO, VALOR_DCTO) values ('01', '0000310', "
                              "'00003', '1', '2024-03-05', '2024-03-20', 1000)");
        dm->IBTransaction1().commitRetaining();
    }
    // The window's new row, walked, typed and saved; what was stored read from `outra`.
    void digitarESalvar(const JanelaRegistro& j, db::Connection& outra);
    // The grid's new row typed from the keyboard and left; what was stored read from `outra`.
    void digitarNaGrade(const GradeRegistro& j, ui::Form& f, db::Connection& outra);
};

// Every register window with a field panel, with the row the keyboard test types.
std::vector<JanelaRegistro> janelasRegistro()
{
    return {
        {"fmCtbHistorico", false, "bbNovo", "dbedCodigo", "dbedCodigo", Codigo::Digitado, "907",
         {{"dbmeDescricao", "Pago em dinheiro"}, {"dbcbTipo", "D"}, {"dbedCodigoConta", "5"}},
         "bbSalvar", false,
         "select HCCODIGO || '|' || HCDESCRICAO || '|' || HCTIPO || '|' || PCCODIGO from ACBC16HC "
         "where HCDESCRICAO starting with 'Pago em dinheiro'",
         "%1|Pago em dinheiro|D|5", nullptr},
        {"fmLFNaturezaOperacao", false, "bbNovo", "dbedCodigo", "dbedCodigo", Codigo::Digitado, "5949",
         {{"dbcbMovimento", "s"}, {"dbedDescricao", "Outra saída"}, {"dbedIPI", "0"}, {"dbedICMS", "17"},
          {"dbcbEnquadramentoIPI", "O"}, {"dbcbOutrasSomasICMS", "I"}, {"dbcbValorContabil", "S"}},
         "bbSalvar", false,
         "select CODIGO_OPERACAO || '|' || ENTRADA_SAIDA || '|' || ICMS || '|' || ENQUADRAMENTO_IPI || "
         "OUTRA_SOMAS_ICMS || ECVALORCONTABIL from ALFC2101 where DESCRICAO = 'Outra saída'",
         "0%1|s|17.0000|OIS", nullptr},
        {"fmLFClassificacao", false, "bbNovo", "dbedCodigo", "dbedCodigo", Codigo::Digitado, "77",
         {{"dbedNumeroCF", "0713.33.19"}, {"dbedDescricao", "Feijão"}, {"dbedPIS", "1,65"}, {"dbedCOFINS", "7,6"},
          {"dbedNVE", "AA0001"}},
         "bbSalvar", false,
         "select CODIGO || '|' || NUMERO_CF || '|' || FLPIS || '|' || FLCOFINS || '|' || FLNVE from AFVC1201 "
         "where DESCRICAO_CF = 'Feijão'",
         "%1|0713.33.19|1.6500|7.6000|AA0001", nullptr},
        {"fmCtbTermo", false, "bbNovo", "dbedNome", nullptr, Codigo::Interno, nullptr,
         {{"dbedNome", "Termo de abertura"}, {"dbmeTexto", "Livro Diário nº 1"}, {"dbedNLivro", "1"},
          {"dbedPinicial", "1"}},
         "bbSalvar", false,
         "select CICODIGOCORRECAO || '|' || CIOBSERVACAO || '|' || CLCODIGO from AUGC39CI "
         "where CICODIGOCORRECAO = 'Termo de abertura'",
         "Termo de abertura|Livro Diário nº 1|1", nullptr},
        {"fmCtbDLPAFatContab", true, "bbNovo", "dbmeDescricao", "dbedCodigo", Codigo::Mostrado, nullptr,
         {{"dbmeDescricao", "Reserva legal"}, {"dbedCodigoConta", "F9"}},
         "bbSalvar", false,
         "select DLPASEQUENCIA || '|' || DLPADESCFATO from ACBC01DLPA where DLPACODHISTFATO = 'F9'",
         "%1|Reserva legal", nullptr},
        {"fmCtbDLPADemonstracao", true, "bbNovo", "dbCbTipo", "dbedCodigo", Codigo::AoSalvar, nullptr,
         {{"dbedRXPeriodo", "31/12/2024"}, {"dbedCodigoConta", "5"}, {"dbedValorSaldoInicial", "100"},
          {"dbcbIndSaldoIni", "C"}, {"dbedValorSaldoFinal", "250"}, {"dbcbIndSaldoFinal", "D"}, {"dbCbTipo", "0"}},
         "bbSalvar", false,
         "select DLSEQUENCIA || '|' || DLVALORSALDOINICIAL || DLINDCTAINI || '|' || DLVALORSALDOFINAL || DLINDCTAFIN "
         "|| '|' || DLINDDLPADMPL from ACBM01DLPA where PCCODIGO = 5 and DLPERIODO = '2024-12-31'",
         "%1|100.0000C|250.0000D|0", "GENDLSEQUENCIA"},
        {"fmLFGNREReceitas", true, "bbNovo", "dbcbTipo", "dbedCodigo", Codigo::AoSalvar, nullptr,
         {{"dbcbTipo", "F"}, {"dbcbUF", "R"}, {"dbedConvenio", "ICMS 52/17"}, {"dbedCampoExtra", "Fundo"}},
         "bbSalvar", false,
         "select RECODIGO || '|' || REID || '|' || REUFDESTINO || '|' || RECONVENIO || '|' || RECAMPOEXTRA "
         "from AFVC10GNRE where RECONVENIO = 'ICMS 52/17'",
         "%1|F|RJ|ICMS 52/17|Fundo", "GEN_GNRERECODIGO"},
        {"fmApuracaoImpostos", true, "btNovo", "edFilial", "edCodigo", Codigo::Mostrado, nullptr,
         {{"edFilial", "02"}, {"dbcbTipoImposto", "C"}, {"dbdeDataInicio", "01032024"}, {"dbdeDataFinal", "31032024"},
          {"dbcbSituacao", "E"}},
         "btSalvar", true,
         "select APCODIGO || '|' || APFILIAL || '|' || IMCODIGO || '|' || ASCODIGO || '|' || "
         "cast(APDATA_INICIO as date) || '|' || cast(APDATA_FIM as date) from ALFM20AP where APFILIAL = '02'",
         "%1|02|3|91|2024-03-01|2024-03-31", nullptr},
        {"fmCtbPlanoContas", false, "bbNovo", "dbedCodigo", "dbedCodigo", Codigo::Digitado, "900",
         {{"dbedDescricao", "Conta do teclado"}, {"dbedOrdenacao", "11101900"}, {"dbedCodigoExportacao", "X900"}},
         "bbSalvar", false,
         "select PCCODIGO || '|' || PCDESCRICAO || '|' || PCORDENACAO || '|' || PCCODIGOEXPORTACAO from ACBC15PC "
         "where PACODIGO = 1 and PCDESCRICAO = 'Conta do teclado'",
         "%1|Conta do teclado|11101900|X900", nullptr},
        {"fmLFClasMonofasicos", false, "bbNovo", "dbedCodigo", "dbedCodigo", Codigo::Digitado, "77",
         {{"dbedCodigoSPED", "4310"}, {"dbedDescricao", "Cerveja"}, {"dbedNCM", "22030000"},
          {"dbedAliquotaPIS", "2,5"}},
         "bbSalvar", false,
         "select NCNTCODIGO || '|' || NCNTCODIGOSPED || '|' || NCNTNCM || '|' || NCNTALQPIS from ACEC16NCNT "
         "where NCNTDESCRICAO = 'Cerveja'",
         "%1|4310|22030000|2.5000", nullptr, peloRotuloDaClassificacao("lbMonofasico")},
        {"fmCadRecGNRE", false, "bbNovo", "dbedCodigo", "dbedCodigo", Codigo::Digitado, "7",
         {{"dbcbEstado", "S"}, {"dbedConvenio", "ICMS 52/17"}},
         "bbSalvar", false,
         "select RECODIGO || '|' || RECODIGO_CF || '|' || REESTADO || '|' || RECONVENIO from AFVC12RECGNRE "
         "where RECONVENIO = 'ICMS 52/17'",
         "%1|1|SC|ICMS 52/17", nullptr, peloRotuloDaClassificacao("lbConvenio")},
        {"fmLFCadastroISS", false, "bbNovo", "dbedFornecedor", "dbedCodigo", Codigo::Digitado, "777",
         {{"dbedDocumento", "55"}},
         "bbSalvar", false,
         "select CODIGO || '|' || NUMERO_DOCUMENTO from ALFM2001 where AUX1 = 'ISS' and NUMERO_DOCUMENTO = '00055'",
         "%1|00055", nullptr},
        {"fmLFGuiaEPP", false, "bbNovo", "dbedPeriodo", "dbedCodigo", Codigo::AoSalvar, nullptr,
         {{"dbedPeriodo", "0324"}, {"dbedLivro", "4"}, {"dbedPagina", "12"}},
         "bbSalvar", false,
         "select EGCODIGO || '|' || EGPERIODO || '|' || EGLIVRO || '|' || EGPAGINA from ALFC26EG where EGLIVRO = 4",
         "%1|2024-03-01|4|12", "GEN_EGCODIGO"},
        // Leaving the operation item goes to the emitter code, past the operation and the
        // CFOP (the window's rule for a new line): Tab alone does not reach those two.
        {"fmLFMovimento", false, "bbNovo", "dbedFilial", "dbedCodigo", Codigo::Mostrado, nullptr,
         {{"dbedEmitente", "00001"}, {"dbedEspecie", "NF"}, {"dbedSerie", "1"},
          {"dbedNumero", "321"}, {"dbedDataMovimento", "12032024"}, {"dbedDataDocumento", "10032024"},
          {"dbedValorContabil", "100"}, {"dbcbEstado", "S"}, {"dbedModelo", "55"}},
         "bbSalvar", false,
         "select CODIGO || '|' || EMITENTE || '|' || SERIE || '|' || FMMODELO || '|' || "
         "VALOR_CONTABIL || '|' || cast(DATA_MOV_ENT as date) || '|' || cast(DATA_DOC_FIS as date) from ALFM2001 where NUMERO_DOCUMENTO = '321'",
         "%1|00001|1|55|100.0000|2024-03-12|2024-03-10", nullptr},
    };
}

// The registers kept in a grid, each with the row the keyboard test types.
std::vector<GradeRegistro> gradesRegistro(ctb::test::UiDriver& driver)
{
    return {
        {"fmLFCadastroFaixaEPP", modal(driver, "fmPesquisa", [] { ShowJanelaCtb("fmLFCadastroFaixaEPP"); }), "dbgdGeral",
         {{"efCodigo", "9"}, {"efValorInicial", "2000"}, {"efValorFinal", "3000"}, {"efDesconto", "15"}},
         "select EFCODIGO || '|' || EFVALORINICIAL || '|' || EFVALORFINAL || '|' || EFDESCONTO from ALFC29EF "
         "where EFVALORINICIAL = 2000",
         "9|2000.0000|3000.0000|15.0000"},
        {"fmLFCadastroImposto", modal(driver, "fmPesquisa", [] { ShowJanelaCtb("fmLFCadastroImposto"); }), "dbgdGeral",
         {{"imDescricao", "IOF"}, {"imAliquota", "38"}, {"imValorMaximo", "500"}},
         "select IMALIQUOTA || '|' || IMVALORMAXIMO from ALFC30IM where IMDESCRICAO = 'IOF'", "38.0000|500.0000"},
        {"fmLFLancamentoDCTF", modal(driver, "fmLFLancamentoDCTF", [] {
             ui::createForm(ledger::fmLFLancamentoDCTF);
             ledger::fmLFLancamentoDCTF->ShowModal();
         }), "dbgdLFLancamentoDCTF",
         {{"EDTIPO", "R10"}, {"EDNUMREFERENCIA", "TECLADO"}, {"EDVALOR", "150"}, {"EDUF", "SC"}},
         "select EDTIPO || '|' || EDVALOR || '|' || EDUF from ALFM22ED where EDNUMREFERENCIA = 'TECLADO'",
         "R10|150.0000|SC"},
        {"Retenção de Impostos", modal(driver, "fmPesquisa", [] {
             ASSERT_TRUE(ug::CarregaPagarCorrente("01", "0000310", "00003", "1"));
             frame::LFAbrirRetencaoConta("0000310", "00003", "1", "01", "P");
         }), "dbgdGeral",
         {{"IMCODIGO", "2"}, {"ICBASECALCULO", "1000"}, {"ICALIQUOTA", "11"}, {"ICCONTABILIZAR", "Não"}},
         "select IMCODIGO || '|' || ICBASECALCULO || '|' || ICALIQUOTA || '|' || ICVALOR || '|' || ICCONTABILIZAR "
         "from ALFM40IC where PGDOCUMENTO = '0000310'",
         "2|1000.0000|11.0000|110.0000|N"},
        {"fmCtbLalur", janela("fmCtbLalur", true, [](ui::Form& f) {
             mostrarPagina(f.findChild<QWidget*>("dbgdLctosLalur"));
         }), "dbgdLctosLalur",
         {{"LADATA", ""}, {"LAVALOR", "250"}, {"LAPARTEA", "5"}, {"HCCODIGO", "1"}, {"LAHISTORICO", "Adição do teclado"}},
         "select cast(LADATA as date) || '|' || LAVALOR || '|' || LAPARTEA || '|' || HCCODIGO from ACBM30LA "
         "where LAHISTORICO = 'Adição do teclado'",
         "%1|250.0000|5|1"},
        {"fmCtbPlanoContas", janela("fmCtbPlanoContas", false, detalhesDaPrimeiraConta), "dbgdCCpermitidos",
         {{"DCCODIGO", "3"}},
         "select count(*) || '|' || min(CCDESCRICAO) from ACBC15DC dc join AUGC19CC cc on cc.CCCODIGO = dc.DCCODIGO "
         "where dc.DCID = 'C' and dc.DCCODIGO = 3",
         "1|Logística e Depósito"},
        {"fmCtbPlanoContas", janela("fmCtbPlanoContas", false, detalhesDaPrimeiraConta), "dbgdContasDesc",
         {{"DCCODIGO", "6"}, {"MOMOEDA", "00"}},
         "select count(*) || '|' || min(MOMOEDA) from ACBC15DC where DCID = 'D' and DCCODIGO = 6", "1|00"},
    };
}

}  // namespace

TEST_F(TecladoRegistros, ANewRowTypedFromTheKeyboardIsStoredAsTypedAndAtOnce)
{
    situacaoDaApuracao();
    const std::vector<JanelaRegistro> janelas = janelasRegistro();

    db::Connection outra(params);
    outra.open();
    for (const JanelaRegistro& j : janelas) {
        SCOPED_TRACE(j.nome);
        digitarESalvar(j, outra);
    }
}

void TecladoRegistros::digitarESalvar(const JanelaRegistro& j, db::Connection& outra)
{
    ui::Form* f = j.abrir ? j.abrir() : openWindow(QString::fromLatin1(j.nome), j.programa);
    ASSERT_NE(f, nullptr);
    auto* novo = f->findChild<ui::Button*>(QString::fromLatin1(j.novo));
    auto* codigo = j.codigo ? f->findChild<ui::DbEdit*>(QString::fromLatin1(j.codigo)) : nullptr;
    auto* salvar = f->findChild<ui::Button*>(QString::fromLatin1(j.salvar));
    ASSERT_TRUE(novo && salvar && (codigo || j.modo == Codigo::Interno));
    QTest::mouseClick(novo, Qt::LeftButton);
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    // Typing starts in the new row, never on a button.
    EXPECT_EQ(foco->objectName(), QString::fromLatin1(j.primeiro));
    EXPECT_TRUE(editavel(foco)) << foco->objectName().toStdString();

    QString codigoMostrado;
    switch (j.modo) {
    case Codigo::Digitado:
        EXPECT_TRUE(editavel(codigo));
        break;
    case Codigo::AoSalvar:
        EXPECT_FALSE(editavel(codigo));
        EXPECT_EQ(codigo->text(), "");
        EXPECT_EQ(codigo->placeholderText(), "Gerado ao salvar");
        // Nor does a grid show what stands in for it on the new row.
        for (auto* g : f->findChildren<ui::DbGrid*>())
            for (int i = 0; i < g->columnCount(); ++i)
                if (g->column(i).field() == codigo->field())
                    EXPECT_EQ(g->model()->index(g->currentRow(), i).data().toString(), "") << g->objectName().toStdString();
        break;
    case Codigo::Mostrado:
        EXPECT_FALSE(editavel(codigo));
        codigoMostrado = codigo->text();
        EXPECT_FALSE(codigoMostrado.isEmpty());
        break;
    case Codigo::Interno: break;
    }
    if (j.modo == Codigo::AoSalvar || j.modo == Codigo::Mostrado) {
        // Keys in it change nothing.
        const QString antes = codigo->text();
        QTest::keyClicks(codigo, "4321");
        EXPECT_EQ(codigo->text(), antes);
    }

    // The walk: from the first field, Tab after Tab through the field panel.
    std::map<QString, QString> aDigitar;
    if (j.modo == Codigo::Digitado)
        aDigitar[QString::fromLatin1(j.codigo)] = QString::fromUtf8(j.codigoDigitado);
    for (const Valor& v : j.valores)
        aDigitar[QString::fromLatin1(v.controle)] = QString::fromUtf8(v.texto);
    QStringList percorridos;
    QWidget* w = foco;
    for (int passo = 0; passo < 120 && f->isVisible(); ++passo) {
        if (passo > 0 && w == foco)
            break;  // round the window once
        if (editavel(w) && !percorridos.contains(w->objectName())) {
            const QString nome = w->objectName();
            SCOPED_TRACE(nome.toStdString());
            percorridos << nome;
            ButtonRecorder botoes(*f);
            const QString antes = textoDe(w);
            QTest::keyClick(w, Qt::Key_Return);
            if (linhas(w))
                EXPECT_EQ(textoDe(w).count(u'\n'), antes.count(u'\n') + 1);
            else
                EXPECT_EQ(textoDe(w), antes);
            QTest::keyClick(w, Qt::Key_Down);
            QTest::keyClick(w, Qt::Key_Up);
            if (!qobject_cast<QComboBox*>(w) && !linhas(w))
                EXPECT_EQ(textoDe(w), antes);
            const auto valor = aDigitar.find(nome);
            if (valor != aDigitar.end()) {
                digitar(w, valor->second);
                if (!linhas(w)) {
                    const QString digitado = textoDe(w);
                    QTest::keyClick(w, Qt::Key_Return);
                    EXPECT_EQ(textoDe(w), digitado);
                }
            }
            EXPECT_EQ(botoes.clicked, QStringList());
            EXPECT_TRUE(f->isVisible());
        }
        // A grid takes Tab from cell to cell: its own tests walk it; here it is stepped over.
        if (qobject_cast<QAbstractItemView*>(w)) {
            QWidget* n = w->nextInFocusChain();
            while (n != w && (w->isAncestorOf(n) || !(n->focusPolicy() & Qt::TabFocus) || !n->isVisible()
                              || !n->isEnabled()))
                n = n->nextInFocusChain();
            n->setFocus(Qt::TabFocusReason);
        } else
            QTest::keyClick(w, Qt::Key_Tab);
        QWidget* proximo = QApplication::focusWidget();
        ASSERT_NE(proximo, w) << "preso em " << w->objectName().toStdString();
        w = proximo;
    }
    for (const auto& [nome, texto] : aDigitar)
        EXPECT_TRUE(percorridos.contains(nome)) << nome.toStdString() << " not reached by Tab: " << percorridos.join(",").toStdString();

    if (j.pergunta)
        driver.expectQuestion("Deseja salvar as alterações ?", "Sim");
    QTest::mouseClick(salvar, Qt::LeftButton);
    driver.verify();
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
    QString codigoGravado;
    switch (j.modo) {
    case Codigo::Digitado: codigoGravado = QString::fromLatin1(j.codigoDigitado); break;
    case Codigo::Mostrado: codigoGravado = codigoMostrado; break;
    case Codigo::Interno: break;
    case Codigo::AoSalvar:
        codigoGravado =
            outra.scalar(QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(QLatin1String(j.gerador)))
                .asString();
        break;
    }
    const QString esperado = QString::fromUtf8(j.esperado);
    EXPECT_EQ(outra.scalar(QString::fromUtf8(j.leitura)).asString(),
              esperado.contains(u'%') ? esperado.arg(codigoGravado) : esperado);
    if (j.modo == Codigo::AoSalvar)
        EXPECT_EQ(codigo->text().toLongLong(), codigoGravado.toLongLong());
    // A window that frees itself on closing is gone, not merely hidden.
    const QPointer<ui::Form> janela(f);
    f->Close();
    QApplication::processEvents();
    EXPECT_TRUE(janela.isNull() || !janela->isVisible());
    QApplication::closeAllWindows();  // the window it was opened from
}

// The registers kept in a grid, from the keyboard: Down to the blank new row, then
// in each column Enter or Tab (taking turns) to the next one that takes typing,
// typing where the row needs it; from the last column Tab leaves the grid and
// Shift+Tab comes back, Enter there saves the row, a blank one follows, and Up
// leaves that one unwritten.
TEST_F(TecladoRegistros, ANewRowTypedInAGridRegisterIsStoredAsTypedAndAtOnce)
{
    tituloComRetencao();
    const std::vector<GradeRegistro> grades = gradesRegistro(driver);
    db::Connection outra(params);
    outra.open();
    for (const GradeRegistro& j : grades) {
        SCOPED_TRACE(j.nome);
        j.abrir([&](ui::Form& f) { digitarNaGrade(j, f, outra); });
        EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
    }
}

void TecladoRegistros::digitarNaGrade(const GradeRegistro& j, ui::Form& f, db::Connection& outra)
{
    auto* g = f.findChild<ui::DbGrid*>(QString::fromLatin1(j.grade));
    ASSERT_NE(g, nullptr);
    QApplication::setActiveWindow(&f);
    g->setFocus();
    db::DataSet* d = g->dataSet();
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < 200 && d->state() != db::DataSetState::Insert; ++i)
        QTest::keyClick(g, Qt::Key_Down);
    ASSERT_EQ(d->state(), db::DataSetState::Insert);
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
    const int linha = g->currentRow();
    int primeira = 0;
    while (primeira < g->columnCount()
           && !(g->model()->flags(g->model()->index(linha, primeira)) & Qt::ItemIsEditable))
        ++primeira;
    ASSERT_LT(primeira, g->columnCount());
    int ultimaColuna = g->columnCount() - 1;
    while (ultimaColuna > primeira
           && !(g->model()->flags(g->model()->index(linha, ultimaColuna)) & Qt::ItemIsEditable))
        --ultimaColuna;
    g->setSelectedIndex(primeira);
    bool outroControle = false;
    for (QWidget* w : f.findChildren<QWidget*>())
        outroControle = outroControle
                        || (w != g && !g->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
                            && w->isVisibleTo(&f) && w->isEnabled());

    std::map<QString, QString> aDigitar;
    for (const Valor& v : j.celulas)
        aDigitar[QString::fromLatin1(v.controle).toUpper()] = QString::fromUtf8(v.texto);
    QStringList percorridas;
    bool enter = true;
    for (int passo = 0; passo < 40; ++passo) {
        const int coluna = g->selectedIndex();
        db::Field* campo = g->selectedField();
        ASSERT_NE(campo, nullptr);
        const QString nome = campo->fieldName().toUpper();
        SCOPED_TRACE(nome.toStdString());
        percorridas << nome;
        ButtonRecorder botoes(f);
        const auto valor = aDigitar.find(nome);
        if (valor != aDigitar.end() && !valor->second.isEmpty()) {
            // The first key opens the cell's editor, which takes the rest.
            for (QChar c : valor->second) {
                if (c.unicode() < 128)
                    QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
                else
                    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c),
                                        Qt::NoModifier);
            }
            EXPECT_TRUE(g->editorVisible());
        }
        // Enter and Tab take turns, in the cell's editor or on the grid. From the last
        // cell of the row, the grid's last, Tab leaves the grid for the window's next
        // control (a window of the grid alone keeps it) with the row still typed and
        // nothing written, and Shift+Tab comes back; Enter then saves it.
        const bool ultima = coluna == ultimaColuna;
        if (ultima) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* fora = QApplication::focusWidget();
            if (outroControle) {
                EXPECT_TRUE(fora != g && !g->isAncestorOf(fora)) << fora->objectName().toStdString();
                QTest::keyClick(fora, Qt::Key_Backtab, Qt::ShiftModifier);
            }
            EXPECT_EQ(QApplication::focusWidget(), g);
            EXPECT_EQ(g->selectedIndex(), coluna);
            EXPECT_EQ(d->state(), db::DataSetState::Insert);
            EXPECT_TRUE(d->isModified());
            EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
        }
        QTest::keyClick(QApplication::focusWidget(), ultima || enter ? Qt::Key_Return : Qt::Key_Tab);
        enter = !enter;
        EXPECT_EQ(botoes.clicked, QStringList());
        ASSERT_TRUE(f.isVisible());
        if (g->currentRow() != linha)
            break;  // past the last column: the row was saved and a blank one follows
        ASSERT_GT(g->selectedIndex(), coluna) << "preso em " << nome.toStdString();
    }
    for (const auto& [nome, texto] : aDigitar)
        EXPECT_TRUE(percorridas.contains(nome)) << nome.toStdString() << " not reached";
    EXPECT_EQ(g->currentRow(), linha + 1);
    EXPECT_EQ(d->state(), db::DataSetState::Insert);
    EXPECT_FALSE(d->isModified());
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
    // "%1" stands for today, the date a new row starts from.
    const QString esperado = QString::fromUtf8(j.esperado);
    EXPECT_EQ(outra.scalar(QString::fromUtf8(j.leitura)).asString(),
              esperado.contains(u'%') ? esperado.arg(QDate::currentDate().toString(Qt::ISODate)) : esperado);
    // Up leaves the blank row, which writes nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(d->state(), db::DataSetState::Browse);
    EXPECT_EQ(g->currentRow(), linha);
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
}

// Every register window: "&Novo" by its key, Alt+N, then Tab round the window and
// Shift+Tab back without typing, and the window closed by Alt+F4 or by Esc:
// nothing is asked, nothing is left pending, and every table reads the same from
// another attachment. What the window gives a new row, and what a field derives
// from an empty one, is no typing. The grid registers the same way: Down to the
// blank new row, Tab over its cells and round the window.
TEST_F(TecladoRegistros, ANewRowWalkedWithoutTypingStoresNothingHoweverTheWindowCloses)
{
    situacaoDaApuracao();
    tituloComRetencao();
    db::Connection outra(params);
    outra.open();
    TabelasLidas antes = LerTabelas(outra);
    using test::CloseBy;
    // Each window answers for its own walk.
    const auto nadaMudou = [&] {
        EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
        TabelasLidas depois = LerTabelas(outra);
        const QStringList diferencas = DiferencasEntre(antes, depois);
        EXPECT_TRUE(diferencas.isEmpty()) << diferencas.join(u'\n').toStdString();
        antes = std::move(depois);
    };

    // The windows that list their rows open with the focus on the list, where the
    // browse keys only move; none opens on a control they would change.
    const std::map<QString, QString> listas = {
        {"fmLFNaturezaOperacao", "dbgdRegistros"}, {"fmLFClassificacao", "dbgdRegistros"},
        {"fmLFClasMonofasicos", "dbgdRegistros"},  {"fmCadRecGNRE", "dbgdRegistros"},
        {"fmLFGNREReceitas", "dbgdRegistros"},     {"fmCtbTermo", "dbgdTermo"},
    };
    for (const JanelaRegistro& j : janelasRegistro())
        for (CloseBy modo : {CloseBy::WindowSystem, CloseBy::Esc}) {
            SCOPED_TRACE(std::string(j.nome) + (modo == CloseBy::Esc ? " Esc" : " Alt+F4"));
            ui::Form* f = j.abrir ? j.abrir() : openWindow(QString::fromLatin1(j.nome), j.programa);
            ASSERT_NE(f, nullptr);
            QWidget* aoAbrir = QApplication::focusWidget();
            ASSERT_NE(aoAbrir, nullptr);
            const auto lista = listas.find(QString::fromLatin1(j.nome));
            if (lista != listas.end())
                EXPECT_EQ(aoAbrir->objectName(), lista->second);
            EXPECT_FALSE(qobject_cast<QComboBox*>(aoAbrir) || qobject_cast<QCheckBox*>(aoAbrir))
                << aoAbrir->objectName().toStdString();
            QTest::keyClick(f->windowHandle(), Qt::Key_N, Qt::AltModifier);  // the "&" accelerator
            test::waitFor([&] { return QApplication::focusWidget() != aoAbrir; });  // Qt animates the click
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(j.primeiro));
            test::walkRoundAndClose(*f, modo);
            QApplication::processEvents();
            QApplication::closeAllWindows();  // the window it was opened from
            nadaMudou();
        }

    for (const GradeRegistro& j : gradesRegistro(driver))
        for (CloseBy modo : {CloseBy::WindowSystem, CloseBy::Esc}) {
            SCOPED_TRACE(std::string(j.nome) + " " + j.grade + (modo == CloseBy::Esc ? " Esc" : " Alt+F4"));
            j.abrir([&](ui::Form& f) {
                auto* g = f.findChild<ui::DbGrid*>(QString::fromLatin1(j.grade));
                ASSERT_NE(g, nullptr);
                QApplication::setActiveWindow(&f);
                g->setFocus();
                for (int i = 0; i < 200 && g->dataSet()->state() != db::DataSetState::Insert; ++i)
                    QTest::keyClick(g, Qt::Key_Down);
                ASSERT_EQ(g->dataSet()->state(), db::DataSetState::Insert);
                test::walkRoundAndClose(f, modo);
            });
            nadaMudou();
        }
}
