/*
 * Edits one accounting history at a time over a query and a data source that belong to the data
 * module, so whatever this window loads or changes there is seen by their other users too. The
 * window opens on a select meant to bring no record; from there a new code starts an insert, or a
 * search reloads the query by code. The account lookup writes into the current row, and the list
 * report borrows the same query before the shown record is loaded again. The handlers placed on
 * the shared data source are taken off when the window is destroyed.
 */
#include "uCtbHistorico.h"
#include "uBotoesRegistro.h"
#include "uControlesJanela.h"

#include "Abort.h"
#include "Controls.h"
#include "DbControls.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uDataCtb.h"
#include "uRelatorioGrade.h"
#include "uJanela.h"
#include "uMensagens.h"
#include "uRegistroJanelas.h"
#include "uPesqCtbConta.h"
#include "uPesquisaGeral.h"
#include "uRegistro.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace ctb::ledger {

using frame::dmCtb;

ui::FormVar<TfmCtbHistorico> fmCtbHistorico;

namespace {

// Read through dmCtb on each call instead of being kept, so no reference to the query is stored in
// the window.
db::Query& historicos() { return dmCtb->quCtbHistorico; }

int historicoAtual() { return ChaveAtual(historicos(), "HCCODIGO"); }

}  // namespace

TfmCtbHistorico::TfmCtbHistorico() : Form(QStringLiteral("fmCtbHistorico"))
{
    setCaption(frame::TituloJanela(QStringLiteral("fmCtbHistorico")));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    setDefaultCloseAction(ui::CloseAction::Free);

    // The source is the data module's, not the window's own, so dmCtb must exist before this
    // constructor runs.
    db::DataSource* ds = &dmCtb->dsCtbHistorico;
    auto botao = [this](const char* name, const char* caption, const char* hint) {
        return BotaoComDica(this, name, caption, hint);
    };
    auto edit = [&](const char* name, const char* field) { return CampoLigado(this, ds, name, field); };
    dbedCodigo = edit("dbedCodigo", "HCCODIGO");
    sbProxReg = botao("sbProxReg", "+", "Procurar Código Disponível");
    bbPesquisar = botao("bbPesquisar", "...", "Pesquisar");
    dbmeDescricao = new ui::DbMemo(QStringLiteral("dbmeDescricao"), this);
    dbmeDescricao->setDataSource(ds);
    dbmeDescricao->setDataField(QStringLiteral("HCDESCRICAO"));
    dbcbTipo = new ui::DbComboBox(QStringLiteral("dbcbTipo"), ui::ComboStyle::DropDownList, this);
    dbcbTipo->setItems({QStringLiteral("Débito"), QStringLiteral("Crédito"), QStringLiteral("Ambos")});
    dbcbTipo->setDataSource(ds);
    dbcbTipo->setDataField(QStringLiteral("HCTIPO"));
    dbedCodigoConta = edit("dbedCodigoConta", "PCCODIGO");
    bbPesqHist = botao("bbPesqHist", "...", "Pesquisar");
    stStatus = StatusPontoEVirgula(this);

    // The button pointers are used by LinhaBotoes further down, so this call has to come before
    // the layout is built.
    CriarBotoesRegistro(this, historicos, [this] { return dbedCodigo; }, bbNovo, bbSalvar, bbCancelar, bbExcluir, bbSair);
    bbRelatorio = botao("bbRelatorio", "&Relatório", "Relatório");

    auto* campos = new QGridLayout;
    LinhaRotulada(this, campos, 0, 0, "Código", {dbedCodigo, sbProxReg, bbPesquisar});
    LinhaRotulada(this, campos, 1, 0, "Descrição", {dbmeDescricao});
    LinhaRotulada(this, campos, 2, 0, "Tipo", {dbcbTipo});
    LinhaRotulada(this, campos, 3, 0, "Código Conta ", {dbedCodigoConta, bbPesqHist});
    for (ui::Button* b : {sbProxReg, bbPesquisar, bbPesqHist})
        b->setFixedWidth(28);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos, 1);
    layout->addLayout(LinhaBotoes({bbNovo, bbSalvar, bbRelatorio, bbCancelar, bbExcluir, bbSair}));
    layout->addWidget(stStatus);
    resize(560, 300);

    sbProxReg->OnClick = [this] { ProximoCodigoDisponivel(); };
    bbPesquisar->OnClick = [this] { Pesquisar(); };
    bbPesqHist->OnClick = [this] { PesquisarConta(); };
    bbRelatorio->OnClick = [this] { Relatorio(); };

    // The code is typed only on a new history; a stored one keeps its key.
    auto codigoEditavel = [this] { dbedCodigo->setEnabled(historicos().state() == db::DataSetState::Insert); };
    // Both events are needed: a state change covers the start and end of an insert, a data change
    // covers another record being loaded. The lambdas hold this window's pointer, which is why the
    // destructor has to clear them.
    ds->onStateChange = [codigoEditavel](db::DataSource&) { codigoEditavel(); };
    ds->onDataChange = [codigoEditavel](db::DataSource&, db::Field*) { codigoEditavel(); };

    OnCreate = [this, codigoEditavel] {
        db::Query& q = historicos();
        q.close();
        // The key is asked to be null, so the query opens with its fields ready for binding and
        // inserting but without a stored history. Closing first drops whatever select an earlier
        // use left in the shared query.
        q.setSql(QStringLiteral("select * from ACBC16HC where HCCODIGO is null"));
        q.open();
        // Sets the code field for the state just opened, without relying on one of the two events
        // having fired.
        codigoEditavel();
        ug::CarregarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
    };
    OnClose = [this](ui::CloseAction& action) { FecharRegistro(*this, {&historicos()}, action); };
}

