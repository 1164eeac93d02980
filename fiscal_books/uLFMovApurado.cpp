#include "uLFMovApurado.h"

#include "Abort.h"
#include "Controls.h"
#include "DbGrid.h"
#include "Field.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "uControlesJanela.h"
#include "uJanela.h"
#include "uTitulosColunasLivro.h"
#include "uLancamento.h"
#include "uMensagens.h"
#include "uPesqLFMov.h"
#include "uPesquisa.h"
#include "uRegistroJanelas.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ctb::fiscal_books {

ui::FormVar<TfmLFMovimentoApurado> fmLFMovimentoApurado;

namespace {

const QString kFormatoGrade = QStringLiteral("###,###,##0.00");
const QString kFormatoTotal = QStringLiteral("###,###,###,###,##0.00");

// The group's controls: a label and the columns shown side by side in one edit
// ("code - name"); a coded column shows its text.
struct Campo {
    const char* rotulo;
    const char* coluna;
    const char* nome = nullptr;  // a second column shown after the first
};
const Campo kCampos[] = {
    {"Movimento", "FMNFCODIGO"},         {"Emitente", "MEEMITENTE", "EMITENTE"},
    {"Documento", "MEDOCUMENTO"},        {"Modelo", "FMNFMODELO"},
    {"Série", "MESERIE"},                {"Operação", "MEOPERACAO", "DESC_OP_NF"},
    {"Filial", "MELOCAL"},               {"Espécie", "FMNFESPECIE"},
    {"Data Movimento", "FMNFDATAMOVIMENTO"}, {"Data Documento", "FMNFDATADOCUMENTO"},
    {"Tipo Movimento", "FMNFINDOPERACAO"}, {"Ind. Emitente", "FMNFINDEMITENTE"},
    {"Chave NFe", "FMNFCHAVENFE"},       {"Total Documento", "FMNFTOTALDOCUMENTO"},
    {"Apuração", "FMNFAPURACAO"},        {"Documento NFe", "MENFEDOCUMENTO"},
    {"Ind. Pagamento", "FMNFINDPAGAMENTO"}, {"Cancelado", "FMNFCANCELADO"},
};

const char* const kTitulosTotais[] = {"Reg.",      "Vlr. Contábil", "Base ICMS",   "Vlr. ICMS",
                                      "Vlr. Outros", "Vlr. Isento", "Base IPI",    "Vlr. IPI",
                                      "Vlr. Outros", "Vlr. Isento", "Base Subst.", "Vlr. Subst."};

// The eleven columns each totals bar sums, in the bar's order.
using Somas = const char* const[11];
Somas kSomasLinhas = {"VALOR_CONTABIL", "BASE_CALCULO",   "VL_ICMS",    "VL_OUTRAS",
                      "VL_ISENTO",      "BASE_CALCULO_IPI", "VALOR_IPI", "OUTRAS_IPI",
                      "ISENTO_IPI",     "RBASE_SUBSTITUICAO", "RICMS_SUBSTITUICAO"};
Somas kSomasItens = {"FMITVALORCONTABIL", "FMITICMSBASE",  "FMITICMSVALOR", "FMITICMSOUTRAS",
                     "FMITICMSISENTO",    "FMITIPIBASE",   "FMITIPIVALOR",  "FMITIPIOUTRAS",
                     "FMITIPIISENTO",     "FMITICMSSTBASE", "FMITICMSSTVALOR"};

const char* const kColunasLinhas[] = {
    "FMAGRUPA",   "VALOR_CONTABIL", "CODIGO_FISCAL", "FMCSTICMS",  "BASE_CALCULO", "ALIQ_ICMS",
    "VL_ICMS",    "VL_ISENTO",      "VL_OUTRAS",     "RBASE_SUBSTITUICAO", "RICMS_SUBSTITUICAO",
    "BASE_CALCULO_IPI", "ALIQ_IPI", "VALOR_IPI",     "ISENTO_IPI", "OUTRAS_IPI",   "FMPISBC",
    "FMPISALIQ",  "FMPISVLR",       "FMCOFINSBC",    "FMCOFINSALIQ", "FMCOFINSVLR", "OFCODIGOITEM"};
const char* const kColunasItens[] = {
    "FMAGRUPA",          "FMITVALORCONTABIL", "FMITCFOP",         "FMITCSTICMS",     "FMITICMSBASE",
    "FMITICMSALIQUOTA",  "FMITICMSVALOR",     "FMITICMSISENTO",   "FMITICMSOUTRAS",  "FMITICMSSTBASE",
    "FMITICMSSTVALOR",   "FMITIPIBASE",       "FMITIPIALIQUOTA",  "FMITIPIVALOR",    "FMITIPIISENTO",
    "FMITIPIOUTRAS",     "FMITPISBASE",       "FMITPISALIQUOTA",  "FMITPISVALOR",    "FMITCOFINSBASE",
    "FMITCOFINSALIQUOTA", "FMITCOFINSVALOR",  "MEITCFOP"};

QString nome(const char* n) { return QString::fromLatin1(n); }

QString escolha(const QString& codigo, std::initializer_list<std::pair<const char*, const char*>> textos,
                const char* outro = "")
{
    for (const auto& [c, t] : textos)
        if (codigo == QString::fromLatin1(c))
            return QString::fromUtf8(t);
    return QString::fromUtf8(outro);
}

template <std::size_t N>
ui::DbGrid* grade(QWidget* pai, const char* nomeGrade, db::DataSource* ds, const char* const (&colunas)[N])
{
    auto* g = new ui::DbGrid(nome(nomeGrade), pai);
    g->setDataSource(ds);
    g->setReadOnly(true);
    for (const char* c : colunas)
        g->addColumn(nome(c));
    g->OnTitleClick = [g](int coluna) { ug::OrdenarPorColuna(*g, coluna); };
    return g;
}

ui::StatusBar* barra(QWidget* pai, const QString& nomeBarra, bool titulos)
{
    auto* b = new ui::StatusBar(nomeBarra, pai);
    b->setSizeGripEnabled(false);
    for (int i = 0; i < 12; ++i)
        b->addPanel(i == 0 ? 50 : 95, titulos ? QString::fromUtf8(kTitulosTotais[i]) : QStringLiteral("0.00"));
    return b;
}

// Amounts of a book query in the grid's format, once its fields exist.
void formatar(db::DataSet& d, std::initializer_list<const char*> tresCasas)
{
    for (db::Field* f : d.fields())
        if (f->dataType() == db::FieldType::Numeric || f->dataType() == db::FieldType::Float)
            f->setDisplayFormat(kFormatoGrade);
    for (const char* c : tresCasas)
        if (db::Field* f = d.findField(nome(c)))
            f->setDisplayFormat(QStringLiteral("###,###,##0.000"));
}

// The count and the eleven sums of the rows shown, read without moving the cursor.
void totalizar(db::DataSet& d, ui::StatusBar& barra, Somas& colunas)
{
    const int linhas = d.isActive() ? d.recordCount() : 0;
    Scaled somas[11];
    for (int r = 0; r < linhas; ++r)
        d.withRow(r, [&] {
            for (int i = 0; i < 11; ++i)
                somas[i] += d.fieldByName(nome(colunas[i])).asScaled();
        });
    barra.setPanelText(0, QString::number(linhas));
    for (int i = 0; i < 11; ++i)
        barra.setPanelText(i + 1, ptbr::formatNumber(somas[i], kFormatoTotal));
}

}  // namespace

