/*
 * Runs one modal lookup from the kind's number to three texts for the caller.
 * SelecionaPesquisaGeralCtb finds the kind and sets its condition, then MontaPesquisa creates the
 * dialog, has configurar fit it to the kind, and reads the current row after an Ok. The
 * constructor builds the controls hidden or empty for the largest layout. A search passes from
 * bbPesquisaClick to Pesquisar, which gathers the edits, lets MontaInstrucaoPesquisa write both
 * statements, opens quConsulta and counts. The event handlers read m_configuracao, so configurar
 * has to run before the dialog is shown.
 */
#include "uPesqGeralCtb.h"

#include "Controls.h"
#include "DbGrid.h"
#include "Guard.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uPesqGeralCtbTipos.h"
#include "uPesquisa.h"
#include "uPesquisaCtb.h"
#include "uPesquisaGeral.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <algorithm>

namespace ctb::frame {

ui::FormVar<TfmPesquisaGeralCtb> fmPesquisaGeralCtb;
// Read again at each search by valoresDigitados, so repeated searches in one dialog keep the same
// condition.
QString sInstrucaoSQLObrigatoria;

namespace {

// Places in the "Campo" group, in pixels: a caption column, then the edits.
constexpr int xTitulo = 8, larguraTitulo = 90, xEdit = 100, yPrimeira = 18, alturaLinha = 26;
// A row with a button needs 153 + 2 + 25 = 180 pixels, within the 182 of a plain edit. The last
// row is narrower because bbPesquisa shares its line.
constexpr int larguraEdit = 182, larguraComBotao = 153, larguraUltima = 97;

// Restores the grid's link to the result, however a search ends.
struct GradeDesligada {
    ui::DbGrid& grade;
    db::DataSource& fonte;
    explicit GradeDesligada(ui::DbGrid& g, db::DataSource& f) : grade(g), fonte(f) { grade.setDataSource(nullptr); }
    ~GradeDesligada() { grade.setDataSource(&fonte); }
};

}  // namespace

// dsConsulta takes the address of quConsulta, which the class declares first and so constructs
// first. ug::dmGlobal must already exist, as its Database1 is used here.
TfmPesquisaGeralCtb::TfmPesquisaGeralCtb()
    : Form(QStringLiteral("fmPesquisaGeralCtb")),
      quConsulta(ug::dmGlobal->Database1, QStringLiteral("quConsulta")),
      dsConsulta(&quConsulta)
{
    setCaption(QStringLiteral("Pesquisa Geral"));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    setKeyPreview(true);

    paSelecao = new QWidget(this);
    paSelecao->setObjectName(QStringLiteral("paSelecao"));
    gbSelecao = new QGroupBox(QStringLiteral("Campo"), paSelecao);
    gbSelecao->setObjectName(QStringLiteral("gbSelecao"));
    gbSelecao->setMinimumWidth(xEdit + larguraEdit + 10);
    cbCampos = new ui::ComboBox(QStringLiteral("cbCampos"), ui::ComboStyle::DropDownList, gbSelecao);
    cbCampos->setGeometry(xTitulo, yPrimeira, larguraTitulo, 21);
    edAlternativo = new ui::Edit(QStringLiteral("edAlternativo"), gbSelecao);
    edAlternativo->setCharCase(ui::CharCase::Upper);
    edAlternativo->setMaxLength(20);
    edAlternativo->setGeometry(xEdit, yPrimeira, larguraEdit, 21);
    for (int i = 0; i < 7; ++i) {
        const int y = yPrimeira + alturaLinha * (i + 1);
        laCampo[i] = new ui::Label(QStringLiteral("laCampo%1").arg(i), QString(), gbSelecao);
        laCampo[i]->setGeometry(xTitulo, y, larguraTitulo, 21);
        laCampo[i]->hide();
        mdCampo[i] = new ui::MaskEdit(QStringLiteral("mdCampo%1").arg(i), QString(), gbSelecao);
        mdCampo[i]->setGeometry(xEdit, y, larguraEdit, 21);
        mdCampo[i]->hide();
    }
    // There are six buttons for seven edits, so code that indexes sbPesq by row must check its
    // size first.
    for (int i = 0; i < 6; ++i) {
        sbPesq[i] = new ui::Button(QStringLiteral("sbPesq%1").arg(i), QStringLiteral("..."), gbSelecao);
        sbPesq[i]->setToolTip(QStringLiteral("Pesquisar"));
        sbPesq[i]->setProperty("tag", i);
        sbPesq[i]->setGeometry(xEdit + larguraComBotao + 2, yPrimeira + alturaLinha * (i + 1), 25, 21);
        sbPesq[i]->hide();
        // i is captured by value; a reference would dangle once the loop ends.
        sbPesq[i]->OnClick = [this, i] { sbPesq0Click(i); };
    }
    bbPesquisa = new ui::Button(QStringLiteral("bbPesquisa"), QStringLiteral("&OK"), gbSelecao);
    bbPesquisa->setDefault(true);
    bbPesquisa->resize(75, 25);

    rgOrdem = new ui::RadioGroup(QStringLiteral("rgOrdem"), QStringLiteral("Ordenar por "), paSelecao);
    rgOnde = CriarRgOnde(paSelecao);
    auto* selecao = new QHBoxLayout(paSelecao);
    selecao->setContentsMargins(0, 0, 0, 0);
    selecao->addWidget(gbSelecao);
    selecao->addWidget(rgOrdem);
    selecao->addWidget(rgOnde);

    dbgdGeral = new ui::DbGrid(QStringLiteral("dbgdGeral"), this);
    dbgdGeral->setReadOnly(true);
    dbgdGeral->setRowSelect(true);
    dbgdGeral->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: navy; color: white; font-weight: bold; }"));
    dbgdGeral->setDataSource(&dsConsulta);
    ug::AnexarPuPesq(*dbgdGeral);

