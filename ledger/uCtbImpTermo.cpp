/*
 * Edits the opening and closing terms of the accounting books and prints them. The fields and the
 * grid share one data source over the data module's quCtbTermo, so moving in the grid or with the
 * two arrow buttons changes the row the fields show. Pending changes are saved before an arrow
 * button moves and before the window closes. The query is opened on show and closed together with
 * the window.
 */
#include "uCtbImpTermo.h"
#include "uBotoesRegistro.h"
#include "uControlesJanela.h"

#include "Abort.h"
#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "uDataCtb.h"
#include "uRegistroJanelas.h"
#include "uPesquisa.h"
#include "uRegistro.h"
#include "uRelTermoLivro.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ctb::ledger {

using frame::dmCtb;

ui::FormVar<TfmCtbTermo> fmCtbTermo;

namespace {

db::Query& termos() { return dmCtb->quCtbTermo; }

}  // namespace

// The data source is a member of the window, bound here to the shared query, so dmCtb must already
// exist. No handler is left on an object of the data module, and the destructor has nothing to
// undo.
TfmCtbTermo::TfmCtbTermo() : Form(QStringLiteral("fmCtbTermo")), dsTermo(&dmCtb->quCtbTermo)
{
    setCaption(frame::TituloJanela(QStringLiteral("fmCtbTermo")));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    setDefaultCloseAction(ui::CloseAction::Free);

    auto edit = [this](const char* name, const char* field) { return CampoLigado(this, &dsTermo, name, field); };
    auto botao = [this](const char* name, const char* caption, const char* hint) {
        return BotaoComDica(this, name, caption, hint);
    };
    // Several columns hold something other than their names suggest. Going by the labels below,
    // CICODIGOCORRECAO is the term's name, CIOBSERVACAO its text, CIDATA the last entry and
    // CIDOCUMENTO the first page.
    dbedNome = edit("dbedNome", "CICODIGOCORRECAO");
    dbmeTexto = new ui::DbMemo(QStringLiteral("dbmeTexto"), this);
    dbmeTexto->setDataSource(&dsTermo);
    dbmeTexto->setDataField(QStringLiteral("CIOBSERVACAO"));
    dbedUltLanc = edit("dbedUltLanc", "CIDATA");
    dbedUltLanc->setMaxLength(8);
    dbedNLivro = edit("dbedNLivro", "CLCODIGO");
    dbedPinicial = edit("dbedPinicial", "CIDOCUMENTO");
    sbant = botao("sbant", "<", "Produto Anterior");
    sbProx = botao("sbProx", ">", "Próximo Produto");
    CriarBotoesRegistro(this, termos, [this] { return dbedNome; }, bbNovo, bbSalvar, bbCancelar, bbExcluir, bbSair);
    bbRelatorio = botao("bbRelatorio", "&Imprimir", "Imprimir");

    dbgdTermo = new ui::DbGrid(QStringLiteral("dbgdTermo"), this);
    // The list serves for choosing a row; typing goes through the fields above it, which follow
    // the selected row.
    dbgdTermo->setReadOnly(true);
    dbgdTermo->setRowSelect(true);
    dbgdTermo->setDataSource(&dsTermo);
    // A null title leaves the column with the one it gets by default; only CIDATA is given its
    // own. Titles are read as UTF-8 because of the accents, while field names are plain ASCII.
    for (auto [field, title] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CLCODIGO", nullptr}, {"CIDOCUMENTO", nullptr}, {"CIDATA", "Últ.Lanc."}, {"CICODIGOCORRECAO", nullptr}}) {
        auto& c = dbgdTermo->addColumn(QString::fromLatin1(field));
        if (title)
            c.setTitle(QString::fromUtf8(title));
    }
    ug::AnexarPuGeral(*dbgdTermo);

    auto* campos = new QGridLayout;
    auto rotulo = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), this); };
    campos->addWidget(rotulo("Nome do Termo"), 0, 0);
    auto* nome = new QHBoxLayout;
    nome->addWidget(dbedNome, 1);
    nome->addWidget(sbant);
    nome->addWidget(sbProx);
    // The third row holds three pairs of label and field, six columns in all. The name and the
    // text therefore take column 0 for the label and span the other five.
    campos->addLayout(nome, 0, 1, 1, 5);
    campos->addWidget(rotulo("Texto do Termo"), 1, 0);
    campos->addWidget(dbmeTexto, 1, 1, 1, 5);
    campos->addWidget(rotulo("Último Lançamento"), 2, 0);
    campos->addWidget(dbedUltLanc, 2, 1);
    campos->addWidget(rotulo("Nº Livro"), 2, 2);
    campos->addWidget(dbedNLivro, 2, 3);
    campos->addWidget(rotulo("Página Inicial"), 2, 4);
    campos->addWidget(dbedPinicial, 2, 5);
    for (ui::Button* b : {sbant, sbProx})
        b->setFixedWidth(28);
    auto* grupo = new QGroupBox(QStringLiteral("Registros Encontrados"), this);
    (new QVBoxLayout(grupo))->addWidget(dbgdTermo);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addWidget(grupo, 1);
    dbgdTermo->setFocus();  // the window opens on the list of terms, where the browse keys only move
    layout->addLayout(LinhaBotoes({bbNovo, bbSalvar, bbRelatorio, bbCancelar, bbExcluir, bbSair}));
    resize(620, 480);

    sbant->OnClick = [this] { TermoVizinho(false); };
    sbProx->OnClick = [this] { TermoVizinho(true); };
    bbRelatorio->OnClick = [this] { ImprimirTermos(); };

    OnShow = [] {
        db::Query& q = termos();
        // A query that is already open is left alone, so showing the window again keeps the
        // current row.
        if (!q.isActive())
            q.open();
    };
    OnClose = [](ui::CloseAction& action) {
        // A false result means the data could not be saved and closed, so the close is called off
        // and the window stays with what was typed.
        if (!SalvarEFecharDados({&termos()})) {
            action = ui::CloseAction::None;
            return;
        }
        action = ui::CloseAction::Free;
    };
}

TfmCtbTermo::~TfmCtbTermo() = default;

void TfmCtbTermo::TermoVizinho(bool proximo)
{
    db::Query& q = termos();
    // Saving comes first, so the change is settled on the row it was typed in. If the save throws,
    // the move is not made and the row stays current.
    ug::SalvarAlteracoes(q);
    // The terms are listed newest first, so next goes towards the older ones and prior towards the
    // newer.
    if (proximo)
        q.next();
    else
        q.prior();
}

void TfmCtbTermo::ImprimirTermos()
{
    // The closing term is asked for even when the opening one stops with its message.
    try {
        // Only an abort is swallowed here; any other exception leaves the method and the closing
        // term is not asked for.
        frame::ImprimirAberturaFast(QStringLiteral("A"));
    } catch (const ctb::Abort&) {
    }
    // This call is outside the try, so an abort in the closing term goes on to the caller.
    frame::ImprimirAberturaFast(QStringLiteral("F"));
}

ui::Form* InstanciaCtbTermo() { return ui::formInstance(fmCtbTermo); }

}  // namespace ctb::ledger
