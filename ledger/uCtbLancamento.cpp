/*
 * Runs the grid where the active company's accounting entries are typed, searched and completed,
 * and the small window that edits an entry's history text. Both work on one query of the shared
 * data module: each search rebuilds its SQL through the same method, while keys, column buttons
 * and column moves act on its current row. A pending row is saved before the query is reopened or
 * the history window appears, and a refused save stops the action that asked for it. Values in
 * other currencies go to a detail table, after a check that the entry's period is not locked.
 */
#include "uCtbLancamento.h"

#include "Abort.h"
#include "Guard.h"
#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "Messages.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "uBloqueio.h"
#include "uDados.h"
#include "uDataCtb.h"
#include "uJanela.h"
#include "uCtbLancamentoLote.h"
#include "uLFLancamentoDCTF.h"
#include "uPesqCtbConta.h"
#include "uRegistroJanelas.h"
#include "uPesqCtbLanc.h"
#include "uMensagens.h"
#include "uPesquisa.h"
#include "uPesquisaGeral.h"
#include "uRegistro.h"
#include "uSeleciona.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace ctb::ledger {

ui::FormVar<TfmCtbLancamento> fmCtbLancamento;
ui::FormVar<TfmCtbLancamentoHist> fmCtbLancamentoHist;

namespace {

// Positions in the grid. Columns are created in the order of the table below and later addressed
// by these numbers, so a column added or moved there has to be moved here too: LCID is the
// fourteenth row and therefore 13.
enum Coluna {
    ColConta = 0,
    ColContaDescricao = 1,
    ColContraPartida = 2,
    ColContraPartidaDescricao = 3,
    ColData = 4,
    ColDebito = 5,
    ColCredito = 6,
    ColLote = 7,
    ColCentroCusto = 8,
    ColCentroCustoDescricao = 9,
    ColDocumento = 10,
    ColHistoricoCodigo = 11,
    ColHistorico = 12,
    ColId = 13,
};

struct ColunaDef {
    const char* field;
    const char* title;  // empty: the field's label
    int width;          // 0: the field's
    bool readOnly;
    bool button;
};

// The description columns are read-only because their texts come from the joined tables; the codes
// beside them are what gets typed. A column marked with a button also needs its case in
// botaoDaColuna.
const ColunaDef Colunas[] = {
    {"PCCODIGO", "Conta (Cr/Db)", 71, false, true},
    {"PCDESCRICAO", "Descrição", 173, true, false},
    {"LCCONTRAPARTIDA", "", 0, false, true},
    {"LCCONTRAPARTIDADESCRICAO", "Descrição", 148, true, false},
    {"LCDATALANCAMENTO", "Data", 58, false, false},
    {"LCVALORDEBITO", "", 0, false, false},
    {"LCVALORCREDITO", "", 0, false, false},
    {"LCLOTE", "", 0, false, false},
    {"CCCODIGO", "", 47, false, true},
    {"CCDESCRICAO", "Descrição", 104, true, false},
    {"LCDOCUMENTO", "", 60, false, false},
    {"HCCODIGO", "Cód.Hist.", 46, false, true},
    {"LCHISTORICO", "", 460, false, true},
    {"LCID", "", 56, false, false},
};

// Each row with its mirror as read (frame::ColunasLidasDoEspelho).
const QString Select =
    QStringLiteral("select Lanc.*, CCusto.CCDescricao, Conta.PCDescricao, Conta.pcTipo, Conta.pcSaldo, "
                   "Part.PCDescricao as LCContraPartidaDescricao")
    + frame::ColunasLidasDoEspelho() + QStringLiteral(" from ACBM19LC Lanc") + frame::JuncaoDoEspelho()
    + QStringLiteral(
    " left join Augc19CC CCusto on CCusto.CCCODIGO = Lanc.CCCODIGO "
    "left join Acbc15pc Conta on Conta.PCCODIGO = Lanc.PCCODIGO and Conta.paCodigo = :pEmpresaAtiva "
    "left join Acbc15pc Part on Part.PCCODIGO = Lanc.LCCONTRAPARTIDA and Part.paCodigo = :pEmpresaAtiva "
    "where Lanc.PACodigo = :pEmpresaAtiva");

// The start shows no rows; the entry's delete rule looks for this text.
const QString Inicio = QStringLiteral(" and lanc.pccodigo is null ");

// The query belongs to the data module and not to this window, so whatever is done through this
// reference is seen by the other code that uses it. The data module must exist before the window
// is made.
db::Query& lanc() { return frame::dmCtb->quCtbLanc; }

}  // namespace

