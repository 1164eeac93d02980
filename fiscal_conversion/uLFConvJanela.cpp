#include "uLFConvJanela.h"

#include "uLFConvLivro.h"
#include "uLFLinhasDaNota.h"

#include "uGradeLinhasLivro.h"

#include "Abort.h"
#include "Controls.h"
#include "DbGrid.h"
#include "Field.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "uBloqueio.h"
#include "uCancelamento.h"
#include "uDataCtb.h"
#include "uJanela.h"
#include "uLFMov.h"
#include "uLog.h"
#include "uMemoria.h"
#include "uMensagens.h"
#include "uPesquisaCtb.h"
#include "uPesquisaGeral.h"
#include "uRegistro.h"
#include "uRegistroJanelas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace ctb::fiscal_conversion {

ui::FormVar<TfmLFConversao> fmLFConversao;

namespace {

const QString MarcaConverter = QStringLiteral("[TfmLFConversao.bbConverterClick]");
const QString TextoConvertendo = QStringLiteral("Convertendo documentos...");
const QString TituloValidacao = QStringLiteral("Validação dos Campos Obrigatórios na Conversão");

ui::DateEdit* campoData(const char* nome, QWidget* pai, bool anoCurto)
{
    auto* e = new ui::DateEdit(QLatin1String(nome), pai);
    e->setTwoDigitYear(anoCurto);
    return e;
}

ui::CheckBox* opcao(const char* nome, const char* legenda, QWidget* pai)
{
    return new ui::CheckBox(QLatin1String(nome), QString::fromUtf8(legenda), pai);
}

// A label above its control, in a grid cell.
void rotulado(QGridLayout* grade, int coluna, const QString& rotulo, QWidget* controle, QWidget* pai)
{
    grade->addWidget(new QLabel(rotulo, pai), 0, coluna);
    grade->addWidget(controle, 1, coluna);
}


// Step 6 to step 13 of a run: screen updates of the selection and of the book-line
// dataset stopped, the book-line rules that the converters write around detached
// and the book-line dataset open; whatever ends the run puts it all back and
// closes that dataset, dropping a line nobody posted.
class PassagemConversao {
public:
    explicit PassagemConversao(db::Query& movimento)
        : m_lfMov(ug::dmGlobal->quLFMov),
          m_movimentoParado(movimento),
          m_lfMovParado(m_lfMov),
          m_operacao(m_lfMov.fieldByName(QStringLiteral("OPERACAO")).onChange),
          m_antesGravar(m_lfMov.beforePost),
          m_depoisGravar(m_lfMov.afterPost),
          m_calculados(m_lfMov.onCalcFields),
          // The ISS base's rule is held where the typed base arrives.
          m_baseISS(frame::dmCtb->quLFMovISS.fieldByName(QStringLiteral("BASE_CALCULO")).onSetText)
    {
        m_lfMov.open();
    }
    // The members then resume screen updates and reattach the rules.
    ~PassagemConversao()
    {
        ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar"));
        try {
            if (m_lfMov.isEditing())
                m_lfMov.cancel();
            m_lfMov.close();
        } catch (...) {
            // the run's own failure is the one to report
        }
    }
    PassagemConversao(const PassagemConversao&) = delete;
    PassagemConversao& operator=(const PassagemConversao&) = delete;

private:
    ui::WaitCursor m_espera;
    db::Query& m_lfMov;
    db::ControlsDisabled m_movimentoParado, m_lfMovParado;
    db::DetachedHandler<db::Field::Event> m_operacao;
    db::DetachedHandler<db::DataSet::Event> m_antesGravar, m_depoisGravar, m_calculados;
    db::DetachedHandler<db::Field::SetTextEvent> m_baseISS;
};

}  // namespace

