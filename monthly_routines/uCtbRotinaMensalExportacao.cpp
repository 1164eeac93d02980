// The tab "Exportar Lançamentos": its fields, the dispatch of "Gerar TXT" and the
// layouts whose lines are fields joined by a separator.

#include "uCtbRotinaMensal.h"

#include "Abort.h"
#include "Controls.h"
#include "Messages.h"
#include "Statement.h"
#include "Udatamod.h"
#include "uArquivoExportacao.h"
#include "uExportacaoLayouts.h"
#include "uExportacaoSelecao.h"
#include "uMensagens.h"
#include "uTextos.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>

namespace ctb::monthly_routines {

namespace {

// The last field of each line of layouts 6 and 7: a CNPJ mask filled with zeros, since their rows
// bring no CNPJ.
const QString kSemCnpj = QStringLiteral("00.000.000/0000-00");

}  // namespace

// Builds the filter text and its parameters side by side: a filter is added in the same step as
// the value its placeholder needs, so the two cannot drift apart. The text names its columns
// through the alias `l`, so the caller's statement must read ACBM19LC under that alias. With
// comLote false the typed lot is left for the caller to filter, as layout 3 does with a list.
Selecao selecao(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial, bool comLote)
{
    Selecao s;
    // These three names are the ones condicao() refers to; NoPeriodo uses `:inicio` and `:fim`
    // again for the other row of a pair, so renaming one here means renaming it there too.
    s.parametros = {{QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva},
                    {QStringLiteral("inicio"), inicio},
                    {QStringLiteral("fim"), fim}};
    // The casts make the typed text's room wider than the column's, so a long
    // one matches nothing instead of failing.
    if (!filial.trimmed().isEmpty()) {
        // A null branch is compared as empty text. The filter is added for a non-blank text alone,
        // so a blank field brings every branch, rows without one included.
        s.filtros += QStringLiteral(" and cast(coalesce(l.LCLOCAL, '') as varchar(8191)) = :filial");
        s.parametros.push_back({QStringLiteral("filial"), filial.left(8191)});
    }
    if (comLote && !lote.trimmed().isEmpty()) {
        // The lot is turned into text rather than the typed text into a number, so letters typed
        // here match no row instead of raising a conversion error.
        s.filtros +=
            QStringLiteral(" and cast(coalesce(cast(l.LCLOTE as varchar(11)), '') as varchar(8191)) = :lote");
        s.parametros.push_back({QStringLiteral("lote"), lote.left(8191)});
    }
    return s;
}

QString Selecao::condicao() const
{
    // The period includes both its end dates. filtros is either empty or begins with " and", and
    // nothing here is joined by "or", so callers can append further " and ..." conditions without
    // parentheses.
    return QStringLiteral("l.PACODIGO = :empresa and l.LCDATALANCAMENTO between :inicio and :fim") + filtros;
}

// Runs a statement with its named parameters. When SQL tracing is on, the text is shown first,
// before the values are bound, so a statement that then fails has already been seen.
void executar(db::Statement& s, const db::Params& parametros)
{
    if (ug::dmGlobal->bDetectarErroSQL)
        ug::MostraAviso(s.sql(), false);
    s.setParams(parametros);
    s.execute();
}

// These three read a null as zero or empty text, so the line builders need no null test of their
// own. Where a null must be told from an empty value, as with layout 3's cost centres, the value
// itself is tested first.
Currency moeda(const db::Value& v) { return v.isNull() ? Currency() : v.asCurrency(); }
qint64 inteiro(const db::Value& v) { return v.isNull() ? 0 : v.asInt(); }
QString textoOuVazio(const db::Value& v) { return v.isNull() ? QString() : v.asString(); }

// A row found by its sequence or group is checked to be of the company, not
// looked up by it ("+ 0"): an index on the company would have the engine walk
// all the company's entries for each row read.
QString ParDe(const QString& o)
{
    // Two rows are one pair when either points to the other, no filled pointer disagrees, the
    // amounts mirror each other, the accounts cross and no third row points to either. Row 10
    // (account 5, against 9, debit 100) and row 11 (account 9, against 5, credit 100, pointing to
    // 10) pass; a row 12 also pointing to 10 would undo the pair. The main row must have the alias
    // `l`; the inner alias is the given one plus "t", so it cannot clash with it.
    return QStringLiteral(
               "%1.PACODIGO + 0 = l.PACODIGO and %1.LCSEQUENCIA <> l.LCSEQUENCIA and "
               "(%1.LCSEQUENCIA = l.LCCONTRAPARTIDASEQ or %1.LCCONTRAPARTIDASEQ = l.LCSEQUENCIA) and "
               "(coalesce(l.LCCONTRAPARTIDASEQ, 0) <= 0 or l.LCCONTRAPARTIDASEQ = %1.LCSEQUENCIA) and "
               "(coalesce(%1.LCCONTRAPARTIDASEQ, 0) <= 0 or %1.LCCONTRAPARTIDASEQ = l.LCSEQUENCIA) and "
               "coalesce(l.LCVALORDEBITO, 0) = coalesce(%1.LCVALORCREDITO, 0) and "
               "coalesce(l.LCVALORCREDITO, 0) = coalesce(%1.LCVALORDEBITO, 0) and "
               "coalesce(l.LCCONTRAPARTIDA, 0) = %1.PCCODIGO and coalesce(%1.LCCONTRAPARTIDA, 0) = l.PCCODIGO and "
               "not exists (select 1 from ACBM19LC %1t where %1t.LCCONTRAPARTIDASEQ in (l.LCSEQUENCIA, "
               "%1.LCSEQUENCIA) and %1t.LCSEQUENCIA <> l.LCSEQUENCIA and %1t.LCSEQUENCIA <> %1.LCSEQUENCIA)")
        .arg(o);
}

// A looser test than ParDe: the row is tied to another of its company by a pointer in either
// direction or by sharing its group, whatever the amounts and accounts. A null group equals
// nothing, so it ties no rows. The outer parentheses keep the "or" inside when the text is placed
// in a larger condition.
const QString kLigada = QStringLiteral(
    "(exists (select 1 from ACBM19LC g where g.PACODIGO + 0 = l.PACODIGO and g.LCSEQUENCIA <> l.LCSEQUENCIA and "
    "(g.LCSEQUENCIA = l.LCCONTRAPARTIDASEQ or g.LCCONTRAPARTIDASEQ = l.LCSEQUENCIA)) or "
    "exists (select 1 from ACBM19LC r where r.LCRECODIGO = l.LCRECODIGO and r.PACODIGO + 0 = l.PACODIGO and "
    "r.LCSEQUENCIA <> l.LCSEQUENCIA))");

// Eight columns that LadoLido and Orientada read by position, so a change of order here must be
// made in both. The last one needs the alias `x`, which ComPar joins. kLigada has to stay defined
// above, because constants of one source file are initialised in the order they are written and
// this one copies its text.
const QString kLadoDoLancamento =
    QStringLiteral("cast(l.LCLOTE as varchar(11)), l.LCDOCUMENTO, l.PCCODIGO, l.LCCONTRAPARTIDA, l.LCVALORDEBITO, "
                   "l.LCVALORCREDITO, iif(") +
    kLigada + QStringLiteral(", 1, 0), iif(x.LCSEQUENCIA is null, 0, 1)");

// `data` is the column of the entry's date and `lado` the first of the eight columns of
// kLadoDoLancamento. Both depend on what the statement selects before them: layout 3 passes 0 and
// 7, layout 5 passes 0 and 3.
LadoDoLancamento LadoLido(db::Statement& s, int data, int lado)
{
    LadoDoLancamento l;
    l.data = s.value(data).asDate();
    l.lote = textoOuVazio(s.value(lado));
    l.documento = textoOuVazio(s.value(lado + 1));
    l.conta = inteiro(s.value(lado + 2));
    l.contrapartida = inteiro(s.value(lado + 3));
    l.debito = moeda(s.value(lado + 4));
    l.credito = moeda(s.value(lado + 5));
    l.ligada = inteiro(s.value(lado + 6)) != 0;
    l.par = inteiro(s.value(lado + 7)) != 0;
    return l;
}

// Holds back the rows of one date and writes them together, because the form of a row is decided
// by FormasDoDia from all the rows of its date. The statement must be ordered by date, or one date
// would be judged in pieces. Omitted rows are handed to `escrever` as well; the caller decides
// whether to skip them.
void PorLancamento(db::Statement& s, int data, int lado,
                   const std::function<void(const Registro& linha, Forma forma)>& escrever)
{
    QList<Registro> linhas;
    QList<LadoDoLancamento> lados;
    auto escreverDia = [&] {
        // The forms are matched to the rows by index, so `linhas` and `lados` must grow and be
        // cleared together, and FormasDoDia must return one form for each row in the same order.
        const QList<Forma> formas = FormasDoDia(lados);
        for (qsizetype i = 0; i < linhas.size(); ++i)
            escrever(linhas.at(i), formas.at(i));
        linhas.clear();
        lados.clear();
    };
    while (s.fetch()) {
        LadoDoLancamento lido = LadoLido(s, data, lado);
        // The held rows are written before the new one is added, since it already belongs to the
        // next date. With rows dated 1, 1 and 2, the third one causes the first two to be written
        // and then opens its own group.
        if (!lados.isEmpty() && lados.back().data != lido.data)
            escreverDia();
        // The values are copied out of the statement because the row is written later, after
        // further fetches have moved it on.
        Registro r;
        r.reserve(s.columnCount());
        for (int i = 0; i < s.columnCount(); ++i)
            r << s.value(i);
        linhas << std::move(r);
        lados << std::move(lido);
    }
    // The last date has no following row to trigger it, so it is written here. With no rows read,
    // both lists are empty and nothing is written.
    escreverDia();
}

// Turns a row into a debit account, a credit account and one amount. Account 5 against 9 with
// debit 100 gives debit 5, credit 9, amount 100; with credit 100 instead it gives debit 9, credit
// 5.
LinhaOrientada Orientada(const Registro& r, int lado, Forma forma)
{
    LinhaOrientada o;
    const qint64 conta = inteiro(r.at(lado + 2));
    // Only a whole posting names its counterpart account. For another form the opposite side gets
    // 0, so account 5 debited alone gives debit 5 and credit 0.
    const qint64 contrapartida = forma == Forma::Lancamento ? inteiro(r.at(lado + 3)) : 0;
    const Currency debito = moeda(r.at(lado + 4));
    // The test is for non-zero, not for positive, so a negative debit remains a debit and keeps
    // its sign. A row with neither amount falls to the credit side with zero.
    o.propriaDebitada = !debito.isZero();
    o.valor = o.propriaDebitada ? debito : moeda(r.at(lado + 5));
    o.debito = o.propriaDebitada ? conta : contrapartida;
    o.credito = o.propriaDebitada ? contrapartida : conta;
    return o;
}

namespace {
// The row of a pair's other alias falls in the period read. "+ 0": the row is
// found by its sequence, its date only checked, never a range of an index to walk.
QString NoPeriodo(const QString& o)
{
    // It reuses the names `:inicio` and `:fim` bound by selecao, so a statement with this text
    // needs no further parameters.
    return QStringLiteral(" and %1.LCDATALANCAMENTO + 0 between :inicio and :fim").arg(o);
}
}  // namespace

// The second row of a pair is left out when its first row (the lower
// sequence) is in the period and kept by the branch or lot typed: that row
// places the pair's line. The rows of a balance transfer carry different
// histories, so grouping alike rows alone would keep both.
QString SemOutroLado(const Selecao& sel)
{
    // "+ 0": the lower sequences are a condition, not a range of the key to walk.
    return QStringLiteral(" and not exists (select 1 from ACBM19LC o where o.LCSEQUENCIA + 0 < l.LCSEQUENCIA and ") +
           ParDe(QStringLiteral("o")) + NoPeriodo(QStringLiteral("o")) +
           QString(sel.filtros).replace(QStringLiteral("l."), QStringLiteral("o.")) + u')';
}

// The cost centres of a posting's debit and credit sides: the row's own on its
// side, the other row's of its pair (alias `x`, joined by ComPar) on the
// other, its own when it has none.
const QString kCentrosPorLado = QStringLiteral(
    "case when coalesce(l.LCVALORDEBITO, 0) <> 0 then l.CCCODIGO when x.LCSEQUENCIA is not null then x.CCCODIGO "
    "else l.CCCODIGO end as CC_DEBITO, "
    "case when coalesce(l.LCVALORDEBITO, 0) = 0 then l.CCCODIGO when x.LCSEQUENCIA is not null then x.CCCODIGO "
    "else l.CCCODIGO end as CC_CREDITO");

// Joins the other row of a pair as `x`, or nulls when there is none in the period. ParDe lets a
// row have at most one partner: a pointer names a single sequence, and two rows pointing to the
// same one are refused as a pair. The join therefore does not multiply the rows of `l`.
QString ComPar()
{
    return QStringLiteral(" left join ACBM19LC x on ") + ParDe(QStringLiteral("x")) + NoPeriodo(QStringLiteral("x"));
}

// Adds the alias `w`, the row of the pair that meets the condition `lado`, whose %1 stands for an
// alias. `w` is the partner when `l` fails the condition and `x` meets it; in every other case, a
// row without a pair included, it is `l` itself. It brings ComPar's join with it, so the caller
// must not add that again.
QString PeloLado(const QString& lado)
{
    return ComPar() +
           QStringLiteral(" left join ACBM19LC w on w.LCSEQUENCIA = iif(x.LCSEQUENCIA is not null and not (%1) and "
                          "(%2), x.LCSEQUENCIA, l.LCSEQUENCIA)")
               .arg(lado.arg(QStringLiteral("l")), lado.arg(QStringLiteral("x")));
}

// Written with %1 for the alias, the form PeloLado takes. A null type counts as 'C', which keeps
// the condition true or false and not unknown.
const QString kLadoContra = QStringLiteral("coalesce(%1.LCTIPO, 'C') = 'C'");

// Writes the placeholders for an "in (...)" and adds their values to the parameters: prefix "lote"
// with 3 and 7 returns ":lote0, :lote1" and binds lote0 = 3 and lote1 = 7. The list must not be
// empty, as SQL does not accept "in ()", and the numbered names must not already be in use in the
// statement.
QString ListaLigada(const QString& prefixo, const QList<qint64>& valores, db::Params& parametros)
{
    QStringList nomes;
    for (qsizetype i = 0; i < valores.size(); ++i) {
        nomes << QStringLiteral(":%1%2").arg(prefixo).arg(i);
        parametros.push_back({prefixo + QString::number(i), valores.at(i)});
    }
    return nomes.join(QStringLiteral(", "));
}

// The label is shown for as long as this object lives. Hiding it in the destructor covers an
// export that ends by an exception as well as one that finishes.
Andamento::Andamento(ui::Label* rotulo, bool repintar) : m_rotulo(rotulo), m_repintar(repintar)
{
    m_rotulo->setText(QStringLiteral("Processando..."));
    m_rotulo->show();
}

Andamento::~Andamento() { m_rotulo->hide(); }

void Andamento::linha(int n)
{
    m_rotulo->setText(QStringLiteral("Processando Sequencia: [%1].").arg(n));
    // Pending events are handled in the middle of the export loop, the label's repaint among them;
    // otherwise the new text waits for control to return to the event loop.
    if (m_repintar)
        QCoreApplication::processEvents();
}

namespace {

// A code the receiving system gave the company, asked until it is a whole
// number; a cancel ends the export.
QString codigoQuestor(const QString& titulo)
{
    // The loop ends in two ways: a single whole number is returned, or a cancel throws Abort,
    // which the caller does not catch.
    for (;;) {
        // Declared inside the loop, so each new question starts empty and not with the refused
        // text.
        QString valor;
        if (!ui::msg::inputQuery(titulo, QStringLiteral("Informe o Código Cadastrado na Questor."), valor))
            throw Abort();
        // ListaInteiros reads a list, so its size is checked too: two numbers are asked again just
        // like text that is not a number. The code is written back from the number, which drops
        // any leading zeros typed.
        const auto numeros = ug::ListaInteiros(valor);
        if (numeros && numeros->size() == 1)
            return QString::number(numeros->front());
    }
}

}  // namespace

// Builds the tab's controls, lays them out and hooks the button last. The controls have the tab or
// the group box as parent, so Qt destroys them with it.
void TfmCtbRotinaMensal::montarAbaExportacao()
{
    QWidget* t = tsCtbExportarTXT;
    auto* campos = new QGridLayout;
    auto rotulo = [t](const QString& texto) { return new QLabel(texto, t); };
    edExpFilial = new ui::Edit(QStringLiteral("edExpFilial"), t);
    edExpFilial->setMaxLength(100);
    mdEXPDataINI = new ui::DateEdit(QStringLiteral("mdEXPDataINI"), t);
    mdEXPDataFIN = new ui::DateEdit(QStringLiteral("mdEXPDataFIN"), t);
    for (auto* d : {mdEXPDataINI, mdEXPDataFIN})
        d->setTwoDigitYear(true);
    edExpLote = new ui::Edit(QStringLiteral("edExpLote"), t);
    edExpLote->setMaxLength(1000);
    campos->addWidget(rotulo(QStringLiteral("Filial:")), 0, 0);
    campos->addWidget(edExpFilial, 0, 1);
    campos->addWidget(rotulo(QStringLiteral("De:")), 1, 0);
    campos->addWidget(mdEXPDataINI, 1, 1);
    campos->addWidget(rotulo(QStringLiteral("até")), 1, 2);
    campos->addWidget(mdEXPDataFIN, 1, 3);
    campos->addWidget(rotulo(QStringLiteral("Lotes:")), 2, 0);
    campos->addWidget(edExpLote, 2, 1, 1, 3);

    grOpLayout = new QGroupBox(t);
    grOpLayout->setObjectName(QStringLiteral("grOpLayout"));
    auto* botoes = new QGridLayout(grOpLayout);
    // The position in this table gives both the object name (opLayout01 onwards) and the place in
    // the grid, so reordering the entries would give buttons the wrong names.
    const std::pair<QRadioButton**, const char*> layouts[] = {
        {&opLayout01, "Layout 1"},
        {&opLayout02, "Layout 2 - Domínio"},
        {&opLayout03, "Layout 3 - SCI"},
        {&opLayout04, "Layout 4 - ContabMilenium"},
        {&opLayout05, "Layout 5 - Questor"},
        {&opLayout06, "Layout 6 - SCI Sem Rateio"},
        {&opLayout07, "Layout 7 - Contabilidade"},
        {&opLayout08, "Layout 8 - ContabMilenium Novo Layout"},
        {&opLayout09, "Layout 9 - Contimatic"},
        {&opLayout10, "Layout 10 - Telecont"},
    };
    int n = 0;
    for (auto [botao, titulo] : layouts) {
        *botao = new QRadioButton(QString::fromUtf8(titulo), grOpLayout);
        (*botao)->setObjectName(QStringLiteral("opLayout%1").arg(n + 1, 2, 10, QChar(u'0')));
        // Five buttons to a column: the eighth has n = 7 and goes to row 2, column 1, both counted
        // from 0.
        botoes->addWidget(*botao, n % 5, n / 5);
        ++n;
    }
    // Radio buttons with the same parent exclude one another, so with one checked from the start
    // the dispatch in btnExpTXTClick finds a choice.
    opLayout01->setChecked(true);
    // Its routine writes nothing: the button is never offered.
    opLayout08->hide();

    ckExcluirImpostoLayout4 = new ui::CheckBox(QStringLiteral("ckExcluirImpostoLayout4"),
                                               QStringLiteral("Não Enviar Impostos ao Exportar Layout 4 - ContabMilenium"),
                                               t);
    btnExpTXT = new ui::Button(QStringLiteral("btnExpTXT"), QStringLiteral("Gerar TXT"), t);
    lbMensagem = new ui::Label(QStringLiteral("lbMensagem"), QString(), t);
    // Hidden until an Andamento shows it during an export.
    lbMensagem->hide();

    auto* v = new QVBoxLayout(t);
    v->addLayout(campos);
    v->addWidget(grOpLayout);
    v->addWidget(ckExcluirImpostoLayout4);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(btnExpTXT);
    rodape->addWidget(lbMensagem, 1);
    v->addLayout(rodape);
    v->addStretch(1);

    btnExpTXT->OnClick = [this] { btnExpTXTClick(); };
}

// Checks the period, then runs the routine of the checked layout. Some layouts are methods of this
// window; the others are called through the table rotinasExportar, whose entries may be empty.
void TfmCtbRotinaMensal::btnExpTXTClick()
{
    ui::WaitCursor ampulheta;
    const auto inicio = mdEXPDataINI->date(), fim = mdEXPDataFIN->date();
    // The dates are dereferenced further down without another test, so this call, with true as its
    // second argument, has to end the click and not return.
    if (!inicio || !fim)
        ug::MostraAviso(QStringLiteral("Informe o período: a data inicial e a data final."), true);
    const QString lote = edExpLote->text(), filial = edExpFilial->text();
    // An empty entry in the table is reported by the button's own caption. That warning must not
    // return either, as the next step calls the entry.
    auto outra = [&](TabelaExportar::Rotina& rotina, QRadioButton* botao) {
        if (!rotina) {
            ug::MostraAviso(QStringLiteral("A exportação \"%1\" ainda não está disponível nesta versão do sistema.")
                                .arg(botao->text()),
                            true);
        }
        rotina(*this, *inicio, *fim, lote, filial);
    };
    auto& r = rotinasExportar;
    try {
        if (opLayout01->isChecked())
            ExportaCTB_Layout01(*inicio, *fim, lote, filial);
        else if (opLayout02->isChecked())
            outra(r.ExportaCTB_Layout02_Dominio, opLayout02);
        else if (opLayout03->isChecked())
            ExportaCTB_Layout03_SCI(*inicio, *fim, lote, filial);
        else if (opLayout04->isChecked())
            outra(r.ExportaCTB_Layout04_CMilenium, opLayout04);
        else if (opLayout05->isChecked())
            ExportaCTB_Layout05_Questor(*inicio, *fim, lote, filial);
        else if (opLayout06->isChecked())
            ExportaCTB_Layout06(*inicio, *fim, lote, filial);
        else if (opLayout07->isChecked())
            ExportaCTB_Layout07(*inicio, *fim, lote, filial);
        else if (opLayout09->isChecked())
            outra(r.ExportaCTB_Layout09_Contimatic, opLayout09);
        else if (opLayout10->isChecked())
            outra(r.ExportaCTB_Layout10_Telecont, opLayout10);
        // Layout 8 writes nothing.
    } catch (const CampoNaoCabe& e) {
        // A value too wide for its field, thrown from deep inside a row loop, arrives here and is
        // shown as an error. The export has been left before its concluir(), so no success message
        // is given.
        ug::MostraErro(e.mensagem());
    }
}

// One line for each row read, without joining pairs: a row debiting account 12 has 12 and 0 in the
// account fields, one crediting it has 0 and 12, and a row with no amount has 0 in both.
void TfmCtbRotinaMensal::ExportaCTB_Layout01(const QDate& inicio, const QDate& fim, const QString& lote,
                                             const QString& filial)
{
    // The active company's own branch row gives the digit, so each entry is written once.
    Selecao sel = selecao(inicio, fim, lote, filial);
    // EA is looked up by a text code of at least two digits: company 3 becomes "03" and 12 stays
    // "12". The digit taken is character 15 of the punctuated CNPJ, the last one of the branch
    // number: the 1 in "/0001-". The left join keeps the entries when the company has no EA row,
    // with that field empty.
    sel.parametros.push_back(
        {QStringLiteral("codigoea"), QStringLiteral("%1").arg(ug::dmGlobal->iEmpresaAtiva, 2, 10, QChar(u'0'))});
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral("select substring(e.CICCGC from 15 for 1) as DIGITO, l.LCDATALANCAMENTO, "
                                   "l.PCCODIGO, l.LCVALORDEBITO, l.LCVALORCREDITO, l.LCHISTORICO "
                                   "from ACBM19LC l left join EA e on e.CODIGO = :codigoea where ") +
                        sel.condicao() + QStringLiteral(" order by l.LCDATALANCAMENTO, l.LCSEQUENCIA"));
    executar(s, sel.parametros);
    // Created after the query has run, so a statement that fails ends the export before there is a
    // file object.
    ArquivoExportacao arquivo(CaminhoExportacao(QStringLiteral("ctb_exportacao"), QStringLiteral("ExpLanc"),
                                                QStringLiteral(".txt")));
    while (s.fetch()) {
        const Currency debito = moeda(s.value(3)), credito = moeda(s.value(4));
        const QString conta = QString::number(inteiro(s.value(2)));
        const bool ehDebito = !debito.isZero();
        arquivo.linha(LinhaSeparada({textoOuVazio(s.value(0)), DataDMA(s.value(1).asDate()),
                                     ehDebito ? conta : QStringLiteral("0"),
                                     !ehDebito && !credito.isZero() ? conta : QStringLiteral("0"),
                                     ValorPonto(ehDebito ? debito : credito), QStringLiteral("0"),
                                     textoOuVazio(s.value(5))},
                                    u'|'));
    }
    s.close();
    arquivo.concluir(MensagemExportacao(arquivo.caminho()));
}

