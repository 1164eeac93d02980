/*
 * Edits the active company's ISS lines in ALFM2001 through one window bound to one query. The
 * constructor first declares the fields and hangs the rules of a line on them, then builds and
 * binds the controls; when the window is created, the supplier list opens before the lines. The
 * searches write their choice into the current record, and the fields' own handlers fill in what
 * depends on it. A line can generate payables, whose document number it keeps in CRCODIGO, and
 * deleting the line removes them. Auditing and committing hang on the dataset's events after a
 * post and after a delete, not on the buttons.
 */
#include "uLfMovIss1.h"

#include "Abort.h"
#include "Controls.h"
#include "DbControls.h"
#include "Field.h"
#include "Guard.h"
#include "Transaction.h"
#include "TiposPesquisaCtb.h"
#include "Udatamod.h"
#include "uBotoesRegistro.h"
#include "uControlesJanela.h"
#include "uDados.h"
#include "uTitulosLivro.h"
#include "uDataCtbRegras.h"
#include "uJanela.h"
#include "uLFMov.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uMostraParcelamento.h"
#include "uPesqCtbConta.h"
#include "uPesqGeralCtb.h"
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

using db::FieldType;
using ledger::BotaoComDica;
using ledger::CampoLigado;

ui::FormVar<TfmLfMovIss1> fmLfMovIss1;

namespace {

// Shared by the update statements, the audit lines and the search for a free code; the two selects
// spell the table name out themselves.
const QString Tabela = QStringLiteral("ALFM2001");

// One list for both selects, the one that opens the lines and the one that fetches a single line
// by CODIGO. It names the same columns as the declaration in definirLancamentos, so a column added
// to or dropped from one must change in the other.
QString colunas()
{
    return QStringLiteral(
        "A_NF, ALIQ_ICMS, ALIQ_IPI, AUX1, AUX2, BASE_CALCULO, BASE_CALCULO_IPI, CODIGO, CODIGO_CONTABIL, "
        "CODIGO_FISCAL, CODIGO_MSG, CRCODIGO, DATA_DOC_FIS, DATA_MOV_ENT, EMITENTE, ESPECIE, ESTADO, FILIAL, "
        "FMHISTORICO, FMHISTORICOISS, HCCODIGO, IAUX2, ISENTO_IPI, LCSEQUENCIA, NUMERO_DOCUMENTO, OPERACAO, "
        "OUTRAS_IPI, RAUX1, RBASE_SUBSTITUICAO, RICMS_SUBSTITUICAO, SAUX3, SERIE, TIPO_MOVIMENTO_ESC, "
        "VALOR_CONTABIL, VALOR_IPI, VL_ICMS, VL_ISENTO, VL_OUTRAS");
}

// A typed supplier or document number is kept as five digits (more when the
// column takes them: documents have six); a blank text leaves the field as it
// was, and so does one that is no whole number or does not fit.
void cincoDigitos(db::Field& f, const QString& texto, const QString& rotulo)
{
    if (texto.trimmed().isEmpty())
        return;
    // A failed conversion yields 0, which would pad to a plausible "00000", so the outcome is
    // judged by `ok` and not by the number.
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    // Zeros go on the left up to five digits and nothing is ever cut: "42" becomes "00042", while
    // "123456" keeps its six digits, which fit NUMERO_DOCUMENTO (size 6) but not EMITENTE (size
    // 5).
    const QString guardado = QStringLiteral("%1").arg(n, 5, 10, QChar(u'0'));
    // Nothing but this message stands between a bad text and the store below, so the rule that the
    // field stays as it was rests on MostraErro not returning.
    if (!ok || n < 0 || guardado.size() > f.size())
        ug::MostraErro(QStringLiteral("Campo '%1' inválido.").arg(rotulo));
    f.setValue(guardado);
}

QString texto(const db::DataSet& d, const char* campo) { return d.fieldByName(QLatin1String(campo)).asString(); }

// Runs `acao` each time the control takes the focus, once its own link has shown the text.
class AoEntrar : public QObject {
public:
    // The control becomes the parent, so the filter is deleted with it and the caller need not
    // keep the pointer.
    AoEntrar(QWidget* controle, std::function<void()> acao) : QObject(controle), m_acao(std::move(acao))
    {
        controle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The zero timer puts the action after the focus event has been handled; run at once, a
        // selection it makes could be undone by the control's own focus handling. With `this` as
        // context, a pending call is dropped if the control is destroyed first.
        if (e->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, [this] { ui::guard(m_acao); });
        // False lets the event go on to the control, which still has to take the focus itself.
        return false;
    }

private:
    // Runs from the event loop after the constructor's caller has returned, so whatever it
    // captures must live as long as the control.
    std::function<void()> m_acao;
};

}  // namespace