TfmLFConversao::TfmLFConversao()
    : Form(QStringLiteral("fmLFConversao")),
      quMovimento(ug::dmGlobal->Database1, QStringLiteral("quMovimento")),
      quLFiscal(ug::dmGlobal->Database1, QStringLiteral("quLFiscal")),
      dsMovimento(&quMovimento),
      dsLFiscal(&quLFiscal),
      quConhecimentos(ug::dmGlobal->Database1, QStringLiteral("quConhecimentos")),
      dsConhecimentos(&quConhecimentos),
      conversor(ConversorDaJanela())
{
    setCaption(frame::TituloJanela(QStringLiteral("fmLFConversao")));
    setFormStyle(ui::FormStyle::StayOnTop);
    setKeyPreview(true);
    setDefaultCloseAction(ui::CloseAction::Free);

    // ---- selection
    mdDataInicial = campoData("mdDataInicial", this, true);
    mdDataFinal = campoData("mdDataFinal", this, true);
    edFilial = new ui::Edit(QStringLiteral("edFilial"), this);
    edFilial->setMaxLength(2);
    edDocumento = new ui::Edit(QStringLiteral("edDocumento"), this);
    edDocumento->setMaxLength(6);
    mdDataDocIni = campoData("mdDataDocIni", this, false);
    mdDataDocFim = campoData("mdDataDocFim", this, false);
    rgMovimento = new ui::RadioGroup(QStringLiteral("rgMovimento"), QStringLiteral("Movimento"), this);
    rgMovimento->setItems({QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Cupom"),
                           QStringLiteral("Todos")});
    rgMovimento->setColumns(4);
    rgMovimento->setItemIndex(int(Movimento::Todos));
    ckDocNaoConvertidos = opcao("ckDocNaoConvertidos", "Somente Documentos Não Convertidos", this);
    lbMensSeries = new ui::Label(QStringLiteral("lbMensSeries"),
                                 QStringLiteral("Série \"Acerto\" e \"Balanço\" não são convertidas para o Livro Fiscal."),
                                 this);
    auto* selecao = new QGridLayout;
    rotulado(selecao, 0, QStringLiteral("Data Inicial"), mdDataInicial, this);
    rotulado(selecao, 1, QStringLiteral("Data Final"), mdDataFinal, this);
    rotulado(selecao, 2, QStringLiteral("Filial"), edFilial, this);
    rotulado(selecao, 3, QStringLiteral("Documento"), edDocumento, this);
    rotulado(selecao, 4, QStringLiteral("Data Saída"), mdDataDocIni, this);
    rotulado(selecao, 5, QStringLiteral("Até"), mdDataDocFim, this);
    auto* topo = new QHBoxLayout;
    topo->addLayout(selecao);
    topo->addWidget(rgMovimento);
    auto* avisos = new QHBoxLayout;
    avisos->addWidget(ckDocNaoConvertidos);
    avisos->addStretch();
    avisos->addWidget(lbMensSeries);

    // ---- tabs
    pcConversao = new ui::PageControl(QStringLiteral("pcConversao"), this);
    tsMovimento = pcConversao->addPage(QStringLiteral("tsMovimento"), QStringLiteral("Faturamento"));
    dbgdMovimento = new ui::DbGrid(QStringLiteral("dbgdMovimento"), tsMovimento);
    dbgdMovimento->setReadOnly(true);
    dbgdMovimento->setRowSelect(true);
    for (auto [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"DOCUMENTO", "Documento"},
             {"COD_CLI", "Cliente"},
             {"SERIE_DOC", "Série"},
             {"OPERACAO_DOC", "Operação"},
             {"LOCAL_DOC", "Local"},
             {"DATA", "Data"},
             {"TOTAL_DOC", "Total NF"},
             {"ENTRADA_SAIDA", "Tipo Mov."},
             {"TOTAL_PRODUTOS", "Valor Produtos"},
             {"MEVALORSERVICO", "Valor Serviços"},
             {"COD_NATUREZA", "CFOP"}})
        dbgdMovimento->addColumn(QLatin1String(campo)).setTitle(QString::fromUtf8(titulo));
    dbgdMovimento->setDataSource(&dsMovimento);
    quMovimento.afterOpen = [this](db::DataSet&) {
        for (const char* campo : {"TOTAL_DOC", "TOTAL_PRODUTOS", "MEVALORSERVICO"})
            if (db::Field* f = quMovimento.findField(QLatin1String(campo)))
                f->setDisplayFormat(QStringLiteral("#,##0.00"));
    };
    (new QVBoxLayout(tsMovimento))->addWidget(dbgdMovimento);

    tsConhecimento = pcConversao->addPage(QStringLiteral("tsConhecimento"), QStringLiteral("Conhecimentos de Frete"));
    dbgdConhecimentos = new ui::DbGrid(QStringLiteral("dbgdConhecimentos"), tsConhecimento);
    dbgdConhecimentos->setReadOnly(true);
    dbgdConhecimentos->setRowSelect(true);
    for (auto [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"TCNUMERO", "Conhecimento"},
             {"CLEXPEDIDOR", "Código Remetente"},
             {"CLCODIGODESTINATARIO", "Código Destinatário"},
             {"FOCODIGOTRANSPORTADORA", "Código Transportadora"},
             {"TCPLACA", "Placa"},
             {"TCDATARECEBIMENTO", "Data Emissão"},
             {"TCFILIAL", "Filial"},
             {"TCVPRESTVTPREST", "Valor Frete"},
             {"TCVPRESTVREC", "Valor Documento"}})
        dbgdConhecimentos->addColumn(QLatin1String(campo)).setTitle(QString::fromUtf8(titulo));
    // Each column as wide as its title, which the grid never cuts (the amounts fit
    // under theirs, kept on one line); the codes' and the date's titles on two
    // lines: the nine fit the window at its opening width, in the order given.
    for (int i = 0; i < dbgdConhecimentos->columnCount(); ++i) {
        dbgdConhecimentos->column(i).setWidth(1);
        dbgdConhecimentos->column(i).setTitleOnTwoLines(i < 7);
    }
    dbgdConhecimentos->setDataSource(&dsConhecimentos);
    quConhecimentos.afterOpen = [this](db::DataSet&) {
        for (const char* campo : {"TCVPRESTVTPREST", "TCVPRESTVREC"})
            if (db::Field* f = quConhecimentos.findField(QLatin1String(campo)))
                f->setDisplayFormat(QStringLiteral("#,##0.00"));
    };
    (new QVBoxLayout(tsConhecimento))->addWidget(dbgdConhecimentos);

    tsFiscal = pcConversao->addPage(QStringLiteral("tsFiscal"), QStringLiteral("Livro Fiscal"));
    dbgdLFiscal = new ui::DbGrid(QStringLiteral("dbgdLFiscal"), tsFiscal);
    fiscal_books::ColunasLinhasLivro(*dbgdLFiscal);
    dbgdLFiscal->setDataSource(&dsLFiscal);
    (new QVBoxLayout(tsFiscal))->addWidget(dbgdLFiscal);
    quLFiscal.afterOpen = [this](db::DataSet&) {
        for (auto [campo, formato] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"DATA_MOV_ENT", "dd/mm/yyyy"}, {"VALOR_CONTABIL", "#,##0.00"}, {"ALIQ_ICMS", "0.00"},
                 {"ALIQ_IPI", "0.00"}})
            if (db::Field* f = quLFiscal.findField(QLatin1String(campo)))
                f->setDisplayFormat(QLatin1String(formato));
    };

    tsOutros = pcConversao->addPage(QStringLiteral("tsOutros"), QStringLiteral("Outras Opções"));
    edFiltroSerie = new ui::Edit(QStringLiteral("edFiltroSerie"), tsOutros);
    edFiltroSerie->setMaxLength(50);
    edFiltroSerie->setToolTip(QStringLiteral("Entre aspas simples e separado por vírgula, exemplo  '01','1'"));
    ckFreteContabil = opcao("ckFreteContabil", "Descontar Frete do Valor Contábil", tsOutros);
    ckValidaOperacaoConta = opcao("ckValidaOperacaoConta", "Validar CFOP e Conta Contábil", tsOutros);
    ckSomarDescontoValor = opcao("ckSomarDescontoValor", "Somar Desconto no Valor Contábil", tsOutros);
    ckTratarSTForaEstado = opcao("ckTratarSTForaEstado", "Tratar Substituição p/ Fora Estado", tsOutros);
    ckAgrupaCFOP = opcao("ckAgrupaCFOP", "Agrupar por CFOP (Por Item)", tsOutros);
    ckRateioOutrasDesp = opcao("ckRateioOutrasDesp", "Rateio Outras Desp. Valor Contábil", tsOutros);
    ckCodigoUnicoFiscal = opcao("ckCodigoUnicoFiscal", "Código fiscal único por Operação", tsOutros);
    ckDataMvtoEmissao = opcao("ckDataMvtoEmissao", "Data Mvto. igual Data Emissão", tsOutros);
    ckDataEmissaoMvto = opcao("ckDataEmissaoMvto", "Data Emissão igual Data Mvto.", tsOutros);
    // The two labels' captions are their state: clicking one turns exclusion into inclusion and back.
    Label9 = new ui::Label(QStringLiteral("Label9"), LegendaOperacoes(false), tsOutros);
    Label9->setLink(true);
    edExcetoOp = new ui::Edit(QStringLiteral("edExcetoOp"), tsOutros);
    // A list of quoted codes, as long as the series list: two characters let no
    // typed list pass the list check.
    edExcetoOp->setMaxLength(edFiltroSerie->maxLength());
    btPesqLFConversao = new ui::Button(QStringLiteral("btPesqLFConversao"), QStringLiteral("..."), tsOutros);
    btPesqLFConversao->setFixedWidth(28);
    Label10 = new ui::Label(QStringLiteral("Label10"), LegendaCFOPs(false), tsOutros);
    Label10->setLink(true);
    edFiltroCFOP = new ui::Edit(QStringLiteral("edFiltroCFOP"), tsOutros);
    Label11 = new ui::Label(QStringLiteral("Label11"), QStringLiteral("Enquadramento ICMS Outros ST"), tsOutros);
    cbICMSOutros = new ui::ComboBox(QStringLiteral("cbICMSOutros"), ui::ComboStyle::DropDownList, tsOutros);
    cbICMSOutros->addItem(QStringLiteral("0 - Base ICMS + Valor IPI + Valor ST"));
    cbICMSOutros->setItemIndex(-1);
    ckNaoValidaSPED = opcao("ckNaoValidaSPED", "NÃO Efetuar as Validações SPED", tsOutros);
    CkNaoArredondaValorABNT = opcao("CkNaoArredondaValorABNT", "Não Arrendondar Pelas Regras ABNT", tsOutros);

    auto* outros = new QGridLayout(tsOutros);
    outros->addWidget(new QLabel(LegendaSeries(), tsOutros), 0, 0);
    outros->addWidget(edFiltroSerie, 0, 1, 1, 2);
    int linha = 1;
    for (ui::CheckBox* c : {ckFreteContabil, ckValidaOperacaoConta, ckSomarDescontoValor, ckTratarSTForaEstado,
                            ckAgrupaCFOP, ckRateioOutrasDesp, ckCodigoUnicoFiscal, ckDataMvtoEmissao,
                            ckDataEmissaoMvto})
        outros->addWidget(c, linha++, 0, 1, 3);
    outros->addWidget(Label9, linha, 0);
    outros->addWidget(edExcetoOp, linha, 1);
    outros->addWidget(btPesqLFConversao, linha++, 2);
    outros->addWidget(Label10, linha, 0);
    outros->addWidget(edFiltroCFOP, linha++, 1, 1, 2);
    outros->addWidget(Label11, linha, 0);
    outros->addWidget(cbICMSOutros, linha++, 1, 1, 2);
    outros->addWidget(ckNaoValidaSPED, linha++, 0, 1, 3);
    outros->addWidget(CkNaoArredondaValorABNT, linha++, 0, 1, 3);
    outros->setRowStretch(linha, 1);
    outros->setColumnStretch(1, 1);

    // ---- foot
    prProgesso = new QProgressBar(this);
    prProgesso->setObjectName(QStringLiteral("prProgesso"));
    prProgesso->setValue(0);
    bbPesquisar = new ui::Button(QStringLiteral("bbPesquisar"), QStringLiteral("&Pesquisar"), this);
    bbPesquisar->setDefault(true);
    bbConverter = new ui::Button(QStringLiteral("bbConverter"), QStringLiteral("Converter"), this);
    bbSair = new ui::Button(QStringLiteral("bbSair"), QStringLiteral("&Sair"), this);
    stInfo = new ui::StatusBar(QStringLiteral("stInfo"), this);
    stInfo->addPanel(250);
    stInfo->addPanel(-1, QStringLiteral("F5 - Visualizar Opções"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(prProgesso, 1);
    for (ui::Button* b : {bbPesquisar, bbConverter, bbSair})
        botoes->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addLayout(avisos);
    layout->addWidget(pcConversao, 1);
    layout->addLayout(botoes);
    layout->addWidget(stInfo);
    resize(900, 520);

    frame::RastrearAbertura(quMovimento, QStringLiteral("[quMovimentoOpen]"));
    frame::RastrearAbertura(quLFiscal, QStringLiteral("[quLFiscalOpen]"));

    bbPesquisar->OnClick = [this] { Pesquisar(); };
    bbConverter->OnClick = [this] { Converter(); };
    bbSair->OnClick = [this] { Close(); };
    btPesqLFConversao->OnClick = [this] { PesquisarOperacao(); };
    Label9->OnClick = [this] { Label9->setText(LegendaOperacoes(Label9->text() != LegendaOperacoes(true))); };
    Label10->OnClick = [this] { Label10->setText(LegendaCFOPs(Label10->text() != LegendaCFOPs(true))); };
    pcConversao->OnChange = [this] {
        if (pcConversao->currentWidget() == tsFiscal)
            PesquisarMovimentoFiscal();
    };
    dbgdLFiscal->OnDblClick = [this] { ExcluirMovimentoFiscal(); };
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_F5) {
            key = 0;
            pcConversao->setTabVisible(tsOutros, true);
        }
    };
    OnCreate = [this] {
        pcConversao->setActivePage(tsMovimento);
        ug::CarregarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
    };
    OnShow = [this] {
        edFilial->setText(ug::dmGlobal->sFilial);
        pcConversao->setTabVisible(tsOutros, ug::dmGlobal->ModoLFOperacaoItem() != u"O");
        rgMovimento->setItemIndex(int(Movimento::Todos));
        pcConversao->setTabVisible(tsConhecimento, ug::dmGlobal->ConverterCTe());
    };
    OnClose = [this](ui::CloseAction& action) {
        ug::SalvarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
        quMovimento.close();
        quLFiscal.close();
        quConhecimentos.close();
        action = ui::CloseAction::Free;
    };
}