// Builds the window in code: grid, two bars listing the keys, then the handlers. The grid is tied
// to the query before the columns are added, and the handlers pass most of the work to the methods
// below.
TfmCtbLancamento::TfmCtbLancamento() : Form(QStringLiteral("fmCtbLancamento"))
{
    setCaption(frame::TituloJanela(QStringLiteral("fmCtbLancamento")));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    setFormWindowState(ui::WindowState::Maximized);
    // Lets the window see a key before the grid or its cell editor does; the function keys in
    // teclas depend on it.
    setKeyPreview(true);
    setDefaultCloseAction(ui::CloseAction::Free);

    dsLancamento.setDataSet(&lanc());
    dbgdCtbLancamento = new ui::DbGrid(QStringLiteral("dbgdCtbLancamento"), this);
    dbgdCtbLancamento->setDataSource(&dsLancamento);
    dbgdCtbLancamento->setToolTip(QStringLiteral("Ctrl+R - Repetir Contas"));
    for (const auto& c : Colunas) {
        auto& col = dbgdCtbLancamento->addColumn(QString::fromLatin1(c.field));
        // An empty title or a width of 0 changes nothing, so the column keeps what its field gives
        // it.
        if (*c.title)
            col.setTitle(QString::fromUtf8(c.title));
        if (c.width > 0)
            col.setWidth(c.width);
        col.setReadOnly(c.readOnly);
        if (c.button)
            col.setButtonStyle(ui::GridColumn::ButtonStyle::Ellipsis);
    }
    dbgdCtbLancamento->column(ColId).setPickList({QStringLiteral("Normal"), QStringLiteral("Encerramento")});
    ug::AnexarPuGeral(*dbgdCtbLancamento);

    const QString hint = QStringLiteral("F11 - Novo lançamento com conta e contra partida anteriores");
    sbTeclas1 = new ui::StatusBar(QStringLiteral("sbTeclas1"), this);
    for (const char* t : {"F3 - Informar Moeda", "F4 - Pesquisa Período", "F6 - Pesquisa Lotes", "F1 - Abrir DCTF",
                          "F5 - Abrir Histórico", "F7 - Pesquisa Histórico"})
        sbTeclas1->addPanel(-1, QString::fromUtf8(t));
    sbTeclas2 = new ui::StatusBar(QStringLiteral("sbTeclas2"), this);
    // The order matters: teclas rewrites panel 3, the F12 one, when that key is pressed. A panel
    // put in front of it would shift that text to the wrong place.
    for (const char* t : {"F8 - Pesquisa Lançamento", "F9 - Pesquisa Conta", "F11 - Novo Lançamento",
                          "F12 - Desativar Lote e Documento", "F2 - Final do texto"})
        sbTeclas2->addPanel(-1, QString::fromUtf8(t));
    sbTeclas1->setToolTip(hint);
    sbTeclas2->setToolTip(hint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(dbgdCtbLancamento);
    layout->addWidget(sbTeclas1);
    layout->addWidget(sbTeclas2);
    resize(1000, 600);

    OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { teclas(key, shift); };
    dbgdCtbLancamento->OnEditButtonClick = [this] { botaoDaColuna(); };
    dbgdCtbLancamento->OnColExit = [this] { saindoDaColuna(); };
    dbgdCtbLancamento->OnColEnter = [this] { entrandoNaColuna(); };
    dbgdCtbLancamento->OnTitleClick = [this](int column) { ug::OrdenarPorColuna(*dbgdCtbLancamento, column); };

    OnCreate = [this] {
        ug::SalvarConfiguracaoDBGrid(*dbgdCtbLancamento, true);
        bLoteDocumento = true;
        bParaNaData = false;
        try {
            ug::dmGlobal->AbreEmpresa();
            // Opens the query with a condition that finds no entries, so the grid is active and
            // ready for typing without loading the company's whole ledger.
            abrir(Inicio, {});
        } catch (const ctb::Abort&) {
            // Caught ahead of the general clause, an Abort travels on without a message box. Other
            // standard exceptions are shown to the user and the handler ends normally.
            throw;
        } catch (const std::exception& e) {
            ug::MostraErro(QStringLiteral("Erro: ") + ug::TratarExcecao(e));
        }
    };
    OnShow = [this] { ug::SalvarConfiguracaoDBGrid(*dbgdCtbLancamento, true); };
    OnActivate = [this] {
        // Read again on each activation, since the active company and the two column settings may
        // have changed while another window was in front.
        setCaption(QStringLiteral("Pcb18 - Lançamentos Contábeis de ") + ug::dmGlobal->sEmpresaNome);
        const bool contra = ug::dmGlobal->MostrarColunaContraPartida();
        const bool centro = ug::dmGlobal->MostrarColunaCentroCusto();
        dbgdCtbLancamento->column(ColContraPartida).setVisible(contra);
        dbgdCtbLancamento->column(ColContraPartidaDescricao).setVisible(contra);
        dbgdCtbLancamento->column(ColCentroCusto).setVisible(centro);
        dbgdCtbLancamento->column(ColCentroCustoDescricao).setVisible(centro);
    };
    // A pending row is saved before the window closes; a refused save keeps it open.
    OnCloseQuery = [](bool& canClose) { canClose = ug::SalvarAntesDeFechar(lanc()); };
    OnClose = [this](ui::CloseAction&) {
        // OnCloseQuery has already dealt with a pending row by the time the query is closed here.
        lanc().close();
        ug::SalvarConfiguracaoDBGrid(*dbgdCtbLancamento, false);
    };
}

// The grid is a child widget and is deleted by the base class, after the members of this class are
// gone. Detaching it here keeps it from reaching a data source that no longer exists.
TfmCtbLancamento::~TfmCtbLancamento() { dbgdCtbLancamento->setDataSource(nullptr); }

// Every search of this window goes through here. The condition is appended to a where clause, so
// it has to begin with "and", and each name it uses must come in the params list.
void TfmCtbLancamento::abrir(const QString& condicao, const std::vector<std::pair<QString, db::Value>>& params)
{
    db::Query& q = lanc();
    ug::SalvarAlteracoes(q);  // a typed row is saved first; a refused save keeps the grid as it is
    q.close();
    q.setSql(Select + condicao);
    // Set after the SQL, which brings the parameters with it. The one value serves the two joins
    // with the chart of accounts and the where clause, so names and entries belong to the same
    // company.
    q.setParam(QStringLiteral("pEmpresaAtiva"), ug::dmGlobal->iEmpresaAtiva);
    for (const auto& [name, value] : params)
        q.setParam(name, value);
    q.open();
}

// Replaces the rows shown by one entry of the active company. A sequence that the company does not
// have leaves the grid empty.
void TfmCtbLancamento::CarregaLancamento(int sequencia)
{
    abrir(QStringLiteral(" and Lanc.lcSequencia = :pSequencia"), {{QStringLiteral("pSequencia"), sequencia}});
}

// Asks for the first day, the last day and the lot, in that order. Giving up at any of the three
// questions leaves the rows on screen as they were.
void TfmCtbLancamento::SelecaoCtbLancamentosPeriodo()
{
    ug::SalvarAlteracoes(lanc());  // before the questions: a refused row stops here
    QDate inicial = QDate::currentDate(), final = QDate::currentDate();
    if (!ug::SelecionaData(QStringLiteral("Seleção de Lançamentos Por Período Inicial"),
                           QStringLiteral("Informe o período inicial das inclusões dos lançamentos desejados (formato "
                                          "dd/mm/aa):"),
                           inicial))
        return;
    if (!ug::SelecionaData(QStringLiteral("Seleção de Lançamentos Por Período Final"),
                           QStringLiteral("Informe o período final das inclusões dos lançamentos desejados (formato "
                                          "dd/mm/aa):"),
                           final))
        return;
    Currency lote;
    if (!ug::SelecionaValorNumerico(QStringLiteral("Lote dos Lançamentos"),
                                    QStringLiteral("Informe o número do lote desejado:"), lote))
        return;
    // The lot is typed as a number that may have decimals; they are cut and not rounded, so 12.9
    // searches for lot 12.
    AbrirPeriodo(inicial, final, lote.toScaled().rescaled(0, RoundMode::TowardZero).units());
}

// Opens the entries dated within the period, both days included, and narrows them to a lot when
// one is given.
void TfmCtbLancamento::AbrirPeriodo(const QDate& inicial, const QDate& final, qint64 lote)
{
    // Lot 0 adds no condition: every lot of the period.
    const ug::Filtro filtro = ug::AdicionaFiltro(QStringLiteral("lanc.lcLote"), QString::number(lote), QString(),
                                                 db::FieldType::Integer, QStringLiteral("I"));
    std::vector<std::pair<QString, db::Value>> params{{QStringLiteral("pDataInicial"), inicial},
                                                     {QStringLiteral("pDataFinal"), final}};
    // The filter brings its SQL and its parameters as a pair. Both have to reach the same call,
    // otherwise the text would name a parameter without a value.
    for (const auto& p : filtro.params)
        params.push_back(p);
    abrir(QStringLiteral(" and Lanc.lcDataLancamento between :pDataInicial and :pDataFinal") + filtro.sql, params);
}

// Searches by lot alone, with no limit on the dates.
void TfmCtbLancamento::AbrirLote(qint64 lote)
{
    const ug::Filtro filtro = ug::AdicionaFiltro(QStringLiteral("lanc.lcLote"), QString::number(lote), QString(),
                                                 db::FieldType::Float, QStringLiteral("I"));
    abrir(filtro.sql, {filtro.params.begin(), filtro.params.end()});
}

// Asks for the entry's value in the currency of each discharge account tied to the given account,
// and stores each answer as its own row linked by LCSEQUENCIA. The checks run first, in this
// order: period lock, no counterpart account, and at least one discharge account.
void TfmCtbLancamento::InformarMoeda(int conta)
{
    frame::TdmCtb& dm = *frame::dmCtb;
    db::Query& q = lanc();
    // Its destructor runs on every way out, an exception included, because the instance exists
    // before the first check. Without it a refused value or an Abort would leave the detail
    // queries open.
    struct Fecha {
        frame::TdmCtb& dm;
        ~Fecha()
        {
            // A value its rules refused is dropped: the error is on its way to the user.
            ug::CancelarAlteracoes(dm.quCtbLancVar);
            dm.quCtbLancVar.close();
            // A discharge account the chart window is typing, whose save was just
            // refused, stays there: nothing may escape this destructor.
            if (!dm.quCtbCtaDesc.isEditing())
                dm.quCtbCtaDesc.close();
        }
    } fecha{dm};
    // A value in another currency changes its entry's period: the date shown and
    // the one stored (the lock tells the user itself).
    // Asked again after each value is typed: a lock committed meanwhile counts.
    const int sequencia = int(q.fieldByName(QStringLiteral("LCSEQUENCIA")).asInteger());
    // Both dates have to be free. If an entry stored on 31/01 has been retyped as 01/02 but not
    // saved, January and February are both checked. The stored date is read straight from the
    // table, since the query already holds the typed one; without a stored date an invalid QDate
    // is passed.
    const auto verificarBloqueio = [&] {
        const db::Value gravada = ug::dmGlobal->Database1.scalar(
            QStringLiteral("select LCDATALANCAMENTO from ACBM19LC where PACODIGO = :e and LCSEQUENCIA = :s"),
            {{QStringLiteral("e"), ug::dmGlobal->iEmpresaAtiva}, {QStringLiteral("s"), sequencia}});
        for (const QDate& data : {q.fieldByName(QStringLiteral("LCDATALANCAMENTO")).asDate(),
                                  gravada.isNull() ? QDate() : gravada.asDate()})
            if (ug::VerificaBloqueioAlteracao(data, QStringLiteral("CB")))
                throw Abort();
    };
    verificarBloqueio();
    if (q.fieldByName(QStringLiteral("LCCONTRAPARTIDA")).asInteger() > 0)
        ug::MostraAviso(QStringLiteral("Lançamento possui contra partida, portanto não é possível lançar valor variável "
                                       "na conta descarga."),
                        true);
    dm.CarregaContasDescarga(conta);
    if (dm.quCtbCtaDesc.isEmpty())
        ug::MostraAviso(QStringLiteral("Não há contas de descarga para esse lançamento"), true);
    // The side is taken from the entry once, before the loop: each value typed goes to the debit
    // or credit column that the entry itself uses.
    const bool debito = q.fieldByName(QStringLiteral("LCVALORDEBITO")).asCurrency().sign() > 0;
    const bool credito = q.fieldByName(QStringLiteral("LCVALORCREDITO")).asCurrency().sign() > 0;
    QString texto;
    for (dm.quCtbCtaDesc.first(); !dm.quCtbCtaDesc.eof(); dm.quCtbCtaDesc.next()) {
        db::DataSet& desc = dm.quCtbCtaDesc;
        const int descarga = int(desc.fieldByName(QStringLiteral("DCCODIGO")).asInteger());
        const QString moeda = desc.fieldByName(QStringLiteral("MOMOEDA")).asString();
        // Loads the row already stored for this entry, account and currency, if there is one. That
        // decides between changing it and adding a new one further down.
        dm.CarregaVariacaoLancamento(sequencia, descarga, moeda);
        db::Query& var = dm.quCtbLancVar;
        const bool existe = !var.isEmpty();
        // A stored value is offered with two to four decimals, so 5.1 shows as 5,10. The text is
        // declared outside the loop, so an account without a stored value starts from the text of
        // the account before it.
        if (existe && var.fieldByName(QStringLiteral("VCVALORDEBITO")).asCurrency().sign() > 0)
            texto = ptbr::formatNumber(var.fieldByName(QStringLiteral("VCVALORDEBITO")).asCurrency(), QStringLiteral("0.00##"));
        else if (existe && var.fieldByName(QStringLiteral("VCVALORCREDITO")).asCurrency().sign() > 0)
            texto = ptbr::formatNumber(var.fieldByName(QStringLiteral("VCVALORCREDITO")).asCurrency(), QStringLiteral("0.00##"));
        // Cancelling skips this account and goes on with the next; values stored earlier in the
        // loop stay.
        if (!ui::msg::inputQuery(QStringLiteral("Informar cotação variável da moeda:"),
                                 QStringLiteral("Informar o valor para moeda ")
                                     + desc.fieldByName(QStringLiteral("MODESCRICAO")).asString()
                                     + QStringLiteral(" na conta ")
                                     + desc.fieldByName(QStringLiteral("DCDESCRICAO")).asString() + u':',
                                 texto))
            continue;
        verificarBloqueio();
        if (existe)
            var.edit();
        else
            var.append();
        var.fieldByName(QStringLiteral("DCCODIGO")).setValue(descarga);
        var.fieldByName(QStringLiteral("LCSEQUENCIA")).setValue(sequencia);
        var.fieldByName(QStringLiteral("MOMOEDA")).setValue(moeda);
        const auto valor = ptbr::parseNumber(texto);
        if (!valor) {
            // The row is dropped before the warning, because that call does not come back: the
            // lines below use the parsed number without testing it again.
            var.cancel();
            ug::MostraAviso(QStringLiteral("Valor informado Inválido"), true);
        }
        if (debito)
            var.fieldByName(QStringLiteral("VCVALORDEBITO")).setValue(*valor);
        else if (credito)
            var.fieldByName(QStringLiteral("VCVALORCREDITO")).setValue(*valor);
        // Posted one account at a time, so a value refused later does not stop the earlier ones
        // from having been posted.
        var.post();
    }
}

// A setting that turns the automatic jumps between columns off. Both column handlers ask it each
// time, so a change takes effect at once.
bool TfmCtbLancamento::semSalto() const { return ug::dmGlobal->SemSaltoDeColunas(); }

// Wraps actions that need an existing entry. After the save it makes sure a row is left, and the
// action runs only then.
void TfmCtbLancamento::comLancamento(const std::function<void()>& action)
{
    // Saved first: an untouched new row is dropped, and then there may be no entry.
    ug::SalvarAlteracoes(lanc());
    if (!lanc().isActive() || lanc().isEmpty())
        ug::MostraAviso(QStringLiteral("Selecione um lançamento válido!"), true);
    action();
}

void TfmCtbLancamento::abrirHistorico()
{
    // Saved before the memo opens, so that Esc there throws away what was typed in the memo and
    // not the other columns of the row.
    ug::SalvarAlteracoes(lanc());
    ui::createForm(fmCtbLancamentoHist, dsLancamento);
    fmCtbLancamentoHist->ShowModal();
    // ShowModal returns when the window is closed, so it can be deleted here. The variable is
    // cleared so that it does not keep the address of a deleted form.
    delete fmCtbLancamentoHist.get();
    fmCtbLancamentoHist = nullptr;
}

// Lets the user pick a standard history, puts the row in edit and hands code and description to
// the caller, which decides what to store. Cancelling leaves the row untouched, and not even in
// edit.
void TfmCtbLancamento::historicoPadrao(const std::function<void(const QString&, const QString&)>& apply)
{
    QString codigo, descricao, nada;
    if (!ug::SelecionaPesquisaGeral(33, codigo, descricao, nada, QStringLiteral("hcCodigo"), QStringLiteral("hcDescricao")))
        return;
    lanc().edit();
    apply(codigo, descricao);
}

// Handles the window's shortcuts. In each branch the key is set to 0 before the work starts, so it
// stays consumed even if the action opens a dialog or ends in an exception; other keys pass on to
// the grid.
void TfmCtbLancamento::teclas(int& key, Qt::KeyboardModifiers shift)
{
    // The keypad flag is ignored, but Shift or Alt held along with Ctrl makes the combination a
    // different one.
    const bool ctrlOnly = (shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    db::Query& q = lanc();
    auto handled = [&key] { key = 0; };
    if (ctrlOnly && key == Qt::Key_D) {
        handled();
        // While this is on, leaving the counterpart account no longer jumps over the date; see
        // saindoDaColuna.
        bParaNaData = !bParaNaData;
    } else if (ctrlOnly && key == Qt::Key_R) {
        handled();
        // Keeps the two accounts of the current row in the data module. The row itself is not
        // changed.
        frame::dmCtb->ContraPartidaRepetida = int(q.fieldByName(QStringLiteral("LCCONTRAPARTIDA")).asInteger());
        frame::dmCtb->ContaRepetida = int(q.fieldByName(QStringLiteral("PCCODIGO")).asInteger());
    } else if (key == Qt::Key_F1) {
        handled();
        comLancamento([&q] {
            ui::createForm(fmLFLancamentoDCTF);
            fmLFLancamentoDCTF->ShowModal();
            ug::SalvarAlteracoes(q);
        });
    } else if (key == Qt::Key_F3) {
        handled();
        InformarMoeda(int(q.fieldByName(QStringLiteral("PCCODIGO")).asInteger()));
    } else if (key == Qt::Key_F4) {
        handled();
        SelecaoCtbLancamentosPeriodo();
    } else if (key == Qt::Key_F5) {
        handled();
        comLancamento([this] { abrirHistorico(); });
    } else if (key == Qt::Key_F6) {
        handled();
        InstanciaCtbLancamentoLote()->ShowModal();
    } else if (key == Qt::Key_F8) {
        handled();
        // A row that cannot be saved stops here, before the user spends time in the search window;
        // the reload would save it anyway.
        ug::SalvarAlteracoes(q);
        int sequencia = 0;
        if (SelecionaCtbLancamento(sequencia))
            CarregaLancamento(sequencia);
    } else if (key == Qt::Key_F9) {
        handled();
        contaPesquisada(QStringLiteral("PCCODIGO"));
    } else if (key == Qt::Key_F7) {
        handled();
        historicoPadrao([&q](const QString& codigo, const QString&) {
            q.fieldByName(QStringLiteral("HCCODIGO")).setAsString(codigo);
        });
    } else if (key == Qt::Key_F11) {
        handled();
        // A new row is added only while browsing. If a row is already being typed or changed, the
        // last accounts are filled into that one.
        if (q.state() == db::DataSetState::Browse)
            q.append();
        q.fieldByName(QStringLiteral("PCCODIGO")).setValue(frame::dmCtb->UltimaContaLancamento);
        q.fieldByName(QStringLiteral("LCCONTRAPARTIDA")).setValue(frame::dmCtb->UltimaContraPartidaLancamento);
        activateWindow();
    } else if (key == Qt::Key_F12) {
        handled();
        bLoteDocumento = !bLoteDocumento;
        sbTeclas2->setPanelText(3, bLoteDocumento ? QStringLiteral("F12 - Desativar Lote e Documento")
                                                  : QStringLiteral("F12 - Ativar Lote e Documento"));
    } else if (key == Qt::Key_Clear && dbgdCtbLancamento->selectedIndex() == ColHistorico) {
        handled();
        selecionaPontoEVirgula(true);
    }
}

// Goes to the first semicolon of the history text, which marks the spot to complete. In "Pagto NF
// ;" it is at position 9: selected, it is replaced by the next character typed; with caretBefore
// the cursor stops in front of it and the semicolon stays. One at position 0 is selected in both
// cases.
void TfmCtbLancamento::selecionaPontoEVirgula(bool caretBefore)
{
    if (!dsLancamento.edit())
        return;
    // The cell editor has to be open first, since the text is read from it and the cursor is
    // placed in it.
    dbgdCtbLancamento->showEditor();
    const int at = int(dbgdCtbLancamento->editorText().indexOf(u';'));
    if (at < 0)
        return;
    if (caretBefore && at > 0)
        dbgdCtbLancamento->setEditorCursorPosition(at);
    else
        dbgdCtbLancamento->setEditorSelection(at, 1);
}

// Searches for an account and writes it to the given field, which serves both the account and its
// counterpart. The row goes into edit after a choice has been made, so cancelling changes nothing.
void TfmCtbLancamento::contaPesquisada(const QString& field)
{
    int conta = 0;
    QString descricao;
    if (!SelecionaCtbConta(conta, descricao))
        return;
    lanc().edit();
    lanc().fieldByName(field).setValue(conta);
}

// Opens the search that fits the selected column. Columns without a case do nothing.
void TfmCtbLancamento::botaoDaColuna()
{
    db::Query& q = lanc();
    switch (dbgdCtbLancamento->selectedIndex()) {
    case ColConta:
        contaPesquisada(QStringLiteral("PCCODIGO"));
        break;
    case ColContraPartida:
        contaPesquisada(QStringLiteral("LCCONTRAPARTIDA"));
        break;
    case ColCentroCusto:
    case ColCentroCustoDescricao: {
        QString codigo, nada2, nada3;
        if (ug::SelecionaPesquisaGeral(20, codigo, nada2, nada3, QStringLiteral("ccCodigo"))) {
            q.edit();
            q.fieldByName(QStringLiteral("CCCODIGO")).setAsString(codigo);
        }
        break;
    }
    case ColHistoricoCodigo:
        historicoPadrao([&q](const QString& codigo, const QString&) {
            q.fieldByName(QStringLiteral("HCCODIGO")).setValue(codigo.toLongLong());
        });
        break;
    case ColHistorico:
        abrirHistorico();
        break;
    default:
        break;
    }
}

// Shortens the way through a row by sending the cursor past columns that need no typing. The
// selected index is still the column being left, and setting it chooses where to go.
void TfmCtbLancamento::saindoDaColuna()
{
    if (semSalto())
        return;
    db::Query& q = lanc();
    // A row without a date must not be jumped over it, so the two moves to the debit column need
    // one already filled in.
    const bool comData = !q.fieldByName(QStringLiteral("LCDATALANCAMENTO")).isNull();
    switch (dbgdCtbLancamento->selectedIndex()) {
    case ColConta:
        // With the counterpart columns hidden, its own jump can never happen, so the account
        // column makes it instead.
        if (comData && !dbgdCtbLancamento->column(ColContraPartida).visible())
            dbgdCtbLancamento->setSelectedIndex(ColDebito);
        break;
    case ColContraPartida:
        if (comData && !bParaNaData)
            dbgdCtbLancamento->setSelectedIndex(ColDebito);
        break;
    case ColData:
        // For an account whose balance is of type C the debit column is passed over and the cursor
        // goes straight to credit.
        if (q.fieldByName(QStringLiteral("PCSALDO")).asString() == u"C")
            dbgdCtbLancamento->setSelectedIndex(ColCredito);
        break;
    default:
        break;
    }
}

void TfmCtbLancamento::entrandoNaColuna()
{
    const int column = dbgdCtbLancamento->selectedIndex();
    // Handled ahead of the setting, so the semicolon is selected even when column jumps are turned
    // off.
    if (column == ColHistorico) {
        selecionaPontoEVirgula(false);
        return;
    }
    if (semSalto())
        return;
    // Lot and document are passed over while F12 has them turned off. Credit is passed over once
    // the debit is above zero, the amount having been given on that side.
    if ((column == ColLote || column == ColDocumento) && !bLoteDocumento)
        dbgdCtbLancamento->moveToNextColumn();
    else if (column == ColCredito && lanc().fieldByName(QStringLiteral("LCVALORDEBITO")).asCurrency().sign() > 0)
        dbgdCtbLancamento->moveToNextColumn();
}

// Edits the history of the grid's current row through the data source handed in. It is not owned
// here, so it has to outlive this window.
TfmCtbLancamentoHist::TfmCtbLancamentoHist(db::DataSource& source) : Form(QStringLiteral("fmCtbLancamentoHist"))
{
    setCaption(QStringLiteral("Histórico do Lançamento"));
    setBorderStyle(ui::BorderStyle::ToolWindow);
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    dbmeHistorico = new ui::DbMemo(QStringLiteral("dbmeHistorico"), this);
    dbmeHistorico->setDataSource(&source);
    dbmeHistorico->setDataField(QStringLiteral("LCHISTORICO"));
    bbPesqhist = new ui::Button(QStringLiteral("bbPesqhist"), QStringLiteral("&Histórico Padrão"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbmeHistorico);
    layout->addWidget(bbPesqhist, 0, Qt::AlignRight);
    resize(520, 260);
    bbPesqhist->OnClick = [] {
        db::Query& q = lanc();
        q.edit();
        QString codigo, descricao, nada;
        if (ug::SelecionaPesquisaGeral(33, codigo, descricao, nada, QStringLiteral("hcCodigo"),
                                       QStringLiteral("hcDescricao"))) {
            db::Field& historico = q.fieldByName(QStringLiteral("LCHISTORICO"));
            // The standard text is added after what is already there, with a blank between, and
            // does not replace it.
            historico.setValue(historico.asString() + u' ' + descricao);
        }
        // Runs whether or not a text was picked. What is saved here is no longer pending, so a
        // later Esc does not take it back.
        ug::SalvarAlteracoes(q);
    };
    // Esc drops what was typed here; closing otherwise saves it. A refused save
    // has shown its message and the window still closes: the row stays in edit
    // in the grid, where the user fixes it or presses Esc.
    setKeyPreview(true);
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Escape)
            return;
        key = 0;
        ug::CancelarAlteracoes(lanc());
        // Set before Close, because OnClose looks at it to tell a cancelled edit from a normal
        // closing, which saves.
        m_cancelado = true;
        Close();
    };
    OnClose = [this](ui::CloseAction&) {
        if (!m_cancelado)
            ug::SalvarAntesDeFechar(lanc());
    };
}

// Entry point for other windows: shows the entry in the open grid, and does nothing when that
// window is not open.
void CarregaCtbLancamento(int sequencia)
{
    if (fmCtbLancamento)
        fmCtbLancamento->CarregaLancamento(sequencia);
}

}  // namespace ctb::ledger