// The data module must already exist, since the query takes its connection and dsFornecedor points
// at its supplier query. That query is shared with other windows and not owned here, which is why
// OnClose detaches it.
TfmLfMovIss1::TfmLfMovIss1()
    : Form(QStringLiteral("fmLfMovIss1")),
      quALFM2001(ug::dmGlobal->Database1, QStringLiteral("quALFM2001")),
      dsALFM2001(&quALFM2001),
      dsFornecedor(&ug::dmGlobal->quFornecedor)
{
    setCaption(frame::TituloJanela(QStringLiteral("fmLFCadastroISS")));
    // Lets the form see F7, F8 and F9 in OnKeyDown while an edit has the focus.
    setKeyPreview(true);
    setDefaultCloseAction(ui::CloseAction::Free);
    // Comes before any control is bound and before OnCreate opens the query, so that both find the
    // fields and their handlers in place.
    definirLancamentos();

    db::DataSource* ds = &dsALFM2001;
    dbedCodigo = CampoLigado(this, ds, "dbedCodigo", "CODIGO");
    bbUltimoCodigo = BotaoComDica(this, "bbUltimoCodigo", "Procurar Último Código", "Procurar Último Código");
    lbFornecedor = new ui::Label(QStringLiteral("lbFornecedor"), QStringLiteral("Cod. Fornecedor"), this);
    lbFornecedor->setLink(true);
    dbedFornecedor = CampoLigado(this, ds, "dbedFornecedor", "EMITENTE");
    sbFornecedor = BotaoComDica(this, "sbFornecedor", "...", "Pesquisar Fornecedor");
    dblcFornecedor = new ui::DbLookupCombo(QStringLiteral("dblcFornecedor"), this);
    dblcContaFornecedor = new ui::DbLookupCombo(QStringLiteral("dblcContaFornecedor"), this);
    // Both combos look up the same supplier by EMITENTE = FCOD and differ only in the column they
    // show, the name or the ledger account, so a choice in the first also changes what the second
    // displays.
    for (auto [combo, lista] : {std::pair{dblcFornecedor, "FNOME"}, std::pair{dblcContaFornecedor, "FCTACTB"}}) {
        combo->setDataSource(ds);
        combo->setDataField(QStringLiteral("EMITENTE"));
        combo->setListSource(&dsFornecedor);
        combo->setKeyField(QStringLiteral("FCOD"));
        combo->setListField(QString::fromLatin1(lista));
    }
    // Display only: it is bound to EMITENTE like the name combo, so picking an account in it would
    // change the line's supplier.
    dblcContaFornecedor->setReadOnly(true);
    dblcContaFornecedor->setFocusPolicy(Qt::NoFocus);
    dbedDocumento = CampoLigado(this, ds, "dbedDocumento", "NUMERO_DOCUMENTO");
    dbedDataServico = CampoLigado(this, ds, "dbedDataServico", "DATA_MOV_ENT");
    dbedValorServico = CampoLigado(this, ds, "dbedValorServico", "VALOR_CONTABIL");
    // The ISS figures sit in columns named for other taxes: ALIQ_ICMS holds the ISS rate,
    // VALOR_IPI the amount withheld, OUTRAS_IPI the base, ISENTO_IPI the material, and VL_ISENTO
    // and VL_OUTRAS the retention and waiver codes. They carry these meanings on the lines whose
    // AUX1 is 'ISS'.
    dbedAliquota = CampoLigado(this, ds, "dbedAliquota", "ALIQ_ICMS");
    dbedValorRetido = CampoLigado(this, ds, "dbedValorRetido", "VALOR_IPI");
    dbedBaseCalculo = CampoLigado(this, ds, "dbedBaseCalculo", "OUTRAS_IPI");
    dbedMaterial = CampoLigado(this, ds, "dbedMaterial", "ISENTO_IPI");
    dbedInscricaoSubstituto = CampoLigado(this, ds, "dbedInscricaoSubstituto", "A_NF");
    dbedCodigoRetencao = CampoLigado(this, ds, "dbedCodigoRetencao", "VL_ISENTO");
    dbedCodigoDispensa = CampoLigado(this, ds, "dbedCodigoDispensa", "VL_OUTRAS");
    dbedDescricao = CampoLigado(this, ds, "dbedDescricao", "FMHISTORICOISS");
    dbedHistoricoCodigo = CampoLigado(this, ds, "dbedHistoricoCodigo", "HCCODIGO");
    sbHistorico = BotaoComDica(this, "sbHistorico", "...", "Pesquisar Histórico");
    dbedHistorico = CampoLigado(this, ds, "dbedHistorico", "FMHISTORICO");
    dbedContaContabil = CampoLigado(this, ds, "dbedContaContabil", "CODIGO_CONTABIL");
    sbContaContabil = BotaoComDica(this, "sbContaContabil", "...", "Pesquisa Detalhada");
    bbTitulos = BotaoComDica(this, "bbTitulos", "&Títulos", "Gerar Títulos a Pagar");
    bbPesquisar = BotaoComDica(this, "bbPesquisar", "Pesquisar", "Pesquisar");
    // The dataset and the first control are passed as functions, to be asked for when a button
    // needs them. The call fills in the five button pointers, so the tooltips, the layout and the
    // function keys below must come after it.
    ledger::CriarBotoesRegistro(this, [this]() -> db::DataSet& { return quALFM2001; },
                                [this] { return dbedFornecedor; }, bbNovo, bbSalvar, bbCancelar, bbExcluir, bbSair);
    bbSalvar->setToolTip(QStringLiteral("Salvar"));
    bbCancelar->setToolTip(QStringLiteral("Cancelar"));
    bbExcluir->setToolTip(QStringLiteral("Excluir"));
    stTeclas = new ui::StatusBar(QStringLiteral("stTeclas"), this);
    for (const char* t : {"F7 = Novo", "F8 = Salvar", "F9 = Cancelar"})
        stTeclas->addPanel(100, QString::fromLatin1(t));

    auto* grade = new QGridLayout;
    int linha = 0;
    auto rotulo = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    // Each call fills one grid row, label in column 0 and controls in column 1. The row number
    // advances only in the last statement, so that both land on the same row; the stretch keeps
    // the controls to the left.
    auto fila = [&](QWidget* r, std::initializer_list<QWidget*> ws) {
        grade->addWidget(r, linha, 0);
        auto* h = new QHBoxLayout;
        for (QWidget* w : ws)
            h->addWidget(w);
        h->addStretch();
        grade->addLayout(h, linha++, 1);
    };
    fila(rotulo("Código"), {dbedCodigo, bbUltimoCodigo});
    fila(lbFornecedor, {dbedFornecedor, sbFornecedor, dblcFornecedor});
    fila(rotulo("Código Contábil (Cliente/Forn.)"), {dblcContaFornecedor});
    fila(rotulo("Documento"), {dbedDocumento, rotulo("Data Serviço"), dbedDataServico});
    fila(rotulo("Valor Serviço"), {dbedValorServico, rotulo("Aliquota"), dbedAliquota, rotulo("Valor Retido"),
                                   dbedValorRetido});
    fila(rotulo("Base Calculo"), {dbedBaseCalculo, rotulo("Material Sub-Imp"), dbedMaterial});
    fila(rotulo("Insc. Minc. Substit"), {dbedInscricaoSubstituto, rotulo("Código Retenção"), dbedCodigoRetencao,
                                         rotulo("Código Dispensa"), dbedCodigoDispensa});
    fila(rotulo("Descrição"), {dbedDescricao});
    fila(rotulo("Histórico Contábil"), {dbedHistoricoCodigo, sbHistorico, dbedHistorico});
    fila(rotulo("Código Contábil (Operação)"), {dbedContaContabil, sbContaContabil});
    for (auto* b : {sbFornecedor, sbHistorico, sbContaContabil})
        b->setFixedWidth(28);
    dblcContaFornecedor->setMinimumWidth(160);
    dblcFornecedor->setMinimumWidth(260);
    dbedDescricao->setMinimumWidth(420);
    dbedHistorico->setMinimumWidth(330);
    auto* botoes = new QHBoxLayout;
    for (auto* b : {bbTitulos, bbPesquisar})
        botoes->addWidget(b);
    botoes->addStretch();
    for (auto* b : {bbNovo, bbSalvar, bbCancelar, bbExcluir, bbSair})
        botoes->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grade);
    layout->addStretch();
    layout->addLayout(botoes);
    layout->addWidget(stTeclas);
    resize(680, 440);

    bbPesquisar->OnClick = [this] { Pesquisar(); };
    bbUltimoCodigo->OnClick = [this] { ProcurarUltimoCodigo(); };
    sbFornecedor->OnClick = [this] { PesquisarFornecedor(); };
    sbHistorico->OnClick = [this] { PesquisarHistorico(); };
    sbContaContabil->OnClick = [this] { PesquisarContaContabil(); };
    bbTitulos->OnClick = [this] { GerarTitulos(); };
    lbFornecedor->OnClick = [this] { CadastroFornecedores(); };
    dbedAliquota->OnExit = [this] { aliquotaSaida(); };
    dbedValorServico->OnExit = [this] { valorServicoSaida(); };
    new AoEntrar(dbedHistorico, [this] {
        // Selects the first ';' of the history text so that typing replaces it: in "Pago ; ref. ;"
        // the character at index 5 is selected. A text without one keeps the selection it had.
        const int i = dbedHistorico->text().indexOf(u';');
        if (i >= 0)
            dbedHistorico->setSelection(i, 1);
    });
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        // The keys go through the buttons' own click, so key and button follow one path. Any other
        // key leaves `b` null and passes on unchanged.
        ui::Button* b = key == Qt::Key_F7 ? bbNovo : key == Qt::Key_F8 ? bbSalvar : key == Qt::Key_F9 ? bbCancelar : nullptr;
        if (b) {
            // Marks the key as used, so that the focused control does not act on it too.
            key = 0;
            b->click();
        }
    };

    OnCreate = [this] {
        // The suppliers come before the lines, so that the two combos can already resolve EMITENTE
        // when the first line shows.
        ug::dmGlobal->quFornecedor.open();
        ug::CarregaLFMovimento(0, QStringLiteral("IMP"));
        AbrirLancamentos();
    };
    // The book-entry window closes the supplier list as it loses focus, which comes after this
    // window gains it: the list reopens once both are done.
    OnActivate = [this] {
        // Tied to this window, so the call is dropped if the window is destroyed before the event
        // loop gets to it. The check inside leaves alone a list that is still open.
        QTimer::singleShot(0, this, [] {
            ui::guard([] {
                if (!ug::dmGlobal->quFornecedor.isActive())
                    ug::dmGlobal->quFornecedor.open();
            });
        });
    };
    OnClose = [this](ui::CloseAction& action) {
        // When the pending changes cannot be saved, the window stays open, and returning here also
        // keeps the supplier list open for it.
        if (!ledger::SalvarEFecharDados({&quALFM2001, &ug::dmGlobal->quLFMov})) {
            action = ui::CloseAction::None;
            return;
        }
        ug::dmGlobal->quFornecedor.close();
        // Freed later than it closes: nothing of the data module may be held by then.
        dsFornecedor.setDataSet(nullptr);
        action = ui::CloseAction::Free;
    };
}

