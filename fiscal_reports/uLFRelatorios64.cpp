#include "uLFRelatorios64.h"

#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "Messages.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "udmRelCTB.h"
#include "uLFRelatoriosTexto.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uRegistroJanelas.h"
#include "uTextos.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <vector>

namespace ctb::fiscal_reports {

namespace {

const QString Raiz = QStringLiteral("Relatórios dos Livros Fiscais");
const QString MarcaShow = QStringLiteral("[TfmLFRelatorios64.FormShow]");
const QString Nome = QStringLiteral("fmLFRelatorios64");

bool umDe(const QString& chave, std::initializer_list<const char*> chaves)
{
    for (const char* c : chaves)
        if (chave == QString::fromUtf8(c))
            return true;
    return false;
}

// The catalogue's eighteen reports, in the tree's order: every filter applies to
// them. `modelo`: the report can go through a stored template.
struct Relatorio {
    const char* chave;
    bool modelo;
};
const Relatorio Catalogo[] = {
    {"Livros > Entrada > ICMS/IPI", true},
    {"Livros > Entrada > PIS/COFINS", true},
    {"Livros > Entrada > ISSQN", true},
    {"Livros > Saída > ICMS/IPI", true},
    {"Livros > Saída > PIS/COFINS", true},
    {"Livros > Saída > ISSQN", true},
    {"Apuração > ICMS", true},
    {"Apuração > IPI", true},
    {"Apuração > PIS/COFINS", true},
    {"Apuração > Adjudicação de Crédito de ICMS por Subst.", true},
    {"Apuração > Apuração por Estado", true},
    {"Apuração > Apuração por Município", true},
    {"Apuração > IR", false},
    {"Apuração > CSLL", false},
    {"Apuração > GIA", false},
    {"Apuração > Partilha de ICMS", false},
    {"Consolidação > PIS/COFINS por CST", true},
    {"Outros > DIRF", true},
};

// The catalogue's report of `chave`; none for a node above the reports.
const Relatorio* catalogado(const QString& chave)
{
    for (const Relatorio& r : Catalogo)
        if (chave == QString::fromUtf8(r.chave))
            return &r;
    return nullptr;
}

// The assessments whose options take the SPED item at index 2.
const std::initializer_list<const char*> ComSaldosSPED = {
    "Apuração > ICMS",
    "Apuração > IPI",
    "Apuração > PIS/COFINS",
    "Apuração > GIA",
};
const QString OpcaoSaldosSPED = QStringLiteral("Mostrar Saldos a Transportar para o SPED");

struct Coluna {
    const char* titulo;
    int largura;
    bool direita;
};
struct Cabecalho {
    std::vector<const char*> chaves;
    std::vector<Coluna> colunas;
};
const std::vector<Cabecalho>& Cabecalhos()
{
    static const std::vector<Cabecalho> tabela = [] {
        // The registers: their columns.
        std::vector<Cabecalho> t = {
    {{"Livros > Entrada > ICMS/IPI"},
     {{"Dt Entrada", 12, false}, {"Eps.", 4, false}, {"Ser.", 4, false}, {"Dcto.", 12, false}, {"Data Dcto.", 12, false}, {"Emitente", 10, false}, {"UF", 4, false}, {"Vl. Contáb.", 12, true}, {"CFOP", 7, false}, {"Codif.Con.Fis.", 12, true}, {"ICMS IPI", 10, true}, {"Cod (A)", 9, true}, {"Base Cálc.", 11, true}, {"Alíq.", 8, true}, {"Crédito  ", 14, true}, {"Observação", 120, false}}},
    {{"Livros > Saída > ICMS/IPI"},
     {{"Espécie Série Número               Dia UF", 44, false}, {"Valor Contábil", 17, false}, {"Código Fiscal", 19, false}, {"Base Cálculo", 15, false}, {"Alíquota", 11, false}, {"Imp. Debitado", 17, false}, {"Isentos", 15, false}, {"Outras", 7, true}, {"", 5, false}, {"Observações", 200, false}}},
    {{"Livros > Entrada > PIS/COFINS"},
     {{"Data Entrada", 14, false}, {"Eps.", 6, false}, {"Ser.", 6, false}, {"Dcto.", 12, false}, {"Data Dcto.", 12, false}, {"Emitente", 12, false}, {"UF", 4, false}, {"Vl. Contáb.  ", 16, true}, {"CFOP", 8, false}, {"PIS COFINS", 10, true}, {"Base Cálc.", 14, true}, {"Alíq.", 8, true}, {"Crédito  ", 14, true}, {"Observação", 120, false}}},
    {{"Livros > Entrada > ISSQN", "Livros > Saída > ISSQN"},
     {{"Espécie   Série   Número               Dia   UF", 49, false}, {"Valor Contábil", 17, false}, {"Código Fiscal", 22, false}, {"Base Cálculo", 15, false}, {"Alíquota", 11, false}, {"Imp. Debitado", 17, false}, {"Imp. Retido", 17, false}, {"Observações", 200, false}}},
    {{"Livros > Saída > PIS/COFINS"},
     {{"Espécie   Série   Número               Dia   UF", 38, false}, {"Valor Contábil", 17, false}, {"Código Fiscal", 19, false}, {"Base Cálculo", 15, false}, {"Alíquota", 11, false}, {"Imp. Debitado", 17, false}, {"", 5, false}, {"Observações", 200, false}}},
    {{"Apuração > Adjudicação de Crédito de ICMS por Subst."},
     {{"Produto", 10, false}, {"Descrição", 50, false}, {"NF Compra", 12, false}, {"NF Venda", 12, false}, {"QTD Venda", 12, false}, {"Cliente", 52, false}, {"UF Venda", 14, false}, {"Valor ST Paga", 14, false}}},
        };
        // The other reports: one column, their title.
        const std::pair<const char*, const char*> titulos[] = {
            {"Apuração > ICMS", "REGISTRO DE APURAÇÃO DE ICMS"},
            {"Apuração > IPI", "REGISTRO DE APURAÇÃO DE IPI"},
            {"Apuração > PIS/COFINS", "REGISTRO DE APURAÇÃO DE PIS/COFINS"},
            {"Apuração > IR", "REGISTRO DE APURAÇÃO DE IR"},
            {"Apuração > CSLL", "REGISTRO DE APURAÇÃO DE CSLL"},
            {"Consolidação > PIS/COFINS por CST", "REGISTRO DE CONSOLIDAÇÃO DAS OPERAÇÕES DE PIS/COFINS POR CST"},
            {"Apuração > Apuração por Estado", "APURAÇÃO POR ESTADO"},
            {"Apuração > Apuração por Município", "APURAÇÃO POR MUNICÍPIO"},
            {"Apuração > GIA", "REGISTRO DE APURAÇÃO DE ICMS PARA GIA"},
            {"Apuração > Partilha de ICMS", "REGISTRO DE APURAÇÃO DE PARTILHA DE ICMS"},
            {"Outros > DIRF", "Informações para DIRF - Impostos a Subtrair"},
        };
        for (const auto& [chave, titulo] : titulos)
            t.push_back({{chave}, {{titulo, 200, false}}});
        return t;
    }();
    return tabela;
}

// A month and year typed as whole numbers other than 0.
bool informado(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok && n != 0;
}

ui::Label* rotulo(const QString& texto, QWidget* pai) { return new ui::Label(QString(), texto, pai); }

ui::Edit* edicao(const char* nome, int tamanho, QWidget* pai)
{
    auto* e = new ui::Edit(QString::fromLatin1(nome), pai);
    e->setMaxLength(tamanho);
    return e;
}

}  // namespace

ui::Form* InstanciaLFRelatorios64()
{
    if (!frame::fmLFRelatorios64)
        frame::fmLFRelatorios64 = ui::createForm<TfmLFRelatorios64>();
    return frame::fmLFRelatorios64;
}

TfmLFRelatorios64::TfmLFRelatorios64()
    : ui::Form(Nome), cdsVertical(QStringLiteral("cdsVertical")), quExec(ug::dmGlobal->Database1, QStringLiteral("quExec"))
{
    setCaption(frame::TituloJanela(Nome));
    setFormStyle(ui::FormStyle::StayOnTop);
    setFormWindowState(ui::WindowState::Maximized);
    setPosition(ui::Position::ScreenCenter);
    setDefaultCloseAction(ui::CloseAction::Free);

    cdsVertical.addField(QStringLiteral("DESCRICAO"), db::FieldType::String, 999);
    // Not shown: whether the print keeps the line on a page with the next one.
    cdsVertical.addField(CampoJunto, db::FieldType::String, 1).setVisible(false);
    cdsVertical.createDataSet();
    CriarTotais();
    ug::dmGlobal->AbreEmpresa();
    dsEmpresa.setDataSet(&ug::dmGlobal->quEmpresa);

    CriarControles();
    LigarEventos();
    stRelatorio->setText(sRelatorioSelecionado);
    for (ui::Button* b : {btPesquisar, btImprimir, btVisualizar, btExportar})
        b->setEnabled(false);

    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& acao) {
        FormClose();
        acao = ui::CloseAction::Free;
    };
}