// Writes one comma-separated line per posting, with a debit and a credit account and a cost centre
// block for each side.
void TfmCtbRotinaMensal::ExportaCTB_Layout03_SCI(const QDate& inicio, const QDate& fim, const QString& lote,
                                                 const QString& filial)
{
    // The lot is left out here because this layout takes a list of lots, filtered just below.
    Selecao sel = selecao(inicio, fim, lote, filial, false);
    if (!lote.trimmed().isEmpty()) {
        const auto lotes = ug::ListaInteiros(lote);
        if (!lotes)
            ug::MostraAviso(QStringLiteral("Lotes inválidos."), true);
        // An entry without a lot counts as lot 0, so typing 0 selects it. This must be added
        // before SemOutroLado is called, since that copies the filters with `l.` changed to `o.`;
        // for the same reason the column needs its `l.` prefix.
        sel.filtros += QStringLiteral(" and coalesce(l.LCLOTE, 0) in (%1)")
                            .arg(ListaLigada(QStringLiteral("lote"), QList<qint64>(lotes->begin(), lotes->end()),
                                             sel.parametros));
    }
    // One line per posting (PorLancamento): a pair's second row is left out, a
    // row's mirror skipped, a leg written on its own side. Each side's cost
    // centre is its own row's.
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral("select l.LCDATALANCAMENTO, l.HCCODIGO, l.LCHISTORICO, l.LCDOCUMENTO, l.LCLOTE, ") +
                        kCentrosPorLado + QStringLiteral(", ") + kLadoDoLancamento +
                        QStringLiteral(" from ACBM19LC l") + ComPar() + QStringLiteral(" where ") + sel.condicao() +
                        SemOutroLado(sel) + QStringLiteral(" order by l.LCDATALANCAMENTO, l.LCSEQUENCIA"));
    executar(s, sel.parametros);
    Andamento andamento(lbMensagem, true);
    // The class of an account is the first character of its classification.
    QHash<qint64, QString> classes;
    // Each account is looked up once and then answered from the hash. An account that is not found
    // is stored too, with an empty class that does not equal "3", so it is not queried again.
    auto classe = [&classes](qint64 conta) {
        auto it = classes.find(conta);
        if (it == classes.end()) {
            db::Statement c(ug::dmGlobal->Database1,
                            QStringLiteral("select PCORDENACAO from ACBC15PC where PACODIGO = :empresa and "
                                           "PCCODIGO = :conta"));
            c.setParams({{QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva}, {QStringLiteral("conta"), conta}});
            c.execute();
            it = classes.insert(conta, c.fetch() ? textoOuVazio(c.value(0)).left(1) : QString());
        }
        return *it;
    };
    // What a side without a cost centre shows: a quoted blank, quotes included, for the centre and
    // a zero amount.
    const QString vazio = QStringLiteral("' '"), zero = QStringLiteral("0.00");
    ArquivoExportacao arquivo(CaminhoExportacao(QStringLiteral("ctb_exportacao"), QStringLiteral("ExpLancSCI"),
                                                QStringLiteral(".txt")));
    int n = 0;
    // 0 is the date's column and 7 the first column of kLadoDoLancamento, after the five fields
    // and two cost centres selected before it. Adding a column ahead of them shifts both this 7
    // and the one given to Orientada.
    PorLancamento(s, 0, 7, [&](const Registro& r, Forma forma) {
        if (forma == Forma::Omitida)
            return;
        // Counted after the omitted rows are skipped, because the number is also the first field
        // of the line and must run without gaps.
        andamento.linha(++n);
        const LinhaOrientada o = Orientada(r, 7, forma);
        const QString v = ValorPonto(o.valor);
        // The history goes through CampoSeparado before it is cut to 200 characters, so whatever
        // that changes counts towards the limit, and it is trimmed last because the cut may leave
        // a blank at the end.
        QStringList campos{QString::number(n),
                           DataAAAAMMDD(r.at(0).asDate()),
                           QString::number(o.debito),
                           QString::number(o.credito),
                           v,
                           textoOuVazio(r.at(1)),
                           CampoSeparado(textoOuVazio(r.at(2)), u',').left(200).trimmed(),
                           QStringLiteral("DCTO") + textoOuVazio(r.at(3)),
                           textoOuVazio(r.at(4))};
        const QString ccDebito = textoOuVazio(r.at(5)).trimmed(), ccCredito = textoOuVazio(r.at(6)).trimmed();
        // A side carries its cost centre only when the centre is not null and the account's class
        // is 3. A 50.00 posting with a class 3 debit in centre 12 and a class 1 credit ends with
        // D, 12, 50.00, C, ' ', 0.00.
        const bool debito3 = !r.at(5).isNull() && classe(o.debito) == u"3";
        const bool credito3 = !r.at(6).isNull() && classe(o.credito) == u"3";
        campos << QStringLiteral("D") << (debito3 ? ccDebito : vazio) << (debito3 ? v : zero) << QStringLiteral("C")
               << (credito3 ? ccCredito : vazio) << (credito3 ? v : zero);
        arquivo.linha(LinhaSeparada(campos, u','));
    });
    s.close();
    arquivo.concluir(MensagemExportacao(arquivo.caminho()));
}