TfmLfMovIss1::~TfmLfMovIss1() = default;

// Runs once, from the constructor. The rules sit on the fields and the dataset instead of on the
// widgets, so that they also cover values that come from a search or from code. The fields have to
// be declared first, because every later step looks them up by name.
void TfmLfMovIss1::definirLancamentos()
{
    db::Query& q = quALFM2001;
    // Amounts keep four decimal places although their format shows two, so a displayed value may
    // hide digits that still count in calculations. The text sizes are also limits in use:
    // cincoDigitos refuses a number longer than its field's size.
    frame::declare(q, {
                          {"A_NF", FieldType::String, 6, 0, "Insc. Minc. Substit"},
                          {"ALIQ_ICMS", FieldType::Numeric, 0, 4, "Aliquota", "#,##0.00"},
                          {"ALIQ_IPI", FieldType::Numeric, 0, 4},
                          {"AUX1", FieldType::String, 5},
                          {"AUX2", FieldType::Numeric, 0, 4},
                          {"BASE_CALCULO", FieldType::Numeric, 0, 4},
                          {"BASE_CALCULO_IPI", FieldType::Numeric, 0, 4},
                          {"CODIGO", FieldType::Integer, 0, 0, "Código", "000000", true},
                          {"CODIGO_CONTABIL", FieldType::Integer, 0, 0, "Código Contábil (Operação)"},
                          {"CODIGO_FISCAL", FieldType::String, 5},
                          {"CODIGO_MSG", FieldType::String, 3},
                          {"CRCODIGO", FieldType::String, 6},
                          {"DATA_DOC_FIS", FieldType::Date, 0, 0, "", "dd/mm/yy"},
                          {"DATA_MOV_ENT", FieldType::Date, 0, 0, "Data Serviço", "dd/mm/yy"},
                          {"EMITENTE", FieldType::String, 5, 0, "Cod. Fornecedor"},
                          {"ESPECIE", FieldType::String, 3},
                          {"ESTADO", FieldType::String, 2},
                          {"FILIAL", FieldType::String, 2},
                          {"FMHISTORICO", FieldType::String, 400, 0, "Histórico Contábil"},
                          {"FMHISTORICOISS", FieldType::String, 200, 0, "Descrição"},
                          {"HCCODIGO", FieldType::Integer, 0, 0, "Histórico Contábil"},
                          {"IAUX2", FieldType::Integer},
                          {"ISENTO_IPI", FieldType::Numeric, 0, 4, "Material Sub-Imp", "#,##0.00"},
                          {"LCSEQUENCIA", FieldType::Integer},
                          {"NUMERO_DOCUMENTO", FieldType::String, 6, 0, "Documento"},
                          {"OPERACAO", FieldType::String, 5},
                          {"OUTRAS_IPI", FieldType::Numeric, 0, 4, "Base Calculo", "#,##0.00"},
                          {"RAUX1", FieldType::Numeric, 0, 4},
                          {"RBASE_SUBSTITUICAO", FieldType::Numeric, 0, 4},
                          {"RICMS_SUBSTITUICAO", FieldType::Numeric, 0, 4},
                          {"SAUX3", FieldType::String, 400},
                          {"SERIE", FieldType::String, 2},
                          {"TIPO_MOVIMENTO_ESC", FieldType::String, 1},
                          {"VALOR_CONTABIL", FieldType::Numeric, 0, 4, "Valor Serviço", "#,##0.00"},
                          {"VALOR_IPI", FieldType::Numeric, 0, 4, "Valor Retido", "#,##0.00"},
                          {"VL_ICMS", FieldType::Numeric, 0, 4},
                          {"VL_ISENTO", FieldType::Numeric, 0, 4, "Código Retenção", "00"},
                          {"VL_OUTRAS", FieldType::Numeric, 0, 4, "Código Dispensa"},
                      });
    // The 1 in the mask keeps the slashes in the text, and the underscore marks the places still
    // blank.
    q.fieldByName(QStringLiteral("DATA_MOV_ENT")).setEditMask(QStringLiteral("!99/99/00;1;_"));
    q.fieldByName(QStringLiteral("DATA_MOV_ENT")).onSetText = frame::ValidaData;
    // Lines are updated by CODIGO alone, with the field names taken from the declaration above.
    q.setUpdateSql(frame::storedUpdates(Tabela, frame::fieldNames(q), {QStringLiteral("CODIGO")},
                                        QStringLiteral("select %1 from ALFM2001 where CODIGO = :CODIGO").arg(colunas())));

    q.fieldByName(QStringLiteral("EMITENTE")).onSetText = [](db::Field& f, const QString& t) {
        cincoDigitos(f, t, QStringLiteral("Cod. Fornecedor"));
    };
    q.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).onSetText = [](db::Field& f, const QString& t) {
        cincoDigitos(f, t, QStringLiteral("Documento"));
    };
    // Refused before it is stored: an unknown supplier keeps the code the line had.
    q.fieldByName(QStringLiteral("EMITENTE")).onValidate = [](db::Field& f) {
        const QString codigo = f.asString();
        // A blank supplier passes without a lookup, and ESTADO then keeps its value.
        if (codigo.trimmed().isEmpty())
            return;
        const ug::Params p{{QStringLiteral("c"), codigo}};
        // The refusal rests on this message not returning; otherwise ESTADO would be looked up for
        // a code that has no supplier.
        if (ug::ContadorDados(QStringLiteral("FCOD"), QStringLiteral("AUGC0501"), codigo) == 0)
            ug::MostraAviso(QStringLiteral("Código Inválido!"), true);
        // The line keeps its own copy of the supplier's state, fetched anew whenever another
        // supplier is validated.
        f.dataSet().fieldByName(QStringLiteral("ESTADO"))
            .setValue(ug::CarregaDado(QStringLiteral("FUF"), QStringLiteral("AUGC0501"), QStringLiteral("where FCOD = :c"), p));
    };
    // The history code takes up to eight characters.
    q.fieldByName(QStringLiteral("HCCODIGO")).onSetText = [](db::Field& f, const QString& t) {
        f.setAsString(t.trimmed().left(8));
    };
    q.fieldByName(QStringLiteral("HCCODIGO")).onChange = [](db::Field& f) {
        // Clearing the code leaves the history text as it is.
        if (f.isNull())
            return;
        // The code's description replaces whatever text was there, so wording typed by hand has to
        // come after the code is chosen.
        f.dataSet().fieldByName(QStringLiteral("FMHISTORICO"))
            .setValue(ug::CarregaDado(QStringLiteral("HCDESCRICAO"), QStringLiteral("ACBC16HC"),
                                      QStringLiteral("where HCCODIGO = :c"), {{QStringLiteral("c"), f.value()}}));
    };

    q.onNewRecord = [](db::DataSet& d) {
        // The generator is not wound back when an insert is cancelled, so gaps in CODIGO are
        // normal.
        auto campo = [&d](const char* c) -> db::Field& { return d.fieldByName(QLatin1String(c)); };
        // From the generator every writer of book lines draws from.
        campo("CODIGO").setValue(
            ug::dmGlobal->Database1.scalar(QStringLiteral("select gen_id(GEN_FMCODIGO, 1) from rdb$database")));
        // IAUX2 and, further down, AUX1 = 'ISS' are the two values AbrirLancamentos selects by;
        // without either, the new line would be missing from this window the next time it opens.
        campo("IAUX2").setValue(ug::dmGlobal->iEmpresaAtiva);
        campo("NUMERO_DOCUMENTO").setValue(QStringLiteral("000000"));
        // VALOR_CONTABIL is left out of these zeros and stays null, because valorServicoSaida
        // takes a null there as a sign that nothing was typed.
        for (const char* c : {"ISENTO_IPI", "VALOR_IPI", "OUTRAS_IPI"})
            campo(c).setValue(0);
        // The active company's branch, as the book-entry window keeps its lines.
        campo("FILIAL").setValue(ug::dmGlobal->sFilial);
        campo("OPERACAO").setValue(QStringLiteral("01"));
        campo("CODIGO_FISCAL").setValue(QStringLiteral("05101"));
        // This date has no control in the window, yet GerarTitulos uses it as both issue and
        // movement date of the payables.
        campo("DATA_DOC_FIS").setValue(QDate::currentDate());
        // 'E' is the one type for which GerarTitulos creates payables.
        campo("TIPO_MOVIMENTO_ESC").setValue(QStringLiteral("E"));
        campo("AUX1").setValue(QStringLiteral("ISS"));
    };
    // A line of a period locked for the fiscal books, as the book-entry window keeps it.
    q.beforePost = [](db::DataSet& d) { ug::VerificarBloqueioLinha(d); };
    // The audit line goes before the commit, so that it is made durable with the line.
    q.afterPost = [](db::DataSet& d) {
        frame::audit(QStringLiteral("Novo Documento : ") + texto(d, "NUMERO_DOCUMENTO"), QString(), Tabela);
        frame::commit();
    };
    // The payables this line generated go with it, in the same unit as the line's
    // delete; payables of the supplier made elsewhere stay.
    q.beforeDelete = [](db::DataSet& d) {
        // The lock is checked before the payables are touched, so a locked period keeps both the
        // line and its titles.
        ug::VerificarBloqueioLinha(d);
        // Kept aside because afterDelete writes the number to the audit when the record is no
        // longer there to read.
        ug::dmGlobal->sCodigoExcluido = texto(d, "NUMERO_DOCUMENTO");
        const QString titulo = texto(d, "CRCODIGO").trimmed();
        // A line that never generated titles, or whose titles are already gone, has nothing more
        // to remove.
        if (titulo.isEmpty()
            || ug::ContadorDados(QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("ACPC6001"), titulo) == 0)
            return;
        // The conditions repeat what GerarTitulos hands over: supplier, document number, branch
        // and the fixed history text. That text is what tells this line's titles from others of
        // the same supplier and number.
        ug::DeletaRegistros(QStringLiteral("ACPC6001"),
                            QStringLiteral("where CODIGO_FORNECEDOR = :f and NUMERO_DOCUMENTO = :n and PGLOCAL = :l "
                                           "and OBSERVACAO = :h"),
                            {{QStringLiteral("f"), texto(d, "EMITENTE")},
                             {QStringLiteral("n"), titulo},
                             {QStringLiteral("l"), texto(d, "FILIAL")},
                             {QStringLiteral("h"), HistoricoTitulosLivro}});
    };
    q.afterDelete = [](db::DataSet&) {
        frame::audit(QStringLiteral("Exclusão de Documento : ") + ug::dmGlobal->sCodigoExcluido, QString(), Tabela);
        frame::commit();
    };
}