TfmLFRelatorios64::~TfmLFRelatorios64()
{
    dbgdFISRelatorios->setDataSource(nullptr);
    dbMesIniSaldo->setDataSource(nullptr);
    dbAnoIniSaldo->setDataSource(nullptr);
}

void TfmLFRelatorios64::CriarControles()
{
    auto* principal = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    pcFiltros = new ui::PageControl(QStringLiteral("pcFiltros"), this);
    tsFiltro = pcFiltros->addPage(QStringLiteral("tsFiltro"), QStringLiteral("Filtro"));
    tsOutrosDados = pcFiltros->addPage(QStringLiteral("tsOutrosDados"), QStringLiteral("Outros Dados"));
    (new QVBoxLayout(tsFiltro))->addWidget(CriarPaginaFiltro());
    (new QVBoxLayout(tsOutrosDados))->addWidget(CriarPaginaOutrosDados());
    topo->addWidget(pcFiltros, 3);

    auto* lado = new QVBoxLayout;
    auto* linhaGrupos = new QHBoxLayout;
    gbConfig = new QGroupBox(QStringLiteral("Configurações"), this);
    gbConfig->setObjectName(QStringLiteral("gbConfig"));
    cklsOpcoesRel = new ui::CheckListBox(QStringLiteral("cklsOpcoesRel"), gbConfig);
    cklsOpcoesRel->setMinimumWidth(260);
    (new QVBoxLayout(gbConfig))->addWidget(cklsOpcoesRel);
    gbConfig->setVisible(false);
    auto* gbRelatorio = new QGroupBox(QStringLiteral("Relatório"), this);
    tvRelatorios = new ui::TreeView(QStringLiteral("tvRelatorios"), gbRelatorio);
    tvRelatorios->setAllColumnsShowFocus(true);
    tvRelatorios->setMouseTracking(true);
    tvRelatorios->setMinimumWidth(320);
    (new QVBoxLayout(gbRelatorio))->addWidget(tvRelatorios);
    linhaGrupos->addWidget(gbConfig, 1);
    linhaGrupos->addWidget(gbRelatorio, 1);
    lado->addLayout(linhaGrupos, 1);
    meRelatorioDescricao = new ui::Memo(QStringLiteral("meRelatorioDescricao"), this);
    meRelatorioDescricao->setReadOnly(true);
    meRelatorioDescricao->setMaximumHeight(110);
    lado->addWidget(meRelatorioDescricao);
    topo->addLayout(lado, 4);
    principal->addLayout(topo);

    // The catalogue, fixed: a node for each step of a report's key.
    QTreeWidgetItem* raiz = tvRelatorios->addNode(nullptr, Raiz);
    for (const Relatorio& r : Catalogo) {
        QTreeWidgetItem* no = raiz;
        for (const QString& passo : QString::fromUtf8(r.chave).split(QStringLiteral(" > "))) {
            QTreeWidgetItem* filho = nullptr;
            for (int i = 0; i < no->childCount() && !filho; ++i)
                if (no->child(i)->text(0) == passo)
                    filho = no->child(i);
            no = filho ? filho : tvRelatorios->addNode(no, passo);
        }
    }

    pcDados = new ui::PageControl(QStringLiteral("pcDados"), this);
    tsDadosRelatorio = pcDados->addPage(QStringLiteral("tsDadosRelatorio"), QStringLiteral("Dados do Relatório"));
    dbgdFISRelatorios = new ui::DbGrid(QStringLiteral("dbgdFISRelatorios"), tsDadosRelatorio);
    dbgdFISRelatorios->setReadOnly(true);
    dbgdFISRelatorios->setMultiSelect(true);
    // Metric-compatible with Courier New: the lines keep their columns.
    QFont mono(QStringLiteral("Liberation Mono"), 8);
    mono.setStyleHint(QFont::Monospace);
    dbgdFISRelatorios->setFont(mono);
    dbgdFISRelatorios->setTitleFont(mono);
    dbgdFISRelatorios->setDataSource(&dsDadosRelatorio);
    dbgdFISRelatorios->setVisible(false);
    (new QVBoxLayout(tsDadosRelatorio))->addWidget(dbgdFISRelatorios);
    principal->addWidget(pcDados, 1);

    auto* barra = new QHBoxLayout;
    btPesquisar = new ui::Button(QStringLiteral("btPesquisar"), QStringLiteral("&Pesquisar"), this);
    btImprimir = new ui::Button(QStringLiteral("btImprimir"), QStringLiteral("&Imprimir"), this);
    btVisualizar = new ui::Button(QStringLiteral("btVisualizar"), QStringLiteral("&Visualizar"), this);
    btExportar = new ui::Button(QStringLiteral("btExportar"), QStringLiteral("&Exportar"), this);
    btSair = new ui::Button(QStringLiteral("btSair"), QStringLiteral("&Sair"), this);
    edLivro = edicao("edLivro", 3, this);
    edPagina = edicao("edPagina", 3, this);
    for (ui::Edit* e : {edLivro, edPagina})
        e->setMaximumWidth(60);
    auto* cupom = new QGroupBox(QStringLiteral("Cupom Fiscal - Série"), this);
    auto* hc = new QHBoxLayout(cupom);
    rdbRZ = new QRadioButton(QStringLiteral("RZ"), cupom);
    rdbRZ->setObjectName(QStringLiteral("rdbRZ"));
    rdbRZ->setChecked(true);
    rdb03 = new QRadioButton(QStringLiteral("03"), cupom);
    rdb03->setObjectName(QStringLiteral("rdb03"));
    hc->addWidget(rdbRZ);
    hc->addWidget(rdb03);
    for (ui::Button* b : {btPesquisar, btImprimir, btVisualizar, btExportar})
        barra->addWidget(b);
    barra->addSpacing(12);
    barra->addWidget(rotulo(QStringLiteral("Livro:"), this));
    barra->addWidget(edLivro);
    barra->addWidget(rotulo(QStringLiteral("Página:"), this));
    barra->addWidget(edPagina);
    barra->addWidget(cupom);
    barra->addStretch();
    barra->addWidget(btSair);
    principal->addLayout(barra);
    // Tab follows the bar from left to right: "Sair" stands at its far end.
    setTabOrder(rdb03, btSair);
}

