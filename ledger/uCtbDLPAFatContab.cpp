#include "uCtbDLPAFatContab.h"
#include "uBotoesRegistro.h"
#include "uControlesJanela.h"

#include "Controls.h"
#include "DbControls.h"
#include "Udatamod.h"
#include "uDataCtb.h"
#include "uRelatorioGrade.h"
#include "uJanela.h"
#include "uPesquisaGeral.h"
#include "uRegistro.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ctb::ledger {

using frame::dmCtb;

ui::FormVar<TfmCtbDLPAFatContab> fmCtbDLPAFatContab;

namespace {

db::Query& fatos() { return dmCtb->quCtbDLPAFatContab; }

int fatoAtual() { return ChaveAtual(fatos(), "DLPASEQUENCIA"); }

}  // namespace

TfmCtbDLPAFatContab::TfmCtbDLPAFatContab()
    : Form(QStringLiteral("fmCtbDLPAFatContab")), dsDLPA(&dmCtb->quCtbDLPAFatContab)
{
    setCaption(QStringLiteral("DLPA - Fatos Contábeis"));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    setDefaultCloseAction(ui::CloseAction::Free);

    auto edit = [this](const char* name, const char* field) { return CampoLigado(this, &dsDLPA, name, field); };
    auto botao = [this](const char* name, const char* caption, const char* hint) {
        return BotaoComDica(this, name, caption, hint);
    };
    dbedCodigo = edit("dbedCodigo", "DLPASEQUENCIA");
    dbedCodigo->setReadOnly(true);
    dbmeDescricao = new ui::DbMemo(QStringLiteral("dbmeDescricao"), this);
    dbmeDescricao->setDataSource(&dsDLPA);
    dbmeDescricao->setDataField(QStringLiteral("DLPADESCFATO"));
    dbedCodigoConta = edit("dbedCodigoConta", "DLPACODHISTFATO");
    bbPesquisar = botao("bbPesquisar", "...", "Pesquisar");
    CriarBotoesRegistro(this, fatos, [this] { return dbedCodigo; }, bbNovo, bbSalvar, bbCancelar, bbExcluir, bbSair);
    bbRelatorio = botao("bbRelatorio", "&Relatório", "Relatório");
    stStatus = new ui::StatusBar(QStringLiteral("stStatus"), this);
    stStatus->addPanel(-1, QStringLiteral("Inserindo \";\" (ponto-e-vírgula)  na descrição o cursor se "
                                          "posicionará automaticamente neste."));

    auto* campos = new QGridLayout;
    auto rotulo = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), this); };
    campos->addWidget(rotulo("Código"), 0, 0);
    auto* codigo = new QHBoxLayout;
    codigo->addWidget(dbedCodigo, 1);
    codigo->addWidget(bbPesquisar);
    bbPesquisar->setFixedWidth(28);
    campos->addLayout(codigo, 0, 1);
    campos->addWidget(rotulo("Descrição"), 1, 0);
    campos->addWidget(dbmeDescricao, 1, 1);
    campos->addWidget(rotulo("Código Conta "), 2, 0);
    campos->addWidget(dbedCodigoConta, 2, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (auto* b : {bbNovo, bbSalvar, bbRelatorio, bbCancelar, bbExcluir, bbSair})
        botoes->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos, 1);
    layout->addLayout(botoes);
    layout->addWidget(stStatus);
    resize(560, 280);

    bbPesquisar->OnClick = [this] { Pesquisar(); };
    bbRelatorio->OnClick = [this] { Relatorio(); };

    OnCreate = [this] {
        // As last loaded: every fact until a search or the list loads one.
        if (!fatos().isActive())
            fatos().open();
        ug::CarregarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
    };
    OnClose = [this](ui::CloseAction& action) {
        if (!SalvarEFecharDados({&fatos()})) {
            action = ui::CloseAction::None;
            return;
        }
        ug::SalvarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
        action = ui::CloseAction::Free;
    };
}

TfmCtbDLPAFatContab::~TfmCtbDLPAFatContab() = default;

void TfmCtbDLPAFatContab::Pesquisar()
{
    QString sequencia, nada1, nada2;
    if (ug::SelecionaPesquisaGeral(141, sequencia, nada1, nada2, QStringLiteral("DLPASEQUENCIA")))
        dmCtb->CarregaCtbDLPFATContab(sequencia.toInt());
}

report::ListReport TfmCtbDLPAFatContab::ConfiguraRelatorio()
{
    db::Query& q = fatos();
    ug::SalvarAlteracoes(q);
    q.close();
    q.setSql(QStringLiteral("select * from acbc01dlpa order by DLPASEQUENCIA"));
    q.open();
    report::ListReport r;
    r.dataSet = &q;
    r.title = QStringLiteral("Cadastro de Fatos Contábeis");
    r.area = QStringLiteral("Contabilidade");
    r.heading = QStringLiteral("DLPA");
    r.addColumn(QStringLiteral("Sequência"), QStringLiteral("DLPASEQUENCIA"), 100);
    r.addColumn(QStringLiteral("Cód. Fato"), QStringLiteral("DLPACODHISTFATO"), 100);
    r.addColumn(QStringLiteral("Descrição"), QStringLiteral("DLPADESCFATO"), 100);
    return r;
}

void TfmCtbDLPAFatContab::Relatorio()
{
    const int atual = fatoAtual();
    ug::VisualizarERecarregar(ConfiguraRelatorio(), [atual] { dmCtb->CarregaCtbDLPFATContab(atual); });
}

ui::Form* InstanciaCtbDLPAFatContab() { return ui::formInstance(fmCtbDLPAFatContab); }

}  // namespace ctb::ledger