// Zero means all the company's ISS lines; any other code narrows the query to that one. The
// company condition stays in both cases, so a code of another company gives an empty window.
void TfmLfMovIss1::AbrirLancamentos(int codigo)
{
    db::Query& q = quALFM2001;
    q.close();
    q.setSql(QStringLiteral("select %1 from ALFM2001 where AUX1 = 'ISS' and IAUX2 = :empresa%2 order by CODIGO")
                 .arg(colunas(), codigo ? QStringLiteral(" and CODIGO = :codigo") : QString()));
    q.setParam(QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva);
    // The parameter exists in the statement only when a code was given.
    if (codigo)
        q.setParam(QStringLiteral("codigo"), codigo);
    q.open();
}

void TfmLfMovIss1::Pesquisar()
{
    // Saved first because opening the chosen line closes the query, and pending changes would go
    // with it.
    ug::SalvarAlteracoes(quALFM2001);
    // The lookup lists the lines this window can show: the active company's.
    frame::sInstrucaoSQLObrigatoria = QStringLiteral("Where ALFM2001.IAUX2 = %1").arg(ug::dmGlobal->iEmpresaAtiva);
    QString codigo, descricao, extra;
    if (!frame::SelecionaPesquisaGeralCtb(TpLancamentoISSQNctb, codigo, descricao, extra, QStringLiteral("CODIGO"), {},
                                          {}))
        return;
    bool ok = false;
    // A text that is no number converts to 0, and 0 would make AbrirLancamentos bring every line
    // instead of the chosen one.
    const int c = codigo.trimmed().toInt(&ok);
    if (ok && c > 0)
        AbrirLancamentos(c);
}

