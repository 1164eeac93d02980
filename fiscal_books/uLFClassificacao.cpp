/*
 * Builds the window that edits the fiscal classifications and runs the jobs that hang on them:
 * loading a tax rate file, updating the NCM lists, showing branch rates and opening the GNRE
 * links. The constructor binds the controls to the shared query behind dados(), lays out the rows,
 * then wires the buttons and linked labels to the methods below. The approximate tax mode decides
 * which rate controls are visible and which import runs. Both imports choose a file and parse it
 * completely before they write. Jobs that leave the current row behind save it first, because they
 * reopen the list or need a stored CODIGO.
 */
#include "uLFClassificacao.h"

#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "Messages.h"
#include "Udatamod.h"
#include "uCadRecGNRE.h"
#include "uClasFisc.h"
#include "uClasMonofasico.h"
#include "uControlesJanela.h"
#include "uDados.h"
#include "uLFClasMonofasicos.h"
#include "uListasCadastro.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uPesquisa.h"
#include "uPesquisaGeral.h"
#include "uRegistro.h"
#include "uRelatorioGrade.h"
#include "uSeleciona.h"
#include "uTabelaIBPT.h"

#include <QFile>
#include <QFileInfo>
#include <QVBoxLayout>
#include <optional>

namespace ctb::fiscal_books {

ui::FormVar<TfmLFClassificacao> fmLFClassificacao;

namespace {

// The description that drives the base register window. The query comes from a function instead of
// a stored reference, so it is looked up when the base window asks for it.
RegisterDescription descricaoClassificacao()
{
    RegisterDescription d;
    d.nome = QStringLiteral("fmLFClassificacao");
    d.titulo = QStringLiteral("Classificação Fiscal");
    d.dados = []() -> db::Query& { return ug::quClasFisc(); };
    d.campoCodigo = QStringLiteral("CODIGO");
    d.tabela = QStringLiteral("AFVC1201");
    d.colunaProximo = QStringLiteral("codigo");
    // The mask and the ceiling agree on three digits: 999 is the largest code that fits "000".
    // Widening one means widening the other.
    d.mascara = QStringLiteral("000");
    d.maior = 999;
    d.tipoPesquisa = 26;
    d.colunaPesquisa = QStringLiteral("CODIGO");
    d.guardaPosicao = true;
    d.imprimir = [](RegisterWindow& w) { ug::GridtoRelatorio(*w.dbgdRegistros); };
    return d;
}

const QString kImportar = QStringLiteral("[TfmLFClassificacao.ImportarDadosTabelaIbpt]");

// Shown by lerArquivo before a file is read for the per-classification import. It leaves column 4
// out, while the branch text below describes all eight columns.
const char* const kPadraoClassificacao =
    "Padrão do Arquivo:\r    Coluna 1  -->  NCM\r    Coluna 2  -->  Variação\r    Coluna 3  -->  Tabela\r"
    "    Coluna 5  -->  Imposto Nacional\r    Coluna 6  -->  Imposto Importação\r\r"
    "*** Só são importados, dos NCM, os valores SEM variação";
const char* const kPadraoFilial =
    "Padrão do Arquivo:\r    Coluna 1  -->  NCM\r    Coluna 2  -->  Variação\r    Coluna 3  -->  Tabela\r"
    "    Coluna 4  -->  Descrição\r    Coluna 5  -->  Imposto Nacional\r    Coluna 6  -->  Imposto Importação\r"
    "    Coluna 7  -->  Imposto Estadual\r    Coluna 8  -->  Imposto Municipal\r\r"
    "*** Só são importados, dos NCM, os valores SEM variação";

// Gives nothing both when the dialog is cancelled and when the chosen path is not an existing
// regular file, such as a folder. No message is shown here, so the callers cannot tell the two
// cases apart.
std::optional<QString> arquivoDeImpostos()
{
    const auto arquivo = ui::msg::openFile(
        {QStringLiteral("Selecionar Arquivo da Tabela de Impostos"), QStringLiteral("CSV|*.csv"), {}, QStringLiteral(".CSV")});
    if (!arquivo || !QFileInfo(*arquivo).isFile())
        return std::nullopt;
    return arquivo;
}

// The layout notice when asked for, then the file read whole and parsed; nothing
// when it cannot be read or a line is bad, which is shown.
std::optional<ArquivoIBPT> lerArquivo(const QString& caminho, const char* padrao)
{
    if (ug::dmGlobal->bDetectarErroSQL)
        ug::MostraAviso(QString::fromUtf8(padrao), false);
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        ug::MostraAviso(QStringLiteral("Não foi possível ler o arquivo %1.").arg(caminho), false);
        return std::nullopt;
    }
    try {
        // Parsing happens before any caller touches the database, so a bad line stops the import
        // with nothing written. Only ErroArquivoIBPT is turned into a notice; any other exception
        // goes on to the caller.
        return LerArquivoIBPT(f.readAll());
    } catch (const ErroArquivoIBPT& e) {
        ug::MostraAviso(e.mensagem(), false);
        return std::nullopt;
    }
}

}  // namespace

