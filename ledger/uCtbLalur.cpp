// The LALUR window: its three tabs, activation and close, and the reports tab.
// The entries, the chart and the report data live in uCtbLalurLancamentos.cpp,
// uCtbLalurPlano.cpp and uCtbLalurDados.cpp.
#include "uCtbLalur.h"

#include "Controls.h"
#include "DbControls.h"
#include "Udatamod.h"
#include "uCtbCamposConta.h"
#include "uCtbLalurRelatorios.h"
#include "uDataCtb.h"
#include "uMensagens.h"
#include "uRegistro.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>
#include <utility>

namespace ctb::ledger {

using frame::dmCtb;

ui::FormVar<TfmCtbLalur> fmCtbLalur;

// Builds the three tabs first and connects the events afterwards. The order matters because
// mudouAba reads controls that the montar methods create, so it must not run while they are still
// missing.
TfmCtbLalur::TfmCtbLalur()
    : Form(QStringLiteral("fmCtbLalur")),
      cdsPlanoCtas(QStringLiteral("cdsPlanoCtas")),
      dsLctosLalur(&dmCtb->quCtbLalur),
      dsPlanoCtas(&dmCtb->quCtbContasLalur)
{
    setCaption(QStringLiteral("Livro de Apuração do Lucro Real - LALUR"));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::DesktopCenter);
    // Lets the form see a key before the focused control does; the F4 handler below depends on it.
    setKeyPreview(true);
    setDefaultCloseAction(ui::CloseAction::Free);

    pcLalur = new ui::PageControl(QStringLiteral("pcLalur"), this);
    tsLctos = pcLalur->addPage(QStringLiteral("tsLctos"), QStringLiteral("Lançamentos"));
    tsPlanoCtas = pcLalur->addPage(QStringLiteral("tsPlanoCtas"), QStringLiteral("Plano de Contas"));
    tsRelatorios = pcLalur->addPage(QStringLiteral("tsRelatorios"), QStringLiteral("Relatórios"));
    montarLancamentos();
    montarPlano();
    montarRelatorios();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcLalur);
    resize(900, 620);

    pcLalur->OnChange = [this] { mudouAba(); };
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_F4) {
            key = 0;  // dealt with here, not by the control that has the focus
            teclaF4();
        }
    };
    // Each showing starts on the entries. mudouAba has no branch for this tab, since its data is
    // loaded by FormActivate.
    OnShow = [this] { pcLalur->setActivePage(tsLctos); };
    // Coming back from its own prompt or preview is no new visit: F4's period stays.
    OnActivate = [this] {
        // The flag is read and cleared in one step, so it holds back a single activation. After a
        // prompt closes, the first return skips the reload; coming back later from an ordinary
        // window loads the current year again.
        if (!std::exchange(m_deDialogo, false))
            FormActivate();
    };
    OnClose = [this](ui::CloseAction& action) {
        // A typed row is saved first; a refused save keeps the window open.
        for (db::DataSet* d :
             {static_cast<db::DataSet*>(&dmCtb->quCtbLalur), static_cast<db::DataSet*>(&dmCtb->quCtbContasLalur)})
            if (!ug::SalvarAntesDeFechar(*d)) {
                // Leaves before either query is closed, so a refusal by the second one also keeps
                // the first open and both tabs usable.
                action = ui::CloseAction::None;
                return;
            }
        dmCtb->quCtbLalur.close();
        dmCtb->quCtbContasLalur.close();
        action = ui::CloseAction::Free;
        // Cleared here so that the next request through InstanciaCtbLalur creates a new window
        // instead of finding the one about to be freed.
        fmCtbLalur = nullptr;
    };
}

TfmCtbLalur::~TfmCtbLalur() = default;

// Records, at the moment the focus is lost, whether a modal dialog took it; OnActivate uses that
// answer when the window comes back.
bool TfmCtbLalur::event(QEvent* e)
{
    if (e->type() == QEvent::WindowDeactivate) {
        // The dialog is either registered as modal already or the window taking the focus.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && QApplication::activeWindow() && QApplication::activeWindow()->isModal())
            modal = QApplication::activeWindow();
        // Written on every deactivation, so an old true does not linger: with no modal window in
        // play, as when the user switches to another program, it becomes false and the next
        // activation reloads.
        m_deDialogo = modal && modal != this;
    }
    return Form::event(e);
}

