#include "uLFGuiaEPP.h"

#include "Controls.h"
#include "DbControls.h"
#include "Field.h"
#include "Udatamod.h"
#include "uBotoesRegistro.h"
#include "uControlesJanela.h"
#include "uDataCtb.h"
#include "uExibirRelatorio.h"
#include "uLFGuiaEPPImpressao.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uRegistroJanelas.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace ctb::fiscal_books {

using frame::dmCtb;
using ledger::BotaoComDica;

ui::FormVar<TfmLFGuiaEPP> fmLFGuiaEPP;

namespace {

db::Query& guias() { return dmCtb->quLFGuiaEPP; }

// Columns without a caption: the employee counts' and the range's labels.
const std::vector<PaginaGuiaEPP>& paginas()
{
    static const std::vector<PaginaGuiaEPP> p = {
        {"tsInformacoes",
         "Informações Gerais",
         {{"EGNUMEROEMPREGADOS1", nullptr},
          {"EGNUMEROEMPREGADOS2", nullptr},
          {"EGNUMEROEMPREGADOS3", nullptr},
          {"EGNUMEROEMPREGADOS4", nullptr},
          {"EGMEDIAEMPREGADOS", "Média Empregados do Ano Anterior"},
          {"EGSAIDASANOANTERIOR", "Saídas de Mercadorias Ano Anterior"},
          {"EGSAIDASMESREFERENCIA", "Saídas de Mercadoria Mês Referência"}}},
        {"tsResumo",
         "Resumo Operações e Prestações",
         {{"EGENTRADASCOMICMS", "Entradas com Crédito do ICMS"},
          {"EGENTRADASSEMICMS", "Entradas sem Crédito do ICMS"},
          {"EGSAIDASCOMICMS", "Saídas com Débito do ICMS"},
          {"EGSAIDASSEMICMS", "Saídas sem Débito do ICMS"}}},
        {"tsICMSMes",
         "ICMS Mês Referência",
         {{"EGCREDITOPORENTRADA", "Crédito por Entradas"},
          {"EGCREDITOPORENTRADAEXCLUIDA", "Crédito por Entradas Excluídas"},
          {"EGCREDITOCOMPENSADO", "Crédito Comp. Pagamento Indevido Per. Anterior"},
          {"EGCREDITOOUTROS", "Outros Créditos"},
          {"EGDEBITOSAIDA", "Débitos por Saída e Importação"},
          {"EGDEBITORESP", "Débito Resp. não Comp. exceto Sub. Trib."},
          {"EGDEBITOOUTROS", "Outros Débitos"},
          {"EGDEBITOVENC", "Débito Venc. Ocor. Fato Gerador Não Pag."},
          {"EGDEBITOPROP", "Pagamento Mês Referência ICMS Próprio"}}},
        {"tsAntes",
         "Antes Benefícios",
         {{"EGANTESCREDITOANTERIOR", "Saldo Credor de Períodos Anteriores"},
          {"EGANTESATUALIZACAOMONETARIA", "Atualização Monetária Saldo Credor Anterior"},
          {"EGANTESCREDITONAOCOMPENSADO", "Crédito não Compensado a Transportar"},
          {"EGANTESCREDITOTRANSPORTAR", "Saldo Credor a Transportar"},
          {"EGANTESDEVEDORICMS", "Saldo Devedor - ICMS Próprio"}}},
        {"tsBeneficios",
         "Cálculo dos Benefícios",
         {{"EGBENEFICIODECRETO", "Benefícios Art. 11, I Decreto 35.160/94 "},
          {"EGBENEFICIODESCONTO", nullptr},
          {"EGBENEFICIOOUTROS", "Benefícios Art. 11, II (Emp.:4 - Desc: 0%)"}}},
        {"tsApos",
         "Após Benefícios",
         {{"EGAPOSDEVEDORICMS", "Saldo Devedor depois dos Benefícios"},
          {"EGAPOSICMSNAOCOMPENSADO", "ICMS a Recolher Prop. Resp. Não Comp."},
          {"EGAPOSDEVEDORDIFERIDO", "Saldo Devedor Diferido no Mês"},
          {"EGAPOSATUALIZACAOMONETARIA", "Atualiz. Monetária Saldo Devedor Diferido Mês Anterior"},
          {"EGAPOSICMSPROPRIO", "Saldo Devedor Diferido a Transp. - ICMS Próprio"},
          {"EGAPOSICMSSUBSTITUICAO", "ICMS a Recolher Subst. Trib."}}},
    };
    return p;
}

QString nomeDoEdit(const QString& coluna) { return QStringLiteral("dbed") + coluna; }

// The guide windows alive: they all show quLFGuiaEPP.
std::vector<TfmLFGuiaEPPComum*>& janelasGuia()
{
    static std::vector<TfmLFGuiaEPPComum*> j;
    return j;
}

bool outraJanelaAberta(const TfmLFGuiaEPPComum* esta)
{
    const auto& janelas = janelasGuia();
    return std::any_of(janelas.begin(), janelas.end(), [esta](TfmLFGuiaEPPComum* j) {
        return j != esta && !j->isReleased() && j->isVisible();
    });
}

}  // namespace

