/*
 * Builds the window that edits a statement header together with its item grid, both bound to
 * queries owned by the data module, which must therefore exist before the window does. The
 * constructor creates and wires the controls; the queries and the column settings wait for the
 * activate and show events. Lookups write the chosen code into the dataset field, and the bound
 * controls follow from there. Items hang from the statement shown, so pending items are saved
 * before a search or a new record replaces that statement, and come first on closing.
 */
#include "uCtbDLPADemonstracao.h"
#include "uBotoesRegistro.h"
#include "uControlesJanela.h"

#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "Udatamod.h"
#include "uDataCtb.h"
#include "uJanela.h"
#include "uPesquisa.h"
#include "uPesquisaGeral.h"
#include "uRegistro.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ctb::ledger {

using frame::dmCtb;

ui::FormVar<TfmCtbDLPADemonstracao> fmCtbDLPADemonstracao;

namespace {

// Functions rather than references, so dmCtb is looked up at each use and not when the program's
// globals are initialised. The record buttons also receive demonstracoes as a function.
db::Query& demonstracoes() { return dmCtb->quCtbDLPADemonstracoes; }
db::Query& itens() { return dmCtb->quCtbDLPADemoIte; }

// Only a browsing dataset is switched to edit. A row already being edited or inserted keeps its
// state and the values typed so far.
void editar(db::DataSet& d)
{
    if (d.state() == db::DataSetState::Browse)
        d.edit();
}

}  // namespace