void TfmLfMovIss1::ProcurarUltimoCodigo()
{
    db::Query& q = quALFM2001;
    // A line already being inserted is reused; in any other state a new one is started, so that a
    // stored line does not get its key changed.
    if (q.state() != db::DataSetState::Insert)
        ug::InserirRegistro(q);
    const QString livre =
        ug::CodigoCadastralDisponivel(QStringLiteral("CODIGO"), Tabela, QStringLiteral("00000000000"), 99999999999LL);
    if (livre.isEmpty())
        ug::MostraAviso(QStringLiteral("Não foi possível localizar codigo disponível."), true);
    // Replaces the code that onNewRecord drew from the generator.
    q.fieldByName(QStringLiteral("CODIGO")).setText(livre);
}

void TfmLfMovIss1::PesquisarFornecedor()
{
    db::Query& q = quALFM2001;
    // The record enters insert or edit before the search opens, unlike in the history and account
    // searches, so giving up the search leaves it in that state. A line already being edited or
    // inserted is left as it is.
    if (q.isEmpty() && q.state() == db::DataSetState::Browse)
        ug::InserirRegistro(q);
    else if (q.state() == db::DataSetState::Browse)
        q.edit();
    QString codigo, nome;
    if (!ug::SelecionaFornecedor(codigo, nome, false))
        return;
    const QString tipo = ug::CarregaDado(QStringLiteral("FTIPO"), QStringLiteral("AUGC0501"),
                                         QStringLiteral("where FCOD = :c"), {{QStringLiteral("c"), codigo}});
    // Other registrations share the table AUGC0501, so the type is checked before the code reaches
    // the line.
    if (tipo != u"F")
        ug::MostraErro(QStringLiteral("Prestador selecionado não é do tipo Fornecedor"));
    // ESTADO is not set here: validating EMITENTE fills it.
    q.fieldByName(QStringLiteral("EMITENTE")).setValue(codigo);
    dbedDocumento->setFocus();
}