TfmLFGuiaEPPComum::TfmLFGuiaEPPComum(const QString& nome, const QString& legenda,
                                     const std::vector<PaginaGuiaEPP>& paginas)
    : Form(nome), dsLFGuiaEPP(&dmCtb->quLFGuiaEPP)
{
    janelasGuia().push_back(this);
    setCaption(legenda);
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    setKeyPreview(true);
    setDefaultCloseAction(ui::CloseAction::Free);

    db::DataSource* ds = &dsLFGuiaEPP;
    sbPesquisa = BotaoComDica(this, "sbPesquisa", "...", "Pesquisar Guia");
    sbPesquisa->setFixedWidth(28);
    dbedCodigo = ledger::CampoLigado(this, ds, "dbedCodigo", "EGCODIGO");
    dbedCodigo->setReadOnly(true);
    dbtxRazao = new ui::DbText(QStringLiteral("dbtxRazao"), this);
    dbtxRazao->setDataSource(ds);
    dbtxRazao->setDataField(QStringLiteral("paRazao"));
    dbedPeriodo = ledger::CampoLigado(this, ds, "dbedPeriodo", "EGPERIODO");

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Nº"), this));
    topo->addWidget(dbedCodigo);
    topo->addWidget(sbPesquisa);
    topo->addWidget(new QLabel(QStringLiteral("Empresa"), this));
    topo->addWidget(dbtxRazao, 1);
    topo->addWidget(new QLabel(QStringLiteral("Período"), this));
    topo->addWidget(dbedPeriodo);

    pcGuia = new ui::PageControl(QStringLiteral("pcGuia"), this);
    for (const PaginaGuiaEPP& p : paginas) {
        ui::TabSheet* folha = pcGuia->addPage(QString::fromLatin1(p.nome), QString::fromUtf8(p.legenda));
        auto* grade = new QGridLayout(folha);
        int linha = 0;
        for (const ColunaGuiaEPP& c : p.colunas) {
            const QString coluna = QString::fromLatin1(c.campo);
            // Every amount as the full guide's: the simplified columns come without a format.
            db::Field& f = guias().fieldByName(coluna);
            if (f.dataType() == db::FieldType::Numeric && f.scale() > 0)
                f.setDisplayFormat(QStringLiteral("###,###,##0.00"));
            auto* r = new ui::Label(QStringLiteral("lb") + coluna, QString::fromUtf8(c.rotulo ? c.rotulo : ""), folha);
            auto* e = ledger::CampoLigado(folha, ds, "", c.campo);
            e->setObjectName(nomeDoEdit(coluna));
            grade->addWidget(r, linha, 0);
            grade->addWidget(e, linha, 1);
            ++linha;
        }
        grade->setRowStretch(linha, 1);
    }

    auto* impressao = new QGroupBox(QStringLiteral("Impressão"), this);
    dbedLivro = ledger::CampoLigado(impressao, ds, "dbedLivro", "EGLIVRO");
    dbedPagina = ledger::CampoLigado(impressao, ds, "dbedPagina", "EGPAGINA");
    auto* livro = new QHBoxLayout(impressao);
    livro->addWidget(new QLabel(QStringLiteral("Livro"), impressao));
    livro->addWidget(dbedLivro);
    livro->addWidget(new QLabel(QStringLiteral("Página"), impressao));
    livro->addWidget(dbedPagina);
    livro->addStretch();

    bbCalcular = BotaoComDica(this, "bbCalcular", "Calcular", "Calcular");
    bbImprimir = BotaoComDica(this, "bbImprimir", "Imprimir", "Imprimir");
    ledger::CriarBotoesRegistro(this, guias, [this] { return dbedPeriodo; }, bbNovo, bbSalvar, bbCancelar, bbExcluir,
                                bbSair);
    auto* botoes = new QHBoxLayout;
    for (auto* b : {bbCalcular, bbImprimir})
        botoes->addWidget(b);
    botoes->addStretch();
    for (auto* b : {bbNovo, bbSalvar, bbCancelar, bbExcluir, bbSair})
        botoes->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addWidget(pcGuia, 1);
    layout->addWidget(impressao);
    layout->addLayout(botoes);
    resize(620, 420);

    sbPesquisa->OnClick = [this] { Pesquisar(); };
    bbCalcular->OnClick = [this] { Calcular(); };
    bbImprimir->OnClick = [this] { EmitirRelatorioEPP(false, false); };
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_F2 || key == Qt::Key_F3) {
            const bool ocultar = key == Qt::Key_F3;
            key = 0;
            EmitirRelatorioEPP(true, ocultar);
        }
    };
    OnCreate = [this] {
        // Opened beside the other guide window, it shows that window's guide as it
        // stands, a guide being typed there included.
        if (!outraJanelaAberta(this) || !guias().isActive())
            CarregarLFGuiaEPP(0);
        pcGuia->setCurrentIndex(0);
    };
    OnClose = [this](ui::CloseAction& action) {
        // The other guide window, still open, keeps the dataset it shows.
        if (outraJanelaAberta(this) ? !ug::SalvarAntesDeFechar(guias()) : !ledger::SalvarEFecharDados({&guias()})) {
            action = ui::CloseAction::None;
            return;
        }
        action = ui::CloseAction::Free;
    };
}