void TfmCtbRotinaMensal::ExportaCTB_Layout05_Questor(const QDate& inicio, const QDate& fim, const QString& lote,
                                                     const QString& filial)
{
    // Both codes are asked before anything is read or created, so a cancel leaves nothing behind.
    const QString empresa = codigoQuestor(QStringLiteral("Código da Empresa"));
    const QString estabelecimento = codigoQuestor(QStringLiteral("Código do Estabelecimento"));
    const Selecao sel = selecao(inicio, fim, lote, filial);
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral("select l.LCDATALANCAMENTO, l.HCCODIGO, l.LCHISTORICO, ") + kLadoDoLancamento +
                        QStringLiteral(" from ACBM19LC l") + ComPar() + QStringLiteral(" where ") + sel.condicao() +
                        SemOutroLado(sel) + QStringLiteral(" order by l.LCDATALANCAMENTO, l.LCSEQUENCIA"));
    executar(s, sel.parametros);
    Andamento andamento(lbMensagem, false);
    // A posting's first row gives its line; a leg its own (PorLancamento).
    ArquivoExportacao arquivo(CaminhoExportacao(QStringLiteral("ctb_exportacao"), QStringLiteral("ExpLancQUESTOR"),
                                                QStringLiteral(".txt")));
    int n = 0;
    // The date is column 0 and the side columns start at 3, after the date, the standard history
    // and the history text.
    PorLancamento(s, 0, 3, [&](const Registro& r, Forma forma) {
        // Counts the rows read, omitted ones included. Unlike in layout 3, the number is only for
        // the progress label and does not go into the file.
        andamento.linha(++n);
        if (forma == Forma::Omitida)
            return;
        const LinhaOrientada o = Orientada(r, 3, forma);
        // "#13" is written as those three characters, as the line's last field; it is not a
        // carriage return.
        arquivo.linha(LinhaSeparada({QStringLiteral("AA"), empresa, estabelecimento,
                                     r.at(0).asDate().toString(QStringLiteral("dd/MM/yyyy")),
                                     QString::number(o.debito), QString::number(o.credito),
                                     QString::number(inteiro(r.at(1))),
                                     CampoSeparado(textoOuVazio(r.at(2)), u';').left(300).trimmed(), ValorPonto(o.valor),
                                     QStringLiteral("#13")},
                                    u';')
                          .trimmed());
    });
    s.close();
    arquivo.concluir(MensagemExportacao(arquivo.caminho()));
}