TfmCtbDLPADemonstracao::TfmCtbDLPADemonstracao()
    : Form(QStringLiteral("fmCtbDLPADemonstracao")),
      dsDLPADemonstracoes(&dmCtb->quCtbDLPADemonstracoes),
      dsDLPADemoITE(&dmCtb->quCtbDLPADemoIte)
{
    setCaption(QStringLiteral("DLPA Demonstração de Lucros ou Prejuízos Acumulados "));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    setDefaultCloseAction(ui::CloseAction::Free);

    auto edit = [this](const char* name, const char* field) { return CampoLigado(this, &dsDLPADemonstracoes, name, field); };
    // The item's text begins with the code the one-letter field keeps.
    auto lista = [this](const char* name, const char* field, const QStringList& items) {
        auto* c = new ui::DbComboBox(QString::fromLatin1(name), ui::ComboStyle::DropDownList, this);
        c->setItems(items);
        c->setDataSource(&dsDLPADemonstracoes);
        c->setDataField(QString::fromLatin1(field));
        return c;
    };
    auto botao = [this](const char* name, const char* caption, const char* hint) {
        return BotaoComDica(this, name, caption, hint);
    };
    const QString debito = QStringLiteral("D - Débito"), credito = QStringLiteral("C - Crédito");
    dbedCodigo = edit("dbedCodigo", "DLSEQUENCIA");
    dbedCodigo->setReadOnly(true);
    dbedRXPeriodo = edit("dbedRXPeriodo", "DLPERIODO");
    dbedCodigoConta = edit("dbedCodigoConta", "PCCODIGO");
    bbPesquisarConta = botao("bbPesquisarConta", "...", "Pesquisar");
    dbedValorSaldoInicial = edit("dbedValorSaldoInicial", "DLVALORSALDOINICIAL");
    dbcbIndSaldoIni = lista("dbcbIndSaldoIni", "DLINDCTAINI", {debito, credito, QString()});
    dbedValorSaldoFinal = edit("dbedValorSaldoFinal", "DLVALORSALDOFINAL");
    dbcbIndSaldoFinal = lista("dbcbIndSaldoFinal", "DLINDCTAFIN", {debito, credito});
    dbedEmpProcessada = edit("dbedEmpProcessada", "PACODIGO");
    dbedEmpProcessada->setReadOnly(true);
    dbCbTipo = lista("dbCbTipo", "DLINDDLPADMPL", {QStringLiteral("0 - DLPA"), QStringLiteral("1 - DMPL"), QString()});
    dbedOrdenacao = edit("dbedOrdenacao", "PCORDENACAO");
    dbedOrdenacao->setVisible(false);
    dbedDescricao = edit("dbedDescricao", "PCDESCRICAO");
    dbedDescricao->setVisible(false);
    bbPesquisar = botao("bbPesquisar", "...", "Pesquisar");
    // Fills in the five button pointers, so it must run before bbNovo's handler is wrapped and
    // before the buttons are laid out.
    CriarBotoesRegistro(this, demonstracoes, [this] { return dbCbTipo; }, bbNovo, bbSalvar, bbCancelar, bbExcluir,
                        bbSair);
    // A typed item belongs to the statement shown: saved before a new one starts.
    bbNovo->OnClick = [novo = bbNovo->OnClick] {
        ug::SalvarAlteracoes(itens());
        novo();
    };

    dbgdDLPAItensMovimento = new ui::DbGrid(QStringLiteral("dbgdDLPAItensMovimento"), this);
    dbgdDLPAItensMovimento->setDataSource(&dsDLPADemoITE);
    struct Coluna {
        const char* field;
        const char* title;
        bool somenteLeitura;
        bool reticencias;
    };
    // The order here is the order of columns in the grid, and the pick list below finds its column
    // by number. DLSEQUENCIA and DLITSEQUENCIA are read-only; DLPASEQUENCIA has the ellipsis
    // button that opens FatoDoItem.
    for (const Coluna& c : {Coluna{"DLSEQUENCIA", "Cód. Movimento", true, false},
                            Coluna{"DLITSEQUENCIA", "Item", true, false},
                            Coluna{"DLPASEQUENCIA", "Seq. Fato Contábil", false, true},
                            Coluna{"DLPADESCFATO", "Descrição Fato Ctb.", false, false},
                            Coluna{"DLPACODHISTFATO", "Cód. Fato Contábil", false, false},
                            Coluna{"DLITVALORFATO", "Valor", false, false},
                            Coluna{"DLITINDDCFATO", "Ind.", false, false}}) {
        auto& col = dbgdDLPAItensMovimento->addColumn(QString::fromLatin1(c.field));
        // Titles hold accented letters and are decoded as UTF-8; the field names are plain ASCII,
        // for which Latin-1 is enough.
        col.setTitle(QString::fromUtf8(c.title));
        col.setReadOnly(c.somenteLeitura);
        if (c.reticencias)
            col.setButtonStyle(ui::GridColumn::ButtonStyle::Ellipsis);
    }
    // Counted from 0, column 6 is DLITINDDCFATO, the last one added above. A column inserted
    // before it would move this list to the wrong field.
    dbgdDLPAItensMovimento->column(6).setPickList(
        {QStringLiteral("D - Devedor"), QStringLiteral("C - Credor"), QStringLiteral("P - Subtotal ou total positivo"),
         QStringLiteral("N - Subtotal ou total negativo")});

    auto* campos = new QGridLayout;
    // Each labelled group takes two grid columns, so the logical column is doubled: par(0, 1, ...)
    // starts at grid column 2, beside the group that starts at 0.
    auto par = [&](int linha, int coluna, const char* texto, std::initializer_list<QWidget*> controles) {
        LinhaRotulada(this, campos, linha, coluna * 2, texto, controles);
    };
    par(0, 0, "Código", {dbedCodigo, bbPesquisar});
    par(0, 1, "Período", {dbedRXPeriodo});
    par(1, 0, "Código Conta ", {dbedCodigoConta, bbPesquisarConta});
    par(1, 1, "DLPA/DMPL", {dbCbTipo});
    par(2, 0, "Saldo Inicial", {dbedValorSaldoInicial, dbcbIndSaldoIni});
    par(2, 1, "Saldo Final", {dbedValorSaldoFinal, dbcbIndSaldoFinal});
    // The two hidden edits stay bound to their fields; Qt layouts give hidden widgets no space, so
    // only PACODIGO shows in this row.
    par(3, 0, "Empresa Processada", {dbedEmpProcessada, dbedOrdenacao, dbedDescricao});
    for (ui::Button* b : {bbPesquisar, bbPesquisarConta})
        b->setFixedWidth(28);
    auto* detalhes = new QGroupBox(QStringLiteral("Detalhes: "), this);
    (new QVBoxLayout(detalhes))->addWidget(dbgdDLPAItensMovimento);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addWidget(detalhes, 1);
    layout->addLayout(LinhaBotoes({bbNovo, bbSalvar, bbCancelar, bbExcluir, bbSair}));
    resize(760, 480);

    bbPesquisarConta->OnClick = [this] { PesquisarConta(); };
    bbPesquisar->OnClick = [this] { Pesquisar(); };
    dbgdDLPAItensMovimento->OnEditButtonClick = [this] { FatoDoItem(); };
    dbgdDLPAItensMovimento->OnTitleClick = [this](int coluna) {
        ug::OrdenarPorColuna(*dbgdDLPAItensMovimento, coluna);
        ug::SalvarConfiguracaoDBGrid(*dbgdDLPAItensMovimento, false);
    };

    // Activation comes again each time the window regains focus. The isActive test keeps a
    // statement loaded by a search from being replaced by a fresh opening.
    OnActivate = [] {
        // As last loaded: every company's statements until a search loads one.
        if (!demonstracoes().isActive())
            demonstracoes().open();
    };
    OnShow = [this] {
        ug::CarregarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
        ug::SalvarConfiguracaoDBGrid(*dbgdDLPAItensMovimento, true);
    };
    // Items are passed before their statement. The column settings are handled only when
    // FecharRegistro returns true.
    OnClose = [this](ui::CloseAction& action) {
        if (FecharRegistro(*this, {&itens(), &demonstracoes()}, action))
            ug::SalvarConfiguracaoDBGrid(*dbgdDLPAItensMovimento, false);
    };
}

