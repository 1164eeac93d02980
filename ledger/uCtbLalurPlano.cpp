// The LALUR window's chart tab: the accounts in cdsPlanoCtas and the tree built
// from them, the details of the selected account on the chart window's panel,
// and the account operations of the tree menu with the classification codes
// they hand out. The account rows are the book's own (quCtbContasLalur), with
// the rules of the chart's accounts.
#include "uCtbLalur.h"

#include "Controls.h"
#include "DbControls.h"
#include "EditMask.h"
#include "Udatamod.h"
#include "uCtbCamposConta.h"
#include "uDados.h"
#include "uDataCtb.h"
#include "uMensagens.h"
#include "uPesqCtbConta.h"
#include "uRegistro.h"
#include "uSeleciona.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <vector>

namespace ctb::ledger {

using frame::dmCtb;

namespace {

// The whole tab shares this one query. CarregarPlanoCtas fills it with the list of accounts,
// CarregarContaContabil narrows it to one, and the panel and the account operations work on its
// current record. Reopening it for one purpose therefore changes what the others see.
db::Query& contas() { return dmCtb->quCtbContasLalur; }

QString texto(db::DataSet& d, const char* campo) { return d.fieldByName(QLatin1String(campo)).asString().trimmed(); }

// The letters and digits of a code, whatever literals a mask put between them.
QString digitos(const QString& codigo)
{
    // A displayed code such as 1.1.02 becomes 1102. Letters are kept as well, so the result is not
    // necessarily a number.
    QString out;
    for (QChar c : codigo)
        if (c.isLetterOrNumber())
            out += c;
    return out;
}

// The book's accounts anew, under a condition of the book's own.
void abrirContas(const QString& condicao, const db::Params& params)
{
    // The condition is appended to the select as it is, so it must bring its own "where" and any
    // "order by". Values travel as parameters, set after the text that names them.
    db::Query& q = contas();
    ug::SalvarAlteracoes(q);  // an account being typed is not dropped by the reload
    q.setSql(frame::SelectPlanoContas() + condicao);
    for (const auto& [nome, valor] : params)
        q.setParam(nome, valor);
    q.open();
}

// Runs fn; an error other than an abort is shown after `mensagem` and stops.
template <class Fn>
auto comErro(const QString& mensagem, bool comTexto, Fn&& fn)
{
    // The result of fn is passed on, so callers can return from inside it. The account operations
    // nest these calls: an abort leaves each level as it came, without being shown again with an
    // outer message. With comTexto false only the fixed message appears, without the exception's
    // text.
    try {
        return fn();
    } catch (const std::exception& e) {
        if (ug::OperacaoAbortada(e))
            throw;
        ug::MostraErro(comTexto ? mensagem + ug::TratarExcecao(e) : mensagem);
    }
}

}  // namespace

void TfmCtbLalur::montarPlano()
{
    cdsPlanoCtas.addField(QStringLiteral("PACODIGO"), db::FieldType::Integer);
    cdsPlanoCtas.addField(QStringLiteral("PCCODIGO"), db::FieldType::Integer);
    cdsPlanoCtas.addField(QStringLiteral("PCDESCRICAO"), db::FieldType::String, 60);
    cdsPlanoCtas.addField(QStringLiteral("PCNIVEL"), db::FieldType::Integer);
    cdsPlanoCtas.addField(QStringLiteral("PCTIPO"), db::FieldType::String, 1);
    cdsPlanoCtas.addField(QStringLiteral("PCLOCAL"), db::FieldType::String, 2);
    cdsPlanoCtas.addField(QStringLiteral("PCORDENACAO"), db::FieldType::String, 20);
    cdsPlanoCtas.addField(QStringLiteral("PCCODIGOSUP"), db::FieldType::Integer);
    // Ties a row to its tree node. It is filled while the tree is built, and later used to go from
    // a node to its account and from an account to its node.
    cdsPlanoCtas.addField(QStringLiteral("NodeID"), db::FieldType::Integer);
    cdsPlanoCtas.createDataSet();

    tvPlanoCtas = new ui::TreeView(QStringLiteral("tvPlanoCtas"), tsPlanoCtas);
    tvPlanoCtas->setCursor(Qt::PointingHandCursor);
    tvPlanoCtas->setToolTip(QStringLiteral("Clique inverso para adicionar uma nova conta."));
    pmPlanoCtas = new ui::PopupMenu(QStringLiteral("pmPlanoCtas"), this);
    pmPlanoCtas->addItem(QStringLiteral("miAdicionarConta"), QStringLiteral("Adicionar Conta"), [this] {
        // RetornaIDNodeSelecionado gives -1 when no node is selected, and then nothing is added.
        // The root is a valid choice here: it stands for a new first-level account.
        const qint64 id = RetornaIDNodeSelecionado();
        if (id >= 0)
            AdicionarNovaContaPlanoContas(tvPlanoCtas->findNode(id));
    });
    // Unlike the item above, these do not receive a node. The two changes and the deletion work on
    // the current record of the shared query, which noSelecionado sets when a node is chosen.
    pmPlanoCtas->addItem(QStringLiteral("miAlterarOrdenacao"), QStringLiteral("Alterar Ordenação"), [this] { AlterarOrdenacao(); });
    pmPlanoCtas->addItem(QStringLiteral("miAlterarNivel"), QStringLiteral("Alterar Nível"), [this] { AlterarNivel(); });
    pmPlanoCtas->addItem(QStringLiteral("miExcluirConta"), QStringLiteral("Excluir Conta"), [this] { ExcluirConta(); });
    pmPlanoCtas->addItem(QStringLiteral("miLocalizarConta"), QStringLiteral("Localizar Conta"), [this] { LocalizarConta(); });
    pmPlanoCtas->attachTo(tvPlanoCtas);
    stInfoPlanoCtas = new ui::StatusBar(QStringLiteral("stInfoPlanoCtas"), tsPlanoCtas);
    stInfoPlanoCtas->addPanel(-1, QStringLiteral("Total de Registros: 0"));

    // The details: the chart window's panel, its code, classification code,
    // level and type left to the tree's operations.
    gbDetalhesCta = new QGroupBox(QStringLiteral("Detalhes Conta"), tsPlanoCtas);
    gbDetalhesCta->setObjectName(QStringLiteral("gbDetalhesCta"));
    frCamposConta = new TfrCamposConta(dsPlanoCtas, gbDetalhesCta);
    for (QWidget* w : std::initializer_list<QWidget*>{frCamposConta->dbedCodigo, frCamposConta->dbedOrdenacao,
                                                      frCamposConta->dbcbNivel, frCamposConta->dbcbTipo})
        w->setEnabled(false);
    // The chart window's own record buttons have no part here.
    for (QWidget* w : std::initializer_list<QWidget*>{frCamposConta->sbProxReg, frCamposConta->sbAnt, frCamposConta->sbProx,
                                                      frCamposConta->bbPesquisar, frCamposConta->bbCaixa})
        w->hide();
    frCamposConta->Label1->setLink(false);
    dbteTipoCtaLalur = new ui::DbText(QStringLiteral("dbteTipoCtaLalur"), gbDetalhesCta);
    dbteTipoCtaLalur->setDataSource(&dsPlanoCtas);
    dbteTipoCtaLalur->setDataField(QStringLiteral("PCTIPOLALUR"));
    ckCtasLALUR = new ui::CheckBox(QStringLiteral("ckCtasLALUR"), QStringLiteral("Somente Contas LALUR"), gbDetalhesCta);
    ckCtasLALUR->setChecked(true);
    bbSalvar = new ui::Button(QStringLiteral("bbSalvar"), QStringLiteral("&Salvar"), gbDetalhesCta);
    bbCancelar = new ui::Button(QStringLiteral("bbCancelar"), QStringLiteral("&Cancelar"), gbDetalhesCta);
    bbExcluir = new ui::Button(QStringLiteral("bbExcluir"), QStringLiteral("&Excluir"), gbDetalhesCta);
    bbSair = new ui::Button(QStringLiteral("bbSair"), QStringLiteral("S&air"), gbDetalhesCta);
    auto* tipoLalur = new QHBoxLayout;
    tipoLalur->addWidget(new QLabel(QStringLiteral("Tipo Conta LALUR:"), gbDetalhesCta));
    tipoLalur->addWidget(dbteTipoCtaLalur, 1);
    tipoLalur->addWidget(ckCtasLALUR);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (auto* b : {bbSalvar, bbCancelar, bbExcluir, bbSair})
        botoes->addWidget(b);
    auto* detalhes = new QVBoxLayout(gbDetalhesCta);
    detalhes->addWidget(frCamposConta);
    detalhes->addLayout(tipoLalur);
    detalhes->addStretch();
    detalhes->addLayout(botoes);
    auto* arvore = new QVBoxLayout;
    arvore->addWidget(tvPlanoCtas, 1);
    arvore->addWidget(stInfoPlanoCtas);
    auto* layout = new QHBoxLayout(tsPlanoCtas);
    layout->addLayout(arvore, 2);
    layout->addWidget(gbDetalhesCta, 3);

    // The handlers are attached last, after the check box got its initial state, so building the
    // tab cannot start a load.
    tvPlanoCtas->OnChange = [this](QTreeWidgetItem* node) { noSelecionado(node); };
    ckCtasLALUR->OnClick = [this] { CarregarPlanoCtas(ug::dmGlobal->iEmpresaAtiva, ckCtasLALUR->isChecked()); };
    bbSalvar->OnClick = [this] { SalvarConta(); };
    // Only the pending edit is dropped. The tree is left alone because it is built from saved
    // rows.
    bbCancelar->OnClick = [] { ug::CancelarAlteracoes(contas()); };
    bbExcluir->OnClick = [this] { ExcluirConta(); };
    bbSair->OnClick = [this] { Close(); };
}

// Turns a bare code into the one shown in the tree. With a mask that groups one, one and two
// digits by points, 112 is displayed as 1.1.2_ and returned as 1.1.2. An empty code, or an empty
// mask, gives the trimmed code back unchanged.
QString TfmCtbLalur::FormataOrdenacao(const QString& ordenacao)
{
    const QString codigo = ordenacao.trimmed();
    const ui::EditMask mascara(ug::dmGlobal->sMascaraConta.trimmed() + QStringLiteral(";0;_"));
    if (codigo.isEmpty() || mascara.isEmpty())
        return codigo;
    // Up to the last position typed: a short code leaves no trailing literals.
    const QString exibido = mascara.toDisplay(codigo);
    int fim = int(exibido.size());
    while (fim > 0 && !exibido.at(fim - 1).isLetterOrNumber())
        --fim;
    // Blanks left between typed positions become spaces, so the mask's filler character does not
    // reach the tree.
    return exibido.left(fim).replace(mascara.blank(), u' ');
}

// Asks with the same mask that FormataOrdenacao displays with, so what is typed and what is shown
// follow one layout. False means the user gave up, and callers then change nothing.
bool TfmCtbLalur::perguntarOrdenacao(const QString& titulo, const QString& prompt, QString& ordenacao)
{
    return ug::SelecionaMascara(titulo, prompt, ug::dmGlobal->sMascaraConta.trimmed() + QStringLiteral(";0;_"), ordenacao);
}

// ---------------------------------------------------------------- the tree

void TfmCtbLalur::CarregarPlanoCtas(int empresa, bool somenteLalur)
{
    comErro(QStringLiteral("Erro: "), true, [&] {
        // Emptied before the query runs, so accounts of the previous company or filter are not
        // left beside the new ones.
        cdsPlanoCtas.emptyDataSet();
        stInfoPlanoCtas->setPanelText(0, QStringLiteral("Total de Registros: 0"));
        // Accounts without a classification code have no place in the tree and are left out from
        // the start.
        QString condicao = QStringLiteral("where coalesce(pc.PCORDENACAO, '') <> ''");
        db::Params params;
        // A company of zero or less sets no condition, which lists the accounts of all companies.
        if (empresa > 0) {
            condicao += QStringLiteral(" and pc.PACODIGO = :empresa");
            params.emplace_back(QStringLiteral("empresa"), empresa);
        }
        if (somenteLalur)
            condicao += QStringLiteral(" and pc.PCCLASSIFICACAO = 'L'");
        // The tree depends on this order: in text order 1 comes before 11, and 11 before 1101 and
        // 12, so a parent is read before its children. The level settles equal codes. Another
        // order would hang accounts under the wrong parent.
        abrirContas(condicao + QStringLiteral(" order by pc.PCORDENACAO, pc.PCNIVEL"), params);
        db::Query& q = contas();
        // The panel is bound to this query and would otherwise follow each step of the loop below.
        q.disableControls();
        // A guard rather than plain calls at the end, so the controls come back even when a row
        // raises an error. It also leaves the query on its first account.
        struct Volta {
            db::Query& q;
            ~Volta()
            {
                q.first();
                q.enableControls();
            }
        } volta{q};
        for (q.first(); !q.eof(); q.next()) {
            bool inteiro = false;
            // The level is read as text, so it has to be checked as a number. A row with no usable
            // level or with a blank description is not listed.
            texto(q, "PCNIVEL").toInt(&inteiro);
            if (inteiro && !texto(q, "PCDESCRICAO").isEmpty())
                registrarContaNoPlano();
        }
    });
    // Runs after the guard above has released the query. From here on only the copied rows in
    // cdsPlanoCtas are read.
    CarregarArvorePlanoContas();
}

// Copies the query's current account into cdsPlanoCtas. NodeID stays unset until the tree is
// built, and the parent code is written as 0 because CarregarArvorePlanoContas finds parents by
// level, not by this field.
void TfmCtbLalur::registrarContaNoPlano()
{
    db::Query& q = contas();
    db::ClientDataSet& d = cdsPlanoCtas;
    d.append();
    try {
        d.fieldByName(QStringLiteral("PACODIGO")).setValue(q.fieldByName(QStringLiteral("PACODIGO")).value());
        d.fieldByName(QStringLiteral("PCCODIGO")).setValue(q.fieldByName(QStringLiteral("PCCODIGO")).value());
        d.fieldByName(QStringLiteral("PCDESCRICAO")).setValue(texto(q, "PCDESCRICAO"));
        d.fieldByName(QStringLiteral("PCNIVEL")).setValue(texto(q, "PCNIVEL").toInt());
        d.fieldByName(QStringLiteral("PCLOCAL")).setValue(texto(q, "PCLOCAL"));
        d.fieldByName(QStringLiteral("PCTIPO")).setValue(texto(q, "PCTIPO"));
        // Kept in its displayed form, with the mask's literals. Code that compares it with the
        // book or counts from it must pass it through digitos first.
        d.fieldByName(QStringLiteral("PCORDENACAO")).setValue(FormataOrdenacao(texto(q, "PCORDENACAO")));
        d.fieldByName(QStringLiteral("PCCODIGOSUP")).setValue(0);
        d.post();
    } catch (const std::exception& e) {
        if (ug::OperacaoAbortada(e))
            throw;
        d.cancel();  // a row that cannot be kept is left out of the tree
        return;
    }
    // Updated after each post, so the total counts the rows kept and not the rows read.
    stInfoPlanoCtas->setPanelText(0, QStringLiteral("Total de Registros: ") + QString::number(d.recordCount()));
}

void TfmCtbLalur::BoldTreeNode(QTreeWidgetItem* node, bool negrito) { ui::TreeView::setBold(node, negrito); }

// Rebuilds all nodes from cdsPlanoCtas in one pass, relying on the order in which the rows were
// loaded. Node ids from before the call must not be used afterwards, since the old nodes are gone.
void TfmCtbLalur::CarregarArvorePlanoContas()
{
    db::ClientDataSet& d = cdsPlanoCtas;
    tvPlanoCtas->beginUpdate();
    d.disableControls();
    // Restores everything on the way out, also after an error. m_construindo is cleared last,
    // because expanding the tree and ending the update may still signal a change of node.
    struct Volta {
        TfmCtbLalur& w;
        ~Volta()
        {
            w.cdsPlanoCtas.first();
            w.cdsPlanoCtas.enableControls();
            w.tvPlanoCtas->fullExpand();
            w.tvPlanoCtas->endUpdate();
            w.m_construindo = false;
        }
    } volta{*this};
    // Makes noSelecionado ignore changes while nodes are removed and added. Without it, a change
    // signalled here could reopen the query for a half-built tree.
    m_construindo = true;
    tvPlanoCtas->clearNodes();
    // The only node without a parent, which is how noSelecionado and AdicionarNovaContaPlanoContas
    // tell it from an account.
    QTreeWidgetItem* raiz = tvPlanoCtas->addNode(nullptr, QStringLiteral("Plano de Contas"));
    // The rows before the current one that can still be a parent: each level
    // lower than the one after it, so the last one lower than a row is its parent.
    std::vector<std::pair<int, QTreeWidgetItem*>> acima;
    for (d.first(); !d.eof(); d.next()) {
        const int nivel = int(d.fieldByName(QStringLiteral("PCNIVEL")).asInteger());
        // For levels 1, 2, 3, 3, 2 the second 3 removes the first 3 and finds the 2 as its parent.
        // The last 2 removes both the 3 and the earlier 2 and goes under the 1.
        while (!acima.empty() && acima.back().first >= nivel)
            acima.pop_back();
        // A row with no lower level before it also goes under the root. This happens when a filter
        // leaves out its parent, so the account stays visible instead of being lost.
        QTreeWidgetItem* pai = nivel <= 1 || acima.empty() ? raiz : acima.back().second;
        QTreeWidgetItem* node = tvPlanoCtas->addNode(
            pai, QString::number(nivel) + QStringLiteral("/") + texto(d, "PCORDENACAO") + QStringLiteral(" - ")
                     + texto(d, "PCDESCRICAO"));
        // Type S, the accounts that may have others under them, stands out in bold.
        BoldTreeNode(node, texto(d, "PCTIPO") == u"S");
        d.edit();
        d.fieldByName(QStringLiteral("NodeID")).setValue(ui::TreeView::nodeId(node));
        d.post();
        acima.emplace_back(nivel, node);
    }
}

// Shows the chosen account in the panel. The root has no account behind it and is ignored, as is a
// node whose row is not found. The search also moves cdsPlanoCtas to the account's row.
void TfmCtbLalur::noSelecionado(QTreeWidgetItem* node)
{
    if (m_construindo || !node || !node->parent())
        return;
    if (!cdsPlanoCtas.locate(QStringLiteral("NodeID"), {db::Value(ui::TreeView::nodeId(node))}))
        return;
    CarregarContaContabil(int(cdsPlanoCtas.fieldByName(QStringLiteral("PACODIGO")).asInteger()),
                          int(cdsPlanoCtas.fieldByName(QStringLiteral("PCCODIGO")).asInteger()));
}

// Narrows the shared query to one account, found by company and code together because codes are
// numbered within each company. abrirContas saves first, so going to another node keeps what was
// typed for the previous account.
void TfmCtbLalur::CarregarContaContabil(int empresa, int conta)
{
    comErro(QStringLiteral("Erro: "), true, [&] {
        abrirContas(QStringLiteral("where pc.PACODIGO = :empresa and pc.PCCODIGO = :conta"),
                    {{QStringLiteral("empresa"), empresa}, {QStringLiteral("conta"), conta}});
    });
}

// Looks only among the rows loaded for the tree. The result is -1 for an account the current
// filter left out, even if it exists in the book.
qint64 TfmCtbLalur::PesquisarConta(int conta)
{
    if (!cdsPlanoCtas.locate(QStringLiteral("PCCODIGO"), {db::Value(conta)}))
        return -1;
    return cdsPlanoCtas.fieldByName(QStringLiteral("NodeID")).asInteger();
}

// Walks the whole tree and keeps the last selected node found, or -1 when there is none.
qint64 TfmCtbLalur::RetornaIDNodeSelecionado() const
{
    qint64 id = -1;
    for (QTreeWidgetItemIterator it(tvPlanoCtas); *it; ++it)
        if ((*it)->isSelected())
            id = ui::TreeView::nodeId(*it);
    return id;
}

// ---------------------------------------------------------------- classification codes

bool TfmCtbLalur::VerificaOrdenacaoExiste(const QString& ordenacao)
{
    // Compares without literals, so callers may pass a code as displayed or as typed: 1.1.02 and
    // 1102 are the same code here.
    try {
        // Over every company: a code is the account's place in the book, whoever holds it.
        return ug::CarregaNumeroInteiro(QStringLiteral("count(*)"), QStringLiteral("ACBC15PC"),
                                        QStringLiteral("where coalesce(PCORDENACAO, '') = :ordenacao"),
                                        {{QStringLiteral("ordenacao"), digitos(ordenacao)}})
               > 0;
    } catch (const std::exception& e) {
        if (ug::OperacaoAbortada(e))
            throw;
        return false;
    }
}

QString TfmCtbLalur::RetornaProximaOrdenacao(const QString& ordenacao)
{
    // Counts up from the given code to the first one no account uses. From 1.1 it starts at 11;
    // with 11 and 12 taken the answer is 13. The result has no literals, and leading zeros are
    // lost in the conversion. A code that is empty or holds letters gives an empty string.
    return comErro(QStringLiteral("Erro ao retornar próxima Ordenação Contábil."), false, [&] {
        bool numero = false;
        qint64 codigo = digitos(ordenacao).toLongLong(&numero);
        if (!numero)
            return QString();
        // One query for each code tried, so a long run of used codes costs as many queries.
        while (VerificaOrdenacaoExiste(FormataOrdenacao(QString::number(codigo))))
            ++codigo;
        return QString::number(codigo);
    });
}

// ---------------------------------------------------------------- account operations

void TfmCtbLalur::AdicionarNovaContaPlanoContas(QTreeWidgetItem* node)
{
    if (!node)
        return;
    comErro(QStringLiteral("Erro ao adicionar nova Conta no Plano de Contas Contábil."), false, [&] {
        // On the root the user types the code, and level 0 tells CadastrarNovaContaPlanoContas
        // that there is no account above. No is the third argument, and anything but an explicit
        // yes adds nothing.
        if (!node->parent()) {
            if (ug::MostraPergunta(QStringLiteral("Deseja adicionar uma Nova Conta de Primeiro Nível?"),
                                   {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não")
                != u"Sim")
                return;
            QString ordenacao;
            if (perguntarOrdenacao(QStringLiteral("Ordenação Contábil"), QStringLiteral("Informe a Ordenação Contpabil."),
                                   ordenacao))
                CadastrarNovaContaPlanoContas(ordenacao, QString(), 0);
            return;
        }
        db::ClientDataSet& d = cdsPlanoCtas;
        // The steps below count on this warning ending the operation, since they read the row the
        // search was meant to find. The same holds for the next warning, which keeps accounts from
        // being added under one that is not of type S.
        if (!d.locate(QStringLiteral("NodeID"), {db::Value(ui::TreeView::nodeId(node))}))
            ug::MostraAviso(QStringLiteral("Aviso: a Conta não foi localizada no Plano de Contas!"), true);
        if (texto(d, "PCTIPO") != u"S")
            ug::MostraAviso(QStringLiteral("Aviso: a Conta Superior deve ser do Tipo \"Sintética\" !"), true);
        CadastrarNovaContaPlanoContas(texto(d, "PCORDENACAO"), texto(d, "PCTIPO"),
                                      int(d.fieldByName(QStringLiteral("PCNIVEL")).asInteger()));
    });
}

void TfmCtbLalur::CadastrarNovaContaPlanoContas(const QString& ordenacao, const QString&, int nivelSuperior)
{
    // Takes the level of the account above, 0 meaning none. It prepares the record with its
    // defaults and does not post it, so the user can fill in the description before SalvarConta
    // saves it.
    if (nivelSuperior < 0)
        return;
    comErro(QStringLiteral("Erro ao inserir Nova Conta no Plano de Contas Contábil."), false, [&] {
        // A first-level account is of type S without asking; the question is only for accounts
        // under another.
        QString tipo = QStringLiteral("S");
        if (nivelSuperior > 0) {
            const QString resposta = ug::MostraPergunta(QStringLiteral("Qual o Tipo a ser definido para Nova Conta?"),
                                                        {QStringLiteral("Sintética"), QStringLiteral("Analítica")}, QString());
            if (resposta.isEmpty())
                return;  // closed without an answer: no account
            // The first letter of the button's text is the stored type, S or A. Changing those
            // captions would change what is written to the book.
            tipo = resposta.left(1);
        }
        const int empresa = ug::dmGlobal->iEmpresaAtiva;
        db::Query& q = contas();
        ug::InserirRegistro(q);
        auto campo = [&q](const char* nome) -> db::Field& { return q.fieldByName(QLatin1String(nome)); };
        // Codes run within the company: if the highest is 57, the new account gets 58. The number
        // is taken now but only occupied when the record is saved.
        campo("PCCODIGO").setValue(ug::MaximoDado(QStringLiteral("PCCODIGO"), QStringLiteral("ACBC15PC"),
                                                  QStringLiteral("where PACODIGO = :empresa"),
                                                  {{QStringLiteral("empresa"), empresa}})
                                   + 1);
        // One below the account above: a parent at level 2 gives 3, and no parent gives 1.
        campo("PCNIVEL").setValue(QString::number(nivelSuperior + 1));
        campo("PCLOCAL").setValue(ug::dmGlobal->sFilial);
        campo("PCTIPO").setValue(tipo);
        campo("PACODIGO").setValue(empresa);
        // Marks the account for the "Somente Contas LALUR" filter, which would otherwise hide it
        // after the reload.
        campo("PCCLASSIFICACAO").setValue(QStringLiteral("L"));
        if (nivelSuperior == 0) {
            campo("PCORDENACAO").setValue(digitos(ordenacao));
        } else {
            // A code that is no number leaves the new account's default.
            const QString proxima = RetornaProximaOrdenacao(ordenacao);
            if (!proxima.isEmpty())
                campo("PCORDENACAO").setValue(proxima);
        }
    });
}

void TfmCtbLalur::SalvarConta()
{
    db::Query& q = contas();
    if (!q.isActive())
        return;
    // CarregarPlanoCtas leaves out accounts without a description, so one saved like this would
    // not appear in the tree.
    if (texto(q, "PCDESCRICAO").isEmpty())
        ug::MostraAviso(QStringLiteral("Aviso: operação abortada.\rDescrição da Conta Contábil não definida!"), true);
    // Repeats until the record holds a whole number of at least 1 as its code. Giving up the
    // prompt returns without saving, with the record still open for editing.
    for (;;) {
        bool inteiro = false;
        const qint64 codigo = texto(q, "PCORDENACAO").toLongLong(&inteiro);
        if (inteiro && codigo >= 1)
            break;
        ug::MostraAviso(QStringLiteral("Aviso: operação abortada.\rOrdenação Contábil é inválida!"), false);
        QString ordenacao;
        if (!perguntarOrdenacao(QStringLiteral("Ordenação Contábil"), QStringLiteral("Informe a Ordenação Contpabil."),
                                ordenacao))
            return;
        if (q.state() == db::DataSetState::Browse)
            q.edit();
        q.fieldByName(QStringLiteral("PCORDENACAO")).setValue(ordenacao.trimmed());
        if (VerificaOrdenacaoExiste(FormataOrdenacao(ordenacao)))
            ug::MostraAviso(
                QStringLiteral("Aviso: operação abortada.\rOrdenação Contábil já Existe no Plano de Contas Contábil!"), true);
    }
    ug::SalvarAlteracoes(q);
    // Description, type or code may have changed the account's text and place, so the tree is
    // rebuilt under the filter in force.
    CarregarPlanoCtas(ug::dmGlobal->iEmpresaAtiva, ckCtasLALUR->isChecked());
}

void TfmCtbLalur::ExcluirConta()
{
    ug::ExcluirRegistro(contas());
    // The node of a removed account goes away only with a rebuild, which also leaves the query on
    // the list again.
    CarregarPlanoCtas(ug::dmGlobal->iEmpresaAtiva, ckCtasLALUR->isChecked());
}

void TfmCtbLalur::AlterarOrdenacao()
{
    db::Query& q = contas();
    // Needs an open query with an account in it; otherwise there is nothing to change and the user
    // is not asked.
    if (!q.isActive() || q.isEmpty())
        return;
    QString ordenacao;
    if (!perguntarOrdenacao(QStringLiteral("Alteração Ordenação Contábil"), QStringLiteral("Informe a Ordenação Contábil."),
                            ordenacao))
        return;
    ordenacao = ordenacao.trimmed();
    // The count includes the account being changed, so typing its present code again is also
    // refused.
    if (VerificaOrdenacaoExiste(ordenacao))
        ug::MostraAviso(QStringLiteral("Aviso: Ordenação Contábil já existe no Plano de Contas!"), true);
    if (q.state() == db::DataSetState::Browse)
        q.edit();
    q.fieldByName(QStringLiteral("PCORDENACAO")).setValue(ordenacao);
    // Posted at once, unlike an edit in the panel. Other fields being typed in the same record are
    // saved along with the code.
    q.post();
}

void TfmCtbLalur::AlterarNivel()
{
    db::Query& q = contas();
    if (!q.isActive() || q.isEmpty())
        return;
    // The prompt starts from the present level, or from 0 when the field holds no number.
    qint64 nivel = texto(q, "PCNIVEL").toLongLong();
    if (!ug::SelecionaValorInteiro(QStringLiteral("Alteração Nível Contábil"), QStringLiteral("Informe o Nível Contábil."),
                                   nivel))
        return;
    // Levels 2 to 8 are accepted. Level 1 is not offered here; it belongs to accounts added from
    // the root.
    if (nivel < 2 || nivel > 8)
        ug::MostraAviso(QStringLiteral("Aviso: o Nível informado é inválido!"), true);
    if (q.state() == db::DataSetState::Browse)
        q.edit();
    q.fieldByName(QStringLiteral("PCNIVEL")).setValue(QString::number(nivel));
    q.post();
}

void TfmCtbLalur::LocalizarConta()
{
    // Saved before the search, so a pending edit is settled before the selection moves to another
    // account.
    ug::SalvarAlteracoes(contas());
    int conta = 0;
    QString descricao;
    if (!SelecionaCtbConta(conta, descricao))
        return;
    const qint64 id = PesquisarConta(conta);
    // Only the node is selected here; loading its account is the part of noSelecionado. An account
    // missing from the tree leaves the selection as it was.
    if (id >= 0)
        tvPlanoCtas->setCurrentItem(tvPlanoCtas->findNode(id));
}

}  // namespace ctb::ledger
