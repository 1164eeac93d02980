/*
 * Builds the report window and runs its field-level helpers: the control tree, the defaults set on
 * the first activation, the sample listing, the lines-per-page setting, the currency check and the
 * account searches. The constructor declares the queries and then creates the controls, whose
 * handlers lead either to these helpers or to the search, rebuild and report runs. The controls
 * themselves are the shared state: what the helpers put in them is what a run later reads, so
 * code, range and currency fields must stay consistent with each other. The report list ties it
 * together, because its positions serve as combo index, sample lookup and report number.
 */
#include "uCtbRelatorios.h"

#include "Controls.h"
#include "DbGrid.h"
#include "Guard.h"
#include "Output.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "uCamposJanela.h"
#include "uDados.h"
#include "uJanela.h"
#include "uMensagens.h"
#include "uPesqCtbConta.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTextStream>
#include <QVBoxLayout>

namespace ctb::reports {

// Holds the single window instance. InstanciaCtbRelatorios creates one only when this is empty, so
// repeated calls while the window is open return the same form.
ui::FormVar<TfmCtbRelatorios> fmCtbRelatorios;

ui::Form* InstanciaCtbRelatorios()
{
    if (!fmCtbRelatorios)
        ui::createForm(fmCtbRelatorios);
    return fmCtbRelatorios.get();
}

// The position in this list is the report's number: the combo is filled in this order, and the
// item index picks the sample, decides on the forecast file and goes to the report program as two
// digits. Inserting or reordering an entry therefore renumbers the ones after it. The number in a
// sample's name is not the index: "Relatório Balancete (Outra Moeda)" is index 6 and is sent as
// "06", while its sample is pcb07.lst.
const std::vector<RelatorioLegado>& RelatoriosLegados()
{
    static const std::vector<RelatorioLegado> lista = {
        {" ", "", false},
        {"Importação de Movimento Contábil", "", false},
        {"Acerto Contas Transitória", "", false},
        {"Balancete Normal (Ativo, Passivo-Fim)", "pcb03.lst", false},
        {"Relatório Balancete Reduzido", "pcb04.lst", false},
        {"Balancete (Ativo, Passivo-Início)", "pcb05.lst", false},
        {"Relatório Balancete (Outra Moeda)", "pcb07.lst", false},
        {"Relatório Diário Geral", "pcb08.lst", false},
        {"Razão de Contas & Extrato", "pcb09.lst", false},
        {"Balancete & Balanço Reduzido", "pcb10.lst", false},
        {"Posição e Totais dos Lotes", "pcb12.lst", false},
        {"DRE (Demonstração dos Resultado do Exercício)", "pcb13.lst", false},
        {"DRE (Demonstração dos Resultado do Exercício) Com Composição de Letras", "pcb14.lst", false},
        {"Balanço Patrimonial", "pcb15.lst", false},
        {"Plano De Contas Por Ordem", "pcb16.lst", false},
        {"Plano De Contas Por Conta", "pcb17.lst", false},
        {"Contas Divergentes", "pcb18.lst", false},
        {"Plano de Contas por Ordem Alfabética", "pcb20.lst", false},
        {"Exportação dos Arquivos", "pcb21.lst", false},
        {"Movimento Por Centro de Custo & Conta", "pcb22.lst", true},
        {"Movimento Por Centro de Custo", "pcb23.lst", true},
        {"Movimento Anual Por Conta & Custo", "pcb24.lst", true},
        {"Movimento Anual Por Centro de Custo & Conta", "pcb27.lst", true},
        {"Movimento Anual Centro de Custo & Conta com Previsão", "pcb28.lst", true},
        {"Movimento Anual Centro de Custo & Conta Gera Txt", "pcb29.lst", true},
        {"Movimento Mensal Gera Txt", "pcb30.lst", false},
        {"Termos Abertura & Encerramento", "pcb31.lst", false},
        {"Anual Com Percentual Para Análise de Custos", "pcb32.lst", true},
        {"Demonstrativo de Contas com Percentuais", "pcb33.lst", false},
        {"Relatório Resultado Movimento Mês/Ano", "pcb34.lst", false},
        {"Movimento (Razão) Por Conta & Data", "pcb35.lst", false},
        {"Diário-Auxiliar com descrição de contas", "pcb36.lst", false},
        {"Demonstrativo de Lucros/Prejuízos e Acumulado", "", false},
        {"Gerar IN86", "", false},
    };
    return lista;
}

namespace {

// Description shown beside "00" at the start and whenever VerificarMoeda falls back to that code.
const QString MoedaPadrao = QStringLiteral("Moeda Padrão");

using ug::DataAnoCurto;
using ug::EditTamanho;

ui::Label* rotulo(const QString& texto, QWidget* pai) { return new ui::Label(QString(), texto, pai); }

}  // namespace

// Joins the name to the system folder without checking that the file exists; callers deal with a
// file that cannot be opened.
QString TfmCtbRelatorios::NoSistema(const QString& nome) { return QDir(ug::dmGlobal->sCaminhoSistema).filePath(nome); }

// Members are initialised in the order the header declares them, so dsPesqCtbMov can take the
// address of quPesqCtbMov only because the query is declared before it. Keep that order when
// adding queries.
TfmCtbRelatorios::TfmCtbRelatorios()
    : ui::Form(QStringLiteral("fmCtbRelatorios")),
      quPesqCtbContas(ug::dmGlobal->Database1, QStringLiteral("quPesqCtbContas")),
      quPesqCtbContasMoeda(ug::dmGlobal->Database1, QStringLiteral("quPesqCtbContasMoeda")),
      quPesqCtbMov(ug::dmGlobal->Database1, QStringLiteral("quPesqCtbMov")),
      quPesqCtbMovMoeda(ug::dmGlobal->Database1, QStringLiteral("quPesqCtbMovMoeda")),
      quPesqCtbPrev(ug::dmGlobal->Database1, QStringLiteral("quPesqCtbPrev")),
      dsPesqCtbMov(&quPesqCtbMov)
{
    setCaption(QStringLiteral("Pcb03 - Relatórios Contábeis"));
    setFormStyle(ui::FormStyle::StayOnTop);
    setFormWindowState(ui::WindowState::Maximized);
    setDefaultCloseAction(ui::CloseAction::Free);
    DeclararConsultas();
    CriarControles();

    // Runs after the controls exist. The saved line count is loaded here and written back in
    // OnClose, and the sample shown is that of whichever report the combo holds, with an index of
    // -1 simply leaving the memo blank.
    OnCreate = [this] {
        ug::CarregarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo);
        MostraExemploRelatorioContabil(cbRelatorio->itemIndex());
        SalvarNumeroLinhas(false);
        cbOrdem->setItemIndex(0);
        pcSelecao->setActivePage(tsSelecao);
    };
    // Once: later activations (after a dialog) keep what the user typed.
    OnActivate = [this] {
        if (!m_ativada) {
            m_ativada = true;
            Ativar();
        }
    };
    // GerarRelatorio also ends by closing the window, so the line count and the window settings
    // are stored after a report run as well as after "&Sair".
    OnClose = [this](ui::CloseAction& acao) {
        SalvarNumeroLinhas(true);
        ug::SalvarConfiguracaoJanela(*this);
        acao = ui::CloseAction::Free;
    };
}

