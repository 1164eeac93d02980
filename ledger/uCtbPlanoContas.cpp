/*
 * Runs the chart-of-accounts window: one tab edits accounts, one shows the balances of a month,
 * one the forecasts by currency. The grids and fields sit on queries owned by dmCtb, which outlive
 * the window, so opening it resets their filter and closing it saves and closes them. The button
 * bar works on whatever datasetDaAba returns for the tab in front, and a null answer means the
 * view cannot be written. Account rows reach the screen through CarregaConta, and moves between
 * rows come back through contaMudou, which keeps the details grids in step. TrocaCodigoConta
 * renames an account in the tables listed in ColunasConta, in one transaction. The window needs
 * dmCtb to exist before it is built.
 */
#include "uCtbPlanoContas.h"
#include "uControlesJanela.h"

#include "Abort.h"
#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "Guard.h"
#include "Messages.h"
#include "PtBr.h"
#include "Statement.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uCtbCamposConta.h"
#include "uBloqueio.h"
#include "uDados.h"
#include "uDataCtb.h"
#include "uRelatorioGrade.h"
#include "uJanela.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uRegistroJanelas.h"
#include "uPesqCtbConta.h"
#include "uPesquisa.h"
#include "uPesquisaGeral.h"
#include "uRegistro.h"
#include "uSeleciona.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cstring>
#include <limits>