TfmLFClassificacao::TfmLFClassificacao() : RegisterWindow(descricaoClassificacao())
{
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    db::Query& q = dados();
    // The lookup below needs two sources: dsRegistro for the field being edited and dsMonofasico
    // for the list to choose from. The list's query is opened later, in OnActivate.
    dsMonofasico.setDataSet(&ug::quClasMonofasico());

    btnImportar = ledger::BotaoComDica(this, "btnImportar", "Impostos", "Atualizar Tabela de Impostos");
    SbAtualizaNCM = ledger::BotaoComDica(this, "SbAtualizaNCM", "NCM", "Atualizar a lista oficial de NCM");
    // The suite's form designer is not available here.
    sbHalvoCreator = ledger::BotaoComDica(this, "sbHalvoCreator", "+", "Campos Criados no HalvoCreator");
    sbHalvoCreator->hide();
    dbedNumeroCF = ledger::CampoLigado(this, &dsRegistro, "dbedNumeroCF", "NUMERO_CF");
    dbedDescricao = ledger::CampoLigado(this, &dsRegistro, "dbedDescricao", "DESCRICAO_CF");
    dbedDescricao->setMinimumWidth(360);
    dbedDescNCM = ledger::CampoLigado(this, &dsRegistro, "dbedDescNCM", "FLDESCNCM");
    dbedDescNCM->setReadOnly(true);
    dbedDescNCM->setFocusPolicy(Qt::NoFocus);
    dbedDescNCM->setMinimumWidth(360);
    dbedPIS = ledger::CampoLigado(this, &dsRegistro, "dbedPIS", "FLPIS");
    dbedCOFINS = ledger::CampoLigado(this, &dsRegistro, "dbedCOFINS", "FLCOFINS");
    // The row keeps the code, the first two characters of the item chosen.
    auto lista = [this](const char* nome, const char* campo, const QStringList& itens, int largura) {
        // The new combo has this window as its parent, so Qt deletes it with the window. Equal
        // minimum and maximum widths fix its size whatever the length of its items.
        auto* c = new ui::DbComboBox(QString::fromLatin1(nome), ui::ComboStyle::DropDownList, this);
        c->setItems(itens);
        c->setDataSource(&dsRegistro);
        c->setDataField(QString::fromLatin1(campo));
        c->setMinimumWidth(largura);
        c->setMaximumWidth(largura);
        return c;
    };
    // The empty item in front gives the user a way to choose no CST in a list that accepts no
    // typing.
    const QStringList cst = QStringList{QString()} + ug::CSTPisCofins();
    dbcbCSTPIS = lista("dbcbCSTPIS", "FLCSTPIS", cst, 420);
    dbcbCSTCOFINS = lista("dbcbCSTCOFINS", "FLCSTCOFINS", cst, 420);
    dblcMonofasico = new ui::DbLookupCombo(QStringLiteral("dblcMonofasico"), this);
    dblcMonofasico->setDataSource(&dsRegistro);
    // NCNTCODIGO is both the field written in the classification and the key in the list. The two
    // list fields, separated by a semicolon, let the user see the description together with the
    // SPED code.
    dblcMonofasico->setDataField(QStringLiteral("NCNTCODIGO"));
    dblcMonofasico->setListSource(&dsMonofasico);
    dblcMonofasico->setKeyField(QStringLiteral("NCNTCODIGO"));
    dblcMonofasico->setListField(QStringLiteral("NCNTDESCRICAO;NCNTCODIGOSPED"));
    dblcMonofasico->setMinimumWidth(300);
    dblcMonofasico->setMaximumWidth(300);
    bbPesqClasMonof = ledger::BotaoComDica(this, "bbPesqClasMonof", "...", "Pesquisar");
    bbPesqClasMonof->setFixedWidth(28);
    // A plain edit bound to no field, since the SPED code belongs to the monophasic table and not
    // to this row. mostraCodigoSPED fills it.
    edCodigoSPED = new ui::Edit(QStringLiteral("edCodigoSPED"), this);
    edCodigoSPED->setReadOnly(true);
    edCodigoSPED->setFocusPolicy(Qt::NoFocus);
    edCodigoSPED->setMaximumWidth(90);
    dbedLegenda = ledger::CampoLigado(this, &dsRegistro, "dbedLegenda", "FLLEGENDA");
    dbedTextoLegenda = ledger::CampoLigado(this, &dsRegistro, "dbedTextoLegenda", "FLLEGENDATEXTO");
    dbedTextoLegenda->setMinimumWidth(360);
    dbedIPICompra = ledger::CampoLigado(this, &dsRegistro, "dbedIPICompra", "FLIPICOMPRA");
    dbedImpostoNacional = ledger::CampoLigado(this, &dsRegistro, "dbedImpostoNacional", "FLALIQIMPOSTONAC");
    dbedImpostoImportacao = ledger::CampoLigado(this, &dsRegistro, "dbedImpostoImportacao", "FLALIQIMPOSTOIMP");
    dbcbIncidenciaPrev = lista("dbcbIncidenciaPrev", "FLINCIDENCIAPREV", {QStringLiteral("Sim"), QStringLiteral("Não")}, 80);
    dbedPercIncidenciaPrev = ledger::CampoLigado(this, &dsRegistro, "dbedPercIncidenciaPrev", "FLPERCINCIDENCIAPREV");
    for (QWidget* w : {static_cast<QWidget*>(dbcbIncidenciaPrev), static_cast<QWidget*>(dbedPercIncidenciaPrev)})
        w->setToolTip(QStringLiteral("Bloco P (SPED Fiscal)"));
    dbedNVE = ledger::CampoLigado(this, &dsRegistro, "dbedNVE", "FLNVE");
    dbedEXTIPI = ledger::CampoLigado(this, &dsRegistro, "dbedEXTIPI", "FLEXTIPI");
    dbedConvenio = ledger::CampoLigado(this, &dsRegistro, "dbedConvenio", "FLCONVENIO");
    dbedConvenio->setMinimumWidth(240);
    stAviso = new ui::StatusBar(QStringLiteral("stAviso"), this);
    stAviso->addPanel(-1, QStringLiteral("Aviso: Insira na primeira posição da descrição o C.F. a ser impresso na nota fiscal"));

    // Row captions are taken from the query's own field labels, so a caption is changed in the
    // query and not here.
    auto rotulo = [&q](const char* campo) { return q.fieldByName(QString::fromLatin1(campo)).displayLabel(); };
    adicionarLinha(QString(), {btnImportar, SbAtualizaNCM, sbHalvoCreator});
    // The label is kept, as are the others assigned below, because it is later made a link or
    // hidden. Rows whose label never changes discard the result.
    lbNumeroCF = adicionarLinha(rotulo("NUMERO_CF"), {dbedNumeroCF});
    adicionarLinha(rotulo("DESCRICAO_CF"), {dbedDescricao});
    adicionarLinha(rotulo("FLDESCNCM"), {dbedDescNCM});
    adicionarLinha(rotulo("FLPIS"), {dbedPIS});
    adicionarLinha(rotulo("FLCOFINS"), {dbedCOFINS});
    adicionarLinha(rotulo("FLCSTPIS"), {dbcbCSTPIS});
    adicionarLinha(rotulo("FLCSTCOFINS"), {dbcbCSTCOFINS});
    lbMonofasico = adicionarLinha(rotulo("NCNTCODIGO"), {dblcMonofasico, bbPesqClasMonof, edCodigoSPED});
    adicionarLinha(rotulo("FLLEGENDA"), {dbedLegenda});
    adicionarLinha(rotulo("FLLEGENDATEXTO"), {dbedTextoLegenda});
    adicionarLinha(rotulo("FLIPICOMPRA"), {dbedIPICompra});
    lbImpostoNacional = adicionarLinha(rotulo("FLALIQIMPOSTONAC"), {dbedImpostoNacional});
    lbImpostoImportacao = adicionarLinha(rotulo("FLALIQIMPOSTOIMP"), {dbedImpostoImportacao});
    adicionarLinha(rotulo("FLINCIDENCIAPREV"), {dbcbIncidenciaPrev});
    adicionarLinha(rotulo("FLPERCINCIDENCIAPREV"), {dbedPercIncidenciaPrev});
    lbNVE = adicionarLinha(rotulo("FLNVE"), {dbedNVE});
    lbEXTIPI = adicionarLinha(rotulo("FLEXTIPI"), {dbedEXTIPI});
    lbConvenio = adicionarLinha(rotulo("FLCONVENIO"), {dbedConvenio});
    definirGrade(QStringLiteral("Classificações Cadastradas"),
                 {QStringLiteral("CODIGO"), QStringLiteral("NUMERO_CF"), QStringLiteral("DESCRICAO_CF")});
    // Columns count from zero, so 1 is NUMERO_CF in the list given to definirGrade. Reordering
    // that list would put this title on another column.
    dbgdRegistros->column(1).setTitle(QStringLiteral("Nº C.F."));
    // The notice goes below everything added so far. The cast relies on the base window having a
    // QVBoxLayout as its layout.
    static_cast<QVBoxLayout*>(layout())->addWidget(stAviso);
    resize(820, 900);

    lbNumeroCF->setObjectName(QStringLiteral("lbNumeroCF"));
    lbNVE->setObjectName(QStringLiteral("lbNVE"));
    lbEXTIPI->setObjectName(QStringLiteral("lbEXTIPI"));
    lbMonofasico->setObjectName(QStringLiteral("lbMonofasico"));
    lbConvenio->setObjectName(QStringLiteral("lbConvenio"));
    lbMonofasico->setLink(true);
    lbConvenio->setLink(true);
    // Per branch the classification keeps no rates of its own: its number shows them.
    const bool porFilial = ug::ModoImpostoAproximado() == ug::ImpostoAproximadoPorFilial;
    // Labels and edits are hidden in pairs, so no caption is left without its field. The
    // visibility is settled once, when the window is built, while the import and the rate display
    // ask for the mode again at each click.
    for (QWidget* w : {static_cast<QWidget*>(lbImpostoNacional), static_cast<QWidget*>(dbedImpostoNacional),
                       static_cast<QWidget*>(lbImpostoImportacao), static_cast<QWidget*>(dbedImpostoImportacao)})
        w->setVisible(!porFilial);
    // With the rates per branch the number, NVE and EX labels show them.
    for (ui::Label* l : {lbNumeroCF, lbNVE, lbEXTIPI})
        l->setLink(porFilial);
    ordenarTab();

    btnImportar->OnClick = [this] { ImportarImpostos(); };
    SbAtualizaNCM->OnClick = [this] { AtualizaNCM(); };
    bbPesqClasMonof->OnClick = [this] { PesquisaMonofasico(); };
    for (ui::Label* l : {lbNumeroCF, lbNVE, lbEXTIPI})
        l->OnClick = [this] { MostraAliquotasIBPT(); };
    // The window opened here works on quClasMonofasico, the same query that feeds this window's
    // lookup list.
    lbMonofasico->OnClick = [] { AbreClasMonofasicos(); };
    lbConvenio->OnClick = [this] { AbreConvenioGNRE(); };

    // The SPED code follows the row and its monophasic code.
    auto anterior = dsRegistro.onDataChange;
    dsRegistro.onDataChange = [this, anterior](db::DataSource& ds, db::Field* f) {
        if (anterior)
            anterior(ds, f);
        // A null field means that the row as a whole changed. Changes to other fields are passed
        // over, which spares a database lookup for each of them.
        if (!f || f->fieldName() == u"NCNTCODIGO")
            mostraCodigoSPED();
    };
    // The earlier handler is chained here as well. The monophasic list is opened before it runs,
    // and the SPED code is read after it, from the row it leaves current.
    auto ativar = OnActivate;
    OnActivate = [this, ativar] {
        db::Query& monofasicos = ug::quClasMonofasico();
        if (!monofasicos.isActive())
            monofasicos.open();
        if (ativar)
            ativar();
        mostraCodigoSPED();
    };
}