namespace {

// Filled by position in linhasPorData, so the order of the fields must not change without changing
// that list too.
struct LinhaPorData {
    int contador;  // from 1 on each date
    QDate data;
    qint64 conta, contrapartida, historicoPadrao;
    Currency valor;
    QString historico, documento, lote;  // as fields hold them (TextoCampo): filled to their widths in bytes
};

// Layouts 6 and 7: the dates of the period, then each date's rows of both sides.
void linhasPorData(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial,
                   const std::function<void(const QString&)>& escrever,
                   const std::function<QString(const LinhaPorData&)>& linha)
{
    // Reads the dates first and then runs one statement again for each of them, passing each row
    // through `linha` to build the text and `escrever` to deliver it. Pairs are not joined, so a
    // posting held in two rows gives two lines.
    const Selecao sel = selecao(inicio, fim, lote, filial);
    db::Statement datas(ug::dmGlobal->Database1,
                        QStringLiteral("select distinct l.LCDATALANCAMENTO from ACBM19LC l where ") + sel.condicao() +
                            QStringLiteral(" order by 1"));
    executar(datas, sel.parametros);
    QList<QDate> dias;
    while (datas.fetch())
        dias << datas.value(0).asDate();
    datas.close();

    // Rows whose debit and credit are both zero or null are left out, so a date made up of such
    // rows alone gives no lines. The whole selection stays in the condition next to `:dia`,
    // keeping the branch and lot filters in force.
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral("select l.PCCODIGO, l.LCCONTRAPARTIDA, l.LCVALORDEBITO, l.LCVALORCREDITO, "
                                   "l.HCCODIGO, l.LCHISTORICO, l.LCDOCUMENTO, l.LCLOTE from ACBM19LC l where ") +
                        sel.condicao() +
                        QStringLiteral(" and l.LCDATALANCAMENTO = :dia and (coalesce(l.LCVALORDEBITO, 0) <> 0 or "
                                       "coalesce(l.LCVALORCREDITO, 0) <> 0) order by l.LCSEQUENCIA"));
    for (const QDate& dia : dias) {
        // A fresh copy for each date: adding to a shared list would leave the earlier `dia` values
        // in it.
        db::Params p = sel.parametros;
        p.push_back({QStringLiteral("dia"), dia});
        executar(s, p);
        int contador = 0;
        while (s.fetch()) {
            const Currency debito = moeda(s.value(2));
            // The amount is the debit when there is one, otherwise the credit. The counter is
            // raised before use, so the first row of a date has 1.
            escrever(linha({++contador, dia, inteiro(s.value(0)), inteiro(s.value(1)), inteiro(s.value(4)),
                             !debito.isZero() ? debito : moeda(s.value(3)), TextoCampo(textoOuVazio(s.value(5))),
                             TextoCampo(textoOuVazio(s.value(6))), TextoCampo(textoOuVazio(s.value(7)))}));
        }
        // Closed before the next turn of the loop executes the same statement with another date.
        s.close();
    }
}