    stInformacao = new ui::StatusBar(QStringLiteral("stInformacao"), this);
    stInformacao->addPanel(200);
    stInformacao->addPanel(50);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paSelecao);
    layout->addWidget(dbgdGeral, 1);
    layout->addWidget(stInformacao);
    resize(640, 460);

    new ug::DownIntoGrid(edAlternativo, dbgdGeral);
    for (auto* edit : mdCampo)
        new ug::DownIntoGrid(edit, dbgdGeral);
    bbPesquisa->OnClick = [this] { bbPesquisaClick(); };
    dbgdGeral->OnDblClick = [this] { dbgdGeralDblClick(); };
    quConsulta.afterOpen = [this](db::DataSet&) { quConsultaAfterOpen(); };
    OnActivate = [this] { FormActivate(); };
    ug::TeclasPesquisa(*this, *dbgdGeral, [this] { dbgdGeralDblClick(); });
}

bool TfmPesquisaGeralCtb::MontaPesquisa(QString& Codigo, QString& Descricao, QString& Extra,
                                         const QString& CampoCodigo, const QString& CampoDescricao,
                                         const QString& CampoExtra, const ConfiguracaoPesquisa& configuracao,
                                         const db::DataSet* dataSet)
{
    std::unique_ptr<TfmPesquisaGeralCtb> dialogo(ui::createForm(fmPesquisaGeralCtb));
    dialogo->configurar(configuracao, dataSet);
    if (dialogo->ShowModal() != ui::ModalResult::Ok)
        return false;
    db::Query& q = dialogo->quConsulta;
    // All three are read before any is written: a caller may pass one text twice.
    auto valor = [&](const QString& campo) {
        // The tests stand before fieldByName, so a field is asked for only when a row is there to
        // read.
        return campo.isEmpty() || !q.isActive() || q.isEmpty() ? QString() : q.fieldByName(campo).asString();
    };
    const QString codigo = valor(CampoCodigo), descricao = valor(CampoDescricao), extra = valor(CampoExtra);
    // The three values are copies by now, so closing the query does not affect them.
    q.close();
    Codigo = codigo;
    Descricao = descricao;
    Extra = extra;
    return true;
}

