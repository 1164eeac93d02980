#include "JanelaPrincipal.h"

#include <QDate>

#include "Controls.h"
#include "Guard.h"
#include "Messages.h"
#include "TavoCtb70.h"
#include "TavoUg70.h"

#include <QApplication>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The names the module's dispatcher answers, in its order.
const char* const Janelas[] = {
    "fmCtbHistorico",       "fmCtbLancamento",       "fmCtbRelatorios",          "fmCtbRelatoriosNovo",
    "fmCtbPlanoContas",     "fmCtbRotinaMensal",     "fmCtbLancamentoLote",      "fmCtbTermo",
    "fmLFMovimento",        "fmLFMovimentoApurado",  "fmLFNaturezaOperacao",     "fmLFClassificacao",
    "fmLFRelatorios",       "fmLFConversao",         "fmLFGuiaEPP",              "fmLFCadastroFaixaEPP",
    "fmLFCadastroImposto",  "fmLFCadastroISS",       "fmLFRelatorios64",         "fmCtbConciliacaoBancaria",
};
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
    m_data->setDate(QDate::currentDate());
    m_ativar = new ctb::ui::Button(QStringLiteral("btAtivar"), QStringLiteral("&Ativar"), this);
    m_lista = new QListWidget(this);
    m_lista->setObjectName(QStringLiteral("lbJanelas"));
    for (const char* nome : Janelas)
        m_lista->addItem(QString::fromLatin1(nome));
    auto* abrirBotao = new ctb::ui::Button(QStringLiteral("btAbrir"), QStringLiteral("A&brir"), this);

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

    m_ativar->OnClick = [this] { ativarEmpresa(); };
    abrirBotao->OnClick = [this] {
        if (auto* item = m_lista->currentItem())
            abrir(item->text());
    };
    QObject::connect(m_lista, &QListWidget::itemActivated, this,
                     [this](QListWidgetItem* item) { ctb::ui::guard([&] { abrir(item->text()); }); });
    if (!m_contabil.simbolo<void(const char*)>("ShowJanelaCtb"))
        abrirBotao->setEnabled(false);
    ativarEmpresa();
}

JanelaPrincipal::~JanelaPrincipal()
{
    // Module windows close first, then the data module, then the database commits.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && dynamic_cast<ctb::ui::Form*>(w) && w->isVisible())
            w->close();
    if (auto* destruir = m_contabil.simbolo<void()>("DestruirDataCtb"))
        destruir();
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
    auto* ativar = m_base.simbolo<int(int, const char*)>("UgAtivarEmpresa");
    const auto data = m_data->date();
    const QByteArray iso = data ? data->toString(Qt::ISODate).toUtf8() : QByteArray();
    if (!ativar || ativar(m_empresa->value(), iso.constData()) != 0) {
        auto* erro = m_base.simbolo<const char*()>("UgUltimoErro");
        ctb::ui::msg::error(erro ? QString::fromUtf8(erro()) : QStringLiteral("Módulo base indisponível."));
        return false;
    }
    setCaption(QStringLiteral("Contabilidade e Livros Fiscais - Empresa %1").arg(m_empresa->value()));
    return true;
}

void JanelaPrincipal::abrir(const QString& nome)
{
    if (auto* show = m_contabil.simbolo<void(const char*)>("ShowJanelaCtb"))
        show(nome.toUtf8().constData());
}