// The grid is a child widget, deleted by the base class destructor after this class's members are
// gone. Detaching it here keeps it from holding a pointer to dsPesqCtbMov once that has been
// destroyed.
TfmCtbRelatorios::~TfmCtbRelatorios() { dbgdCtbLancamento->setDataSource(nullptr); }

// Creates each control with a Qt parent that owns it, then lays it out, and assigns the handlers
// last, so that filling the combos and default texts does not trigger them during construction.
void TfmCtbRelatorios::CriarControles()
{
    auto* principal = new QVBoxLayout(this);
    pcSelecao = new ui::PageControl(QStringLiteral("pcSelecao"), this);
    tsSelecao = pcSelecao->addPage(QStringLiteral("tsSelecao"), QStringLiteral("Seleção"));
    tsOutras = pcSelecao->addPage(QStringLiteral("tsOutras"), QStringLiteral("Outras Opções"));

    auto* g = new QGridLayout(tsSelecao);
    mdDataLInicio = DataAnoCurto("mdDataLInicio", tsSelecao);
    mdDataLFinal = DataAnoCurto("mdDataLFinal", tsSelecao);
    mdDataIInicio = DataAnoCurto("mdDataIInicio", tsSelecao);
    mdDataIFinal = DataAnoCurto("mdDataIFinal", tsSelecao);
    mdDataRef = DataAnoCurto("mdDataRef", tsSelecao);
    edOrdIni = EditTamanho("edOrdIni", 14, tsSelecao);
    edOrdFim = EditTamanho("edOrdFim", 14, tsSelecao);
    bbPesqConta = new ui::Button(QStringLiteral("bbPesqConta"), QStringLiteral("..."), tsSelecao);
    edCodRedInicio = EditTamanho("edCodRedInicio", 7, tsSelecao);
    edCodRedFim = EditTamanho("edCodRedFim", 7, tsSelecao);
    // The code list is an alternative to the code range and starts hidden. AlternarCodigos swaps
    // the two, and PesquisarCodigo looks at this field's visibility to know which one is in use.
    edCodRedAleatorio = EditTamanho("edCodRedAleatorio", 32767, tsSelecao);
    edCodRedAleatorio->setVisible(false);
    bbPesqCodRed = new ui::Button(QStringLiteral("bbPesqCodRed"), QStringLiteral("..."), tsSelecao);
    laCodigoReduzido = new ui::Label(QStringLiteral("laCodigoReduzido"), QStringLiteral("Código Reduzido"), tsSelecao);
    laCodigoReduzido->setLink(true);
    cbTipoCodigo = new ui::ComboBox(QStringLiteral("cbTipoCodigo"), ui::ComboStyle::DropDownList, tsSelecao);
    cbTipoCodigo->addItems({QStringLiteral("Reduzido"), QStringLiteral("Ordenação")});
    cbNivel = new ui::ComboBox(QStringLiteral("cbNivel"), ui::ComboStyle::DropDownList, tsSelecao);
    // Item index is level minus one; Ativar depends on this when it selects the company's level.
    for (int n = 1; n <= 7; ++n)
        cbNivel->addItem(QString::number(n));
    cbMov = new ui::ComboBox(QStringLiteral("cbMov"), ui::ComboStyle::DropDownList, tsSelecao);
    cbMov->addItems({QStringLiteral("Contas Com Movimento"), QStringLiteral("Contas Sem Movimento"),
                     QStringLiteral("Todas Contas")});
    // Index 2 is "Todas Contas", so accounts are not restricted by movement unless the user asks
    // for it.
    cbMov->setItemIndex(2);
    edLivro = EditTamanho("edLivro", 5, tsSelecao);
    edLivro->setText(QStringLiteral("0"));
    edPagina = EditTamanho("edPagina", 5, tsSelecao);
    edPagina->setText(QStringLiteral("0"));
    edLoteI = EditTamanho("edLoteI", 10, tsSelecao);
    edLoteF = EditTamanho("edLoteF", 10, tsSelecao);
    edCCustoI = EditTamanho("edCCustoI", 10, tsSelecao);
    edCCustoF = EditTamanho("edCCustoF", 10, tsSelecao);

    int l = 0;
    // Adds one titled row with up to three controls and moves the row counter on. It captures l by
    // reference, so rows placed by hand between calls must advance the same counter.
    auto linha = [&](const QString& titulo, QWidget* a, QWidget* b = nullptr, QWidget* c = nullptr) {
        g->addWidget(rotulo(titulo, tsSelecao), l, 0);
        g->addWidget(a, l, 1);
        if (b)
            g->addWidget(b, l, 2);
        if (c)
            g->addWidget(c, l, 3);
        ++l;
    };
    linha(QStringLiteral("Data Lançamentos"), mdDataLInicio, mdDataLFinal);
    linha(QStringLiteral("Período Inclusão"), mdDataIInicio, mdDataIFinal);
    linha(QStringLiteral("Ordenação"), edOrdIni, edOrdFim, bbPesqConta);
    // This row is laid out by hand because the code list spans the two cells of the code range.
    // Only one of them is visible at a time, so they can share the space; the l++ on the row's
    // last widget keeps the following rows from landing on top of it.
    g->addWidget(laCodigoReduzido, l, 0);
    g->addWidget(edCodRedInicio, l, 1);
    g->addWidget(edCodRedFim, l, 2);
    g->addWidget(edCodRedAleatorio, l, 1, 1, 2);
    g->addWidget(bbPesqCodRed, l++, 3);
    linha(QStringLiteral("Tipo Código"), cbTipoCodigo);
    linha(QStringLiteral("Nível"), cbNivel);
    linha(QStringLiteral("Lançamentos"), cbMov);
    linha(QStringLiteral("Livro / Página"), edLivro, edPagina);
    linha(QStringLiteral("Lote"), edLoteI, edLoteF);
    linha(QStringLiteral("Centro de Custo"), edCCustoI, edCCustoF);
    linha(QStringLiteral("Data Referência"), mdDataRef);

    auto* o = new QGridLayout(tsOutras);
    edMoeda = EditTamanho("edMoeda", 2, tsOutras);
    // The starting code and its description must agree, since the parameter block writes both side
    // by side.
    edMoeda->setText(QStringLiteral("00"));
    laDescMoeda = new ui::Label(QStringLiteral("laDescMoeda"), MoedaPadrao, tsOutras);
    ckOcultarTransfDRE = new ui::CheckBox(QStringLiteral("ckOcultarTransfDRE"),
                                          QStringLiteral("Ocultar Transferências de DRE"), tsOutras);
    ckConsolidacao = new ui::CheckBox(QStringLiteral("ckConsolidacao"),
                                      QStringLiteral("Consolidação (todas as Empresas)"), tsOutras);
    o->addWidget(rotulo(QStringLiteral("Moeda"), tsOutras), 0, 0);
    o->addWidget(edMoeda, 0, 1);
    o->addWidget(laDescMoeda, 0, 2);
    o->addWidget(ckOcultarTransfDRE, 1, 0, 1, 3);
    o->addWidget(ckConsolidacao, 2, 0, 1, 3);
    o->setRowStretch(3, 1);

    auto* relatorio = new QGridLayout;
    cbRelatorio = new ui::ComboBox(QStringLiteral("cbRelatorio"), ui::ComboStyle::DropDownList, this);
    // Titles are UTF-8 literals with accented letters, hence fromUtf8. Adding them in list order
    // is what lets itemIndex be used directly as an index into RelatoriosLegados.
    for (const auto& r : RelatoriosLegados())
        cbRelatorio->addItem(QString::fromUtf8(r.titulo));
    cbOrdem = new ui::ComboBox(QStringLiteral("cbOrdem"), ui::ComboStyle::DropDownList, this);
    cbOrdem->addItems({QStringLiteral("Conta"), QStringLiteral("Ordenação"), QStringLiteral("Data"),
                       QStringLiteral("Valor"), QStringLiteral("Conta, Data, Nº Lcto."),
                       QStringLiteral("Ordenação e Data"), QStringLiteral("Ordenação e Conta")});
    ckInformarObs = new ui::CheckBox(QStringLiteral("ckInformarObs"), QStringLiteral("Informar Observação"), this);
    edLinhaPagina = EditTamanho("edLinhaPagina", 5, this);
    meExemplo = new ui::Memo(QStringLiteral("meExemplo"), this);
    meExemplo->setReadOnly(true);
    // Sample listings are aligned by character columns, so they need a fixed-width font and no
    // wrapping.
    meExemplo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixa(QStringLiteral("Courier New"));
    fixa.setStyleHint(QFont::Monospace);
    meExemplo->setFont(fixa);
    relatorio->addWidget(rotulo(QStringLiteral("Relatório"), this), 0, 0);
    relatorio->addWidget(cbRelatorio, 0, 1, 1, 3);
    relatorio->addWidget(rotulo(QStringLiteral("Ordem"), this), 1, 0);
    relatorio->addWidget(cbOrdem, 1, 1);
    relatorio->addWidget(ckInformarObs, 1, 2);
    relatorio->addWidget(rotulo(QStringLiteral("Linhas Por Página"), this), 2, 0);
    relatorio->addWidget(edLinhaPagina, 2, 1);
    relatorio->addWidget(meExemplo, 3, 0, 1, 4);

    auto* cima = new QHBoxLayout;
    cima->addWidget(pcSelecao, 1);
    cima->addLayout(relatorio, 1);
    principal->addLayout(cima);

    auto* botoes = new QHBoxLayout;
    bbPesquisar = new ui::Button(QStringLiteral("bbPesquisar"), QStringLiteral("&Pesquisar"), this);
    bbImprimir = new ui::Button(QStringLiteral("bbImprimir"), QStringLiteral("&Imprimir"), this);
    bbLimpar = new ui::Button(QStringLiteral("bbLimpar"), QStringLiteral("&Limpar"), this);
    bbSair = new ui::Button(QStringLiteral("bbSair"), QStringLiteral("&Sair"), this);
    bbAtualizaSaldo = new ui::Button(QStringLiteral("bbAtualizaSaldo"), QStringLiteral("Atualizar &Saldos"), this);
    bbVisualiza = new ui::Button(QStringLiteral("bbVisualiza"), QStringLiteral("&Visualizar"), this);
    for (ui::Button* b : {bbPesquisar, bbImprimir, bbVisualiza, bbAtualizaSaldo, bbLimpar, bbSair})
        botoes->addWidget(b);
    principal->addLayout(botoes);
    paAviso = new ui::Label(QStringLiteral("paAviso"),
                            QStringLiteral("Caso a seleção da data dos lançamentos seja a mesma da data de "
                                           "processamento da empresa, serão atualizados os saldos das contas.  "),
                            this);
    principal->addWidget(paAviso);
    dbgdCtbLancamento = new ui::DbGrid(QStringLiteral("dbgdCtbLancamento"), this);
    // The grid is tied to quPesqCtbMov alone; the entries converted for another currency live in
    // quPesqCtbMovMoeda and do not appear here.
    dbgdCtbLancamento->setDataSource(&dsPesqCtbMov);
    dbgdCtbLancamento->setReadOnly(true);
    principal->addWidget(dbgdCtbLancamento, 1);

    cbRelatorio->OnChange = [this] { MostraExemploRelatorioContabil(cbRelatorio->itemIndex()); };
    // VerificarMoeda queries the database and may throw. Qt does not support exceptions leaving a
    // slot, so the call goes through ui::guard.
    connect(edMoeda, &QLineEdit::editingFinished, this, [this] { ui::guard([this] { VerificarMoeda(); }); });
    bbPesqConta->OnClick = [this] { PesquisarOrdenacao(); };
    bbPesqCodRed->OnClick = [this] { PesquisarCodigo(); };
    laCodigoReduzido->OnClick = [this] { AlternarCodigos(); };
    bbPesquisar->OnClick = [this] { Pesquisar(); };
    bbAtualizaSaldo->OnClick = [this] { AtualizarSaldos(); };
    bbImprimir->OnClick = [this] { GerarRelatorio(true); };
    bbVisualiza->OnClick = [this] { GerarRelatorio(false); };
    bbSair->OnClick = [this] { Close(); };
}

