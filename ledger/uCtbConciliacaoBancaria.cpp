#include "uCtbConciliacaoBancaria.h"

#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "ProgressWindow.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "uCaixa.h"
#include "uDados.h"
#include "uJanela.h"
#include "uMensagens.h"
#include "uOFXReader.h"
#include "uPesquisa.h"
#include "uPesquisaGeral.h"

#include <QAction>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace ctb::ledger {

ui::FormVar<TfmCtbConciliacaoBancaria> fmCtbConciliacaoBancaria;

ui::Form* InstanciaCtbConciliacaoBancaria()
{
    if (!fmCtbConciliacaoBancaria)
        ui::createForm(fmCtbConciliacaoBancaria);
    return fmCtbConciliacaoBancaria.get();
}

namespace {

const QString FormatoTotal = QStringLiteral("###,###,###,###,##0.00");
const QColor CorConciliado(0, 206, 103);

struct Coluna {
    const char* campo;
    const char* titulo;  // empty: the field's label
    int largura;
};

const Coluna ColunasMovimento[] = {
    {"DATA_MVTO", "Data", 70},
    {"CODIGO_BANCO", "Conta Origem/Destino", 110},
    {"NOMEDESTINO", "Destino", 160},
    {"NUMERO_DOCUMENTO", "Documento", 70},
    {"VALOR_ENTRADA", "", 80},
    {"VALOR_SAIDA", "", 80},
    {"HCCODIGO", "Cód.Hist.", 55},
    {"HISTORICO", "", 220},
    {"CCCODIGO", "Centro Custo", 70},
    {"CONTA", "Conta Banco/Aplicação", 110},
    {"NOMEORIGEM", "Banco/Aplicação", 160},
    {"LOCAL", "", 40},
    {"XMHISTORICOADICIONAL", "Histórico Complementar", 220},
};

// The progress window over the reading of a large statement: first the file,
// then its lines into the grid, each with "&Cancelar". A small statement reads
// too fast to show it.
class ProgressoExtrato {
public:
    static constexpr int APartirDe = 2000;   // lines
    static constexpr int LinhasPorPasso = 1000;

    explicit ProgressoExtrato(const QString& arquivo) : m_arquivo(QFileInfo(arquivo).fileName()) {}
    ~ProgressoExtrato() { ocultar(); }
    ProgressoExtrato(const ProgressoExtrato&) = delete;
    ProgressoExtrato& operator=(const ProgressoExtrato&) = delete;

    // The reader's progress; false once cancelled.
    bool lendo(int lidas, int total)
    {
        if (lidas == 0 && total >= APartirDe) {
            ug::SplashForm().start(total, QStringLiteral("Lendo o extrato %1...").arg(m_arquivo), true);
            m_visivel = true;
        }
        return avancar(lidas);
    }
    // Before the lines go into the grid.
    void carregando(int total)
    {
        if (m_visivel)
            ug::SplashForm().start(total, QStringLiteral("Carregando as linhas do extrato %1...").arg(m_arquivo), true);
    }
    // After `linhas` lines went in; false once cancelled.
    bool carregadas(int linhas) { return linhas % LinhasPorPasso != 0 || avancar(linhas); }
    void ocultar()
    {
        if (m_visivel)
            ug::SplashForm().finish();
        m_visivel = false;
    }

private:
    bool avancar(int posicao)
    {
        if (!m_visivel)
            return true;
        ug::SplashForm().gauge()->setValue(posicao);
        ui::processMessages();
        return !ug::SplashForm().cancelled();
    }
    QString m_arquivo;
    bool m_visivel = false;
};

QString textoSemData(int linhas)
{
    return linhas == 1 ? QStringLiteral("1 lançamento do arquivo não tem data e não foi carregado.")
                       : QStringLiteral("%1 lançamentos do arquivo não têm data e não foram carregados.").arg(linhas);
}

QGroupBox* grupo(const QString& titulo, QWidget* dentro, ui::StatusBar* barra, QWidget* pai)
{
    auto* g = new QGroupBox(titulo, pai);
    auto* l = new QVBoxLayout(g);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(dentro, 1);
    l->addWidget(barra);
    return g;
}

}  // namespace

