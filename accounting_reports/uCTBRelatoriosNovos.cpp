/*
 * Builds the accounting report window and runs it from creation to closing. The constructor makes
 * the controls, presets them and then wires the events; the later steps use pointers that
 * CriarControles fills, so the order is fixed. Showing the window picks the way companies are
 * entered, loads the saved options and resets the year and report type. Closing saves the options
 * and drops the link to the shared company query. The report type travels as an index into one
 * table, which gives both the combo text and the name for the generators.
 */
#include "uCTBRelatoriosNovos.h"

#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "Udatamod.h"
#include "uJanela.h"
#include "uModoEmpresa.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ctb::reports {

ui::FormVar<TfmCTBRelatoriosNovos> fmCTBRelatoriosNovos;

// Returns the window as a plain ui::Form, so a caller can open it without knowing its class.
ui::Form* InstanciaCTBRelatoriosNovos() { return ui::formInstance(fmCTBRelatoriosNovos); }

namespace {

// One report type: item is the text in the combo, nome the name the generators receive. Both are
// UTF-8 literals, so they must be read with fromUtf8 or the accents break.
struct TipoRelatorio {
    const char* item;
    const char* nome;
};
// The position in this table is the report type, so the rows must stay in the order of
// TipoRelatorioNovo. A new type needs a row here and an enumerator at the same place. The two
// texts differ in two rows: "DRE" is passed on as "DRE Acumulativo", and "DRE Gerencial (Mensal)"
// as "DRE Gerencial".
const TipoRelatorio Tipos[] = {
    {"Balancete", "Balancete"},
    {"Balancete Acumulativo", "Balancete Acumulativo"},
    {"Balanço", "Balanço"},
    {"Balanço Comparativo", "Balanço Comparativo"},
    {"Razão", "Razão"},
    {"DRE", "DRE Acumulativo"},
    {"DRE Comparativo", "DRE Comparativo"},
    {"DRE Gerencial (Mensal)", "DRE Gerencial"},
    {"Diário", "Diário"},
    {"Mvto. Centro Custo/Conta", "Mvto. Centro Custo/Conta"},
    {"Plano de Contas", "Plano de Contas"},
    {"Previsão", "Previsão"},
};

// For labels that code refers to later and that carry a name; the overload below makes fixed
// captions without one.
ui::Label* rotulo(const QString& nome, const QString& texto, QWidget* pai) { return new ui::Label(nome, texto, pai); }
ui::Label* rotulo(const QString& texto, QWidget* pai) { return new ui::Label(QString(), texto, pai); }

// A caption at `coluna` of the grid and its control in the next column.
void par(QGridLayout* g, int linha, int coluna, const QString& texto, QWidget* controle, QWidget* pai)
{
    g->addWidget(rotulo(texto, pai), linha, coluna);
    g->addWidget(controle, linha, coluna + 1);
}

// The object name is plain ASCII and goes through fromLatin1, while the caption may hold accents
// and needs fromUtf8. The other helpers here split the two in the same way.
ui::CheckBox* caixa(const char* nome, const char* legenda, bool marcada, QWidget* pai)
{
    auto* c = new ui::CheckBox(QString::fromLatin1(nome), QString::fromUtf8(legenda), pai);
    c->setChecked(marcada);
    return c;
}

// A page's boxes, made in order, each kept in its member.
struct Caixa {
    // A reference to the window's pointer member, not a copy of it: assigning through it in
    // caixas() is what fills the member.
    ui::CheckBox*& membro;
    const char* nome;
    const char* legenda;
    bool marcada;
};
// Creates the boxes in list order and stores each pointer in its member before returning them, so
// the caller can lay them out in the same order without naming them again.
std::vector<ui::CheckBox*> caixas(QWidget* pai, std::initializer_list<Caixa> lista)
{
    std::vector<ui::CheckBox*> out;
    for (const Caixa& c : lista)
        out.push_back(c.membro = caixa(c.nome, c.legenda, c.marcada, pai));
    return out;
}

// Fills the list but picks no entry; each caller sets the start index itself.
ui::ComboBox* lista(const char* nome, ui::ComboStyle estilo, const QStringList& itens, QWidget* pai)
{
    auto* c = new ui::ComboBox(QString::fromLatin1(nome), estilo, pai);
    c->addItems(itens);
    return c;
}

ui::Edit* edicao(const char* nome, QWidget* pai) { return new ui::Edit(QString::fromLatin1(nome), pai); }

// The small "..." button beside a field; the fixed width keeps the grid column narrow.
ui::Button* pesquisa(const char* nome, QWidget* pai)
{
    auto* b = new ui::Button(QString::fromLatin1(nome), QStringLiteral("..."), pai);
    b->setFixedWidth(28);
    return b;
}

// QRadioButton has no constructor that takes a name, so the object name is set separately. Buttons
// sharing a parent exclude each other by Qt's default, which makes the choice of pai part of the
// behaviour.
QRadioButton* opcao(const char* nome, const char* legenda, bool marcada, QWidget* pai)
{
    auto* r = new QRadioButton(QString::fromUtf8(legenda), pai);
    r->setObjectName(QString::fromLatin1(nome));
    r->setChecked(marcada);
    return r;
}

}  // namespace

