#include "uPesqCtbLanc.h"

#include "Controls.h"
#include "DbGrid.h"

#include "DataSet.h"
#include "Field.h"
#include "Guard.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uDataCtb.h"
#include "uJanela.h"
#include "uMensagens.h"
#include "uPesqCtbConta.h"
#include "uPesquisa.h"
#include "uPesquisaCtb.h"
#include "uPesquisaGeral.h"
#include "uSeleciona.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace ctb::ledger {

using namespace frame;  // the shared search pieces

ui::FormVar<TfmPesquisaCtbLancamento> fmPesquisaCtbLancamento;

namespace {

const char* const kOrdem[] = {"lanc.pcCodigo",       "lanc.lcdatalancamento", "lanc.lcDataInclusao",
                              "ccusto.ccdescricao", "conta.pcTipo",          "lanc.lchistorico",
                              "lanc.lcSequencia"};

// The looked-up fields of the entry dataset are not columns of ACBM19LC: a free
// condition on them goes to the joined table that holds them.
QString colunaDoCampo(const QString& field)
{
    static const QHash<QString, QString> lookups = {
        {QStringLiteral("PCDESCRICAO"), QStringLiteral("Conta.PCDESCRICAO")},
        {QStringLiteral("LCCONTRAPARTIDADESCRICAO"), QStringLiteral("Part.PCDESCRICAO")},
        {QStringLiteral("CCDESCRICAO"), QStringLiteral("CCusto.CCDESCRICAO")},
        {QStringLiteral("PCTIPO"), QStringLiteral("Conta.PCTIPO")},
        {QStringLiteral("PCSALDO"), QStringLiteral("Conta.PCSALDO")},
    };
    return lookups.value(field.toUpper(), QStringLiteral("Lanc.") + field);
}

// A date edit left blank adds nothing; a text that is no date stops the search.
std::optional<QDate> dataDigitada(const QString& text)
{
    if (QString(text).remove(u'/').trimmed().isEmpty())
        return std::nullopt;
    QString t = text.trimmed();
    std::optional<QDate> d = ptbr::parseDate(t, t.size() <= 8 ? QStringLiteral("dd/mm/yy") : QStringLiteral("dd/mm/yyyy"));
    if (!d)
        ug::MostraErro(QStringLiteral("Data informada inválida."));
    return d;
}

// Double-click on an edit.
class DuploClique : public QObject {
public:
    DuploClique(QWidget* w, std::function<void()> fn) : QObject(w), m_fn(std::move(fn)) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick) {
            ui::guard(m_fn);
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_fn;
};

struct ColunaLanc {
    const char* field;
    const char* title;
    int width;
};

}  // namespace