// Thirteen whole digits, the point and two decimals, sixteen characters in all.
const QString kValorLongo = QStringLiteral("0000000000000.00");

// The sixteen characters of layouts 6 and 7, whose lines mark no side: a
// negative amount (a pair of the text import) keeps its sign in the first place.
QString ValorLongo(Currency valor)
{
    // 1234.50 becomes 0000000001234.50. A negative amount gives up one whole digit to the sign, so
    // -1234.50 becomes -000000001234.50, also sixteen characters.
    if (valor.sign() >= 0)
        return ValorFormatoPonto(valor, kValorLongo);
    const QString t = u'-' + ValorFormatoPonto(-valor, kValorLongo.mid(1));
    // A negative amount with thirteen whole digits would take seventeen characters. It is refused,
    // which stops the export, rather than shifting the fields after it.
    if (t.size() > kValorLongo.size())
        throw CampoNaoCabe(QStringLiteral("Valor"), ValorMilhar(valor));
    return t;
}

}  // namespace

// The lines go to a callback and not straight to a file, so the caller decides where they end up.
// Each has ten fields separated by commas, beginning with the counter that restarts on each date.
void LinhasLayout06(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial,
                    const std::function<void(const QString&)>& escrever)
{
    const QString oito = QStringLiteral("00000000");
    linhasPorData(inicio, fim, lote, filial, escrever, [&](const LinhaPorData& r) {
        // leftJustified fills a shorter text with blanks and leaves a longer one whole, so 200, 15
        // and 15 are minimum widths here.
        return LinhaSeparada({NumeroFormato(r.contador, QStringLiteral("0000000")), DataDDMMAAAA(r.data),
                              NumeroFormato(r.conta, oito), NumeroFormato(r.contrapartida, oito), ValorLongo(r.valor),
                              NumeroFormato(r.historicoPadrao, oito), r.historico.leftJustified(200),
                              r.documento.leftJustified(15), r.lote.leftJustified(15), kSemCnpj},
                             u',');
    });
}