// Any index outside the table gives an empty name, including the -1 of a combo with nothing
// chosen. So 5 gives "DRE Acumulativo", while -1 and 12 give an empty string. The table size is
// cast to int because an unsigned comparison would turn -1 into a huge number.
QString NomeRelatorioNovo(int tipo)
{
    return tipo >= 0 && tipo < int(std::size(Tipos)) ? QString::fromUtf8(Tipos[tipo].nome) : QString();
}

// The two data sources take addresses inside dados, which is declared before them in the class and
// is therefore already constructed. LimparCampos runs before LigarEventos, so presetting the
// fields calls none of the handlers that LigarEventos assigns.
TfmCTBRelatoriosNovos::TfmCTBRelatoriosNovos()
    : ui::Form(QStringLiteral("fmCTBRelatoriosNovos")), dsBalancete(&dados.cdsBalancete), dsTmp(&dados.cdsTmp)
{
    setCaption(QStringLiteral("Relatórios Contábeis"));
    setFormStyle(ui::FormStyle::StayOnTop);
    setFormWindowState(ui::WindowState::Maximized);
    setPosition(ui::Position::ScreenCenter);
    setDefaultCloseAction(ui::CloseAction::Free);
    CriarControles();
    LimparCampos();
    LigarEventos();

    // Starts on the options page whatever page was added or touched last, then restores the
    // window's stored settings.
    OnCreate = [this] {
        pcControles->setActivePage(tsOpcoes);
        ug::CarregarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, false, QString());
    };
    OnShow = [this] { Mostrar(); };
    // Read again at each activation, so a processing date changed elsewhere shows up when the user
    // comes back to this window.
    OnActivate = [this] {
        LbDataProcessamento->setText(QStringLiteral("Data Processamento: ") +
                                     ug::dmGlobal->dDataProcessamento.toString(QStringLiteral("dd/MM/yyyy")));
    };
    // Fechar reads the controls to save their state, so it has to run before the form is freed.
    OnClose = [this](ui::CloseAction& acao) {
        Fechar();
        acao = ui::CloseAction::Free;
    };
}

// Members are destroyed before the QWidget base deletes the child controls. Without these calls
// the grids and the company text would for a while point at data sources that no longer exist.
TfmCTBRelatoriosNovos::~TfmCTBRelatoriosNovos()
{
    dbgdBalancete->setDataSource(nullptr);
    dbgdTmp->setDataSource(nullptr);
    dbteEmpresaProc->setDataSource(nullptr);
}