TfmCtbConciliacaoBancaria::TfmCtbConciliacaoBancaria()
    : Form(QStringLiteral("fmCtbConciliacaoBancaria")), cdsArquivo(QStringLiteral("cdsArquivo")),
      cdsFiltro(QStringLiteral("cdsFiltro"))
{
    setCaption(QStringLiteral("Conciliação Bancária"));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    setDefaultCloseAction(ui::CloseAction::Free);
    resize(1000, 640);

    CriarCampos();
    dsArquivo.setDataSet(&cdsArquivo);
    dsCXMov.setDataSet(&ug::dmGlobal->quCXMov);
    dsBanco.setDataSet(&ug::dmGlobal->quBanco);
    dsFiltro.setDataSet(&cdsFiltro);

    // Filter tab: file, bank, period.
    pcFiltro = new ui::PageControl(QStringLiteral("pcFiltro"), this);
    tsFiltro = pcFiltro->addPage(QStringLiteral("tsFiltro"), QStringLiteral("Filtro"));
    tsOpcoes = pcFiltro->addPage(QStringLiteral("tsOpcoes"), QStringLiteral("Opções"));
    edCaminhoArquivo = new ui::FileNameEdit(QStringLiteral("edCaminhoArquivo"), ui::FileNameEdit::Kind::Open, tsFiltro);
    edCaminhoArquivo->setFilter(QStringLiteral("Extrato Bancário (*.ofx;*.ofc)|*.ofx;*.ofc|Todos os arquivos (*.*)|*.*"));
    dblcBanco = new ui::DbLookupCombo(QStringLiteral("dblcBanco"), tsFiltro);
    dblcBanco->setDataSource(&dsFiltro);
    dblcBanco->setDataField(QStringLiteral("CODIGO_BANCO"));
    dblcBanco->setListSource(&dsBanco);
    dblcBanco->setKeyField(QStringLiteral("CODIGO_BANCO"));
    dblcBanco->setListField(QStringLiteral("NOME_BANCO"));
    bbPesqBanco = new ui::Button(QStringLiteral("bbPesqBanco"), QStringLiteral("..."), tsFiltro);
    bbPesqBanco->setToolTip(QStringLiteral("Pesquisa Detalhada"));
    deDataIni = new ui::DateEdit(QStringLiteral("deDataIni"), tsFiltro);
    deDataFim = new ui::DateEdit(QStringLiteral("deDataFim"), tsFiltro);
    deDataIni->setTwoDigitYear(true);
    deDataFim->setTwoDigitYear(true);
    BtPesqFluxo = new ui::Button(QStringLiteral("BtPesqFluxo"), QStringLiteral(" Pesquisar"), tsFiltro);
    auto* lf = new QGridLayout(tsFiltro);
    lf->addWidget(new QLabel(QStringLiteral("Arquivo"), tsFiltro), 0, 0);
    lf->addWidget(edCaminhoArquivo, 0, 1, 1, 6);
    lf->addWidget(new QLabel(QStringLiteral("Banco"), tsFiltro), 1, 0);
    lf->addWidget(dblcBanco, 1, 1);
    lf->addWidget(bbPesqBanco, 1, 2);
    lf->addWidget(new QLabel(QStringLiteral("De"), tsFiltro), 1, 3);
    lf->addWidget(deDataIni, 1, 4);
    lf->addWidget(new QLabel(QStringLiteral("Até"), tsFiltro), 1, 5);
    lf->addWidget(deDataFim, 1, 6);
    lf->addWidget(BtPesqFluxo, 1, 7);
    lf->setColumnStretch(1, 1);

    // Options tab.
    cbHistorico = new ui::ComboBox(QStringLiteral("cbHistorico"), ui::ComboStyle::DropDownList, tsOpcoes);
    cbHistorico->addItems({
        QStringLiteral("1 - Sobreescrever histórico pela descrição do extrato ao conciliar"),
        QStringLiteral("2 - Inserir histórico pela descrição do extrato ao inserir lançamento"),
        QStringLiteral("3 - Ambos (1+2)"),
        QStringLiteral("4 - Automático pela conta ao inserir lançamento"),
        QStringLiteral("5 - Sobreescrever histórico pelo histórico automático da conta do extrato ao conciliar"),
        QStringLiteral("6 - Opção 3 + Opção 4"),
    });
    cbHistorico->setItemIndex(-1);
    CkMultiplaSelecao = new ui::CheckBox(QStringLiteral("CkMultiplaSelecao"),
                                         QStringLiteral("Utilizar Modo Multipla Seleção"), tsOpcoes);
    auto* lo = new QGridLayout(tsOpcoes);
    lo->addWidget(new QLabel(QStringLiteral("Opção do Histórico"), tsOpcoes), 0, 0);
    lo->addWidget(cbHistorico, 0, 1);
    lo->addWidget(CkMultiplaSelecao, 1, 1);
    lo->setColumnStretch(1, 1);

    // The statement.
    dbgdArquivoOFX = new ui::DbGrid(QStringLiteral("dbgdArquivoOFX"), this);
    dbgdArquivoOFX->setDataSource(&dsArquivo);
    dbgdArquivoOFX->setReadOnly(true);
    dbgdArquivoOFX->setMultiSelect(true);
    dbgdArquivoOFX->addColumn(QStringLiteral("Data")).setWidth(70);
    dbgdArquivoOFX->addColumn(QStringLiteral("descricao")).setWidth(260);
    dbgdArquivoOFX->column(1).setTitle(QStringLiteral("Descrição"));
    dbgdArquivoOFX->addColumn(QStringLiteral("Valor")).setWidth(80);
    dbgdArquivoOFX->addColumn(QStringLiteral("CredDeb")).setWidth(95);
    dbgdArquivoOFX->column(3).setTitle(QStringLiteral("Tipo do Lançamento"));
    stbInfoExtrato = new ui::StatusBar(QStringLiteral("stbInfoExtrato"), this);
    pmArquivo = new ui::PopupMenu(QStringLiteral("pmArquivo"), this);
    MiSelecionarTodos = pmArquivo->addItem(QStringLiteral("MiSelecionarTodos"), QStringLiteral("Selecionar Todos"),
                                           [this] { AlternarSelecaoExtrato(); });
    MmiLancamentoAutomatica = pmArquivo->addItem(QStringLiteral("MmiLancamentoAutomatica"),
                                                 QStringLiteral("Lançamento Automático Pela Conta do Fluxo"),
                                                 [this] { acoes.LancamentoAutomatico(); });
    pmArquivo->attachTo(dbgdArquivoOFX);

    // The cash movements.
    dbgdCXMovimentoConciliacao = new ui::DbGrid(QStringLiteral("dbgdCXMovimentoConciliacao"), this);
    dbgdCXMovimentoConciliacao->setDataSource(&dsCXMov);
    dbgdCXMovimentoConciliacao->setReadOnly(true);
    dbgdCXMovimentoConciliacao->setMultiSelect(true);
    for (const auto& c : ColunasMovimento) {
        auto& col = dbgdCXMovimentoConciliacao->addColumn(QString::fromLatin1(c.campo));
        col.setWidth(c.largura);
        if (*c.titulo)
            col.setTitle(QString::fromUtf8(c.titulo));
    }
    stbInfo = new ui::StatusBar(QStringLiteral("stbInfo"), this);
    for (ui::StatusBar* barra : {stbInfoExtrato, stbInfo})
        for (int i = 0; i < 4; ++i)
            barra->addPanel(220);

    bbConciliar = new ui::Button(QStringLiteral("bbConciliar"), QStringLiteral("&Conciliar"), this);
    bbDesfazer = new ui::Button(QStringLiteral("bbDesfazer"), QStringLiteral("&Desfazer"), this);
    bbInserirNovoLancamento =
        new ui::Button(QStringLiteral("bbInserirNovoLancamento"), QStringLiteral("&Inserir Lançamento"), this);
    bbSair = new ui::Button(QStringLiteral("bbSair"), QStringLiteral("S&air"), this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    for (ui::Button* b : {bbConciliar, bbDesfazer, bbInserirNovoLancamento, bbSair})
        botoes->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pcFiltro);
    layout->addWidget(grupo(QStringLiteral(" Conteúdo do Extrato "), dbgdArquivoOFX, stbInfoExtrato, this), 1);
    layout->addWidget(grupo(QStringLiteral(" Lançamentos do Caixa "), dbgdCXMovimentoConciliacao, stbInfo, this), 1);
    layout->addLayout(botoes);
    pcFiltro->setMaximumHeight(pcFiltro->sizeHint().height());

    edCaminhoArquivo->OnChange = [this] { CarregarArquivo(); };
    BtPesqFluxo->OnClick = [this] { Pesquisar(); };
    bbSair->OnClick = [this] { Close(); };
    bbConciliar->OnClick = [this] { acoes.Conciliar(); };
    bbDesfazer->OnClick = [this] { acoes.Desfazer(); };
    bbInserirNovoLancamento->OnClick = [this] { acoes.InserirLancamentos(); };
    bbPesqBanco->OnClick = [this] {
        QString codigo, unused2, unused3;
        if (ug::SelecionaPesquisaGeral(23, codigo, unused2, unused3, QStringLiteral("codigo_banco")))
            DefinirBanco(codigo);
    };
    dbgdArquivoOFX->OnDblClick = [this] { FiltrarCandidatos(); };
    pmArquivo->OnPopup = [this] {
        const bool marcada = dbgdArquivoOFX->isRowSelected(dbgdArquivoOFX->currentRow());
        MiSelecionarTodos->setText(marcada ? QStringLiteral("Deselecionar todos") : QStringLiteral("Selecionar todos"));
    };
    dbgdArquivoOFX->OnCellStyle = [this](int, int coluna, bool, ui::CellStyle& estilo) {
        if (cdsArquivo.fieldByName(QStringLiteral("Conciliado")).asBoolean()) {
            estilo.background = CorConciliado;
            estilo.text = Qt::black;
        }
        if (dbgdArquivoOFX->column(coluna).fieldName() == u"Valor")
            estilo.text = cdsArquivo.fieldByName(QStringLiteral("CredDeb")).asString() == u"D" ? Qt::red : Qt::blue;
    };
    dbgdCXMovimentoConciliacao->OnCellStyle = [this](int, int coluna, bool, ui::CellStyle& estilo) {
        const QString campo = dbgdCXMovimentoConciliacao->column(coluna).fieldName();
        if (campo == u"VALOR_ENTRADA")
            estilo.text = Qt::blue;
        else if (campo == u"VALOR_SAIDA")
            estilo.text = Qt::red;
        if (ug::dmGlobal->quCXMov.fieldByName(QStringLiteral("XMCONCILIADO")).asString() == u"S") {
            estilo.background = CorConciliado;
            estilo.text = Qt::black;
        }
    };
    dbgdCXMovimentoConciliacao->OnTitleClick = [this](int coluna) {
        ug::OrdenarPorColuna(*dbgdCXMovimentoConciliacao, coluna);
    };

    OnCreate = [this] { ug::CarregarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo); };
    OnShow = [this] {
        pcFiltro->setActivePage(tsFiltro);
        ug::dmGlobal->quBanco.close();
        ug::dmGlobal->quBanco.open();
        edCaminhoArquivo->setFocus();
        ug::SalvarConfiguracaoDBGrid(*dbgdCXMovimentoConciliacao, true);
    };
    OnClose = [this](ui::CloseAction&) {
        cdsArquivo.emptyDataSet();
        ug::dmGlobal->quCXMov.close();
        ug::SalvarConfiguracaoJanela(*this);
        ug::SalvarConfiguracaoDBGrid(*dbgdCXMovimentoConciliacao, false);
    };
}