TfmLFGuiaEPPComum::~TfmLFGuiaEPPComum() { std::erase(janelasGuia(), this); }

ui::DbEdit* TfmLFGuiaEPPComum::edit(const QString& coluna) const
{
    return findChild<ui::DbEdit*>(nomeDoEdit(coluna));
}

ui::Label* TfmLFGuiaEPPComum::rotulo(const QString& coluna) const
{
    return findChild<ui::Label*>(QStringLiteral("lb") + coluna);
}

void TfmLFGuiaEPPComum::CarregarLFGuiaEPP(int codigo)
{
    db::Query& q = guias();
    q.close();
    q.setParam(QStringLiteral("egCodigo"), codigo);
    q.open();
}

void TfmLFGuiaEPPComum::Pesquisar()
{
    ug::SalvarAlteracoes(guias());
    int codigo = 0;
    if (SelecionaLFGuiaEPP(codigo))
        CarregarLFGuiaEPP(codigo);
}

void TfmLFGuiaEPPComum::Calcular()
{
    db::Query& q = guias();
    ug::SalvarAlteracoes(q);
    if (!q.isActive() || q.isEmpty())
        return;
    calcular(q, q.fieldByName(QStringLiteral("EGPERIODO")).asDate(),
             int(q.fieldByName(QStringLiteral("PACODIGO")).asInteger()));
}