// Stacks three blocks from top to bottom: the option pages, the data grids and the button row. The
// pages must exist before the CriarAba methods run, because those use them as parents.
void TfmCTBRelatoriosNovos::CriarControles()
{
    auto* principal = new QVBoxLayout(this);
    pcControles = new ui::PageControl(QStringLiteral("pcControles"), this);
    tsOpcoes = pcControles->addPage(QStringLiteral("tsOpcoes"), QStringLiteral("Opções"));
    tsSelecao = pcControles->addPage(QStringLiteral("tsSelecao"), QStringLiteral("Seleção"));
    tsConfig = pcControles->addPage(QStringLiteral("tsConfig"), QStringLiteral("Configurações"));
    CriarAbaOpcoes();
    CriarAbaSelecao();
    CriarAbaConfiguracoes();
    principal->addWidget(pcControles);

    pcDados = new ui::PageControl(QStringLiteral("pcDados"), this);
    tsRegistros = pcDados->addPage(QStringLiteral("tsRegistros"), QStringLiteral("Registros Cadastrados"));
    tsTmp = pcDados->addPage(QStringLiteral("tsTmp"), QStringLiteral("Tmp"));
    dbgdBalancete = new ui::DbGrid(QStringLiteral("dbgdBalancete"), tsRegistros);
    dbgdBalancete->setReadOnly(true);
    // The grid is tied to the data source, not to a dataset, so another report's dataset can be
    // shown by changing the source alone.
    dbgdBalancete->setDataSource(&dsBalancete);
    (new QVBoxLayout(tsRegistros))->addWidget(dbgdBalancete);
    dbgdTmp = new ui::DbGrid(QStringLiteral("dbgdTmp"), tsTmp);
    dbgdTmp->setReadOnly(true);
    dbgdTmp->setDataSource(&dsTmp);
    (new QVBoxLayout(tsTmp))->addWidget(dbgdTmp);
    // The popup belongs to the temporary grid and exports through its own handler, apart from the
    // "Exportar" button.
    puTmp = new ui::PopupMenu(QStringLiteral("puTmp"), dbgdTmp);
    puTmp->addItem(QStringLiteral("ExportarExcel2"), QStringLiteral("Exportar Excel"), [this] { ExportarExcel2Click(); });
    puTmp->attachTo(dbgdTmp);
    // The temporary page is built and bound like the other one but starts out hidden.
    pcDados->setTabVisible(tsTmp, false);
    // The stretch factor of 1 gives the grids the spare height; the option pages above keep their
    // natural size.
    principal->addWidget(pcDados, 1);

    auto* botoes = new QHBoxLayout;
    btPesquisar = new ui::Button(QStringLiteral("btPesquisar"), QStringLiteral("&Pesquisar"), this);
    btPesquisar->setDefault(true);
    btImprimir = new ui::Button(QStringLiteral("btImprimir"), QStringLiteral("&Imprimir"), this);
    btVisualizar = new ui::Button(QStringLiteral("btVisualizar"), QStringLiteral("&Visualizar"), this);
    btExportar = new ui::Button(QStringLiteral("btExportar"), QStringLiteral("&Exportar"), this);
    btSair = new ui::Button(QStringLiteral("btSair"), QStringLiteral("&Sair"), this);
    // The stretch comes first and pushes the buttons to the right edge.
    botoes->addStretch();
    for (ui::Button* b : {btPesquisar, btImprimir, btVisualizar, btExportar, btSair})
        botoes->addWidget(b);
    principal->addLayout(botoes);
}

