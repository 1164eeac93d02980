#include "uLFMovimento.h"

#include "Abort.h"
#include "Controls.h"
#include "DbControls.h"
#include "Field.h"
#include "Guard.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uBotoesRegistro.h"
#include "uControlesJanela.h"
#include "uDados.h"
#include "uTitulosLivro.h"
#include "uDataCtb.h"
#include "uFreteLivro.h"
#include "uJanela.h"
#include "uLFMov.h"
#include "uLFMovIt.h"
#include "uLFNaturezaOperacao.h"
#include "uListasCadastro.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uMostraParcelamento.h"
#include "uPesqCtbConta.h"
#include "uPesqLFMov.h"
#include "uPesquisaGeral.h"
#include "uRegistro.h"
#include "uRegistroJanelas.h"
#include "uTitulos.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace ctb::fiscal_books {

using ledger::BotaoComDica;
using ledger::CampoLigado;

ui::FormVar<TfmLFMovimento> fmLFMovimento;

namespace {

const QString Rotina = QStringLiteral("[TfmLFMovimento.FormCreate]");

db::Query& linha() { return ug::dmGlobal->quLFMov; }
db::Field& campo(const char* nome) { return linha().fieldByName(QLatin1String(nome)); }
QString texto(const char* nome) { return campo(nome).asString(); }

const QStringList& estados()
{
    static const QStringList e = {
        QString(), "AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
        "PB",      "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO", "EX"};
    return e;
}

// A whole number written back with `digitos` digits; false, the field untouched, for any other text.
bool reformatar(db::Field& f, const QString& digitado, int digitos)
{
    bool ok = false;
    const qint64 n = digitado.trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        return false;
    f.setValue(QStringLiteral("%1").arg(n, digitos, 10, QChar(u'0')));
    return true;
}

}  // namespace

TfmLFMovimento::TfmLFMovimento()
    : Form(QStringLiteral("fmLFMovimento")),
      dsMovimento(&ug::dmGlobal->quLFMov),
      dsOperacao(&ug::dmGlobal->quOperacao),
      dsLFOperacao(&frame::dmCtb->quLFOperacao),
      dsCliente(&ug::dmGlobal->quCliente),
      dsFornecedor(&ug::dmGlobal->quFornecedor)
{
    setCaption(frame::TituloJanela(QStringLiteral("fmLFMovimento")));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    setKeyPreview(true);
    setDefaultCloseAction(ui::CloseAction::Free);
    montar();

    dsMovimento.onDataChange = [this](db::DataSource&, db::Field*) { linhaMudou(); };
    // Opening on another line is a change of line too.
    dsMovimento.onStateChange = [this](db::DataSource&) {
        estadoMudou();
        linhaMudou();
    };

    OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        std::function<void()> acao;
        switch (key) {
        case Qt::Key_F2: acao = [this] { bbNovo->click(); }; break;
        case Qt::Key_F3: acao = [this] { PesquisarLancamento(); }; break;
        case Qt::Key_F4: acao = [this] { PesquisarCFOP(); }; break;
        case Qt::Key_F5: acao = [this] { Itens(); }; break;
        case Qt::Key_F6: acao = [this] { NovoELimpa(); }; break;
        case Qt::Key_F7: acao = [this] { NovaCFOP(); }; break;
        default: return;
        }
        key = 0;
        acao();
    };

    OnCreate = [this] {
        ug::Log(Rotina, QStringLiteral("***INICIO"));
        ug::CarregarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
        // The emitter's name in place of both lists, which no longer switch.
        if (!ug::dmGlobal->ListaClientes()) {
            dbtxCliente = ug::VerificaListagemCliente(*dblcCliente, QStringLiteral("EmitenteNome"));
            dblcFornecedor->hide();
        }
        ug::Log(Rotina, QStringLiteral("Vai popular combo de mensagens"));
        carregarMensagens();
        ug::Log(Rotina, QStringLiteral("***FIM"));
    };
    OnShow = [this] {
        ug::dmGlobal->AbreEmpresa();
        setCaption(QStringLiteral("Plf10 - Manutenção de Movimento Fiscal - Empresa: ") + ug::dmGlobal->sEmpresaNome);
        pcMovimento->setActivePage(tsCadastro);
    };
    OnActivate = [this] { ativar(); };
    OnClose = [this](ui::CloseAction& action) {
        if (!ug::SalvarAntesDeFechar(linha())) {
            action = ui::CloseAction::None;
            return;
        }
        linha().close();
        desativar();
        ug::SalvarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
        // Freed later than it closes: nothing of the data modules may be held by then.
        for (db::DataSource* d : {&dsMovimento, &dsOperacao, &dsLFOperacao, &dsCliente, &dsFornecedor})
            d->setDataSet(nullptr);
        action = ui::CloseAction::Free;
    };
}

TfmLFMovimento::~TfmLFMovimento() = default;