// Prepares a new visit: opens the lists the account fields need, then loads the active company's
// entries from 1 January to 31 December of the current year. This replaces a period chosen earlier
// with F4.
void TfmCtbLalur::FormActivate()
{
    frCamposConta->AbrirCentrosCusto();
    ug::dmGlobal->AbreEmpProc();
    const int ano = QDate::currentDate().year();
    CarregaLctosLalur(ug::dmGlobal->iEmpresaAtiva, QDate(ano, 1, 1), QDate(ano, 12, 31));
}

// Refreshes the tab just entered. The chart is read again on each visit, for the company active at
// that moment.
void TfmCtbLalur::mudouAba()
{
    if (pcLalur->activePage() == tsPlanoCtas) {
        CarregarPlanoCtas(ug::dmGlobal->iEmpresaAtiva, ckCtasLALUR->isChecked());
    } else if (pcLalur->activePage() == tsRelatorios) {
        const int ano = QDate::currentDate().year();
        // Entering the reports tab sets all five dates again, over anything typed before. In 2025
        // the period and the opening and closing dates become 1 and 31 December 2025, and the
        // issue date becomes today. Pages, book number and the ticked reports keep their values.
        dePeriodoDe->setDate(QDate(ano, 12, 1));
        deDataAbertura->setDate(QDate(ano, 12, 1));
        dePeriodoAte->setDate(QDate(ano, 12, 31));
        deDataEncerramento->setDate(QDate(ano, 12, 31));
        deDataEmissao->setDate(QDate::currentDate());
    }
}

// ---------------------------------------------------------------- reports tab

void TfmCtbLalur::montarRelatorios()
{
    // The order of these items is a contract with imprimir, which reads them by position 0 to 4.
    // An item inserted in the middle would shift the later ones onto the wrong report.
    cklsRelatoriosLalur = new ui::CheckListBox(QStringLiteral("cklsRelatoriosLalur"), tsRelatorios);
    for (const char* r : {"Termo de Abertura", "Lançamentos do Registro de Apuração do Lucro Real (Parte A)",
                          "Apuração do Lucro Real (Parte A)", "Controle de Valores (Parte B)", "Termo de Encerramento"})
        cklsRelatoriosLalur->addItem(QString::fromUtf8(r), true);
    auto data = [this](const char* nome) {
        auto* d = new ui::DateEdit(QString::fromLatin1(nome), tsRelatorios);
        return d;
    };
    deDataAbertura = data("deDataAbertura");
    deDataEncerramento = data("deDataEncerramento");
    dePeriodoDe = data("dePeriodoDe");
    dePeriodoAte = data("dePeriodoAte");
    deDataEmissao = data("deDataEmissao");
    auto numero = [this](const char* nome) {
        // Pages and book number are limited to 1 to 999 and start at 1.
        auto* s = new ui::SpinEdit(QString::fromLatin1(nome), 1, 999, tsRelatorios);
        s->setValue(1);
        return s;
    };
    spPaginaInicial = numero("spPaginaInicial");
    spPaginaFinal = numero("spPaginaFinal");
    spLivro = numero("spLivro");
    btImprimir = new ui::Button(QStringLiteral("btImprimir"), QStringLiteral("Imprimir"), tsRelatorios);
    btVisualizar = new ui::Button(QStringLiteral("btVisualizar"), QStringLiteral("Visualizar"), tsRelatorios);
    btSair = new ui::Button(QStringLiteral("btSair"), QStringLiteral("Sair"), tsRelatorios);

    auto* campos = new QGridLayout;
    int linha = 0;
    // Adds one grid row with two pairs of label and field, then advances linha, which is captured
    // by reference; the four calls below fill rows 0 to 3. A null second widget leaves the right
    // half empty.
    auto par = [&](const char* rotulo, QWidget* a, const char* rotulo2, QWidget* b) {
        campos->addWidget(new QLabel(QString::fromUtf8(rotulo), tsRelatorios), linha, 0);
        campos->addWidget(a, linha, 1);
        if (b) {
            campos->addWidget(new QLabel(QString::fromUtf8(rotulo2), tsRelatorios), linha, 2);
            campos->addWidget(b, linha, 3);
        }
        ++linha;
    };
    par("Data Abertura:", deDataAbertura, "Encerramento:", deDataEncerramento);
    par("Período de:", dePeriodoDe, "Até:", dePeriodoAte);
    par("Data Emissão:", deDataEmissao, "Livro:", spLivro);
    par("Página Inicial:", spPaginaInicial, "Página Final:", spPaginaFinal);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (auto* b : {btImprimir, btVisualizar, btSair})
        botoes->addWidget(b);
    auto* layout = new QVBoxLayout(tsRelatorios);
    layout->addWidget(cklsRelatoriosLalur, 1);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    btVisualizar->OnClick = [this] { imprimir(true); };
    btImprimir->OnClick = [this] { imprimir(false); };
    btSair->OnClick = [this] { Close(); };
}