// Looks the SPED code up in ACEC16NCNT by the row's NCNTCODIGO. With the query closed or the code
// null, the text stays empty and clears what the previous row had shown.
void TfmLFClassificacao::mostraCodigoSPED()
{
    db::Query& q = dados();
    QString sped;
    if (q.isActive() && !q.fieldByName(QStringLiteral("NCNTCODIGO")).isNull())
        sped = ug::CarregaDado(QStringLiteral("NCNTCODIGOSPED"), QStringLiteral("ACEC16NCNT"),
                               QStringLiteral("where NCNTCODIGO = :c"),
                               {{QStringLiteral("c"), q.fieldByName(QStringLiteral("NCNTCODIGO")).value()}});
    edCodigoSPED->setText(sped);
}

void TfmLFClassificacao::ImportarImpostos()
{
    // The list is reopened afterwards: a typed row is saved first, or the import stops.
    ug::SalvarAlteracoes(dados());
    if (ug::ModoImpostoAproximado() == ug::ImpostoAproximadoPorFilial)
        ImportarDadosTabelaIbpt();
    else
        AtualizaTabelaImpostos();
}

// Updates the rates kept in the classifications themselves. The file is chosen and parsed first,
// and either step giving nothing ends the method before the database or the list is touched.
void TfmLFClassificacao::AtualizaTabelaImpostos()
{
    const auto caminho = arquivoDeImpostos();
    if (!caminho)
        return;
    const auto arquivo = lerArquivo(*caminho, kPadraoClassificacao);
    if (!arquivo)
        return;
    int ignoradas = 0;
    const bool concluiu = AtualizaImpostosClassificacao(*arquivo, &ignoradas);
    db::Query& q = dados();
    // The code is taken before closing, since the current row is lost with the query. An empty
    // list gives a null value, and then no row is searched for after reopening.
    const db::Value codigo = q.isEmpty() ? db::Value() : q.fieldByName(QStringLiteral("CODIGO")).value();
    q.close();
    q.open();
    if (!codigo.isNull())
        q.locate(QStringLiteral("CODIGO"), {codigo});
    // Tested only after the list is reopened, so the window shows the stored rows even when the
    // update did not complete. Just the final notice is held back.
    if (!concluiu)
        return;
    QString aviso = QStringLiteral("Atualização da Tabela de Impostos finalizada");
    // With 0 ignored lines nothing is added, with 1 the singular sentence is used, and with 3 the
    // text begins "3 linhas ignoradas".
    if (ignoradas == 1)
        aviso += QStringLiteral("\r1 linha ignorada por não ter NCM de oito dígitos.");
    else if (ignoradas > 1)
        aviso += QStringLiteral("\r%1 linhas ignoradas por não terem NCM de oito dígitos.").arg(ignoradas);
    ug::MostraAviso(aviso, false);
}