// Grid columns are added without clearing earlier ones, so a second call on the same dialog would
// repeat them.
void TfmPesquisaGeralCtb::configurar(const ConfiguracaoPesquisa& configuracao, const db::DataSet* dataSet)
{
    m_configuracao = configuracao;
    DataSetPesquisa = dataSet;
    setCaption(configuracao.titulo);
    if (dataSet)
        ug::CarregaCamposTabela(*dataSet, *cbCampos);
    // With no field chosen the alternative filter stays off, even if edAlternativo has text.
    cbCampos->setCurrentIndex(-1);

    const int linhas = std::min<int>(int(configuracao.linhas.size()), int(mdCampo.size()));
    // Three rows give 26 * 3 + 45 = 123 pixels.
    paSelecao->setFixedHeight(alturaLinha * linhas + 45);
    QStringList ordens;
    for (int i = 0; i < linhas; ++i) {
        const LinhaPesquisa& l = configuracao.linhas[i];
        laCampo[i]->setText(l.titulo);
        laCampo[i]->show();
        mdCampo[i]->show();
        // A length of 0 means no limit and becomes 32767, the usual maximum of a Qt line edit.
        mdCampo[i]->setMaxLength(l.tamanho > 0 ? l.tamanho : 32767);
        ordens << l.titulo;
        const bool botao = l.pesquisa >= 1 && i < int(sbPesq.size());
        mdCampo[i]->resize(botao ? larguraComBotao : larguraEdit, mdCampo[i]->height());
        if (i < int(sbPesq.size()))
            sbPesq[i]->setVisible(botao);
        // The last row is resized after the general sizing, to make room for bbPesquisa: it starts
        // at 100 + 97 + 29 = 226 beside a row button, or at 201 without one.
        if (i == linhas - 1) {
            mdCampo[i]->resize(larguraUltima, mdCampo[i]->height());
            if (botao)
                sbPesq[i]->move(xEdit + larguraUltima + 2, sbPesq[i]->y());
            bbPesquisa->move(xEdit + larguraUltima + (botao ? 29 : 4), mdCampo[i]->y() - 2);
        }
    }
    rgOrdem->setItems(ordens);
    // For example, "aafc84pz.piCodigo" becomes "piCodigo", and a name without a dot stays as it
    // is.
    for (const auto& g : configuracao.grade) {
        // A column qualified for the statement comes back under its own name.
        auto& coluna = dbgdGeral->addColumn(g.campo.section(u'.', -1));
        coluna.setTitle(g.titulo);
        coluna.setWidth(g.largura);
    }
    rgOrdem->setItemIndex(0);
    // An untouched masked edit stores its separators and blanks, which is why the statement
    // builder's emptiness test knows both mask shapes.
    for (int i = 0; i < linhas; ++i) {
        if (configuracao.linhas[i].tipo == u"D")
            mdCampo[i]->setEditMask(QStringLiteral("!99/99/99;1;_"));
        else if (configuracao.linhas[i].tipo == u"H")
            mdCampo[i]->setEditMask(QStringLiteral("!99:99;1;_"));
    }
}

ValoresPesquisa TfmPesquisaGeralCtb::valoresDigitados() const
{
    ValoresPesquisa v;
    for (int i = 0; i < int(m_configuracao.linhas.size()) && i < int(mdCampo.size()); ++i)
        v.textos << mdCampo[i]->storedText();
    v.onde = rgOnde->itemIndex();
    v.ordem = rgOrdem->itemIndex();
    const QList<db::Field*> campos = DataSetPesquisa ? DataSetPesquisa->fields() : QList<db::Field*>();
    // The combo's index is used as a position in the dataset's field list, so the combo must keep
    // that list's order.
    if (const int i = cbCampos->currentIndex(); i >= 0 && i < campos.size())
        v.alternativo = CampoAlternativo{campos[i]->fieldName(), campos[i]->dataType(), campos[i]->size()};
    v.textoAlternativo = edAlternativo->text();
    v.instrucaoObrigatoria = sInstrucaoSQLObrigatoria;
    return v;
}

