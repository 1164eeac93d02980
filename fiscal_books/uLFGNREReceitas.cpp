/*
 * Edits the GNRE revenue register and keeps its code lists in step with the row. Four queries
 * owned by the window feed the lookup combos: revenues depend on the destination state, details
 * and products depend on the state and the revenue found, and obligations depend on neither.
 * Leaving the state or revenue combo reloads them through CarregaListagens, as does the update
 * button after refreshing the stored tables. The queries are created first in the constructor and
 * released only once a close has been accepted.
 */
#include "uLFGNREReceitas.h"

#include "DbControls.h"
#include "DbGrid.h"
#include "Guard.h"
#include "uControlesJanela.h"
#include "uDados.h"
#include "uDataCtb.h"
#include "uListasCadastro.h"
#include "uLog.h"
#include "uMemoria.h"
#include "uRelatorioGrade.h"

#include <QFocusEvent>

#include <algorithm>

namespace ctb::fiscal_books {

ui::FormVar<TfmLFGNREReceitas> fmLFGNREReceitas;

namespace {

RegisterDescription descricaoReceitas()
{
    RegisterDescription d;
    d.nome = QStringLiteral("fmLFGNREReceitas");
    d.titulo = QStringLiteral("Cadastro de Receitas da GNRE");
    // The query is read from dmCtb when the base window asks for it, so the data module has to
    // exist by then and not when this description is built.
    d.dados = []() -> db::Query& { return frame::dmCtb->quLFReceitaGNRE; };
    d.campoCodigo = QStringLiteral("RECODIGO");
    d.novo = RegisterDescription::Novo::InserirRegistro;
    d.excluir = RegisterDescription::Excluir::ExcluirRegistro;
    d.guardaPosicao = true;
    d.imprimir = [](RegisterWindow& w) { ug::GridtoRelatorio(*w.dbgdRegistros); };
    return d;
}

}  // namespace

TfmLFGNREReceitas::TfmLFGNREReceitas() : RegisterWindow(descricaoReceitas())
{
    setPosition(ui::Position::ScreenCenter);
    // Walks the addresses of the members so that each new query is stored in the member itself.
    // This must come before the combos are built, because their lists are these queries.
    for (auto* q : {&quReceitas, &quDetalhes, &quProdutos, &quObrigacoes})
        *q = ug::CriarIbQuery();
    // These first loads carry no state condition. CarregaListagens narrows the lists once the
    // state or revenue combo loses focus.
    ug::CarregaImpostosGerais(*quReceitas, QStringLiteral("GNREREC"));
    ug::CarregaImpostosGerais(*quDetalhes, QStringLiteral("GNREDET"));
    ug::CarregaImpostosGerais(*quProdutos, QStringLiteral("GNREPROD"));
    ug::CarregaImpostosGerais(*quObrigacoes, QStringLiteral("TABELA5.4"));

    SbAtualizaListagemReceitas =
        ledger::BotaoComDica(this, "SbAtualizaListagemReceitas", "Atualizar", "Atualizar as listagens de receitas");
    auto lista = [this](const char* nome, const char* campo, const QStringList& itens) {
        auto* c = new ui::DbComboBox(QString::fromLatin1(nome), ui::ComboStyle::DropDownList, this);
        c->setItems(itens);
        c->setDataSource(&dsRegistro);
        c->setDataField(QString::fromLatin1(campo));
        return c;
    };
    // The list offers the texts; the one-character column keeps their first letter.
    dbcbTipo = lista("dbcbTipo", "REID", {QStringLiteral("PartilhaICMS"), QStringLiteral("FCP"), QStringLiteral("ST")});
    dbcbUF = lista("dbcbUF", "REUFDESTINO", UnidadesFederacao());
    dbedConvenio = ledger::CampoLigado(this, &dsRegistro, "dbedConvenio", "RECONVENIO");
    // Joins a combo to two sources: the list query through its own data source, and the register
    // through dsRegistro. The chosen row's IGTAGCODIGO is what goes into the register's field,
    // while IGDESCCOD is what the user reads.
    auto codigos = [this](const char* nome, const char* campo, db::DataSource& fonte, db::Query& lista) {
        fonte.setDataSet(&lista);
        auto* c = new ui::DbLookupCombo(QString::fromLatin1(nome), this);
        c->setListSource(&fonte);
        c->setKeyField(QStringLiteral("IGTAGCODIGO"));
        c->setListField(QStringLiteral("IGDESCCOD"));
        c->setDataSource(&dsRegistro);
        c->setDataField(QString::fromLatin1(campo));
        c->setMinimumWidth(420);
        return c;
    };
    dblcReceita = codigos("dblcReceita", "RECODIGORECEITA", dsReceitas, *quReceitas);
    dblcDetalhe = codigos("dblcDetalhe", "REDETALHERECEITA", dsDetalhes, *quDetalhes);
    dblcProduto = codigos("dblcProduto", "REPRODUTORECEITA", dsProdutos, *quProdutos);
    dblcObrigacao = codigos("dblcObrigacao", "RECODOR", dsObrigacoes, *quObrigacoes);
    dbedCampoExtra = ledger::CampoLigado(this, &dsRegistro, "dbedCampoExtra", "RECAMPOEXTRA");
    dbedCampoExtra->setToolTip(QStringLiteral("Observação da Guia - Obrigatório para  o estado de TO"));
    dbedCampoExtra->setMinimumWidth(360);

    // The update button sits beside the code, after the pattern's code row.
    adicionarLinha(QString(), {SbAtualizaListagemReceitas});
    adicionarLinha(QStringLiteral("Tipo da Receita"), {dbcbTipo});
    adicionarLinha(QStringLiteral("UF Destino"), {dbcbUF});
    adicionarLinha(QStringLiteral("Convênio"), {dbedConvenio});
    adicionarLinha(QStringLiteral("Código da Receita"), {dblcReceita});
    adicionarLinha(QStringLiteral("Detalhe da Receita"), {dblcDetalhe});
    adicionarLinha(QStringLiteral("Produto da Receita"), {dblcProduto});
    adicionarLinha(QStringLiteral("Obrig. ICMS Rec."), {dblcObrigacao});
    adicionarLinha(QStringLiteral("Campo Extra"), {dbedCampoExtra});
    definirGrade(QStringLiteral("Cadastradas"),
                 {QStringLiteral("RECODIGO"), QStringLiteral("REUFDESTINO"), QStringLiteral("REID"),
                  QStringLiteral("RECODIGORECEITA"), QStringLiteral("REDESCRICAORECEITA"),
                  QStringLiteral("REDETALHERECEITA"), QStringLiteral("REDESCRICAODETALHE"),
                  QStringLiteral("REPRODUTORECEITA"), QStringLiteral("REDESCRICAOPRODUTO")});
    resize(820, 600);

    // Leaving the state or the revenue list rebuilds the lists that hang on them.
    for (QWidget* w : {static_cast<QWidget*>(dbcbUF), static_cast<QWidget*>(dblcReceita)})
        w->installEventFilter(this);
    SbAtualizaListagemReceitas->OnClick = [this] { AtualizaListagens(); };

    // The pattern's close first: a row it cannot save keeps the window and its lists.
    auto fechar = OnClose;
    // The base window's handler is copied before being replaced and decides the outcome through
    // action. With None the window stays open and still needs its queries, so the release below
    // must not run.
    OnClose = [this, fechar](ui::CloseAction& action) {
        const QString marca = QStringLiteral("[TfmLFGNREReceitas.FormClose]");
        ug::Log(marca, QStringLiteral("***INICIO"));
        fechar(action);
        if (action == ui::CloseAction::None)
            return;
        liberaListas();
        ug::TrimAppMemorySize();
        ug::Log(marca, QStringLiteral("***FIM"));
    };
}

TfmLFGNREReceitas::~TfmLFGNREReceitas() = default;

// Reloads when focus really leaves one of the two watched combos. Opening a combo's own popup or
// switching to another window also sends FocusOut, and those reasons are skipped because the user
// has not finished choosing.
bool TfmLFGNREReceitas::eventFilter(QObject* objeto, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        // Qt does not support exceptions leaving an event handler, so the reload, which queries
        // the database, runs inside ui::guard.
        if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason)
            ui::guard([this] { CarregaListagens(); });
    }
    // The event is passed on in every case, so the combo still gets its normal focus handling.
    return RegisterWindow::eventFilter(objeto, e);
}