// Sets the caption and the defaults that depend on the active company. It is called once per
// window, on the first activation, and overwrites the entry dates without looking at what they
// hold.
void TfmCtbRelatorios::Ativar()
{
    setCaption(QStringLiteral("Pcb03 - Relatórios Contábeis da Empresa: ") + ug::dmGlobal->sEmpresaNome);
    const QDate proc = ug::dmGlobal->dDataProcessamento;
    const QDate inicio(proc.year(), proc.month(), 1);
    mdDataLInicio->setDate(inicio);
    // The whole processing month, so the default run rebuilds that month's
    // balances: counted from the processing day it would run into the next one.
    mdDataLFinal->setDate(inicio.addMonths(1).addDays(-1));
    const int nivel = ug::dmGlobal->iNivelMaximo;
    // A level outside the combo's items leaves the selection as it was; level 5 selects index 4.
    if (nivel >= 1 && nivel <= cbNivel->count())
        cbNivel->setItemIndex(nivel - 1);
}

// Clears the memo first, so a report without a sample, or an index outside the list, shows an
// empty box instead of the previous report's listing.
void TfmCtbRelatorios::MostraExemploRelatorioContabil(int indice)
{
    meExemplo->clear();
    const auto& lista = RelatoriosLegados();
    // The bounds are tested before the entry is read, and -1 (nothing selected) stops at the first
    // test. An empty sample name counts as no sample.
    if (indice < 0 || indice >= int(lista.size()) || !*lista[size_t(indice)].exemplo)
        return;
    QFile f(NoSistema(QString::fromLatin1(lista[size_t(indice)].exemplo)));
    if (!f.open(QIODevice::ReadOnly)) {
        // A missing sample is reported inside the memo, not in a dialog, because this also runs
        // while the window is being created and on each change of report.
        meExemplo->setText(QStringLiteral("Não foi possível encontrar exemplo."));
        return;
    }
    QString t = report::fromTextFile(f.readAll());
    meExemplo->setText(t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Works in both directions: true writes the field to the file, false loads the file into the
// field. The text is stored as typed, without checking that it is a number.
void TfmCtbRelatorios::SalvarNumeroLinhas(bool salvar)
{
    const QString caminho = NoSistema(QString::fromLatin1(arquivos::NumeroLinhas));
    if (salvar) {
        report::saveTextFile(edLinhaPagina->text() + u'\n', caminho);
        return;
    }
    QFile f(caminho);
    // Reads only the first line and trims off the newline that saving adds. When the file cannot
    // be opened, the field keeps its current text.
    if (f.open(QIODevice::ReadOnly))
        edLinhaPagina->setText(report::fromTextFile(f.readLine()).trimmed());
}

// Accepts a code only when the currency table gives it a description; otherwise the field returns
// to "00". An unknown or empty code raises the warning first, while "00" without a row of its own
// falls back silently, as it is valid without one.
void TfmCtbRelatorios::VerificarMoeda()
{
    // The trimmed code is used for the lookup only and an accepted code stays in the field as
    // typed, which is why the report run trims it again before comparing it with "00".
    const QString codigo = edMoeda->text().trimmed();
    const db::Value descricao = ug::dmGlobal->Database1.scalar(
        QStringLiteral("select DESCRICAO from AGPC7601 where MOEDA = :m"), {{QStringLiteral("m"), codigo}});
    if (!descricao.isNull()) {
        laDescMoeda->setText(descricao.asString());
        return;
    }
    if (codigo != u"00")
        ug::MostraAviso(QStringLiteral("Moeda Desconhecida"), false);
    edMoeda->setText(QStringLiteral("00"));
    laDescMoeda->setText(MoedaPadrao);
}

// Lets the user choose an account and puts its classification code in both bounds, giving a range
// of one that can then be widened by hand. Cancelling the search leaves the bounds as they were.
void TfmCtbRelatorios::PesquisarOrdenacao()
{
    int conta = 0;
    QString descricao;
    if (!ledger::SelecionaCtbConta(conta, descricao))
        return;
    // The chosen account is looked up within the active company, so the classification comes from
    // that company's chart.
    const QString ordenacao =
        ug::CarregaDado(QStringLiteral("PCORDENACAO"), QStringLiteral("ACBC15PC"),
                        QStringLiteral("where PACODIGO = :e and PCCODIGO = :c"),
                        {{QStringLiteral("e"), ug::dmGlobal->iEmpresaAtiva}, {QStringLiteral("c"), conta}});
    edOrdIni->setText(ordenacao);
    edOrdFim->setText(ordenacao);
}

// Puts the chosen account where codes are currently being typed: appended to the list, or as both
// ends of the range. Cancelling changes nothing.
void TfmCtbRelatorios::PesquisarCodigo()
{
    int conta = 0;
    QString descricao;
    if (!ledger::SelecionaCtbConta(conta, descricao))
        return;
    const QString codigo = QString::number(conta);
    // isVisibleTo answers relative to the form, so the result does not depend on the form itself
    // being on screen.
    if (edCodRedAleatorio->isVisibleTo(this)) {
        const QString atual = edCodRedAleatorio->text().trimmed();
        // With "12" in the list, choosing account 45 gives "12,45". Choosing an account already
        // listed adds it again.
        edCodRedAleatorio->setText(atual.isEmpty() ? codigo : atual + u',' + codigo);
    } else {
        edCodRedInicio->setText(codigo);
        edCodRedFim->setText(codigo);
    }
}

// Switches between code range and code list and empties the side being hidden, so a value the user
// can no longer see does not linger in the selection.
void TfmCtbRelatorios::AlternarCodigos()
{
    const bool lista = !edCodRedAleatorio->isVisibleTo(this);
    edCodRedAleatorio->setVisible(lista);
    edCodRedInicio->setVisible(!lista);
    edCodRedFim->setVisible(!lista);
    if (lista) {
        edCodRedInicio->clear();
        edCodRedFim->clear();
    } else {
        edCodRedAleatorio->clear();
    }
}

}  // namespace ctb::reports