void TfmLFMovimento::montar()
{
    db::DataSource* ds = &dsMovimento;
    auto edit = [&](const char* nome, const char* field) { return CampoLigado(this, ds, nome, field); };
    auto botao = [&](const char* nome, const char* dica) {
        ui::Button* b = BotaoComDica(this, nome, "...", dica);
        b->setFixedWidth(28);
        return b;
    };
    auto lookup = [&](const char* nome, db::DataSource* lista, const char* chave, const char* campos) {
        auto* c = new ui::DbLookupCombo(QString::fromLatin1(nome), this);
        c->setDataSource(ds);
        c->setListSource(lista);
        c->setKeyField(QString::fromLatin1(chave));
        c->setListField(QString::fromLatin1(campos));
        c->setMinimumWidth(260);
        return c;
    };
    auto combo = [&](const char* nome, const char* field, const QStringList& itens, bool editavel = false) {
        auto* c = new ui::DbComboBox(QString::fromLatin1(nome),
                                     editavel ? ui::ComboStyle::DropDown : ui::ComboStyle::DropDownList, this);
        c->setItems(itens);
        c->setDataSource(ds);
        c->setDataField(QString::fromLatin1(field));
        return c;
    };
    auto link = [&](const char* nome, const char* legenda) {
        auto* l = new ui::Label(QString::fromLatin1(nome), QString::fromUtf8(legenda), this);
        l->setLink(true);
        return l;
    };

    dbedCodigo = edit("dbedCodigo", "CODIGO");
    dbedCodigo->setEnabled(false);
    dbedCodigo->setReadOnly(true);
    dbedCodigo->setToolTip(QStringLiteral("Este Código é fornecido automaticamente pelo sistema"));
    dbedFilial = edit("dbedFilial", "FILIAL");
    dbedOperacaoItem = edit("dbedOperacaoItem", "OFCODIGOITEM");
    sbPesqOpItem = botao("sbPesqOpItem", "Pesquisar Operação");
    lbOperacao = link("lbOperacao", "Operação (Opcional)");
    dbedOperacao = edit("dbedOperacao", "OPERACAO");
    sbPesqOp = botao("sbPesqOp", "Pesquisar Operação");
    dblcOperacao = lookup("dblcOperacao", &dsOperacao, "COD_OP", "DESC_OP_NF");
    dblcOperacao->setDataField(QStringLiteral("OPERACAO"));
    lbCFOP = link("lbCFOP", "Natureza Operação (CFOP)");
    dbedCFOP = edit("dbedCFOP", "CODIGO_FISCAL");
    sbPesqNat = botao("sbPesqNat", "Pesquisar CFOP");
    dblcCFOP = lookup("dblcCFOP", &dsLFOperacao, "CODIGO_OPERACAO", "DESCRICAO");
    dblcCFOP->setDataField(QStringLiteral("CODIGO_FISCAL"));
    lbEmitente = link("lbEmitente", "Cliente ou Fornecedor");
    dbedEmitente = edit("dbedEmitente", "EMITENTE");
    sbPesqCliFor = botao("sbPesqCliFor", "Pesquisar Fornecedor");
    dblcCliente = lookup("dblcCliente", &dsCliente, "CODIGO_CLIENTE", "NOME;CONTA_CONTABIL");
    dblcFornecedor = lookup("dblcFornecedor", &dsFornecedor, "FCOD", "FNOME;FCTACTB");
    for (ui::DbLookupCombo* c : {dblcCliente, dblcFornecedor}) {
        c->setDataField(QStringLiteral("EMITENTE"));
        c->setToolTip(QStringLiteral("Para Habilitar essa opção, informe a Natureza da Operação"));
    }
    dblcCliente->hide();
    lbContaEmitente = new QLabel(QStringLiteral("Código Contábil (Cliente/Forn.)"), this);
    dbtxContaEmitente = new ui::DbText(QStringLiteral("dbtxContaEmitente"), this);
    dbtxContaEmitente->setDataSource(ds);
    dbtxContaEmitente->setDataField(QStringLiteral("EmitenteContaContabil"));
    dbedContaContabil = edit("dbedContaContabil", "CODIGO_CONTABIL");
    sbContaContabil = botao("sbContaContabil", "Pesquisa Detalhada");
    dbedEspecie = edit("dbedEspecie", "ESPECIE");
    dbedSerie = edit("dbedSerie", "SERIE");
    dbedNumero = edit("dbedNumero", "NUMERO_DOCUMENTO");
    sbPesquisa = botao("sbPesquisa", "Pesquisar Lançamentos");
    dbedANf = edit("dbedANf", "A_NF");
    dbedDataMovimento = edit("dbedDataMovimento", "DATA_MOV_ENT");
    dbedDataDocumento = edit("dbedDataDocumento", "DATA_DOC_FIS");
    dbcbTipoMovimento = combo("dbcbTipoMovimento", "TIPO_MOVIMENTO_ESC",
                              {QStringLiteral("E - Entrada"), QStringLiteral("S - Saída"), QStringLiteral("C - Cancelado")});
    lbMensagem = link("lbMensagem", "Mensagem");
    dbedMensagem = edit("dbedMensagem", "CODIGO_MSG");
    sbMsg = botao("sbMsg", "Pesquisar Mensagem");
    dbcbMensagem = combo("dbcbMensagem", "SAUX3", {}, true);
    dbcbMensagem->setMinimumWidth(360);
    dbedValorContabil = edit("dbedValorContabil", "VALOR_CONTABIL");
    dbedBaseICMS = edit("dbedBaseICMS", "BASE_CALCULO");
    dbedAliquotaICMS = edit("dbedAliquotaICMS", "ALIQ_ICMS");
    dbedValorICMS = edit("dbedValorICMS", "VL_ICMS");
    dbedIsentoICMS = edit("dbedIsentoICMS", "VL_ISENTO");
    dbedOutrasICMS = edit("dbedOutrasICMS", "VL_OUTRAS");
    dbedBaseIPI = edit("dbedBaseIPI", "BASE_CALCULO_IPI");
    dbedAliquotaIPI = edit("dbedAliquotaIPI", "ALIQ_IPI");
    dbedValorIPI = edit("dbedValorIPI", "VALOR_IPI");
    dbedIsentoIPI = edit("dbedIsentoIPI", "ISENTO_IPI");
    dbedOutrasIPI = edit("dbedOutrasIPI", "OUTRAS_IPI");
    dbedBaseST = edit("dbedBaseST", "RBASE_SUBSTITUICAO");
    dbedICMSST = edit("dbedICMSST", "RICMS_SUBSTITUICAO");
    dbcbEstado = combo("dbcbEstado", "ESTADO", estados());
    lbHistorico = link("lbHistorico", "Histórico Contábil");
    dbedHistoricoCodigo = edit("dbedHistoricoCodigo", "HCCODIGO");
    sbHistorico = botao("sbHistorico", "Pesquisar Histórico");
    dbedHistorico = edit("dbedHistorico", "FMHISTORICO");
    dbedHistorico->setMinimumWidth(360);
    dbedICMSDiferencial = edit("dbedICMSDiferencial", "FMICMSDIFERENCIAL");
    dbedNFe = edit("dbedNFe", "FMNFEDOCUMENTO");
    dbedNFeSerie = edit("dbedNFeSerie", "FMNFESERIE");
    dbedModelo = edit("dbedModelo", "FMMODELO");
    dbcbFrete = combo("dbcbFrete", "FMFRETE", ug::TextosFrete());
    lbNaturezaFrete = new QLabel(QStringLiteral("ID. Natureza Frete"), this);
    dbcbNaturezaFrete = combo(
        "dbcbNaturezaFrete", "FMINDNATFRT",
        {QStringLiteral("0 - Operações de vendas, com ônus suportado pelo estabelecimento vendedor"),
         QStringLiteral("1 - Operações de vendas, com ônus suportado pelo adquirente"),
         QStringLiteral("2 - Operações de compras (bens para revenda, matérias-prima e outros produtos, geradores de "
                        "crédito)"),
         QStringLiteral("3 - Operações de compras (bens para revenda, matérias-prima e outros produtos, não geradores "
                        "de crédito)"),
         QStringLiteral("4 - Transferência de produtos acabados entre estabelecimentos da pessoa jurídica"),
         QStringLiteral("5 - Transferência de produtos em elaboração entre estabelecimentos da pessoa jurídica"),
         QStringLiteral("9 - Outras")});
    dbcbNaturezaFrete->setMaximumWidth(420);
    dbedAliquotaPIS = edit("dbedAliquotaPIS", "FMPISALIQ");
    dbedBasePIS = edit("dbedBasePIS", "FMPISBC");
    dbedValorPIS = edit("dbedValorPIS", "FMPISVLR");
    dbedAliquotaCOFINS = edit("dbedAliquotaCOFINS", "FMCOFINSALIQ");
    dbedBaseCOFINS = edit("dbedBaseCOFINS", "FMCOFINSBC");
    dbedValorCOFINS = edit("dbedValorCOFINS", "FMCOFINSVLR");

    // Tab "Cadastro": one row per caption, in reading order.
    pcMovimento = new ui::PageControl(QStringLiteral("pcMovimento"), this);
    tsCadastro = pcMovimento->addPage(QStringLiteral("tsCadastro"), QStringLiteral("Cadastro"));
    tsPisCofins = pcMovimento->addPage(QStringLiteral("tsPisCofins"), QStringLiteral("PIS/COFINS"));
    auto rotulo = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    auto preencher = [&](ui::TabSheet* pagina, std::initializer_list<std::pair<QWidget*, std::vector<QWidget*>>> filas) {
        auto* grade = new QGridLayout(pagina);
        int n = 0;
        for (const auto& [r, ws] : filas) {
            grade->addWidget(r, n, 0);
            auto* h = new QHBoxLayout;
            for (QWidget* w : ws)
                h->addWidget(w);
            h->addStretch();
            grade->addLayout(h, n++, 1);
        }
        grade->setRowStretch(n, 1);
    };
    preencher(tsCadastro,
              {{rotulo("Movimento Nº"), {dbedCodigo}},
               {rotulo("Filial / Operação Mvto."), {dbedFilial, dbedOperacaoItem, sbPesqOpItem}},
               {lbOperacao, {dbedOperacao, sbPesqOp, dblcOperacao}},
               {lbCFOP, {dbedCFOP, sbPesqNat, dblcCFOP}},
               {lbEmitente, {dbedEmitente, sbPesqCliFor, dblcCliente, dblcFornecedor}},
               {lbContaEmitente, {dbtxContaEmitente}},
               {rotulo("Código Contábil (Operação)"), {dbedContaContabil, sbContaContabil}},
               {rotulo("Espécie"), {dbedEspecie, rotulo("Série"), dbedSerie, rotulo("Nº Documento"), dbedNumero,
                                    sbPesquisa, rotulo("à"), dbedANf}},
               {rotulo("Data Movimento"), {dbedDataMovimento, rotulo("Data Documento"), dbedDataDocumento,
                                           rotulo("Tipo de Movimento"), dbcbTipoMovimento}},
               {lbMensagem, {dbedMensagem, sbMsg, dbcbMensagem}},
               {rotulo("Valor Contábil"), {dbedValorContabil, rotulo("Estado"), dbcbEstado}},
               {rotulo("Base Cálculo ICMS"), {dbedBaseICMS, rotulo("Aliquota ICMS"), dbedAliquotaICMS,
                                              rotulo("Valor ICMS"), dbedValorICMS}},
               {rotulo("Valor Isento ICMS"), {dbedIsentoICMS, rotulo("Valor Outras ICMS"), dbedOutrasICMS}},
               {rotulo("Base Cálculo IPI"), {dbedBaseIPI, rotulo("Aliquota IPI"), dbedAliquotaIPI, rotulo("Valor IPI"),
                                             dbedValorIPI}},
               {rotulo("Valor Isento IPI"), {dbedIsentoIPI, rotulo("Valor Outras IPI"), dbedOutrasIPI}},
               {rotulo("Base Subst. Trib"), {dbedBaseST, rotulo("ICMS Subst. Tributária"), dbedICMSST,
                                             rotulo("Valor ICMS Diferencial"), dbedICMSDiferencial}},
               {lbHistorico, {dbedHistoricoCodigo, sbHistorico, dbedHistorico}},
               {rotulo("NF-e"), {dbedNFe, rotulo("NF-e"), dbedNFeSerie, rotulo("Modelo"), dbedModelo}},
               {rotulo("Tipo de Frete"), {dbcbFrete, lbNaturezaFrete, dbcbNaturezaFrete}}});
    preencher(tsPisCofins, {{rotulo("Aliquota PIS"), {dbedAliquotaPIS}},
                            {rotulo("Base Cálculo PIS"), {dbedBasePIS}},
                            {rotulo("Valor PIS"), {dbedValorPIS}},
                            {rotulo("Aliquota COFINS"), {dbedAliquotaCOFINS}},
                            {rotulo("Base Cálculo COFINS"), {dbedBaseCOFINS}},
                            {rotulo("Valor COFINS"), {dbedValorCOFINS}}});
    // Made after the pages' fields, so that Tab reaches them last.
    bbItens = BotaoComDica(this, "bbItens", "&Itens", "Itens do Lançamento");
    bbTitulos = BotaoComDica(this, "bbTitulos", "&Títulos", "Gerar Títulos a Pagar ou a Receber");
    bbImportar = BotaoComDica(this, "bbImportar", "Importar Texto", "Importar Texto");
    bbNovo = BotaoComDica(this, "bbNovo", "&Novo", "Novo");
    bbSalvar = BotaoComDica(this, "bbSalvar", "&Salvar", "Salvar Alterações");
    bbCancelar = BotaoComDica(this, "bbCancelar", "&Cancelar", "Cancelar Alterações");
    bbExcluir = BotaoComDica(this, "bbExcluir", "&Excluir", "Excluir");
    bbImprimir = BotaoComDica(this, "bbImprimir", "&Imprimir", "Imprimir");
    bbSair = BotaoComDica(this, "bbSair", "&Sair", "Sair");
    stTeclas = new ui::StatusBar(QStringLiteral("stTeclas"), this);
    for (const char* t : {"F2 - Novo ", "F3 - Pesquisa Lançamentos", "F4 - Pesquisa CFOP", "F5 - Itens do Lançamento",
                          "F6 - Novo e Limpa", "", "F7 - Nova CFOP"})
        stTeclas->addPanel(t[0] ? 150 : 200, QString::fromUtf8(t));

    // Codes are short; amounts and dates take what their text needs.
    for (ui::DbEdit* e : {dbedCodigo, dbedFilial, dbedOperacaoItem, dbedOperacao, dbedCFOP, dbedEmitente,
                          dbedContaContabil, dbedEspecie, dbedSerie, dbedNumero, dbedANf, dbedMensagem,
                          dbedHistoricoCodigo, dbedNFeSerie, dbedModelo})
        e->setMaximumWidth(90);
    for (ui::DbEdit* e : {dbedDataMovimento, dbedDataDocumento, dbedValorContabil, dbedBaseICMS, dbedAliquotaICMS,
                          dbedValorICMS, dbedIsentoICMS, dbedOutrasICMS, dbedBaseIPI, dbedAliquotaIPI, dbedValorIPI,
                          dbedIsentoIPI, dbedOutrasIPI, dbedBaseST, dbedICMSST, dbedICMSDiferencial, dbedNFe,
                          dbedAliquotaPIS, dbedBasePIS, dbedValorPIS, dbedAliquotaCOFINS, dbedBaseCOFINS,
                          dbedValorCOFINS})
        e->setMaximumWidth(120);
    auto* botoes = new QHBoxLayout;
    for (auto* b : {bbItens, bbTitulos, bbImportar})
        botoes->addWidget(b);
    botoes->addStretch();
    for (auto* b : {bbNovo, bbSalvar, bbCancelar, bbExcluir, bbImprimir, bbSair})
        botoes->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcMovimento, 1);
    layout->addLayout(botoes);
    layout->addWidget(stTeclas);
    resize(860, 680);

    // The new line's typing starts in its first field that takes it, as in every register window.
    bbNovo->OnClick = [this] {
        ug::InserirRegistro(linha());
        ledger::FocarCampoDigitavel(dbedCodigo);
    };
    bbSalvar->OnClick = [this] { Salvar(); };
    bbCancelar->OnClick = [] { ug::CancelarAlteracoes(linha()); };
    bbExcluir->OnClick = [] { ug::ExcluirRegistro(linha()); };
    bbImprimir->OnClick = [] {};
    bbSair->OnClick = [this] { close(); };
    sbPesquisa->OnClick = [this] { PesquisarLancamento(); };
    bbItens->OnClick = [this] { Itens(); };
    bbTitulos->OnClick = [this] { GerarTitulos(); };
    bbImportar->OnClick = [] { ug::SelecionaArquivoMovimento(QStringLiteral("LIVROFISCAL")); };
    sbPesqNat->OnClick = [this] { PesquisarCFOP(); };
    sbPesqOp->OnClick = [this] { PesquisarOperacao(false); };
    sbPesqOpItem->OnClick = [this] { PesquisarOperacao(true); };
    sbMsg->OnClick = [this] { PesquisarMensagem(); };
    sbHistorico->OnClick = [this] { PesquisarHistorico(); };
    sbPesqCliFor->OnClick = [this] { PesquisarEmitente(); };
    sbContaContabil->OnClick = [this] { PesquisarContaContabil(); };
    lbCFOP->OnClick = [this] { AbrirCadastro(QStringLiteral("CFOP")); };
    lbOperacao->OnClick = [this] { AbrirCadastro(QStringLiteral("Operacoes")); };
    lbMensagem->OnClick = [this] { AbrirCadastro(QStringLiteral("Mensagens")); };
    lbHistorico->OnClick = [this] { AbrirCadastro(QStringLiteral("Historicos")); };
    lbEmitente->OnClick = [this] {
        const QString r = ug::MostraPergunta(QStringLiteral("Deseja cadastrar cliente ou fornecedor?"),
                                             {QStringLiteral("Cliente"), QStringLiteral("Fornecedor")}, QString());
        if (r == u"Cliente")
            AbrirCadastro(QStringLiteral("Clientes"));
        else if (r == u"Fornecedor")
            AbrirCadastro(QStringLiteral("Fornecedores"));
    };

    dbedOperacao->OnExit = [this] { operacaoSaida(*dbedOperacao); };
    dbedOperacaoItem->OnExit = [this] { operacaoSaida(*dbedOperacaoItem); };
    dbedMensagem->OnExit = [this] { mensagemSaida(); };
    dbedHistoricoCodigo->OnExit = [this] { mensagemSaida(); };
    dbedEmitente->OnExit = [this] {
        if (linha().state() == db::DataSetState::Insert && !dbcbEstado->currentText().isEmpty())
            dbedEspecie->setFocus();
    };
    dbedNumero->OnExit = [this] {
        if (linha().isActive() && texto("TIPO_MOVIMENTO_ESC") == u"E")
            dbedDataMovimento->setFocus();
    };
    dbedCFOP->OnExit = [this] { m_proximoCFOP = false; };
    dbedHistorico->installEventFilter(this);
}