TfmPesquisaCtbLancamento::TfmPesquisaCtbLancamento()
    : Form(QStringLiteral("fmPesquisaCtbLancamento")),
      quConsulta(ug::dmGlobal->Database1, QStringLiteral("quConsulta")),
      dsConsulta(&quConsulta)
{
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    setKeyPreview(true);

    auto* gbCampo = new QGroupBox(QStringLiteral("Campo"), this);
    auto* campos = new QGridLayout(gbCampo);
    auto label = [&](const char* text, int row, int col) {
        campos->addWidget(new QLabel(QString::fromUtf8(text), gbCampo), row, col);
    };
    edConta = new ui::Edit(QStringLiteral("edConta"), gbCampo);
    edConta->setMaxLength(30);
    sbPesqConta = new ui::Button(QStringLiteral("sbPesqConta"), QStringLiteral("..."), gbCampo);
    sbPesqConta->setToolTip(QStringLiteral("Pesquisar Conta"));
    auto dateEdit = [&](const char* name) {
        auto* d = new ui::DateEdit(QString::fromLatin1(name), gbCampo);
        d->setTwoDigitYear(true);
        return d;
    };
    mdDataLInicio = dateEdit("mdDataLInicio");
    mdDataLFinal = dateEdit("mdDataLFinal");
    mdDataIInicio = dateEdit("mdDataIInicio");
    mdDataIFinal = dateEdit("mdDataIFinal");
    edValorIni = new ui::CurrencyEdit(QStringLiteral("edValorIni"), gbCampo);
    edValorFim = new ui::CurrencyEdit(QStringLiteral("edValorFim"), gbCampo);
    edCCusto = new ui::Edit(QStringLiteral("edCCusto"), gbCampo);
    edCCusto->setMaxLength(28);
    sbPesqCC = new ui::Button(QStringLiteral("sbPesqCC"), QStringLiteral("..."), gbCampo);
    sbPesqCC->setToolTip(QStringLiteral("Pesquisar Centro de Custo"));
    edHist = new ui::Edit(QStringLiteral("edHist"), gbCampo);
    edHist->setMaxLength(28);
    sbPesqHist = new ui::Button(QStringLiteral("sbPesqHist"), QStringLiteral("..."), gbCampo);
    sbPesqHist->setToolTip(QStringLiteral("Pesquisar Históricos "));
    cbCampos = new ui::ComboBox(QStringLiteral("cbCampos"), ui::ComboStyle::DropDownList, gbCampo);
    edAlternativo = new ui::Edit(QStringLiteral("edAlternativo"), gbCampo);
    edAlternativo->setCharCase(ui::CharCase::Upper);
    edAlternativo->setMaxLength(20);
    bbPesquisa = new ui::Button(QStringLiteral("bbPesquisa"), QStringLiteral("OK"), gbCampo);
    bbPesquisa->setDefault(true);

    label("Conta", 0, 0);
    campos->addWidget(edConta, 0, 1, 1, 3);
    campos->addWidget(sbPesqConta, 0, 4);
    // A row "caption: from ... até to".
    auto faixa = [&](const char* caption, int row, QWidget* from, QWidget* to) {
        label(caption, row, 0);
        campos->addWidget(from, row, 1);
        label("até", row, 2);
        campos->addWidget(to, row, 3);
    };
    faixa("Data Lançamento", 1, mdDataLInicio, mdDataLFinal);
    faixa("Data Inclusão", 2, mdDataIInicio, mdDataIFinal);
    faixa("Valor Lançamento", 3, edValorIni, edValorFim);
    label("Centro de Custo", 4, 0);
    campos->addWidget(edCCusto, 4, 1, 1, 3);
    campos->addWidget(sbPesqCC, 4, 4);
    label("Histórico", 5, 0);
    campos->addWidget(edHist, 5, 1, 1, 3);
    campos->addWidget(sbPesqHist, 5, 4);
    campos->addWidget(cbCampos, 6, 0);
    campos->addWidget(edAlternativo, 6, 1, 1, 3);
    campos->addWidget(bbPesquisa, 6, 4);

    rgOnde = CriarRgOnde(this);
    rgOrdem = new ui::RadioGroup(QStringLiteral("rgOrdem"), QStringLiteral("Ordenar por "), this);
    rgOrdem->setItems({QStringLiteral("Conta"), QStringLiteral("Data Lcto."), QStringLiteral("Inclusão"),
                       QStringLiteral("Centro de Custo"), QStringLiteral("Tipo"), QStringLiteral("Histórico"),
                       QStringLiteral("Nº Lcto. ")});
    rgOrdem->setColumns(2);
    rgOrdem->setItemIndex(0);

    dbgdPesquisaCtbLancamento = new ui::DbGrid(QStringLiteral("dbgdPesquisaCtbLancamento"), this);
    dbgdPesquisaCtbLancamento->setReadOnly(true);
    dbgdPesquisaCtbLancamento->setRowSelect(true);
    dbgdPesquisaCtbLancamento->setDataSource(&dsConsulta);
    const ColunaLanc colunas[] = {
        {"LCSEQUENCIA", "Nº Lcto.", 40},
        {"PCCODIGO", "Conta", 58},
        {"PCDESCRICAO", "Descrição", 294},
        {"LCLOTE", "Lote", 45},
        {"LCDATALANCAMENTO", "Lançamento", 62},
        {"LCVALORCREDITO", "Valor Crédito", 0},
        {"LCVALORDEBITO", "Débito", 0},
        {"CCCODIGO", "C.Custo", 50},
        {"CCDESCRICAO", "C.Custo Descrição", 152},
        {"LCCONTRAPARTIDA", "Contra Partida", 0},
        {"LCCONTRAPARTIDADESCRICAO", "Descrição Contra Partida", 228},
        {"LCCONTRAPARTIDASEQ", "Nº Contra Partida", 0},
        {"LCDOCUMENTO", "Documento", 0},
        {"HCCODIGO", "Cód.Hist.", 44},
        {"LCHISTORICO", "Hist", 0},
        {"LCDATAINCLUSAO", "Inclusão", 0},
    };
    for (const auto& c : colunas) {
        auto& col = dbgdPesquisaCtbLancamento->addColumn(QString::fromLatin1(c.field));
        col.setTitle(QString::fromUtf8(c.title));
        if (c.width)
            col.setWidth(c.width);
    }
    ug::AnexarPuPesq(*dbgdPesquisaCtbLancamento);

    stInformacao = MontarJanelaPesquisa(this, gbCampo, {rgOnde, rgOrdem}, dbgdPesquisaCtbLancamento);
    resize(900, 560);

    RastrearAbertura(quConsulta, QStringLiteral("quConsultaOpen"));

    ug::CarregarConfiguracaoJanela(*this);
    ug::SalvarConfiguracaoDBGrid(*dbgdPesquisaCtbLancamento, true);

    bbPesquisa->OnClick = [this] { bbPesquisaClick(); };
    sbPesqConta->OnClick = [this] {
        int codigo = 0;
        QString descricao;
        if (SelecionaCtbConta(codigo, descricao))
            edConta->setText(descricao);
    };
    sbPesqCC->OnClick = [this] {
        QString descricao, r2, r3;
        if (ug::SelecionaPesquisaGeral(20, descricao, r2, r3, QStringLiteral("CCDESCRICAO")))
            edCCusto->setText(descricao);
    };
    sbPesqHist->OnClick = [this] {
        QString descricao, r2, r3;
        if (ug::SelecionaPesquisaGeral(33, descricao, r2, r3, QStringLiteral("HCDESCRICAO")))
            edHist->setText(descricao);
    };
    new DuploClique(edAlternativo, [this] { edAlternativoDblClick(); });
    dbgdPesquisaCtbLancamento->OnDblClick = [this] { setModalResult(ui::ModalResult::Ok); };
    dbgdPesquisaCtbLancamento->OnTitleClick = [this](int column) {
        ug::OrdenarPorColuna(*dbgdPesquisaCtbLancamento, column);
    };
    OnShow = [this] { ativar(); };
    OnClose = [this](ui::CloseAction&) {
        ug::SalvarConfiguracaoJanela(*this);
        ug::SalvarConfiguracaoDBGrid(*dbgdPesquisaCtbLancamento, false);
    };
}