QString TfmPesquisaGeralCtb::Pesquisar()
{
    ui::WaitCursor espera;
    // Unlinked before the query closes, the grid does not follow the close and reopen; it is
    // linked again after the count, or when an exception leaves the method.
    GradeDesligada desligada(*dbgdGeral, dsConsulta);
    const InstrucaoPesquisa instrucao = MontaInstrucaoPesquisa(m_configuracao, valoresDigitados());
    quConsulta.close();
    quConsulta.setSql(instrucao.pesquisa);
    // Parameters belong to the statement just set, so they follow setSql and precede open.
    for (const auto& [nome, valor] : instrucao.valores)
        quConsulta.setParam(nome, valor);
    quConsulta.open();

    // The count binds the same values as the search, so both describe the same conditions.
    return QString::number(ContarRegistros(instrucao.contagem, instrucao.valores));
}

void TfmPesquisaGeralCtb::bbPesquisaClick()
{
    const int encontrados = Pesquisar().toInt();
    // The table's total is passed as a function, so it is queried only if the status bar code
    // calls it.
    AtualizarStatusPesquisa(*stInformacao, encontrados, [this] { return TotalDaTabela(m_configuracao.tabela); });
}

// A confirmation needs a search: before the first one there is nothing to choose.
// An empty result confirms with empty texts.
void TfmPesquisaGeralCtb::dbgdGeralDblClick()
{
    if (quConsulta.isActive())
        setModalResult(ui::ModalResult::Ok);
}

void TfmPesquisaGeralCtb::sbPesq0Click(int tag)
{
    if (tag >= 0 && tag < int(m_configuracao.linhas.size()))
        RetornaPesquisa(*mdCampo[tag], m_configuracao.linhas[tag].pesquisa);
}

void TfmPesquisaGeralCtb::RetornaPesquisa(ui::MaskEdit& edit, int pesquisa)
{
    if (pesquisa != 1)
        return;
    QString codigo, nome;
    // The edit receives the FNOME read by the returned code, not the name handed back in nome. A
    // false answer leaves the edit unchanged.
    if (ug::SelecionaFornecedor(codigo, nome, false))
        edit.setText(ug::CarregaDado(QStringLiteral("FNOME"), QStringLiteral("AUGC0501"),
                                     QStringLiteral("where FCOD = :pFCod"), {{QStringLiteral("pFCod"), codigo}}));
}

void TfmPesquisaGeralCtb::FormActivate()
{
    // Row 1 of this kind is "Descrição"; reordering its rows would move the focus to another
    // field.
    if (m_configuracao.tipo == tpTabVenc)
        mdCampo[1]->setFocus();
}

void TfmPesquisaGeralCtb::quConsultaAfterOpen()
{
    // The kind is looked up again because the dialog keeps a copy of its configuration, which does
    // not include aoAbrir.
    if (const TipoPesquisaCtb* tipo = TipoPesquisaConfigurado(m_configuracao.tipo); tipo && tipo->aoAbrir)
        tipo->aoAbrir(quConsulta, DataSetPesquisa);
}

bool SelecionaPesquisaGeralCtb(int Tipo, QString& Codigo, QString& Descricao, QString& Extra,
                               const QString& CampoCodigo, const QString& CampoDescricao, const QString& CampoExtra)
{
    // A condition set for this lookup, by its kind or by its caller, ends with it.
    struct Limpa {
        // The object exists before the kind is looked up, so the early return for an unknown kind
        // and an exception both clear the condition.
        ~Limpa() { sInstrucaoSQLObrigatoria.clear(); }
    } limpa;
    const TipoPesquisaCtb* tipo = TipoPesquisaConfigurado(Tipo);
    if (!tipo)
        return false;
    // The kind's condition replaces one set by the caller, even when it is empty, which brings
    // back the default where line.
    if (tipo->instrucaoObrigatoria)
        sInstrucaoSQLObrigatoria = tipo->instrucaoObrigatoria();
    // This local may own the query whose fields the dialog reads through a bare pointer, so it
    // must live until the modal call returns.
    const DataSetPesquisa dataSet = tipo->dataSet ? tipo->dataSet() : DataSetPesquisa{};
    return TfmPesquisaGeralCtb::MontaPesquisa(Codigo, Descricao, Extra, CampoCodigo, CampoDescricao, CampoExtra,
                                              tipo->configuracao, dataSet.dataSet);
}

}  // namespace ctb::frame