bool TfmLFMovimento::eventFilter(QObject* watched, QEvent* e)
{
    // Entering the history selects its first ";", once the edit has shown its text.
    if (watched == dbedHistorico && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, this, [this] {
            ui::guard([this] {
                const int i = dbedHistorico->text().indexOf(u';');
                if (i >= 0)
                    dbedHistorico->setSelection(i, 1);
            });
        });
    return Form::eventFilter(watched, e);
}

bool TfmLFMovimento::event(QEvent* e)
{
    if (e->type() == QEvent::WindowDeactivate)
        ui::guard([this] { desativar(); });
    return Form::event(e);
}

void TfmLFMovimento::carregarMensagens()
{
    db::Query& m = ug::dmGlobal->quMensagem;
    QStringList textos;
    try {
        m.close();
        m.open();
        for (m.first(); !m.eof(); m.next())
            try {
                textos << m.fieldByName(QStringLiteral("MENSAGEM_1")).asString();
            } catch (const ctb::Abort&) {
                throw;
            } catch (const std::exception& e) {
                ug::TratarExcecaoBanco(QStringLiteral("TfmLFMovimento.FormCreate"), e, m.sql());
            }
    } catch (const ctb::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // A row the server cannot deliver ends the cursor: the texts read so far stay.
        ug::TratarExcecaoBanco(QStringLiteral("TfmLFMovimento.FormCreate"), e, m.sql());
    }
    m.close();
    dbcbMensagem->setItems(textos);
}