// Preview and print share this path; only the flag passed through to the report form differs.
void TfmCtbLalur::imprimir(bool visualizar)
{
    GerarRelatoriosLalur(cklsRelatoriosLalur->checked(0), cklsRelatoriosLalur->checked(1),
                         cklsRelatoriosLalur->checked(2), cklsRelatoriosLalur->checked(3),
                         cklsRelatoriosLalur->checked(4), visualizar);
}

// Runs the chosen reports in the order of the book, all on one report form. Pages, dates and book
// number are set once, and only the title changes between reports. The form has to exist before
// any data is gathered, because GerarDadosParteB writes straight into its cdsParteB.
void TfmCtbLalur::GerarRelatoriosLalur(bool termoAbertura, bool lancamentosParteA, bool apuracaoParteA, bool parteB,
                                       bool termoEncerramento, bool visualizar)
{
    // The report form lives for this run only, whatever happens in it.
    if (!fmCtbLalurRelatorios)
        fmCtbLalurRelatorios = new TfmCtbLalurRelatorios();
    // A guard whose destructor frees the form on every way out, an exception included. It also
    // clears the global pointer, so the next run creates a fresh form; the reference r must not be
    // used beyond this method.
    struct Liberar {
        ~Liberar()
        {
            delete fmCtbLalurRelatorios;
            fmCtbLalurRelatorios = nullptr;
        }
    } liberar;
    TfmCtbLalurRelatorios& r = *fmCtbLalurRelatorios;
    r.spLivro = spLivro->value();
    r.PaginaInicial = spPaginaInicial->value();
    r.PaginaFinal = spPaginaFinal->value();
    // An empty date field becomes a null QDate, which the data queries receive as a null bound. A
    // comparison with null matches no row, so an empty bound yields no entries rather than an open
    // period.
    const QDate inicial = dePeriodoDe->date().value_or(QDate());
    const QDate final = dePeriodoAte->date().value_or(QDate());
    r.PeriodoInicial = inicial;
    r.PeriodoFinal = final;
    r.DataAbertura = deDataAbertura->date().value_or(QDate());
    r.DataEncerramento = deDataEncerramento->date().value_or(QDate());
    r.DataEmissao = deDataEmissao->date().value_or(QDate());
    const int empresa = ug::dmGlobal->iEmpresaAtiva;
    // The second-last argument is true here and false for the rows GerarDadosParteA adds. Both
    // Part A reports gather into the same rows, so each one empties them first; otherwise the
    // second would also carry those of the first.
    auto limparParteA = [] {
        AdicionarRegistroParteA({}, {}, {}, {}, {}, 0, 0, {}, {}, {}, true, false);
    };

    if (termoAbertura) {
        r.Titulo = QStringLiteral("Termo de Abertura");
        r.ImprimirTermos(visualizar);
    }
    if (lancamentosParteA) {
        r.Titulo = QStringLiteral("Lançamentos do Registro de Apuração do Lucro");
        limparParteA();
        // The last argument marks the rows as the entries report; the calculation below gathers
        // the same rows with false. An abort while reading is thrown on and ends the whole run,
        // with the guard freeing the form.
        GerarDadosParteA(empresa, inicial, final, true);
        r.ImprimirParteA(visualizar);
    }
    if (apuracaoParteA) {
        r.Titulo = QStringLiteral("Apuracao do Lucro Real (Parte A)");
        limparParteA();
        GerarDadosParteA(empresa, inicial, final, false);
        r.ImprimirParteA(visualizar);
    }
    if (parteB) {
        r.Titulo = QStringLiteral("Controle de Valores (Parte B)");
        // No clearing call is needed, since GerarDadosParteB empties its own dataset. It returns
        // false when no entry of the period touches a Part B account or when the read fails, and
        // then nothing is printed for this part.
        if (GerarDadosParteB(empresa, inicial, final))
            r.ImprimirParteB(visualizar);
        else
            ug::MostraAviso(QStringLiteral("Aviso: não existem registros para Visualização da Parte B!"), false);
    }
    if (termoEncerramento) {
        // The closing term goes through the same ImprimirTermos as the opening one; the title is
        // the only value changed for it here, so it must be set before the call.
        r.Titulo = QStringLiteral("Termo de Encerramento");
        r.ImprimirTermos(visualizar);
    }
}

ui::Form* InstanciaCtbLalur() { return ui::formInstance(fmCtbLalur); }

}  // namespace ctb::ledger