QWidget* TfmLFRelatorios64::CriarPaginaFiltro()
{
    auto* grupo = new QGroupBox(QStringLiteral("Seleção"), tsFiltro);
    auto* g = new QGridLayout(grupo);
    lbDataDe = new ui::Label(QStringLiteral("lbDataDe"), QStringLiteral("Data  de:"), grupo);
    deDataDe = new ui::DateEdit(QStringLiteral("deDataDe"), grupo);
    deDataAte = new ui::DateEdit(QStringLiteral("deDataAte"), grupo);
    for (ui::DateEdit* d : {deDataDe, deDataAte}) {
        d->setTwoDigitYear(true);
        d->setDate(std::nullopt);
    }
    edNroDctoDe = edicao("edNroDctoDe", 6, grupo);
    edNroDctoAte = edicao("edNroDctoAte", 6, grupo);
    edCodCliForDe = edicao("edCodCliForDe", 5, grupo);
    edCodCliForAte = edicao("edCodCliForAte", 5, grupo);
    cbMovimento = new ui::ComboBox(QStringLiteral("cbMovimento"), ui::ComboStyle::DropDownList, grupo);
    cbMovimento->addItems({QStringLiteral("Ambos"), QStringLiteral("Entradas"), QStringLiteral("Saídas")});
    cbMovimento->setItemIndex(0);
    cbMovimento->setEnabled(false);
    edSerie = edicao("edSerie", 200, grupo);
    btAddSerie = new ui::Button(QStringLiteral("btAddSerie"), QStringLiteral("+"), grupo);
    edFilial = edicao("edFilial", 2, grupo);
    edCFOP = edicao("edCFOP", 200, grupo);
    btCFOP = new ui::Button(QStringLiteral("btCFOP"), QStringLiteral("+"), grupo);
    for (ui::Button* b : {btAddSerie, btCFOP})
        b->setFixedWidth(28);
    lbEmpresaAtiva = new ui::Label(QStringLiteral("lbEmpresaAtiva"), ug::dmGlobal->sEmpresaNome, grupo);
    ui::setFontBold(lbEmpresaAtiva, true);
    stRelatorio = new ui::Label(QStringLiteral("stRelatorio"), QString(), grupo);
    ui::setFontBold(stRelatorio, true);

    int l = 0;
    auto intervalo = [&](QWidget* legenda, QWidget* de, QWidget* ate) {
        g->addWidget(legenda, l, 0);
        g->addWidget(de, l, 1);
        g->addWidget(rotulo(QStringLiteral("até:"), grupo), l, 2);
        g->addWidget(ate, l++, 3);
    };
    intervalo(lbDataDe, deDataDe, deDataAte);
    intervalo(rotulo(QStringLiteral("Nro. Documento de:"), grupo), edNroDctoDe, edNroDctoAte);
    intervalo(rotulo(QStringLiteral("Cliente/Fornecedor de:"), grupo), edCodCliForDe, edCodCliForAte);
    g->addWidget(rotulo(QStringLiteral("Movimento:"), grupo), l, 0);
    g->addWidget(cbMovimento, l++, 1);
    g->addWidget(rotulo(QStringLiteral("Série:"), grupo), l, 0);
    g->addWidget(edSerie, l, 1, 1, 3);
    g->addWidget(btAddSerie, l++, 4);
    g->addWidget(rotulo(QStringLiteral("Filial:"), grupo), l, 0);
    g->addWidget(edFilial, l++, 1);
    g->addWidget(rotulo(QStringLiteral("CFOP:"), grupo), l, 0);
    g->addWidget(edCFOP, l, 1, 1, 3);
    g->addWidget(btCFOP, l++, 4);
    g->addWidget(rotulo(QStringLiteral("Empresa Ativa:"), grupo), l, 0);
    g->addWidget(lbEmpresaAtiva, l++, 1, 1, 4);
    g->addWidget(stRelatorio, l++, 0, 1, 5);
    return grupo;
}