// Lays the fields out on a grid of six columns, captions in the even ones and controls in the odd
// ones. Start values are set here; LimparCampos runs later in the constructor and has the last
// word.
void TfmCTBRelatoriosNovos::CriarAbaOpcoes()
{
    auto* grupo = new QGroupBox(QStringLiteral("Seleção Relatório"), tsOpcoes);
    auto* g = new QGridLayout(grupo);
    cbOptRelatorio = new ui::ComboBox(QStringLiteral("cbOptRelatorio"), ui::ComboStyle::DropDown, grupo);
    // The mode is a fixed text: the combo gets no items and stays disabled.
    cbOptRelatorio->setEditText(QStringLiteral("Normal"));
    cbOptRelatorio->setEnabled(false);
    cbTipoRelatorio = new ui::ComboBox(QStringLiteral("cbTipoRelatorio"), ui::ComboStyle::DropDownList, grupo);
    // Items are added in table order, so the combo's index can be used directly as the report
    // type.
    for (const auto& t : Tipos)
        cbTipoRelatorio->addItem(QString::fromUtf8(t.item));
    // Nothing is chosen at first, so the user has to pick a report type; NomeRelatorioNovo gives
    // an empty name for -1.
    cbTipoRelatorio->setItemIndex(-1);
    ui::setFontBold(cbTipoRelatorio, true);
    cbTipoRelatorio->setStyleSheet(QStringLiteral("QComboBox { background-color: #CCFFCC; }"));
    cbPeriodo = lista("cbPeriodo", ui::ComboStyle::DropDown,
                      {QStringLiteral("Mensal"), QStringLiteral("Trimestral"), QStringLiteral("Semestral"),
                       QStringLiteral("Anual"), QStringLiteral("Intervalo de Meses")},
                      grupo);
    // Index 0 is "Mensal", a single month, which is why the final month and its "até:" label below
    // start out hidden.
    cbPeriodo->setItemIndex(0);
    cbMes = lista("cbMes", ui::ComboStyle::DropDown, NomesMeses(), grupo);
    cbMes->setItemIndex(0);
    cbMesFinal = lista("cbMesFinal", ui::ComboStyle::DropDown, NomesMeses(), grupo);
    cbMesFinal->setItemIndex(0);
    cbMesFinal->setVisible(false);
    cbMesFinal->setEnabled(false);
    laMes = rotulo(QStringLiteral("laMes"), QStringLiteral("Mês:"), grupo);
    laMesFin = rotulo(QStringLiteral("laMesFin"), QStringLiteral("até:"), grupo);
    laMesFin->setVisible(false);
    rxspExercicio = new ui::SpinEdit(QStringLiteral("rxspExercicio"), 1900, 9999, grupo);
    rxspLivro = new ui::SpinEdit(QStringLiteral("rxspLivro"), 0, 9999, grupo);
    rxspFolha = new ui::SpinEdit(QStringLiteral("rxspFolha"), 0, 9999, grupo);
    rxspFolha->setValue(1);
    rxspMoeda = new ui::SpinEdit(QStringLiteral("rxspMoeda"), 0, 9999, grupo);
    deDtInicial = new ui::DateEdit(QStringLiteral("deDtInicial"), grupo);
    deDtFinal = new ui::DateEdit(QStringLiteral("deDtFinal"), grupo);
    // Only the ledger, journal and cost-centre reports take dates.
    deDtInicial->setEnabled(false);
    deDtFinal->setEnabled(false);
    laEmpresa = rotulo(QStringLiteral("laEmpresa"), QStringLiteral("Empresa:"), grupo);
    dbteEmpresaProc = new ui::DbText(QStringLiteral("dbteEmpresaProc"), grupo);
    ui::setFontBold(dbteEmpresaProc, true);
    edEmpresaProc = edicao("edEmpresaProc", grupo);
    edEmpresaProc->setToolTip(QStringLiteral("Informe o Código da(s) Empresa(s) separado por vírgula (Ex.: 1, 2)."));
    btPesqEmpresaProc = pesquisa("btPesqEmpresaProc", grupo);
    ckEmiteConsolidados = caixa("ckEmiteConsolidados", "Emitir Relatórios Consolidados", false, grupo);
    ckEmiteConsolidados->setEnabled(false);
    ui::setFontColor(ckEmiteConsolidados, Qt::gray);
    LbDataProcessamento = rotulo(QStringLiteral("LbDataProcessamento"), QString(), grupo);
    ui::setFontColor(LbDataProcessamento, Qt::red);
    ui::setFontBold(LbDataProcessamento, true);
    lblMensDiferenca = rotulo(QStringLiteral("lblMensDiferenca"), QString(), tsOpcoes);
    ui::setFontColor(lblMensDiferenca, Qt::red);
    ui::setFontBold(lblMensDiferenca, true);
    // Hidden until there is a message to show; Mostrar clears and hides it again each time the
    // window is shown.
    lblMensDiferenca->setVisible(false);

    par(g, 0, 0, QStringLiteral("Modo:"), cbOptRelatorio, grupo);
    g->addWidget(rotulo(QStringLiteral("Tipo:"), grupo), 0, 2);
    // Spans columns 3 to 5, since report names are longer than the other fields' contents.
    g->addWidget(cbTipoRelatorio, 0, 3, 1, 3);
    par(g, 1, 0, QStringLiteral("Período:"), cbPeriodo, grupo);
    g->addWidget(laMes, 1, 2);
    g->addWidget(cbMes, 1, 3);
    g->addWidget(laMesFin, 1, 4);
    g->addWidget(cbMesFinal, 1, 5);
    par(g, 2, 0, QStringLiteral("Exercício:"), rxspExercicio, grupo);
    par(g, 2, 2, QStringLiteral("Livro:"), rxspLivro, grupo);
    par(g, 2, 4, QStringLiteral("Folha:"), rxspFolha, grupo);
    par(g, 3, 0, QStringLiteral("Moeda:"), rxspMoeda, grupo);
    par(g, 3, 2, QStringLiteral("Data de:"), deDtInicial, grupo);
    par(g, 3, 4, QStringLiteral("até:"), deDtFinal, grupo);
    g->addWidget(laEmpresa, 4, 0);
    // The company text and the company edit share the same cells. Mostrar makes exactly one of
    // them visible, so they never cover each other.
    g->addWidget(dbteEmpresaProc, 4, 1, 1, 4);
    g->addWidget(edEmpresaProc, 4, 1, 1, 4);
    g->addWidget(btPesqEmpresaProc, 4, 5);
    g->addWidget(ckEmiteConsolidados, 5, 0, 1, 4);
    g->addWidget(LbDataProcessamento, 5, 4, 1, 2);

    auto* v = new QVBoxLayout(tsOpcoes);
    v->addWidget(grupo);
    v->addWidget(lblMensDiferenca);
    v->addStretch();
}

