// The rules of the chart-of-accounts datasets: the accounts (quCtbContas, and
// quCtbContasLalur for the LALUR book) with their checks and code tables, the
// cost centres and discharge accounts allowed per account (quCtbCtaCC,
// quCtbCtaDesc), the income-statement accounts (quCtbPesqDRE), the LALUR entries
// (quCtbLalur), the hand edit of stored balances (quCtbSaldo) and forecasts
// (quCtbPrevisao), and the consolidated balances, read only (quCtbSaldoConsolidado).
#include "uDataCtb.h"

#include "Abort.h"
#include "Statement.h"
#include "uBloqueio.h"
#include "uDados.h"
#include "uDataCtbRegras.h"
#include "uLancamento.h"
#include "uMensagens.h"
#include "uRamosPlano.h"

#include <memory>
#include <optional>
#include <utility>

namespace ctb::frame {

// The text names the table pc and ends in a space, so a caller appends its where directly and
// qualifies the columns with pc. A classification of 31205 gives E and one of 21 gives A; a null
// classification, or one that starts with another character, gives null, because the case has no
// else. PCTIPOLALUR exists only in this select, which is why definePlano takes it out of the
// columns it writes.
QString SelectPlanoContas()
{
    return QStringLiteral(
        "select pc.*, case substring(coalesce(pc.PCORDENACAO, ' ') from 1 for 1) when '2' then 'A' when '3' then 'E' "
        "end as PCTIPOLALUR from ACBC15PC pc ");
}

using namespace ctb::db;

namespace {

const QString ContaInvalida = QStringLiteral("Conta Inválida");
const QString CentroCustoInvalido = QStringLiteral("Centro de Custo Inválido!");
const QString MoedaInvalida = QStringLiteral("Moeda Inválida");
const QString PeriodoInvalido = QStringLiteral("Período Inválido");

// Read again at each call, not once when the rules are defined: the handlers live as long as the
// data module, and each count, key and audit text must follow the company that is active when it
// runs. Needs ug::dmGlobal to exist.
Value empresaAtiva() { return ug::dmGlobal->iEmpresaAtiva; }

// A field left empty: null, or a text of blanks.
bool vazio(const Field& f) { return f.asString().trimmed().isEmpty(); }

// The condition carries its own "where" keyword, and its values come in params under the names
// written after the colons. The save rules use it in the same way throughout: a count above zero
// means that the row being saved collides with a stored one, or that an account still holds
// entries.
qint64 contar(const QString& table, const QString& condition, const ug::Params& params)
{
    return ug::CarregaNumeroInteiro(QStringLiteral("count(*)"), table, condition, params);
}

// An empty result is what the callers take for a currency that is not registered. They must test
// it before they dereference it, since reading an empty optional is undefined.
std::optional<Value> moeda(const Value& codigo)
{
    return procurar(QStringLiteral("select first 1 DESCRICAO from AGPC7601 where MOEDA = :m"),
                    {{QStringLiteral("m"), codigo}});
}

// A new row takes cost centre 0 only while the register has none numbered 0.
void centroCustoPadrao(Field& f)
{
    // When a cost centre 0 is registered the field is not touched, so the user has to choose one.
    // Both new accounts and new forecasts start through here.
    if (contar(QStringLiteral("AUGC19CC"), QStringLiteral("where CCCODIGO = :c"), {{QStringLiteral("c"), 0}}) == 0)
        f.setValue(0);
}

// A code table shown by its texts ("Somente DRE" for "S"). With `typed`, one of
// the texts stores its code and any other text changes nothing; without it the
// field is edited through lists whose text, cut to the field's width, is the code.
void tabela(Field& f, const QStringList& items, bool typed)
{
    codeTable(f, items, false);
    if (!typed)
        return;
    // The list is captured by copy because the handler outlives this call. For "A - Outros (Exceto
    // DRE)" the part after the first separator, "Outros (Exceto DRE)", is compared with the typed
    // text, and the part before it, "A", is stored. The match is exact: typing the bare code "A"
    // matches no text and leaves the field as it was.
    f.onSetText = [items](Field& field, const QString& text) {
        for (const QString& item : items)
            if (item.section(QStringLiteral(" - "), 1) == text) {
                field.setValue(item.section(QStringLiteral(" - "), 0, 0));
                return;
            }
    };
}

// "Sim" for "S", "Não" for anything else.
void simOuNao(Field& f)
{
    // Only the shown text changes; the stored code stays. A null field reads as "Não" too.
    f.onGetText = [](Field& field, QString& text, bool) {
        text = field.asString() == u"S" ? QStringLiteral("Sim") : QStringLiteral("Não");
    };
}

// ---------------------------------------------------------------- accounts

const QString SelectContas = SelectPlanoContas();

// "12 - Mercadorias para Revenda".
QString contaComNome(const Field& codigo, const Field& descricao)
{
    return codigo.asString() + QStringLiteral(" - ") + descricao.asString().trimmed();
}

// "(conta 52)", "(contas 52, 53 e 54)".
QString listaContas(const std::vector<qint64>& contas)
{
    // Needs at least one account, because takeLast may not be called on an empty list. With 52, 53
    // and 54, the 54 is taken off and "52, 53" is joined before it; with 52 alone nothing is left
    // in the list after the take, and that selects the singular form.
    QStringList c;
    for (qint64 k : contas)
        c << QString::number(k);
    const QString ultima = c.takeLast();
    return c.isEmpty() ? QStringLiteral("(conta %1)").arg(ultima)
                       : QStringLiteral("(contas %1 e %2)").arg(c.join(QStringLiteral(", ")), ultima);
}

// The chart without account `codigo`.
std::vector<LinhaPlano> semConta(const std::vector<LinhaPlano>& plano, qint64 codigo)
{
    // Works on a copy, so the chart as read stays available for comparison. The result is the
    // chart after a deletion, and also the base to which a changed account is added back with its
    // new values.
    std::vector<LinhaPlano> r;
    for (const LinhaPlano& l : plano)
        if (l.codigo != codigo)
            r.push_back(l);
    return r;
}

// A change of the chart that would move what a locked period's statements show
// is refused: `depois` is the chart as the change leaves it.
void recusarSeMudaPeriodoBloqueado(const std::vector<LinhaPlano>& antes, const std::vector<LinhaPlano>& depois,
                                   const QString& oque, const QString& nada)
{
    // First the two charts are compared to find the accounts whose branch differs, then those
    // accounts are looked up in the company's locked periods. An empty result lets the change
    // through. Otherwise the message names the period and the accounts, with `oque` as its subject
    // and `nada` as its closing sentence.
    const auto bloqueadas = FigurasEmPeriodoBloqueado(empresaAtiva().asInt(), ContasQueMudamDeRamo(antes, depois));
    // The true in the second argument makes the warning end the operation. The rules in these
    // handlers depend on that: the code after such a warning goes on as if the check had passed,
    // and in several places dereferences the value just found missing.
    if (bloqueadas)
        ug::MostraAviso(ug::TextoPeriodosBloqueados({bloqueadas->periodo}) + u' ' + oque
                            + QStringLiteral(" mudaria os valores desse período nos relatórios ")
                            + listaContas(bloqueadas->contas) + QStringLiteral(". ") + nada,
                        true);
}

// Before a save: an account holding entries never becomes synthetic, since the
// stored balances and the statements sum analytic accounts only; and a change of
// classification or type must leave a locked period's figures where they were.
// True when the account's place in the chart may have changed.
bool verificarMudancaPlano(DataSet& d)
{
    const Field& codigo = d.fieldByName("PCCODIGO");
    const Field& descricao = d.fieldByName("PCDESCRICAO");
    const Field& tipo = d.fieldByName("PCTIPO");
    const Field& ordenacao = d.fieldByName("PCORDENACAO");
    const bool nova = d.state() == DataSetState::Insert;
    // A new row has no earlier values to compare, so `nova` is tested first and counts as a change
    // of type. Both sides are trimmed, so padding blanks do not pass for a change.
    const bool mudouTipo = nova || tipo.oldValue().asString().trimmed() != tipo.asString().trimmed();
    // Asked only when the type changes, so an account already stored as synthetic can still be
    // renamed or moved without this check. New rows are counted as well: deleting an account
    // leaves its entries in place, and a code used again may already have some.
    if (tipo.asString().trimmed() == u"S" && mudouTipo) {
        const qint64 lancamentos =
            contar(QStringLiteral("ACBM19LC"), QStringLiteral("where PACODIGO = :e and PCCODIGO = :c"),
                   {{QStringLiteral("e"), empresaAtiva()}, {QStringLiteral("c"), codigo.value()}});
        if (lancamentos > 0)
            ug::MostraAviso(QStringLiteral("A conta %1 possui %2 lançamentos e não pode ser sintética: os saldos e "
                                           "os relatórios somam apenas as contas analíticas.")
                                .arg(contaComNome(codigo, descricao))
                                .arg(lancamentos),
                            true);
    }
    // The level counts as part of the place in the chart, so a save that changes only PCNIVEL is
    // compared with the locked periods too.
    const bool mudouOrdem = nova || ordenacao.oldValue().asString() != ordenacao.asString()
                            || d.fieldByName("PCNIVEL").oldValue().asString() != d.fieldByName("PCNIVEL").asString();
    // A new account answers true without the comparison of charts. An edit that touches neither
    // type, classification nor level, such as a new description, answers false and spares reading
    // the whole chart.
    if (nova || !(mudouTipo || mudouOrdem))
        return nova;
    const std::vector<LinhaPlano> antes = LinhasPlano(empresaAtiva().asInt());
    // The chart after the save is built in memory, because the row is not stored yet: the account
    // is taken out with its old values and put back with the edited ones. It goes at the end of
    // the list, not at its place by classification.
    std::vector<LinhaPlano> depois = semConta(antes, codigo.asInteger());
    // An account left without a classification or a description is not put back, so for the
    // comparison it counts as removed from the chart. Moving account 52 from 1101 to 1201
    // therefore compares a chart with 52 at 1101 against one with 52 at 1201.
    if (!ordenacao.asString().trimmed().isEmpty() && !descricao.asString().trimmed().isEmpty())
        depois.push_back({codigo.asInteger(), ordenacao.asString(), tipo.asString().trimmed(),
                          d.fieldByName("PCNIVEL").asString().trimmed(), descricao.asString().trimmed()});
    recusarSeMudaPeriodoBloqueado(antes, depois, QStringLiteral("A alteração da conta ") + contaComNome(codigo, descricao),
                                  QStringLiteral("Nada foi gravado."));
    return true;
}

// Called once for the chart window's accounts and once for the LALUR book's, so everything set
// here, handlers and their shared flag included, exists separately for each dataset. The field
// list has to be declared before the update statements are built, since they take their columns
// from it.
void definePlano(Query& q)
{
    declare(q, {
                   {"PCCODIGO", FieldType::Integer, 0, 0, "Código", "0000000", true},
                   {"PCDESCRICAO", FieldType::String, 60, 0, "Descrição"},
                   {"PCDREEXCLUSIVO", FieldType::String, 1, 0, "DRE Exclusivo"},
                   {"PCLETRA", FieldType::String, 20, 0, "Composição em Letras"},
                   {"PCNIVEL", FieldType::String, 1, 0, "Nível "},
                   {"PCLOCAL", FieldType::String, 2, 0, "Filial (Local)"},
                   {"PCTIPO", FieldType::String, 1, 0, "Tipo"},
                   {"PCPULAPAGINA", FieldType::String, 1, 0, "Pula Página"},
                   {"PCSALDO", FieldType::String, 1, 0, "Saldo"},
                   {"CCCODIGO", FieldType::Integer, 0, 0, "Centro de Custo"},
                   {"PCORDENACAO", FieldType::String, 20, 0, "Ordenação"},
                   {"MOMOEDA", FieldType::String, 2, 0, "Moeda"},
                   {"PACODIGO", FieldType::SmallInt, 0, 0, "Empresa Ativa"},
                   {"PCLETRACONTA", FieldType::String, 1, 0, "Letra da Conta"},
                   {"PCORDENACAODRE", FieldType::String, 10, 0, "Ordenação do DRE"},
                   {"HCCODIGO", FieldType::Integer, 0, 0, "Código do Histórico"},
                   {"PCCLASSIFICACAO", FieldType::String, 1, 0, "Classificação"},
                   {"HCCODIGODEBITO", FieldType::Integer, 0, 0, "Código do Histórico Débito"},
                   {"PCRATEIO", FieldType::String, 1, 0, "Ratear"},
                   {"PCCCUSTOOBRIG", FieldType::String, 1, 0, "C.Custo Obrigatório"},
                   {"PCTIPOLALUR", FieldType::String, 1},
                   {"PCDISPONIVELDFC", FieldType::String, 1, 0, "Disponível DFC"},
                   {"PCCODIGONATUREZA", FieldType::String, 2, 0, "Código da Natureza"},
                   {"PCCODIGOEXPORTACAO", FieldType::String, 100},
                   // Carried as read, so that a write never clears it.
                   {"UGMODIFICADO", FieldType::DateTime, 0, 0, "", "", false, false},
               });
    q.fieldByName("PCCODIGO").setEditFormat(QStringLiteral("0000000"));
    // The figure after the mask tells whether its punctuation is stored. Here 1 keeps the hyphens,
    // so ten letters and nine hyphens take 19 of the field's 20 characters. In the mask of
    // PCORDENACAODRE, 0 leaves the dots out, so at most nine digits go into its ten characters.
    q.fieldByName("PCLETRA").setEditMask(QStringLiteral("l-l-l-l-l-l-l-l-l-l;1;_"));
    q.fieldByName("PCLETRACONTA").setEditMask(QStringLiteral("l;1;_"));
    q.fieldByName("PCORDENACAODRE").setEditMask(QStringLiteral("9.99.99.99.99;0;_"));
    q.fieldByName("PCTIPOLALUR").setReadOnly(true);

    // Opens on a single account: both parameters together are the table's key. The statement can
    // be replaced, but the fields declared above expect the columns of SelectPlanoContas.
    q.setSql(SelectContas + QStringLiteral("where pc.PACODIGO = :empresaativa and pc.PCCODIGO = :codigoconta"));
    // The written columns are the declared fields less the computed one. A field added to the
    // declaration that is not a column of ACBC15PC must be removed here as well, or the insert and
    // update would name a column that does not exist.
    QStringList stored = fieldNames(q);
    stored.removeOne(QStringLiteral("PCTIPOLALUR"));
    q.setUpdateSql(storedUpdates(
        QStringLiteral("ACBC15PC"), stored, {QStringLiteral("PACODIGO"), QStringLiteral("PCCODIGO")},
        SelectContas + QStringLiteral("where pc.PCCODIGO = :PCCODIGO and pc.PACODIGO = :PACODIGO")));

    tabela(q.fieldByName("PCDREEXCLUSIVO"),
           {QStringLiteral("S - Somente DRE"), QStringLiteral("A - Outros (Exceto DRE)"), QStringLiteral("T - Ambos"),
            QStringLiteral("N - Não Imprimir DRE"), QStringLiteral("M - Mensal")},
           true);
    tabela(q.fieldByName("PCTIPO"), {QStringLiteral("A - Analítica"), QStringLiteral("S - Sintética")}, true);
    tabela(q.fieldByName("PCPULAPAGINA"), {QStringLiteral("S - Sim"), QStringLiteral("N - Não")}, true);
    tabela(q.fieldByName("PCSALDO"),
           {QStringLiteral("C - Crédito"), QStringLiteral("D - Débito"), QStringLiteral("A - Ambos")}, true);
    // Edited through a list, without a handler for typed text: the field is one character wide, so
    // "R - Resultado" cut to that width leaves the code R.
    tabela(q.fieldByName("PCCLASSIFICACAO"),
           {QStringLiteral("N - Normal"), QStringLiteral("R - Resultado"), QStringLiteral("L - Lalur")}, false);
    q.fieldByName("PCRATEIO").onGetText = [](Field& f, QString& text, bool) {
        text = ug::RetornaSituacaoEquivalente(f.asString(), QStringLiteral("SIMNAO"));
    };
    simOuNao(q.fieldByName("PCCCUSTOOBRIG"));
    simOuNao(q.fieldByName("PCDISPONIVELDFC"));
    // These texts begin with their code.
    tabela(q.fieldByName("PCCODIGONATUREZA"),
           {QStringLiteral("01 - 01-Contas de ativo"), QStringLiteral("02 - 02-Passivo circulante e passivo não circulante"),
            QStringLiteral("03 - 03-Patrimônio líquido"), QStringLiteral("04 - 04-Contas de resultado"),
            QStringLiteral("05 - 05-Contas de compensação"), QStringLiteral("09 - 09-Outras")},
           false);
    tabela(q.fieldByName("PCTIPOLALUR"),
           {QStringLiteral("L - Lucro/Prejuízo"), QStringLiteral("A - Adição"), QStringLiteral("E - Exclusão"),
            QStringLiteral("C - Compensação")},
           false);

    // The classification code is typed under the company's account mask, as it is when the dataset opens.
    traceOpen(q);
    // traceOpen has just set beforeOpen, and the assignment below replaces it. The earlier handler
    // is kept by copy and called from the new one; without that, the opening of this dataset would
    // no longer be traced.
    auto trace = q.beforeOpen;
    q.beforeOpen = [trace](DataSet& d) {
        d.fieldByName("PCORDENACAO").setEditMask(ug::dmGlobal->sMascaraConta + QStringLiteral(";0;_"));
        trace(d);
    };

    // The defaults agree with the rules in beforePost: the last level goes with an analytic
    // account, so whoever turns the row into a synthetic one must also pick a higher level. The
    // classification starts as "0", and once one account is saved with it, the next one left at
    // "0" is refused as a duplicate. The hook runs last and finds the defaults in place.
    q.onNewRecord = [](DataSet& d) {
        d.fieldByName("PCDREEXCLUSIVO").setValue("A");
        d.fieldByName("PCNIVEL").setValue(QString::number(ug::dmGlobal->iNivelMaximo));
        d.fieldByName("PCLOCAL").setValue("01");
        d.fieldByName("PCTIPO").setValue("A");
        d.fieldByName("PCPULAPAGINA").setValue("N");
        d.fieldByName("PCSALDO").setValue("A");
        d.fieldByName("PCORDENACAO").setValue("0");
        centroCustoPadrao(d.fieldByName("CCCODIGO"));
        d.fieldByName("MOMOEDA").setValue("00");
        hook(d, "ONNEWRECORD");
    };
    // Whether the save being made may have moved the account in the chart.
    auto lugarMudou = std::make_shared<bool>(false);
    // The flag is shared with afterPost through a shared pointer because both handlers outlive
    // definePlano. It is cleared before the first check, so a save that is refused part way leaves
    // no true behind for a later one.
    q.beforePost = [lugarMudou](DataSet& d) {
        *lugarMudou = false;
        d.fieldByName("PACODIGO").setValue(empresaAtiva());
        const Field& codigo = d.fieldByName("PCCODIGO");
        if (codigo.asInteger() <= 0)
            ug::MostraErro(QStringLiteral("Código da conta inválida"));
        const ug::Params conta{{QStringLiteral("e"), empresaAtiva()}, {QStringLiteral("c"), codigo.value()}};
        // Only an insert is checked, because an edited row would find itself in the count. The
        // company and the code form the key, so the same code may exist in another company.
        if (d.state() == DataSetState::Insert
            && contar(QStringLiteral("ACBC15PC"), QStringLiteral("where PACODIGO = :e and PCCODIGO = :c"), conta) > 0)
            ug::MostraAviso(QStringLiteral("Código já cadastrado para Empresa corrente. Gravação abortada, para "
                                           "continuar selecione outro código e tente novamente."),
                            true);
        // A null classification is not checked, so several accounts may have none. The condition
        // leaves the account's own row out by its code, which lets the check run on inserts and
        // edits alike: account 52 may keep 1101, but account 53 may not take it.
        const Field& ordenacao = d.fieldByName("PCORDENACAO");
        if (!ordenacao.isNull()) {
            ug::Params outra = conta;
            outra.emplace_back(QStringLiteral("o"), ordenacao.value());
            if (contar(QStringLiteral("ACBC15PC"),
                       QStringLiteral("where PACODIGO = :e and PCCODIGO <> :c and PCORDENACAO = :o"), outra)
                > 0)
                ug::MostraAviso(QStringLiteral("Ordenação já cadastrada para Empresa corrente. \rGravação abortada, "
                                               "para continuar selecione outra ordenação e tente novamente."),
                                true);
        }
        const QString nivel = d.fieldByName("PCNIVEL").asString();
        // Nothing can hang below the last level, and a synthetic account only sums those under it.
        // Level 8 is refused even when the company's chart allows another maximum. With a maximum
        // of 5, a synthetic account is refused at 5 and at 8, and passes at 4.
        if (d.fieldByName("PCTIPO").asString() == u"S"
            && (nivel == QString::number(ug::dmGlobal->iNivelMaximo) || nivel == u"8"))
            ug::MostraAviso(QStringLiteral("Não é possível inserir conta sintética no último nível do plano."), true);
        *lugarMudou = verificarMudancaPlano(d);
        hook(d, "BEFOREPOST");
    };
    q.afterPost = [lugarMudou](DataSet& d) {
        audit(QStringLiteral("Alterou Plano de Conta ") + d.fieldByName("PCCODIGO").asString(),
              QStringLiteral("Descrição :") + d.fieldByName("PCDESCRICAO").asString(), QStringLiteral("ACBC15PC"));
        // The commit comes before the warning about the order, so the change is already durable
        // while the message is on screen and the message cannot undo it.
        commit();
        // Saved: the totals follow the classification, and the user is told where the order differs.
        if (std::exchange(*lugarMudou, false))
            if (const QString aviso = OrdemForaDoRamo(empresaAtiva().asInt(), d.fieldByName("PCCODIGO").asInteger());
                !aviso.isEmpty())
                ug::MostraAviso(aviso, false);
        hook(d, "AFTERPOST");
    };
    // Entries, balances, forecasts and links of the account stay as they are.
    q.beforeDelete = [](DataSet& d) {
        const Field& codigo = d.fieldByName("PCCODIGO");
        // The row is gone by the time afterDelete runs, so the text for the audit line is put
        // together here, for example "1/52/Mercadorias". It sits in a field of the shared data
        // module that the other datasets' deletes also fill, so it holds only between this event
        // and its afterDelete.
        ug::dmGlobal->sCodigoExcluido = empresaAtiva().asString() + u'/' + codigo.asString() + u'/'
                                        + d.fieldByName("PCDESCRICAO").asString();
        // A locked period's statements keep the account's figures.
        const std::vector<LinhaPlano> antes = LinhasPlano(empresaAtiva().asInt());
        // This check comes before the question about entries, so the user is not asked to confirm
        // a deletion that a locked period would refuse anyway. The chart after the deletion is the
        // present one without this account.
        recusarSeMudaPeriodoBloqueado(antes, semConta(antes, codigo.asInteger()),
                                      QStringLiteral("A exclusão da conta ")
                                          + contaComNome(codigo, d.fieldByName("PCDESCRICAO")),
                                      QStringLiteral("Nada foi excluído."));
        // Entries do not forbid the deletion; they only make it ask first. An account without any
        // is deleted without a question from this handler. Any answer but "Sim" throws Abort,
        // which stops the delete before the row is touched.
        const qint64 lancamentos =
            contar(QStringLiteral("ACBM19LC"), QStringLiteral("where PACODIGO = :e and PCCODIGO = :c"),
                   {{QStringLiteral("e"), empresaAtiva()}, {QStringLiteral("c"), codigo.value()}});
        // Only "Sim" deletes: a question closed without an answer keeps the account.
        if (lancamentos > 0
            && ug::MostraPergunta(QStringLiteral("A conta possui %1 lançamentos. Tem certeza de que deseja excluí-la?")
                                      .arg(lancamentos),
                                  {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não")
                   != u"Sim")
            throw ctb::Abort();
        hook(d, "BEFOREDELETE");
    };
    q.afterDelete = [](DataSet& d) {
        audit(QStringLiteral("Deletou Plano de Conta "), QStringLiteral("Cód./Desc.:") + ug::dmGlobal->sCodigoExcluido,
              QStringLiteral("ACBC15PC"));
        commit();
        hook(d, "AFTERDELETE");
    };
}

// ---------------------------------------------------------------- account links

// What tells the two kinds of link apart: allowed cost centres ("C") and
// discharge accounts ("D"), both rows of ACBC15DC owned by the current account
// of quCtbContas.
struct Vinculo {
    // Written into the select as a quoted literal and stored in DCID at each save, so it must be a
    // plain constant without quotes. Both kinds of link share the table, and this value alone
    // keeps the rows of one out of the other's list.
    const char* id;
    // Set into the select right after a comma, so it holds bare column expressions, and each name
    // it yields needs a field that the caller declares.
    QString descricao;   // the columns that describe the linked code
    // Must end in a space, because the where follows it directly.
    QString juncao;      // the joins that bring them
    QString agrupar;     // what the rows are grouped by besides the link's columns, if they are
    QString duplicado;   // the same link again, on insert
    QString alterou;     // the audit detail of a post, before the linked code
    QString deletou;     // the audit action of a delete
    QString deletouDetalhe;
    // The checks that come before the row is completed.
    std::function<void(DataSet&)> verifica;
};

// The handlers keep a reference to `contas`, which must therefore live as long as `q`; both are
// members of the data module. Call this before declaring the description fields: the update
// statements take each field declared at that moment as a column of ACBC15DC, and the descriptions
// belong to other tables.
void defineVinculo(Query& q, Query& contas, const Vinculo& v)
{
    declare(q, {
                   {"DCID", FieldType::String, 1, 0, "", "", true},
                   {"PCCODIGO", FieldType::Integer, 0, 0, "", "0000000", true},
                   {"PACODIGO", FieldType::SmallInt, 0, 0, "", "", true},
                   {"DCCODIGO", FieldType::Integer, 0, 0, "", "0000000", true},
                   {"MOMOEDA", FieldType::String, 2},
               });
    const QString columns = QStringLiteral("select dc.DCID, dc.PCCODIGO, dc.PACODIGO, dc.DCCODIGO, dc.MOMOEDA, ")
                            + v.descricao + QStringLiteral(" from ACBC15DC dc ") + v.juncao;
    const QString id = QString::fromLatin1(v.id);
    // Lists the links of one account in one company. When a grouping is given, it repeats the five
    // link columns and adds the description columns, since a grouped select may only return
    // columns it groups by; the effect is that repeated rows appear once.
    q.setSql(columns + QStringLiteral("where dc.DCID = '") + id
             + QStringLiteral("' and dc.PCCODIGO = :conta and dc.PACODIGO = :empresa")
             + (v.agrupar.isEmpty()
                    ? QString()
                    : QStringLiteral(" group by dc.DCID, dc.PCCODIGO, dc.PACODIGO, dc.DCCODIGO, dc.MOMOEDA, ") + v.agrupar));
    // The five columns declared so far are the stored ones; the descriptions come after.
    q.setUpdateSql(storedUpdates(QStringLiteral("ACBC15DC"), fieldNames(q),
                                 {QStringLiteral("DCID"), QStringLiteral("PCCODIGO"), QStringLiteral("PACODIGO"),
                                  QStringLiteral("DCCODIGO")},
                                 columns + QStringLiteral("where dc.DCID = :DCID and dc.PCCODIGO = :PCCODIGO "
                                                          "and dc.PACODIGO = :PACODIGO and dc.DCCODIGO = :DCCODIGO")));

    // A link belongs to the account shown in `contas`, so without a current account the insert is
    // refused before a row appears, and the user does not fill in something that cannot be saved.
    q.beforeInsert = [&contas](DataSet&) {
        if (!contas.isActive() || contas.isEmpty() || contas.fieldByName("PCCODIGO").isNull())
            ug::MostraAviso(ContaInvalida, true);
    };
    q.onNewRecord = [](DataSet& d) { hook(d, "ONNEWRECORD"); };
    // `v` is captured by copy, because the callers pass a temporary that is gone once
    // defineVinculo returns.
    q.beforePost = [&contas, v, id](DataSet& d) {
        v.verifica(d);
        // The company, kind and owner are set at each save, whatever the row held before. They
        // come before the duplicate check, which counts on these values: with account 52 current
        // and 101 typed, it looks for a row of this kind with 52 and 101 in the active company.
        d.fieldByName("PACODIGO").setValue(empresaAtiva());
        d.fieldByName("DCID").setValue(id);
        d.fieldByName("PCCODIGO").setValue(contas.fieldByName("PCCODIGO").value());
        if (d.state() == DataSetState::Insert
            && contar(QStringLiteral("ACBC15DC"),
                      QStringLiteral("where DCID = :id and PCCODIGO = :c and DCCODIGO = :v and PACODIGO = :e"),
                      {{QStringLiteral("id"), id},
                       {QStringLiteral("c"), d.fieldByName("PCCODIGO").value()},
                       {QStringLiteral("v"), d.fieldByName("DCCODIGO").value()},
                       {QStringLiteral("e"), empresaAtiva()}})
                   > 0)
            ug::MostraAviso(v.duplicado, true);
        hook(d, "BEFOREPOST");
    };
    q.afterPost = [v](DataSet& d) {
        audit(QStringLiteral("Alterou plano de conta ") + d.fieldByName("PCCODIGO").asString(),
              v.alterou + d.fieldByName("DCCODIGO").asString(), QStringLiteral("ACBC15DC"));
        commit();
        // Reads the saved row back through the select given to storedUpdates, so the joined
        // descriptions show what the tables hold. It comes after the commit and before the hook,
        // which therefore sees the row as stored.
        d.refresh();
        hook(d, "AFTERPOST");
    };
    q.beforeDelete = [](DataSet& d) {
        // Keeps the owner and the linked code, for example "52/101", for the audit line in
        // afterDelete, when the row can no longer be read.
        ug::dmGlobal->sCodigoExcluido = d.fieldByName("PCCODIGO").asString() + u'/' + d.fieldByName("DCCODIGO").asString();
        hook(d, "BEFOREDELETE");
    };
    q.afterDelete = [v](DataSet& d) {
        audit(v.deletou, v.deletouDetalhe + ug::dmGlobal->sCodigoExcluido, QStringLiteral("ACBC15DC"));
        commit();
        hook(d, "AFTERDELETE");
    };
}

void defineContasDescarga(Query& q, Query& contas)
{
    // The chart is joined on DCCODIGO, the linked account, not on the account that owns the link,
    // so DCDESCRICAO describes the discharge account. The grouping must name the same two
    // description columns as the select list; a column added to one has to be added to the other.
    defineVinculo(q, contas,
                  {"D", QStringLiteral("pc.PCDESCRICAO as DCDESCRICAO, mo.DESCRICAO as MODESCRICAO"),
                   QStringLiteral("left join ACBC15PC pc on pc.PCCODIGO = dc.DCCODIGO and pc.PACODIGO = dc.PACODIGO "
                                  "left join AGPC7601 mo on mo.MOEDA = dc.MOMOEDA "),
                   QStringLiteral("pc.PCDESCRICAO, mo.DESCRICAO"),
                   QStringLiteral("Conta de Descarga já cadastrada. Gravação abortada, para continuar selecione outro "
                                  "código e tente novamente."),
                   QStringLiteral("Conta Descarga: "), QStringLiteral("Deletou Conta Permitda do Plano de Contas"),
                   QStringLiteral("Conta/Cta.Perm.:"), [](DataSet& d) {
                       // These checks run first in beforePost. The lookups in the onChange
                       // handlers only see a field that was changed, so a field never filled in
                       // has to be caught here.
                       if (d.fieldByName("DCCODIGO").isNull())
                           ug::MostraAviso(QStringLiteral("Conta de Descarga Inválida"), true);
                       if (vazio(d.fieldByName("MOMOEDA")))
                           ug::MostraAviso(MoedaInvalida, true);
                   }});
    declare(q, {
                   {"DCDESCRICAO", FieldType::String, 60},
                   {"MODESCRICAO", FieldType::String, 40},
               });
    q.fieldByName("DCCODIGO").onChange = [](Field& f) {
        // The account is checked as soon as its code changes, so the description is filled only
        // from one that exists and is not synthetic. An account without a currency leaves MOMOEDA
        // as it is, and if that is blank the save is refused later.
        const ContaLida c = lerConta(f.asInteger());
        if (!c.found)
            ug::MostraAviso(ContaInvalida, true);
        if (c.tipo == u"S")
            ug::MostraAviso(QStringLiteral("Conta Descarga deve ser uma conta do tipo Analítica."), true);
        DataSet& d = f.dataSet();
        d.fieldByName("DCDESCRICAO").setValue(c.descricao);
        // The discharge account's own currency is the link's.
        if (!c.moeda.trimmed().isEmpty())
            d.fieldByName("MOMOEDA").setValue(c.moeda);
    };
    // Every currency is looked up, the company's own "00" too.
    q.fieldByName("MOMOEDA").onChange = [](Field& f) {
        const auto descricao = moeda(f.value());
        if (!descricao)
            ug::MostraAviso(MoedaInvalida, true);
        f.dataSet().fieldByName("MODESCRICAO").setValue(*descricao);
    };
}

void defineCentrosCusto(Query& q, Query& contas)
{
    // Cost centres are joined by code alone, without a company, and the empty grouping leaves the
    // group by out of the select. The only check before the save is the code itself: nothing here
    // requires a currency, as the discharge accounts do.
    defineVinculo(q, contas,
                  {"C", QStringLiteral("cc.CCDESCRICAO"),
                   QStringLiteral("left join AUGC19CC cc on cc.CCCODIGO = dc.DCCODIGO "), QString(),
                   QStringLiteral("Centro de Custo já cadastrado. Gravação abortada, para continuar selecione outro "
                                  "código e tente novamente."),
                   QStringLiteral("Centro de Custo Permitido: "),
                   QStringLiteral("Deletou Centro de Custo do Plano de Contas"), QStringLiteral("Conta/CC:"),
                   [](DataSet& d) {
                       if (d.fieldByName("DCCODIGO").isNull())
                           ug::MostraAviso(CentroCustoInvalido, true);
                   }});
    // Declared after defineVinculo so that it stays out of the insert and update of ACBC15DC; it
    // is a column of the cost-centre register.
    declare(q, {{"CCDESCRICAO", FieldType::String, 50}});
    // Cost centres are not per company.
    q.fieldByName("DCCODIGO").onChange = [](Field& f) {
        const auto descricao = descricaoCentroCusto(f.value());
        if (!descricao)
            ug::MostraAviso(CentroCustoInvalido, true);
        f.dataSet().fieldByName("CCDESCRICAO").setValue(*descricao);
    };
}

// ---------------------------------------------------------------- LALUR

void defineLalur(Query& q)
{
    declare(q, {
                   {"LACODIGO", FieldType::Integer, 0, 0, "Sequência", "", true},
                   {"PACODIGO", FieldType::Integer, 0, 0, "Empresa Ativa"},
                   {"LADATA", FieldType::DateTime, 0, 0, "Data Lançamento"},
                   {"LAPARTEA", FieldType::Integer, 0, 0, "Parte A"},
                   {"LAPARTEBDEBITO", FieldType::Integer, 0, 0, "Parte B Débito"},
                   {"LAPARTEBCREDITO", FieldType::Integer, 0, 0, "Parte B Crédito"},
                   {"LALCSEQUENCIA", FieldType::Integer, 0, 0, "Seq. Lançamento Contábil"},
                   {"HCCODIGO", FieldType::Integer, 0, 0, "Cód. Histórico"},
                   {"LAHISTORICO", FieldType::String, 400, 0, "Histórico Variável"},
                   {"LAVALOR", FieldType::Numeric, 0, 4, "Valor R$", "###,###,##0.00##"},
               });
    q.fieldByName("LADATA").setEditMask(QStringLiteral("!99/99/99;1;_"));
    // The select has no filter, so opened as it stands it brings the entries of all companies. No
    // statement to read a row back is given below, and afterPost accordingly commits without a
    // refresh.
    q.setSql(QStringLiteral("select * from ACBM30LA"));
    q.setUpdateSql(storedUpdates(QStringLiteral("ACBM30LA"), fieldNames(q), {QStringLiteral("LACODIGO")}));
    // Numbered over all companies; the number shows as soon as the row is created.
    q.setGeneratorField(QStringLiteral("LACODIGO"), QStringLiteral("GEN_LACODIGO"), GeneratorApply::OnNewRecord);
    q.onNewRecord = [](DataSet& d) {
        // An entry cannot be started until the processed company's dataset is open. The date then
        // defaults to today at midnight, because LADATA is a date and time field and a time of day
        // would get in the way of comparisons by date.
        if (!ug::dmGlobal->quEmpProc.isActive())
            ug::MostraAviso(QStringLiteral("Aviso: Empresa Processada não foi Ativada!"), true);
        d.fieldByName("PACODIGO").setValue(empresaAtiva());
        d.fieldByName("LADATA").setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
        d.fieldByName("LAVALOR").setValue(0);
    };
    q.afterPost = [](DataSet&) { commit(); };
    q.afterDelete = [](DataSet&) { commit(); };
}

// ---------------------------------------------------------------- balances and forecasts

// The fields of a month's balances, as the balances tab shows them.
void declaraSaldo(Query& q)
{
    // Shared by the editable balances and the consolidated ones, so both show the same fields and
    // formats. It sets no statement and no rules: those belong to defineSaldo, and a dataset that
    // gets only this declaration has no way to write.
    declare(q, {
                   {"PCCODIGO", FieldType::Integer, 0, 0, "Conta", "0000000"},
                   {"MOMOEDA", FieldType::String, 2, 0, "Moeda", "", true},
                   {"SCPERIODO", FieldType::DateTime, 0, 0, "Período", "mm/yy", true},
                   {"SCSALDOANTERIOR", FieldType::Numeric, 0, 4, "Saldo Anterior", "###,###,##0.0000"},
                   {"SCSALDOATUAL", FieldType::Numeric, 0, 4, "Saldo Atual", "###,###,##0.0000"},
                   {"SCVALORDEBITO", FieldType::Numeric, 0, 4, "Valor Débito", "###,###,##0.0000"},
                   {"SCVALORCREDITO", FieldType::Numeric, 0, 4, "Valor Crédito", "###,###,##0.0000"},
                   {"PCDESCRICAO", FieldType::String, 60, 0, "Descrição da Conta"},
                   {"MODESCRICAO", FieldType::String, 25, 0, "Descrição da Moeda"},
                   {"PACODIGO", FieldType::SmallInt, 0, 0, "Empresa Ativa", "", true},
               });
    q.fieldByName("PCCODIGO").setEditFormat(QStringLiteral("0000000"));
    Field& periodo = q.fieldByName("SCPERIODO");
    periodo.setEditFormat(QStringLiteral("mm/yy"));
    // The 1 in the mask keeps the slash in the text, so the handler below receives month and year
    // as typed, with the separator.
    periodo.setEditMask(QStringLiteral("99/99;1;_"));
    // Typed as month and year: the first day of that month.
    periodo.onSetText = ValidaMesAno;
}

void defineSaldo(Query& q)
{
    declaraSaldo(q);

    const QString columns = QStringLiteral(
        "select sc.PCCODIGO, sc.MOMOEDA, sc.SCPERIODO, sc.SCSALDOANTERIOR, sc.SCSALDOATUAL, sc.SCVALORDEBITO, "
        "sc.SCVALORCREDITO, pc.PCDESCRICAO, mo.DESCRICAO as MODESCRICAO, sc.PACODIGO from ACBC21SC sc ");
    const QString moedas = QStringLiteral("left join AGPC7601 mo on mo.MOEDA = sc.MOMOEDA ");
    // SCPERIODO is compared for equality, so the Periodo parameter has to be the first day of the
    // month, the form in which typed and new periods are stored; 15 May would find nothing.
    // Empresa appears twice, in the join and in the where, and takes one value for both.
    q.setSql(columns
             + QStringLiteral("left join ACBC15PC pc on pc.PCCODIGO = sc.PCCODIGO and pc.PACODIGO = :Empresa ") + moedas
             + QStringLiteral("where sc.SCPERIODO = :Periodo and sc.PACODIGO = :Empresa group by sc.PCCODIGO, "
                              "sc.MOMOEDA, sc.SCPERIODO, sc.SCSALDOANTERIOR, sc.SCSALDOATUAL, sc.SCVALORDEBITO, "
                              "sc.SCVALORCREDITO, pc.PCDESCRICAO, mo.DESCRICAO, sc.PACODIGO"));
    // A balance is identified by account, company, currency and month together, so one account may
    // have a row per currency in the same month. The duplicate check in beforePost counts on the
    // same four columns and must change with them.
    const QStringList key{QStringLiteral("PCCODIGO"), QStringLiteral("PACODIGO"), QStringLiteral("MOMOEDA"),
                          QStringLiteral("SCPERIODO")};
    QStringList stored = fieldNames(q);
    // The two descriptions come from joined tables and would not be found in ACBC21SC, so they are
    // left out of the written columns.
    stored.removeOne(QStringLiteral("PCDESCRICAO"));
    stored.removeOne(QStringLiteral("MODESCRICAO"));
    q.setUpdateSql(storedUpdates(
        QStringLiteral("ACBC21SC"), stored, key,
        columns + QStringLiteral("left join ACBC15PC pc on pc.PCCODIGO = sc.PCCODIGO and pc.PACODIGO = sc.PACODIGO ")
            + moedas
            + QStringLiteral("where sc.PCCODIGO = :PCCODIGO and sc.PACODIGO = :PACODIGO and sc.MOMOEDA = :MOMOEDA "
                             "and sc.SCPERIODO = :SCPERIODO")));

    // The chart's view of a month shows the closing balance recomputed from the
    // other three, which an inverted row does not hold: not what is stored.
    q.fieldByName("SCSALDOATUAL").setComparedOnSave(false);
    q.fieldByName("PCCODIGO").onChange = [](Field& f) {
        const ContaLida c = lerConta(f.asInteger());
        if (!c.found)
            ug::MostraAviso(ContaInvalida, true);
        f.dataSet().fieldByName("PCDESCRICAO").setValue(c.descricao);
    };
    // The company's own currency, and none, need no register row.
    q.fieldByName("MOMOEDA").onChange = [](Field& f) {
        const QString codigo = f.asString().trimmed();
        if (codigo.isEmpty() || codigo == u"00")
            return;
        const auto descricao = moeda(codigo);
        if (!descricao)
            ug::MostraAviso(MoedaInvalida, true);
        f.dataSet().fieldByName("MODESCRICAO").setValue(*descricao);
    };

    q.onNewRecord = [](DataSet& d) {
        for (const char* name : {"SCSALDOANTERIOR", "SCSALDOATUAL", "SCVALORDEBITO", "SCVALORCREDITO"})
            d.fieldByName(QString::fromLatin1(name)).setValue(0);
        // On 17 May this gives 1 May at midnight. The period is part of the key, so another day or
        // a time of day would make a second row for the same month and escape the duplicate check.
        const QDate hoje = QDate::currentDate();
        d.fieldByName("SCPERIODO").setValue(QDateTime(QDate(hoje.year(), hoje.month(), 1), QTime(0, 0)));
        hook(d, "ONNEWRECORD");
    };
    // The four amounts are stored as typed: the current balance is not recomputed.
    q.beforePost = [](DataSet& d) {
        // A balance moves neither into nor out of a locked month; the lock shows its own message.
        const Field& periodo = d.fieldByName("SCPERIODO");
        // The month typed is tested first, and the month stored only when it differs, so a row
        // that stays in its month is asked about once. Moving a balance from a locked March to an
        // open April passes the first test and is stopped by the second. A new row has no earlier
        // month to test.
        if (ug::VerificaBloqueioAlteracao(periodo.asDate(), QStringLiteral("CB"))
            || (d.state() != DataSetState::Insert && periodo.oldValue().asDate() != periodo.asDate()
                && ug::VerificaBloqueioAlteracao(periodo.oldValue().asDate(), QStringLiteral("CB"))))
            throw ctb::Abort();
        if (d.fieldByName("PCCODIGO").isNull())
            ug::MostraAviso(ContaInvalida, true);
        if (d.fieldByName("SCPERIODO").isNull())
            ug::MostraAviso(PeriodoInvalido, true);
        if (vazio(d.fieldByName("MOMOEDA")))
            ug::MostraAviso(MoedaInvalida, true);
        d.fieldByName("PACODIGO").setValue(empresaAtiva());
        // Runs after the key fields have been checked for null and the company has been set,
        // because a comparison with a null parameter matches no row and the duplicate would go
        // unnoticed. Edits are left out, since they would count their own row.
        if (d.state() == DataSetState::Insert
            && contar(QStringLiteral("ACBC21SC"),
                      QStringLiteral("where PCCODIGO = :c and SCPERIODO = :p and MOMOEDA = :m and PACODIGO = :e"),
                      {{QStringLiteral("c"), d.fieldByName("PCCODIGO").value()},
                       {QStringLiteral("p"), d.fieldByName("SCPERIODO").value()},
                       {QStringLiteral("m"), d.fieldByName("MOMOEDA").value()},
                       {QStringLiteral("e"), empresaAtiva()}})
                   > 0)
            ug::MostraAviso(QStringLiteral("Código já cadastrado. Gravação abortada, para continuar selecione outro "
                                           "código e tente novamente."),
                            true);
        hook(d, "BEFOREPOST");
    };
    q.afterPost = [](DataSet& d) {
        audit(QStringLiteral("Alterou Saldo da Conta ") + d.fieldByName("PCCODIGO").asString(),
              QStringLiteral("Saldo Ant./Atual: :") + d.fieldByName("SCSALDOANTERIOR").displayText() + u'/'
                  + d.fieldByName("SCSALDOATUAL").displayText(),
              QStringLiteral("ACBC21SC"));
        commit();
        // The row is read again after the commit, so the message and the hook below work from
        // stored values.
        d.refresh();
        // Typed by hand, the row holds until the entries it stands for change.
        ug::MostraAviso(QStringLiteral("Saldo da conta %1 gravado. O saldo de %2 é refeito a partir dos lançamentos "
                                       "quando um lançamento desse mês ou de um mês anterior é incluído, alterado "
                                       "ou excluído.")
                            .arg(d.fieldByName("PCCODIGO").asString(),
                                 d.fieldByName("SCPERIODO").asDate().toString(QStringLiteral("MM/yyyy"))),
                        false);
        hook(d, "AFTERPOST");
    };
    // A delete leaves no audit line and is made durable at once; a locked month keeps its balances.
    q.beforeDelete = [](DataSet& d) {
        // There is no message of its own before the Abort, since the lock check has already shown
        // one.
        if (ug::VerificaBloqueioAlteracao(d.fieldByName("SCPERIODO").asDate(), QStringLiteral("CB")))
            throw ctb::Abort();
        hook(d, "BEFOREDELETE");
    };
    q.afterDelete = [](DataSet& d) {
        commit();
        hook(d, "AFTERDELETE");
    };
}

// The handlers keep a reference to `ultimoPeriodo`, which must outlive the dataset. It is the data
// module's UltimoPeriodoPrevisao, so the last period typed survives the closing and reopening of
// the dataset.
void definePrevisao(Query& q, QString& ultimoPeriodo)
{
    declare(q, {
                   {"CCCODIGO", FieldType::Integer, 0, 0, "Centro de Custo", "00000000", true},
                   {"MOMOEDA", FieldType::String, 2, 0, "Moeda", "", true},
                   {"PCCODIGO", FieldType::Integer, 0, 0, "Conta", "0000000"},
                   {"FCPERIODO", FieldType::String, 6, 0, "Período", "", true},
                   {"FCVALOR", FieldType::Numeric, 0, 4, "Valor", "###,###,##0.0000"},
                   {"CCDESCRICAO", FieldType::String, 50, 0, "Descrição C.Custo"},
                   {"PCDESCRICAO", FieldType::String, 60, 0, "Descrição Conta"},
                   {"PACODIGO", FieldType::SmallInt, 0, 0, "Empresa Ativa", "", true},
               });
    q.fieldByName("CCCODIGO").setEditFormat(QStringLiteral("00000000"));
    q.fieldByName("PCCODIGO").setEditFormat(QStringLiteral("0000000"));
    // Typed MM/YYYY, stored as the six digits MMYYYY.
    q.fieldByName("FCPERIODO").setEditMask(QStringLiteral("99/9999;0;_"));

    const QString columns = QStringLiteral(
        "select fc.CCCODIGO, fc.MOMOEDA, fc.PCCODIGO, fc.FCPERIODO, fc.FCVALOR, cc.CCDESCRICAO, pc.PCDESCRICAO, "
        "fc.PACODIGO from ACBC22FC fc left join AUGC19CC cc on cc.CCCODIGO = fc.CCCODIGO "
        "left join ACBC15PC pc on pc.PCCODIGO = fc.PCCODIGO and pc.PACODIGO = fc.PACODIGO ");
    // Opened as it stands, this brings the forecasts of all companies, because there is no where.
    // The text ends in a space, so a condition can follow it, as the statement that reads a row
    // back does below.
    q.setSql(columns);
    QStringList stored = fieldNames(q);
    stored.removeOne(QStringLiteral("CCDESCRICAO"));
    stored.removeOne(QStringLiteral("PCDESCRICAO"));
    q.setUpdateSql(storedUpdates(
        QStringLiteral("ACBC22FC"), stored,
        {QStringLiteral("PCCODIGO"), QStringLiteral("PACODIGO"), QStringLiteral("CCCODIGO"), QStringLiteral("MOMOEDA"),
         QStringLiteral("FCPERIODO")},
        columns
            + QStringLiteral("where fc.PCCODIGO = :PCCODIGO and fc.PACODIGO = :PACODIGO and fc.CCCODIGO = :CCCODIGO "
                             "and fc.MOMOEDA = :MOMOEDA and fc.FCPERIODO = :FCPERIODO")));

    q.fieldByName("PCCODIGO").onChange = [](Field& f) {
        Field& descricao = f.dataSet().fieldByName("PCDESCRICAO");
        // Code 0 or an empty account clears the description instead of raising a warning, so the
        // user can empty the field. The save does not accept it in that state: beforePost requires
        // PCDESCRICAO to be filled, and that is how an account of 0, whose text is not blank, is
        // refused.
        if (f.asInteger() <= 0) {
            descricao.clear();
            return;
        }
        const ContaLida c = lerConta(f.asInteger());
        if (!c.found)
            ug::MostraAviso(ContaInvalida, true);
        descricao.setValue(c.descricao);
    };
    q.fieldByName("CCCODIGO").onChange = [](Field& f) {
        Field& descricao = f.dataSet().fieldByName("CCDESCRICAO");
        // Cost centre 0 is a valid choice here and is not looked up. Unlike the account, it may be
        // saved with its description cleared, since beforePost tests only the code and the text
        // "0" is not blank.
        if (f.asInteger() == 0) {
            descricao.clear();
            return;
        }
        const auto texto = descricaoCentroCusto(f.value());
        if (!texto)
            ug::MostraAviso(CentroCustoInvalido, true);
        descricao.setValue(*texto);
    };

    // Several rows of one month: the period is typed once.
    q.onNewRecord = [&ultimoPeriodo](DataSet& d) {
        centroCustoPadrao(d.fieldByName("CCCODIGO"));
        d.fieldByName("FCVALOR").setValue(0);
        d.fieldByName("MOMOEDA").setValue("00");
        // Empty until the first forecast has been saved in this session of the data module; after
        // saving one for 052024, the next new row starts with 052024.
        d.fieldByName("FCPERIODO").setValue(ultimoPeriodo);
        hook(d, "ONNEWRECORD");
    };
    q.beforePost = [](DataSet& d) {
        d.fieldByName("PACODIGO").setValue(empresaAtiva());
        if (vazio(d.fieldByName("MOMOEDA")))
            ug::MostraAviso(MoedaInvalida, true);
        if (vazio(d.fieldByName("FCPERIODO")))
            ug::MostraAviso(PeriodoInvalido, true);
        // Both fields are needed: the code can be 0 or typed without a match, and only the lookup
        // in onChange fills the description. A row whose description is blank is refused even when
        // its code is not.
        if (vazio(d.fieldByName("PCCODIGO")) || vazio(d.fieldByName("PCDESCRICAO")))
            ug::MostraAviso(ContaInvalida, true);
        if (vazio(d.fieldByName("CCCODIGO")))
            ug::MostraAviso(CentroCustoInvalido, true);
        // The five columns are the key given to the update statements. The period is compared as
        // its six-digit text, so 052024 collides only with 052024 of the same account, cost
        // centre, currency and company.
        if (d.state() == DataSetState::Insert
            && contar(QStringLiteral("ACBC22FC"),
                      QStringLiteral("where PCCODIGO = :c and CCCODIGO = :cc and MOMOEDA = :m and FCPERIODO = :p "
                                     "and PACODIGO = :e"),
                      {{QStringLiteral("c"), d.fieldByName("PCCODIGO").value()},
                       {QStringLiteral("cc"), d.fieldByName("CCCODIGO").value()},
                       {QStringLiteral("m"), d.fieldByName("MOMOEDA").value()},
                       {QStringLiteral("p"), d.fieldByName("FCPERIODO").value()},
                       {QStringLiteral("e"), empresaAtiva()}})
                   > 0)
            ug::MostraAviso(QStringLiteral("Previsão já cadastrada. Gravação abortada!"), true);
        hook(d, "BEFOREPOST");
    };
    q.afterPost = [&ultimoPeriodo](DataSet& d) {
        audit(QStringLiteral("Alterou Previsão da conta ") + d.fieldByName("PCCODIGO").asString(),
              QStringLiteral("Moeda/Período: ") + d.fieldByName("MOMOEDA").asString() + u'/'
                  + d.fieldByName("FCPERIODO").asString(),
              QStringLiteral("ACBC22FC"));
        commit();
        d.refresh();
        // Taken only after the row is saved and read back, so a row that was cancelled or refused
        // does not change the period offered next.
        ultimoPeriodo = d.fieldByName("FCPERIODO").asString();
        hook(d, "AFTERPOST");
    };
    q.beforeDelete = [](DataSet& d) {
        // Gives currency, account and period, for example "00/52/052024", in the order that the
        // label of the audit line in afterDelete announces. The cost centre, though part of the
        // key, is not in this text.
        ug::dmGlobal->sCodigoExcluido = d.fieldByName("MOMOEDA").asString() + u'/' + d.fieldByName("PCCODIGO").asString()
                                        + u'/' + d.fieldByName("FCPERIODO").asString();
        hook(d, "BEFOREDELETE");
    };
    q.afterDelete = [](DataSet& d) {
        audit(QStringLiteral("Deletou Previsão do Plano de Contas"),
              QStringLiteral("Moeda/Conta/Período: ") + ug::dmGlobal->sCodigoExcluido, QStringLiteral("ACBC22FC"));
        commit();
        hook(d, "AFTERDELETE");
    };
}

}  // namespace

// The link datasets receive quCtbContas itself and read its current row when their events run, so
// they follow the account of the chart window and not that of the LALUR book. The order of the
// calls matters little for this, since only a reference is taken here.
void TdmCtb::defineContas()
{
    definePlano(quCtbContas);
    defineContasDescarga(quCtbCtaDesc, quCtbContas);
    defineCentrosCusto(quCtbCtaCC, quCtbContas);

    // Accounts that take part in the income statement, of one company; read only.
    declare(quCtbPesqDRE, {
                              {"PCCODIGO", FieldType::Integer, 0, 0, "Conta", "", true},
                              {"PCDESCRICAO", FieldType::String, 60, 0, "Descrição Conta"},
                          });
    // Codes A and M are left out, and so is an account with a null code, which an "in" list never
    // matches. No update statements are set, so nothing is written through this dataset.
    quCtbPesqDRE.setSql(QStringLiteral("select PCCODIGO, PCDESCRICAO from ACBC15PC where PACODIGO = :Empresa "
                                       "and PCDREEXCLUSIVO in ('S', 'T', 'N')"));

    defineLalur(quCtbLalur);
    defineSaldo(quCtbSaldo);
    definePrevisao(quCtbPrevisao, UltimoPeriodoPrevisao);
    // The second dataset gets the same checks as the chart window's, so an account saved from the
    // LALUR book is held to the locked periods, the unique classification and the audit in the
    // same way. Its statement starts as the one for a single account and is replaced where the
    // book needs more rows.
    definePlano(quCtbContasLalur);
    // The chart window gives it its statement; without an update object nothing writes through it.
    declaraSaldo(quCtbSaldoConsolidado);
}

}  // namespace ctb::frame
