/*
 * Edits a tax assessment, a header with its credit and debit lines, held in two datasets of the
 * shared data module that the code reaches through cabecalho() and linhas(). Moving or searching
 * first settles what is being typed in deixarCabecalho, then loads the other header, then lets
 * AplicarSituacao set the buttons and the grid by its situation. A closed assessment can be turned
 * into a payable, whose key is written back to the header, or previewed as a DARF or GARE.
 * InstanciaApuracaoImpostos makes the window, and the close handler unties it from the data module
 * before it is freed.
 */
#include "uApuracaoImpostos.h"

#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "Field.h"
#include "Messages.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uBotoesRegistro.h"
#include "uControlesJanela.h"
#include "uCtbDARF.h"
#include "uDados.h"
#include "uDataCtb.h"
#include "uDataLFApuracao.h"
#include "uJanela.h"
#include "uLFContaNosTotais.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uPesquisa.h"
#include "uPesquisaGeral.h"
#include "uRegistro.h"
#include "uRelGare.h"
#include "uTitulos.h"
#include "udmRelCTB.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

namespace ctb::fiscal_books {

using frame::dmCtb;
using ledger::BotaoComDica;
using ledger::CampoLigado;

namespace {

ui::FormVar<TfmApuracaoImpostos> janela;

// A function, not a stored reference, so dmCtb is read at the time of use and not while the
// program's statics are being set up.
db::Query& cabecalho() { return dmCtb->quLFApuracaoImp; }
db::Query& linhas() { return dmCtb->quLFLancApuracaoImp; }
QString campo(db::DataSet& d, const char* nome) { return d.fieldByName(QLatin1String(nome)).asString(); }

// The trace pair of a handler, "[TfmApuracaoImpostos.<handler>]".
class Rastro {
public:
    // The constructor writes the opening mark and the destructor the closing one, so the pair is
    // complete on an early return or an exception too. The object needs a name: an unnamed one
    // would close its pair on the same line.
    explicit Rastro(const char* handler)
        : m_mark(QStringLiteral("[TfmApuracaoImpostos.%1]").arg(QLatin1String(handler)))
    {
        ug::Log(m_mark, QStringLiteral("***INICIO"));
    }
    ~Rastro() { ug::Log(m_mark, QStringLiteral("***FIM")); }
    void operator()(const QString& text) const { ug::Log(m_mark, text); }

private:
    QString m_mark;
};

// The base module's S/N company setting handed to CodigoCadastralDisponivel.
bool codigoAposMaior() { return ug::dmGlobal->ConfigEmpresa(QStringLiteral("CODIGO_SEQUENCIAL"), QStringLiteral("N")) == u"S"; }

bool sim(const QString& pergunta)
{
    // Any answer but "Sim", a dismissed question included, counts as no. deixarCabecalho asks for
    // itself because it has to tell "Não" from no answer.
    return ug::MostraPergunta(pergunta, {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não") == u"Sim";
}

// A column of the tax register for the header's tax; "" without a tax.
QString doImposto(const char* coluna)
{
    const QString imposto = campo(cabecalho(), "IMCODIGO");
    // A blank code returns before the query. The trimmed text serves this test alone; the query
    // gets the field's own value.
    if (imposto.trimmed().isEmpty())
        return {};
    return ug::CarregaDado(QLatin1String(coluna), QStringLiteral("ALFC30IM"), QStringLiteral("where IMCODIGO = :i"),
                           {{QStringLiteral("i"), cabecalho().fieldByName("IMCODIGO").value()}});
}

// The header's tax due date, or the stop with its message when the tax has no due day.
QString vencimentoDoImposto(const QDate& hoje)
{
    // An empty due-day column reads as day 0 through toInt.
    const QString vencimento = VencimentoApuracao(doImposto("IMDIAVENCIMENTO").toInt(), hoje);
    // The callers have no test for an empty result: they count on this notice, with `true`, not
    // coming back. The same holds for the other notices with `true` in this window.
    if (vencimento.isEmpty())
        ug::MostraAviso(QStringLiteral("Entre com uma data válida"), true);
    return vencimento;
}

}  // namespace

// Reads the date back from its text, so a text that is no date ends as "". "05/03/2024" comes out
// as "5/3/2024", the form that gerarContasPagar parses again with the same pattern; the two have
// to change together.
QString VencimentoApuracao(int dia, const QDate& hoje)
{
    const QDate d = QDate::fromString(frame::VencimentoGare(dia, hoje), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("d/M/yyyy")) : QString();
}

// The four data sources take the addresses of dmCtb's datasets at once, so the data module must
// exist before the window is made. The close handler clears them again.
TfmApuracaoImpostos::TfmApuracaoImpostos()
    : Form(QStringLiteral("fmApuracaoImpostos")),
      dsApuracao(&dmCtb->quLFApuracaoImp),
      dsLancamentos(&dmCtb->quLFLancApuracaoImp),
      dsTipoImposto(&dmCtb->quTipoImposto),
      dsSituacao(&dmCtb->quSitApuracaoImp)
{
    setCaption(QStringLiteral("Cadastro de Apuração de Impostos"));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    setDefaultCloseAction(ui::CloseAction::Free);

    auto icone = [this](const char* nome, QStyle::StandardPixmap pixmap, const char* dica) {
        auto* b = BotaoComDica(this, nome, "", dica);
        b->setIcon(style()->standardIcon(pixmap));
        // The button shows no text, so its hint also serves as the name that screen readers
        // announce.
        b->setAccessibleName(QString::fromUtf8(dica));
        b->setFixedWidth(28);
        return b;
    };
    // `chave` names both the header's field and the key of the list, so this works just for lists
    // whose key has the same name as the header's column.
    auto lookup = [this](const char* nome, const char* chave, const char* lista, db::DataSource* fonte) {
        auto* c = new ui::DbLookupCombo(QString::fromLatin1(nome), this);
        c->setDataSource(&dsApuracao);
        c->setDataField(QString::fromLatin1(chave));
        c->setListSource(fonte);
        c->setKeyField(QString::fromLatin1(chave));
        c->setListField(QString::fromLatin1(lista));
        c->setMinimumWidth(260);
        return c;
    };
    edCodigo = CampoLigado(this, &dsApuracao, "edCodigo", "APCODIGO");
    // The code is not typed: it comes from a loaded header or from NovoCodigo.
    edCodigo->setEnabled(false);
    btAnterior = BotaoComDica(this, "btAnterior", "Anterior", "Anterior");
    btProximo = BotaoComDica(this, "btProximo", "Próximo", "Próximo");
    btNovoReg = icone("btNovoReg", QStyle::SP_FileIcon, "Novo código");
    btPesqCodigo = icone("btPesqCodigo", QStyle::SP_FileDialogContentsView, "Pesquisar Apuração");
    btImportaCred = BotaoComDica(this, "btImportaCred", "", "Importar Movimento Fiscal");
    btImportaCred->setVisible(false);
    edFilial = CampoLigado(this, &dsApuracao, "edFilial", "APFILIAL");
    edFilial->setAlignment(Qt::AlignRight);
    edFilial->setMaximumWidth(50);
    dbcbTipoImposto = lookup("dbcbTipoImposto", "IMCODIGO", "IMDESCRICAO", &dsTipoImposto);
    btPesqTpImposto = icone("btPesqTpImposto", QStyle::SP_FileDialogContentsView, "Pesquisar Tipo de Imposto");
    // The period's dates with four-digit years.
    for (const char* data : {"APDATA_INICIO", "APDATA_FIM"}) {
        // The format and mask belong to the fields of the shared dataset, not to this window's
        // edits, so other controls bound to the same fields take them too.
        db::Field& f = cabecalho().fieldByName(QLatin1String(data));
        f.setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
        f.setEditMask(QStringLiteral("!99/99/0000;1;_"));
    }
    dbdeDataInicio = CampoLigado(this, &dsApuracao, "dbdeDataInicio", "APDATA_INICIO");
    dbdeDataFinal = CampoLigado(this, &dsApuracao, "dbdeDataFinal", "APDATA_FIM");
    dbcbSituacao = lookup("dbcbSituacao", "ASCODIGO", "ASDESCRICAO", &dsSituacao);
    btPesqSituacao = icone("btPesqSituacao", QStyle::SP_FileDialogContentsView, "Pesquisar Situação");

    // Made inside its group, so that Tab reaches it after the header and before the buttons.
    auto* grupo = new QGroupBox(QStringLiteral("Lançamentos "), this);
    dbgdLancApuracaoImp = new ui::DbGrid(QStringLiteral("dbgdLancApuracaoImp"), grupo);
    dbgdLancApuracaoImp->setDataSource(&dsLancamentos);
    struct Coluna {
        const char* field;
        const char* title;
        int width;
        bool visivel;
    };
    for (const Coluna& c : {Coluna{"APCODIGO", "Cód. Apuração", 60, false},
                            Coluna{"APITSEQUENCIA", "Seq. Apuração", 60, false},
                            Coluna{"APITDESCRICAO", "Descrição ", 300, true},
                            Coluna{"APITVALOR_CREDITO", "+ Valor Crédito", 80, true},
                            Coluna{"APITVALOR_DEBITO", "- Valor Débito", 80, true}}) {
        auto& col = dbgdLancApuracaoImp->addColumn(QString::fromLatin1(c.field));
        // Titles carry accents and are read as UTF-8; the field names are plain ASCII, where
        // Latin-1 gives the same text.
        col.setTitle(QString::fromUtf8(c.title));
        col.setWidth(c.width);
        col.setVisible(c.visivel);
    }

    btNovo = BotaoComDica(this, "btNovo", "&Novo", "Novo");
    btSalvar = BotaoComDica(this, "btSalvar", "&Salvar", "Salvar");
    btCancelar = BotaoComDica(this, "btCancelar", "&Cancelar", "Cancelar");
    btExcluir = BotaoComDica(this, "btExcluir", "&Excluir", "Excluir");
    btGerarCP = BotaoComDica(this, "btGerarCP", "&Gerar CP", "Gerar Contas à Pagar");
    btVisualizar = BotaoComDica(this, "btVisualizar", "&Visualizar", "Visualizar");
    btSair = BotaoComDica(this, "btSair", "Sa&ir", "Sair");
    stInformacoes = new ui::StatusBar(QStringLiteral("stInformacoes"), this);
    for (int i = 0; i < 3; ++i)
        stInformacoes->addPanel(150);

    auto* campos = new QGridLayout;
    auto rotulo = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), this); };
    // Lays one row of the header panel: the label in column 0 and the controls side by side in
    // column 1. A second label, as in the period's row, is passed as one of the controls.
    auto fila = [&](int linha, const char* texto, std::initializer_list<QWidget*> controles) {
        campos->addWidget(rotulo(texto), linha, 0);
        auto* caixa = new QHBoxLayout;
        for (QWidget* w : controles)
            caixa->addWidget(w);
        caixa->addStretch();
        campos->addLayout(caixa, linha, 1);
    };
    fila(0, "Código", {edCodigo, btAnterior, btProximo, btNovoReg, btPesqCodigo, btImportaCred});
    fila(1, "Filial", {edFilial});
    fila(2, "Tipo de Imposto", {dbcbTipoImposto, btPesqTpImposto});
    fila(3, "Período Inicial", {dbdeDataInicio, rotulo("Período Final"), dbdeDataFinal});
    fila(4, "Situação", {dbcbSituacao, btPesqSituacao});
    (new QVBoxLayout(grupo))->addWidget(dbgdLancApuracaoImp);
    auto* botoes = new QHBoxLayout;
    for (auto* b : {btNovo, btSalvar, btCancelar, btExcluir, btGerarCP, btVisualizar})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(btSair);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addWidget(grupo, 1);
    layout->addLayout(botoes);
    layout->addWidget(stInformacoes);
    resize(640, 460);