void TfmLfMovIss1::PesquisarHistorico()
{
    QString codigo, descricao, extra;
    if (!frame::SelecionaPesquisaGeralCtb(tpCtbHistorico, codigo, descricao, extra, QStringLiteral("hcCodigo"),
                                          QStringLiteral("hcDescricao"), {}))
        return;
    db::Query& q = quALFM2001;
    // An empty query has no record to edit, so the choice starts a new line. This waits until
    // something was chosen, so a cancelled search changes nothing.
    if (q.state() == db::DataSetState::Browse)
        q.isEmpty() ? ug::InserirRegistro(q) : q.edit();
    // Only the code is written; its onChange brings the description into FMHISTORICO.
    q.fieldByName(QStringLiteral("HCCODIGO")).setValue(codigo.trimmed().toLongLong());
}

void TfmLfMovIss1::PesquisarContaContabil()
{
    int conta = 0;
    QString descricao;
    // The description comes back with the account, but the line keeps only the number.
    if (!ledger::SelecionaCtbConta(conta, descricao))
        return;
    db::Query& q = quALFM2001;
    if (q.state() == db::DataSetState::Browse)
        q.isEmpty() ? ug::InserirRegistro(q) : q.edit();
    q.fieldByName(QStringLiteral("CODIGO_CONTABIL")).setAsString(QString::number(conta));
}