TfmCtbConciliacaoBancaria::~TfmCtbConciliacaoBancaria()
{
    dbgdArquivoOFX->setDataSource(nullptr);
    dbgdCXMovimentoConciliacao->setDataSource(nullptr);
    dblcBanco->setDataSource(nullptr);
    dblcBanco->setListSource(nullptr);
}

void TfmCtbConciliacaoBancaria::CriarCampos()
{
    using db::FieldType;
    cdsArquivo.addField(QStringLiteral("Data"), FieldType::Date);
    cdsArquivo.addField(QStringLiteral("descricao"), FieldType::String, 100);
    // Amounts are exact; the statement gives them to the cent.
    auto& valor = cdsArquivo.addField(QStringLiteral("Valor"), FieldType::Numeric, 18, 2);
    valor.setDisplayFormat(FormatoTotal);
    auto& conciliado = cdsArquivo.addField(QStringLiteral("Conciliado"), FieldType::Boolean);
    conciliado.onGetText = [](db::Field& f, QString& texto, bool) {
        texto = f.asBoolean() ? QStringLiteral("Sim") : QStringLiteral("Não");
    };
    cdsArquivo.addField(QStringLiteral("Documento"), FieldType::String, 20);
    cdsArquivo.addField(QStringLiteral("Tipo"), FieldType::String, 20);
    cdsArquivo.addField(QStringLiteral("FTID"), FieldType::String, 100);
    cdsArquivo.addField(QStringLiteral("RefNum"), FieldType::String, 100);
    cdsArquivo.addField(QStringLiteral("CredDeb"), FieldType::String, 1);
    cdsArquivo.addField(QStringLiteral("CheckNum"), FieldType::String, 100);
    cdsArquivo.addField(QStringLiteral("Modificado"), FieldType::Boolean);
    cdsArquivo.createDataSet();

    cdsFiltro.addField(QStringLiteral("CODIGO_BANCO"), FieldType::String, 3);
    cdsFiltro.createDataSet();
    cdsFiltro.append();
    cdsFiltro.post();
}

