#include "JanelaPrincipal.h"

#include "ArgumentosDARF.h"
#include "Controls.h"
#include "Ending.h"
#include "Guard.h"
#include "Messages.h"
#include "PesquisaGeral.h"
#include "PesquisaLivroFiscal.h"
#include "PtBr.h"
#include "RetencoesTitulo.h"
#include "TavoCtb70.h"
#include "TavoUg70.h"

#include <QApplication>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The module's ShowJanelaCtb, for the register commands (a plain function is all the base takes).
void (*g_showJanelaCtb)(const char*) = nullptr;
}  // namespace

JanelaPrincipal::JanelaPrincipal(Modulo& base, Modulo& contabil)
    : Form(QStringLiteral("fmPrincipal")), m_base(base), m_contabil(contabil)
{
    setCaption(QStringLiteral("Contabilidade e Livros Fiscais"));
    setDefaultCloseAction(ctb::ui::CloseAction::Hide);

    m_empresa = new QSpinBox(this);
    m_empresa->setObjectName(QStringLiteral("edEmpresa"));
    m_empresa->setRange(1, 32767);
    m_data = new ctb::ui::DateEdit(QStringLiteral("deDataProcessamento"), this);
    m_data->setToolTip(QStringLiteral("Em branco: a data de processamento da empresa"));
    m_ativar = new ctb::ui::Button(QStringLiteral("btAtivar"), QStringLiteral("&Ativar"), this);
    m_lista = new QListWidget(this);
    m_lista->setObjectName(QStringLiteral("lbJanelas"));
    m_lista->installEventFilter(this);
    auto* abrirBotao = new ctb::ui::Button(QStringLiteral("btAbrir"), QStringLiteral("A&brir"), this);
    m_status = new ctb::ui::StatusBar(QStringLiteral("sbEmpresa"), this);
    m_status->addPanel();
    m_status->addPanel(200);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Empresa:"), m_empresa);
    form->addRow(QStringLiteral("Data de processamento:"), m_data);
    auto* top = new QHBoxLayout;
    top->addLayout(form);
    top->addWidget(m_ativar, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Janelas:"), this));
    layout->addWidget(m_lista);
    layout->addWidget(abrirBotao, 0, Qt::AlignRight);
    auto* darfBotao = new ctb::ui::Button(QStringLiteral("btDARF"), QStringLiteral("&DARF"), this);
    darfBotao->setEnabled(m_contabil.simbolo<void()>("ImprimirDARF") != nullptr);
    darfBotao->OnClick = [this] { darf(); };
    layout->addWidget(darfBotao, 0, Qt::AlignRight);
    layout->addWidget(m_status);

    // "Pesquisa geral": the module's general lookup, tried by hand.
    auto* pesquisaGeral = new ctb::ui::Button(QStringLiteral("btPesquisaGeral"), QStringLiteral("&Pesquisa geral"), this);
    pesquisaGeral->OnClick = [this] { PesquisaGeral(m_contabil); };
    layout->insertWidget(layout->indexOf(m_status), pesquisaGeral, 0, Qt::AlignLeft);

    // "Pesquisa livro fiscal": the module's fiscal-book line search, as the main program calls it.
    auto* pesquisaLivro =
        new ctb::ui::Button(QStringLiteral("btPesquisaLivroFiscal"), QStringLiteral("Pesquisa &livro fiscal"), this);
    pesquisaLivro->OnClick = [this] { PesquisaLivroFiscal(m_contabil); };
    layout->insertWidget(layout->indexOf(m_status), pesquisaLivro, 0, Qt::AlignLeft);

    // "Retenções": the module's withholding exports over a payable or receivable.
    auto* retencoes = new ctb::ui::Button(QStringLiteral("btRetencoes"), QStringLiteral("&Retenções"), this);
    retencoes->OnClick = [this] {
        RetencoesTitulo janela(m_base, m_contabil);
        janela.ShowModal();
    };
    layout->insertWidget(layout->indexOf(m_status), retencoes, 0, Qt::AlignLeft);

    // The windows the main program creates itself: one command each.
    if (auto* cria = m_contabil.simbolo<void(const char*)>("CriaJanelaCtb"))
        for (auto [nome, titulo] : {std::pair{"fmCtbLancamentoCorrelacionados", "Lançamentos &Correlacionados"},
                                    std::pair{"fmCtbDLPAFatContab", "DLPA - &Fatos Contábeis"},
                                    std::pair{"fmCtbDLPADemonstracao", "DLPA - &Demonstrações"},
                                    std::pair{"fmCtbLalur", "&LALUR"},
                                    std::pair{"fmLFSintegra64", "&Sintegra"},
                                    std::pair{"fmLFGuiaEPPSimples", "Guia de &EPP Simples"},
                                    std::pair{"fmApuracaoImpostos", "Apuração de &Impostos"},
                                    std::pair{"fmLFGNREReceitas", "Receitas da &GNRE"}}) {
            auto* botao = new ctb::ui::Button(QStringLiteral("bt") + QLatin1String(nome).mid(2), QString::fromUtf8(titulo), this);
            botao->OnClick = [cria, nome] { cria(nome); };
            layout->insertWidget(layout->indexOf(m_status), botao, 0, Qt::AlignLeft);
        }

    // Closing this window ends the program: the module's windows close with it, and
    // one that refuses (a row it cannot save) keeps the program open.
    OnCloseQuery = [this](bool& podeFechar) { podeFechar = fecharJanelas(false); };
    m_ativar->OnClick = [this] { ativarEmpresa(); };
    abrirBotao->OnClick = [this] {
        if (auto* item = m_lista->currentItem())
            abrir(item->data(PapelNome).toString());
    };
    QObject::connect(m_lista, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        ctb::ui::guard([&] { abrir(item->data(PapelNome).toString()); });
    });
    // The date shown belongs to the active company: another company starts blank,
    // that is, on its own date, unless the user types one.
    QObject::connect(m_empresa, &QSpinBox::valueChanged, this, [this](int empresa) {
        if (empresa == m_empresaAtiva)
            mostrarAtiva();
        else
            m_data->setDate(std::nullopt);
    });
    if (!m_contabil.simbolo<void(const char*)>("ShowJanelaCtb"))
        abrirBotao->setEnabled(false);
    // The register commands module windows run: the module's own registers open as
    // its windows; those of other modules are not in this program.
    g_showJanelaCtb = m_contabil.simbolo<void(const char*)>("ShowJanelaCtb");
    if (auto* definir = m_base.simbolo<void(void (*)(const char*))>("UgDefinirCadastroPrincipal"))
        definir([](const char* cadastro) {
            const QString c = QString::fromUtf8(cadastro);
            const char* janela = c == u"Historicos" ? "fmCtbHistorico" : c == u"CFOP" ? "fmLFNaturezaOperacao" : nullptr;
            if (janela && g_showJanelaCtb)
                g_showJanelaCtb(janela);
            else
                ctb::ui::msg::warning(QStringLiteral("Cadastro não disponível neste programa."));
        });
    listarJanelas();
    ativarEmpresa();
}

