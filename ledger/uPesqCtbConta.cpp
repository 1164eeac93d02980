#include "uPesqCtbConta.h"

#include "Controls.h"
#include "DbGrid.h"

#include "Field.h"
#include "Guard.h"
#include "Udatamod.h"
#include "uDataCtb.h"
#include "uMensagens.h"
#include "uPesquisa.h"
#include "uPesquisaCtb.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ctb::ledger {

using namespace frame;  // the shared search pieces

ui::FormVar<TfmPesquisaCtbConta> fmPesquisaCtbConta;

namespace {

// Stored codes shown as words; any other value shows blank.
void mostrarCodigos(db::Field* f, std::initializer_list<std::pair<const char*, const char*>> codes)
{
    if (!f)
        return;
    QList<QPair<QString, QString>> table;
    for (const auto& [code, text] : codes)
        table.append({QString::fromLatin1(code), QString::fromUtf8(text)});
    f->onGetText = [table](db::Field& field, QString& text, bool) {
        const QString code = field.asString();
        text.clear();
        for (const auto& [c, t] : table)
            if (c == code)
                text = t;
    };
}

const char* const kOrdem[] = {"pcCodigo", "pcDescricao", "pcNivel", "pcTipo", "pcOrdenacao"};

}  // namespace

TfmPesquisaCtbConta::TfmPesquisaCtbConta()
    : Form(QStringLiteral("fmPesquisaCtbConta")),
      quConsulta(ug::dmGlobal->Database1, QStringLiteral("quConsulta")),
      dsqcon(&quConsulta)
{
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    setKeyPreview(true);

    auto* gbCampo = new QGroupBox(QStringLiteral("Campo"), this);
    edConta = new ui::Edit(QStringLiteral("edConta"), gbCampo);
    edConta->setMaxLength(7);
    edDescricao = new ui::Edit(QStringLiteral("edDescricao"), gbCampo);
    edDescricao->setMaxLength(28);
    cbNivel = new ui::ComboBox(QStringLiteral("cbNivel"), ui::ComboStyle::DropDownList, gbCampo);
    cbNivel->addItems({QString(), "1", "2", "3", "4", "5", "6", "7"});
    cbTipo = new ui::ComboBox(QStringLiteral("cbTipo"), ui::ComboStyle::DropDownList, gbCampo);
    cbTipo->addItems({QString(), QStringLiteral("Analítica"), QStringLiteral("Sintética")});
    // The mask's literals are not part of the stored ordering.
    const QString mascara = ug::dmGlobal->sMascaraConta + QStringLiteral(";0;_");
    edOrdenacao = new ui::MaskEdit(QStringLiteral("edOrdenacao"), mascara, gbCampo);
    bbPesquisa = new ui::Button(QStringLiteral("bbPesquisa"), QStringLiteral("OK"), gbCampo);
    bbPesquisa->setDefault(true);
    auto* campos = new QGridLayout(gbCampo);
    int col = 0;
    for (auto [caption, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"Conta", edConta}, {"Descrição", edDescricao}, {"Nível", cbNivel}, {"Tipo", cbTipo},
             {"Ordenação", edOrdenacao}}) {
        campos->addWidget(new QLabel(QString::fromUtf8(caption), gbCampo), 0, col);
        campos->addWidget(w, 1, col++);
    }
    campos->addWidget(bbPesquisa, 1, col);

    rgOnde = CriarRgOnde(this);
    rgOrdem = new ui::RadioGroup(QStringLiteral("rgOrdem"), QStringLiteral("Ordenar por "), this);
    rgOrdem->setItems({QStringLiteral("Conta"), QStringLiteral("Descrição"), QStringLiteral("Nível"),
                       QStringLiteral("Tipo"), QStringLiteral("Ordenação")});
    rgOrdem->setColumns(5);
    rgOrdem->setItemIndex(0);
    rgOnde->setColumns(3);

    dbgdPlanoContas = new ui::DbGrid(QStringLiteral("dbgdPlanoContas"), this);
    dbgdPlanoContas->setReadOnly(true);
    dbgdPlanoContas->setRowSelect(true);
    dbgdPlanoContas->setDataSource(&dsqcon);
    for (auto [field, title] : std::initializer_list<std::pair<const char*, const char*>>{
             {"PCCODIGO", "Conta"}, {"PCDESCRICAO", ""}, {"PCNIVEL", ""}, {"PCTIPO", ""}, {"PCORDENACAO", ""},
             {"PCSALDO", ""}, {"PCDREEXCLUSIVO", "DRE"}, {"PCLETRA", ""}, {"PCLOCAL", ""},
             {"PCPULAPAGINA", "Pula Página"}, {"CCCODIGO", "Centro de Custo"}}) {
        auto& c = dbgdPlanoContas->addColumn(QString::fromLatin1(field));
        if (*title)
            c.setTitle(QString::fromUtf8(title));
    }
    ug::AnexarPuPesq(*dbgdPlanoContas);

    stInformacao = new ui::StatusBar(QStringLiteral("stInformacao"), this);
    stInformacao->addPanel(250);
    stInformacao->addPanel(-1);

    auto* opcoes = new QHBoxLayout;
    opcoes->addWidget(rgOnde);
    opcoes->addWidget(rgOrdem);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbCampo);
    layout->addLayout(opcoes);
    layout->addWidget(dbgdPlanoContas);
    layout->addWidget(stInformacao);
    resize(800, 480);

    quConsulta.afterOpen = [this](db::DataSet&) { formatarCampos(); };
    RastrearAbertura(quConsulta, QStringLiteral("[quConsultaOpen]"));

    bbPesquisa->OnClick = [this] { bbPesquisaClick(); };
    dbgdPlanoContas->OnDblClick = [this] { setModalResult(ui::ModalResult::Ok); };
    OnShow = [this] { edDescricao->setFocus(); };
}