// Loads the rates for one branch. It asks for the file, parses it, asks for the branch and only
// then imports; giving up at any of these steps leaves the stored rates as they were.
void TfmLFClassificacao::ImportarDadosTabelaIbpt()
{
    ug::Log(kImportar, QStringLiteral("***INICIO"));
    // The destructor writes the closing log line, so each return below, and an exception too,
    // still ends the log section.
    struct Fim {
        ~Fim() { ug::Log(kImportar, QStringLiteral("***FIM")); }
    } fim;
    const auto caminho = arquivoDeImpostos();
    if (!caminho) {
        ug::Log(kImportar, QStringLiteral("Não selecionou o arquivo"));
        return;
    }
    const auto arquivo = lerArquivo(*caminho, kPadraoFilial);
    if (!arquivo)
        return;
    QString filial;
    // SelecionaFilial answers through its second argument. A text of spaces only counts as no
    // choice, and the import later receives the branch without surrounding spaces.
    ug::SelecionaFilial(QStringLiteral("Informe a Filial:"), filial);
    if (filial.trimmed().isEmpty()) {
        ug::MostraAviso(QStringLiteral("Informe a Filial Corretamente"), false);
        return;
    }
    btnImportar->setEnabled(false);
    // Enables the button again on leaving, also when the import throws. The success notice is
    // still shown with the button disabled, and this destructor runs before the one that logs the
    // end.
    struct Reativa {
        ui::Button* b;
        ~Reativa() { b->setEnabled(true); }
    } reativa{btnImportar};
    if (ImportaImpostosFilial(*arquivo, filial.trimmed()))
        ug::MostraAviso(QStringLiteral("Operação efetuada com sucesso!"), false);
}