QWidget* TfmLFRelatorios64::CriarPaginaOutrosDados()
{
    auto* pagina = new QWidget(tsOutrosDados);
    auto* v = new QVBoxLayout(pagina);
    auto* saldos = new QGroupBox(QStringLiteral("Saldos do SPED"), pagina);
    auto* g = new QGridLayout(saldos);
    ckGravarSaldosTranspSPED = new ui::CheckBox(QStringLiteral("ckGravarSaldosTranspSPED"),
                                                QStringLiteral("Gravar Saldos a Transportar para o SPED a partir de:"),
                                                saldos);
    dbMesIniSaldo = new ui::DbEdit(QStringLiteral("dbMesIniSaldo"), saldos);
    dbAnoIniSaldo = new ui::DbEdit(QStringLiteral("dbAnoIniSaldo"), saldos);
    dbMesIniSaldo->setDataSource(&dsEmpresa);
    dbMesIniSaldo->setDataField(QStringLiteral("UGSALDOSPEDMES"));
    dbAnoIniSaldo->setDataSource(&dsEmpresa);
    dbAnoIniSaldo->setDataField(QStringLiteral("UGSALDOSPEDANO"));
    dbMesIniSaldo->setMaximumWidth(40);
    dbAnoIniSaldo->setMaximumWidth(60);
    BitBtn1 = new ui::Button(QStringLiteral("BitBtn1"), QStringLiteral("Salvar"), saldos);
    g->addWidget(ckGravarSaldosTranspSPED, 0, 0, 1, 5);
    g->addWidget(rotulo(QStringLiteral("Mês:"), saldos), 1, 0);
    g->addWidget(dbMesIniSaldo, 1, 1);
    g->addWidget(rotulo(QStringLiteral("Ano:"), saldos), 1, 2);
    g->addWidget(dbAnoIniSaldo, 1, 3);
    g->addWidget(BitBtn1, 1, 4);
    ckVisualizadorFAST = new ui::CheckBox(QStringLiteral("ckVisualizadorFAST"),
                                          QStringLiteral("Utilizar Novo Visualizador"), pagina);
    ckVisualizadorFAST->setEnabled(false);
    ckSomarICMSUFREM = new ui::CheckBox(QStringLiteral("ckSomarICMSUFREM"),
                                        QStringLiteral("Somar ICMS da UF Remetente"), pagina);
    v->addWidget(saldos);
    v->addWidget(ckVisualizadorFAST);
    v->addWidget(ckSomarICMSUFREM);
    v->addStretch();
    return pagina;
}