void TfmPesquisaCtbConta::formatarCampos()
{
    if (db::Field* f = quConsulta.findField(QStringLiteral("PCCODIGO")))
        f->setDisplayFormat(QStringLiteral("0000000"));
    if (db::Field* f = quConsulta.findField(QStringLiteral("PCORDENACAO"))) {
        const ui::EditMask mask(ug::dmGlobal->sMascaraConta + QStringLiteral(";0;_"));
        f->setEditMask(ug::dmGlobal->sMascaraConta + QStringLiteral(";0;_"));
        f->onGetText = [mask](db::Field& field, QString& text, bool) {
            const QString stored = field.asString().trimmed();
            text = stored.isEmpty() || mask.isEmpty() ? stored : mask.toDisplay(stored).replace(mask.blank(), u' ').trimmed();
        };
    }
    mostrarCodigos(quConsulta.findField(QStringLiteral("PCTIPO")), {{"A", "Analítica"}, {"S", "Sintética"}});
    mostrarCodigos(quConsulta.findField(QStringLiteral("PCSALDO")), {{"C", "Crédito"}, {"D", "Débito"}, {"A", "Ambos"}});
    mostrarCodigos(quConsulta.findField(QStringLiteral("PCDREEXCLUSIVO")),
                   {{"S", "Somente DRE"}, {"A", "Outros (Exceto DRE)"}, {"T", "Ambos"}, {"N", "Não Imprimir DRE"}});
}

void TfmPesquisaCtbConta::bbPesquisaClick()
{
    auto& conn = ug::dmGlobal->Database1;
    const qint64 ativas = conn.scalar(QStringLiteral("select count(*) from AUGC01PA "
                                                     "where coalesce(PAEMPRESAATIVA, 'S') = 'S'"))
                              .asInt();
    bool temEmpresa = false;
    if (ativas > 0) {
        ug::dmGlobal->AbreEmpresa();
        temEmpresa = !ug::dmGlobal->quEmpresa.isEmpty();
    }
    if (!temEmpresa)
        ug::MostraAviso(QStringLiteral("Não foi possível efetuar operação! Para continuar é necessário uma "
                                       "Empresa Ativa. "),
                        true);
    Pesquisar(edConta->text(), edDescricao->text(), cbNivel->text(), cbTipo->text(),
              edOrdenacao->storedText().trimmed());
}

QString TfmPesquisaCtbConta::Pesquisar(const QString& conta, const QString& descricao, const QString& nivel,
                                       const QString& tipo, const QString& ordenacao)
{
    ui::WaitCursor wait;
    const Onde onde = OndeEscolhido(*rgOnde);
    Condicoes c;
    c.sql = QStringLiteral(" where paCodigo = ") + c.bind(ug::dmGlobal->iEmpresaAtiva);
    c.like(QStringLiteral("upper(cast(pcCodigo as varchar(11)))"), conta, onde);
    c.like(QStringLiteral("upper(pcDescricao)"), descricao, onde);
    c.like(QStringLiteral("upper(pcNivel)"), nivel, onde);
    c.like(QStringLiteral("upper(pcTipo)"), tipo.left(1), onde);
    c.like(QStringLiteral("pcOrdenacao"), ordenacao, onde);
    const QString from = QStringLiteral("from ACBC15PC") + c.sql;

    const int ordem = qBound(0, rgOrdem->itemIndex(), 4);
    quConsulta.close();
    quConsulta.setSql(QStringLiteral("select * ") + from + QStringLiteral(" Order by ")
                      + QString::fromLatin1(kOrdem[ordem]));
    c.applyTo(quConsulta);
    MostrarSqlSeDetectar(QStringLiteral("SQL"), quConsulta.sqlWithParams());
    quConsulta.open();
    const int found = ContarRegistros(QStringLiteral("select Count(*) as TotReg ") + from, c.params);
    return AtualizarStatusPesquisa(*stInformacao, found, [] { return TotalDaTabela(QStringLiteral("ACBC15PC")); });
}

bool SelecionaCtbConta(int& codigoConta, QString& descricao)
{
    frame::CriarDataCtb();
    return SelecionarModal<TfmPesquisaCtbConta>(
        fmPesquisaCtbConta,
        [](TfmPesquisaCtbConta& f) {
            f.setCaption(QStringLiteral("Pesquisa do Plano de Contas da Empresa ") + ug::dmGlobal->sEmpresaNome);
        },
        [&](TfmPesquisaCtbConta& f) {
            db::Query& q = f.quConsulta;
            // An empty grid confirms with the values of no row.
            const bool row = q.isActive() && !q.isEmpty();
            codigoConta = row ? int(q.fieldByName(QStringLiteral("PCCODIGO")).value().asInt()) : 0;
            descricao = row ? q.fieldByName(QStringLiteral("PCDESCRICAO")).asString() : QString();
            q.close();
            ug::dmGlobal->quGeral.close();
        });
}

}  // namespace ctb::ledger