QString TextoCancelado(const QString& c) { return escolha(c, {{"S", "Sim"}, {"N", "Não"}}); }
QString TextoTipoMovimento(const QString& c) { return escolha(c, {{"E", "Entrada"}, {"S", "Saída"}}); }
QString TextoIndEmitente(const QString& c) { return escolha(c, {{"0", "0 - Própria"}, {"1", "1 - Terceiros"}}); }
QString TextoApuracao(const QString& c)
{
    return escolha(c, {{"A", "Ambos"}, {"I", "ICMS/IPI"}, {"P", "PIS/COFINS"}}, "Nenhum");
}
QString TextoIndPagamento(const QString& c, const QDate& hoje)
{
    if (hoje >= QDate(2012, 7, 1))
        return escolha(c, {{"0", "0 - À vista"}, {"1", "1 - A prazo"}, {"9", "2 - Outros"}});
    return escolha(c, {{"0", "0 - À vista"}, {"1", "1 - À prazo"}, {"9", "9 - Sem pagamento"}});
}

TfmLFMovimentoApurado::TfmLFMovimentoApurado()
    : Form(QStringLiteral("fmLFMovimentoApurado")),
      quDocumento(ug::dmGlobal->Database1, QStringLiteral("quDocumento")),
      quMovimento(ug::dmGlobal->Database1, QStringLiteral("quMovimento")),
      quItens(ug::dmGlobal->Database1, QStringLiteral("quItens")),
      dsDocumento(&quDocumento),
      dsMovimento(&quMovimento),
      dsItens(&quItens)
{
    setCaption(frame::TituloJanela(QStringLiteral("fmLFMovimentoApurado")));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::DesktopCenter);
    setDefaultCloseAction(ui::CloseAction::Free);

    quDocumento.setSql(QStringLiteral(
        "select nf.*,  (case when (nf.FMNFINDOPERACAO = 'E') then (fornec.fnome) else (cli.nome) end ) as Emitente,  "
        "OP.DESC_OP_NF from alfm20nf nf Left Outer Join aFVC0901 OP   on (OP.COD_OP = NF.MEOPERACAO)  "
        "Left Outer Join Augc0301 Cli    on (Cli.codigo_cliente = nf.MEEMITENTE)  "
        "Left Outer Join Augc0501 Fornec   on (Fornec.fcod = nf.MEEMITENTE) where nf.fmnfcodigo = :FMNFCODIGO"));
    quMovimento.setSql(QStringLiteral("select alf.* from alfm2001 alf where alf.fmnfcodigo = :FMNFCODIGO "
                                      "order by alf.FMAGRUPA, alf.CODIGO"));
    quItens.setSql(QStringLiteral("select ite.* from alfm20it ite where ite.fmnfcodigo = :FMNFCODIGO  "
                                  "and ite.fmagrupa = :FMAGRUPA order by ite.FMITCODIGO"));
    quMovimento.afterOpen = [](db::DataSet& d) {
        formatar(d, {});
        TitularColunasLivro(d);
    };
    quItens.afterOpen = [](db::DataSet& d) {
        formatar(d, {"FMITICMSBASE", "FMITICMSISENTO"});
        TitularColunasLivro(d);
    };
    // Every move to another line shows its group's items.
    quMovimento.afterScroll = [this](db::DataSet&) { carregarItens(); };

    sbPesquisa = ledger::BotaoComDica(this, "sbPesquisa", "...", "Pesquisar Movimento");
    sbPesquisa->setFixedWidth(28);

    auto* grupo = new QGroupBox(QStringLiteral("Documento Fiscal"), this);
    auto* campos = new QGridLayout(grupo);
    int n = 0;
    for (const Campo& c : kCampos) {
        auto* e = new ui::Edit(QStringLiteral("ed") + nome(c.coluna), grupo);
        e->setEnabled(false);
        // The access key is read whole: its 44 digits and the edit's frame and margins.
        if (qstrcmp(c.coluna, "FMNFCHAVENFE") == 0)
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(44, u'0')) + 16);
        campos->addWidget(new QLabel(QString::fromUtf8(c.rotulo), grupo), n / 3, (n % 3) * 2);
        campos->addWidget(e, n / 3, (n % 3) * 2 + 1);
        ++n;
    }
    cbIndFrete = new ui::ComboBox(QStringLiteral("cbIndFrete"), ui::ComboStyle::DropDownList, grupo);
    cbIndFrete->addItems(ug::TiposDeFreteSefaz());
    cbIndFrete->setCurrentIndex(-1);
    cbIndFrete->setEnabled(false);
    campos->addWidget(new QLabel(QStringLiteral("Ind. Frete"), grupo), n / 3, (n % 3) * 2);
    campos->addWidget(cbIndFrete, n / 3, (n % 3) * 2 + 1);
    imCancelado = new ui::Label(QStringLiteral("imCancelado"), QStringLiteral("CANCELADO"), grupo);
    imCancelado->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold; font-size: 18pt; "
                                              "border: 3px solid #c00000; padding: 2px 8px;"));
    imCancelado->setVisible(false);
    campos->addWidget(imCancelado, n / 3 + 1, 0, 1, 6, Qt::AlignCenter);

    dbgdMovimento = grade(this, "dbgdMovimento", &dsMovimento, kColunasLinhas);
    dbgdItens = grade(this, "dbgdItens", &dsItens, kColunasItens);
    auto* tituloMovimento = barra(this, QStringLiteral("stTituloMovimento"), true);
    stMovimento = barra(this, QStringLiteral("stMovimento"), false);
    auto* tituloItens = barra(this, QStringLiteral("stTituloItens"), true);
    stItens = barra(this, QStringLiteral("stItens"), false);

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Pesquisar Movimento"), this));
    topo->addWidget(sbPesquisa);
    topo->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addWidget(grupo);
    for (QWidget* w : std::initializer_list<QWidget*>{dbgdMovimento, tituloMovimento, stMovimento, dbgdItens,
                                                       tituloItens, stItens})
        layout->addWidget(w, dynamic_cast<ui::DbGrid*>(w) ? 1 : 0);
    resize(1000, 680);

    sbPesquisa->OnClick = [this] { Pesquisar(); };
    ug::SalvarConfiguracaoDBGrid(*dbgdMovimento, true);
    ug::SalvarConfiguracaoDBGrid(*dbgdItens, true);
    OnClose = [this](ui::CloseAction& action) {
        ug::SalvarConfiguracaoDBGrid(*dbgdMovimento, false);
        ug::SalvarConfiguracaoDBGrid(*dbgdItens, false);
        quMovimento.afterScroll = nullptr;
        quItens.close();
        quMovimento.close();
        quDocumento.close();
        action = ui::CloseAction::Free;
    };
}