void TfmLFMovimento::ativar()
{
    frame::dmCtb->quLFOperacao.open();
    ug::CarregaOperacaoTransacao();
    ug::AbrequFornecedor();
    // With LISTA_CLIENTES "N" the client list stays unloaded.
    if (ug::dmGlobal->ListaClientes())
        ug::AbrequClienteConsulta();
    // A row typed here stays; a line another window reloaded or closed gives way to the one shown.
    if (!linha().isActive())
        ug::CarregaLFMovimento(m_linhaMostrada, QStringLiteral("IMP"));
    else if (m_linhaMostrada > 0 && linha().state() == db::DataSetState::Browse &&
             linha().fieldByName(QStringLiteral("CODIGO")).asInteger() != m_linhaMostrada)
        ug::CarregaLFMovimento(m_linhaMostrada, QStringLiteral("IMP"));
    linhaMudou();
    estadoMudou();
}

void TfmLFMovimento::desativar()
{
    for (db::Query* q : {&ug::dmGlobal->quOperacao, &ug::dmGlobal->quFornecedor, &ug::dmGlobal->quCliente})
        q->close();
    // The CFOP register shows these rows, maybe with one being typed: it closes them itself.
    if (!fmLFNaturezaOperacao)
        frame::dmCtb->quLFOperacao.close();
}