// Builds the account filters. Row numbers come from one running counter, so a row can be inserted
// without renumbering those after it.
void TfmCTBRelatoriosNovos::CriarAbaSelecao()
{
    auto* grupo = new QGroupBox(QStringLiteral("Filtros"), tsSelecao);
    auto* g = new QGridLayout(grupo);
    cbCodConta = lista("cbCodConta", ui::ComboStyle::DropDownList,
                       {QStringLiteral("Reduzido"), QStringLiteral("Ordenação")}, grupo);
    cbCodConta->setItemIndex(0);
    cbNivel = new ui::ComboBox(QStringLiteral("cbNivel"), ui::ComboStyle::DropDown, grupo);
    cbLancamentos = lista("cbLancamentos", ui::ComboStyle::DropDownList,
                          {QStringLiteral("Todos Lançamentos"), QStringLiteral("Com Movimento"),
                           QStringLiteral("Sem Movimento")},
                          grupo);
    // Index 1 is "Com Movimento", so the preset leaves out accounts without movement; the other
    // combos here start on their first entry.
    cbLancamentos->setItemIndex(1);
    cbTipoConta = lista("cbTipoConta", ui::ComboStyle::DropDown,
                        {QStringLiteral("Todas as Contas"), QStringLiteral("Contas Sintéticas"),
                         QStringLiteral("Contas Analíticas")},
                        grupo);
    cbTipoConta->setItemIndex(0);
    edCodResumidoIni = edicao("edCodResumidoIni", grupo);
    edCodResumidoFin = edicao("edCodResumidoFin", grupo);
    btPesqCodResIni = pesquisa("btPesqCodResIni", grupo);
    btPesqCodResFin = pesquisa("btPesqCodResFin", grupo);
    edOrdenacaoIni = edicao("edOrdenacaoIni", grupo);
    edOrdenacaoFin = edicao("edOrdenacaoFin", grupo);
    btPesqOrdIni = pesquisa("btPesqOrdIni", grupo);
    btPesqOrdFin = pesquisa("btPesqOrdFin", grupo);
    edCcusIni = edicao("edCcusIni", grupo);
    edCcusFin = edicao("edCcusFin", grupo);
    edLotesIni = edicao("edLotesIni", grupo);
    edLotesFin = edicao("edLotesFin", grupo);
    // Cost centres and lots start disabled, unlike the account ranges above.
    for (ui::Edit* e : {edCcusIni, edCcusFin, edLotesIni, edLotesFin})
        e->setEnabled(false);
    EdExFilhosDe = edicao("EdExFilhosDe", grupo);
    EdExFilhosDe->setToolTip(QStringLiteral("Informe as contas separadas por \";\" (Ex.: 1; 2)."));

    int l = 0;
    // Adds one "from - to" row: caption and first field in columns 0 and 1, its button in 2, "à"
    // and the second field in 3 and 4, its button in 5. A null button leaves its column empty. The
    // capture is by reference, so ++l moves the shared row counter.
    auto intervalo = [&](const QString& titulo, QWidget* a, QWidget* ba, QWidget* b, QWidget* bb) {
        par(g, l, 0, titulo, a, grupo);
        if (ba)
            g->addWidget(ba, l, 2);
        par(g, l, 3, QStringLiteral("à"), b, grupo);
        if (bb)
            g->addWidget(bb, l, 5);
        ++l;
    };
    par(g, l, 0, QStringLiteral("Código da Conta:"), cbCodConta, grupo);
    // The increment sits in the second call of each pair, so both fields land on the same row
    // before the counter moves. The two pairs take rows 0 and 1, the four ranges rows 2 to 5, and
    // the exception field row 6.
    par(g, l++, 3, QStringLiteral("Nível:"), cbNivel, grupo);
    par(g, l, 0, QStringLiteral("Lançamentos:"), cbLancamentos, grupo);
    par(g, l++, 3, QStringLiteral("Tipo Conta:"), cbTipoConta, grupo);
    intervalo(QStringLiteral("Código Resumido:"), edCodResumidoIni, btPesqCodResIni, edCodResumidoFin, btPesqCodResFin);
    intervalo(QStringLiteral("Ordenação:"), edOrdenacaoIni, btPesqOrdIni, edOrdenacaoFin, btPesqOrdFin);
    intervalo(QStringLiteral("C. Custo:"), edCcusIni, nullptr, edCcusFin, nullptr);
    intervalo(QStringLiteral("Lotes:"), edLotesIni, nullptr, edLotesFin, nullptr);
    g->addWidget(rotulo(QStringLiteral("Exceto contas filhos de:"), grupo), l, 0);
    g->addWidget(EdExFilhosDe, l, 1, 1, 4);
    auto* v = new QVBoxLayout(tsSelecao);
    v->addWidget(grupo);
    v->addStretch();
}

