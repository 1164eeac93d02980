/*
 * Builds the tabbed window for the monthly accounting routines and sends its buttons to the
 * routine of the open tab. The constructor prepares the queries, has montarTela create the
 * controls, then attaches the handlers and fills the routine tables for searching, running and
 * exporting. A click on search or run goes through comBotoesDesligados, finds the active page,
 * gathers that tab's values with a filtro function and passes them on through chamar. An empty
 * table entry ends in a warning and an Abort. Every grid except the detailed fiscal book's shows
 * the one query quPesquisa, so those tabs share a single result set.
 */
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalLivroFiscal.h"
#include "uCtbRotinaMensalFluxoCaixa.h"
#include "uCtbRotinaMensalFluxoCaixaLancamento.h"
#include "uCtbRotinaMensalFaturamento.h"
#include "uCtbRotinaMensalPagarReceber.h"
#include "uCtbRotinaMensalLivroDetalhado.h"
#include "uExportacaoFixa.h"
#include "uCtbRotinaMensalFechamento.h"
#include "uCtbRotinaMensalImportarTexto.h"
#include "uCtbRotinaMensalDominio.h"
#include "uCtbRotinaMensalDominioImportacao.h"

#include "Controls.h"
#include "DbGrid.h"
#include "Messages.h"

#include "Abort.h"

#include "PtBr.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uLancamento.h"
#include "uDataCtbRegras.h"
#include "uJanela.h"
#include "uMensagens.h"
#include "uPastas.h"
#include "uPesqCtbConta.h"
#include "uPesquisaGeral.h"
#include "uCtbLancamentoLote.h"
#include "uRegistroJanelas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <array>
#include <tuple>