JanelaPrincipal::~JanelaPrincipal()
{
    // Module windows close and go first: their controls and datasets read the data
    // module, which goes next; then the database commits.
    fecharJanelas(true);
    if (auto* definir = m_base.simbolo<void(void (*)(const char*))>("UgDefinirCadastroPrincipal"))
        definir(nullptr);
    if (auto* destruir = m_contabil.simbolo<void()>("DestruirDataCtb"))
        destruir();
}

bool JanelaPrincipal::fecharJanelas(bool forcar)
{
    // A window may own others: each is held by a guarded pointer while the rest go.
    QList<QPointer<ctb::ui::Form>> janelas;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<ctb::ui::Form*>(w); f && f != this)
            janelas << f;
    // Ending on a signal nobody answers a window's closing questions, and what it
    // would save on closing was never saved: the windows just go (Ending.h).
    const bool semUsuario = ctb::ui::endingSignal() != 0;
    bool todas = true;
    for (const QPointer<ctb::ui::Form>& f : janelas) {
        if (f && f->isVisible() && !semUsuario && !f->close() && !forcar) {
            todas = false;
            continue;
        }
        // A window closed to be freed waits for an event loop that may not run again.
        delete f.data();
    }
    return todas;
}

void JanelaPrincipal::listarJanelas()
{
    auto* janela = m_contabil.simbolo<int(int, const char**, const char**)>("JanelaCtb");
    const char* nome = nullptr;
    const char* titulo = nullptr;
    for (int i = 0; janela && janela(i, &nome, &titulo); ++i) {
        const QString n = QString::fromUtf8(nome), t = QString::fromUtf8(titulo);
        auto* item = new QListWidgetItem(t.isEmpty() ? n : n + QStringLiteral(" — ") + t, m_lista);
        item->setData(PapelNome, n);
        item->setData(PapelTitulo, t);
    }
}