// Rebuilds the lists from the row's current values. If the state changes from SP to RJ and the
// chosen revenue is not in the RJ list, the detail and product combos are disabled and their
// queries are not reloaded; if it is found, both are enabled and filled with that revenue's
// children.
void TfmLFGNREReceitas::CarregaListagens()
{
    db::Query& q = dados();
    auto valor = [&q](const char* campo) {
        // A closed query gives empty text for both fields, which leads to the revenues without a
        // state and to disabled child combos.
        return q.isActive() ? q.fieldByName(QString::fromLatin1(campo)).asString().trimmed() : QString();
    };
    const ug::Filtro estado = CondicaoEstadoGNRE(valor("REUFDESTINO"));
    ug::CarregaImpostosGerais(*quReceitas, QStringLiteral("GNREREC"), estado);
    const QString receita = valor("RECODIGORECEITA");
    // Must follow the reload of quReceitas. Besides testing for the code, locate leaves the query
    // on the matching row, from which IGCODIGO is read below.
    const bool achou = !receita.isEmpty() && quReceitas->locate(QStringLiteral("IGTAGCODIGO"), {db::Value(receita)});
    dblcDetalhe->setEnabled(achou);
    dblcProduto->setEnabled(achou);
    if (achou) {
        // The children keep the state condition and add the parent, so the copy carries both the
        // :uf and :pai parameters. The parent is IGCODIGO, the revenue row's own key, and not the
        // IGTAGCODIGO stored in the register.
        ug::Filtro filhos = estado;
        filhos.sql += QStringLiteral(" and IGCODIGOPAI = :pai");
        filhos.params.emplace_back(QStringLiteral("pai"), quReceitas->fieldByName(QStringLiteral("IGCODIGO")).value());
        ug::CarregaImpostosGerais(*quDetalhes, QStringLiteral("GNREDET"), filhos);
        ug::CarregaImpostosGerais(*quProdutos, QStringLiteral("GNREPROD"), filhos);
    }
    ug::CarregaImpostosGerais(*quObrigacoes, QStringLiteral("TABELA5.4"));
}