TfmLFConversao::~TfmLFConversao() = default;

FiltroConversao TfmLFConversao::Filtro() const
{
    FiltroConversao f;
    f.DataInicial = mdDataInicial->storedText();
    f.DataFinal = mdDataFinal->storedText();
    f.Tipo = Movimento(rgMovimento->itemIndex());
    f.Filial = edFilial->text();
    f.Documento = edDocumento->text();
    f.DataDocIni = mdDataDocIni->storedText();
    f.DataDocFim = mdDataDocFim->storedText();
    f.Operacoes = edExcetoOp->text();
    f.ApenasOperacoes = Label9->text() == LegendaOperacoes(true);
    f.Series = edFiltroSerie->text();
    f.CFOPs = edFiltroCFOP->text();
    f.ApenasCFOPs = Label10->text() == LegendaCFOPs(true);
    f.DocNaoConvertidos = ckDocNaoConvertidos->isChecked();
    return f;
}

OpcoesConversao TfmLFConversao::Opcoes() const
{
    OpcoesConversao o;
    o.FreteContabil = ckFreteContabil->isChecked();
    o.ValidaOperacaoConta = ckValidaOperacaoConta->isChecked();
    o.SomarDescontoValor = ckSomarDescontoValor->isChecked();
    o.TratarSTForaEstado = ckTratarSTForaEstado->isChecked();
    o.AgrupaCFOP = ckAgrupaCFOP->isChecked();
    o.RateioOutrasDesp = ckRateioOutrasDesp->isChecked();
    o.CodigoUnicoFiscal = ckCodigoUnicoFiscal->isChecked();
    o.DataMvtoEmissao = ckDataMvtoEmissao->isChecked();
    o.DataEmissaoMvto = ckDataEmissaoMvto->isChecked();
    o.ICMSOutros = cbICMSOutros->itemIndex();
    o.NaoValidaSPED = ckNaoValidaSPED->isChecked();
    o.NaoArredondaValorABNT = CkNaoArredondaValorABNT->isChecked();
    return o;
}