QString TfmLFMovimento::entradaSaidaDoCFOP()
{
    return ug::CarregaDado(QStringLiteral("ENTRADA_SAIDA"), QStringLiteral("ALFC2101"),
                           QStringLiteral("where CODIGO_OPERACAO = :c"), {{QStringLiteral("c"), campo("CODIGO_FISCAL").value()}})
        .trimmed()
        .toUpper();
}

bool TfmLFMovimento::listaClienteVisivel() const
{
    return dblcCliente->isVisibleTo(const_cast<TfmLFMovimento*>(this));
}

void TfmLFMovimento::mostrarListaCliente(bool cliente)
{
    if (dblcCliente->isVisibleTo(this) != cliente)
        dblcCliente->setVisible(cliente);
    if (dblcFornecedor->isVisibleTo(this) == cliente)
        dblcFornecedor->setVisible(!cliente);
}

void TfmLFMovimento::linhaMudou()
{
    db::Query& q = linha();
    if (!q.isActive())
        return;
    if (const int codigo = int(q.fieldByName(QStringLiteral("CODIGO")).asInteger()); codigo > 0)
        m_linhaMostrada = codigo;
    ug::Log(QStringLiteral("[TfmLFMovimento.dsMovimentoDataChange]"), QString());
    if (ug::dmGlobal->ListaClientes()) {
        try {
            const QString es = entradaSaidaDoCFOP();
            if (es == u"E")
                mostrarListaCliente(false);
            else if (es == u"S")
                mostrarListaCliente(true);
        } catch (const ctb::Abort&) {
            throw;
        } catch (const std::exception& e) {
            ug::TratarExcecaoBanco(QStringLiteral("TfmLFMovimento.dsMovimentoDataChange"), e, QString());
        }
    }
    const bool conta = ug::dmGlobal->ContaEmitente() > 0;
    lbContaEmitente->setVisible(conta);
    dbtxContaEmitente->setVisible(conta);
    const bool ctr = texto("ESPECIE").trimmed().toUpper() == u"CTR";
    lbNaturezaFrete->setVisible(ctr);
    dbcbNaturezaFrete->setVisible(ctr);
    if (q.state() == db::DataSetState::Browse)
        stTeclas->setPanelText(PainelContador,
                               QString::number(q.recordCount()) + QStringLiteral(" Lançamento(s) Inserido(s)"));
}