void TfmPesquisaCtbLancamento::ativar()
{
    setCaption(QStringLiteral("Pesquisa dos Lançamentos Contábeis de ") + ug::dmGlobal->sEmpresaNome);
    const bool contra = ug::dmGlobal->MostrarColunaContraPartida();
    for (int c : {9, 10, 11})
        dbgdPesquisaCtbLancamento->column(c).setVisible(contra);
    const bool cc = ug::dmGlobal->MostrarColunaCentroCusto();
    for (int c : {7, 8})
        dbgdPesquisaCtbLancamento->column(c).setVisible(cc);
    edConta->setFocus();
    if (frame::dmCtb)
        ug::CarregaCamposTabela(frame::dmCtb->quCtbLanc, *cbCampos);
    cbCampos->setCurrentIndex(-1);
}

void TfmPesquisaCtbLancamento::edAlternativoDblClick()
{
    QStringList names;
    for (int i = 0; i < cbCampos->count(); ++i)
        names << cbCampos->itemText(i);
    QString chosen;
    if (ug::SelecionaFitraLista(QStringLiteral("Pesquisa de Campo"), QStringLiteral("Filtro"), names, chosen))
        cbCampos->setCurrentIndex(cbCampos->findText(chosen));
}

void TfmPesquisaCtbLancamento::bbPesquisaClick()
{
    Pesquisar(edConta->text(), mdDataLInicio->text(), mdDataLFinal->text(), mdDataIInicio->text(),
              mdDataIFinal->text(), edCCusto->text(), edHist->text(), edValorIni->value(), edValorFim->value());
}