TfmCtbHistorico::~TfmCtbHistorico()
{
    // The data source can outlive this window, and its handlers would then call into a destroyed
    // object. The test covers the opposite order, where the data module has gone first.
    if (dmCtb) {
        dmCtb->dsCtbHistorico.onStateChange = nullptr;
        dmCtb->dsCtbHistorico.onDataChange = nullptr;
    }
}

// Puts the highest stored code plus one in a new row: with 41 as the highest, the row gets 42.
// Gaps left by deleted codes are not filled.
void TfmCtbHistorico::ProximoCodigoDisponivel()
{
    try {
        db::Query& q = historicos();
        // A row already being inserted is kept with what was typed in it. In any other state a new
        // row is started first, so the number never overwrites the key of a stored history.
        if (q.state() != db::DataSetState::Insert)
            ug::InserirRegistro(q);
        // A code another user takes meanwhile is refused at post by the key check.
        const qint64 maior = ug::MaximoDado(QStringLiteral("HCCODIGO"), QStringLiteral("ACBC16HC"));
        q.fieldByName(QStringLiteral("HCCODIGO")).setValue(maior + 1);
        dbmeDescricao->setFocus();
    } catch (const ctb::Abort&) {
        // Passed on ahead of the general handler, so that an abort is not turned into the notice
        // below.
        throw;
    } catch (const std::exception&) {
        ug::MostraAviso(QStringLiteral("Não foi possível localizar codigo disponível."), true);
    }
}

void TfmCtbHistorico::Pesquisar()
{
    QString codigo, nada1, nada2;
    // Only the code is used; the other two results are there because the call asks for them. A
    // cancelled search leaves the shown history as it is.
    if (ug::SelecionaPesquisaGeral(33, codigo, nada1, nada2, QStringLiteral("hcCodigo")))
        dmCtb->CarregaCtbHistorico(codigo.toInt());
}

void TfmCtbHistorico::PesquisarConta()
{
    int conta = 0;
    QString descricao;
    if (!SelecionaCtbConta(conta, descricao))
        return;
    db::Query& q = historicos();
    // A row in browse state must be put in edit before a field can be set; one already in insert
    // or edit takes the account directly. Nothing is posted here, so the account stays pending
    // until the row is saved.
    if (q.state() == db::DataSetState::Browse)
        q.edit();
    q.fieldByName(QStringLiteral("PCCODIGO")).setValue(conta);
}

report::ListReport TfmCtbHistorico::ConfiguraRelatorio()
{
    report::ListReport r = ListaCadastro(historicos(), QStringLiteral("select * from acbc16hc "),
                                         QStringLiteral("Cadastro de Histórico Contábil"));
    r.screenCode = QStringLiteral("Pcb01");
    r.addColumn(QStringLiteral("Código"), QStringLiteral("hCCODIGO"));
    r.addColumn(QStringLiteral("Descrição"), QStringLiteral("hcdescricao"));
    r.addColumn(QStringLiteral("Tipo"), QStringLiteral("hcTipo"));
    return r;
}

void TfmCtbHistorico::Relatorio()
{
    // The key is read before the report runs, because the list select replaces the record held by
    // the shared query. The callback copies the number and does not use the window.
    const int mostrado = historicoAtual();
    ug::VisualizarERecarregar(ConfiguraRelatorio(), [mostrado] { dmCtb->CarregaCtbHistorico(mostrado); });
}

ui::Form* InstanciaCtbHistorico() { return ui::formInstance(fmCtbHistorico); }

}  // namespace ctb::ledger