void TfmLFMovimento::estadoMudou()
{
    if (ug::dmGlobal->ModoLFOperacaoItem() != u"S")
        return;
    // Per CFOP item the keys of a converted line come from its document: typed only while new.
    const bool novo = linha().state() == db::DataSetState::Insert;
    for (QWidget* w : std::initializer_list<QWidget*>{dbedFilial, dbedOperacao, dblcOperacao, sbPesqOp, dbedEmitente,
                                                       dbedSerie, dbedNumero, dbedANf})
        w->setEnabled(novo);
}

void TfmLFMovimento::emEdicao()
{
    db::Query& q = linha();
    if (!q.isActive())
        ug::CarregaLFMovimento(0, QStringLiteral("IMP"));
    if (q.state() == db::DataSetState::Browse)
        q.isEmpty() ? ug::InserirRegistro(q) : q.edit();
}

void TfmLFMovimento::Salvar()
{
    try {
        ug::SalvarAlteracoes(linha());
    } catch (const ctb::Abort&) {
        throw;
    } catch (const std::exception& e) {
        ug::MostraErro(QStringLiteral("Ocorreu um erro na gravação do registro. Verifique as atualizações de tabelas "
                                      "pendentes do livro fiscal: ")
                       + ug::TratarExcecao(e));
    }
}

