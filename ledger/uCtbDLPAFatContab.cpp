/*
 * Builds the window that edits one accounting fact at a time and prints the full list. Controls
 * are bound to a query owned by the data module, so the search and the report work by reloading
 * that query rather than by filling controls. The report borrows the same query for all facts,
 * which is why the current key is saved first and its fact loaded again afterwards. The data
 * module must exist before the window is constructed.
 */
#include "uCtbDLPAFatContab.h"
#include "uBotoesRegistro.h"
#include "uControlesJanela.h"

#include "Controls.h"
#include "DbControls.h"
#include "Udatamod.h"
#include "uDataCtb.h"
#include "uRelatorioGrade.h"
#include "uJanela.h"
#include "uPesquisaGeral.h"
#include "uRegistro.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace ctb::ledger {

using frame::dmCtb;

ui::FormVar<TfmCtbDLPAFatContab> fmCtbDLPAFatContab;

namespace {

db::Query& fatos() { return dmCtb->quCtbDLPAFatContab; }

// Key of the fact on screen, which Relatorio needs to find its way back to it.
int fatoAtual() { return ChaveAtual(fatos(), "DLPASEQUENCIA"); }

}  // namespace

TfmCtbDLPAFatContab::TfmCtbDLPAFatContab()
    : Form(QStringLiteral("fmCtbDLPAFatContab")), dsDLPA(&dmCtb->quCtbDLPAFatContab)
{
    setCaption(QStringLiteral("DLPA - Fatos Contábeis"));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    setDefaultCloseAction(ui::CloseAction::Free);

    auto edit = [this](const char* name, const char* field) { return CampoLigado(this, &dsDLPA, name, field); };
    auto botao = [this](const char* name, const char* caption, const char* hint) {
        return BotaoComDica(this, name, caption, hint);
    };
    dbedCodigo = edit("dbedCodigo", "DLPASEQUENCIA");
    dbedCodigo->setReadOnly(true);
    dbmeDescricao = new ui::DbMemo(QStringLiteral("dbmeDescricao"), this);
    dbmeDescricao->setDataSource(&dsDLPA);
    dbmeDescricao->setDataField(QStringLiteral("DLPADESCFATO"));
    dbedCodigoConta = edit("dbedCodigoConta", "DLPACODHISTFATO");
    bbPesquisar = botao("bbPesquisar", "...", "Pesquisar");
    // Assigns the five record buttons, which the layout below then uses. The query is handed over
    // as a function, and the lambda names the control that these buttons work with.
    CriarBotoesRegistro(this, fatos, [this] { return dbedCodigo; }, bbNovo, bbSalvar, bbCancelar, bbExcluir, bbSair);
    bbRelatorio = botao("bbRelatorio", "&Relatório", "Relatório");
    stStatus = StatusPontoEVirgula(this);

    auto* campos = new QGridLayout;
    LinhaRotulada(this, campos, 0, 0, "Código", {dbedCodigo, bbPesquisar});
    LinhaRotulada(this, campos, 1, 0, "Descrição", {dbmeDescricao});
    LinhaRotulada(this, campos, 2, 0, "Código Conta ", {dbedCodigoConta});
    bbPesquisar->setFixedWidth(28);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos, 1);
    layout->addLayout(LinhaBotoes({bbNovo, bbSalvar, bbRelatorio, bbCancelar, bbExcluir, bbSair}));
    layout->addWidget(stStatus);
    resize(560, 280);

    bbPesquisar->OnClick = [this] { Pesquisar(); };
    bbRelatorio->OnClick = [this] { Relatorio(); };

    // Opened once, on creation; a query that is already active keeps the rows it holds.
    OnCreate = [this] {
        // As last loaded: every fact until a search or the list loads one.
        if (!fatos().isActive())
            fatos().open();
        ug::CarregarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
    };
    OnClose = [this](ui::CloseAction& action) { FecharRegistro(*this, {&fatos()}, action); };
}

TfmCtbDLPAFatContab::~TfmCtbDLPAFatContab() = default;

// A cancelled search leaves the current fact loaded.
void TfmCtbDLPAFatContab::Pesquisar()
{
    QString sequencia, nada1, nada2;
    if (ug::SelecionaPesquisaGeral(141, sequencia, nada1, nada2, QStringLiteral("DLPASEQUENCIA")))
        dmCtb->CarregaCtbDLPFATContab(sequencia.toInt());
}

// Takes over the window's own query for the full list, so the single fact on screen is no longer
// what it holds when this returns.
report::ListReport TfmCtbDLPAFatContab::ConfiguraRelatorio()
{
    report::ListReport r = ListaCadastro(fatos(), QStringLiteral("select * from acbc01dlpa order by DLPASEQUENCIA"),
                                         QStringLiteral("Cadastro de Fatos Contábeis"));
    r.heading = QStringLiteral("DLPA");
    r.addColumn(QStringLiteral("Sequência"), QStringLiteral("DLPASEQUENCIA"), 100);
    r.addColumn(QStringLiteral("Cód. Fato"), QStringLiteral("DLPACODHISTFATO"), 100);
    r.addColumn(QStringLiteral("Descrição"), QStringLiteral("DLPADESCFATO"), 100);
    return r;
}

void TfmCtbDLPAFatContab::Relatorio()
{
    // Read before ConfiguraRelatorio runs, since that call changes the rows behind fatoAtual. The
    // lambda captures the key by value and so does not depend on the query's position when it
    // reloads the fact.
    const int atual = fatoAtual();
    ug::VisualizarERecarregar(ConfiguraRelatorio(), [atual] { dmCtb->CarregaCtbDLPFATContab(atual); });
}

ui::Form* InstanciaCtbDLPAFatContab() { return ui::formInstance(fmCtbDLPAFatContab); }

}  // namespace ctb::ledger