// The three labels call this in either mode, so the test of the mode is what makes a click do
// nothing when rates are kept per classification.
void TfmLFClassificacao::MostraAliquotasIBPT()
{
    if (ug::ModoImpostoAproximado() != ug::ImpostoAproximadoPorFilial)
        return;
    db::Query& q = dados();
    if (!q.isActive())
        return;
    // The rate table is searched by the number without dots: "8471.30.12" becomes "84713012".
    const QString numero = q.fieldByName(QStringLiteral("NUMERO_CF")).asString().remove(u'.');
    ug::MostrarSQLGenerico(QStringLiteral("IBPT"),
                           QStringLiteral("select IBPTFILIAL as \"Filial\", IBPTUF as \"UF\", IBPTIMPORTADO as "
                                          "\"Aliq_Importacao\", IBPTNACIONAL as \"Aliq_Nacional\", IBPTESTADUAL as "
                                          "\"Aliq_Estadual\", IBPTMUNICIPAL as \"Aliq_Municipal\", IBPTVERSAO as "
                                          "\"Versao\" from afvc1201ibpt "
                                          "where ibptclassificacao = :ncm order by IBPTFILIAL, IBPTUF"),
                           {{QStringLiteral("ncm"), numero}});
}

void TfmLFClassificacao::PesquisaMonofasico()
{
    // The search must supply somewhere to put three results, but only the first, the NCNTCODIGO,
    // is used.
    QString codigo, nada1, nada2;
    if (!ug::SelecionaPesquisaGeral(114, codigo, nada1, nada2, QStringLiteral("NCNTCODIGO")))
        return;
    db::Query& q = dados();
    // Only a row being browsed is put into edit. One already being inserted or edited stays in
    // that state, and the chosen code joins its other unsaved values.
    if (q.state() == db::DataSetState::Browse)
        q.edit();
    // Nothing is posted here, so the choice is saved or cancelled with the rest of the row. The
    // change also reaches the dsRegistro handler, which refreshes the SPED code.
    q.fieldByName(QStringLiteral("NCNTCODIGO")).setValue(codigo.toLongLong());
}