TfmLFMovimentoApurado::~TfmLFMovimentoApurado() { quMovimento.afterScroll = nullptr; }

ui::Edit* TfmLFMovimentoApurado::edit(const QString& coluna) const
{
    return findChild<ui::Edit*>(QStringLiteral("ed") + coluna);
}

void TfmLFMovimentoApurado::CarregarMovimento(int codigo)
{
    // No document (0) matches nothing, not the lines that have none.
    const db::Value chave = codigo > 0 ? db::Value(codigo) : db::Value();
    try {
        quDocumento.close();
        quDocumento.setParam(QStringLiteral("FMNFCODIGO"), chave);
        quDocumento.open();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception&) {
        ug::MostraErro(QStringLiteral("Erro: ao Carregar Movimento."));
    }
    mostrarDocumento();
    try {
        quMovimento.close();
        quMovimento.setParam(QStringLiteral("FMNFCODIGO"), chave);
        quMovimento.open();  // its first line's items come with it
        totalizar(quMovimento, *stMovimento, kSomasLinhas);
    } catch (const Abort&) {
        // The items' failure, already shown: the lines shown are this document's,
        // and so are their totals.
        totalizar(quMovimento, *stMovimento, kSomasLinhas);
        throw;
    } catch (const std::exception&) {
        ug::MostraErro(QStringLiteral("Erro: ao Carregar Itens."));
    }
}