TfmCtbDLPADemonstracao::~TfmCtbDLPADemonstracao() = default;

// Only the account code is used; the other two results of the search are discarded. The record is
// put in edit after a choice is made, so a cancelled search does not leave it open for editing.
// The new code stays a pending change until the record is saved.
void TfmCtbDLPADemonstracao::PesquisarConta()
{
    QString conta, nada1, nada2;
    if (!ug::SelecionaPesquisaGeral(34, conta, nada1, nada2, QStringLiteral("PCCODIGO")))
        return;
    editar(demonstracoes());
    demonstracoes().fieldByName(QStringLiteral("PCCODIGO")).setAsString(conta);
}

void TfmCtbDLPADemonstracao::Pesquisar()
{
    // Happens before the search opens, so a pending item is saved even if the user then cancels.
    ug::SalvarAlteracoes(itens());  // under the statement shown, before another is loaded
    QString sequencia, nada1, nada2;
    if (ug::SelecionaPesquisaGeral(142, sequencia, nada1, nada2, QStringLiteral("DLSEQUENCIA")))
        dmCtb->CarregaCtbDLPDemonstracao(sequencia.toInt());
}

// Puts the chosen fact's sequence in the current item. The item's description and code fields are
// not written here.
void TfmCtbDLPADemonstracao::FatoDoItem()
{
    QString sequencia, nada1, nada2;
    if (!ug::SelecionaPesquisaGeral(141, sequencia, nada1, nada2, QStringLiteral("DLPASEQUENCIA")))
        return;
    editar(itens());
    itens().fieldByName(QStringLiteral("DLPASEQUENCIA")).setAsString(sequencia);
}

ui::Form* InstanciaCtbDLPADemonstracao() { return ui::formInstance(fmCtbDLPADemonstracao); }

}  // namespace ctb::ledger