namespace {
// The dates the window converts; one that does not read bounds nothing (the run refuses it first).
PeriodoConvertido PeriodoDaJanela(const FiltroConversao& f)
{
    return {ptbr::parseDate(f.DataInicial).value_or(QDate()), ptbr::parseDate(f.DataFinal).value_or(QDate())};
}

bool conhecimentosAtivos(const TfmLFConversao& w)
{
    return w.pcConversao->currentWidget() == w.tsConhecimento && ug::dmGlobal->ConverterCTe();
}
}  // namespace

void TfmLFConversao::Pesquisar()
{
    const QString marca = QStringLiteral("[TfmLFConversao.bbPesquisarClick]");
    ug::Log(marca, QStringLiteral("***INICIO"));
    int total = 0;
    if (conhecimentosAtivos(*this)) {
        ui::WaitCursor espera;
        total = PesquisarConhecimentos(mdDataInicial->storedText(), mdDataFinal->storedText(), edFilial->text(),
                                       edDocumento->text());
    } else {
        pcConversao->setActivePage(tsMovimento);
        ui::WaitCursor espera;
        total = PesquisarMovimentoNotas(quMovimento, Filtro());
    }
    stInfo->setPanelText(0, QStringLiteral("Total de Documentos: %1").arg(total));
    ug::Log(marca, QStringLiteral("***FIM"));
}

