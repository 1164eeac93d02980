/*
 * Builds a record window from one description: the constructor creates the code edit, the buttons,
 * the field panel and the grid, binds them to dsRegistro and wires the handlers. The panel then
 * grows by calls to adicionarLinha, and definirGrade closes the set-up, since it works out the Tab
 * order from the rows added so far. State and row changes of dsRegistro decide through
 * codigoEditavel whether the code can be typed. Moving, searching and printing save pending edits
 * first, and closing saves before it lets the dataset go.
 */
#include "RegisterWindow.h"

#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "Messages.h"
#include "uBotoesRegistro.h"
#include "uControlesJanela.h"
#include "uDados.h"
#include "uJanela.h"
#include "uMensagens.h"
#include "uPesquisaGeral.h"
#include "uRegistro.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ctb::fiscal_books {

using ledger::BotaoComDica;

// Initialisers run in declaration order: the base and dsRegistro read the parameter while it is
// whole, and m_descricao, declared later, then takes it by move. Declaring m_descricao before
// dsRegistro would have dados() called on an emptied function. For the same reason the body uses
// m_descricao, not the parameter.
RegisterWindow::RegisterWindow(RegisterDescription descricao)
    : Form(descricao.nome), dsRegistro(&descricao.dados()), m_descricao(std::move(descricao))
{
    setCaption(m_descricao.titulo);
    setDefaultCloseAction(ui::CloseAction::Free);

    dbedCodigo = ledger::CampoLigado(this, &dsRegistro, "dbedCodigo", m_descricao.campoCodigo.toLatin1().constData());
    sbProxReg = BotaoComDica(this, "sbProxReg", "+", "Procurar Código Disponível");
    bbPesquisar = BotaoComDica(this, "bbPesquisar", "...", "Pesquisar");
    // Buttons a register does without are hidden, not left out, so the layouts, the handlers and
    // ordenarTab can use every pointer without a test.
    sbProxReg->setVisible(!m_descricao.colunaProximo.isEmpty());
    bbPesquisar->setVisible(m_descricao.tipoPesquisa != 0);
    for (ui::Button* b : {sbProxReg, bbPesquisar})
        b->setFixedWidth(28);
    bbAnterior = BotaoComDica(this, "bbAnterior", "Anterior", "Registro Anterior");
    bbProximo = BotaoComDica(this, "bbProximo", "Próximo", "Próximo Registro");
    // Creates the five buttons and hands them back through its arguments. Of these, just bbNovo
    // and bbExcluir get their OnClick further down.
    ledger::CriarBotoesRegistro(this, m_descricao.dados, [this] { return dbedCodigo; }, bbNovo, bbSalvar, bbCancelar,
                                bbExcluir, bbSair);
    bbImprimir = BotaoComDica(this, "bbImprimir", "&Imprimir", "Imprimir");
    bbImprimir->setVisible(bool(m_descricao.imprimir));
    lbGrade = new QLabel(this);
    dbgdRegistros = new ui::DbGrid(QStringLiteral("dbgdRegistros"), this);
    dbgdRegistros->setDataSource(&dsRegistro);
    dbgdRegistros->setReadOnly(true);
    // The window opens on the list of rows, where the browse keys only move; a new
    // row's code takes the focus on activation.
    dbgdRegistros->setFocus();

    m_campos = new QGridLayout;
    // The first row laid, so the code takes grid row 0 and comes first in m_ordem; rows added
    // later follow it in both.
    adicionarLinha(dsRegistro.dataSet()->fieldByName(m_descricao.campoCodigo).displayLabel(),
                   {dbedCodigo, sbProxReg, bbPesquisar});
    auto* botoes = new QHBoxLayout;
    for (ui::Button* b : {bbAnterior, bbProximo})
        botoes->addWidget(b);
    botoes->addStretch();
    for (ui::Button* b : {bbNovo, bbSalvar, bbCancelar, bbExcluir, bbImprimir, bbSair})
        botoes->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_campos);
    layout->addLayout(botoes);
    layout->addWidget(lbGrade);
    layout->addWidget(dbgdRegistros, 1);

    bbAnterior->OnClick = [this] { Anterior(); };
    bbProximo->OnClick = [this] { Proximo(); };
    sbProxReg->OnClick = [this] { ProximoCodigoDisponivel(); };
    bbPesquisar->OnClick = [this] { Pesquisar(); };
    bbNovo->OnClick = [this] { Novo(); };
    bbExcluir->OnClick = [this] { Excluir(); };
    bbImprimir->OnClick = [this] { Imprimir(); };

    // A stored row keeps its code; only a new one takes one.
    dsRegistro.onStateChange = [this](db::DataSource&) { codigoEditavel(); };
    // A notification that names a field is a change to that field alone and cannot alter whether
    // the code is typed; one without a field may mean another row.
    dsRegistro.onDataChange = [this](db::DataSource&, db::Field* f) {
        if (!f)
            codigoEditavel();
    };
    // Sets the starting state by hand, as the two handlers run only on later changes.
    codigoEditavel();

    OnCreate = [this] {
        if (m_descricao.guardaPosicao)
            ug::CarregarConfiguracaoJanela(*this);
    };
    // The first activation opens the dataset; later ones leave it open where it stands. The code
    // edit is enabled just for a new row, so on a stored row the focus stays where it was.
    OnActivate = [this] {
        db::Query& q = dados();
        if (!q.isActive())
            q.open();
        if (dbedCodigo->isEnabled())
            dbedCodigo->setFocus();
    };
    OnClose = [this](ui::CloseAction& action) {
        if (!ledger::SalvarEFecharDados({&dados()})) {
            // A refused save returns before the placement is saved or the dataset detached, so the
            // window stays open and still bound to its row.
            action = ui::CloseAction::None;
            return;
        }
        if (m_descricao.guardaPosicao)
            ug::SalvarConfiguracaoJanela(*this);
        // Freed later than it closes: the data module's dataset is let go now.
        dsRegistro.setDataSet(nullptr);
        action = ui::CloseAction::Free;
    };
}