void TfmLFMovimento::NovoELimpa()
{
    ug::InserirRegistro(linha());
    for (const char* c : {"DATA_MOV_ENT", "DATA_DOC_FIS", "ESTADO", "CODIGO_FISCAL", "SERIE", "OPERACAO", "EMITENTE"})
        campo(c).clear();
    dbedOperacao->setFocus();
}

void TfmLFMovimento::NovaCFOP()
{
    db::Query& q = linha();
    if (!q.isActive() || (q.isEmpty() && q.state() == db::DataSetState::Browse))
        return;
    Salvar();
    // The model too: a line is saved only with it, and it is the document's.
    static const char* const copiados[] = {"NUMERO_DOCUMENTO", "FILIAL", "TIPO_MOVIMENTO_ESC", "ESTADO", "CODIGO_CONTABIL",
                                           "SAUX3", "A_NF", "SERIE", "FMMODELO", "DATA_DOC_FIS", "DATA_MOV_ENT"};
    std::vector<db::Value> valores;
    for (const char* c : copiados)
        valores.push_back(campo(c).value());
    ug::InserirRegistro(q);
    for (std::size_t i = 0; i < valores.size(); ++i)
        campo(copiados[i]).setValue(valores[i]);
    dbedOperacao->setFocus();
    m_proximoCFOP = true;
}

void TfmLFMovimento::operacaoSaida(const ui::Edit& saiu)
{
    if (!linha().isActive() || linha().state() != db::DataSetState::Insert)
        return;
    // Bad text is kept as typed and the focus stays where the user took it.
    const QString digitado = dbedOperacao->text();
    if (!digitado.trimmed().isEmpty() && !reformatar(campo("OPERACAO"), digitado, 5))
        return;
    // Going back with Shift+Tab passes the operation as any field.
    if (saiu.exitReason() != Qt::BacktabFocusReason)
        (m_proximoCFOP ? static_cast<QWidget*>(dbedCFOP) : dbedEmitente)->setFocus();
}

void TfmLFMovimento::mensagemSaida()
{
    if (!linha().isActive() || !linha().isEditing())
        return;
    const QString digitado = dbedMensagem->text();
    if (!digitado.trimmed().isEmpty())
        reformatar(campo("CODIGO_MSG"), digitado, 3);
}

void TfmLFMovimento::PesquisarLancamento()
{
    Salvar();
    LinhaLFMovimento escolhida;
    if (!SelecionaLFMovimentoLinha(escolhida))
        return;
    if (escolhida.aux1 == u"ISS")
        ug::MostraAviso(QStringLiteral("Lançamento refere-se à imposto de serviço"), true);
    // The line's own code in every mode: in mode "O" the exported search answers its document's.
    ug::CarregaLFMovimento(escolhida.codigo, QStringLiteral("IMP"));
}

void TfmLFMovimento::Itens() { ItensLFMovimento(linha()); }

void TfmLFMovimento::PesquisarCFOP()
{
    QString codigo, descricao, extra;
    if (!ug::SelecionaPesquisaGeral(24, codigo, descricao, extra, QStringLiteral("CODIGO_operacao")))
        return;
    emEdicao();
    campo("CODIGO_FISCAL").setValue(codigo);
}