QString TfmCtbConciliacaoBancaria::Banco() const
{
    return cdsFiltro.fieldByName(QStringLiteral("CODIGO_BANCO")).asString().trimmed();
}

void TfmCtbConciliacaoBancaria::DefinirBanco(const QString& codigo)
{
    if (!cdsFiltro.isEditing())
        cdsFiltro.edit();
    cdsFiltro.fieldByName(QStringLiteral("CODIGO_BANCO")).setAsString(codigo);
    cdsFiltro.post();
}

void TfmCtbConciliacaoBancaria::MostrarTotais(ui::StatusBar& barra, int linhas, Currency saidas, Currency entradas)
{
    barra.setPanelText(0, QStringLiteral("Total de Lançamentos: ") + QString::number(linhas));
    barra.setPanelText(1, QStringLiteral("Total de Saídas: R$ ") + ptbr::formatNumber(saidas, FormatoTotal));
    barra.setPanelText(2, QStringLiteral("Total de Entradas: R$ ") + ptbr::formatNumber(entradas, FormatoTotal));
    barra.setPanelText(3, QStringLiteral("Saldo: R$ ") + ptbr::formatNumber(entradas - saidas, FormatoTotal));
}

void TfmCtbConciliacaoBancaria::CarregarArquivo()
{
    const QString nome = edCaminhoArquivo->fileName();
    if (!QFileInfo(nome).isFile())
        ug::MostraAviso(QStringLiteral("Arquivo ") + nome + QStringLiteral(" não encontrado."), true);
    cdsArquivo.emptyDataSet();
    MostrarTotais(*stbInfoExtrato, 0, {}, {});

    ProgressoExtrato progresso(nome);
    ug::TOFXReader leitor;
    ug::TListaTransacaoBancaria transacoes;
    try {
        // Cancelled: nothing is loaded.
        if (!leitor.ParseOFXFile(nome, [&](int lidas, int total) { return progresso.lendo(lidas, total); }))
            return;
        leitor.PegaTransacoesBancarias(transacoes);
    } catch (const ug::ExtratoNaoBancario& e) {
        progresso.ocultar();
        ug::MostraAviso(QString::fromUtf8(e.what()), true);
    } catch (const std::exception& e) {
        progresso.ocultar();
        ug::MostraAviso(QStringLiteral("Erro ao converter transações Bancárias do Arquivo.\r") + QString::fromUtf8(e.what()),
                        true);
    }
    const int semData = leitor.TransacoesSemData();
    if (transacoes.isEmpty()) {
        progresso.ocultar();
        ug::MostraAviso(QStringLiteral("Não foram encontradas transações Bancárias no Arquivo.")
                            + (semData ? QStringLiteral("\r") + textoSemData(semData) : QString()),
                        true);
    }

    Currency entradas, saidas;
    progresso.carregando(int(transacoes.size()));
    bool cancelado = false;
    cdsArquivo.disableControls();
    try {
        int linhas = 0;
        for (const auto& t : transacoes) {
            try {
                cdsArquivo.append();
                cdsArquivo.fieldByName(QStringLiteral("Data")).setValue(t.Data);
                cdsArquivo.fieldByName(QStringLiteral("descricao")).setAsString(t.Memo);
                cdsArquivo.fieldByName(QStringLiteral("Valor")).setAsCurrency(t.Valor);
                cdsArquivo.fieldByName(QStringLiteral("Conciliado")).setValue(false);
                cdsArquivo.fieldByName(QStringLiteral("Documento")).clear();
                cdsArquivo.fieldByName(QStringLiteral("Tipo")).setAsString(t.Tipo);
                cdsArquivo.fieldByName(QStringLiteral("FTID")).setAsString(t.FITID);
                cdsArquivo.fieldByName(QStringLiteral("CredDeb"))
                    .setAsString(t.Natureza == 1 ? QStringLiteral("D") : QStringLiteral("C"));
                cdsArquivo.fieldByName(QStringLiteral("CheckNum")).setAsString(t.NumeroCheque);
                cdsArquivo.fieldByName(QStringLiteral("Modificado")).setValue(false);
                cdsArquivo.post();
                (t.Natureza == 1 ? saidas : entradas) += t.Valor;
            } catch (const std::exception& e) {
                if (cdsArquivo.state() != db::DataSetState::Browse)
                    cdsArquivo.cancel();
                ug::MostraAviso(
                    QStringLiteral("Erro ao carregar transações Bancárias do Arquivo.\r") + QString::fromUtf8(e.what()),
                    false);
            }
            if (!progresso.carregadas(++linhas)) {
                cancelado = true;
                break;
            }
        }
        if (cancelado)
            cdsArquivo.emptyDataSet();
    } catch (...) {
        cdsArquivo.enableControls();
        throw;
    }
    cdsArquivo.enableControls();
    progresso.ocultar();
    if (cancelado)
        return;
    cdsArquivo.first();
    MostrarTotais(*stbInfoExtrato, cdsArquivo.recordCount(), saidas, entradas);
    if (semData)
        ug::MostraAviso(textoSemData(semData), false);
    Pesquisar();
}