void TfmLFGuiaEPPComum::EmitirRelatorioEPP(bool segundo, bool ocultarMovimento)
{
    db::Query& q = guias();
    ug::SalvarAlteracoes(q);
    if (!q.isActive() || q.isEmpty())
        return;
    // "Imprimir" waits while a printout is on screen; the form goes however the
    // preview ends.
    bbImprimir->setEnabled(false);
    struct Libera {
        TfmLFGuiaEPPComum* f;
        ~Libera()
        {
            f->impressao.reset();
            f->bbImprimir->setEnabled(true);
        }
    } libera{this};
    impressao = std::make_unique<ImpressaoGuiaEPP>(
        formulario(segundo, ocultarMovimento), q,
        MovimentoEPP(int(q.fieldByName(QStringLiteral("PACODIGO")).asInteger()),
                     q.fieldByName(QStringLiteral("EGPERIODO")).asDate()));
    ug::ExibirRelatorioFR(impressao->relatorio());
}

FormularioEPP TfmLFGuiaEPPComum::formulario(bool segundo, bool ocultarMovimento) const
{
    if (!segundo)
        return FormularioEPP::Primeiro;
    return ocultarMovimento ? FormularioEPP::SegundoSemMovimento : FormularioEPP::Segundo;
}

TfmLFGuiaEPP::TfmLFGuiaEPP()
    : TfmLFGuiaEPPComum(QStringLiteral("fmLFGuiaEPP"), frame::TituloJanela(QStringLiteral("fmLFGuiaEPP")), paginas())
{
    for (int i = 0; i < 4; ++i)
        lbEmpregados[i] = rotulo(QStringLiteral("EGNUMEROEMPREGADOS%1").arg(i + 1));
    lbBeneficioDesconto = rotulo(QStringLiteral("EGBENEFICIODESCONTO"));

    dsLFGuiaEPP.onDataChange = [this](db::DataSource&, db::Field* f) {
        if (!f || f->fieldName() == u"EGPERIODO" || f->fieldName() == u"EFCODIGO")
            atualizarRotulos();
    };
    dsLFGuiaEPP.onStateChange = [this](db::DataSource&) { atualizarRotulos(); };
    OnCreate = [this, abrir = OnCreate] {
        abrir();
        atualizarRotulos();
    };
}

TfmLFGuiaEPP::~TfmLFGuiaEPP()
{
    dsLFGuiaEPP.onDataChange = nullptr;
    dsLFGuiaEPP.onStateChange = nullptr;
}

void TfmLFGuiaEPP::atualizarRotulos()
{
    db::Query& q = guias();
    const bool linha = q.isActive() && !q.isEmpty();
    const int faixa = linha ? int(q.fieldByName(QStringLiteral("EFCODIGO")).asInteger()) : 0;
    const Currency desconto = linha ? q.fieldByName(QStringLiteral("efDesconto")).asCurrency() : Currency();
    lbBeneficioDesconto->setText(RotuloFaixaEPP(faixa, desconto));
    const db::Field* periodo = linha ? &q.fieldByName(QStringLiteral("EGPERIODO")) : nullptr;
    const QStringList rotulos = periodo && !periodo->isNull() ? RotulosEmpregadosEPP(periodo->asDate()) : QStringList();
    for (int i = 0; i < 4; ++i)
        lbEmpregados[i]->setText(rotulos.isEmpty() ? QStringLiteral("Nº de Empregados em ") : rotulos[i]);
}

void TfmLFGuiaEPP::calcular(db::DataSet& guia, const QDate& periodo, int empresa) { CalculoEPP(guia, periodo, empresa); }

ui::Form* InstanciaLFGuiaEPP() { return ui::formInstance(fmLFGuiaEPP); }

}  // namespace ctb::fiscal_books