// Works out the amount withheld from the service value and the rate: 1000.00 at 2.5 gives 25.0000,
// and 333.33 at 2.75 gives 9.166575, kept as 9.1666. An amount typed by hand is replaced the next
// time the rate field is left.
void TfmLfMovIss1::aliquotaSaida()
{
    db::Query& q = quALFM2001;
    // Passing through the field while merely browsing must not alter the line, and a blank rate
    // leaves the amount as it stands.
    if (!q.isEditing() || dbedAliquota->text().trimmed().isEmpty())
        return;
    // Unrounded, as the book keeps it: four places.
    q.fieldByName(QStringLiteral("VALOR_IPI"))
        .setValue(Currency::divide(q.fieldByName(QStringLiteral("VALOR_CONTABIL")).asCurrency()
                                       * q.fieldByName(QStringLiteral("ALIQ_ICMS")).asCurrency(),
                                   Currency(100), RoundMode::HalfAwayFromZero));
}

// Proposes the service value as the calculation base, so 500.00 typed there also becomes
// OUTRAS_IPI. This happens only while the line is new; on a stored line the base may have been set
// apart from the value and is kept.
void TfmLfMovIss1::valorServicoSaida()
{
    db::Query& q = quALFM2001;
    const db::Field& valor = q.fieldByName(QStringLiteral("VALOR_CONTABIL"));
    // A base derived from an empty value is no typing: a line nobody typed stays so.
    if (q.state() == db::DataSetState::Insert && (q.isModified() || !valor.isNull()))
        q.fieldByName(QStringLiteral("OUTRAS_IPI")).setAsString(valor.asString());
}