QString TfmCtbConciliacaoBancaria::ContaDoBanco() const
{
    return ug::CarregaDado(QStringLiteral("CONTA"), QStringLiteral("ACXC9001"), QStringLiteral("where BCCODIGO = :pBanco"),
                           {{QStringLiteral("pBanco"), Banco()}});
}

void TfmCtbConciliacaoBancaria::CarregarMovimentos(const QString& conta, const QString& condicao,
                                                   const db::Params& valores)
{
    ug::Filtro extra = ug::SQLFiltroFilial(QStringLiteral("ACXM9201"), QStringLiteral("Cx"));
    extra.sql += condicao;
    extra.params.insert(extra.params.end(), valores.begin(), valores.end());
    ug::CarregaCXMov(conta, 0, deDataIni->date().value_or(QDate()), deDataFim->date().value_or(QDate()), false, 0, 0,
                     QString(), QString(), QString(), extra);
}

void TfmCtbConciliacaoBancaria::Pesquisar()
{
    if (Banco().isEmpty())
        ug::MostraAviso(QStringLiteral("O banco deve ser preenchido."), true);
    if (cdsArquivo.recordCount() == 0)
        return;
    if (!deDataIni->hasDate())
        ug::MostraAviso(QStringLiteral("Data inicial deve ser preenchida."), true);
    if (!deDataFim->hasDate())
        ug::MostraAviso(QStringLiteral("Data final deve ser preenchida."), true);

    ui::WaitCursor espera;
    CarregarMovimentos(ContaDoBanco(), QString(), {});
    db::Query& q = ug::dmGlobal->quCXMov;
    Currency entradas, saidas;
    int linhas = 0;
    q.disableControls();
    try {
        for (q.first(); !q.eof(); q.next()) {
            entradas += q.fieldByName(QStringLiteral("VALOR_ENTRADA")).asCurrency();
            saidas += q.fieldByName(QStringLiteral("VALOR_SAIDA")).asCurrency();
            ++linhas;
        }
        q.first();
    } catch (...) {
        q.enableControls();
        throw;
    }
    q.enableControls();
    MostrarTotais(*stbInfo, linhas, saidas, entradas);
}