namespace {
// Under the switch "T": a period typed that holds a day locked for any module is
// refused before the first document, and a lock committed while the run goes on
// stops it before the next one.
std::optional<ug::BloqueioLancamentos> BloqueioDaConversao(const FiltroConversao& filtro)
{
    if (!ug::dmGlobal->BloqueioPeriodo())
        return std::nullopt;
    ug::BloqueioLancamentos bloqueio = BloqueioDoPeriodo(filtro);
    bloqueio.Verificar();
    return bloqueio;
}

// A document done: the window's count moves on; true when the user cancelled,
// told how many were converted (not those refused).
bool documentoConvertido(TfmLFConversao& w, int processados, int convertidos, int total)
{
    w.prProgesso->setValue(w.prProgesso->value() + 1);
    w.stInfo->setPanelText(1, QStringLiteral("Documento(s) Processado(s): %1").arg(processados));
    w.repaint();
    ug::PreparaSplashForm(0, TextoConvertendo, QStringLiteral("Incrementar"));
    if (!ug::CanceladoPeloUsuario(QStringLiteral("Documentos convertidos: %1 de %2.").arg(convertidos).arg(total)))
        return false;
    ug::CarregaLFMovimento(0, QStringLiteral("IMP"));
    return true;
}

// Converts the selection `ds` a document at a time: the lock checked before
// each, the lines typed for it giving way (`antes`) around `converter`, a
// commit-retaining after each, "&Cancelar" taken between documents (those
// converted stay converted). The lines replaced and the documents refused are
// told however the run ends; the success only when it ran through.
void ConverterDocumentos(TfmLFConversao& w, db::DataSet& ds, int total, const PeriodoConvertido& periodo,
                         const std::optional<ug::BloqueioLancamentos>& bloqueio,
                         const std::function<bool(LinhasSubstituidas&)>& antes, const std::function<void()>& converter,
                         const QString& marca)
{
    LinhasSubstituidas substituidas(periodo);
    // The documents converted: those `antes` refused are not.
    int convertidos = 0;
    ug::PreparaSplashForm(total, TextoConvertendo, QStringLiteral("Mostrar"), true);
    try {
        for (ds.first(); !ds.eof();) {
            if (bloqueio)
                bloqueio->VerificarDurante(
                    QStringLiteral("Documentos convertidos antes do bloqueio: %1 de %2.").arg(convertidos).arg(total));
            if (antes(substituidas)) {
                converter();
                substituidas.depois();
                ++convertidos;
            }
            // The document's number in the selection: the count done, also after the last one.
            const int processados = ds.recNo();
            ds.next();
            ug::dmGlobal->IBTransaction1().commitRetaining();
            if (documentoConvertido(w, processados, convertidos, total)) {
                substituidas.dizer();
                return;
            }
            ug::TrimAppMemorySize();
        }
    } catch (...) {
        substituidas.dizer();
        throw;
    }
    ug::CarregaLFMovimento(0, QStringLiteral("IMP"));
    substituidas.dizer();
    ug::MostraAviso(QStringLiteral("Operação efetuada com sucesso!"), false);
    ug::Log(marca, QStringLiteral("***FIM"));
}
}  // namespace