void TfmLfMovIss1::GerarTitulos()
{
    db::Query& q = quALFM2001;
    // The titles are built from the record's fields, so pending edits are saved before anything is
    // read.
    ug::SalvarAlteracoes(q);
    if (!q.isActive() || q.isEmpty())
        return;
    const QString tipo = texto(q, "TIPO_MOVIMENTO_ESC");
    if (tipo == u"C")
        ug::MostraAviso(QStringLiteral("Documento está cancelado!"), true);
    const QString fornecedor = texto(q, "EMITENTE"), numero = texto(q, "NUMERO_DOCUMENTO"), serie = texto(q, "SERIE");
    const QString titulo = texto(q, "CRCODIGO").trimmed();
    // Both tests are needed: CRCODIGO says that titles were generated, the count that some still
    // exist. With titles present they are only shown; once they are all gone, the line may
    // generate them again.
    if (!titulo.isEmpty()
        && ug::ContadorDados(QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("ACPC6001"), titulo) > 0) {
        ug::CarregaParcelasPagar(fornecedor, numero, serie);
        {
            // The inner block destroys the instalment window before quParcelas is closed below.
            ug::TfmReceberMostraParcelamento parcelas(tipo == u"S");
            parcelas.ShowModal();
        }
        ug::dmGlobal->quParcelas.close();
        return;
    }
    QString tabela, descricao, extra;
    if (!frame::SelecionaPesquisaGeralCtb(tpTabVenc, tabela, descricao, extra, QStringLiteral("Codigo"), {}, {}))
        return;
    if (tipo != u"E")
        return;
    // The titles and the line's mark are one unit: a refused post leaves no titles.
    db::UnitOfWork unidade(ug::dmGlobal->IBTransaction1());
    // The titles take the full VALOR_CONTABIL; the withheld VALOR_IPI is not deducted here.
    ug::DadosDesdobraPagar d;
    d.filial = texto(q, "FILIAL");
    d.numero = numero;
    d.fornecedor = fornecedor;
    d.tabela = tabela;
    d.texto5 = QStringLiteral("D");
    d.emissao = q.fieldByName(QStringLiteral("DATA_DOC_FIS")).asDate();
    d.valor = q.fieldByName(QStringLiteral("VALOR_CONTABIL")).asCurrency();
    // The same constant beforeDelete searches for in OBSERVACAO; a different text here would leave
    // the titles behind when the line is deleted.
    d.historico = HistoricoTitulosLivro;
    d.movimento = d.emissao;
    d.serie = serie;
    d.operacao = texto(q, "OPERACAO");
    ug::DesdobraContasPagar(d);
    q.edit();
    // The mark that makes the next call show the titles instead of creating them again, and that
    // beforeDelete uses to find them.
    q.fieldByName(QStringLiteral("CRCODIGO")).setValue(numero);
    q.post();
    unidade.commit();
    // Shown after the commit, so success is announced only once titles and mark are both stored.
    ug::MostraAviso(QStringLiteral("Operação efetuada com sucesso!"), true);
}

void TfmLfMovIss1::CadastroFornecedores()
{
    // Saved first, because the lines are read again at the end.
    ug::SalvarAlteracoes(quALFM2001);
    ug::AbrirCadastroPrincipal(QStringLiteral("Fornecedores"));
    // Closing and reopening reads the suppliers anew, so that the combos show what the register
    // now holds; the lines are refreshed after the list they look up in.
    ug::dmGlobal->quFornecedor.close();
    ug::dmGlobal->quFornecedor.open();
    quALFM2001.refresh();
}

// Hands out the window held in fmLfMovIss1 as a plain form, so the caller needs no knowledge of
// this class.
ui::Form* InstanciaLfMovIss1() { return ui::formInstance(fmLfMovIss1); }

}  // namespace ctb::fiscal_books