// Two halves side by side: general and page settings on the left, one page of options per report
// family on the right. The values set here are only defaults, since Mostrar loads the saved
// options over them.
void TfmCTBRelatoriosNovos::CriarAbaConfiguracoes()
{
    auto* parametros = new QGroupBox(QStringLiteral("Parâmetros de Configuração"), tsConfig);
    auto* h = new QHBoxLayout(parametros);

    auto* geral = new QGroupBox(QStringLiteral("Geral"), parametros);
    auto* gg = new QGridLayout(geral);
    ckAtualizaSaldos = caixa("ckAtualizaSaldos", "Atualizar Saldos", true, geral);
    ckDataProc = caixa("ckDataProc", "Data Processamento", true, geral);
    ckDataProc->setToolTip(
        QStringLiteral("Marcar essa opção para consultar pela Data de Processamento da Empresa Processada"));
    sbSalvarCfg = new ui::Button(QStringLiteral("sbSalvarCfg"), QStringLiteral("Salvar"), geral);
    auto* pagina = new QGroupBox(QStringLiteral("Formato Página"), geral);
    auto* gp = new QGridLayout(pagina);
    cbPagina = lista("cbPagina", ui::ComboStyle::DropDownList,
                     {QStringLiteral("Custom"), QStringLiteral("A4"), QStringLiteral("Carta")}, pagina);
    // No page format is chosen yet; the sizes below start at 210 x 297 mm, the A4 measure. Mostrar
    // runs cbPaginaChange once the saved options are loaded.
    cbPagina->setItemIndex(-1);
    rxspPagLargura = new ui::SpinEdit(QStringLiteral("rxspPagLargura"), 100, 999, pagina);
    rxspPagLargura->setValue(210);
    rxspPagAltura = new ui::SpinEdit(QStringLiteral("rxspPagAltura"), 100, 999, pagina);
    rxspPagAltura->setValue(297);
    cbTamFonte = lista("cbTamFonte", ui::ComboStyle::DropDownList,
                       {QStringLiteral("Pequena"), QStringLiteral("Normal"), QStringLiteral("Grande")}, pagina);
    cbTamFonte->setItemIndex(1);
    cbPagIndicador = lista("cbPagIndicador", ui::ComboStyle::DropDownList,
                           {QStringLiteral("Nenhum"), QStringLiteral("Folha"), QStringLiteral("Página")}, pagina);
    cbPagIndicador->setItemIndex(1);
    par(gp, 0, 0, QStringLiteral("Página:"), cbPagina, pagina);
    par(gp, 1, 0, QStringLiteral("Largura (mm):"), rxspPagLargura, pagina);
    par(gp, 2, 0, QStringLiteral("Altura (mm):"), rxspPagAltura, pagina);
    par(gp, 3, 0, QStringLiteral("Tam. Fonte:"), cbTamFonte, pagina);
    par(gp, 4, 0, QStringLiteral("Indicador:"), cbPagIndicador, pagina);
    gg->addWidget(ckAtualizaSaldos, 0, 0);
    gg->addWidget(sbSalvarCfg, 0, 1);
    gg->addWidget(ckDataProc, 1, 0, 1, 2);
    gg->addWidget(pagina, 2, 0, 1, 2);
    h->addWidget(geral);

    pcOptRelatorios = new ui::PageControl(QStringLiteral("pcOptRelatorios"), parametros);
    auto* balancete = pcOptRelatorios->addPage(QStringLiteral("tsOptBalancete"), QStringLiteral("Balancete"));
    auto* balanco = pcOptRelatorios->addPage(QStringLiteral("tsOptBalanco"), QStringLiteral("Balanço"));
    auto* dre = pcOptRelatorios->addPage(QStringLiteral("tsOptDRE"), QStringLiteral("DRE"));
    auto* razao = pcOptRelatorios->addPage(QStringLiteral("tsOptRazao"), QStringLiteral("Razão"));
    auto* diario = pcOptRelatorios->addPage(QStringLiteral("tsOptDiario"), QStringLiteral("Diário"));

    auto* gb = new QGridLayout(balancete);
    int i = 0;
    // The list pairs each member with its name, caption and start state. The name should stay
    // equal to the member's, as it does in every row here.
    for (ui::CheckBox* c :
         caixas(balancete,
                {{ckImpSldAnteriorBalancete, "ckImpSldAnteriorBalancete", "Imprimir Saldo Anterior", true},
                 {ckImpMvtoDebBalancete, "ckImpMvtoDebBalancete", "Imprimir Mvto. Débito", true},
                 {ckImpMvtoCreBalancete, "ckImpMvtoCreBalancete", "Imprimir Mvto. Crédito", true},
                 {ckImpSldAtualBalancete, "ckImpSldAtualBalancete", "Imprimir Saldo Atual", true},
                 {ckIdentaCtaBalancete, "ckIdentaCtaBalancete", "Identação Contas", true},
                 {ckIdentaVertCtaBalancete, "ckIdentaVertCtaBalancete", "Identação Vertical", true},
                 {ckQuebraDescCtaBalancete, "ckQuebraDescCtaBalancete", "Quebrar Descrição Conta", true},
                 {ImpBalanceteComDiferenca, "ImpBalanceteComDiferenca", "Imprimir Balancete com Diferença", false},
                 {ImpBalancoColITG1000, "ImpBalancoColITG1000", "Balanço Comparativo conforme ITG1000", true},
                 {ckBalanceteComOrdeDRE, "ckBalanceteComOrdeDRE", "Balancete c/ Ordenação DRE", false},
                 {ckDetalharCentroCusto, "ckDetalharCentroCusto", "Detalhar Centro de Custo", false}})) {
        // Fills column by column, six boxes to a column. The eleven boxes give rows 0 to 5 in
        // column 0 and rows 0 to 4 in column 1; for example i = 7 lands on row 1, column 1.
        gb->addWidget(c, i % 6, i / 6);
        ++i;
    }

    auto* gl = new QVBoxLayout(balanco);
    for (ui::CheckBox* c : caixas(balanco, {{ckImpSldAnteriorBalanco, "ckImpSldAnteriorBalanco", "Imprimir Saldo Anterior", true},
                                            {ckImpMvtoDebBalanco, "ckImpMvtoDebBalanco", "Imprimir Mvto. Débito", true},
                                            {ckImpMvtoCreBalanco, "ckImpMvtoCreBalanco", "Imprimir Mvto. Crédito", true},
                                            {ckImpSldAtualBalanco, "ckImpSldAtualBalanco", "Imprimir Saldo Atual", true},
                                            {ckIdentaCtaBalanco, "ckIdentaCtaBalanco", "Identação Contas", true}}))
        gl->addWidget(c);
    gl->addStretch();

    auto* gd = new QVBoxLayout(dre);
    for (ui::CheckBox* c : caixas(dre, {{ckComOrdeDRE, "ckComOrdeDRE", "Somente c/ Ordenação DRE", false},
                                        {ckLetrasDRE, "ckLetrasDRE", "Utilizar Composição Letras", false},
                                        {ckDREOrdenacao, "ckDREOrdenacao", "Utilizar Ordenação Padrão", true},
                                        {ckImpPadraoDRE, "ckImpPadraoDRE", "Emissão Padrão", true},
                                        {ckIdentaCtaDRE, "ckIdentaCtaDRE", "Identação Contas", true},
                                        {ckIdentaVertDRE, "ckIdentaVertDRE", "Identação Vertical", true}}))
        gd->addWidget(c);
    gd->addStretch();

    auto* gr = new QVBoxLayout(razao);
    ckRazaoSimples = caixa("ckRazaoSimples", "Layout Simplificado", false, razao);
    // These three share the page as parent, so Qt lets only one be checked. The journal's three
    // have another parent and form a group of their own.
    CkRazaoNaoAgrupar = opcao("CkRazaoNaoAgrupar", "Não Agrupar", true, razao);
    CkRazaoDataContaDoc = opcao("CkRazaoDataContaDoc", "Agrupar por Data, Conta e Documento", false, razao);
    CkRazaoDataConta = opcao("CkRazaoDataConta", "Agrupar por Data, Conta", false, razao);
    // The list type is written out because the check box and the radio buttons have different
    // pointer types, from which a plain braced list could not deduce one.
    for (QWidget* w : std::initializer_list<QWidget*>{ckRazaoSimples, CkRazaoNaoAgrupar, CkRazaoDataContaDoc,
                                                      CkRazaoDataConta})
        gr->addWidget(w);
    gr->addStretch();

    auto* gi = new QVBoxLayout(diario);
    CkDiarioNaoAgrupar = opcao("CkDiarioNaoAgrupar", "Não Agrupar", true, diario);
    CkDiarioDataContaDoc = opcao("CkDiarioDataContaDoc", "Agrupar por Data, Conta e Documento", false, diario);
    CkDiarioDataConta = opcao("CkDiarioDataConta", "Agrupar por Data, Conta", false, diario);
    for (QWidget* w : std::initializer_list<QWidget*>{CkDiarioNaoAgrupar, CkDiarioDataContaDoc, CkDiarioDataConta})
        gi->addWidget(w);
    gi->addStretch();

    h->addWidget(pcOptRelatorios, 1);
    (new QVBoxLayout(tsConfig))->addWidget(parametros);
}