    btNovoReg->OnClick = [this] { NovoCodigo(); };
    btAnterior->OnClick = [this] { Navegar(QStringLiteral("<")); };
    btProximo->OnClick = [this] { Navegar(QStringLiteral(">")); };
    btPesqCodigo->OnClick = [this] { PesquisarCodigo(); };
    btImportaCred->OnClick = [this] { importarMovimentoFiscal(); };
    btPesqTpImposto->OnClick = [this] { PesquisarTipoImposto(); };
    btPesqSituacao->OnClick = [this] { PesquisarSituacao(); };
    btNovo->OnClick = [this] { Novo(); };
    btSalvar->OnClick = [this] { Salvar(); };
    btCancelar->OnClick = [this] { Cancelar(); };
    btExcluir->OnClick = [this] { Excluir(); };
    btGerarCP->OnClick = [this] { gerarContasPagar(); };
    btVisualizar->OnClick = [this] { Visualizar(); };
    btSair->OnClick = [this] { Close(); };
    dbgdLancApuracaoImp->OnTitleClick = [this](int coluna) {
        ug::OrdenarPorColuna(*dbgdLancApuracaoImp, coluna);
        ug::SalvarConfiguracaoDBGrid(*dbgdLancApuracaoImp, false);
    };

    OnCreate = [this] {
        Rastro r("FormCreate");
        ug::CarregarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
        ug::SalvarConfiguracaoDBGrid(*dbgdLancApuracaoImp, true);
        // Code "0" stands for the empty window, so no header shows until one is searched for,
        // moved to or created.
        Carregar(QStringLiteral("0"));
        dmCtb->quSitApuracaoImp.open();
        dmCtb->quTipoImposto.open();
    };
    // Taxes and situations changed in other windows show at once.
    OnActivate = [] {
        Rastro r("FormActivate");
        dmCtb->quTipoImposto.close();
        dmCtb->quSitApuracaoImp.close();
        dmCtb->quTipoImposto.open();
        dmCtb->quSitApuracaoImp.open();
    };
    OnClose = [this](ui::CloseAction& action) {
        Rastro r("FormClose");
        // Leaving asks about a header being typed, as moving to another does; a
        // typed line is saved first; a refused save keeps the window.
        if (!deixarCabecalho() || !ug::SalvarAntesDeFechar(linhas()) || !ug::SalvarAntesDeFechar(cabecalho())) {
            // The tests before this stop at the first refusal: the question about the header, then
            // the lines, then the header's save. Neither dataset has been closed and no binding
            // cut yet, so the user can go on in the window.
            action = ui::CloseAction::None;
            return;
        }
        linhas().close();
        cabecalho().close();
        ug::SalvarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
        ug::SalvarConfiguracaoDBGrid(*dbgdLancApuracaoImp, false);
        // Nothing of the data module may be held once the window lets go.
        for (db::DataSource* ds : {&dsApuracao, &dsLancamentos, &dsTipoImposto, &dsSituacao})
            ds->setDataSet(nullptr);
        // Cleared before the window is freed, or users of this global pointer would reach a window
        // that is gone.
        frame::fmApuracaoImpostos = nullptr;
        action = ui::CloseAction::Free;
    };
}