void TfmCtbConciliacaoBancaria::FiltrarCandidatos()
{
    if (cdsArquivo.recordCount() == 0)
        return;
    const Currency valor = cdsArquivo.fieldByName(QStringLiteral("Valor")).asCurrency();
    const QString coluna = cdsArquivo.fieldByName(QStringLiteral("CredDeb")).asString() == u"D"
                               ? QStringLiteral("VALOR_SAIDA")
                               : QStringLiteral("VALOR_ENTRADA");
    // Bound as exact decimals, so both bounds hold to the cent.
    const Currency centavo = Currency::fromRaw(Currency::One / 100);
    ui::WaitCursor espera;
    CarregarMovimentos(ContaDoBanco(), QStringLiteral(" and Cx.%1 between :pValorMin and :pValorMax").arg(coluna),
                       {{QStringLiteral("pValorMin"), valor - centavo}, {QStringLiteral("pValorMax"), valor + centavo}});
}

std::vector<db::Bookmark> TfmCtbConciliacaoBancaria::LinhasSelecionadas() const
{
    return dbgdArquivoOFX->selectedRows();
}

std::vector<db::Bookmark> TfmCtbConciliacaoBancaria::MovimentosSelecionados() const
{
    return dbgdCXMovimentoConciliacao->selectedRows();
}

bool TfmCtbConciliacaoBancaria::MultiplaSelecao() const { return CkMultiplaSelecao->isChecked(); }

QString TfmCtbConciliacaoBancaria::TextoHistorico() const { return cbHistorico->text(); }

std::vector<ui::Button*> TfmCtbConciliacaoBancaria::BotoesDeEscrita() const
{
    return {bbConciliar, bbDesfazer, bbInserirNovoLancamento, bbSair};
}

void TfmCtbConciliacaoBancaria::AlternarSelecaoExtrato()
{
    if (MiSelecionarTodos->text() == u"Deselecionar todos")
        dbgdArquivoOFX->clearRowSelection();
    else
        dbgdArquivoOFX->selectAllRows();
}

}  // namespace ctb::ledger