// Assigns the callbacks once every control exists. They capture this, so they are valid only as
// long as the window is.
void TfmCTBRelatoriosNovos::LigarEventos()
{
    cbTipoRelatorio->OnChange = [this] { cbTipoRelatorioChange(); };
    cbPeriodo->OnChange = [this] { cbPeriodoChange(); };
    cbMes->OnChange = [this] { cbMesChange(); };
    cbMesFinal->OnChange = [this] { cbMesFinalChange(); };
    cbPagina->OnChange = [this] { cbPaginaChange(); };
    ckEmiteConsolidados->OnClick = [this] { ckEmiteConsolidadosClick(); };
    btPesqEmpresaProc->OnClick = [this] { btPesqEmpresaProcClick(); };
    btPesqCodResIni->OnClick = [this] { btPesqCodResIniClick(); };
    btPesqCodResFin->OnClick = [this] { btPesqCodResFinClick(); };
    btPesqOrdIni->OnClick = [this] { btPesqOrdIniClick(); };
    btPesqOrdFin->OnClick = [this] { btPesqOrdFinClick(); };
    btPesquisar->OnClick = [this] { btPesquisarClick(); };
    btVisualizar->OnClick = [this] { btVisualizarClick(); };
    btImprimir->OnClick = [this] { btImprimirClick(); };
    btExportar->OnClick = [this] { btExportarClick(); };
    sbSalvarCfg->OnClick = [this] { SalvarConfiguracoes(); };
    // Saves first, while the controls can still be read, because closing this window ends in
    // freeing it.
    btSair->OnClick = [this] {
        SalvarConfiguracoes();
        Close();
    };
    // Both grids share PintarGrade but name their account type column differently, PCTIPO here and
    // TIPO in the temporary grid. The flag is also different: false here, true there.
    dbgdBalancete->OnCellStyle = [this](int, int, bool, ui::CellStyle& estilo) {
        PintarGrade(*dbgdBalancete, QStringLiteral("PCTIPO"), false, estilo);
    };
    dbgdTmp->OnCellStyle = [this](int, int, bool, ui::CellStyle& estilo) {
        PintarGrade(*dbgdTmp, QStringLiteral("TIPO"), true, estilo);
    };
}