namespace ctb::ledger {

using frame::dmCtb;

// The window frees itself on closing, so other code reaches it through InstanciaCtbPlanoContas,
// which works on this variable, instead of keeping a pointer of its own.
ui::FormVar<TfmCtbPlanoContas> fmCtbPlanoContas;

namespace {

// Client heights that mostrarDetalhes switches between; the 145 of difference is the room given to
// the details panel.
const int AlturaSemDetalhes = 375;
const int AlturaComDetalhes = 520;
// Besides being shown, this text is a marker: CarregaMoeda returns it for an unknown currency and
// novaPrevisao compares the label with it to refuse a row. Both must use this constant.
const QString MoedaNaoCadastrada = QStringLiteral("Moeda Não Cadastrada");

// The query belongs to dmCtb, not to the window, so its SQL, filter and row are shared state. Code
// that changes the SQL has to see that CarregaConta puts it back.
db::Query& contas() { return dmCtb->quCtbContas; }
// Read again at each call instead of being kept, so a query opened later takes the company active
// at that moment. Zero or less means no active company, which OnCreate checks.
int empresa() { return ug::dmGlobal->iEmpresaAtiva; }
bool editando(const db::DataSet& d)
{
    return d.state() == db::DataSetState::Edit || d.state() == db::DataSetState::Insert;
}

// The account shown, 0 when none.
int contaAtual() { return ChaveAtual(contas(), "PCCODIGO"); }

// Adds the columns in call order, which is also their index in the grid. Titles go through UTF-8
// because they carry accents, while field names are plain ASCII. With a null title no heading is
// set here.
ui::GridColumn& coluna(ui::DbGrid* grade, const char* field, const char* title = nullptr, bool somenteLeitura = false,
                       bool reticencias = false)
{
    auto& c = grade->addColumn(QString::fromLatin1(field));
    if (title)
        c.setTitle(QString::fromUtf8(title));
    c.setReadOnly(somenteLeitura);
    if (reticencias)
        c.setButtonStyle(ui::GridColumn::ButtonStyle::Ellipsis);
    return c;
}

// The companies of a consolidation list ("1, 3").
QList<int> codigosEmpresas(const QString& lista)
{
    // "1, 3" is split into "1" and " 3" and gives 1 and 3; the trim takes off the blank after the
    // comma. Empty parts are skipped, and a part that is not a number becomes 0.
    QList<int> out;
    for (const QString& parte : lista.split(u',', Qt::SkipEmptyParts))
        out << parte.trimmed().toInt();
    return out;
}

// A chosen account written into a grid's row.
void contaNaGrade(db::DataSet& d, const QString& field)
{
    // A row already in Edit or Insert is kept as it is, with what was typed in it. From Browse it
    // has to enter Edit first, since a field's value is set on a row being edited.
    if (d.state() == db::DataSetState::Browse)
        d.edit();
    int codigo = 0;
    QString descricao;
    if (SelecionaCtbConta(codigo, descricao))
        d.fieldByName(field).setValue(codigo);
}

// The links typed in the details grids belong to the account shown: they are
// saved while it still is, before another account, a hidden panel or a close.
void salvarDetalhes()
{
    // Called before the details queries are loaded for another account or closed, by CarregaConta
    // and by mostrarDetalhes. Once one of these queries is closed, what was typed in its grid and
    // not saved is gone.
    ug::SalvarAlteracoes(dmCtb->quCtbCtaDesc);
    ug::SalvarAlteracoes(dmCtb->quCtbCtaCC);
}

// ---------------------------------------------------------------- code change

// Every column that names a ledger account by its code. A row that carries its
// company (in a column, or through the book line it belongs to) changes only in
// the active company. The registers the companies share (histories, operations,
// titles and cash-flow rows by branch, forecasts, customers, suppliers) name an
// account by its code alone: that code is this company's account only while no
// other company has an account of the old or of the new code, and only then do
// they change. A table that names an account gets its line here.
struct ColunaConta {
    // Table and column names go straight into the SQL text of carregarCodigoNovo, so they must be
    // constants written here and not come from input.
    const char* table;
    const char* column;
    // Besides the old code; ":empresa" is the active company, and a column
    // without it is a shared register's.
    const char* condition = nullptr;
    // A code held as text: found whatever zeros pad it ("000012" and "12"), and
    // the new one keeps the padding's width.
    bool texto = false;
    // The text of the condition decides the kind of register: one that names ":empresa" is updated
    // for the active company in every case. A condition without it, such as "XPID = 'C'", still
    // counts as shared and is skipped when another company uses either code.
    bool daEmpresa() const { return condition && std::strstr(condition, ":empresa"); }
};
// Shared by the rows whose table has the company in PACODIGO. Where the company stands elsewhere,
// the row has its own condition, as IAUX2 in the fiscal books or an exists through the parent
// line.
const char* const DaEmpresa = "PACODIGO = :empresa";
const ColunaConta ColunasConta[] = {
    // The account itself, its links, balances, forecasts and entries.
    {"ACBC15PC", "PCCODIGO", DaEmpresa},
    {"ACBC15DC", "PCCODIGO", DaEmpresa},
    {"ACBC21SC", "PCCODIGO", DaEmpresa},
    {"ACBC22FC", "PCCODIGO", DaEmpresa},
    {"ACBM19LC", "PCCODIGO", DaEmpresa},
    // What other rows of the company say of it: discharge account of another
    // account, contra-account of other entries and their values in its currency,
    // LALUR Part A and Part B accounts, DLPA statements, the company's result account.
    {"ACBC15DC", "DCCODIGO", "DCID = 'D' and PACODIGO = :empresa"},
    {"ACBM19LC", "LCCONTRAPARTIDA", DaEmpresa},
    {"ACBM19VC", "DCCODIGO",
     "exists (select 1 from ACBM19LC lc where lc.LCSEQUENCIA = ACBM19VC.LCSEQUENCIA and lc.PACODIGO = :empresa)"},
    {"ACBM30LA", "LAPARTEA", DaEmpresa},
    {"ACBM30LA", "LAPARTEBDEBITO", DaEmpresa},
    {"ACBM30LA", "LAPARTEBCREDITO", DaEmpresa},
    {"ACBM01DLPA", "PCCODIGO", DaEmpresa},
    {"AUGC01PA", "PACODIGOCTARESDRE", DaEmpresa},
    // The company's fiscal-book lines (IAUX2), and the items of its documents.
    {"ALFM2001", "CODIGO_CONTABIL", "IAUX2 = :empresa"},
    {"ALFM20IT", "FMITCONTACONTABIL",
     "exists (select 1 from ALFM2001 lf where lf.FMNFCODIGO = ALFM20IT.FMNFCODIGO and lf.IAUX2 = :empresa)"},
    // The shared registers: histories, operations, titles (by branch, and a
    // branch code is no one company's), cash accounts and the accounting links of
    // other modules' codes, cash forecasts, customers and suppliers.
    {"ACBC16HC", "PCCODIGO"},
    {"AFVC0901", "CTA_CONTABIL"},
    {"AFVC0901", "PCCODIGOCONTRAPARTIDA"},
    {"ACPC6001", "PCCODIGODEBITO"},
    {"ACPC6001", "PCCODIGOCREDITO"},
    {"ACRC5001", "PCCODIGODEBITO"},
    {"ACRC5001", "PCCODIGOCREDITO"},
    {"ACXC9001", "CONTA_CONTABIL", nullptr, true},
    {"ACXC9001", "CONTRA_PARTIDA", nullptr, true},
    {"ACXC9001", "PCCODIGODEBITO"},
    {"ACXC94XP", "PCCODIGODEBITO"},
    {"ACXC94XP", "PCCODIGOCREDITO"},
    {"ACXC94XP", "PCCODIGODEBITOESTOQUE"},
    {"ACXC94XP", "PCCODIGOCREDITOESTOQUE"},
    {"ACXC94XP", "PCCODIGODEBITODEVOLUCAO"},
    {"ACXC94XP", "PCCODIGOCREDITODEVOLUCAO"},
    {"ACXC94XP", "PCCODIGODEBITODEVOLUCAOCOMPRA"},
    {"ACXC94XP", "PCCODIGOCREDITODEVOLUCAOCOMPRA"},
    {"ACXC94XP", "PCCODIGODEBITODESPGERAL"},
    {"ACXC94XP", "PCCODIGOCREDITODESPGERAL"},
    // A forecast by account ("C"); the other kinds hold other registers' codes there.
    {"ACXC94XP", "XCCODIGO", "XPID = 'C'", true},
    {"AUGM10PX", "PXCONTACONTABIL", nullptr, true},
    {"AUGC0301", "CONTA_CONTABIL", nullptr, true},
    {"AUGC0501", "FCTACTB", nullptr, true},
};

// Whether another company has an account of either code, so that the shared
// registers' mention of it may be that company's.
bool codigoDeOutraEmpresa(int antigo, int novo)
{
    // Both codes matter. With 12 changing to 345, an account 12 elsewhere means a shared row
    // holding 12 may be that company's; an account 345 elsewhere means the renamed rows would mix
    // with rows that already mean that other account.
    return ug::dmGlobal->Database1
               .scalar(QStringLiteral("select count(*) from ACBC15PC where PCCODIGO in (:antigo, :novo) "
                                      "and PACODIGO <> :empresa"),
                       {{QStringLiteral("antigo"), antigo},
                        {QStringLiteral("novo"), novo},
                        {QStringLiteral("empresa"), empresa()}})
               .asInt()
           > 0;
}

// Carries the new code; false when the shared registers were left as they were.
bool carregarCodigoNovo(int antigo, int novo)
{
    // Builds and runs one update per line of ColunasConta. It opens and commits nothing itself:
    // the caller holds the transaction, so that a failure halfway through the tables can be rolled
    // back as a whole.
    db::Connection& conn = ug::dmGlobal->Database1;
    // Decided once before the loop, while the tables still hold the old code, so that the shared
    // registers are either all changed or all left.
    const bool compartilhados = !codigoDeOutraEmpresa(antigo, novo);
    for (const ColunaConta& c : ColunasConta) {
        if (!c.daEmpresa() && !compartilhados)
            continue;
        const QString tabela = QString::fromLatin1(c.table);
        const QString coluna = QString::fromLatin1(c.column);
        QString sql;
        db::Params p;
        // The new text is as wide as the old one or as the new code, whichever is longer. Changing
        // 12 to 345 turns "000012" into "000345" and "12" into "345". The comparison strips blanks
        // and leading zeros from the column, so both spellings of 12 are found.
        if (c.texto) {
            sql = QStringLiteral("update %1 set %2 = lpad(cast(:novo as varchar(20)), "
                                 "maxvalue(char_length(trim(%2)), char_length(cast(:novo as varchar(20)))), '0') "
                                 "where trim(leading '0' from trim(%2)) = cast(:antigo as varchar(20))")
                      .arg(tabela, coluna);
            // Text columns are compared with a text, so the codes are passed as strings here and
            // as integers in the branch below.
            p = {{QStringLiteral("novo"), QString::number(novo)}, {QStringLiteral("antigo"), QString::number(antigo)}};
        } else {
            sql = QStringLiteral("update %1 set %2 = :novo where %2 = :antigo").arg(tabela, coluna);
            p = {{QStringLiteral("novo"), novo}, {QStringLiteral("antigo"), antigo}};
        }
        // The condition is joined with "and" to the match on the old code, so it can narrow the
        // rows but not widen them. The empresa parameter is added for the conditions that name it,
        // and for no others.
        if (c.condition) {
            sql += QStringLiteral(" and ") + QString::fromLatin1(c.condition);
            if (c.daEmpresa())
                p.emplace_back(QStringLiteral("empresa"), empresa());
        }
        conn.execute(sql, p);
    }
    // The caller needs this answer to tell the user that the shared registers still carry the old
    // code.
    return compartilhados;
}

}  // namespace

// The data sources take the addresses of dmCtb's queries, so dmCtb must exist before this
// constructor runs. The widgets are built first and the events attached at the end: contaMudou and
// the other handlers use the frame, the panel and the grids, which must be there when the first
// event comes.
TfmCtbPlanoContas::TfmCtbPlanoContas()
    : Form(QStringLiteral("fmCtbPlanoContas")),
      dsPlanoContas(&dmCtb->quCtbContas),
      dsCtaDesc(&dmCtb->quCtbCtaDesc),
      dsCtaCC(&dmCtb->quCtbCtaCC),
      dsSaldo(&dmCtb->quCtbSaldo),
      dsPrevisao(&dmCtb->quCtbPrevisao)
{
    setCaption(frame::TituloJanela(QStringLiteral("fmCtbPlanoContas")));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    setDefaultCloseAction(ui::CloseAction::Free);

    pcPlanoContas = new ui::PageControl(QStringLiteral("pcPlanoContas"), this);
    tsCadastro = pcPlanoContas->addPage(QStringLiteral("tsCadastro"), QStringLiteral("Cadastro de Contas"));
    tsSaldos = pcPlanoContas->addPage(QStringLiteral("tsSaldos"), QStringLiteral("Saldos do Período "));
    tsPrevisao = pcPlanoContas->addPage(QStringLiteral("tsPrevisao"), QStringLiteral("Previsão"));

    // Register tab: the account's fields, and below them the details panel.
    frCamposConta = new TfrCamposConta(dsPlanoContas, tsCadastro);
    paDetalhes = new QWidget(tsCadastro);
    paDetalhes->setObjectName(QStringLiteral("paDetalhes"));
    auto* gbContasDescarga = new QGroupBox(QStringLiteral("Contas Descarga"), paDetalhes);
    gbContasDescarga->setObjectName(QStringLiteral("gbContasDescarga"));
    dbgdContasDesc = new ui::DbGrid(QStringLiteral("dbgdContasDesc"), gbContasDescarga);
    dbgdContasDesc->setDataSource(&dsCtaDesc);
    coluna(dbgdContasDesc, "DCCODIGO", "Código", false, true);
    coluna(dbgdContasDesc, "DCDESCRICAO", "Descrição", true);
    coluna(dbgdContasDesc, "MOMOEDA", nullptr, false, true);
    coluna(dbgdContasDesc, "MODESCRICAO", "Nome da Moeda", true);
    (new QVBoxLayout(gbContasDescarga))->addWidget(dbgdContasDesc);
    auto* gbCCPermitidos = new QGroupBox(QStringLiteral("Centros de Custo Permitidos"), paDetalhes);
    gbCCPermitidos->setObjectName(QStringLiteral("gbCCPermitidos"));
    dbgdCCpermitidos = new ui::DbGrid(QStringLiteral("dbgdCCpermitidos"), gbCCPermitidos);
    dbgdCCpermitidos->setDataSource(&dsCtaCC);
    coluna(dbgdCCpermitidos, "DCCODIGO", "Código", false, true);
    coluna(dbgdCCpermitidos, "CCDESCRICAO", "Descrição", true);
    (new QVBoxLayout(gbCCPermitidos))->addWidget(dbgdCCpermitidos);
    auto* detalhes = new QHBoxLayout(paDetalhes);
    detalhes->setContentsMargins(0, 0, 0, 0);
    detalhes->addWidget(gbContasDescarga, 3);
    detalhes->addWidget(gbCCPermitidos, 2);
    ug::AnexarPuGeral(*dbgdContasDesc);
    ug::AnexarPuGeral(*dbgdCCpermitidos);
    auto* cadastro = new QVBoxLayout(tsCadastro);
    cadastro->addWidget(frCamposConta);
    cadastro->addWidget(paDetalhes, 1);

    // Balances tab.
    edConta = new ui::Edit(QStringLiteral("edConta"), tsSaldos);
    EdDescConta = new ui::Edit(QStringLiteral("EdDescConta"), tsSaldos);
    ckMostraSaldosConsolidados =
        new ui::CheckBox(QStringLiteral("ckMostraSaldosConsolidados"), QStringLiteral("Mostrar Saldos Consolidados"), tsSaldos);
    BtPesqSaldo = new ui::Button(QStringLiteral("BtPesqSaldo"), QStringLiteral("Pesquisar"), tsSaldos);
    dbgdSaldos = new ui::DbGrid(QStringLiteral("dbgdSaldos"), tsSaldos);
    dbgdSaldos->setDataSource(&dsSaldo);
    // Has to stay the first column: the grid's button handler recognises the account column by
    // index 0.
    coluna(dbgdSaldos, "PCCODIGO", nullptr, false, true);
    coluna(dbgdSaldos, "PCDESCRICAO", nullptr, true);
    coluna(dbgdSaldos, "MOMOEDA", nullptr, false, true);
    coluna(dbgdSaldos, "MODESCRICAO", nullptr, true);
    for (const char* f : {"SCPERIODO", "SCSALDOANTERIOR", "SCVALORDEBITO", "SCVALORCREDITO", "SCSALDOATUAL"})
        coluna(dbgdSaldos, f);
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Cod. Conta:"), tsSaldos));
    filtros->addWidget(edConta);
    filtros->addWidget(new QLabel(QStringLiteral("Desc. Conta:"), tsSaldos));
    filtros->addWidget(EdDescConta, 1);
    filtros->addWidget(ckMostraSaldosConsolidados);
    filtros->addWidget(BtPesqSaldo);
    auto* saldos = new QVBoxLayout(tsSaldos);
    saldos->addLayout(filtros);
    saldos->addWidget(dbgdSaldos, 1);

    // Forecast tab.
    edMoeda = new ui::Edit(QStringLiteral("edMoeda"), tsPrevisao);
    // The starting code "00" is the one CarregaMoeda answers without a lookup, and it matches the
    // label's first text below.
    edMoeda->setMaxLength(2);
    edMoeda->setText(QStringLiteral("00"));
    laDescricaoMoeda = new ui::Label(QStringLiteral("laDescricaoMoeda"), QStringLiteral("Moeda Padrão"), tsPrevisao);
    dbgdPrevisao = new ui::DbGrid(QStringLiteral("dbgdPrevisao"), tsPrevisao);
    dbgdPrevisao->setDataSource(&dsPrevisao);
    coluna(dbgdPrevisao, "PCCODIGO");
    coluna(dbgdPrevisao, "PCDESCRICAO", "Descrição", true);
    coluna(dbgdPrevisao, "CCCODIGO", "C.Custo");
    coluna(dbgdPrevisao, "CCDESCRICAO", "Nome", true);
    coluna(dbgdPrevisao, "FCPERIODO");
    coluna(dbgdPrevisao, "FCVALOR");
    auto* moeda = new QHBoxLayout;
    moeda->addWidget(new QLabel(QStringLiteral("Selecione a Moeda"), tsPrevisao));
    moeda->addWidget(edMoeda);
    moeda->addWidget(laDescricaoMoeda, 1);
    auto* previsao = new QVBoxLayout(tsPrevisao);
    previsao->addLayout(moeda);
    previsao->addWidget(dbgdPrevisao, 1);

    // The button bar.
    auto botao = [this](const char* name, const char* caption, const char* hint) {
        return BotaoComDica(this, name, caption, hint);
    };
    bbNovo = botao("bbNovo", "&Novo", "Novo");
    bbSalvar = botao("bbSalvar", "&Salvar", "Salvar alterações");
    bbRelatorio = botao("bbRelatorio", "&Relatório", "Relatório");
    bbOutros = botao("bbOutros", "&Detalhes", "Relatório");
    bbCancelar = botao("bbCancelar", "&Cancelar", "Cancelar Alterações");
    bbExcluir = botao("bbExcluir", "&Excluir", "Excluir Registro Corrente");
    bbSair = botao("bbSair", "S&air", "Sair");
    auto* paBotoesPadrao = new QHBoxLayout;
    paBotoesPadrao->addStretch();
    for (auto* b : {bbNovo, bbSalvar, bbRelatorio, bbOutros, bbCancelar, bbExcluir, bbSair})
        paBotoesPadrao->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    // The window keeps the heights it is given, the panel shown or not.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(pcPlanoContas, 1);
    layout->addLayout(paBotoesPadrao);
    resize(760, AlturaSemDetalhes);

    // Events.
    bbNovo->OnClick = [this] { NovoRegistro(); };
    // The dataset is asked for at each click, since it depends on the tab and on the balance view
    // at that moment. In the consolidated view there is none and the click does nothing;
    // cancelling and deleting follow the same rule.
    bbSalvar->OnClick = [this] {
        if (db::DataSet* d = datasetDaAba())
            ug::SalvarAlteracoes(*d);
    };
    bbCancelar->OnClick = [this] {
        if (db::DataSet* d = datasetDaAba())
            ug::CancelarAlteracoes(*d);
    };
    bbExcluir->OnClick = [this] {
        if (db::DataSet* d = datasetDaAba())
            ug::ExcluirRegistro(*d);
    };
    bbSair->OnClick = [this] { Close(); };
    bbOutros->OnClick = [this] { Outros(); };
    bbRelatorio->OnClick = [this] { Relatorio(); };
    frCamposConta->sbProxReg->OnClick = [this] { ProximoCodigoDisponivel(); };
    frCamposConta->sbProx->OnClick = [this] { RegistroVizinho(true); };
    frCamposConta->sbAnt->OnClick = [this] { RegistroVizinho(false); };
    frCamposConta->bbPesquisar->OnClick = [this] { PesquisaDetalhada(); };
    frCamposConta->Label1->OnClick = [this] { TrocaCodigoConta(); };
    frCamposConta->bbCaixa->OnClick = [this] { ContaFluxoCaixa(); };
    // Ticking the box and pressing the search button run the same method, which reads the box
    // itself to choose the view.
    ckMostraSaldosConsolidados->OnClick = [this] { PesquisaSaldos(); };
    BtPesqSaldo->OnClick = [this] { PesquisaSaldos(); };
    pcPlanoContas->OnChange = [this] { MudouAba(); };
    // This one is a plain Qt signal, and Qt does not support exceptions thrown through its signal
    // code. The handler can raise, for instance when saving, so it runs under ui::guard.
    connect(edMoeda, &QLineEdit::editingFinished, this, [this] { ui::guard([this] { SaiuDaMoeda(); }); });
    // Opening, inserting and saving change the row as much as a new value does.
    dsPlanoContas.onDataChange = [this](db::DataSource&, db::Field*) { contaMudou(); };
    dsPlanoContas.onStateChange = [this](db::DataSource&) { contaMudou(); };
    dsPrevisao.onDataChange = [this](db::DataSource&, db::Field*) { novaPrevisao(); };
    // The consolidated rows are sums over companies, so choosing an account there would have no
    // single row to write to.
    dbgdSaldos->OnEditButtonClick = [this] {
        if (dbgdSaldos->selectedIndex() == 0 && !saldosConsolidados())
            contaNaGrade(dmCtb->quCtbSaldo, QStringLiteral("PCCODIGO"));
    };
    dbgdContasDesc->OnEditButtonClick = [] { contaNaGrade(dmCtb->quCtbCtaDesc, QStringLiteral("DCCODIGO")); };
    dbgdCCpermitidos->OnEditButtonClick = [] {};
    OnActivate = [this] { FormActivate(); };

    // Loads the configuration, then the company, then the accounts. With no active company it
    // stops after the notice: the account query is not opened and m_sqlConta stays empty, which
    // CarregaConta tests before using it.
    OnCreate = [this] {
        ug::CarregarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
        ug::dmGlobal->AbreEmpProc();
        if (ug::dmGlobal->quEmpProc.isEmpty() || empresa() <= 0) {
            ug::MostraAviso(QStringLiteral("Não foi encontrada nenhuma empresa ativa!"), false);
            return;
        }
        db::Query& q = contas();
        q.close();
        // The query may still carry the filter of an earlier opening of the window, so it is
        // cleared before the company's condition goes in.
        ug::LimpaFiltro(q);
        ug::AlocaFiltroFinal(QStringLiteral("pc.PACODIGO = :empresaativa"), q);
        // Taken after the filter is in place, so that this text holds the company's condition.
        // CarregaConta compares the query with it to find out whether a report has put other SQL
        // there.
        m_sqlConta = q.sql();
        q.setParam(QStringLiteral("empresaativa"), empresa());
        q.open();
        pcPlanoContas->setActivePage(tsCadastro);
        // Starts with the panel hidden, which also closes both details queries, so nothing of an
        // earlier use stays in them.
        mostrarDetalhes(false);
        pcPlanoContas->setTabText(pcPlanoContas->indexOf(tsSaldos), QStringLiteral("Saldos do Período "));
    };
    // Two passes: first the pending rows are saved, then the queries are closed. A refusal in the
    // first pass returns before a query is closed, so the window goes on with its data in place.
    // Datasets earlier in the list may already have been saved by then.
    OnClose = [this](ui::CloseAction& action) {
        ug::SalvarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
        // A refused save keeps the window open with the row in edit.
        for (db::DataSet* d : {static_cast<db::DataSet*>(&dmCtb->quCtbPrevisao),
                               static_cast<db::DataSet*>(&dmCtb->quCtbSaldo), static_cast<db::DataSet*>(&contas()),
                               static_cast<db::DataSet*>(&dmCtb->quCtbCtaDesc),
                               static_cast<db::DataSet*>(&dmCtb->quCtbCtaCC)})
            if (!ug::SalvarAntesDeFechar(*d)) {
                action = ui::CloseAction::None;
                return;
            }
        for (db::Query* q : {&contas(), &dmCtb->quCtbSaldo, &dmCtb->quCtbSaldoConsolidado, &dmCtb->quCtbCtaDesc,
                             &dmCtb->quCtbCtaCC})
            q->close();
        // Called directly, so that the cost centres are closed with the window and not left to a
        // later deactivation event.
        FormDeactivate();
        action = ui::CloseAction::Free;
    };
}

TfmCtbPlanoContas::~TfmCtbPlanoContas() = default;

bool TfmCtbPlanoContas::event(QEvent* e)
{
    // The cost centre query is closed whenever the window loses activation, and FormActivate has
    // the frame open it again. The event then goes on to Form, which must still see it.
    if (e->type() == QEvent::WindowDeactivate)
        ui::guard([this] { FormDeactivate(); });
    return Form::event(e);
}

void TfmCtbPlanoContas::FormActivate()
{
    // Done at each activation, not just at creation, so the title follows the company's name if it
    // changes while the window is in the background.
    setCaption(QStringLiteral("Pcb01 - Plano de Contas da Empresa: ") + ug::dmGlobal->sEmpresaNome);
    frCamposConta->AbrirCentrosCusto();
}

void TfmCtbPlanoContas::FormDeactivate() { ug::dmGlobal->quCentroCusto.close(); }

// Single place that says what the button bar acts on. Null stands for the consolidated balances,
// so callers must test it before use. The register is the answer for the remaining tab.
db::DataSet* TfmCtbPlanoContas::datasetDaAba()
{
    if (pcPlanoContas->activePage() == tsSaldos)
        return saldosConsolidados() ? nullptr : &dmCtb->quCtbSaldo;
    if (pcPlanoContas->activePage() == tsPrevisao)
        return &dmCtb->quCtbPrevisao;
    return &contas();
}

// Answers from the dataset the grid is bound to, not from the check box. The two can differ: with
// the box ticked but no companies to consolidate, PesquisaSaldos binds the company's own query,
// and this returns false.
bool TfmCtbPlanoContas::saldosConsolidados() const { return dsSaldo.dataSet() == &dmCtb->quCtbSaldoConsolidado; }

// Needs the tab and the data source to be already in their new state, so it is called after a tab
// change by MudouAba and after the switch of dataset by mostrarSaldos.
void TfmCtbPlanoContas::atualizarEdicao()
{
    const bool consolidados = saldosConsolidados();
    dbgdSaldos->setReadOnly(consolidados);
    const bool editavel = datasetDaAba() != nullptr;
    for (ui::Button* b : {bbNovo, bbSalvar, bbCancelar, bbExcluir})
        b->setEnabled(editavel);
}

// Saves the details while they still belong to the account shown, then loads the other one. It
// does not save the account row: the callers do that first, because a reload drops what is typed
// in it.
void TfmCtbPlanoContas::CarregaConta(int codigo)
{
    salvarDetalhes();
    db::Query& q = contas();
    // ConfiguraRelatorioContas leaves its own SQL in this query. The window's text is put back
    // before the load, with the query closed first because its statement is being replaced.
    if (!m_sqlConta.isEmpty() && q.sql() != m_sqlConta) {
        q.close();
        q.setSql(m_sqlConta);
    }
    dmCtb->CarregaCtbConta(codigo, empresa());
}

// ---------------------------------------------------------------- register

void TfmCtbPlanoContas::NovoRegistro()
{
    // The register and the two other tabs take different paths: balances and forecasts get a plain
    // new row, an account also takes over a value from the one before it.
    db::DataSet* aba = datasetDaAba();
    if (!aba)
        return;
    db::DataSet& d = *aba;
    if (&d != &contas()) {
        // Setting up the row can fail, as when novaPrevisao refuses the currency. The half-made
        // row is then cancelled so that it does not stay in the grid, and the exception goes on to
        // the caller with its message.
        try {
            ug::InserirRegistro(d);
        } catch (...) {
            if (d.state() == db::DataSetState::Insert)
                d.cancel();
            throw;
        }
        (&d == &dmCtb->quCtbSaldo ? dbgdSaldos : dbgdPrevisao)->setFocus();
        return;
    }
    // The new account starts under the classification of the one shown before.
    const QString classificacao =
        contaAtual() > 0 ? contas().fieldByName(QStringLiteral("PCCLASSIFICACAO")).asString() : QString();
    // The classification is read before this call, since afterwards the current row is the new
    // one. With no account shown the text is empty and the field is left alone.
    ug::InserirRegistro(d);
    if (!classificacao.isEmpty())
        d.fieldByName(QStringLiteral("PCCLASSIFICACAO")).setValue(classificacao);
    // A disabled field takes no focus in Qt. The insert above has changed the query's state, and
    // contaMudou answers that by enabling the code field.
    frCamposConta->dbedCodigo->setFocus();
}

// Runs at each change of value, row or state of the account query, so it has to be cheap and
// harmless when repeated. The code can be typed in a new account; for a saved one it goes through
// TrocaCodigoConta, which also changes the rows that name it.
void TfmCtbPlanoContas::contaMudou()
{
    db::Query& q = contas();
    frCamposConta->dbedCodigo->setEnabled(q.state() == db::DataSetState::Insert);
    // While an account is being typed or edited the details stay as they are; they are looked at
    // again once it is back in Browse. isVisibleTo asks about the panel within this window, so the
    // answer does not depend on the window itself being on screen.
    if (!paDetalhes->isVisibleTo(this) || q.state() != db::DataSetState::Browse)
        return;
    // The conta parameter tells which account a details query was last loaded for. With 12 loaded
    // and 12 shown nothing happens, while moving to 15 reloads both. Without the comparison every
    // event would reload the grids under the user's hands.
    const int conta = contaAtual();
    if (dmCtb->quCtbCtaDesc.param(QStringLiteral("conta")).asInt() != conta)
        dmCtb->CarregaContasDescarga(conta);
    if (dmCtb->quCtbCtaCC.param(QStringLiteral("conta")).asInt() != conta)
        CarregaCCPermitidos(conta);
}

void TfmCtbPlanoContas::CarregaCCPermitidos(int conta)
{
    // The conta value left in the parameter here is what contaMudou later compares with the
    // account shown, so it has to be set even when the account is 0.
    db::Query& q = dmCtb->quCtbCtaCC;
    q.close();
    q.setParam(QStringLiteral("conta"), conta);
    q.setParam(QStringLiteral("empresa"), empresa());
    q.open();
}

// Proposes the company's highest code plus one: with 1, 2 and 7 in use it gives 8, and the gaps
// are not filled. A row already being inserted is reused, so pressing the button while typing a
// new account just fills in its code.
void TfmCtbPlanoContas::ProximoCodigoDisponivel()
{
    try {
        db::Query& q = contas();
        if (q.state() != db::DataSetState::Insert)
            ug::InserirRegistro(q);
        const qint64 maior = ug::MaximoDado(QStringLiteral("PCCODIGO"), QStringLiteral("ACBC15PC"),
                                            QStringLiteral("where PACODIGO = :e"), {{QStringLiteral("e"), empresa()}});
        q.fieldByName(QStringLiteral("PCCODIGO")).setValue(maior + 1);
        frCamposConta->dbedDescricao->setFocus();
    } catch (const ctb::Abort&) {
        // Passed on as it is, so that an operation given up does not also show the message below.
        throw;
    } catch (const std::exception&) {
        ug::MostraAviso(QStringLiteral("Não foi possível localizar codigo disponível."), true);
    }
}

// Steps through the company's accounts in order of code, not of classification. What is being
// edited is saved first, because the neighbour is loaded into the same query.
void TfmCtbPlanoContas::RegistroVizinho(bool proximo)
{
    if (editando(contas()))
        ug::SalvarAlteracoes(contas());
    const QString codigo = ug::RegistroAnteriorProximo(
        QStringLiteral("ACBC15PC"), QStringLiteral("PCCODIGO"), proximo ? QStringLiteral(">") : QStringLiteral("<"),
        QStringLiteral("PCCODIGO"), contaAtual(), QStringLiteral("PACODIGO = :e"), {{QStringLiteral("e"), empresa()}});
    // A search that brings back no number loads account 0, the value contaAtual also uses for no
    // account.
    bool ok = false;
    const int conta = codigo.toInt(&ok);
    CarregaConta(ok ? conta : 0);
}

void TfmCtbPlanoContas::PesquisaDetalhada()
{
    // Saved before the search opens, so a refused save stops here with the row still on screen.
    ug::SalvarAlteracoes(contas());
    int codigo = 0;
    QString descricao;
    if (SelecionaCtbConta(codigo, descricao))
        CarregaConta(codigo);
}

// Showing loads both details queries, hiding saves and then closes them. The loads are not left to
// contaMudou: the queries keep their old conta parameter after closing, and for the same account
// it would find nothing to reload.
void TfmCtbPlanoContas::mostrarDetalhes(bool mostrar)
{
    paDetalhes->setVisible(mostrar);
    setClientHeight(mostrar ? AlturaComDetalhes : AlturaSemDetalhes);
    move(x(), 45);
    if (mostrar) {
        CarregaCCPermitidos(contaAtual());
        dmCtb->CarregaContasDescarga(contaAtual());
    } else {
        salvarDetalhes();
        dmCtb->quCtbCtaDesc.close();
        dmCtb->quCtbCtaCC.close();
    }
}

// ---------------------------------------------------------------- tabs

void TfmCtbPlanoContas::MudouAba()
{
    // Brings the buttons up to date even for the tabs that do not go through mostrarSaldos, as
    // when coming back from a consolidated view.
    atualizarEdicao();
    const QDate processamento = ug::dmGlobal->dDataProcessamento;
    if (pcPlanoContas->activePage() == tsSaldos) {
        edConta->clear();
        // Balances are opened by the first day of the month: a processing date of 17/05/2024 gives
        // 01/05/2024, the start of the range that abrirSaldos builds.
        CarregaSaldoPeriodo(QDate(processamento.year(), processamento.month(), 1));
        bbOutros->setText(QStringLiteral("Período"));
    } else if (pcPlanoContas->activePage() == tsCadastro) {
        bbOutros->setText(QStringLiteral("Detalhes"));
    } else {
        bbOutros->setText(QStringLiteral("Período"));
        edMoeda->setText(QStringLiteral("00"));
        // Same form as the period typed in Outros, month and four-digit year with no separator:
        // May 2024 is "052024".
        CarregaCtbPrevisao(processamento.toString(QStringLiteral("MMyyyy")), edMoeda->text());
    }
}

void TfmCtbPlanoContas::Outros()
{
    // One button with two jobs, as its caption tells: in the register it opens or closes the
    // details panel, in the other tabs it asks for a period.
    if (pcPlanoContas->activePage() == tsCadastro) {
        mostrarDetalhes(!paDetalhes->isVisibleTo(this));
        return;
    }
    ug::SalvarAlteracoes(contas());
    QString resposta;
    if (pcPlanoContas->activePage() == tsSaldos) {
        resposta = QDate::currentDate().toString(QStringLiteral("MM/yy"));
        if (!ui::msg::inputQuery(QStringLiteral("Período"),
                                 QStringLiteral("Informar período (mês e ano) que deseja modificar saldos (formato MM/AA):"),
                                 resposta))
            return;
        // The typed month is completed to a full date: "05/24" becomes "01/05/24", the first of
        // May. This also has the parser refuse a month such as 13.
        const std::optional<QDate> mes = ptbr::parseDate(QStringLiteral("01/") + resposta.trimmed(), QStringLiteral("dd/mm/yy"));
        // The lines after this one read the date without testing it again, so they count on this
        // notice leaving the method by an exception.
        if (!mes)
            ug::MostraAviso(QStringLiteral("Período Inválido"), true);
        CarregaSaldoPeriodo(*mes);
        return;
    }
    if (!ui::msg::inputQuery(QStringLiteral("Período"),
                             QStringLiteral("Informar período (mês e ano) que deseja visualizar previsão para moeda ")
                                 + edMoeda->text() + QStringLiteral(" (formato MMAAAA):"),
                             resposta))
        return;
    // The text goes on as typed and is compared for equality with FCPERIODO, so it has to be
    // written just as the prompt says.
    CarregaCtbPrevisao(resposta, edMoeda->text());
}

// ---------------------------------------------------------------- balances

void TfmCtbPlanoContas::abrirSaldos(const QDate& mes, const QList<int>& empresas, bool comFiltros, bool consolidados)
{
    // Opens one month of balances for one or more companies. The month must be given by its first
    // day and the list must hold at least one company, because an empty one would give "in ()",
    // which is not valid SQL.
    db::Query& q = consolidados ? dmCtb->quCtbSaldoConsolidado : dmCtb->quCtbSaldo;
    // Comes before the balances are brought up to date, because it saves what was typed in the
    // grid; the figures are then worked out and read with that already stored.
    mostrarSaldos(q);
    // The rows shown are the entries' up to the month, as every statement reads them.
    for (const int e : empresas)
        frame::TrazerSaldosEmDia(e, mes);
    QStringList marcas;
    // The range takes in the start and leaves out the end: for May 2024, from 01/05/2024 at
    // midnight to before 01/06/2024. A period stored with a time on the last day is therefore
    // still inside.
    db::Params params{{QStringLiteral("inicio"), QDateTime(mes, QTime(0, 0))},
                      {QStringLiteral("fim"), QDateTime(mes.addMonths(1), QTime(0, 0))}};
    // One named parameter for each company: for 1 and 3 the text becomes ":e0, :e1" with e0 = 1
    // and e1 = 3. The same list is used twice in the condition, for the balances and for the
    // accounts.
    for (int i = 0; i < empresas.size(); ++i) {
        marcas << QStringLiteral(":e%1").arg(i);
        params.emplace_back(QStringLiteral("e%1").arg(i), empresas[i]);
    }
    const QString lista = marcas.join(QStringLiteral(", "));
    QString condicao = QStringLiteral("sc.SCPERIODO >= :inicio and sc.SCPERIODO < :fim and sc.PACODIGO in (%1) "
                                      "and pc.PACODIGO in (%1)")
                           .arg(lista);
    // Each filter adds its condition and its parameter together, so the SQL has no parameter
    // without a value. Blank fields add nothing. In Firebird, "containing" matches part of the
    // text without regard to case.
    if (comFiltros) {
        if (const QString conta = edConta->text().trimmed(); !conta.isEmpty()) {
            bool ok = false;
            const int codigo = conta.toInt(&ok);
            // A text that is no account code matches no account.
            condicao += ok ? QStringLiteral(" and sc.PCCODIGO = :conta") : QStringLiteral(" and 1 = 0");
            if (ok)
                params.emplace_back(QStringLiteral("conta"), codigo);
        }
        if (const QString descricao = EdDescConta->text().trimmed(); !descricao.isEmpty()) {
            condicao += QStringLiteral(" and pc.PCDESCRICAO containing :descricao");
            params.emplace_back(QStringLiteral("descricao"), descricao);
        }
    }
    q.close();
    // Rows with the same currency, account code, period and description are added up, so companies
    // that describe a code differently stay on separate lines. The current balance is worked out
    // here: 100 before, 50 debit and 30 credit give 120. With one company max(PACODIGO) is its own
    // code; for 1 and 3 it is 3.
    q.setSql(QStringLiteral(
                 "select max(sc.PACODIGO) as PACODIGO, sc.MOMOEDA, sc.PCCODIGO, sc.SCPERIODO, "
                 "sum(sc.SCSALDOANTERIOR) as SCSALDOANTERIOR, "
                 "sum(sc.SCSALDOANTERIOR) + (sum(sc.SCVALORDEBITO) - sum(sc.SCVALORCREDITO)) as SCSALDOATUAL, "
                 "sum(sc.SCVALORCREDITO) as SCVALORCREDITO, sum(sc.SCVALORDEBITO) as SCVALORDEBITO, "
                 "pc.PCDESCRICAO, mo.DESCRICAO as MODESCRICAO "
                 "from ACBC21SC sc join ACBC15PC pc on pc.PACODIGO = sc.PACODIGO and pc.PCCODIGO = sc.PCCODIGO "
                 "left join AGPC7601 mo on mo.MOEDA = sc.MOMOEDA where %1 "
                 "group by sc.MOMOEDA, sc.PCCODIGO, sc.SCPERIODO, pc.PCDESCRICAO, mo.DESCRICAO "
                 "order by sc.MOMOEDA, sc.PCCODIGO, sc.SCPERIODO")
                 .arg(condicao));
    for (const auto& [nome, valor] : params)
        q.setParam(nome, valor);
    // Shown before the query opens, so that the text can still be read when opening it fails.
    if (comFiltros && ug::dmGlobal->bDetectarErroSQL)
        ug::MostraAvisoExtenso(QStringLiteral("SQL SALDO"), ug::GetSQLtextComParametros(q));
    q.open();
    // ConfiguraRelatorioSaldos takes its title from this caption, so the text set here is also
    // printed.
    pcPlanoContas->setTabText(pcPlanoContas->indexOf(tsSaldos),
                              QStringLiteral("Saldos em ") + mes.toString(QStringLiteral("MM/yyyy")));
}

// Switches the grid between the company's balances and the consolidated ones and closes the one
// not in use. The buttons are updated last, since saldosConsolidados reads the dataset just bound.
// The query shown is not opened here.
void TfmCtbPlanoContas::mostrarSaldos(db::Query& q)
{
    // A balance typed in the company's view is saved before the view is read again.
    ug::SalvarAlteracoes(dmCtb->quCtbSaldo);
    db::Query& outra = &q == &dmCtb->quCtbSaldo ? dmCtb->quCtbSaldoConsolidado : dmCtb->quCtbSaldo;
    outra.close();
    dsSaldo.setDataSet(&q);
    atualizarEdicao();
}

// Entry for a month without the search fields. Errors other than an Abort become one notice about
// the period, whereas PesquisaSaldos calls abrirSaldos directly and lets them pass unchanged.
void TfmCtbPlanoContas::CarregaSaldoPeriodo(const QDate& mes)
{
    try {
        abrirSaldos(mes, {empresa()}, false, false);
    } catch (const ctb::Abort&) {
        throw;
    } catch (const std::exception&) {
        ug::MostraAviso(QStringLiteral("Período informado inválido."), false);
    }
}

void TfmCtbPlanoContas::PesquisaSaldos()
{
    // Uses the month of the processing date in both views, with the search fields applied. The
    // check box caption is rewritten in each case so that it names the companies that were added
    // up.
    const QDate processamento = ug::dmGlobal->dDataProcessamento;
    const QDate mes(processamento.year(), processamento.month(), 1);
    if (!ckMostraSaldosConsolidados->isChecked()) {
        ckMostraSaldosConsolidados->setText(QStringLiteral("Mostrar Saldos Consolidados"));
        abrirSaldos(mes, {empresa()}, true, false);
        return;
    }
    const QString lista = ug::dmGlobal->EmpresasConsolidacao();
    if (lista.isEmpty()) {
        ckMostraSaldosConsolidados->setText(
            QStringLiteral("Mostrar Saldos Consolidados (Empresas: Não há empresas para consolidação)"));
        // With no companies to add up, the grid goes back to the company's query and that is
        // closed, so the grid is empty instead of keeping rows that do not answer the request.
        mostrarSaldos(dmCtb->quCtbSaldo);
        dmCtb->quCtbSaldo.close();
        return;
    }
    ckMostraSaldosConsolidados->setText(QStringLiteral("Mostrar Saldos Consolidados (Empresas: ") + lista
                                        + QStringLiteral(")"));
    // Several companies' rows in one line: shown, never written.
    abrirSaldos(mes, codigosEmpresas(lista), true, true);
}

// ---------------------------------------------------------------- forecast

void TfmCtbPlanoContas::CarregaCtbPrevisao(const QString& periodo, const QString& moeda)
{
    // Reads the forecasts of one period and one currency in the active company. The cost centre
    // comes by a left join, so a forecast without one is still listed, with an empty name; the
    // account must exist.
    db::Query& q = dmCtb->quCtbPrevisao;
    try {
        q.close();
        q.setSql(QStringLiteral(
            "select fc.CCCODIGO, fc.PACODIGO, fc.MOMOEDA, fc.PCCODIGO, fc.FCPERIODO, fc.FCVALOR, cc.CCDESCRICAO, "
            "pc.PCDESCRICAO from ACBC22FC fc join ACBC15PC pc on pc.PCCODIGO = fc.PCCODIGO and pc.PACODIGO = fc.PACODIGO "
            "left join AUGC19CC cc on cc.CCCODIGO = fc.CCCODIGO "
            "where fc.FCPERIODO = :periodo and fc.MOMOEDA = :moeda and fc.PACODIGO = :empresa and pc.PACODIGO = :empresa"));
        q.setParam(QStringLiteral("periodo"), periodo);
        q.setParam(QStringLiteral("moeda"), moeda);
        q.setParam(QStringLiteral("empresa"), empresa());
        q.open();
    } catch (const ctb::Abort&) {
        throw;
    } catch (const std::exception&) {
        // Left closed after a failure, so the grid does not show rows of another period under the
        // notice.
        q.close();
        ug::MostraAviso(QStringLiteral("Período Inválido."), false);
    }
}

QString TfmCtbPlanoContas::CarregaMoeda(const QString& codigo)
{
    // The default currency is answered here without a search in the table. Other codes are
    // compared without regard to case, and one that is not found gets the marker text that
    // novaPrevisao looks for.
    if (codigo == u"00")
        return QStringLiteral("Moeda Padrão");
    const QString descricao = ug::CarregaDado(QStringLiteral("first 1 DESCRICAO"), QStringLiteral("AGPC7601"),
                                              QStringLiteral("where upper(MOEDA) = upper(:m)"),
                                              {{QStringLiteral("m"), codigo}});
    return descricao.isEmpty() ? MoedaNaoCadastrada : descricao;
}

void TfmCtbPlanoContas::SaiuDaMoeda()
{
    // The label is set first because novaPrevisao judges the currency by it. The pending row is
    // saved before the reload, which closes the query and would lose it.
    laDescricaoMoeda->setText(CarregaMoeda(edMoeda->text()));
    ug::SalvarAlteracoes(dmCtb->quCtbPrevisao);
    CarregaCtbPrevisao(QStringLiteral("000000"), edMoeda->text());
}

// Runs at each data change of the forecasts but acts just while a row is being inserted, where it
// gives the row the currency chosen above the grid.
void TfmCtbPlanoContas::novaPrevisao()
{
    db::Query& q = dmCtb->quCtbPrevisao;
    if (q.state() != db::DataSetState::Insert)
        return;
    // Refused while the row is being set up, the new row goes away with it.
    if (edMoeda->text().isEmpty() || laDescricaoMoeda->text() == MoedaNaoCadastrada)
        ug::MostraAviso(QStringLiteral("Moeda Inválida"), true);
    // Setting the value is itself a data change and brings this method back in. The null test ends
    // that second pass, and it also leaves alone a currency the row already has.
    db::Field& moeda = q.fieldByName(QStringLiteral("MOMOEDA"));
    if (moeda.isNull())
        moeda.setValue(edMoeda->text());
}

// ---------------------------------------------------------------- code change

void TfmCtbPlanoContas::TrocaCodigoConta()
{
    // The old code is kept in a variable because the query is reloaded further down. An account
    // still being inserted is turned away: its code can be typed in the field, and no other row
    // names it yet.
    const int antigo = contaAtual();
    if (antigo <= 0 || contas().state() == db::DataSetState::Insert)
        return;
    if (ug::MostraPergunta(QStringLiteral("Deseja trocar o Codigo da Conta?"), {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não")
        != u"Sim")
        return;
    ctb::Currency valor;
    if (!ug::SelecionaValorNumerico(QStringLiteral("Troca Código Plano de Contas"),
                                    QStringLiteral("Informe o novo código para a conta"), valor))
        return;
    // Currency keeps four decimal places in an integer, so 12 arrives as 120000 and 120000 / 10000
    // gives 12. An entry of 12.5 is 125000, whose remainder of 5000 refuses it. The upper limit
    // makes the conversion to int below exact.
    const qint64 raw = valor.raw();
    if (raw <= 0 || raw % 10000 != 0 || raw / 10000 > std::numeric_limits<qint32>::max())
        ug::MostraErro(QStringLiteral("Código da conta inválida"));
    const int novo = int(raw / 10000);
    // Checked in the active company alone, since codes may repeat between companies. An existing
    // code, the account's own included, is refused before a table is touched; otherwise two
    // accounts would merge under one code.
    if (ug::ContadorDados(QStringLiteral("PCCODIGO"), QStringLiteral("ACBC15PC"), novo, QStringLiteral(" and PACODIGO = :e"),
                          {{QStringLiteral("e"), empresa()}})
        > 0)
        ug::MostraErro(QStringLiteral("Código informado já existe. Operação Abortada"));
    // The reload below would drop what is typed; the company's record is read again after the change.
    ug::SalvarAlteracoes(contas());
    ug::SalvarAlteracoes(ug::dmGlobal->quEmpresa);

    // compartilhados starts as true so that a failure inside carregarCodigoNovo does not also
    // bring up the message about the shared registers.
    bool feito = false, compartilhados = true;
    {
        db::UnitOfWork unidade(ug::dmGlobal->IBTransaction1());
        try {
            {
                // Lives in its own block so that it ends before the commit, and also when an
                // update raises. The permission to rename entries of locked periods thus covers
                // the updates and nothing after them.
                ug::RenomeacaoDeConta renomeacao;  // the entries of locked periods are renamed too
                compartilhados = carregarCodigoNovo(antigo, novo);
            }
            unidade.commit();
            // Done is done for good: no later save of another window commits it.
            ug::dmGlobal->IBTransaction1().commitRetaining();
            // Set after both commits, so a failure in either of them is handled as a change not
            // made.
            feito = true;
        } catch (const std::exception& e) {
            // The exception stops here instead of going on, because the window must first be
            // reloaded with the old code; the user is told after that.
            unidade.rollback();
            ug::Log(QStringLiteral("[TfmCtbPlanoContas.TrocaCodigoConta]"),
                    QStringLiteral(" EXCEPTION --> ") + ug::TratarExcecao(e), QString());
        }
    }
    // Read before the change, its result account would write the old code back with its next save.
    if (feito && ug::dmGlobal->quEmpresa.isActive()) {
        ug::dmGlobal->quEmpresa.close();
        ug::dmGlobal->AbreEmpresa();
    }
    // The row on screen still has the old code. After a change that code no longer exists in the
    // company, so the account is loaded again by the one it has now.
    CarregaConta(feito ? novo : antigo);
    if (!feito)
        ug::MostraErro(QStringLiteral("Não foi possível efetuar operação."));
    if (!compartilhados)
        ug::MostraAviso(QStringLiteral("Os cadastros comuns às empresas (históricos, operações, títulos, fluxo de caixa, "
                                       "clientes e fornecedores) continuam com o código %1: outra empresa tem conta "
                                       "de código %1 ou %2.")
                            .arg(antigo)
                            .arg(novo),
                        false);
}

// ---------------------------------------------------------------- cash flow

void TfmCtbPlanoContas::ContaFluxoCaixa()
{
    const int conta = contaAtual();
    if (conta <= 0)
        return;
    if (ug::MostraPergunta(QStringLiteral("Tem certeza de que deseja criar uma conta no fluxo de caixa para essa conta "
                                          "contábil?"),
                           {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não")
        != u"Sim")
        return;
    // The cash account is padded to six digits: ledger account 12 becomes "000012".
    const QString codigo = ptbr::formatNumber(std::int64_t(conta), QStringLiteral("000000"));
    // The same reading of a ledger code in a text column as the code change's.
    if (ug::CarregaNumeroInteiro(QStringLiteral("count(*)"), QStringLiteral("ACXC9001"),
                                 QStringLiteral("where trim(leading '0' from trim(CONTA_CONTABIL)) = :c"),
                                 {{QStringLiteral("c"), QString::number(conta)}})
            > 0
        && ug::MostraPergunta(QStringLiteral("Conta contábil já cadastrada no fluxo de caixa. Deseja continuar?"),
                              {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não")
               == u"Não")
        return;
    db::Query& q = contas();
    const QString tipo = q.fieldByName(QStringLiteral("PCTIPO")).asString();
    db::Query& cx = ug::dmGlobal->quCXContas;
    // The cash account query is shared through dmGlobal and is closed on both ways out. The row is
    // copied from the account shown, which is why the account query must not move until the post.
    try {
        if (!cx.isActive())
            cx.open();
        cx.append();
        cx.fieldByName(QStringLiteral("CONTA")).setValue(codigo);
        cx.fieldByName(QStringLiteral("DESCRICAO")).setValue(q.fieldByName(QStringLiteral("PCDESCRICAO")).asString());
        cx.fieldByName(QStringLiteral("TIPO_CONTA")).setValue(tipo);
        // An account of type "A" gets level "7" whatever its own level; the other types keep the
        // level they have in the chart.
        cx.fieldByName(QStringLiteral("XCNIVEL"))
            .setValue(tipo != u"A" ? q.fieldByName(QStringLiteral("PCNIVEL")).asString() : QStringLiteral("7"));
        cx.fieldByName(QStringLiteral("CONTA_CONTABIL")).setValue(codigo);
        QString superior, nada1, nada2;
        // The superior account is optional: giving up the choice leaves the field untouched and
        // the row is still saved.
        if (ug::SelecionaPesquisaGeral(31, superior, nada1, nada2, QStringLiteral("conta")))
            cx.fieldByName(QStringLiteral("XCCONTASUPERIOR")).setValue(superior);
        cx.post();
        ug::MostraAviso(QStringLiteral("Operação efetuada com sucesso!"), false);
    } catch (...) {
        // The failure may come before the append or after the post, when there is no row in edit,
        // so the state is tested before cancelling. The exception then goes on to the caller.
        if (editando(cx))
            cx.cancel();
        cx.close();
        throw;
    }
    cx.close();
}

// ---------------------------------------------------------------- reports

namespace {

// The window's list reports: the area and the screen code of the chart.
report::ListReport listaDoPlano(db::DataSet& dados, const QString& titulo, const QString& subtitulo)
{
    // The report keeps a pointer to the dataset, not its rows, so the dataset must live and stay
    // open until the preview is done. The callers pass queries of dmCtb.
    report::ListReport r;
    r.dataSet = &dados;
    r.title = titulo;
    r.subtitle = subtitulo;
    r.area = QStringLiteral("Contabilidade");
    r.screenCode = QStringLiteral("Pcb01");
    return r;
}

}  // namespace

// Puts the whole chart of the company into the window's own account query and leaves it there.
// Whoever calls it must afterwards run CarregaConta, which restores the SQL and the account.
// Pending typing is saved first, since the query is closed to change its text.
report::ListReport TfmCtbPlanoContas::ConfiguraRelatorioContas()
{
    db::Query& q = contas();
    ug::SalvarAlteracoes(q);
    q.close();
    q.setSql(frame::SelectPlanoContas() + QStringLiteral("where pc.PACODIGO = :empresaativa"));
    q.setParam(QStringLiteral("empresaativa"), empresa());
    q.open();
    report::ListReport r = listaDoPlano(q, QStringLiteral("Cadastro do Plano de Contas"), ug::dmGlobal->sEmpresaNome);
    r.addColumn(QStringLiteral("Código"), QStringLiteral("pcCODIGO"));
    r.addColumn(QStringLiteral("Descrição"), QStringLiteral("pcdescricao"));
    r.addColumn(QStringLiteral("Nível"), QStringLiteral("pcnivel"));
    r.addColumn(QStringLiteral("Tipo"), QStringLiteral("pctipo"));
    r.addColumn(QStringLiteral("Ordenação"), QStringLiteral("pcOrdenacao"));
    r.addColumn(QStringLiteral("Saldo"), QStringLiteral("pcSaldo"));
    return r;
}

report::ListReport TfmCtbPlanoContas::ConfiguraRelatorioSaldos()
{
    // Takes whichever dataset the grid is bound to, so the report shows the company's or the
    // consolidated balances just as they are on screen, filters included.
    report::ListReport r = listaDoPlano(*dsSaldo.dataSet(), pcPlanoContas->tabText(pcPlanoContas->indexOf(tsSaldos)),
                                        ug::dmGlobal->sEmpresaNome);
    r.addColumn(QStringLiteral("Código"), QStringLiteral("pcCODIGO"));
    r.addColumn(QStringLiteral("Descrição"), QStringLiteral("pcdescricao"));
    r.addColumn(QStringLiteral("Moeda"), QStringLiteral("moMoeda"));
    r.addColumn(QStringLiteral("Saldo Anterior"), QStringLiteral("scsaldoanterior"));
    r.addColumn(QStringLiteral("Saldo Atual"), QStringLiteral("scsaldoatual"));
    return r;
}

report::ListReport TfmCtbPlanoContas::ConfiguraRelatorioPrevisao()
{
    // Prints the rows already loaded in the tab without a new search. The currency goes into the
    // subtitle because the columns do not show it.
    report::ListReport r = listaDoPlano(dmCtb->quCtbPrevisao, QStringLiteral("Previsão do Plano de Contas"),
                                        ug::dmGlobal->sEmpresaNome + QStringLiteral(" Moeda: ") + edMoeda->text());
    r.addColumn(QStringLiteral("Conta"), QStringLiteral("pccodigo"));
    r.addColumn(QStringLiteral("Descrição"), QStringLiteral("pcdescricao"));
    r.addColumn(QStringLiteral("C.Custo"), QStringLiteral("ccCodigo"));
    r.addColumn(QStringLiteral("Período"), QStringLiteral("fcPeriodo"));
    r.addColumn(QStringLiteral("Valor"), QStringLiteral("fcValor"));
    return r;
}

void TfmCtbPlanoContas::Relatorio()
{
    if (pcPlanoContas->activePage() == tsSaldos) {
        ConfiguraRelatorioSaldos().preview();
        return;
    }
    if (pcPlanoContas->activePage() == tsPrevisao) {
        ConfiguraRelatorioPrevisao().preview();
        return;
    }
    // Read before the report is configured, because that reopens the query with the full chart and
    // the current row is then another one. The balance and forecast reports leave their queries
    // alone and need no reload.
    const int shown = contaAtual();
    ug::VisualizarERecarregar(ConfiguraRelatorioContas(), [this, shown] { CarregaConta(shown); });
}

ui::Form* InstanciaCtbPlanoContas() { return ui::formInstance(fmCtbPlanoContas); }

void AbreCtbContas(const QString& descricao)
{
    // Tested before the window is asked for, because its constructor takes addresses inside dmCtb.
    if (!frame::dmCtb)
        return;
    ui::Form* f = InstanciaCtbPlanoContas();
    if (!f)
        return;
    f->Show();
    db::Query& q = frame::dmCtb->quCtbContas;
    // An account still being typed is saved first, as a move to another row would.
    ug::SalvarAlteracoes(q);
    // Comes after the window is there, since its OnCreate is what opens the account query. The row
    // is appended directly and not through NovoRegistro, so it takes no classification from the
    // account shown before; just the description is filled in and the rest is left to the user.
    q.append();
    q.fieldByName(QStringLiteral("PCDESCRICAO")).setValue(descricao);
}

}  // namespace ctb::ledger