void TfmLFRelatorios64::LigarEventos()
{
    tvRelatorios->OnChange = [this](QTreeWidgetItem*) { tvRelatoriosChange(); };
    deDataDe->OnExit = [this] { deDataDeExit(); };
    deDataAte->OnExit = [this] { deDataAteExit(); };
    btAddSerie->OnClick = [this] { btAddSerieClick(); };
    btCFOP->OnClick = [this] { btCFOPClick(); };
    ckGravarSaldosTranspSPED->OnClick = [this] { ckGravarSaldosTranspSPEDClick(); };
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    btPesquisar->OnClick = [this] { btPesquisarClick(); };
    btImprimir->OnClick = [this] { btImprimirClick(); };
    btVisualizar->OnClick = [this] { btVisualizarClick(); };
    btExportar->OnClick = [this] { btExportarClick(); };
    btSair->OnClick = [this] { Close(); };
}

// ---------------------------------------------------------------- opening and closing

void TfmLFRelatorios64::FormShow()
{
    ug::Log(MarcaShow, QStringLiteral("***INICIO"));
    setCaption(frame::TituloJanela(Nome));
    tvRelatorios->topLevelItem(0)->setExpanded(true);
    dsDadosRelatorio.setDataSet(nullptr);
    dbgdFISRelatorios->setVisible(false);
    edLivro->setText(QStringLiteral("000"));
    edPagina->setText(QStringLiteral("001"));
    const db::DataSet& empresa = ug::dmGlobal->quEmpresa;
    if (informado(empresa.fieldByName(QStringLiteral("UGSALDOSPEDMES")).asString())
        && informado(empresa.fieldByName(QStringLiteral("UGSALDOSPEDANO")).asString()))
        ckGravarSaldosTranspSPED->setChecked(true);
    dbMesIniSaldo->setEnabled(ckGravarSaldosTranspSPED->isChecked());
    dbAnoIniSaldo->setEnabled(ckGravarSaldosTranspSPED->isChecked());
    const QDate hoje = QDate::currentDate();
    deDataDe->setDate(QDate(hoje.year(), hoje.month(), 1));
    deDataAte->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    pcFiltros->setActivePage(tsFiltro);
    edFilial->setText(ug::dmGlobal->sFilial);
    PintarControles();
    ug::Log(MarcaShow, QStringLiteral("***FIM"));
}

void TfmLFRelatorios64::FormClose()
{
    // The first SPED month is stored by its own button only; what was typed and
    // not saved goes with the window.
    dbMesIniSaldo->setDataSource(nullptr);
    dbAnoIniSaldo->setDataSource(nullptr);
    ug::CancelarAlteracoes(ug::dmGlobal->quEmpresa);
}

// ---------------------------------------------------------------- the catalogue