bool JanelaPrincipal::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the list opens the window and goes no further: left to the dialog it
    // would also press the default button.
    if (watched == m_lista && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (auto* item = m_lista->currentItem())
                ctb::ui::guard([&] { abrir(item->data(PapelNome).toString()); });
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

bool JanelaPrincipal::janelaDoModuloAberta() const
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && dynamic_cast<ctb::ui::Form*>(w) && w->isVisible())
            return true;
    return false;
}

bool JanelaPrincipal::ativarEmpresa()
{
    if (janelaDoModuloAberta()) {
        ctb::ui::msg::warning(QStringLiteral("Feche as janelas abertas antes de trocar a empresa ou a data."));
        return false;
    }
    const auto data = m_data->date();
    if (!data && !m_data->isBlank()) {
        ctb::ui::msg::warning(QStringLiteral("Data de processamento inválida."));
        return false;
    }
    auto* ativar = m_base.simbolo<int(int, const char*)>("UgAtivarEmpresa");
    const QByteArray iso = data ? data->toString(Qt::ISODate).toUtf8() : QByteArray();
    if (!ativar || ativar(m_empresa->value(), iso.constData()) != 0) {
        auto* erro = m_base.simbolo<const char*()>("UgUltimoErro");
        ctb::ui::msg::error(erro ? QString::fromUtf8(erro()) : QStringLiteral("Módulo base indisponível."));
        return false;
    }
    m_empresaAtiva = m_empresa->value();
    setCaption(QStringLiteral("Contabilidade e Livros Fiscais - Empresa %1").arg(m_empresaAtiva));
    mostrarAtiva();
    return true;
}

void JanelaPrincipal::mostrarAtiva()
{
    auto* nome = m_base.simbolo<const char*()>("UgEmpresaNome");
    auto* dataProcessamento = m_base.simbolo<const char*()>("UgDataProcessamento");
    if (!nome || !dataProcessamento)
        return;
    const QDate data = QDate::fromString(QString::fromUtf8(dataProcessamento()), Qt::ISODate);
    m_data->setDate(data);
    const QString empresa = QString::fromUtf8(nome());
    m_status->setPanelText(0, empresa.isEmpty() ? QStringLiteral("Empresa %1").arg(m_empresaAtiva)
                                                : QStringLiteral("Empresa %1 - %2").arg(m_empresaAtiva).arg(empresa));
    m_status->setPanelText(1, QStringLiteral("Data de processamento: ") + ctb::ptbr::formatDate(data, QStringLiteral("dd/mm/yyyy")));
}

void JanelaPrincipal::abrir(const QString& nome)
{
    if (auto* show = m_contabil.simbolo<void(const char*)>("ShowJanelaCtb"))
        show(nome.toUtf8().constData());
}

void JanelaPrincipal::darf()
{
    ArgumentosDARF argumentos(m_contabil);
    argumentos.ShowModal();
}