void TfmPesquisaCtbLancamento::Pesquisar(const QString& conta, const QString& dataLIni, const QString& dataLFim,
                                            const QString& dataIIni, const QString& dataIFim, const QString& cCusto,
                                            const QString& historico, Currency valorIni, Currency valorFim)
{
    ui::WaitCursor wait;
    const Onde onde = OndeEscolhido(*rgOnde);
    Condicoes c;
    const QString empresa = c.bind(ug::dmGlobal->iEmpresaAtiva);
    c.sql = QStringLiteral(" where Lanc.PACodigo = ") + empresa;
    c.like(QStringLiteral("upper(Conta.pcdescricao)"), conta, onde);
    auto data = [&](const QString& column, const char* op, const QString& text) {
        if (auto d = dataDigitada(text))
            c.sql += QStringLiteral(" and %1 %2 %3").arg(column, QString::fromLatin1(op), c.bind(*d));
    };
    data(QStringLiteral("Lanc.lcDataLancamento"), ">=", dataLIni);
    data(QStringLiteral("Lanc.lcDataLancamento"), "<=", dataLFim);
    data(QStringLiteral("Lanc.lcDataInclusao"), ">=", dataIIni);
    data(QStringLiteral("Lanc.lcDataInclusao"), "<=", dataIFim);
    if (valorIni > Currency())
        c.add(QStringLiteral(" and ((Lanc.lcValorCredito > 0 and Lanc.lcValorCredito >= :pValIni) or "
                             "(Lanc.lcValorDebito > 0 and Lanc.lcValorDebito >= :pValIni))"),
              {{QStringLiteral("pValIni"), valorIni}});
    if (valorFim > Currency())
        c.add(QStringLiteral(" and ((Lanc.lcValorCredito > 0 and Lanc.lcValorCredito <= :pValFim) or "
                             "(Lanc.lcValorDebito > 0 and Lanc.lcValorDebito <= :pValFim))"),
              {{QStringLiteral("pValFim"), valorFim}});
    c.like(QStringLiteral("upper(CCusto.ccdescricao)"), cCusto, onde);
    c.like(QStringLiteral("upper(Lanc.lcHistorico)"), historico, onde);
    if (cbCampos->currentIndex() >= 0 && frame::dmCtb) {
        const QString campo = cbCampos->currentText();
        const db::Field& field = frame::dmCtb->quCtbLanc.fieldByName(campo);
        ug::Filtro f;
        try {
            f = ug::AdicionaFiltro(colunaDoCampo(campo), edAlternativo->text(), QString(), field.dataType(),
                                   QStringLiteral("I"));
        } catch (const db::DataSetError&) {
            ug::MostraAviso(QStringLiteral("O valor \"%1\" não serve para o campo %2. Informe um valor do tipo do campo.")
                                .arg(edAlternativo->text(), campo),
                            true);
        }
        // A text longer than the column can equal no row.
        if (!f.isEmpty() && field.dataType() == db::FieldType::String && field.size() > 0
            && edAlternativo->text().trimmed().size() > field.size() && !edAlternativo->text().contains(u'%'))
            c.sql += QStringLiteral(" and 1 = 0");
        else
            c.add(f.sql, f.params);
    }
    // Each lookup joins on its table's key, so it never adds or drops an entry:
    // the count takes only the joins its conditions name.
    const QString juncoes[] = {
        QStringLiteral(" left join AUGC19CC CCusto on CCusto.CCCodigo = Lanc.CCCodigo"),
        QStringLiteral(" left join ACBC15PC Conta on Conta.PCCodigo = Lanc.PCCodigo and Conta.PACodigo = %1").arg(empresa),
        QStringLiteral(" left join ACBC15PC Part on Part.PCCodigo = Lanc.LCContraPartida and Part.PACodigo = %1").arg(empresa),
    };
    static const QRegularExpression apelidos[] = {
        QRegularExpression(QStringLiteral("\\bCCusto\\."), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("\\bConta\\."), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("\\bPart\\."), QRegularExpression::CaseInsensitiveOption),
    };
    QString from = QStringLiteral("from ACBM19LC Lanc");
    QString fromContagem = from;
    for (int j = 0; j < 3; ++j) {
        from += juncoes[j];
        if (c.sql.contains(apelidos[j]))
            fromContagem += juncoes[j];
    }
    from += c.sql;
    fromContagem += c.sql;
    const int ordem = qBound(0, rgOrdem->itemIndex(), 6);
    quConsulta.close();
    quConsulta.setSql(QStringLiteral("select Lanc.*, CCusto.CCDescricao, Conta.PCDescricao, "
                                     "Part.PCDescricao as LCContraPartidaDescricao, Conta.pcTipo, Conta.pcSaldo ")
                      + from + QStringLiteral(" Order by ") + QString::fromLatin1(kOrdem[ordem]));
    c.applyTo(quConsulta);
    MostrarSqlSeDetectar(QStringLiteral("SQL Consulta"), quConsulta.sqlWithParams());
    quConsulta.open();
    if (ug::dmGlobal->bDetectarErroSQL)
        MostrarSqlSeDetectar(QStringLiteral("SQL Total Registros"), QStringLiteral("select Count(*) as TotReg ") + fromContagem);
    stInformacao->setPanelText(1, QString());
    m_contagem.iniciar(QStringLiteral("select Count(*) as TotReg ") + fromContagem, c.params,
                       stInformacao->panelText(0).isEmpty() ? QStringLiteral("ACBM19LC") : QString(),
                       [this](int encontrados, std::optional<int> total) {
                           AtualizarStatusPesquisa(*stInformacao, encontrados, [&] { return total; });
                       });
}

QString TfmPesquisaCtbLancamento::AguardarContagem()
{
    m_contagem.aguardar();
    return stInformacao->panelText(1);
}

bool SelecionaCtbLancamento(int& sequencia)
{
    frame::CriarDataCtb();
    return SelecionarModal<TfmPesquisaCtbLancamento>(fmPesquisaCtbLancamento, {}, [&](TfmPesquisaCtbLancamento& f) {
        db::Query& q = f.quConsulta;
        sequencia = q.isActive() && !q.isEmpty() ? int(q.fieldByName(QStringLiteral("LCSEQUENCIA")).value().asInt()) : 0;
        q.close();
        ug::dmGlobal->quGeral.close();
    });
}

}  // namespace ctb::ledger