// Refreshes the stored tables first and queries them afterwards; the other way round, the combos
// would go on showing the old rows. CarregaListagens comes last so that the lists again follow the
// row's state and revenue.
void TfmLFGNREReceitas::AtualizaListagens()
{
    for (const char* tipo : {"GNREREC", "GNREDET", "GNREPROD"})
        ug::CargaWebAFVC09IG(QString::fromLatin1(tipo), QString(), false, true);
    ug::CargaWebAFVC09IG(QStringLiteral("TABELA5.4"), QString(), true, true);
    ug::CarregaImpostosGerais(*quObrigacoes, QStringLiteral("TABELA5.4"));
    CarregaListagens();
}

// Runs after an accepted close. It leaves the four pointers empty, so CarregaListagens, which
// dereferences them, must not run afterwards.
void TfmLFGNREReceitas::liberaListas()
{
    const QString marca = QStringLiteral("[TfmLFGNREReceitas.FormClose]");
    ug::Log(marca, QStringLiteral("Vai liberar query's dinamicas"));
    for (auto* q : {&quReceitas, &quDetalhes, &quProdutos, &quObrigacoes}) {
        // The try is inside the loop, so a query that fails on release is logged and the remaining
        // ones are still released.
        try {
            q->reset();
        } catch (const std::exception& e) {
            ug::Log(marca, QStringLiteral(" EXCPETION --> ") + QString::fromUtf8(e.what()));
        }
    }
}

// Returns a piece of SQL that begins with " and", to be appended to an existing where clause,
// together with its parameter.
ug::Filtro CondicaoEstadoGNRE(const QString& uf)
{
    // A row without a state lists the revenues kept without one. The value goes in
    // as long as it is: taking IGGRUPOCST's size, a longer one would fail, not list nothing.
    return {QStringLiteral(" and coalesce(IGGRUPOCST, '') = cast(:uf as varchar(%1))").arg(std::max<qsizetype>(1, uf.size())),
            {{QStringLiteral("uf"), uf}}};
}

// The 26 states and the DF, in the order the combo shows them. The list is built on the first call
// and lives until the program ends, so the returned reference stays valid.
const QStringList& UnidadesFederacao()
{
    static const QStringList estados = {
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"), QStringLiteral("BA"),
        QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
        QStringLiteral("MG"), QStringLiteral("MS"), QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"), QStringLiteral("SE"),
        QStringLiteral("SP"), QStringLiteral("TO"),
    };
    return estados;
}

ui::Form* InstanciaLFGNREReceitas() { return ui::formInstance(fmLFGNREReceitas); }

}  // namespace ctb::fiscal_books