void TfmLFConversao::Converter()
{
    ug::Log(MarcaConverter, QStringLiteral("***INICIO"));
    const FiltroConversao filtro = Filtro();
    const OpcoesConversao opcoes = Opcoes();
    if (conhecimentosAtivos(*this)) {
        ug::Log(MarcaConverter, QStringLiteral("Vai converter CT-e"));
        ConverterConhecimentos();
        ::ctb::fiscal_conversion::PesquisarMovimentoFiscal(quLFiscal, filtro);
        return;
    }
    QStringList mensagens;
    if (!quMovimento.isActive() || quMovimento.isEmpty())
        ug::MostraAviso(QStringLiteral("Efetue Seleção."), true);
    // A question closed without an answer is a "Não".
    if (ContarConvertidos(filtro) > 0 &&
        ug::MostraPergunta(QStringLiteral("Já existem registros convertidos nesse período! Tem certeza de que deseja "
                                          "continuar?"),
                           {QStringLiteral("Não"), QStringLiteral("Sim")}, u"Não") != u"Sim")
        throw ctb::Abort();

    // A line typed elsewhere is saved under its own rules before the run takes the
    // dataset over and closes it; a refused one stops the run, still typed.
    ug::SalvarAlteracoes(ug::dmGlobal->quLFMov);
    PassagemConversao passagem(quMovimento);
    prProgesso->setValue(0);
    const int total = PesquisarMovimentoNotas(quMovimento, filtro);
    prProgesso->setMaximum(std::max(total, 1));
    stInfo->setPanelText(0, QStringLiteral("Total de Documentos: %1").arg(total));

    // After the question: a lock committed while it waited counts.
    const std::optional<ug::BloqueioLancamentos> bloqueio = BloqueioDaConversao(filtro);

    const QString modo = ug::dmGlobal->ModoLFOperacaoItem();
    bool validarSPED = false;
    if (modo == u"O") {
        ug::Log(MarcaConverter, QStringLiteral("LFOPERACAOITEM=\"O\""));
        validarSPED = !opcoes.NaoValidaSPED;
        if (validarSPED) {
            ug::Log(MarcaConverter, QStringLiteral("Vai fazer as validações do SPED"));
            ug::PreparaSplashForm(total, QStringLiteral("Verificando regras do SPED..."), QStringLiteral("Mostrar"));
            conversor->VerificarSPED(quMovimento, filtro, modo, mensagens);
        }
        if (!mensagens.join(QString()).trimmed().isEmpty())
            ug::MostraAvisoExtenso(TituloValidacao, mensagens.join(u'\n'), true, QStringLiteral("Confirmação"));
    } else {
        ug::Log(MarcaConverter, QStringLiteral("LFOPERACAOITEM<>\"O\""));
        conversor->VerificarSPED(quMovimento, filtro, modo, mensagens);
    }
    ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar"));
    ExigirModo(*conversor, modo);

    ConverterDocumentos(
        *this, quMovimento, total, PeriodoDaJanela(filtro), bloqueio,
        [this](LinhasSubstituidas& s) { return s.antes(LinhaDataSet(quMovimento)); },
        [&] {
            PrepararDocumento(quMovimento);
            ConverterDocumento(*conversor, modo, quMovimento, opcoes, mensagens, validarSPED);
        },
        MarcaConverter);
}