void TfmLFClassificacao::AtualizaNCM()
{
    const QString resposta = ug::MostraPergunta(
        QStringLiteral("Você deseja cadastrar os NCMs que não estão registrados na base de dados ou apenas atualizar "
                       "as descrições dos que já estão cadastrados?"),
        {QStringLiteral("Registrar"), QStringLiteral("Atualizar"), QStringLiteral("Ambos"), QStringLiteral("Cancelar")}, u"Cancelar");
    // Closing the question without an answer counts as cancelling. Otherwise the button's text
    // itself is the option passed to each load, so a caption cannot be changed here alone.
    if (resposta.isEmpty() || resposta == u"Cancelar")
        return;
    for (const char* tipo : {"NCM", "NCM2", "NCM3", "NCM4"})
        ug::CargaWebAFVC09IG(QString::fromLatin1(tipo), resposta, false, true);
}

void TfmLFClassificacao::AbreConvenioGNRE()
{
    db::Query& q = dados();
    // The links belong to a stored classification.
    ug::SalvarAlteracoes(q);
    // Without a current row there is no CODIGO to hand over, and the links window is not opened.
    if (!q.isActive() || q.isEmpty())
        return;
    AbreVinculosGNRE(q.fieldByName(QStringLiteral("CODIGO")).asInteger());
}

ui::Form* InstanciaLFClassificacao() { return ui::formInstance(fmLFClassificacao); }

}  // namespace ctb::fiscal_books