TfmApuracaoImpostos::~TfmApuracaoImpostos() = default;

bool TfmApuracaoImpostos::event(QEvent* e)
{
    // The trace object lives just for this `if`, so both marks are written before the event goes
    // on. The base class must still get it, as it does the normal handling of every event.
    if (e->type() == QEvent::WindowDeactivate)
        Rastro r("FormDeactivate");
    return Form::event(e);
}

void TfmApuracaoImpostos::Carregar(const QString& codigo) { dmCtb->CarregaApuracaoImpostos(codigo); }

// Sets the window by the loaded header. With ASTIPO "F" the payable button is on and the lines are
// read-only; the preview also needs IMTIPOID "F" or "E", the two kinds Visualizar handles. The "F"
// of one column has nothing to do with that of the other. A closed or empty dataset counts as not
// closed for the assessment, and its fields are then not read.
void TfmApuracaoImpostos::AplicarSituacao()
{
    const bool fechada = cabecalho().isActive() && !cabecalho().isEmpty() && campo(cabecalho(), "ASTIPO") == u"F";
    const QString tipo = fechada ? campo(cabecalho(), "IMTIPOID") : QString();
    btGerarCP->setEnabled(fechada);
    btVisualizar->setEnabled(fechada && (tipo == u"F" || tipo == u"E"));
    dbgdLancApuracaoImp->setReadOnly(fechada);
}