namespace ctb::monthly_routines {

// Holder of this window's instance; InstanciaCtbRotinaMensal obtains the form through it, so the
// rest of the program need not know the class.
ui::FormVar<TfmCtbRotinaMensal> fmCtbRotinaMensal;

namespace {

// Used both as the form's name and as the key for its title, so the two cannot drift apart.
const QString kNome = QStringLiteral("fmCtbRotinaMensal");

// Fields of one tab: label above field, left to right, wrapping after `porLinha`.
// A field's lookup button is made before it, so Tab is set to reach it after.
class Campos {
public:
    // The grid starts without a parent. It gets its place and its owner when montarAba adds it to
    // the tab's layout, so each Campos has to end in a montarAba call.
    Campos(QWidget* tab, int porLinha) : m_tab(tab), m_grid(new QGridLayout), m_porLinha(porLinha) {}
    QGridLayout* layout() const { return m_grid; }
    template <class W>
    W* add(const QString& rotulo, W* campo, QWidget* botao = nullptr)
    {
        // Each field takes two grid rows, the label on the even one and the control right below.
        // In the cash flow tab, five per line, the sixth field has m_n 5: 5 / 5 * 2 gives row 2, 5
        // % 5 gives column 0, and the control lands in row 3.
        const int linha = (m_n / m_porLinha) * 2, coluna = m_n % m_porLinha;
        ++m_n;
        // Without a caption the label cell stays empty, yet the control still goes in the lower
        // row, so check boxes line up with the edits beside them.
        if (!rotulo.isEmpty())
            m_grid->addWidget(new QLabel(rotulo, m_tab), linha, coluna);
        if (botao) {
            // Field and button share one cell through an inner row. The stretch of 1 gives the
            // spare width to the field, and the button keeps its own.
            auto* h = new QHBoxLayout;
            h->setSpacing(2);
            h->addWidget(campo, 1);
            h->addWidget(botao);
            m_grid->addLayout(h, linha + 1, coluna);
            QWidget::setTabOrder(campo, botao);
        } else {
            m_grid->addWidget(campo, linha + 1, coluna);
        }
        // Returning the same pointer with its own type lets montarTela create a control, place it
        // and store it in its member in one statement.
        return campo;
    }
    // A label that is itself the caption (clickable ones).
    void addLabel(QWidget* rotulo, QWidget* campo, QWidget* botao)
    {
        // Same cell arithmetic as in add, over the same counter, so both kinds of field can be
        // mixed in a tab and keep their order.
        const int linha = (m_n / m_porLinha) * 2, coluna = m_n % m_porLinha;
        ++m_n;
        m_grid->addWidget(rotulo, linha, coluna);
        // The inner row is made even when there is no button, as for the lot of the detailed book,
        // which passes null here; only the button and its tab order are skipped then.
        auto* h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(campo, 1);
        if (botao)
            h->addWidget(botao);
        m_grid->addLayout(h, linha + 1, coluna);
        if (botao)
            QWidget::setTabOrder(campo, botao);
    }

private:
    QWidget* m_tab;
    QGridLayout* m_grid;
    int m_porLinha;
    int m_n = 0;
};

// The limit is in characters and is the only check made on the text here: the lot fields take up
// to 8, for example, but nothing in this helper demands digits.
ui::Edit* edit(const QString& nome, int tamanho, QWidget* pai)
{
    auto* e = new ui::Edit(nome, pai);
    e->setMaxLength(tamanho);
    return e;
}

// Date fields on all tabs come from here, so they agree on the two-digit year. The month and year
// of the balance transfer is a masked edit instead.
ui::DateEdit* novaData(const QString& nome, QWidget* pai)
{
    auto* d = new ui::DateEdit(nome, pai);
    d->setTwoDigitYear(true);
    return d;
}

ui::Button* lupa(const QString& nome, QWidget* pai)
{
    auto* b = new ui::Button(nome, QStringLiteral("..."), pai);
    b->setFixedWidth(26);
    return b;
}

// The index can only be set once the items are in. During montarTela no change handler is attached
// yet, so these starting choices trigger nothing.
ui::ComboBox* lista(const QString& nome, const QStringList& itens, int indice, QWidget* pai)
{
    auto* c = new ui::ComboBox(nome, ui::ComboStyle::DropDownList, pai);
    c->addItems(itens);
    c->setItemIndex(indice);
    return c;
}

// The grids only display; changes to the data are left to the routines. A grid made here stays
// tied to its source until setDataSource is called again, which is why the destructor has to undo
// it.
ui::DbGrid* grade(const QString& nome, db::DataSource* fonte, QWidget* pai)
{
    auto* g = new ui::DbGrid(nome, pai);
    g->setReadOnly(true);
    g->setDataSource(fonte);
    return g;
}

// A tab: its fields on top, its grid (when it has one) below.
void montarAba(ui::TabSheet* aba, Campos& campos, QWidget* grade = nullptr)
{
    // Becomes the tab's own layout and takes over the grid of fields. The deletion tab later casts
    // t->layout() back to QVBoxLayout to add its progress bar, so the type chosen here matters
    // outside this function.
    auto* v = new QVBoxLayout(aba);
    v->addLayout(campos.layout());
    if (grade)
        v->addWidget(grade, 1);
    else
        v->addStretch(1);
}

// A row whose routine is not built yet says so, rather than doing nothing.
[[noreturn]] void naoDisponivel(const QString& acao, const QString& aba)
{
    // Both markers are filled in one call, so a percent sign inside a caption is not taken for a
    // marker. A search on the billing tab would read: A pesquisa de "Importar Faturamento" ainda
    // não está disponível.
    ug::MostraAviso(QStringLiteral("%1 de \"%2\" ainda não está disponível nesta versão do sistema.").arg(acao, aba),
                    false);
    // Leaves the whole click at once, so the caller needs no result to test. On its way out it
    // passes the guard in comBotoesDesligados, which turns the buttons on again.
    throw Abort();
}

// Hands back the table entry itself when it is filled and never returns when it is empty, so the
// result can be called straight away. F only has to support a test with the not operator.
template <class F>
F& linha(F& rotina, const QString& acao, const QString& aba)
{
    if (!rotina)
        naoDisponivel(acao, aba);
    return rotina;
}

// What a tab's search and its run both take first, read from the tab's controls
// in one place, so the two buttons cannot read them apart.
auto filtroFluxo(const Janela& f)
{
    // The tuple holds copies taken at the click, so what a routine receives no longer depends on
    // the controls. Its order is the order of the routine's first parameters after the form; these
    // are texts, so the compiler would not notice two of them swapped.
    return std::tuple{f.mdImDataIni->storedText(), f.mdImDataFim->storedText(), f.edImContaInicio->text(),
                      f.edImContaFinal->text()};
}
auto filtroExclusao(const Janela& f)
{
    // The order differs from the screen: entry dates first, then inclusion dates, then the lot,
    // while the tab shows lot, inclusion and entry. Follow the routine's parameters when changing
    // this, not the layout.
    return std::tuple{f.mdExcLctoDataIni->storedText(), f.mdExcLctoDataFim->storedText(),
                      f.mdExcIncDataIni->storedText(), f.mdExcIncDataFim->storedText(), f.edExcLote->text()};
}
auto filtroLivroFiscal(const Janela& f)
{
    // Dates, then accounts, then documents, each as start and end. The tax kind and the
    // destination lot are not here because the search and the import take different values after
    // these six.
    return std::tuple{f.mdLFInicio->storedText(), f.mdLFFinal->storedText(), f.edLFContaInicial->text(),
                      f.edLFContaFinal->text(), f.edLFDocIni->text(), f.edLFDocFim->text()};
}
auto filtroFaturamento(const Janela& f)
{
    // The entry or exit choice and the lot stay out: the search takes only the former after the
    // filter, while the import takes the lot and then that choice.
    return std::tuple{f.mdFatInicial->storedText(), f.mdFatFinal->storedText(), f.edFatCtaCtbInicial->text(),
                      f.edFatCtaCtbFinal->text()};
}
auto filtroPagarReceber(const Janela& f)
{
    // Trimmed, so a field holding only blanks reaches the routine as an empty text. The filters
    // above pass their texts on just as the controls give them.
    return std::tuple{f.mddCTOInicial->storedText().trimmed(), f.mddCTOFinal->storedText().trimmed(),
                      f.edDctoLocal->text().trimmed(), f.edDctoLote->text().trimmed()};
}
auto filtroLivroDetalhado(const Janela& f)
{
    // The document, movement and operation fields of this tab are not part of the filter. The
    // routines get the form as their first argument, so any control can still be reached through
    // it.
    return std::tuple{f.DeDataIniDet->storedText().trimmed(), f.DeDataFimDet->storedText().trimmed(),
                      f.edLocalDet->text().trimmed()};
}

// `rotina` on the window with the tab's filter, then the values only this button takes.
template <class F, class... Filtro, class... Resto>
void chamar(F& rotina, Janela& f, const std::tuple<Filtro...>& filtro, Resto&&... resto)
{
    // Unpacks the tuple into separate arguments. For the cash flow search the call becomes
    // rotina(f, start date, end date, first account, last account, bank, branch, document). The
    // extra values are forwarded, which is fine because the lambda runs exactly once.
    std::apply([&](const Filtro&... v) { rotina(f, v..., std::forward<Resto>(resto)...); }, filtro);
}

}  // namespace

// The queries are tied to dmGlobal's Database1 as they are built, so the global data module has to
// exist before this window is created.
TfmCtbRotinaMensal::TfmCtbRotinaMensal()
    : Form(kNome),
      quPesquisa(ug::dmGlobal->Database1, QStringLiteral("quPesquisa")),
      dsPesquisa(&quPesquisa),
      QuLivroDet(ug::dmGlobal->Database1, QStringLiteral("QuLivroDet")),
      QuContaImpostos(ug::dmGlobal->Database1, QStringLiteral("QuContaImpostos")),
      DsLivroDet(&QuLivroDet),
      cdsContasSemVinculo(QStringLiteral("cdsContasSemVinculo"))
{
    setCaption(frame::TituloJanela(kNome));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    // Closing releases the window rather than hiding it; FormClose sets the same action again.
    setDefaultCloseAction(ui::CloseAction::Free);

    quPesquisa.setSql(QStringLiteral("select * from ACBM19LC"));
    for (db::Query* q : {&quPesquisa, &QuLivroDet, &QuContaImpostos})
        frame::traceOpen(*q);
    cdsContasSemVinculo.addField(QStringLiteral("TIPO"), db::FieldType::String, 50);
    cdsContasSemVinculo.addField(QStringLiteral("CODIGO"), db::FieldType::String, 5);
    cdsContasSemVinculo.addField(QStringLiteral("DESCRICAO"), db::FieldType::String, 60);

    // Everything after this call dereferences controls through their members, so the screen has to
    // be built before a handler is attached.
    montarTela();

    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnActivate = [this] { FormActivate(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    // Search, run and print share the wrapper that disables the buttons. The lambdas look up the
    // active page at the click, so one handler serves all the tabs.
    bbPesquisar->OnClick = [this] { comBotoesDesligados([this] { bbPesquisarClick(); }); };
    bbExecutar->OnClick = [this] { comBotoesDesligados([this] { bbExecutarClick(); }); };
    bbRelatorio->OnClick = [this] { comBotoesDesligados([this] { bbRelatorioClick(); }); };
    // Leaving is not wrapped, but this button is among those comBotoesDesligados disables, so it
    // does not respond while a routine is running.
    bbSair->OnClick = [this] { Close(); };
    // The tables are what the click handlers consult. To add a routine, fill its entry here and
    // give its tab a branch in bbPesquisarClick or bbExecutarClick; an entry left empty is caught
    // by linha.
    rotinasPesquisar.PesquisarLFMovimento = &monthly_routines::PesquisarLFMovimento;
    rotinasExecutar.ImportarLFMovimento = &monthly_routines::ImportarLFMovimento;
    rotinasPesquisar.PesquisarCxMovimento = &monthly_routines::PesquisarCxMovimento;
    dbgdImpFluxo->OnDblClick = [this] { dbgdImpFluxoDblClick(*this); };
    // "Por Filial do Cadastro" posts movements without a ledger account of their own.
    cbCxConta->OnChange = [this] {
        // Index 2 is the third item given to cbCxConta in montarTela, so inserting an item before
        // it means changing this number. The box is only ever ticked here: choosing another item
        // afterwards leaves it ticked, and the user may clear it by hand.
        if (cbCxConta->itemIndex() == 2)
            ckSemCP->setChecked(true);
    };
    rotinasPesquisar.PesquisarFatMovimento = &monthly_routines::PesquisarFatMovimento;
    rotinasExecutar.ImportarFatMovimento = &monthly_routines::ImportarFatMovimento;
    rotinasPesquisar.PesquisarDctosPagarReceber = &monthly_routines::PesquisarDctosPagarReceber;
    rotinasExecutar.ImportarCtbPagarReceber = &monthly_routines::ImportarCtbPagarReceber;
    rotinasPesquisar.PesquisarLivroDetalhado = &monthly_routines::PesquisarLivroDetalhado;
    rotinasExecutar.ImportarLivroDetalhado = &monthly_routines::ImportarLivroDetalhado;
    // Receives the whole form rather than a table entry, and so runs after montarTela has created
    // the controls.
    LigarLivroDetalhado(*this);
    InstalarExportacoesFixas(*this);
    rotinasPesquisar.PesquisarCtbSaldos = &monthly_routines::PesquisarCtbSaldos;
    rotinasExecutar.TransferirCtbSaldos = &monthly_routines::TransferirCtbSaldos;
    rotinasPesquisar.PesquisarCtbMovimento = &monthly_routines::PesquisarCtbMovimento;
    rotinasExecutar.ExclusaoCtbMovimento = &monthly_routines::ExclusaoCtbMovimento;
    rotinasPesquisar.PesquisarRatDespesa = &monthly_routines::PesquisarRatDespesa;
    rotinasExecutar.RatearDespesa = &monthly_routines::RatearDespesa;
    rotinasExecutar.ImportarCxMovimento = &monthly_routines::ImportarCxMovimento;
    rotinasExportar.ExportaCTB_Layout02_Dominio = &monthly_routines::ExportaCTB_Layout02_Dominio;
    // The branch to import is the processed company's, each time the tab opens.
    pcRotinas->OnChange = [this] {
        // A branch typed by hand is replaced when the user leaves this tab and comes back. The
        // company code travels as the bound parameter e instead of being pasted into the
        // condition.
        if (pcRotinas->activePage() == tsImportacaoLFiscal)
            edLFFilial->setText(ug::CarregaDado(QStringLiteral("PAEMPLOCAL"), QStringLiteral("AUGC01PA"),
                                                QStringLiteral("where PACODIGO = :e"),
                                                {{QStringLiteral("e"), ug::dmGlobal->iEmpresaAtiva}})
                                    .trimmed());
    };

    // One loop ties each lookup button to the lot field it fills. The pointers are copied into the
    // lambda, so they stay valid after this temporary list is gone. SpeedButton2 is the button
    // beside the lot of the payables tab.
    for (auto [botao, campo] : {std::pair{sbTraPesqLote, edTraLote}, std::pair{sbExcPesqLote, edExcLote},
                                std::pair{sbIMPesqDest, edImpLocalDest}, std::pair{sbLFPesqDest, edLFLoteDestino},
                                std::pair{sbFatPesqLote, edFatLote}, std::pair{SpeedButton2, edDctoLote},
                                std::pair{sbTxtLote, edTxtLote}})
        botao->OnClick = [this, campo] { pesquisarLote(campo); };
    // The chosen account goes into both ends of the range: picking 120 gives 120 to 120, which
    // selects that account alone until the user widens it. When the lookup returns false, both
    // fields keep their text.
    sbIMPesqCtaFluxo->OnClick = [this] {
        QString conta, descricao, extra;
        if (ug::SelecionaPesquisaGeral(31, conta, descricao, extra, QStringLiteral("conta"),
                                       QStringLiteral("descricao"), QStringLiteral("descricao"))) {
            edImContaInicio->setText(conta);
            edImContaFinal->setText(conta);
        }
    };
    // Builds the same kind of handler for two pairs of fields, here with the ledger account
    // lookup, which yields a number. The inner lambda copies both pointers because it outlives
    // this constructor.
    auto contaNasDuas = [](ui::Edit* inicial, ui::Edit* final) {
        return [inicial, final] {
            int codigo = 0;
            QString descricao;
            if (ledger::SelecionaCtbConta(codigo, descricao)) {
                inicial->setText(QString::number(codigo));
                final->setText(QString::number(codigo));
            }
        };
    };
    sbLFPesqCta->OnClick = contaNasDuas(edLFContaInicial, edLFContaFinal);
    sbFatPesqCtaCtb->OnClick = contaNasDuas(edFatCtaCtbInicial, edFatCtaCtbFinal);
    Label13->OnClick = [this] { Label13Click(); };
    LigarImportacaoTexto(*this);
    LigarImportacaoDominio(*this);
}

// The grids are children of the window and are deleted by the base class, after members such as
// dsPesquisa are already destroyed. All nine are therefore detached while the sources still exist;
// a grid added in montarTela belongs in this list too.
TfmCtbRotinaMensal::~TfmCtbRotinaMensal()
{
    // The grids go before the data sources they watch.
    for (ui::DbGrid* g : {dbgdTraContas, dbgdExcRegEnc, dbgdImpFluxo, dbgdLFRegEnc, dbgdFatRegEnc, dbgdTxtPesquisa,
                          dbgdRatOrigem, dbgdCtbImpCPCR, DbgdLivroDet})
        g->setDataSource(nullptr);
}

// The order in which pages are added fixes their numbers, 0 to 9, as marked on the blocks below.
// bbRelatorioClick passes that number to the print routine, so a page inserted in the middle would
// shift the ones after it. The click handlers compare page pointers and do not depend on the
// order.
void TfmCtbRotinaMensal::montarTela()
{
    pcRotinas = new ui::PageControl(QStringLiteral("pcRotinas"), this);
    tsTransf = pcRotinas->addPage(QStringLiteral("tsTransf"), QStringLiteral("Transferências de Saldo"));
    tsExclusaoLote = pcRotinas->addPage(QStringLiteral("tsExclusaoLote"), QStringLiteral("Exclusão de Lotes e Datas"));
    tsImportacaoFluxo = pcRotinas->addPage(QStringLiteral("tsImportacaoFluxo"), QStringLiteral("Importar Fluxo de Caixa"));
    tsImportacaoLFiscal = pcRotinas->addPage(QStringLiteral("tsImportacaoLFiscal"), QStringLiteral("Importar Livro Fiscal"));
    tsImportacaoFaturamento =
        pcRotinas->addPage(QStringLiteral("tsImportacaoFaturamento"), QStringLiteral("Importar Faturamento"));
    tsCtbImportarTXT = pcRotinas->addPage(QStringLiteral("tsCtbImportarTXT"), QStringLiteral("Importar Arquivo Texto"));
    tsRateioDespesas = pcRotinas->addPage(QStringLiteral("tsRateioDespesas"), QStringLiteral("Rateio de Despesas"));
    tsCtbImportarPagarReceber =
        pcRotinas->addPage(QStringLiteral("tsCtbImportarPagarReceber"), QStringLiteral("Importar Pagar/Receber"));
    tsCtbExportarTXT = pcRotinas->addPage(QStringLiteral("tsCtbExportarTXT"), QStringLiteral("Exportar Lançamentos"));
    TsLivroDetalhado =
        pcRotinas->addPage(QStringLiteral("TsLivroDetalhado"), QStringLiteral("Importar Livro Fiscal Detalhado"));

    // 0: balance transfer.
    {
        QWidget* t = tsTransf;
        Campos c(t, 4);
        mdTraDataInicio = c.add(QStringLiteral("Mês/Ano"), new ui::MaskEdit(QStringLiteral("mdTraDataInicio"),
                                                                             QStringLiteral("!99/99;1;_"), t));
        cbTraDRE = c.add(QStringLiteral("DRE"), lista(QStringLiteral("cbTraDRE"),
                                                      {QStringLiteral("Todos"), QStringLiteral("Apenas Mensal"), QString()},
                                                      0, t));
        sbTraPesqLote = lupa(QStringLiteral("sbTraPesqLote"), t);
        edTraLote = c.add(QStringLiteral("Lote"), edit(QStringLiteral("edTraLote"), 8, t), sbTraPesqLote);
        edHistorico = c.add(QStringLiteral("Histórico"), edit(QStringLiteral("edHistorico"), 100, t));
        dbgdTraContas = grade(QStringLiteral("dbgdTraContas"), &dsPesquisa, t);
        montarAba(tsTransf, c, dbgdTraContas);
    }
    // 1: deletion by lot and dates.
    {
        QWidget* t = tsExclusaoLote;
        Campos c(t, 5);
        sbExcPesqLote = lupa(QStringLiteral("sbExcPesqLote"), t);
        edExcLote = c.add(QStringLiteral("Lote"), edit(QStringLiteral("edExcLote"), 8, t), sbExcPesqLote);
        mdExcIncDataIni = c.add(QStringLiteral("Inclusão de"), novaData(QStringLiteral("mdExcIncDataIni"), t));
        mdExcIncDataFim = c.add(QStringLiteral("Até"), novaData(QStringLiteral("mdExcIncDataFim"), t));
        mdExcLctoDataIni = c.add(QStringLiteral("Lançamento de"), novaData(QStringLiteral("mdExcLctoDataIni"), t));
        mdExcLctoDataFim = c.add(QStringLiteral("Até"), novaData(QStringLiteral("mdExcLctoDataFim"), t));
        // Sits below the grid, outside the field rows, and FormCreate hides it, so it takes up no
        // room when the window opens.
        PbExclusao = new QProgressBar(t);
        PbExclusao->setObjectName(QStringLiteral("PbExclusao"));
        dbgdExcRegEnc = grade(QStringLiteral("dbgdExcRegEnc"), &dsPesquisa, t);
        montarAba(tsExclusaoLote, c, dbgdExcRegEnc);
        // Only valid after montarAba, which gives the tab its vertical layout; before that call
        // there would be no layout to cast.
        static_cast<QVBoxLayout*>(t->layout())->addWidget(PbExclusao);
    }
    // 2: cash flow.
    {
        QWidget* t = tsImportacaoFluxo;
        Campos c(t, 5);
        sbIMPesqCtaFluxo = lupa(QStringLiteral("sbIMPesqCtaFluxo"), t);
        edImContaInicio = c.add(QStringLiteral("Conta Caixa de"), edit(QStringLiteral("edImContaInicio"), 6, t),
                                sbIMPesqCtaFluxo);
        edImContaFinal = c.add(QStringLiteral("Até"), edit(QStringLiteral("edImContaFinal"), 6, t));
        mdImDataIni = c.add(QStringLiteral("Data de"), novaData(QStringLiteral("mdImDataIni"), t));
        mdImDataFim = c.add(QStringLiteral("Até"), novaData(QStringLiteral("mdImDataFim"), t));
        sbIMPesqDest = lupa(QStringLiteral("sbIMPesqDest"), t);
        // The caption doubles as a link: clicking it runs Label13Click, which fills in a free lot
        // number, while the button beside the field searches the existing ones. That is why it
        // goes in through addLabel.
        Label13 = new ui::Label(QStringLiteral("Label13"), QStringLiteral("Lote Destino"), t);
        Label13->setLink(true);
        edImpLocalDest = edit(QStringLiteral("edImpLocalDest"), 8, t);
        c.addLabel(Label13, edImpLocalDest, sbIMPesqDest);
        // This choice is passed as its text, so Sim and Não are values the routines see and not
        // just wording. Index 1 makes Não the starting choice.
        cbContaBanco = c.add(QStringLiteral("Conta Banco"),
                             lista(QStringLiteral("cbContaBanco"), {QStringLiteral("Sim"), QStringLiteral("Não")}, 1, t));
        edCxFilialOrigem = c.add(QStringLiteral("Filial"), edit(QStringLiteral("edCxFilialOrigem"), 3, t));
        edCxFilialDestino = c.add(QStringLiteral("Filial Destino"), edit(QStringLiteral("edCxFilialDestino"), 3, t));
        EdDocFluxo = c.add(QStringLiteral("Documento"), edit(QStringLiteral("EdDocFluxo"), 6, t));
        // bbExecutarClick compares the chosen text with Complementar to set a flag. Rewording that
        // item here without changing the comparison would leave the flag false with no error.
        cbCxHistorico = c.add(QStringLiteral("Histórico"),
                              lista(QStringLiteral("cbCxHistorico"),
                                    {QStringLiteral("Movimento"), QStringLiteral("Complementar"),
                                     QStringLiteral("Conta Contábil"), QStringLiteral("Documento, Data e Nome"),
                                     QStringLiteral("Hist.Padrão, Documento, Nome e Hist.Complementar")},
                                    0, t));
        ckCxDobra = c.add(QString(), new ui::CheckBox(QStringLiteral("ckCxDobra"), QStringLiteral("Lançamentos Dobrados"), t));
        // The position of the items matters: the change handler set in the constructor recognises
        // the third one by its index, 2.
        cbCxConta = c.add(QStringLiteral("Conta de Débito e Crédito"),
                          lista(QStringLiteral("cbCxConta"),
                                {QStringLiteral("Conta Contábil do Cadastro"),
                                 QStringLiteral("Diferenciar Conta e Conta Débito"),
                                 QStringLiteral("Por Filial do Cadastro"), QStringLiteral("Histórico"),
                                 QStringLiteral("Por Filial/Conta do Caixa")},
                                0, t));
        ckCXAgrupaDoc = c.add(QString(), new ui::CheckBox(QStringLiteral("ckCXAgrupaDoc"),
                                                          QStringLiteral("Agrupar Por Cheque e Data"), t));
        ckSemCP = c.add(QString(), new ui::CheckBox(QStringLiteral("ckSemCP"),
                                                    QStringLiteral("Mostrar Sem Conta Contábil no Cadastro"), t));
        ckCXSaldoConta = c.add(QString(), new ui::CheckBox(QStringLiteral("ckCXSaldoConta"),
                                                           QStringLiteral("Verificar Saldo do Cadastro da Conta"), t));
        dbgdImpFluxo = grade(QStringLiteral("dbgdImpFluxo"), &dsPesquisa, t);
        montarAba(tsImportacaoFluxo, c, dbgdImpFluxo);
    }
    // 3: fiscal book.
    {
        QWidget* t = tsImportacaoLFiscal;
        Campos c(t, 4);
        sbLFPesqCta = lupa(QStringLiteral("sbLFPesqCta"), t);
        edLFContaInicial = c.add(QStringLiteral("Conta de"), edit(QStringLiteral("edLFContaInicial"), 8, t), sbLFPesqCta);
        edLFContaFinal = c.add(QStringLiteral("Até"), edit(QStringLiteral("edLFContaFinal"), 8, t));
        mdLFInicio = c.add(QStringLiteral("Período de"), novaData(QStringLiteral("mdLFInicio"), t));
        mdLFFinal = c.add(QStringLiteral("Até"), novaData(QStringLiteral("mdLFFinal"), t));
        edLFDocIni = c.add(QStringLiteral("Documento de"), edit(QStringLiteral("edLFDocIni"), 6, t));
        edLFDocFim = c.add(QStringLiteral("Até"), edit(QStringLiteral("edLFDocFim"), 6, t));
        sbLFPesqDest = lupa(QStringLiteral("sbLFPesqDest"), t);
        edLFLoteDestino = c.add(QStringLiteral("Lote Destino"), edit(QStringLiteral("edLFLoteDestino"), 8, t), sbLFPesqDest);
        // Both the search and the import receive the index: 0 for products, 1 for services, 2 for
        // both.
        cbTipoImpostos = c.add(QStringLiteral("Impostos"),
                               lista(QStringLiteral("cbTipoImpostos"),
                                     {QStringLiteral("Sobre Produtos (ICMS e IPI)"),
                                      QStringLiteral("Sobre Serviços (ISSQN)"), QStringLiteral("Ambos")},
                                     0, t));
        // Takes two characters and is filled from the company's record by the page change handler,
        // so it has no starting value here.
        edLFFilial = c.add(QStringLiteral("Filial"), edit(QStringLiteral("edLFFilial"), 2, t));
        edLFFilialDestino = c.add(QStringLiteral("Filial Destino"), edit(QStringLiteral("edLFFilialDestino"), 4, t));
        cbLFMovimento = c.add(QStringLiteral("Movimento"),
                              lista(QStringLiteral("cbLFMovimento"),
                                    {QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Ambos")}, 2, t));
        cbLFConta = c.add(QStringLiteral("Conta"),
                          lista(QStringLiteral("cbLFConta"),
                                {QStringLiteral("Conta Contábil do Cadastro"), QStringLiteral("Por Filial do Cadastro")},
                                0, t));
        edExcetoSeries = c.add(QStringLiteral("Exceto Séries (Aleatórias)"), edit(QStringLiteral("edExcetoSeries"), 200, t));
        // Object names are plain ASCII, but the captions carry accents, as in Não and Operação, so
        // they are decoded as UTF-8; reading them as Latin-1 would show two wrong characters for
        // each accented letter.
        auto marca = [t](const char* nome, const char* texto) {
            return new ui::CheckBox(QString::fromLatin1(nome), QString::fromUtf8(texto), t);
        };
        ckLFContasOperacao =
            c.add(QString(), marca("ckLFContasOperacao", "Mostrar Apenas Documentos com Conta na Operação"));
        ckLFExcetoCancelado = c.add(QString(), marca("ckLFExcetoCancelado", "Exceto Cancelados"));
        ckExcetoItemSemCtaContab = c.add(
            QString(), marca("ckExcetoItemSemCtaContab", "Não Importar Itens com Operação sem Vínculo Contábil"));
        // Kept out of the field grid and hidden, so it takes no cell, but it exists as a child of
        // the tab and its state can be read.
        ckInverterLcto = marca("ckInverterLcto", "Inverter Lançamento");
        ckInverterLcto->hide();
        dbgdLFRegEnc = grade(QStringLiteral("dbgdLFRegEnc"), &dsPesquisa, t);
        montarAba(tsImportacaoLFiscal, c, dbgdLFRegEnc);
    }
    // 4: billing.
    {
        QWidget* t = tsImportacaoFaturamento;
        Campos c(t, 4);
        sbFatPesqCtaCtb = lupa(QStringLiteral("sbFatPesqCtaCtb"), t);
        edFatCtaCtbInicial = c.add(QStringLiteral("Conta de"), edit(QStringLiteral("edFatCtaCtbInicial"), 8, t),
                                   sbFatPesqCtaCtb);
        edFatCtaCtbFinal = c.add(QStringLiteral("Até"), edit(QStringLiteral("edFatCtaCtbFinal"), 8, t));
        mdFatInicial = c.add(QStringLiteral("Período de"), novaData(QStringLiteral("mdFatInicial"), t));
        mdFatFinal = c.add(QStringLiteral("Até"), novaData(QStringLiteral("mdFatFinal"), t));
        sbFatPesqLote = lupa(QStringLiteral("sbFatPesqLote"), t);
        edFatLote = c.add(QStringLiteral("Lote"), edit(QStringLiteral("edFatLote"), 8, t), sbFatPesqLote);
        // Passed on by index, 0 for Saída and 1 for Entrada. The movement lists of the two fiscal
        // book tabs run the other way round, with Entrada at 0, so an index cannot be carried from
        // one tab to another.
        rgFatTipo = new ui::RadioGroup(QStringLiteral("rgFatTipo"), QStringLiteral("Tipo"), t);
        rgFatTipo->setItems({QStringLiteral("Saída"), QStringLiteral("Entrada")});
        rgFatTipo->setColumns(2);
        rgFatTipo->setItemIndex(0);
        c.add(QString(), rgFatTipo);
        ckFatExcetoCancelado =
            c.add(QString(), new ui::CheckBox(QStringLiteral("ckFatExcetoCancelado"), QStringLiteral("Exceto Cancelados"), t));
        // No cancelled invoice reaches the books unless the user asks for it.
        ckFatExcetoCancelado->setChecked(true);
        dbgdFatRegEnc = grade(QStringLiteral("dbgdFatRegEnc"), &dsPesquisa, t);
        montarAba(tsImportacaoFaturamento, c, dbgdFatRegEnc);
    }
    // 5: text files, general and the other system's file.
    {
        QWidget* t = tsCtbImportarTXT;
        Campos c(t, 4);
        sbTxtLote = lupa(QStringLiteral("sbTxtLote"), t);
        edTxtLote = c.add(QStringLiteral("Informe o Lote de Destino"), edit(QStringLiteral("edTxtLote"), 8, t), sbTxtLote);
        // This inner page control takes the place montarAba gives a grid, so it stretches with the
        // window. The lot field above it stays visible on both inner pages.
        pgcTipoArquivoTexto = new ui::PageControl(QStringLiteral("pgcTipoArquivoTexto"), t);
        tsGeral = pgcTipoArquivoTexto->addPage(QStringLiteral("tsGeral"), QStringLiteral("Geral"));
        tsDominio = pgcTipoArquivoTexto->addPage(QStringLiteral("tsDominio"), QStringLiteral("Domíno"));
        dbgdTxtPesquisa = grade(QStringLiteral("dbgdTxtPesquisa"), &dsPesquisa, tsGeral);
        (new QVBoxLayout(tsGeral))->addWidget(dbgdTxtPesquisa);
        montarAba(tsCtbImportarTXT, c, pgcTipoArquivoTexto);
    }
    // 6: apportionment.
    {
        // The fields split between the two buttons: the search reads the origin lot and branch,
        // and the run reads the destination, percentage and date. The run is also handed
        // quPesquisa itself, the query the search result is shown from, instead of the origin
        // fields.
        QWidget* t = tsRateioDespesas;
        Campos c(t, 4);
        edRatLoteOrigem = c.add(QStringLiteral("Lote Origem"), edit(QStringLiteral("edRatLoteOrigem"), 8, t));
        edRatFilialOrigem = c.add(QStringLiteral("Filial Origem"), edit(QStringLiteral("edRatFilialOrigem"), 3, t));
        edRatLoteDestino = c.add(QStringLiteral("Lote Destino"), edit(QStringLiteral("edRatLoteDestino"), 8, t));
        edRatFilialDestino = c.add(QStringLiteral("Filial Destino"), edit(QStringLiteral("edRatFilialDestino"), 3, t));
        edRatPercentual = c.add(QStringLiteral("Percentual"), new ui::CurrencyEdit(QStringLiteral("edRatPercentual"), t));
        edRatData = c.add(QStringLiteral("Data"), novaData(QStringLiteral("edRatData"), t));
        dbgdRatOrigem = grade(QStringLiteral("dbgdRatOrigem"), &dsPesquisa, t);
        montarAba(tsRateioDespesas, c, dbgdRatOrigem);
    }
    // 7: payables and receivables.
    {
        QWidget* t = tsCtbImportarPagarReceber;
        Campos c(t, 4);
        mddCTOInicial = c.add(QStringLiteral("Período de"), novaData(QStringLiteral("mddCTOInicial"), t));
        mddCTOFinal = c.add(QStringLiteral("Até"), novaData(QStringLiteral("mddCTOFinal"), t));
        edDctoLocal = c.add(QStringLiteral("Filial"), edit(QStringLiteral("edDctoLocal"), 8, t));
        SpeedButton2 = lupa(QStringLiteral("SpeedButton2"), t);
        edDctoLote = c.add(QStringLiteral("Lote"), edit(QStringLiteral("edDctoLote"), 8, t), SpeedButton2);
        // Neither click handler passes this choice or the check box below as an argument; a
        // routine can reach them through the form it receives.
        rgDctoTipo = new ui::RadioGroup(QStringLiteral("rgDctoTipo"), QStringLiteral("Tipo"), t);
        rgDctoTipo->setItems({QStringLiteral("Pagar"), QStringLiteral("Receber")});
        rgDctoTipo->setColumns(2);
        rgDctoTipo->setItemIndex(0);
        c.add(QString(), rgDctoTipo);
        ckSelDctos = c.add(QString(), new ui::CheckBox(QStringLiteral("ckSelDctos"),
                                                       QStringLiteral("Documentos s/ Retenção"), t));
        dbgdCtbImpCPCR = grade(QStringLiteral("dbgdCtbImpCPCR"), &dsPesquisa, t);
        montarAba(tsCtbImportarPagarReceber, c, dbgdCtbImpCPCR);
    }
    // 8: entry export.
    montarAbaExportacao();
    // 9: detailed fiscal book.
    {
        QWidget* t = TsLivroDetalhado;
        Campos c(t, 5);
        DeDataIniDet = c.add(QStringLiteral("Período de"), novaData(QStringLiteral("DeDataIniDet"), t));
        DeDataFimDet = c.add(QStringLiteral("Até"), novaData(QStringLiteral("DeDataFimDet"), t));
        DeDataIniDet->setToolTip(QStringLiteral("Data Inicial de Emissão"));
        DeDataFimDet->setToolTip(QStringLiteral("Data Final de Emissão"));
        edLocalDet = c.add(QStringLiteral("Filial"), edit(QStringLiteral("edLocalDet"), 8, t));
        EdDocLivroDet = c.add(QStringLiteral("Documento"), edit(QStringLiteral("EdDocLivroDet"), 6, t));
        EdTipoMovDet = c.add(QStringLiteral("Movimento"),
                             lista(QStringLiteral("EdTipoMovDet"),
                                   {QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Ambos")}, 2, t));
        btPesqLFConversao = lupa(QStringLiteral("btPesqLFConversao"), t);
        edOpDet = c.add(QStringLiteral("Apenas Operação/Transação"), edit(QStringLiteral("edOpDet"), 200, t),
                        btPesqLFConversao);
        // Added without a lookup button, so addLabel gets a null there. Unlike Label13, its click
        // is not attached in the constructor body.
        LbLote = new ui::Label(QStringLiteral("LbLote"), QStringLiteral("Lote Destino"), t);
        LbLote->setLink(true);
        EdLoteDet = edit(QStringLiteral("EdLoteDet"), 8, t);
        c.addLabel(LbLote, EdLoteDet, nullptr);
        EdLocalDestinoDet = c.add(QStringLiteral("Local Destino"), edit(QStringLiteral("EdLocalDestinoDet"), 8, t));
        // Starts as an empty text but holds its cell, so the other fields do not move when a total
        // is written into it.
        LbTotal = c.add(QString(), new ui::Label(QStringLiteral("LbTotal"), QString(), t));
        // Hidden and outside the field grid, but its state is still passed to two routines: the
        // detailed book import and the general text import on another tab.
        chkValidarContas = new ui::CheckBox(QStringLiteral("chkValidarContas"), QStringLiteral("Validar contas ao importar"), t);
        chkValidarContas->hide();
        // The one grid on DsLivroDet. Its rows come from QuLivroDet, so a new result in quPesquisa
        // does not replace them.
        DbgdLivroDet = grade(QStringLiteral("DbgdLivroDet"), &DsLivroDet, t);
        montarAba(TsLivroDetalhado, c, DbgdLivroDet);
    }

    bbPesquisar = new ui::Button(QStringLiteral("bbPesquisar"), QStringLiteral("&Pesquisar"), this);
    // Enter triggers the search, the action that comes before a run, and not the run itself.
    bbPesquisar->setDefault(true);
    bbExecutar = new ui::Button(QStringLiteral("bbExecutar"), QStringLiteral("&Executar"), this);
    bbRelatorio = new ui::Button(QStringLiteral("bbRelatorio"), QStringLiteral("&Imprimir"), this);
    bbSair = new ui::Button(QStringLiteral("bbSair"), QStringLiteral("&Sair"), this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (auto* b : {bbPesquisar, bbExecutar, bbRelatorio, bbSair})
        botoes->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcRotinas, 1);
    layout->addLayout(botoes);
    // Only a starting size; the configuration loaded later in FormCreate may replace it.
    resize(800, 520);
}

void TfmCtbRotinaMensal::FormCreate()
{
    // Loaded first, because the test below depends on it: Qt marks a window as moved once it has
    // been given a position, and that mark tells a restored placement from a first opening.
    ug::CarregarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
    // A placement kept from the last close wins over centring.
    if (testAttribute(Qt::WA_Moved))
        setPosition(ui::Position::Designed);
    // Both page controls are set explicitly after the saved configuration is loaded, so the window
    // opens on the balance transfer and, inside the text tab, on the general page.
    pcRotinas->setActivePage(tsTransf);
    pgcTipoArquivoTexto->setActivePage(tsGeral);
    // Written in the shape the mask of this field expects, two digits, a slash and two digits: a
    // processing date in March 2024 gives 03/24.
    mdTraDataInicio->setStoredText(ptbr::formatDate(ug::dmGlobal->dDataProcessamento, QStringLiteral("mm/yy")));
    edRatFilialOrigem->setText(QString::number(ug::dmGlobal->iEmpresaAtiva));
    PbExclusao->hide();
}

void TfmCtbRotinaMensal::FormShow()
{
    // Decided at each showing rather than in the constructor, so a change in these settings takes
    // effect the next time the window is shown. The pages are hidden, not removed, so their
    // pointers stay valid for the comparisons in the click handlers.
    pcRotinas->setTabVisible(tsCtbImportarPagarReceber, ug::dmGlobal->ImportarPagarReceber());
    pcRotinas->setTabVisible(TsLivroDetalhado, ug::dmGlobal->ModoLFOperacaoItem() == u"O");
    // The export routines write into these; a folder that cannot be made fails
    // there, naming the file.
    ug::CreatePath(ug::dmGlobal->sCaminhoSistema + QStringLiteral("ctb_exportacao\\"));
    // The folder name is appended directly, so sCaminhoSistema has to end with a separator;
    // without one, the name would merge with the last part of the path.
    ug::CreatePath(ug::dmGlobal->sCaminhoSistema + QStringLiteral("contint\\"));
}

void TfmCtbRotinaMensal::FormActivate()
{
    // Replaces the title set in the constructor, and does so at each activation, so the caption
    // follows the company active at that moment.
    setCaption(QStringLiteral("Rotinas Contábeis da Empresa: ") + ug::dmGlobal->sEmpresaNome);
}

void TfmCtbRotinaMensal::FormClose(ui::CloseAction& action)
{
    // This hook is optional and is skipped when nothing has been assigned to it. Both saves come
    // before the page is switched and the query closed, so they see the window as the user left
    // it.
    if (SalvarLayoutImportacaoTexto)
        SalvarLayoutImportacaoTexto(*this);
    ug::SalvarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
    pcRotinas->setActivePage(tsTransf);
    quPesquisa.close();
    action = ui::CloseAction::Free;
}

// Keeps a second click from starting another routine while one is still running and events are
// being processed, and turns the buttons on again however the handler ends.
void TfmCtbRotinaMensal::comBotoesDesligados(const std::function<void()>& handler)
{
    const std::array botoes{bbPesquisar, bbExecutar, bbRelatorio, bbSair};
    for (auto* b : botoes)
        b->setEnabled(false);
    // The destructor does the work, so the buttons come back after a normal return and also when a
    // routine throws, as naoDisponivel does with Abort. It enables all four without recalling
    // their earlier state, so a handler cannot leave one of them disabled.
    struct Religa {
        const std::array<ui::Button*, 4>& botoes;
        ~Religa()
        {
            for (auto* b : botoes)
                b->setEnabled(true);
        }
    } religa{botoes};
    // Runs while the guard is alive. An exception is not caught here; it continues to the caller
    // after the guard has enabled the buttons.
    handler();
}

void TfmCtbRotinaMensal::bbPesquisarClick()
{
    const QString acao = QStringLiteral("A pesquisa");
    ui::TabSheet* aba = pcRotinas->activePage();
    auto& r = rotinasPesquisar;
    // Looks up an entry and checks it in one step, adding the tab's caption for the warning. It
    // takes any entry type because each routine has its own signature, and it returns a reference,
    // so the entry is not copied.
    auto rotina = [&](auto& t) -> auto& { return linha(t, acao, aba->caption()); };
    // After the shared filter come the bank choice, the origin branch and the document. The import
    // takes these too, but with other values between them, so the two argument lists have to be
    // kept apart.
    if (aba == tsImportacaoFluxo)
        chamar(rotina(r.PesquisarCxMovimento), *this, filtroFluxo(*this), cbContaBanco->text(),
               edCxFilialOrigem->text(), EdDocFluxo->text());
    else if (aba == tsTransf)
        rotina(r.PesquisarCtbSaldos)(*this, mdTraDataInicio->storedText(), cbTraDRE->itemIndex());
    else if (aba == tsExclusaoLote)
        chamar(rotina(r.PesquisarCtbMovimento), *this, filtroExclusao(*this));
    else if (aba == tsImportacaoLFiscal)
        chamar(rotina(r.PesquisarLFMovimento), *this, filtroLivroFiscal(*this), cbTipoImpostos->itemIndex());
    else if (aba == tsImportacaoFaturamento)
        chamar(rotina(r.PesquisarFatMovimento), *this, filtroFaturamento(*this), rgFatTipo->itemIndex());
    else if (aba == tsRateioDespesas)
        rotina(r.PesquisarRatDespesa)(*this, edRatLoteOrigem->text(), edRatFilialOrigem->text());
    else if (aba == tsCtbImportarPagarReceber)
        chamar(rotina(r.PesquisarDctosPagarReceber), *this, filtroPagarReceber(*this));
    else if (aba == TsLivroDetalhado)
        chamar(rotina(r.PesquisarLivroDetalhado), *this, filtroLivroDetalhado(*this));
    // The text and export tabs have no search.
}

void TfmCtbRotinaMensal::bbExecutarClick()
{
    const QString acao = QStringLiteral("A rotina");
    ui::TabSheet* aba = pcRotinas->activePage();
    auto& r = rotinasExecutar;
    auto rotina = [&](auto& t) -> auto& { return linha(t, acao, aba->caption()); };
    // After the filter come the lot, bank choice, origin branch, doubling flag, complementary
    // history flag, destination branch and document. Several neighbours are plain texts, so a
    // swapped pair would compile without complaint.
    if (aba == tsImportacaoFluxo)
        chamar(rotina(r.ImportarCxMovimento), *this, filtroFluxo(*this), edImpLocalDest->text(), cbContaBanco->text(),
               edCxFilialOrigem->text(), ckCxDobra->isChecked(), cbCxHistorico->text() == u"Complementar",
               edCxFilialDestino->text(), EdDocFluxo->text());
    else if (aba == tsTransf)
        rotina(r.TransferirCtbSaldos)(*this, edTraLote->text(), mdTraDataInicio->storedText(), edHistorico->text(),
                                      cbTraDRE->itemIndex());
    else if (aba == tsExclusaoLote)
        chamar(rotina(r.ExclusaoCtbMovimento), *this, filtroExclusao(*this));
    else if (aba == tsImportacaoLFiscal)
        chamar(rotina(r.ImportarLFMovimento), *this, filtroLivroFiscal(*this), edLFLoteDestino->text(),
               cbTipoImpostos->itemIndex());
    else if (aba == tsImportacaoFaturamento)
        chamar(rotina(r.ImportarFatMovimento), *this, filtroFaturamento(*this), edFatLote->text(),
               rgFatTipo->itemIndex());
    else if (aba == tsCtbImportarTXT && pgcTipoArquivoTexto->activePage() == tsGeral) {
        // Checked before the file dialog opens, so the user is not asked to choose a file for a
        // routine that cannot run. It calls linha directly, since the warning has to name the
        // inner page as well as the tab.
        auto& importar = linha(r.ImportarCtbTexto, acao, aba->caption() + QStringLiteral(" - Geral"));
        // Cancelling the dialog gives an empty optional, and the click then ends without a message
        // or an import.
        if (const auto arquivo = ui::msg::openFile({}))
            importar(*this, *arquivo, edTxtLote->text(), chkValidarContas->isChecked());
    } else if (aba == tsCtbImportarTXT && pgcTipoArquivoTexto->activePage() == tsDominio)
        linha(r.ImportaArquivoDominio, acao, aba->caption() + QStringLiteral(" - Domíno"))(*this);
    else if (aba == tsRateioDespesas)
        rotina(r.RatearDespesa)(*this, quPesquisa, edRatLoteDestino->text(), edRatFilialDestino->text(),
                                edRatPercentual->value(), edRatData->date());
    else if (aba == tsCtbImportarPagarReceber)
        chamar(rotina(r.ImportarCtbPagarReceber), *this, filtroPagarReceber(*this));
    else if (aba == TsLivroDetalhado)
        chamar(rotina(r.ImportarLivroDetalhado), *this, filtroLivroDetalhado(*this), EdLoteDet->text().trimmed(),
               EdLocalDestinoDet->text().trimmed(), chkValidarContas->isChecked());
    // The export tab runs from its own button.
}

void TfmCtbRotinaMensal::bbRelatorioClick()
{
    // Passes the page's number instead of the page, so the printed report depends on the order in
    // which montarTela adds the tabs.
    ImprimirRotinaContabil(true, pcRotinas->currentIndex());
}

// Blanks are removed everywhere, not just at the ends, because they can also stand inside the
// text: "12/ 3/24" becomes "12/3/24". The work is done on a copy, as remove changes the string it
// is called on.
std::optional<QDate> TfmCtbRotinaMensal::DataDoTexto(const QString& texto)
{
    // " 1/03/24": a day or month typed with one digit is still a date. The pt-BR
    // parser takes two-digit years by ptbr::expandYear, four-digit ones as written.
    return ptbr::parseDate(QString(texto).remove(u' '), QStringLiteral("dd/mm/yy"));
}

void TfmCtbRotinaMensal::LimpaDbgrids()
{
    // Detaching empties the display without closing quPesquisa or touching its rows. These grids
    // stay blank until they are given a data source again, which this function does not do.
    for (ui::DbGrid* g : {dbgdTraContas, dbgdExcRegEnc, dbgdImpFluxo, dbgdLFRegEnc, dbgdFatRegEnc, dbgdRatOrigem})
        g->setDataSource(nullptr);
}

void TfmCtbRotinaMensal::pesquisarLote(ui::Edit* campo)
{
    // The search writes the lot only when it groups by lot; otherwise 0 stays.
    int lote = 0;
    // When the search returns false, the field keeps its text. When it returns true without
    // writing a lot, the starting 0 goes into the field.
    if (ledger::SelecionaCtbLote(lote))
        campo->setText(QString::number(lote));
}

void TfmCtbRotinaMensal::Label13Click()
{
    // Overwrites whatever the destination field held. The number is only written on screen;
    // nothing in this handler creates an entry or reserves the lot.
    edImpLocalDest->setText(QString::number(ug::ProximoLoteLivre()));
}

// Returns the base type, so code that opens windows can use this one without including its header.
ui::Form* InstanciaCtbRotinaMensal() { return ui::formInstance(fmCtbRotinaMensal); }

}  // namespace ctb::monthly_routines