void TfmLFMovimentoApurado::mostrarDocumento()
{
    const bool documento = quDocumento.isActive() && !quDocumento.isEmpty();
    auto texto = [&](const char* coluna) {
        return documento ? quDocumento.fieldByName(nome(coluna)).asString() : QString();
    };
    for (const Campo& c : kCampos) {
        const QString coluna = nome(c.coluna);
        QString t = texto(c.coluna);
        if (coluna == u"FMNFINDOPERACAO")
            t = TextoTipoMovimento(t);
        else if (coluna == u"FMNFINDEMITENTE")
            t = TextoIndEmitente(t);
        else if (coluna == u"FMNFAPURACAO")
            t = documento ? TextoApuracao(t) : QString();
        else if (coluna == u"FMNFINDPAGAMENTO")
            t = TextoIndPagamento(t, QDate::currentDate());
        else if (coluna == u"FMNFCANCELADO")
            t = TextoCancelado(t);
        else if (documento && coluna == u"FMNFTOTALDOCUMENTO")
            t = ptbr::formatNumber(quDocumento.fieldByName(coluna).asScaled(), kFormatoGrade);
        else if (documento && coluna.startsWith(QStringLiteral("FMNFDATA")))
            t = ptbr::formatDate(quDocumento.fieldByName(coluna).asDate(), QStringLiteral("dd/mm/yyyy"));
        if (c.nome && documento)
            t += QStringLiteral(" - ") + texto(c.nome);
        edit(coluna)->setText(t);
    }
    cbIndFrete->setText(ug::RetornaSituacaoEquivalente(texto("FMNFINDFRETE"), QStringLiteral("FRETESEFAZ")));
    imCancelado->setVisible(texto("FMNFCANCELADO") == u"S");
}

void TfmLFMovimentoApurado::carregarItens()
try {
    quItens.close();
    const bool linha = quMovimento.isActive() && !quMovimento.isEmpty();
    quItens.setParam(QStringLiteral("FMNFCODIGO"), linha ? quMovimento.fieldByName(QStringLiteral("FMNFCODIGO")).value()
                                                         : db::Value());
    quItens.setParam(QStringLiteral("FMAGRUPA"), linha ? quMovimento.fieldByName(QStringLiteral("FMAGRUPA")).value()
                                                       : db::Value());
    quItens.open();
    totalizar(quItens, *stItens, kSomasItens);
} catch (const Abort&) {
    totalizar(quItens, *stItens, kSomasItens);  // none shown, none summed
    throw;
} catch (const std::exception&) {
    totalizar(quItens, *stItens, kSomasItens);
    ug::MostraErro(QStringLiteral("Erro: ao Carregar Itens."));
}

void TfmLFMovimentoApurado::Pesquisar()
{
    LinhaLFMovimento linha;
    // The chosen line's own document, whatever mode converted it; a line without one shows nothing.
    if (SelecionaLFMovimentoLinha(linha))
        CarregarMovimento(linha.fmnfcodigo);
}

ui::Form* InstanciaLFMovimentoApurado() { return ui::formInstance(fmLFMovimentoApurado); }

}  // namespace ctb::fiscal_books