void TfmApuracaoImpostos::NovoCodigo()
{
    const QString livre = ug::CodigoCadastralDisponivel(QStringLiteral("APCODIGO"), QStringLiteral("ALFM20AP"), QString(),
                                                        9999999, QString(), {}, codigoAposMaior());
    // A new header comes with the free code, which is no typing: left as it came,
    // it goes without a question. On a header being typed the code is asked anew.
    const auto codigo = [&livre](db::DataSet& d) { d.fieldByName("APCODIGO").setAsString(livre); };
    if (cabecalho().state() == db::DataSetState::Insert)
        codigo(cabecalho());
    else
        ug::InserirRegistro(cabecalho(), codigo);
    // Typing starts in the header, not on the button that was last pressed.
    ledger::FocarCampoDigitavel(edCodigo);
}

// Settles the header before another takes its place; true means the caller may go on. Nothing
// typed: dropped without a question. "Sim" saves, "Não" drops the lines' and the header's edits,
// and no answer changes nothing and returns false, on which the callers stay where they are.
bool TfmApuracaoImpostos::deixarCabecalho()
{
    db::Query& q = cabecalho();
    // Brings what is still in the focused edit into the dataset; without it isModified below could
    // miss the last thing typed.
    q.updateRecord();
    if (!q.isEditing() || !q.isModified()) {
        // Also takes away a new header that holds just the code NovoCodigo gave it, since that
        // code does not count as typing.
        ug::CancelarAlteracoes(q);
        return true;
    }
    const QString resposta =
        ug::MostraPergunta(QStringLiteral("Deseja salvar as alterações ?"), {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não");
    if (resposta == u"Sim") {
        ug::SalvarAlteracoes(q);
        return true;
    }
    if (resposta != u"Não")
        return false;
    // The lines go first, while the header they belong to is still the current one.
    ug::CancelarAlteracoes(linhas());
    q.cancel();
    return true;
}

void TfmApuracaoImpostos::Navegar(const QString& direcao)
{
    if (!deixarCabecalho())
        return;
    // Read after the header is settled: dropping a new header changes which row is current, and
    // the step has to start from the row that remains. With 3, 5 and 9 stored, "<" from 5 leads to
    // 3 and ">" to 9.
    const db::Value atual = ledger::ChaveAtual(cabecalho(), "APCODIGO");
    const QString codigo = ug::RegistroAnteriorProximo(QStringLiteral("ALFM20AP"), QStringLiteral("APCODIGO"), direcao,
                                                       QStringLiteral("APCODIGO"), atual);
    // Past the first or the last this is "0": the window empties, as the chart of accounts does.
    Carregar(codigo);
    AplicarSituacao();
}

void TfmApuracaoImpostos::PesquisarCodigo()
{
    // Settled before the search opens, so when the search is given up the header has already been
    // saved or dropped.
    if (!deixarCabecalho())
        return;
    QString codigo, nada1, nada2;
    if (!ug::SelecionaPesquisaGeral(95, codigo, nada1, nada2, QStringLiteral("APCODIGO")))
        return;
    Carregar(codigo);
    AplicarSituacao();
}

// Fills one header column from a lookup. `coluna` names both the column wanted from the chosen row
// and the header field that receives it.
void TfmApuracaoImpostos::pesquisarNoCabecalho(int tipo, const char* coluna)
{
    db::Query& q = cabecalho();
    // The header has to be in editing before its field can be set: an empty dataset gets a new
    // row, a stored one goes into edit, and one already being typed is left as it is. If the
    // lookup is then given up, the header stays in editing but unmodified, which deixarCabecalho
    // later drops without asking.
    if (q.state() == db::DataSetState::Browse)
        q.isEmpty() ? ug::InserirRegistro(q) : q.edit();
    QString codigo, nada1, nada2;
    if (ug::SelecionaPesquisaGeral(tipo, codigo, nada1, nada2, QLatin1String(coluna)))
        q.fieldByName(QLatin1String(coluna)).setAsString(codigo);
}

void TfmApuracaoImpostos::PesquisarTipoImposto() { pesquisarNoCabecalho(99, "IMCODIGO"); }

void TfmApuracaoImpostos::PesquisarSituacao() { pesquisarNoCabecalho(130, "ASCODIGO"); }

void TfmApuracaoImpostos::Novo()
{
    if (!deixarCabecalho())
        return;
    Carregar(QStringLiteral("0"));
    // With a free code at once: a header saved with the new-record rule's 0 would
    // be what loading "0", the empty window, shows.
    NovoCodigo();
}

void TfmApuracaoImpostos::Salvar()
{
    Rastro r("btSalvarClick");
    db::Query& q = cabecalho();
    q.updateRecord();
    // With nothing changed there is no question and no reload.
    if (!q.isEditing() || !q.isModified())
        return;
    // On a no the header stays in editing with what was typed; dropping it is the work of
    // Cancelar.
    if (!sim(QStringLiteral("Deseja salvar as alterações ?")))
        return;
    r(QStringLiteral("Vai salvar as alterações"));
    ug::SalvarAlteracoes(q);
    r(QStringLiteral("Salvou as alterações"));
    // Loaded again by its own code so that AplicarSituacao judges the stored row, with the type of
    // the situation just saved and not the one read earlier.
    Carregar(campo(q, "APCODIGO"));
    r(QStringLiteral("Passou pelo CarregaApuracaoImpostos"));
    r(QStringLiteral("dmCtb.quLFApuracaoImpASTIPO.AsString = ") + campo(q, "ASTIPO"));
    AplicarSituacao();
}

void TfmApuracaoImpostos::Cancelar()
{
    // Drops the header's edit without a question. A line being typed in the grid is not touched.
    if (cabecalho().isEditing())
        cabecalho().cancel();
}

// Three cases: a header not yet stored is dropped after the question, a closed or empty dataset
// does nothing, and a stored header is deleted together with its lines.
void TfmApuracaoImpostos::Excluir()
{
    db::Query& q = cabecalho();
    if (q.state() == db::DataSetState::Insert) {
        // Nothing stored yet: deleting it is dropping what was typed, once confirmed.
        if (ui::msg::confirmDelete()) {
            ug::CancelarAlteracoes(linhas());
            q.cancel();
        }
        return;
    }
    if (!q.isActive() || q.isEmpty())
        return;
    if (!ui::msg::confirmDelete())
        return;
    // What was being typed goes with the assessment the user chose to delete.
    ug::CancelarAlteracoes(linhas());
    ug::CancelarAlteracoes(q);
    // The lines and the header in one unit; the payable generated from it stays.
    {
        db::UnitOfWork unidade(ug::dmGlobal->IBTransaction1());
        // The lines go by statement, whichever of them the grid has loaded, and before the header
        // they refer to. The commit comes after both, so a failure in between does not leave a
        // header without its lines.
        ug::DeletaRegistros(QStringLiteral("ALFM20APIT"), QStringLiteral("where APCODIGO = :c"),
                            {{QStringLiteral("c"), q.fieldByName("APCODIGO").value()}});
        q.deleteRecord();
        unidade.commit();
    }
    // Runs after the block has ended, so the unit of work is over before the window is emptied.
    Carregar(QStringLiteral("0"));
}

// Adds one credit line with the tax withheld in the period's fiscal documents. It replaces an
// earlier imported line if the user agrees, checks the tax, sums six withheld taxes in one query
// and picks the one the header's tax stands for.
void TfmApuracaoImpostos::importarMovimentoFiscal()
{
    db::Query& q = cabecalho();
    ug::SalvarAlteracoes(q);
    if (!q.isActive() || q.isEmpty())
        return;
    const db::Value apuracao = q.fieldByName("APCODIGO").value();
    const ug::Params chave{{QStringLiteral("c"), apuracao}};
    // The same condition counts the lines and deletes them, so what goes is what the question was
    // about. Lines typed by hand lack the 'S' mark and stay.
    const QString importadas = QStringLiteral("where APCODIGO = :c and APITIMPORTACAO_MOV_FISCAL = 'S'");
    if (ug::CarregaNumeroInteiro(QStringLiteral("count(*)"), QStringLiteral("ALFM20APIT"), importadas, chave) > 0) {
        if (!sim(QStringLiteral("Já existe um lançamento automático do Movimento Fiscal. Deseja sobrescrevê-lo?")))
            return;
        // A line being typed is saved before the dataset is closed. The reopening is needed
        // because the delete went by statement, behind the dataset's back.
        ug::SalvarAlteracoes(linhas());
        ug::DeletaRegistrosCommit({QStringLiteral("ALFM20APIT")}, importadas, chave);
        linhas().close();
        linhas().open();
    }
    if (campo(q, "IMCODIGO").trimmed().isEmpty())
        ug::MostraAviso(QStringLiteral("Você deve informar o Tipo de Imposto."), true);

    // The period's bounds as dates: its whole last day counts.
    const QDate inicio = q.fieldByName("APDATA_INICIO").asDate();
    const QDate fim = q.fieldByName("APDATA_FIM").asDate();
    // The columns, the descriptions and `somas` share one index, which is also the tax code less
    // one: code "1" is index 0. An entry moved in one list has to move in the other.
    const char* const colunas[] = {"FMITIRVALOR",   "FMITVALORINSS", "FMITCOFINSVALOR",
                                   "FMITCSLLVALOR", "FMITPISVALOR",  "FMITVALORISSQN"};
    const char* const descricoes[] = {"Movimento Fiscal - IR",   "Movimento Fiscal - INSS", "Movimento Fiscal - COFINS",
                                      "Movimento Fiscal - CSLL", "Movimento Fiscal - PIS",  "Movimento Fiscal - ISSQN"};
    Currency somas[6];
    {
        auto soma = ug::CriarIbQuery();
        QStringList expressoes;
        // Each sum is given its column's own name, by which the loop after the query reads it.
        for (const char* c : colunas)
            expressoes << QStringLiteral("%1 as %2")
                              .arg(frame::SomaCentavos(QStringLiteral("it.") + QLatin1String(c)), QLatin1String(c));
        // Each item once, though its document has several lines in the period,
        // its amount to the cent as the registers print it;
        // only an item that counts: its document neither cancelled nor denied,
        // no line of its group flagged cancelled.
        soma->setSql(QStringLiteral("select %1 from ALFM20IT it left join ALFM20NF nf on nf.FMNFCODIGO = it.FMNFCODIGO "
                                    "where exists (select 1 from ALFM2001 l "
                                    "where l.FMNFCODIGO = it.FMNFCODIGO and l.DATA_MOV_ENT >= :inicio "
                                    "and l.DATA_MOV_ENT < :depois) and %2 and %3")
                         .arg(expressoes.join(QStringLiteral(", ")), frame::DocumentoConta(QStringLiteral("nf")),
                              frame::GrupoDoItemNaoCancelado(QStringLiteral("it"))));
        soma->setParam(QStringLiteral("inicio"), inicio);
        // The upper bound is the day after and is left out: for a period from 1 to 31 January the
        // test is before 1 February, so a movement on the 31st at 18:00 counts.
        soma->setParam(QStringLiteral("depois"), fim.addDays(1));
        soma->open();
        for (int i = 0; i < 6; ++i)
            somas[i] = soma->fieldByName(QLatin1String(colunas[i])).asCurrency();
        soma->close();
    }
    const QString codigo = doImposto("IMCODIGOIMPOSTO").trimmed();
    if (codigo.isEmpty())
        ug::MostraAviso(QStringLiteral("Você deve informar o Tipo de Imposto no cadastro de Impostos e Taxas."), true);
    // Codes "1" to "6" are the withheld taxes; any other (ICMS "7") has none.
    const int indice = codigo.size() == 1 ? codigo.at(0).unicode() - u'1' : -1;
    const bool retido = indice >= 0 && indice < 6;

    db::Query& l = linhas();
    ug::SalvarAlteracoes(l);
    ug::InserirRegistro(l);
    // A tax that is not withheld still gets its line, with no description and a zero credit.
    l.fieldByName("APITDESCRICAO").setAsString(retido ? QString::fromUtf8(descricoes[indice]) : QString());
    l.fieldByName("APITVALOR_CREDITO").setValue(retido ? somas[indice] : Currency());
    l.fieldByName("APITIMPORTACAO_MOV_FISCAL").setAsString(QStringLiteral("S"));
    l.post();
}

// Turns the assessment's balance into a payable and links the header to it, replacing the payable
// made before if there is one. The checks of supplier, balance and due date come first; the
// database is changed afterwards in a single unit.
void TfmApuracaoImpostos::gerarContasPagar()
{
    db::Query& q = cabecalho();
    ug::SalvarAlteracoes(q);
    const bool carregada = q.isActive() && !q.isEmpty();
    // The header keeps the number of the payable made from it, so a filled one means a payable was
    // generated earlier.
    const QString numeroAntigo = carregada ? campo(q, "NUMERO_DOCUMENTO").trimmed() : QString();
    if (!numeroAntigo.isEmpty()
        && !sim(QStringLiteral("Já existe um Contas à Pagar. Deseja sobrescrevê-lo?")))
        return;
    // Every check before anything is deleted: a stop leaves the old payable and its link.
    const QString fornecedor = carregada ? doImposto("FOCODIGO").trimmed() : QString();
    if (fornecedor.isEmpty())
        ug::MostraAviso(QStringLiteral("Informe o fornecedor na tabela de Impostos e Taxa. "), true);
    const ug::Params chave{{QStringLiteral("c"), q.fieldByName("APCODIGO").value()}};
    // Debits less credits over the assessment's stored lines: debits of 500.00 and credits of
    // 120.00 give a payable of 380.00. A balance of zero or below is refused just after.
    const Currency saldo = Currency::fromScaled(ug::CarregaNumero(QStringLiteral("sum(APITVALOR_DEBITO - APITVALOR_CREDITO)"),
                                                                  QStringLiteral("ALFM20APIT"),
                                                                  QStringLiteral("where APCODIGO = :c"), chave));
    if (!(saldo > Currency()))
        ug::MostraAviso(QStringLiteral("Não há valor para gerar Contas à Pagar."), true);
    // Read once, so the issue date and the due date start from the same day even if midnight
    // passes meanwhile.
    const QDate hoje = relogio();
    const QDate vencimento = QDate::fromString(vencimentoDoImposto(hoje), QStringLiteral("d/M/yyyy"));

    // Turns the button on again however the method ends, be it a return, a notice that stops or an
    // exception. It is off meanwhile so that a second click cannot start another payable.
    struct Religa {
        ui::Button* botao;
        ~Religa() { botao->setEnabled(true); }
    } religa{btGerarCP};
    btGerarCP->setEnabled(false);
    ui::WaitCursor ampulheta;

    ug::DadosParcelaPagar p;
    p.fornecedor = fornecedor;
    p.filial = campo(q, "APFILIAL");
    p.situacao = QStringLiteral(" ");
    // The same '01' is written into both where clauses below; another value here would leave them
    // looking for a different instalment.
    p.sequencia = QStringLiteral("01");
    p.valor = saldo;
    p.emissao = hoje;
    p.vencimento = vencimento;
    // The old title, the new one and the header's link: one unit.
    db::UnitOfWork unidade(ug::dmGlobal->IBTransaction1());
    // The old title is found by the key stored in the header, not by the present branch and
    // supplier, which may have changed since it was generated.
    if (!numeroAntigo.isEmpty())
        ug::DeletaRegistros(QStringLiteral("ACPC6001"),
                            QStringLiteral("where PGLOCAL = :l and CODIGO_FORNECEDOR = :f and NUMERO_DOCUMENTO = :n "
                                           "and SEQUENCIA_DOCUMENTO = '01'"),
                            {{QStringLiteral("l"), campo(q, "PGLOCAL")},
                             {QStringLiteral("f"), campo(q, "CODIGO_FORNECEDOR")},
                             {QStringLiteral("n"), numeroAntigo}});
    p.numero = ug::CodigoCadastralDisponivel(QStringLiteral("numero_documento"), QStringLiteral("ACPC6001"),
                                             QStringLiteral("0000000"), 9999999, QString(), {}, codigoAposMaior());
    // A stop here leaves before the commit, so the old title's deletion is not made final.
    if (p.numero.isEmpty())
        ug::MostraAviso(QStringLiteral("Não há número disponível para o Contas a Pagar."), true);
    ug::InseriParcelaPagar(p);
    const ug::Params titulo{{QStringLiteral("l"), p.filial},
                            {QStringLiteral("f"), p.fornecedor},
                            {QStringLiteral("n"), p.numero}};
    const QString doTitulo = QStringLiteral("where PGLOCAL = :l and CODIGO_FORNECEDOR = :f and NUMERO_DOCUMENTO = :n "
                                            "and SEQUENCIA_DOCUMENTO = '01'");
    ug::UpdateCampoValor(QStringLiteral("ACPC6001"), QStringLiteral("PGORIGEM"), QStringLiteral("I"), doTitulo, titulo);
    // These four columns are the link that the next run reads to find this title and replace it.
    // They are written inside the unit, so the header does not point to a title that was not
    // stored.
    q.edit();
    q.fieldByName("PGLOCAL").setAsString(p.filial);
    q.fieldByName("CODIGO_FORNECEDOR").setAsString(p.fornecedor);
    q.fieldByName("NUMERO_DOCUMENTO").setAsString(p.numero);
    q.fieldByName("SEQUENCIA_DOCUMENTO").setAsString(p.sequencia);
    q.post();
    unidade.commit();
    // Told after the commit, when the title and its link are both in the database.
    ug::MostraAviso(QStringLiteral("Contas a Pagar ") + p.numero + QStringLiteral(" gerada com sucesso!"), false);
}

// Previews the payment form by the tax's IMTIPOID: "F" the DARF, "E" the GARE. Any other type does
// nothing, in line with AplicarSituacao, which keeps the button off for it.
void TfmApuracaoImpostos::Visualizar()
{
    Rastro r("btVisualizarClick");
    db::Query& q = cabecalho();
    if (!q.isActive() || q.isEmpty())
        return;
    const QString tipo = campo(q, "IMTIPOID");
    if (tipo == u"F") {
        const QString vencimento = vencimentoDoImposto(relogio());
        // The message is the description of the line the lines dataset stands on, so it follows
        // the row selected in the grid; without lines it is empty.
        const QString mensagem =
            linhas().isActive() && !linhas().isEmpty() ? campo(linhas(), "APITDESCRICAO") : QString();
        frame::MostrarDARFApuracao(mensagem, vencimento);
    } else if (tipo == u"E") {
        // The report data module is made for the preview when none is there, and freed after it.
        std::unique_ptr<frame::TdmRelCTB> proprio;
        if (!frame::dmRelCTB) {
            proprio = std::make_unique<frame::TdmRelCTB>();
            // The module made here takes this window's clock, so both work from the same idea of
            // today. One that already exists is used as it is and keeps its own.
            proprio->relogio = relogio;
            frame::dmRelCTB = proprio.get();
        }
        frame::dmRelCTB->AbreFrGare(int(q.fieldByName("APCODIGO").asInteger()));
    }
}

// Gives back the same window while `janela` holds one and makes it otherwise. The pointer in
// `frame` is set here along with it and cleared by the close handler.
ui::Form* InstanciaApuracaoImpostos()
{
    if (!janela) {
        ui::createForm(janela);
        frame::fmApuracaoImpostos = janela.get();
    }
    return janela.get();
}

}  // namespace ctb::fiscal_books