int TfmLFConversao::PesquisarConhecimentos(const QString& dataInicial, const QString& dataFinal,
                                           const QString& filial, const QString& numero)
{
    return ::ctb::fiscal_conversion::PesquisarConhecimentos(quConhecimentos, dataInicial, dataFinal, filial, numero);
}

void TfmLFConversao::ConverterConhecimentos()
{
    const QString marca = QStringLiteral("[TfmLFConversao.ConverterConhecimentos]");
    ug::Log(marca, QStringLiteral("***INICIO"));
    QStringList mensagens;
    if (!quConhecimentos.isActive() || quConhecimentos.isEmpty())
        ug::MostraAviso(QStringLiteral("Efetue Seleção."), true);
    const OpcoesConversao opcoes = Opcoes();
    // A line typed elsewhere is saved under its own rules before the run takes the
    // dataset over; a refused one stops the run, still typed.
    ug::SalvarAlteracoes(ug::dmGlobal->quLFMov);
    PassagemConversao passagem(quConhecimentos);
    prProgesso->setValue(0);
    quConhecimentos.last();
    const int total = quConhecimentos.recordCount();
    prProgesso->setMaximum(std::max(total, 1));
    stInfo->setPanelText(0, QStringLiteral("Total de Documentos: %1").arg(total));
    mensagens.clear();
    const std::optional<ug::BloqueioLancamentos> bloqueio = BloqueioDaConversao(Filtro());
    // The lines typed for a CT-e give way to it as an invoice's do.
    ConverterDocumentos(
        *this, quConhecimentos, total, PeriodoDaJanela(Filtro()), bloqueio,
        [this](LinhasSubstituidas& s) { return s.antes(NotaDoConhecimento(LinhaDataSet(quConhecimentos))); },
        [&] {
            conversor->ConversaoItensPorOperacaoAliquotasConhecimentos(quConhecimentos, opcoes, mensagens);
            if (!mensagens.join(QString()).trimmed().isEmpty())
                ug::MostraAviso(TituloValidacao + u'\r' + mensagens.join(u'\r'), true);
        },
        marca);
}