QString TfmLFRelatorios64::RetornaRelatorioSelecionado(const ui::TreeView& arvore) const
{
    const QTreeWidgetItem* no = arvore.currentItem();
    if (!no || no == arvore.topLevelItem(0))
        return QString();
    QStringList legendas;
    for (; no; no = no->parent())
        legendas.prepend(no->text(0));
    QString chave = legendas.join(QStringLiteral(" > "));
    const QString prefixo = Raiz + QStringLiteral(" > ");
    if (const int i = chave.indexOf(prefixo); i >= 0)
        chave.remove(i, prefixo.size());
    return chave;
}

void TfmLFRelatorios64::tvRelatoriosChange()
{
    const QString prompt = QString::fromUtf8(SelecioneRelatorio);
    try {
        sRelatorioSelecionado = RetornaRelatorioSelecionado(*tvRelatorios);
    } catch (const std::exception& e) {
        if (ug::OperacaoAbortada(e))
            throw;
        ug::MostraAviso(QStringLiteral("Erro: ao selecionar Relatório. ") + ug::TratarExcecao(e), true);
    }
    const QString limpo = sRelatorioSelecionado.trimmed();
    if (limpo.isEmpty() || limpo == u"Livros" || limpo == u"Apuração")
        sRelatorioSelecionado = prompt;
    try {
        CarregaDescricaoRelatorio(sRelatorioSelecionado);
        ConfiguraOpcoesRelatorio(sRelatorioSelecionado);
        ConfiguraVisualizacaoDados(sRelatorioSelecionado);
    } catch (const std::exception& e) {
        if (ug::OperacaoAbortada(e))
            throw;
        ug::MostraAviso(QStringLiteral("Erro: ") + ug::TratarExcecao(e), true);
    }
    lbDataDe->setText(umDe(sRelatorioSelecionado, {"Livros > Entrada > ICMS/IPI", "Livros > Entrada > PIS/COFINS"})
                          ? QStringLiteral("Data Entrada de:")
                          : QStringLiteral("Data Dcto. de:"));
}

void TfmLFRelatorios64::CarregaDescricaoRelatorio(const QString& relatorio)
{
    meRelatorioDescricao->clear();
    QString texto;
    if (relatorio == u"Livros > Entrada")
        texto = QStringLiteral("(a) CÓDIGO DE VALORES FISCAIS\r1 - Operações com Crédito de Imposto\r2 - Operações sem "
                               "Crédito do Imposto\r    Isentas ou Não Tributadas\r3 - Operações sem Crédito do "
                               "Imposto\r    Outras\r  - Complementar/Crédito/Ajuste");
    else if (relatorio == u"Apuração > ICMS")
        texto = QStringLiteral("Quando houver ICMS de Partilha Interestadual o valor do ICMS do Remetente será somado no "
                               "Imposto a Debitar.");
    else if (relatorio == u"Apuração > Adjudicação de Crédito de ICMS por Subst.")
        texto = QStringLiteral(
            " Adjudicação de ST \r Fórmula: (Base ST da compra / Quantidade da compra) * (Alíquota "
            "interna(Origem)/100)) \r O valor unitário da ST do produto, adiquirido pela fórmula,  multiplicado pela "
            "quantidade de venda é o valor da adjudicação.\r Caso haja notas com \"Fora Protocolo\" sistema "
            "considerará os campos especificos de acordo com a modalidade selecionada no cadastro de operação. ");
    if (!texto.isEmpty())
        meRelatorioDescricao->setText(ui::msg::lineBreaks(texto));
}

void TfmLFRelatorios64::ConfiguraOpcoesRelatorio(const QString& relatorio)
{
    cklsOpcoesRel->clear();
    QStringList itens;
    if (umDe(relatorio, {"Livros > Entrada > ICMS/IPI", "Livros > Saída > ICMS/IPI"}))
        itens = {QStringLiteral("Resumo por Estado"), QStringLiteral("Apenas c/ Diferença"),
                 QStringLiteral("Ordenar Data Entrada"), QStringLiteral("Resumo por UF/CFOP"),
                 QStringLiteral("Mostrar Nome Emitente"), QStringLiteral("Base ICMS com 4 decimais"),
                 QStringLiteral("Mostrar ICMS ST"), QStringLiteral("Mostrar ICMS Partilha Interestadual")};
    else if (relatorio == u"Livros > Entrada > PIS/COFINS")
        itens = {QStringLiteral("Ordenar Data Entrada"), QStringLiteral("Resumo por UF/CFOP"),
                 QStringLiteral("Mostrar Nome Emitente")};
    else if (umDe(relatorio, {"Livros > Entrada > ISSQN", "Livros > Saída > PIS/COFINS", "Livros > Saída > ISSQN"}))
        itens = {QStringLiteral("Resumo por UF/CFOP"), QStringLiteral("Mostrar Nome Emitente")};
    else if (umDe(relatorio, {"Apuração > ICMS", "Apuração > IPI", "Apuração > GIA", "Apuração > PIS/COFINS",
                              "Apuração > IR", "Apuração > CSLL"})) {
        itens = {QStringLiteral("Outras Informações"), QStringLiteral("Descrição da Natureza")};
        if (umDe(relatorio, ComSaldosSPED) && ckGravarSaldosTranspSPED->isChecked())
            itens << OpcaoSaldosSPED;
        if (relatorio == u"Apuração > PIS/COFINS")
            itens << QStringLiteral("Mostrar Outras Deduções da Base PIS/COFINS");
    }
    for (const QString& item : itens)
        cklsOpcoesRel->addItem(item);
    gbConfig->setVisible(!itens.isEmpty());

    ckVisualizadorFAST->setChecked(false);
    const Relatorio* r = catalogado(relatorio);
    ckVisualizadorFAST->setEnabled(r && r->modelo);
}