// Prepares the window each time it is shown. The saved options are loaded in the middle, so
// whatever is set after that point overrides the file.
void TfmCTBRelatoriosNovos::Mostrar()
{
    // Two ways to name the companies: a typed list with a search button, or the single processed
    // company shown as read-only text. The visibility calls below keep the two mutually exclusive.
    const bool listaEmpresas = ug::RelatoriosPorListaDeEmpresas();
    laEmpresa->setText(listaEmpresas ? QStringLiteral("Empresa(s):") : QStringLiteral("Empresa:"));
    dbteEmpresaProc->setVisible(!listaEmpresas);
    edEmpresaProc->setVisible(listaEmpresas);
    btPesqEmpresaProc->setVisible(listaEmpresas);
    // The company name is needed only in single-company mode. The query belongs to dmGlobal and is
    // opened before the text is bound to it; Fechar undoes the binding.
    if (!listaEmpresas) {
        ug::dmGlobal->AbreEmpProc();
        dsEmpProc.setDataSet(&ug::dmGlobal->quEmpProc);
        dbteEmpresaProc->setDataSource(&dsEmpProc);
        dbteEmpresaProc->setDataField(QStringLiteral("PAEMPRAZAO"));
    }

    CarregarConfiguracoes();

    // Comes after the loading, so the window opens on the current year in any case.
    rxspExercicio->setValue(QDate::currentDate().year());
    // Called directly so that the page handler runs at least once on the format just loaded, even
    // if the user never touches the combo.
    cbPaginaChange();
    cbTipoRelatorio->setItemIndex(-1);
    lblMensDiferenca->clear();
    lblMensDiferenca->setVisible(false);
    // Also set after the loading: the processing date option is on at each show, whatever was
    // saved.
    ckDataProc->setChecked(true);
    // Turns the buttons back on in case an earlier use left some of them disabled.
    for (ui::Button* b : {btPesquisar, btImprimir, btVisualizar, btExportar})
        b->setEnabled(true);
    // Points the grid's source back to the trial balance dataset, as it may have been switched or
    // emptied since the constructor set it.
    dsBalancete.setDataSet(&dados.cdsBalancete);
}

// Saves the window settings and the options, then undoes the company binding made by Mostrar. In
// list mode nothing was bound, and the two last calls just set null again.
void TfmCTBRelatoriosNovos::Fechar()
{
    ug::SalvarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, false, QString());
    SalvarConfiguracoes();
    // The text lets go of the source before the source lets go of the query, the reverse of the
    // order in Mostrar.
    dbteEmpresaProc->setDataSource(nullptr);
    dsEmpProc.setDataSet(nullptr);
}

}  // namespace ctb::reports