void TfmLFMovimento::PesquisarOperacao(bool item)
{
    QString codigo, descricao, extra;
    if (!ug::SelecionaPesquisaGeral(25, codigo, descricao, extra, QStringLiteral("cod_op")))
        return;
    emEdicao();
    campo(item ? "OFCODIGOITEM" : "OPERACAO").setValue(codigo);
}

void TfmLFMovimento::PesquisarMensagem()
{
    QString codigo, descricao, texto;
    if (!ug::SelecionaPesquisaGeral(12, codigo, descricao, texto, QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"),
                                    QStringLiteral("mensagem_1")))
        return;
    emEdicao();
    campo("CODIGO_MSG").setValue(codigo);
}

void TfmLFMovimento::PesquisarHistorico()
{
    QString codigo, descricao, extra;
    if (!ug::SelecionaPesquisaGeral(33, codigo, descricao, extra, QStringLiteral("hcCodigo"),
                                    QStringLiteral("hcDescricao")))
        return;
    emEdicao();
    campo("HCCODIGO").setValue(codigo.trimmed().toLongLong());
}

void TfmLFMovimento::PesquisarEmitente()
{
    emEdicao();
    const QString es = entradaSaidaDoCFOP();
    QString codigo, nome;
    const bool escolhido = listaClienteVisivel() || es == u"S"
                               ? ug::SelecionaCliente(codigo, nome)
                               : ug::SelecionaFornecedor(codigo, nome, ug::dmGlobal->PesquisaFornecedor());
    if (escolhido)
        campo("EMITENTE").setValue(codigo);
}

void TfmLFMovimento::PesquisarContaContabil()
{
    int conta = 0;
    QString descricao;
    if (!ledger::SelecionaCtbConta(conta, descricao))
        return;
    emEdicao();
    campo("CODIGO_CONTABIL").setAsString(QString::number(conta));
}

void TfmLFMovimento::AbrirCadastro(const QString& cadastro)
{
    Salvar();
    ug::AbrirCadastroPrincipal(cadastro);
    // What the register changed shows in the lists.
    if (frame::dmCtb->quLFOperacao.isActive()) {
        frame::dmCtb->quLFOperacao.close();
        ativar();
    }
}

void TfmLFMovimento::GerarTitulos()
{
    db::Query& q = linha();
    Salvar();
    if (!q.isActive() || q.isEmpty())
        return;
    const QString tipo = texto("TIPO_MOVIMENTO_ESC");
    if (tipo == u"C")
        ug::MostraAviso(QStringLiteral("Documento está cancelado!"), true);
    const QString emitente = texto("EMITENTE"), numero = texto("NUMERO_DOCUMENTO"), serie = texto("SERIE");
    const QString titulos = texto("CRCODIGO").trimmed();
    if (!titulos.isEmpty()) {
        if (tipo == u"S")
            ug::CarregaParcelasReceber(emitente, titulos);
        else
            ug::CarregaParcelasPagar(emitente, titulos, serie);
        {
            ug::TfmReceberMostraParcelamento parcelas(tipo == u"S");
            parcelas.ShowModal();
        }
        ug::dmGlobal->quParcelas.close();
        return;
    }
    QString tabela, descricao, extra;
    if (!ug::SelecionaPesquisaGeral(13, tabela, descricao, extra, QStringLiteral("Codigo")))
        return;
    if (tipo != u"E" && tipo != u"S")
        return;
    // The titles and the line's mark are one unit: a refused post leaves no titles.
    db::UnitOfWork unidade(ug::dmGlobal->IBTransaction1());
    const Currency valor = campo("VALOR_CONTABIL").asCurrency();
    if (tipo == u"E") {
        ug::DadosDesdobraPagar d;
        d.filial = texto("FILIAL");
        d.numero = numero;
        d.fornecedor = emitente;
        d.tabela = tabela;
        d.texto5 = QStringLiteral("D");
        d.emissao = campo("DATA_DOC_FIS").asDate();
        d.valor = valor;
        d.historico = HistoricoTitulosLivro;
        d.movimento = campo("DATA_MOV_ENT").asDate();
        d.serie = serie;
        d.operacao = texto("OPERACAO");
        ug::DesdobraContasPagar(d);
    } else {
        ug::DadosDesdobraReceber d;
        d.valor = valor;
        d.tabela = tabela;
        d.numero = numero;
        d.cliente = emitente;
        d.emissao = QDate::currentDate();
        d.operacao9 = texto("OPERACAO");
        d.valor10 = valor;
        d.serie = serie;
        d.filial = texto("FILIAL");
        d.operacao13 = d.operacao9;
        ug::DesdobraContasReceber(d);
    }
    q.edit();
    campo("CRCODIGO").setValue(numero);
    q.post();
    unidade.commit();
    ug::MostraAviso(QStringLiteral("Operação efetuada com sucesso!"), true);
}

ui::Form* InstanciaLFMovimento() { return ui::formInstance(fmLFMovimento); }

}  // namespace ctb::fiscal_books
