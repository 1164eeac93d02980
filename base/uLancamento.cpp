/*
 * Writes, links and deletes rows of the journal table ACBM19LC and answers small lookups on
 * accounts, operation types and domain texts. Insert and update carry the chart condition of
 * DoPlano inside their own SQL, so the check and the write are one statement; the chart is asked
 * again only when no row came of it, to word the refusal. A correlated group needs its entries
 * inserted first, since their sequences feed CtbInserirRegistroCorrelacionado, and the opening
 * entry linked before the others. The database work goes through dmGlobal, which must exist before
 * any call that queries or writes.
 */
#include "uLancamento.h"

#include "Statement.h"
#include "Today.h"
#include "Udatamod.h"
#include "uDados.h"

#include <stdexcept>

namespace ug {

using ctb::db::Value;

QString ContaInvalida()
{
    return QStringLiteral("Conta Inválida. Lançamentos devem ser realizados apenas em contas analíticas.");
}

namespace {

// The select of the account, as `alias`, of the company and code named by two
// parameters, when entries may lie on it: an analytic account (the stored
// balances sum only those).
QString DoPlano(const QString& alias, const QString& empresa, const QString& conta)
{
    // Only the alias and the parameter names are pasted into the text; the codes themselves are
    // bound by the statement that embeds it. With "c", "e", "c" the condition reads c.PACODIGO =
    // :e and c.PCCODIGO = :c, where the alias c and the parameter :c do not clash.
    return QStringLiteral("select 1 from ACBC15PC %1 where %1.PACODIGO = :%2 and %1.PCCODIGO = :%3 "
                          "and %1.PCTIPO = 'A'")
        .arg(alias, empresa, conta);
}

// The SQL handed in must name its parameters :e and :c, as those are the names bound here. It
// selects the constant 1, so a null result can only mean that no row matched.
bool Existe(const QString& sql, int empresa, int conta)
{
    return !dmGlobal->Database1.scalar(sql, {{QStringLiteral("e"), empresa}, {QStringLiteral("c"), conta}}).isNull();
}

// The refusal of a row whose account (or contra account) takes no entries.
[[noreturn]] void RecusarConta(int empresa, int conta, int contraPartida)
{
    throw std::runtime_error(
        (ContaInvalida() + QStringLiteral("\rConta: %1").arg(ContaAnalitica(empresa, conta) ? contraPartida : conta))
            .toStdString());
}

}  // namespace

bool ContaAnalitica(int empresa, int conta)
{
    return Existe(DoPlano(QStringLiteral("c"), QStringLiteral("e"), QStringLiteral("c")), empresa, conta);
}

bool ContaNoPlano(int empresa, int conta)
{
    return Existe(QStringLiteral("select 1 from ACBC15PC where PACODIGO = :e and PCCODIGO = :c"), empresa, conta);
}

// The values are selected from the account's own chart row, so an account that takes no entries
// yields no row to insert. A contra account of 0 skips the second check; any other value must pass
// it. With fimDeMes set, 10 February 2024 is stored as 29 February 2024. History and document are
// cut to 400 and 8 characters, but the other texts go in uncut, so the caller keeps them within
// the cast widths, such as one character for LCTIPO.
int InserirCtbLancamento(const DadosLancamento& d)
{
    auto& conn = dmGlobal->Database1;
    // Both 0 and -1 stand for "none" in the optional codes, hence the test for above zero. The
    // cash movement is tested for nonzero instead, so a negative number there is stored and not
    // turned into null.
    auto orNull = [](int v) { return v > 0 ? Value(v) : Value(); };
    auto textOrNull = [](const QString& s) { return s.isEmpty() ? Value() : Value(s); };
    // A closing entry lies on its month's last day, whatever day it was given.
    const QDate data = d.fimDeMes && d.data.isValid() ? QDate(d.data.year(), d.data.month(), d.data.daysInMonth())
                                                       : d.data;
    // The sequence drawn in the insert itself and handed back: one round trip, not
    // two. The row is written only over the account as the chart holds it now.
    const Value seq = conn.scalar(
        QStringLiteral(
            "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCHISTORICO, LCVALORDEBITO, LCVALORCREDITO, "
            "LCDATALANCAMENTO, LCDOCUMENTO, LCCONTRAPARTIDA, LCCONTRAPARTIDASEQ, PACODIGO, HCCODIGO, CCCODIGO, "
            "XMCODIGO, XMCONTRAPARTIDA, FMNFCODIGO, FMNFMEITCFOP, LCTIPO, LCMOVIMENTOTIPO, LCDATAINCLUSAO, LCID, "
            "LCLOCAL, LCEMITENTE, PGSEQUENCIA, CRSEQUENCIA, LCFATURAMENTO) "
            "select gen_id(GEN_LCSEQUENCIA, 1), c.PCCODIGO, cast(:lote as integer), cast(:hist as varchar(400)), "
            "cast(:deb as numeric(18,4)), cast(:cred as numeric(18,4)), cast(:data as date), cast(:doc as varchar(8)), "
            "cast(:contra as integer), cast(:contraseq as integer), c.PACODIGO, cast(:hc as integer), "
            "cast(:cc as integer), cast(:xm as integer), cast(:xmcontra as integer), cast(:fmnf as integer), "
            "cast(:fmnfcfop as varchar(5)), cast(:tipo as varchar(1)), cast(:mov as varchar(2)), cast(:hoje as date), "
            "cast(:id as varchar(1)), cast(:local as varchar(2)), cast(:emitente as varchar(5)), "
            "cast(:pgseq as varchar(2)), cast(:crseq as varchar(10)), cast(:fat as varchar(20)) "
            "from ACBC15PC c where c.PACODIGO = :emp and c.PCCODIGO = :conta and c.PCTIPO = 'A' "
            "and (cast(:contra as integer) = 0 or exists (")
            + DoPlano(QStringLiteral("k"), QStringLiteral("emp"), QStringLiteral("contra"))
            + QStringLiteral(")) returning LCSEQUENCIA"),
        {{QStringLiteral("conta"), d.conta},
         {QStringLiteral("lote"), d.lote},
         {QStringLiteral("hist"), d.historico.left(400)},
         {QStringLiteral("deb"), d.debito},
         {QStringLiteral("cred"), d.credito},
         {QStringLiteral("data"), data},
         {QStringLiteral("doc"), d.documento.left(8)},
         {QStringLiteral("contra"), d.contraPartida},
         {QStringLiteral("contraseq"), d.contraPartidaSequencia},
         {QStringLiteral("emp"), d.empresa},
         {QStringLiteral("hc"), orNull(d.historicoCodigo)},
         {QStringLiteral("cc"), orNull(d.centroCusto)},
         {QStringLiteral("xm"), d.movimentoCaixa != 0 ? Value(qint64(d.movimentoCaixa)) : Value()},
         {QStringLiteral("xmcontra"), orNull(d.contraPartidaCaixa)},
         {QStringLiteral("fmnf"), orNull(d.vinculoNumero)},
         {QStringLiteral("fmnfcfop"), textOrNull(d.vinculoTexto)},
         {QStringLiteral("tipo"), textOrNull(d.tipo)},
         {QStringLiteral("mov"), textOrNull(d.movimentoTipo)},
         {QStringLiteral("hoje"), ctb::today()},
         {QStringLiteral("id"), d.fimDeMes ? QStringLiteral("E") : QStringLiteral("N")},
         {QStringLiteral("local"), textOrNull(d.texto16)},
         {QStringLiteral("emitente"), textOrNull(d.texto17)},
         {QStringLiteral("pgseq"), textOrNull(d.texto18)},
         {QStringLiteral("crseq"), textOrNull(d.texto19)},
         {QStringLiteral("fat"), textOrNull(d.faturamento)}});
    // No sequence came back because the select found no row. RecusarConta does not return, and it
    // looks the entry's account up again to pick the one to name: with account 100 analytic and
    // contra account 200 not, the message names 200.
    if (seq.isNull())
        RecusarConta(d.empresa, d.conta, d.contraPartida);
    return int(seq.asInt());
}

// With the generator at 10 and the highest stored lot at 50, the first draw gives 11, which is not
// above 50, so the generator steps by 50 + 1 - 11 = 40 and gives 51. If another caller drew 12 in
// between, the same step lands on 52, still a value no one else holds. Generators stand outside
// transactions, so a lot drawn and then not used leaves a gap.
int ProximoLoteLivre()
{
    // The generator hands each caller its own value; stepping it past the highest
    // lot keeps that so (a step is one more value of its own).
    ctb::db::Statement s(dmGlobal->Database1,
                         QStringLiteral("execute block returns (lote integer) as declare maior integer; begin "
                                        "lote = gen_id(GEN_LCLOTELIVRE, 1); "
                                        "select coalesce(max(LCLOTE), 0) from ACBM19LC into :maior; "
                                        "if (lote <= maior) then lote = gen_id(GEN_LCLOTELIVRE, maior + 1 - lote); "
                                        "suspend; end"),
                         nullptr, false);
    // The block suspends once, so one fetch brings its only row, and it must come before the value
    // is read.
    s.execute();
    s.fetch();
    const int lote = int(s.value(0).asInt());
    s.close();
    return lote;
}

// Entry 501 opens a group with sequence and reference both 501 and draws, say, code 77; entry 502
// with reference 501 then finds 77 through the link row of 501. That row must therefore be written
// before any other entry names 501 as its reference.
int CtbInserirRegistroCorrelacionado(int empresa, int sequencia, int referencia)
{
    auto& conn = dmGlobal->Database1;
    const ctb::db::Params ref{{QStringLiteral("emp"), empresa}, {QStringLiteral("ref"), referencia}};
    // A generator, so two users opening groups at once never share a code.
    const int codigo = sequencia == referencia
                           ? int(conn.scalar(QStringLiteral("select gen_id(GEN_LCRECODIGO, 1) from rdb$database")).asInt())
                           : int(conn.scalar(QStringLiteral("select first 1 LCRECODIGO from ACBM19LCRE "
                                                            "where PACODIGO = :emp and LCCODIGO = :ref"),
                                             ref)
                                     .asInt());
    // A link row without a group code would tie the entry to nothing, so a code of zero or below
    // stops the call before the insert.
    if (codigo <= 0)
        throw std::runtime_error(
            QStringLiteral("O lançamento %1 não pertence a um grupo correlacionado.").arg(referencia).toStdString());
    // The opening entry's row points to itself in LCCONTRAPARTIDASEQ, because its sequence and
    // reference are equal.
    conn.execute(QStringLiteral("insert into ACBM19LCRE (LCRECODIGO, PACODIGO, LCCODIGO, LCCONTRAPARTIDASEQ) "
                                "values (:cod, :emp, :seq, :ref)"),
                 {{QStringLiteral("cod"), codigo},
                  {QStringLiteral("emp"), empresa},
                  {QStringLiteral("seq"), sequencia},
                  {QStringLiteral("ref"), referencia}});
    return codigo;
}

// The date is written as given and LCID comes from `id`, since fimDeMes is not read here: a caller
// rewriting a closing entry passes the month's last day itself. The contra account and the links
// to titles and cash movements stay as stored.
void CtbAtualizarLancamentoCorrelacionado(const DadosLancamento& d, int sequencia, const QString& id)
{
    auto orNull = [](int v) { return v > 0 ? Value(v) : Value(); };
    // The account condition is part of the where clause, so a count of 0 has two possible causes,
    // told apart below.
    const int linhas = dmGlobal->Database1.execute(
        QStringLiteral("update ACBM19LC set PCCODIGO = :conta, LCLOTE = :lote, CCCODIGO = :cc, LCVALORDEBITO = :deb, "
                       "LCVALORCREDITO = :cred, LCDATALANCAMENTO = :data, LCDOCUMENTO = :doc, LCHISTORICO = :hist, "
                       "HCCODIGO = :hc, LCID = :id where PACODIGO = :emp and LCSEQUENCIA = :seq and exists (")
            + DoPlano(QStringLiteral("c"), QStringLiteral("emp"), QStringLiteral("conta")) + u')',
        {{QStringLiteral("conta"), d.conta},
         {QStringLiteral("lote"), d.lote},
         {QStringLiteral("cc"), orNull(d.centroCusto)},
         {QStringLiteral("deb"), d.debito},
         {QStringLiteral("cred"), d.credito},
         {QStringLiteral("data"), d.data},
         {QStringLiteral("doc"), d.documento.left(8)},
         {QStringLiteral("hist"), d.historico.left(400)},
         {QStringLiteral("hc"), orNull(d.historicoCodigo)},
         {QStringLiteral("id"), id.left(1)},
         {QStringLiteral("emp"), d.empresa},
         {QStringLiteral("seq"), sequencia}});
    // Another user deleted the leg since it was read, or changed its account in the
    // chart: the group would be written half.
    if (linhas == 0 && !ContaAnalitica(d.empresa, d.conta))
        RecusarConta(d.empresa, d.conta, 0);
    // The account was tested first and takes entries, so the missing row is the entry itself. When
    // both are wrong, the account's message is the one raised.
    if (linhas == 0)
        throw std::runtime_error(QStringLiteral("O lançamento %1 não existe mais.").arg(sequencia).toStdString());
}

// Only the link row of this entry goes; rows of other entries that name it as their reference stay
// in the group. Once an opening entry is deleted, it can no longer serve as reference for adding
// more. The row counts are not read, so an entry already gone passes without an error.
void CtbExcluirLancamentoCorrelacionado(int empresa, int sequencia)
{
    auto& conn = dmGlobal->Database1;
    const ctb::db::Params chave{{QStringLiteral("emp"), empresa}, {QStringLiteral("seq"), sequencia}};
    conn.execute(QStringLiteral("delete from ACBM19LCRE where PACODIGO = :emp and LCCODIGO = :seq"), chave);
    conn.execute(QStringLiteral("delete from ACBM19LC where PACODIGO = :emp and LCSEQUENCIA = :seq"), chave);
}

// With company 1 active and destino 3, an entry of company 2 gives 2, while one of company 1 or 3
// gives 0. The default destino of 0 excludes nothing, because the company found must already be
// above zero.
int EmpresaAlheia(qint64 sequencia, int destino)
{
    if (sequencia <= 0)
        return 0;
    const int empresa = int(CarregaNumeroInteiro(QStringLiteral("PACODIGO"), QStringLiteral("ACBM19LC"),
                                                 QStringLiteral("where LCSEQUENCIA = :s"),
                                                 {{QStringLiteral("s"), sequencia}}));
    return empresa > 0 && empresa != dmGlobal->iEmpresaAtiva && empresa != destino ? empresa : 0;
}

QString JaContabilizado(const QString& oque, int empresa)
{
    return QStringLiteral("%1 já contabilizado na empresa %2.").arg(oque).arg(empresa);
}

QString TipoOperacao(const QString& operation)
{
    if (operation.size() > 5)
        return {};  // longer than any operation code
    const Value v = dmGlobal->Database1.scalar(QStringLiteral("select TIPO_OP from AFVC0901 where COD_OP = :op"),
                                               {{QStringLiteral("op"), operation}});
    // Trimmed because the type is compared as a whole string, as in EmitenteFornecedor, where a
    // trailing blank would spoil the match.
    return v.asString().trimmed();
}

const QStringList& TiposOperacaoFornecedor()
{
    static const QStringList tipos = {QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("A"), QStringLiteral("D")};
    return tipos;
}

// An unknown operation has the type "", which is not in the list, so its emitter counts as a
// customer.
bool EmitenteFornecedor(const QString& tipoOperacao) { return TiposOperacaoFornecedor().contains(tipoOperacao); }

QString RetornaSituacaoEquivalente(const QString& code, const QString& domain)
{
    // One row per domain and code; a domain is added by adding its rows.
    static const struct {
        const char *domain, *code, *text;
    } texts[] = {
        {"SIMNAO", "S", "Sim"},
        {"SIMNAO", "N", "Não"},
        {"FRETESEFAZ", "0", "0 - Por conta do Remetente (CIF)"},
        {"FRETESEFAZ", "1", "1 - Por conta do Destinatário (FOB)"},
        {"FRETESEFAZ", "2", "2 - Por conta de Terceiros"},
        {"FRETESEFAZ", "3", "3 - Próprio por conta do Remetente"},
        {"FRETESEFAZ", "4", "4 - Próprio por conta do Destinatário"},
        {"FRETESEFAZ", "9", "9 - Sem Ocorrência de Transporte"},
    };
    // Domain and code must both match exactly, case included. The keys are plain ASCII, but the
    // texts carry accents and so are decoded as UTF-8.
    for (const auto& t : texts)
        if (domain == QLatin1String(t.domain) && code == QLatin1String(t.code))
            return QString::fromUtf8(t.text);
    return {};
}

// The codes listed here set the order and the extent of the list. A new freight type needs its
// code here as well as its row in the table; a code without a row would add an empty text.
const QStringList& TiposDeFreteSefaz()
{
    // Built from the domain's rows so the list and the texts cannot drift apart.
    static const QStringList tipos = [] {
        QStringList l;
        for (const char* code : {"0", "1", "2", "3", "4", "9"})
            l << RetornaSituacaoEquivalente(QLatin1String(code), QStringLiteral("FRETESEFAZ"));
        return l;
    }();
    return tipos;
}

}  // namespace ug