void TfmLFRelatorios64::HabilitarFiltrosRelatorio(const QString& relatorio)
{
    const bool filtra = catalogado(relatorio) != nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{deDataDe, deDataAte, edNroDctoDe, edNroDctoAte, edCodCliForDe,
                                                      edCodCliForAte, edSerie, btAddSerie, edFilial, edCFOP, btCFOP})
        w->setEnabled(filtra);
    cbMovimento->setEnabled(false);
    PintarControles();
}

// Enabled fields in the window colour, disabled ones in the button face.
void TfmLFRelatorios64::PintarControles()
{
    const QPalette padrao = QApplication::palette();
    auto pintar = [&](QWidget* w) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, padrao.color(w->isEnabled() ? QPalette::Base : QPalette::Button));
        w->setPalette(p);
    };
    for (QLineEdit* e : findChildren<QLineEdit*>())
        pintar(e);
    for (QComboBox* c : findChildren<QComboBox*>())
        pintar(c);
    for (QAbstractSpinBox* s : findChildren<QAbstractSpinBox*>())
        pintar(s);
}

TColunas TfmLFRelatorios64::RetornaConfiguracaoColunasGridDados(const QString& relatorio, int indice)
{
    sRelatorioConfigurado = relatorio;
    TColunas colunas[13];
    for (const Cabecalho& c : Cabecalhos()) {
        bool achou = false;
        for (const char* chave : c.chaves)
            achou = achou || relatorio == QString::fromUtf8(chave);
        if (!achou)
            continue;
        QString titulo;
        for (const Coluna& col : c.colunas)
            titulo += ug::RetornaCampoTamanho(QString::fromUtf8(col.titulo), QStringLiteral(" "), col.largura,
                                              col.direita);
        colunas[0] = {true, titulo, Qt::AlignLeft};
        break;
    }
    return indice >= 0 && indice < 13 ? colunas[indice] : TColunas{};
}

void TfmLFRelatorios64::ConfiguraVisualizacaoDados(const QString& relatorio)
{
    const bool prompt = relatorio.trimmed() == QString::fromUtf8(SelecioneRelatorio);
    ug::CancelarAlteracoes(cdsVertical);
    cdsVertical.emptyDataSet();
    HabilitarFiltrosRelatorio(relatorio);
    dsDadosRelatorio.setDataSet(nullptr);
    if (!prompt)
        dsDadosRelatorio.setDataSet(&cdsVertical);
    stRelatorio->setText(sRelatorioSelecionado);
    for (ui::Button* b : {btPesquisar, btImprimir, btVisualizar, btExportar})
        b->setEnabled(!prompt);
    if (!prompt) {
        dbgdFISRelatorios->clearColumns();
        for (int i = 0; i < dbgdFISRelatorios->columnCount(); ++i) {
            const TColunas c = RetornaConfiguracaoColunasGridDados(relatorio, i);
            ui::GridColumn& coluna = dbgdFISRelatorios->column(i);
            coluna.setVisible(c.Visible);
            if (db::Field* f = coluna.field())
                f->setDisplayLabel(c.DisplayLabel);
            coluna.setAlignment(c.Alignment);
        }
    }
    dbgdFISRelatorios->setVisible(dsDadosRelatorio.dataSet() != nullptr);
}

// ---------------------------------------------------------------- period, series and CFOP

// With the SPED balances an assessment takes whole months: the date left sets
// the first and last day of its month; a text that is no date clears both.
void TfmLFRelatorios64::PeriodoMesInteiro(ui::DateEdit& lido)
{
    if (!ckGravarSaldosTranspSPED->isChecked() || !RetornaRelatorioSelecionado(*tvRelatorios).contains(u"Apuração"))
        return;
    const std::optional<QDate> data = lido.date();
    if (!data) {
        deDataDe->setDate(std::nullopt);
        deDataAte->setDate(std::nullopt);
        return;
    }
    deDataDe->setDate(QDate(data->year(), data->month(), 1));
    deDataAte->setDate(QDate(data->year(), data->month(), data->daysInMonth()));
}

