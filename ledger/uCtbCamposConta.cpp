#include "uCtbCamposConta.h"

#include "Controls.h"
#include "DbControls.h"
#include "Udatamod.h"
#include "uPesquisaGeral.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace ctb::ledger {

namespace {

ui::Button* botao(const QString& name, const QString& caption, const QString& hint, QWidget* parent)
{
    auto* b = new ui::Button(name, caption, parent);
    b->setToolTip(hint);
    return b;
}

}  // namespace

TfrCamposConta::TfrCamposConta(db::DataSource& source, QWidget* parent)
    : QWidget(parent), dsCentroCusto(&ug::dmGlobal->quCentroCusto), m_source(source)
{
    setObjectName(QStringLiteral("frCamposConta"));
    auto edit = [&](const char* name, const char* field) {
        auto* e = new ui::DbEdit(QString::fromLatin1(name), this);
        e->setDataSource(&source);
        e->setDataField(QString::fromLatin1(field));
        return e;
    };
    auto lista = [&](const char* name, const char* field, const QStringList& items) {
        auto* c = new ui::DbComboBox(QString::fromLatin1(name), ui::ComboStyle::DropDownList, this);
        c->setItems(items);
        c->setDataSource(&source);
        c->setDataField(QString::fromLatin1(field));
        return c;
    };
    const QStringList simNao{QStringLiteral("Sim"), QStringLiteral("Não")};

    Label1 = new ui::Label(QStringLiteral("Label1"), QStringLiteral("Código"), this);
    Label1->setLink(true);
    dbedCodigo = edit("dbedCodigo", "PCCODIGO");
    dbedCodigo->setMaxLength(7);
    sbProxReg = botao(QStringLiteral("sbProxReg"), QStringLiteral("+"), QStringLiteral("Procurar Próximo Código Disponível"), this);
    sbAnt = botao(QStringLiteral("sbAnt"), QStringLiteral("<"), QStringLiteral("Registro Anterior"), this);
    sbProx = botao(QStringLiteral("sbProx"), QStringLiteral(">"), QStringLiteral("Próximo Registro"), this);
    bbPesquisar = botao(QStringLiteral("bbPesquisar"), QStringLiteral("..."), QStringLiteral("Pesquisa Detalhada"), this);
    dbedDescricao = edit("dbedDescricao", "PCDESCRICAO");
    dbcbDRE = lista("dbcbDRE", "PCDREEXCLUSIVO",
                    {QStringLiteral("Somente DRE"), QStringLiteral("Outros (Exceto DRE)"), QStringLiteral("Ambos"),
                     QStringLiteral("Não Imprimir DRE"), QStringLiteral("Mensal")});
    dbedLetraComposicao = edit("dbedLetraComposicao", "PCLETRA");
    dbcbNivel = lista("dbcbNivel", "PCNIVEL",
                      {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                       QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    dbedLocal = edit("dbedLocal", "PCLOCAL");
    dbcbTipo = lista("dbcbTipo", "PCTIPO", {QStringLiteral("Analítica"), QStringLiteral("Sintética")});
    dbcbPulaPagina = lista("dbcbPulaPagina", "PCPULAPAGINA", simNao);
    dblcCCusto = new ui::DbLookupCombo(QStringLiteral("dblcCCusto"), this);
    dblcCCusto->setListSource(&dsCentroCusto);
    dblcCCusto->setKeyField(QStringLiteral("CCCODIGO"));
    dblcCCusto->setListField(QStringLiteral("CCDESCRICAO"));
    dblcCCusto->setDataSource(&source);
    dblcCCusto->setDataField(QStringLiteral("CCCODIGO"));
    bbPesqCCusto = botao(QStringLiteral("bbPesqCCusto"), QStringLiteral("..."), QStringLiteral("Pesquisa Centro de Custo"), this);
    dbcbSaldo = lista("dbcbSaldo", "PCSALDO", {QStringLiteral("Crédito"), QStringLiteral("Débito"), QStringLiteral("Ambos")});
    dbedOrdenacao = edit("dbedOrdenacao", "PCORDENACAO");
    dbedMoeda = edit("dbedMoeda", "MOMOEDA");
    dbedLetraConta = edit("dbedLetraConta", "PCLETRACONTA");
    dbedOrdenacaoDRE = edit("dbedOrdenacaoDRE", "PCORDENACAODRE");
    dbedHcCodigo = edit("dbedHcCodigo", "HCCODIGO");
    bbPesqHist = botao(QStringLiteral("bbPesqHist"), QStringLiteral("..."), QStringLiteral("Pesquisa Histórico"), this);
    dbcbClassificacao = lista("dbcbClassificacao", "PCCLASSIFICACAO",
                              {QStringLiteral("Normal"), QStringLiteral("Resultado"), QStringLiteral("Lalur")});
    dbedHCCodigoDebito = edit("dbedHCCodigoDebito", "HCCODIGODEBITO");
    bbPesqHistDeb = botao(QStringLiteral("bbPesqHistDeb"), QStringLiteral("..."), QStringLiteral("Pesquisa Histórico Débito"), this);
    dbcbRatear = lista("dbcbRatear", "PCRATEIO", simNao);
    dbcbCCusObrigatorio = lista("dbcbCCusObrigatorio", "PCCCUSTOOBRIG", simNao);
    dbcbDisponivelDFC = lista("dbcbDisponivelDFC", "PCDISPONIVELDFC", simNao);
    DBCbCodigoNatureza = lista("DBCbCodigoNatureza", "PCCODIGONATUREZA",
                               {QStringLiteral("01-Contas de ativo"),
                                QStringLiteral("02-Passivo circulante e passivo não circulante"),
                                QStringLiteral("03-Patrimônio líquido"), QStringLiteral("04-Contas de resultado"),
                                QStringLiteral("05-Contas de compensação"), QStringLiteral("09-Outras")});
    dbedCodigoExportacao = edit("dbedCodigoExportacao", "PCCODIGOEXPORTACAO");
    bbCaixa = botao(QStringLiteral("bbCaixa"), QStringLiteral("Fluxo de Caixa"), QStringLiteral("Exporta para Fluxo de caixa"), this);

    // Two columns of label and control, in the order of the form.
    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(4, 4, 4, 4);
    int linha = 0, coluna = 0;
    auto par = [&](QWidget* rotulo, std::initializer_list<QWidget*> controles) {
        grade->addWidget(rotulo, linha, coluna * 2);
        auto* caixa = new QHBoxLayout;
        caixa->setSpacing(2);
        for (QWidget* w : controles)
            caixa->addWidget(w, w == *controles.begin() ? 1 : 0);
        grade->addLayout(caixa, linha, coluna * 2 + 1);
        if (++coluna == 2) {
            coluna = 0;
            ++linha;
        }
    };
    auto rotulo = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), this); };
    par(Label1, {dbedCodigo, sbProxReg, sbAnt, sbProx, bbPesquisar});
    par(rotulo("Descrição"), {dbedDescricao});
    par(rotulo("DRE Exclusivo"), {dbcbDRE});
    par(rotulo("Composição em Letras"), {dbedLetraComposicao});
    par(rotulo("Nível"), {dbcbNivel});
    par(rotulo("Filial (Local)"), {dbedLocal});
    par(rotulo("Tipo"), {dbcbTipo});
    par(rotulo("Pula Página"), {dbcbPulaPagina});
    par(rotulo("Centro de Custo"), {dblcCCusto, bbPesqCCusto});
    par(rotulo("Saldo"), {dbcbSaldo});
    par(rotulo("Ordenação "), {dbedOrdenacao});
    par(rotulo("Moeda"), {dbedMoeda});
    par(rotulo("Letra da Conta"), {dbedLetraConta});
    par(rotulo("Ordenação do DRE "), {dbedOrdenacaoDRE});
    par(rotulo("Código do Histórico Padrão"), {dbedHcCodigo, bbPesqHist});
    par(rotulo("Classificação"), {dbcbClassificacao});
    par(rotulo("Código do Histórico Débito"), {dbedHCCodigoDebito, bbPesqHistDeb});
    par(rotulo("Ratear"), {dbcbRatear});
    par(rotulo("Lcto. C. Custo Obrigatório"), {dbcbCCusObrigatorio});
    par(rotulo("Disponível DFC"), {dbcbDisponivelDFC});
    par(rotulo("Natureza"), {DBCbCodigoNatureza});
    par(rotulo("Código de Exportação"), {dbedCodigoExportacao});
    grade->addWidget(bbCaixa, linha + 1, 3, Qt::AlignRight);
    grade->setColumnStretch(1, 1);
    grade->setColumnStretch(3, 1);
    for (ui::Button* b : {sbProxReg, sbAnt, sbProx, bbPesquisar, bbPesqCCusto, bbPesqHist, bbPesqHistDeb})
        b->setFixedWidth(28);

    bbPesqCCusto->OnClick = [this] {
        db::DataSet* d = m_source.dataSet();
        if (d->state() == db::DataSetState::Browse)
            d->edit();
        QString codigo, nada1, nada2;
        if (ug::SelecionaPesquisaGeral(20, codigo, nada1, nada2, QStringLiteral("ccCodigo")))
            d->fieldByName(QStringLiteral("CCCODIGO")).setAsString(codigo);
    };
    bbPesqHist->OnClick = [this] { historico(QStringLiteral("HCCODIGO")); };
    bbPesqHistDeb->OnClick = [this] { historico(QStringLiteral("HCCODIGODEBITO")); };
}

void TfrCamposConta::AbrirCentrosCusto()
{
    db::Query& cc = ug::dmGlobal->quCentroCusto;
    if (!cc.isActive())
        cc.open();
    for (int i = 0; i < 3 && !cc.eof(); ++i)
        cc.next();
}

void TfrCamposConta::historico(const QString& field)
{
    QString codigo, descricao, nada;
    if (!ug::SelecionaPesquisaGeral(33, codigo, descricao, nada, QStringLiteral("hcCodigo"), QStringLiteral("hcDescricao")))
        return;
    db::DataSet* d = m_source.dataSet();
    if (d->state() == db::DataSetState::Browse)
        d->edit();
    d->fieldByName(field).setAsString(codigo);
}

}  // namespace ctb::ledger