// The same rows as layout 6 with fewer fields: no counter, standard history, document or lot,
// five-digit accounts and semicolons between the fields.
void LinhasLayout07(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial,
                    const std::function<void(const QString&)>& escrever)
{
    const QString cinco = QStringLiteral("00000");
    linhasPorData(inicio, fim, lote, filial, escrever, [&](const LinhaPorData& r) {
        return LinhaSeparada({NumeroFormato(r.conta, cinco), NumeroFormato(r.contrapartida, cinco),
                              DataDDMMAAAA(r.data), ValorLongo(r.valor), r.historico.leftJustified(400), kSemCnpj},
                             u';');
    });
}

// Only supplies the file: the lines come from LinhasLayout06 and are written as they are produced.
// concluir() is reached once all of them have been formatted without an exception.
void TfmCtbRotinaMensal::ExportaCTB_Layout06(const QDate& inicio, const QDate& fim, const QString& lote,
                                             const QString& filial)
{
    ArquivoExportacao arquivo(CaminhoExportacao(QStringLiteral("ctb_exportacao"), QStringLiteral("ExpLanc"),
                                                QStringLiteral(".txt")));
    LinhasLayout06(inicio, fim, lote, filial, [&](const QString& l) { arquivo.linha(l); });
    arquivo.concluir(MensagemExportacao(arquivo.caminho()));
}

void TfmCtbRotinaMensal::ExportaCTB_Layout07(const QDate& inicio, const QDate& fim, const QString& lote,
                                             const QString& filial)
{
    ArquivoExportacao arquivo(CaminhoExportacao(QStringLiteral("ctb_exportacao"),
                                                QStringLiteral("ExpLanc_Contabil_"), QStringLiteral(".txt")));
    LinhasLayout07(inicio, fim, lote, filial, [&](const QString& l) { arquivo.linha(l); });
    // This layout words its own closing message, showing the path with the platform's separators,
    // where the others use MensagemExportacao.
    arquivo.concluir(QStringLiteral("Arquivo de Exportação Contábil Gerado Com Sucesso: [%1].")
                         .arg(QDir::toNativeSeparators(arquivo.caminho())));
}

}  // namespace ctb::monthly_routines