RegisterWindow::~RegisterWindow() = default;

// Label and controls share row m_linhas, which moves on only once the controls are placed. Calls
// append to m_ordem, so the order of calls is also the Tab order of the panel.
ui::Label* RegisterWindow::adicionarLinha(const QString& rotulo, std::initializer_list<QWidget*> controles)
{
    auto* label = new ui::Label(QString(), rotulo, this);
    m_campos->addWidget(label, m_linhas, 0);
    m_ordem << label;  // Tab stops on it only as a link
    auto* caixa = new QHBoxLayout;
    for (QWidget* w : controles) {
        caixa->addWidget(w);
        m_ordem << w;
    }
    caixa->addStretch();
    m_campos->addLayout(caixa, m_linhas++, 1);
    return label;
}

void RegisterWindow::definirGrade(const QString& titulo, const QStringList& campos)
{
    lbGrade->setText(titulo);
    for (const QString& c : campos)
        dbgdRegistros->addColumn(c);
    ordenarTab();
}

// Rebuilds the whole chain from m_ordem, so it can be called again. The focus policy is read at
// the time of the call: a plain label is left out until it has become a link.
void RegisterWindow::ordenarTab()
{
    QList<QWidget*> ordem;
    for (QWidget* w : m_ordem)
        if (w->focusPolicy() != Qt::NoFocus)
            ordem << w;
    ordem << bbAnterior << bbProximo << bbNovo << bbSalvar << bbCancelar << bbExcluir << bbImprimir << bbSair
          << dbgdRegistros;
    // Qt links widgets in pairs: for A, B, C the calls are (A, B) and then (B, C), each starting
    // where the last one ended.
    for (int i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

void RegisterWindow::codigoEditavel()
{
    // A code the save gives is never typed; the edit says it will be given.
    db::DataSet* d = dsRegistro.dataSet();
    const db::Field* codigo = d ? d->findField(m_descricao.campoCodigo) : nullptr;
    // No dataset, as after closing, turns the edit off. In Insert it is on unless the field exists
    // and gets its value on post.
    dbedCodigo->setEnabled(d && d->state() == db::DataSetState::Insert && !(codigo && codigo->givenOnPost()));
}

void RegisterWindow::Anterior()
{
    ug::SalvarAlteracoes(dados());
    dados().prior();
}

void RegisterWindow::Proximo()
{
    ug::SalvarAlteracoes(dados());
    dados().next();
}

void RegisterWindow::ProximoCodigoDisponivel()
{
    db::Query& q = dados();
    // On a row already being inserted the free code replaces the one in it; from any other state a
    // new row is started first.
    if (q.state() != db::DataSetState::Insert)
        ug::InserirRegistro(q);
    const QString codigo = ug::CodigoCadastralDisponivel(m_descricao.colunaProximo, m_descricao.tabela,
                                                         m_descricao.mascara, m_descricao.maior);
    // A full register: the new row stays without a code, and the user is told why.
    if (codigo.isEmpty()) {
        ug::MostraAviso(QStringLiteral("Não há código disponível."), false);
        return;
    }
    // Typed, so that the field's own rules run on it.
    q.fieldByName(m_descricao.campoCodigo).setText(codigo);
}

// Pending edits are saved before the lookup opens, so giving up the search leaves them saved and
// the row where it was. The two extra answers of the lookup are not used here.
void RegisterWindow::Pesquisar()
{
    db::Query& q = dados();
    ug::SalvarAlteracoes(q);
    QString codigo, nada1, nada2;
    if (!ug::SelecionaPesquisaGeral(m_descricao.tipoPesquisa, codigo, nada1, nada2, m_descricao.colunaPesquisa))
        return;
    // Must come before locate: the hook may reopen the dataset with more rows, among them the
    // chosen one.
    if (m_descricao.antesDeLocalizar)
        m_descricao.antesDeLocalizar(*this);
    // A lookup over another table may answer with a code the register lacks.
    if (codigo.isEmpty() || !q.locate(m_descricao.campoCodigo, {db::Value(codigo)}))
        ug::MostraAviso(QStringLiteral("Registro não encontrado."), false);
}

void RegisterWindow::Novo(const std::function<void(db::DataSet&)>& valores)
{
    db::Query& q = dados();
    if (m_descricao.novo == RegisterDescription::Novo::SalvaEAcrescenta)
        ug::SalvarAlteracoes(q);
    // Without `valores` the shorter overload is taken, so no empty function is handed on to be
    // called.
    valores ? ug::InserirRegistro(q, valores) : ug::InserirRegistro(q);
    ledger::FocarCampoDigitavel(dbedCodigo);
}

// Either the whole deletion, question included or not, is left to ug::ExcluirRegistro, or it is
// done here. Here the tests run left to right, so a closed or empty dataset brings up no question.
void RegisterWindow::Excluir()
{
    db::Query& q = dados();
    if (m_descricao.excluir == RegisterDescription::Excluir::ExcluirRegistro) {
        ug::ExcluirRegistro(q);
        return;
    }
    if (q.isActive() && !q.isEmpty() && ui::msg::confirmDelete())
        q.deleteRecord();
}

void RegisterWindow::Imprimir()
{
    ug::SalvarAlteracoes(dados());
    // The button is hidden without a print, but the method is public, so an empty function is
    // tested for before the call.
    if (m_descricao.imprimir)
        m_descricao.imprimir(*this);
}

}  // namespace ctb::fiscal_books