void TfmLFConversao::PesquisarMovimentoFiscal()
{
    ::ctb::fiscal_conversion::PesquisarMovimentoFiscal(quLFiscal, Filtro());
}

void TfmLFConversao::ExcluirMovimentoFiscal()
{
    if (!quLFiscal.isActive() || quLFiscal.isEmpty())
        return;
    const FiltroConversao filtro = Filtro();
    const QString escolha = ug::MostraPergunta(
        QStringLiteral("Deseja excluir movimento do livro fiscal: "),
        {QStringLiteral("Período"), QStringLiteral("Registro"), QStringLiteral("Corrente"), QStringLiteral("Cancelar")}, u"Cancelar");
    try {
        if (escolha == u"Período") {
            if (ug::MostraPergunta(QStringLiteral("Efetuando a exclusão do período, a emissão de livros fiscais de "
                                                  "entrada e saída poderá ser danificada. Tem certeza de que deseja "
                                                  "continuar? "),
                                   {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não") != u"Sim")
                return;
            ExcluirPeriodo(filtro);
        } else if (escolha == u"Registro") {
            ExcluirRegistro(quLFiscal);
        } else if (escolha == u"Corrente") {
            ExcluirCorrentes(quLFiscal, filtro);
        } else {
            return;
        }
    } catch (const std::exception& e) {
        if (ug::OperacaoAbortada(e)) {
            // Stopped by a lock part way through the list: the lines gone leave it. The
            // other choices stop before deleting anything, their message already said.
            if (escolha == u"Corrente")
                PesquisarMovimentoFiscal();
            throw;
        }
        // The cause stays in the trace; the user is told as the window always told.
        ug::Log(QStringLiteral("[TfmLFConversao.dbgdLFiscalDblClick]"), ug::TratarExcecao(e));
        ug::MostraAviso(QStringLiteral("Data informada inválida."), true);
    }
    PesquisarMovimentoFiscal();
    ug::MostraAviso(QStringLiteral("Operação efetuada com sucesso!"), false);
}

void TfmLFConversao::PesquisarOperacao()
{
    QString codigo, nada;
    if (!ug::SelecionaPesquisaGeral(25, codigo, nada, nada, QStringLiteral("cod_op")))
        return;
    const QString citado = u'\'' + codigo.trimmed() + u'\'';
    const QString lista =
        edExcetoOp->text().isEmpty() ? citado : edExcetoOp->text() + QStringLiteral(", ") + citado;
    // A list the lookup builds may be longer than one typed.
    edExcetoOp->setMaxLength(std::max(edExcetoOp->maxLength(), int(lista.size())));
    edExcetoOp->setText(lista);
}

ui::Form* InstanciaLFConversao() { return ui::formInstance(fmLFConversao); }

}  // namespace ctb::fiscal_conversion