void TfmLFRelatorios64::deDataDeExit() { PeriodoMesInteiro(*deDataDe); }
void TfmLFRelatorios64::deDataAteExit() { PeriodoMesInteiro(*deDataAte); }

void TfmLFRelatorios64::AdicionaCodigo(ui::Edit& edit, const QString& pergunta, const QString& padrao)
{
    QString codigo = ui::msg::inputBox(QStringLiteral("Entrada de Dados"), pergunta, padrao);
    const QString citado = QLatin1Char('\'') + codigo.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    if (!edit.text().trimmed().isEmpty())
        edit.setText(edit.text() + QStringLiteral(", ") + citado);
    else
        edit.setText(citado);
}

void TfmLFRelatorios64::btAddSerieClick()
{
    AdicionaCodigo(*edSerie, QStringLiteral("Informe a Série do(s) Documento(s)."), QStringLiteral("01"));
}

void TfmLFRelatorios64::btCFOPClick()
{
    AdicionaCodigo(*edCFOP, QStringLiteral("Informe a CFOP do(s) Documento(s)."), QStringLiteral("01552"));
}

// ---------------------------------------------------------------- SPED balances

void TfmLFRelatorios64::ckGravarSaldosTranspSPEDClick()
{
    const bool marcado = ckGravarSaldosTranspSPED->isChecked();
    if (umDe(sRelatorioSelecionado, ComSaldosSPED)) {
        int existente = -1;
        for (int i = 0; i < cklsOpcoesRel->count(); ++i)
            if (cklsOpcoesRel->itemText(i) == OpcaoSaldosSPED)
                existente = i;
        if (marcado && existente < 0)
            cklsOpcoesRel->insertItem(2, OpcaoSaldosSPED, false);
        else if (!marcado && existente >= 0)
            cklsOpcoesRel->removeItem(existente);
    }
    dbMesIniSaldo->setEnabled(marcado);
    dbAnoIniSaldo->setEnabled(marcado);
    PintarControles();
    if (marcado) {
        const db::DataSet& empresa = ug::dmGlobal->quEmpresa;
        const QString inicio = QStringLiteral("01/") + empresa.fieldByName(QStringLiteral("UGSALDOSPEDMES")).asString()
                               + QStringLiteral("/") + empresa.fieldByName(QStringLiteral("UGSALDOSPEDANO")).asString();
        if (!ptbr::parseDate(inicio))
            ug::MostraAviso(QStringLiteral("Para gravar os saldos, deve ser informado o filtro de filial."), false);
    }
}

void TfmLFRelatorios64::BitBtn1Click()
{
    dbMesIniSaldo->link().updateRecord();
    dbAnoIniSaldo->link().updateRecord();
    db::DataSet& empresa = ug::dmGlobal->quEmpresa;
    ckGravarSaldosTranspSPED->setChecked(informado(empresa.fieldByName(QStringLiteral("UGSALDOSPEDMES")).asString())
                                         && informado(empresa.fieldByName(QStringLiteral("UGSALDOSPEDANO")).asString()));
    ug::SalvarAlteracoes(empresa);
    ug::dmGlobal->IBTransaction1().commitRetaining();
}

// ---------------------------------------------------------------- the search and its outputs

ContextoRelatorio TfmLFRelatorios64::Contexto() const
{
    ContextoRelatorio c;
    c.relatorio = sRelatorioSelecionado;
    for (int i = 0; i < cklsOpcoesRel->count(); ++i)
        c.opcoes << cklsOpcoesRel->checked(i);
    c.dataDe = deDataDe->date();
    c.dataAte = deDataAte->date();
    c.nroDctoDe = edNroDctoDe->text();
    c.nroDctoAte = edNroDctoAte->text();
    c.codCliForDe = edCodCliForDe->text();
    c.codCliForAte = edCodCliForAte->text();
    c.movimento = cbMovimento->text().left(1);
    c.serie = edSerie->text();
    c.filial = edFilial->text();
    c.cfop = edCFOP->text();
    c.serieCupom = rdb03->isChecked() ? QStringLiteral("03") : QStringLiteral("RZ");
    c.gravarSaldosSPED = ckGravarSaldosTranspSPED->isChecked();
    c.mesIniSaldo = dbMesIniSaldo->text();
    c.anoIniSaldo = dbAnoIniSaldo->text();
    c.somarICMSUFRemetente = ckSomarICMSUFREM->isChecked();
    c.visualizadorFAST = ckVisualizadorFAST->isChecked();
    c.livro = edLivro->text();
    c.pagina = edPagina->text();
    c.filialCorrente = ug::dmGlobal->sFilial;
    return c;
}

// The searches, previews and exports come report by report; until a report has
// its own, the window says so rather than show an empty or made-up result.
void TfmLFRelatorios64::NaoDisponivel(const QString& acao) const
{
    ug::MostraAviso(QStringLiteral("%1 do relatório \"%2\" ainda não disponível.").arg(acao, sRelatorioSelecionado), true);
}

}  // namespace ctb::fiscal_reports
