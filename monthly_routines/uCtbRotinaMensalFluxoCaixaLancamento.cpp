/*
 * Turns the cash movements found by the tab's search into ledger entries, one per result row and,
 * when asked to double, a second one with the two accounts swapped. A run first checks its input,
 * then walks the whole result to ask the period lock, and only then walks it again to settle
 * accounts, amounts and history, remove earlier entries and post. The helpers read whatever row
 * the search query stands on, and the writes go through the shared transaction of dmGlobal.
 * Entries are posted with a placeholder for the counter sequence, so the linking step has to
 * follow each pass, and also a cancel, with the sequences that pass collected.
 */
#include "uCtbRotinaMensalFluxoCaixaLancamento.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "Controls.h"
#include "Form.h"
#include "PtBr.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uBloqueio.h"
#include "uCaixa.h"
#include "uCtbLancamento.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalDocumentos.h"
#include "uCtbRotinaMensalFluxoCaixa.h"
#include "uCtbRotinaMensalImportacao.h"
#include "uCtbRotinaMensalLancamento.h"
#include "uDados.h"
#include "uExibirRelatorio.h"
#include "uJanela.h"
#include "uLancamento.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uPesquisaCtb.h"
#include "uRegistroJanelas.h"
#include "uValores.h"

#include <map>
#include <set>

namespace ctb::monthly_routines {

namespace {

const QString kMarca = QStringLiteral("[ImportarCxMovimento]");
const QString kMarcaContas = QStringLiteral("[SetarCampoContaLancamento]");
const QString kMarcaRelacao = QStringLiteral("[SetarRelacaoLancamentoContraPartida]");
// Counted in result rows, not in movements of a group or in entries: 2500 rows still pass, and
// doubled they may give up to 5000 entries. The warning in ImportarCxMovimento spells the number
// out, so the two change together.
constexpr int kLimite = 2500;
// The contra sequence every cash entry is posted with; the linking step replaces it.
constexpr int kSemContraPartida = -123;
// Firebird takes at most 1500 values in one IN list.
constexpr int kPorLista = 1000;

// Texts compared through a parameter wider than the columns they meet, so a
// long text finds nothing rather than failing on the column's width.
QString Largo(const char* parametro) { return QStringLiteral("cast(:%1 as varchar(400))").arg(QLatin1String(parametro)); }

// A column absent from the result reads like a null one, as empty text, so rows of differently
// built statements can go through the same rules. The trim keeps padding from defeating the empty
// checks and comparisons.
QString Texto(db::DataSet& q, const char* campo)
{
    const db::Field* f = q.findField(QString::fromLatin1(campo));
    return !f || f->isNull() ? QString() : f->asString().trimmed();
}

// Asks for the field by its required name, unlike Texto, so the amount columns are expected in the
// result; a null amount counts as zero.
Currency Valor(db::DataSet& q, const char* campo)
{
    const db::Field& f = q.fieldByName(QString::fromLatin1(campo));
    return f.isNull() ? Currency() : f.asCurrency();
}

// A ledger account held as text: 0 when blank, zero or no whole number.
int Conta(const QString& texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    // Negative numbers and numbers too large for an int give 0 as well, so callers need only
    // compare with zero. "0012" gives 12, "12.5" gives 0.
    return ok && v > 0 ? v : 0;
}

// Serves keys, counters and history codes as well as accounts; for all of them 0 stands for
// "none".
int Inteiro(db::DataSet& q, const char* campo) { return Conta(Texto(q, campo)); }

// Pads for the trace only: 123 gives 0000123, and a number longer than seven digits is not cut.
QString Sete(int conta) { return QStringLiteral("%1").arg(conta, 7, 10, QChar(u'0')); }

// The movement behind a result row (in a group, the one with the greatest key).
struct Movimento {
    // conta and controle come from the result row and form the key; the other values are read from
    // ACXM9201 by that key.
    QString conta, local, documento, historico, adicional;
    QDate data;
    int controle = 0, lancamento = 0, centroCusto = 0;
    Currency saida, entrada;
};

// Goes back to the table for the movement itself, so date, document, branch and histories are
// those of one real movement and not of the result row.
Movimento LerMovimento(db::DataSet& linha)
{
    Movimento m;
    m.conta = Texto(linha, "CONTA");
    m.controle = Inteiro(linha, "CONTROLE");
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral("select DATA_MVTO, NUMERO_DOCUMENTO, CCCODIGO, LOCAL, LANCAMENTO, VALOR_SAIDA, "
                                   "VALOR_ENTRADA, HISTORICO, XMHISTORICOADICIONAL from ACXM9201 "
                                   "where CONTA = :c and CONTROLE = :k"),
                    &ug::dmGlobal->IBTransaction1());
    s.setParams({{QStringLiteral("c"), m.conta}, {QStringLiteral("k"), m.controle}});
    s.execute();
    // A movement that is gone throws instead of yielding blanks. The lock walk reads the rows this
    // way too, so this normally stops a run before its first write.
    if (!s.fetch())
        throw std::runtime_error(
            QStringLiteral("Movimento %1 da conta %2 não encontrado.").arg(m.controle).arg(m.conta).toStdString());
    // Values are taken by position, so the indexes 0 to 8 below must follow the order of the
    // select list.
    auto texto = [&s](int i) { return s.value(i).isNull() ? QString() : s.value(i).asString().trimmed(); };
    m.data = s.value(0).asDate();
    m.documento = texto(1);
    m.centroCusto = s.value(2).isNull() ? 0 : int(s.value(2).asInt());
    m.local = texto(3);
    m.lancamento = s.value(4).isNull() ? 0 : int(s.value(4).asInt());
    m.saida = s.value(5).isNull() ? Currency() : s.value(5).asCurrency();
    m.entrada = s.value(6).isNull() ? Currency() : s.value(6).asCurrency();
    // A null history is an empty text in the composed histories.
    m.historico = texto(7);
    m.adicional = texto(8);
    return m;
}

// One write of the linking step, made durable on its own.
void Unidade(const std::function<void()>& gravar)
{
    // If gravar throws, neither commit is reached and the error goes on to the caller, while units
    // finished earlier stay in place.
    auto& tx = ug::dmGlobal->IBTransaction1();
    {
        db::UnitOfWork u(tx);
        gravar();
        u.commit();
    }
    // Comes after the inner block, once the unit of work has ended. Commit retaining keeps the
    // transaction's context, so the linking query being walked by the caller stays open; a plain
    // commit would close its cursor.
    tx.commitRetaining();
}

// The kind "F" lookup for `contaCaixa`; the twin differs in its trace only.
struct TextosDespGeral {
    QString marca, semTitulo, semNota;
};

// Returns the debit and credit accounts linked to contaCaixa at the movement's branch. When
// nothing came in and there is no payable title, or no fiscal document for it, the general expense
// pair replaces them. With a normal pair 100/200 and a general pair 300/400, a payment without a
// title gives 300/400.
std::pair<int, int> ContasDespGeral(db::DataSet& linha, const QString& contaCaixa, const TextosDespGeral& t)
{
    const QString local = Texto(linha, "LOCAL");
    const QString vinculo = QStringLiteral("where XPID = 'F' and XCCODIGO = %1 and XPLOCAL = %2").arg(Largo("c"), Largo("l"));
    const db::Params chave{{QStringLiteral("c"), contaCaixa}, {QStringLiteral("l"), local}};
    auto ler = [&](const char* coluna) {
        // A missing link reads as 0, which callers take as "no account".
        const qint64 v = ug::CarregaNumeroInteiro(QString::fromLatin1(coluna), QStringLiteral("ACXC94XP"), vinculo, chave);
        return v > 0 ? int(v) : 0;
    };
    int debito = ler("PCCODIGODEBITO");
    int credito = ler("PCCODIGOCREDITO");
    // Rows with an incoming amount keep the normal pair; the title and the fiscal document are
    // looked up only for the others.
    if (Valor(linha, "VALOR_ENTRADA").isZero()) {
        bool despesasGerais = false;
        const QString fornecedor = Texto(linha, "CLFOCODIGO"), documento = Texto(linha, "NUMERO_DOCUMENTO");
        // "*" marks a title found; the series follows.
        const QString titulo = ug::CarregaDado(
            QStringLiteral("first 1 '*' || coalesce(SERIE_DCTO, '')"), QStringLiteral("ACPC6001"),
            QStringLiteral("where CODIGO_FORNECEDOR = %1 and NUMERO_DOCUMENTO = %2 and SEQUENCIA_DOCUMENTO = %3 and "
                           "PGLOCAL = %4")
                .arg(Largo("f"), Largo("d"), Largo("s"), Largo("l")),
            {{QStringLiteral("f"), fornecedor},
             {QStringLiteral("d"), documento},
             {QStringLiteral("s"), Texto(linha, "CPSEQUENCIA")},
             {QStringLiteral("l"), local}});
        // Thanks to the "*", a title whose series is blank still comes back as "*" and counts as
        // found; mid(1) below then passes the blank series on to the fiscal document lookup.
        if (titulo.isEmpty()) {
            ug::Log(t.marca, t.semTitulo);
            despesasGerais = true;
        } else {
            ug::Log(t.marca, QStringLiteral("Vai verificar se possui Documento Fiscal..."));
            const qint64 notas = ug::CarregaNumeroInteiro(
                QStringLiteral("count(*)"), QStringLiteral("ACEM1401"),
                QStringLiteral("where DOCUMENTO = %1 and COD_CLI = %2 and SERIE_DOC = %3 and LOCAL_DOC = %4")
                    .arg(Largo("d"), Largo("f"), Largo("s"), Largo("l")),
                {{QStringLiteral("d"), documento},
                 {QStringLiteral("f"), fornecedor},
                 {QStringLiteral("s"), titulo.mid(1)},
                 {QStringLiteral("l"), local}});
            if (notas == 0) {
                ug::Log(t.marca, t.semNota);
                despesasGerais = true;
            }
        }
        if (despesasGerais) {
            const int d = ler("PCCODIGODEBITODESPGERAL"), c = ler("PCCODIGOCREDITODESPGERAL");
            // Replaced only as a pair. With a general debit of 300 but no general credit, 100/200
            // stays, since a normal account on one side and a general one on the other would mix
            // two links.
            if (d > 0 && c > 0) {
                debito = d;
                credito = c;
            }
        }
    }
    return {debito, credito};
}

// The values one post needs besides the movement's.
struct Lancamento {
    int conta = 0, contra = 0, empresa = 0, lote = 0;
    Currency debito, credito;
    QString historico;
};

// Posts the entry with its own correlated group; its sequence.
int Postar(const Lancamento& l, const Movimento& m)
{
    // The accounts, amounts, company, lot and history come from l, while m supplies the date,
    // document, cost centre, branch and the keys that tie the entry to its movement. Both passes
    // post through here.
    ug::DadosLancamento d;
    d.conta = l.conta;
    d.lote = l.lote;
    d.historico = l.historico;
    d.debito = l.debito;
    d.credito = l.credito;
    d.data = m.data;
    d.documento = m.documento;
    d.contraPartida = l.contra;
    d.contraPartidaSequencia = kSemContraPartida;
    d.empresa = l.empresa;
    d.centroCusto = m.centroCusto;
    d.filialCaixa = m.local;
    d.movimentoCaixa = m.controle;
    d.contraPartidaCaixa = m.lancamento;
    // Decided by the movement's cash account, not by the ledger account posted to, so both entries
    // of a doubled row get the same type.
    d.tipo = ug::VerificaContaCxBanco(m.conta) ? QStringLiteral("P") : QStringLiteral("C");
    d.movimentoTipo = QStringLiteral("FC");
    return LancamentoComGrupoProprio(d);
}

// The account's own history: its debit history when the entry debits it, else its general one.
QString HistoricoDaConta(int conta, Currency debito)
{
    // The side is judged by the debit alone: a debit of 50.00 reads HCCODIGODEBITO, a zero debit
    // reads HCCODIGO. The account is looked up in the active company, even if the entry goes into
    // another one.
    const QString coluna = debito.isZero() ? QStringLiteral("HCCODIGO") : QStringLiteral("HCCODIGODEBITO");
    const qint64 codigo = ug::CarregaNumeroInteiro(coluna, QStringLiteral("ACBC15PC"),
                                                   QStringLiteral("where PCCODIGO = :c and PACODIGO = :e"),
                                                   {{QStringLiteral("c"), conta},
                                                    {QStringLiteral("e"), ug::dmGlobal->iEmpresaAtiva}});
    // Empty tells the callers to compose a history themselves; they get the same answer when the
    // code exists but its text is blank.
    if (codigo <= 0)
        return {};
    return ug::CarregaDado(QStringLiteral("HCDESCRICAO"), QStringLiteral("ACBC16HC"),
                           QStringLiteral("where HCCODIGO = :h"), {{QStringLiteral("h"), codigo}})
        .trimmed();
}

// The option "Conta Contábil" when the account has no history of its own.
QString HistoricoSemContaPropria(db::DataSet& linha, const Movimento& m)
{
    const bool parceiro = !Texto(linha, "CLFOCODIGO").isEmpty();
    const QString documento = Texto(linha, "NUMERO_DOCUMENTO");
    // A cheque number is enough to treat the row as a payment, even without a payable sequence,
    // and that in turn rules out the receivable text below.
    const bool pagar = !Texto(linha, "CPSEQUENCIA").isEmpty() || !Texto(linha, "CHNUMERO").isEmpty();
    if (pagar && parceiro) {
        // A missing CONTADOR counts as 0 and so as a single movement. A deposit that stands for
        // several movements skips the fixed notice and gets the document and supplier text, for
        // example "PG - NF:500 - X".
        const bool avulsa = Inteiro(linha, "CONTADOR") <= 1;
        if (avulsa && Texto(linha, "XMDEPOSITO") == u"S")
            return QStringLiteral("Aviso de Lançamento");
        return QStringLiteral("PG - NF:") + documento + QStringLiteral(" - ") + Texto(linha, "NOMEFORNECEDOR");
    }
    if (!pagar && parceiro && !Texto(linha, "CRSEQUENCIA").isEmpty())
        return QStringLiteral("NF:") + documento + QStringLiteral(" - ") + Texto(linha, "NOMECLIENTE");
    // Rows without a partner, or with one but no title on either side, keep the movement's own
    // history.
    return m.historico;
}

enum class OpcaoHistorico { Movimento, Complementar, ContaContabil, DocumentoDataNome, PadraoCompleto };

OpcaoHistorico Opcao(const QString& texto)
{
    // The keys must match the items of cbCxHistorico letter by letter, accents included. A
    // reworded item is no longer found and falls back to the movement's history without any
    // message.
    static const std::map<QString, OpcaoHistorico> opcoes{
        {QStringLiteral("Complementar"), OpcaoHistorico::Complementar},
        {QStringLiteral("Conta Contábil"), OpcaoHistorico::ContaContabil},
        {QStringLiteral("Documento, Data e Nome"), OpcaoHistorico::DocumentoDataNome},
        {QStringLiteral("Hist.Padrão, Documento, Nome e Hist.Complementar"), OpcaoHistorico::PadraoCompleto}};
    const auto i = opcoes.find(texto);
    return i == opcoes.end() ? OpcaoHistorico::Movimento : i->second;
}

// Bank accounts take the movement's main history here, other accounts its additional one; both
// passes share this rule.
QString HistoricoComplementar(const Movimento& m, bool banco) { return banco ? m.historico : m.adicional; }

// The first pass's history when the cash account has no template.
QString HistoricoPrimeiraPassada(OpcaoHistorico o, db::DataSet& linha, const Movimento& m, bool banco,
                                 const Lancamento& l)
{
    const QString documento = Texto(linha, "NUMERO_DOCUMENTO");
    const bool parceiro = !Texto(linha, "CLFOCODIGO").isEmpty();
    switch (o) {
    case OpcaoHistorico::Movimento:
        return m.historico;
    case OpcaoHistorico::Complementar:
        return HistoricoComplementar(m, banco);
    case OpcaoHistorico::DocumentoDataNome:
        // The payable side is tested first, so a row with both sequences reads as a payment to the
        // supplier. A row without a partner falls through to the movement's own history.
        if (!Texto(linha, "CPSEQUENCIA").isEmpty() && parceiro)
            return QStringLiteral("PG - NF:") + documento + QStringLiteral(" - ") + Texto(linha, "NOMEFORNECEDOR");
        if (!Texto(linha, "CRSEQUENCIA").isEmpty() && parceiro)
            return QStringLiteral("NF:") + documento + QStringLiteral(" - ") + Texto(linha, "NOMECLIENTE");
        return m.historico;
    case OpcaoHistorico::ContaContabil: {
        // Reads l.conta and l.debito, so Valores must already have settled the amounts; before
        // that the debit would be zero and the general history would always be picked.
        const QString propria = HistoricoDaConta(l.conta, l.debito);
        return propria.isEmpty() ? HistoricoSemContaPropria(linha, m) : propria;
    }
    case OpcaoHistorico::PadraoCompleto: {
        QString h = ug::CarregaDado(QStringLiteral("HCDESCRICAO"), QStringLiteral("ACBC16HC"),
                                    QStringLiteral("where HCCODIGO = :h"), {{QStringLiteral("h"), Inteiro(linha, "HCCODIGO")}})
                        .trimmed() +
                    QStringLiteral(" NF:") + documento;
        const QString fornecedor = Texto(linha, "NOMEFORNECEDOR"), cliente = Texto(linha, "NOMECLIENTE");
        // The comma parts the supplier from the additional history appended at the end: "Pagto",
        // document 500, supplier X and "abc" give "Pagto NF:500 - X,abc". Without a usable name
        // the additional text follows the document directly.
        if (!Texto(linha, "CPSEQUENCIA").isEmpty() && !fornecedor.isEmpty() && parceiro)
            h += QStringLiteral(" - ") + fornecedor + u',';
        else if (!Texto(linha, "CRSEQUENCIA").isEmpty() && !cliente.isEmpty() && parceiro)
            h += QStringLiteral(" - ") + cliente;
        return h + m.adicional;
    }
    }
    return m.historico;
}

// The cash account's template with the row's values in its places; empty when it has none.
QString Modelo(db::DataSet& linha)
{
    QString modelo = ug::CarregaDado(QStringLiteral("CXCTBHISTORICOPADRAO"), QStringLiteral("ACXC9001"),
                                     QStringLiteral("where CONTA = :c"), {{QStringLiteral("c"), Texto(linha, "CONTA")}})
                         .trimmed();
    // The caller takes an empty result as "no template" and composes the history from the chosen
    // option; any template wins over that option.
    if (modelo.isEmpty())
        return modelo;
    modelo.replace(QStringLiteral("#NRONOTA#"), Texto(linha, "NUMERO_DOCUMENTO"));
    // The direction of the money picks the name: no incoming amount means the supplier, otherwise
    // the client.
    modelo.replace(QStringLiteral("#NOMECLIENTE/FORNECEDOR#"), Valor(linha, "VALOR_ENTRADA").isZero()
                                                                  ? Texto(linha, "NOMEFORNECEDOR")
                                                                  : Texto(linha, "NOMECLIENTE"));
    const db::Field& venc = linha.fieldByName(QStringLiteral("DATAVENC"));
    // A null due date, or one up to 1 January 1901, counts as no date, and the mark then stays in
    // the text as written.
    if (!venc.isNull() && venc.asDate() > QDate(1901, 1, 1))
        modelo.replace(QStringLiteral("#VENCPARC#"), ptbr::formatDate(venc.asDate(), QStringLiteral("dd/mm/yyyy")));
    modelo.replace(QStringLiteral("#SEQPARC#"), Texto(linha, "CRSEQUENCIA"));
    return modelo;
}

// The amounts of the first pass, each rule in turn overriding the earlier ones.
void Valores(TfmCtbRotinaMensal& j, db::DataSet& linha, bool banco, Lancamento& l)
{
    // Works on the row's amounts e and s. Without any option, what comes in is the debit and what
    // goes out the credit: e = 0 and s = 100 give debit 0, credit 100.
    const Currency e = Valor(linha, "VALOR_ENTRADA"), s = Valor(linha, "VALOR_SAIDA");
    const Currency zero;
    l.debito = e;
    l.credito = s;
    // Starts from e and s each time, not from what l holds, so a later rule replaces an earlier
    // result and cannot flip it back by accident.
    auto trocar = [&](bool saidaNoDebito) {
        l.debito = saidaNoDebito ? s : e;
        l.credito = saidaNoDebito ? e : s;
    };
    if (j.ckSemCP->isChecked() && !banco)
        trocar(true);
    // Needs l.conta set beforehand. For nature "C", s = 100 gives trocar(false) and e = 100 gives
    // trocar(true), so the 100 lands on the credit either way; "D" mirrors this on the debit. Any
    // other nature leaves the sides as they were.
    if (j.ckCXSaldoConta->isChecked()) {
        const QString natureza = ug::CarregaDado(QStringLiteral("PCSALDO"), QStringLiteral("ACBC15PC"),
                                                 QStringLiteral("where PCCODIGO = :c and PACODIGO = :e"),
                                                 {{QStringLiteral("c"), l.conta},
                                                  {QStringLiteral("e"), ug::dmGlobal->iEmpresaAtiva}})
                                     .trimmed();
        // "C" puts the amount on the credit side, "D" on the debit side.
        if (natureza == u"C")
            trocar(!(s > zero));
        else if (natureza == u"D")
            trocar(s > zero);
    }
    // Item 4: a bank account debits what comes in, any other account what goes out.
    if (j.cbCxConta->itemIndex() == 4 && (e > zero || s > zero))
        trocar(!banco);
    l.debito = ug::Arredonda2Monetario(l.debito);
    l.credito = ug::Arredonda2Monetario(l.credito);
}

// The company a row is posted to; a text that names no company stops the run.
class Empresas {
public:
    // Checks each distinct text against the company table once and remembers it, since the lock
    // walk and both posting passes ask again for every row.
    int Destino(const QString& texto)
    {
        const auto i = m_validas.find(texto);
        if (i != m_validas.end())
            return i->second;
        bool ok = false;
        const int e = texto.toInt(&ok);
        // Nothing may run on past MostraErro, or the refused text would be stored below as a valid
        // company. A blank text fails the number conversion and is refused as well.
        if (!ok || ug::CarregaNumeroInteiro(QStringLiteral("count(*)"), QStringLiteral("AUGC01PA"),
                                            QStringLiteral("where PACODIGO = :e"), {{QStringLiteral("e"), e}}) < 1)
            ug::MostraErro(QStringLiteral("Filial Destino Inválida: ") + texto);
        m_validas.emplace(texto, e);
        return e;
    }

private:
    std::map<QString, int> m_validas;
};

// The movements behind a result row: a group's every movement, or the row's own.
std::vector<int> MovimentosDaLinha(db::DataSet& q, const Movimento& m)
{
    // Never returns an empty list: "12,15,18" gives three keys, and a row without CONTROLES, or
    // with nothing usable in it, gives the movement's own key. Blank parts and parts that are no
    // positive number are dropped.
    std::vector<int> controles;
    for (const QString& parte : Texto(q, "CONTROLES").split(u',', Qt::SkipEmptyParts))
        if (const int k = Conta(parte.trimmed()); k > 0)
            controles.push_back(k);
    if (controles.empty())
        controles.push_back(m.controle);
    return controles;
}

// Why the first of the movements that is another company's is so; empty when
// the run may post them.
QString MovimentoAlheio(const std::vector<int>& controles, int destino)
{
    // One movement of another company is enough to set the whole row aside, because a group is
    // posted as a single entry.
    for (int controle : controles)
        if (QString alheio = ug::MovimentoAlheio(controle, destino); !alheio.isEmpty())
            return alheio;
    return {};
}

// Removes the entries an earlier run of this company posted for the movements
// (into it or the destination typed), read afresh: a grouped run left one entry
// on all of them, a run by movement one entry on each.
void ApagarAnteriores(const std::vector<int>& controles)
{
    for (int controle : controles) {
        // Looked up inside the loop, after the deletions of the earlier turns. If movements 12 and
        // 15 share entry 900, it goes with 12, and the two skips here keep 15 from deleting it a
        // second time.
        const qint64 sequencia = ug::LancamentoDoMovimento(controle);
        if (sequencia <= 0)
            continue;
        // The company is read from the entry itself, because the earlier run may have posted into
        // a different destination from today's.
        const qint64 empresa = ug::CarregaNumeroInteiro(QStringLiteral("PACODIGO"), QStringLiteral("ACBM19LC"),
                                                        QStringLiteral("where LCSEQUENCIA = :s"),
                                                        {{QStringLiteral("s"), sequencia}});
        if (empresa <= 0)
            continue;
        ug::Log(kMarca, QStringLiteral("Vai deletar lançamento já existente para inserir novamente (sobreescrever)"));
        ug::CtbExcluirLancamentoCorrelacionado(int(empresa), int(sequencia));
    }
}

// Whole numbers of our own, in IN lists the engine accepts.
QString Lista(const std::vector<int>& sequencias)
{
    // Splits by kPorLista: 2300 sequences become lists of 1000, 1000 and 300 joined by "or". An
    // empty vector would give "()", which is no valid condition, so the caller has to return
    // before that.
    QStringList partes, atual;
    for (int s : sequencias) {
        atual << QString::number(s);
        if (atual.size() == kPorLista) {
            partes << QStringLiteral("LCSEQUENCIA in (%1)").arg(atual.join(u','));
            atual.clear();
        }
    }
    if (!atual.isEmpty())
        partes << QStringLiteral("LCSEQUENCIA in (%1)").arg(atual.join(u','));
    // The outer parentheses keep the "or" parts together when the text is put after the "and" of
    // the linking query; without them the later lists would escape the company filter.
    return u'(' + partes.join(QStringLiteral(" or ")) + u')';
}

// Finds an entry's partner: its XMCONTRAPARTIDA names this entry's XMCODIGO and it sits on this
// entry's counter account. The update and the search below share the text, so that both reach the
// same entries.
const QString kParceiro = QStringLiteral("where PACODIGO = :e and XMCONTRAPARTIDA = :x and PCCODIGO = :c");

QString AvisoSemParceiro(const QString& contrapartida)
{
    return QStringLiteral("Não foi localizada a contrapartida no Fluxo de Caixa para o Lançamento Nro: ") +
           contrapartida + QStringLiteral(".") + QStringLiteral("\r") +
           QStringLiteral("1 - Verifique o lançamento no movimento simples do fluxo de caixa pesquisando pelo campo "
                          "Código Lcto.") +
           QStringLiteral("\r") + QStringLiteral("2 - Caso não apareça pressione F8.") + QStringLiteral("\r") +
           QStringLiteral("3 - Identifique qual o lançamento de contrapartida e repita o passo 1.") +
           QStringLiteral("\r") +
           QStringLiteral("4 - Após verifique se o lançamento das contas de partida e contrapartida dos lançamentos "
                          "estão nas mesmas contas.");
}

}  // namespace

// Gives the pair for the movement's own side, looked up by CONTA; the twin below gives the other
// side, looked up by CODIGO_BANCO. Both read the current row and write nothing but the trace.
std::pair<int, int> RotinaCTBFluxoContasDespGeral(db::DataSet& linha)
{
    static const TextosDespGeral t{
        QStringLiteral("[RotinaCTBFluxoContasDespGeral]"),
        QStringLiteral("Não tem contas a Pagar....vai lançar na conta de despesas gerais"),
        QStringLiteral("Não Localizou Documento Fiscal (acem1401)....vai lançar na conta de despesas gerais")};
    return ContasDespGeral(linha, Texto(linha, "CONTA"), t);
}

std::pair<int, int> RotinaCTBFluxoContasContraPartidaDespGeral(db::DataSet& linha)
{
    static const TextosDespGeral t{
        QStringLiteral("[RotinaCTBFluxoContasContraPartidaDespGeral]"),
        QStringLiteral("Não tem contas a Pagar....vai lançar contrapartida na conta de despesas gerais"),
        QStringLiteral("Não tem contas a Documento Fiscal....vai lançar contrapartida na conta de despesas gerais")};
    return ContasDespGeral(linha, Texto(linha, "CODIGO_BANCO"), t);
}

// Starts from the accounts linked in the row and lets the chosen item of cbCxConta override them.
// A 0 in either place means no account was found, and judging that is left to the caller. The
// doubled pass calls it again for the same row and swaps the result.
ContasFluxo SetarCampoContaLancamento(TfmCtbRotinaMensal& j, db::DataSet& linha)
{
    ug::Log(kMarcaContas, QStringLiteral("***INICIO"));
    ContasFluxo c{Conta(Texto(linha, "CONTA_CONTABIL")), Conta(Texto(linha, "CPCTACTB"))};
    const bool sai = Valor(linha, "VALOR_SAIDA") > Currency();
    switch (j.cbCxConta->itemIndex()) {
    case 1:
        // Rows that pay out and have a debit account take both accounts from the debit links; the
        // others keep the row's pair. The counter account is taken along even if it is 0.
        if (sai && Inteiro(linha, "PCCODIGODEBITO") > 0) {
            c.conta = Inteiro(linha, "PCCODIGODEBITO");
            c.contra = Inteiro(linha, "CPPCCODIGODEBITO");
        }
        break;
    case 2: {
        const auto [d1, c1] = RotinaCTBFluxoContasDespGeral(linha);
        const auto [d2, c2] = RotinaCTBFluxoContasContraPartidaDespGeral(linha);
        // Overrides both accounts even with 0, with no fallback to the row's own links. With pairs
        // 100/200 and 300/400, money going out gives account 100 and counter 300, otherwise 200
        // and 400.
        c.conta = sai ? d1 : c1;
        c.contra = sai ? d2 : c2;
        ug::Log(kMarcaContas, QStringLiteral("Debito/credito ") + Sete(d1) + Sete(c1));
        ug::Log(kMarcaContas, QStringLiteral("Debito: ") + Sete(d1));
        ug::Log(kMarcaContas, QStringLiteral("Credito: ") + Sete(c1));
        ug::Log(kMarcaContas, QStringLiteral("Debito/credito contraP ") + Sete(d2) + Sete(c2));
        ug::Log(kMarcaContas, QStringLiteral("Debito: ") + Sete(d2));
        ug::Log(kMarcaContas, QStringLiteral("Credito: ") + Sete(c2));
        break;
    }
    case 3: {
        const qint64 doHistorico =
            ug::CarregaNumeroInteiro(QStringLiteral("PCCODIGO"), QStringLiteral("ACBC16HC"),
                                     QStringLiteral("where HCCODIGO = :h"), {{QStringLiteral("h"), Inteiro(linha, "HCCODIGO")}});
        if (doHistorico > 0) {
            // The history's ledger account replaces the side that is not cash or bank, so the cash
            // or bank side keeps its own account. Without an account in the history both stay
            // unchanged.
            if (ug::VerificaContaCxBanco(Texto(linha, "CONTA")))
                c.contra = int(doHistorico);
            else
                c.conta = int(doHistorico);
        }
        break;
    }
    // The remaining items keep the row's accounts; item 4 makes its difference in Valores, through
    // the sides of the amounts.
    default:
        break;
    }
    ug::Log(kMarcaContas, QStringLiteral("Conta: %1 Contra-Partida: %2").arg(c.conta).arg(c.contra));
    ug::Log(kMarcaContas, QStringLiteral("***FIM"));
    return c;
}

// Replaces the placeholder left by Postar with the partner's sequence. Only entries of the active
// company that have a counter account are selected, and each one is written as a unit of its own,
// so an error halfway leaves the earlier ones linked.
void SetarRelacaoLancamentoContraPartida(const std::vector<int>& sequencias, db::Query& consulta)
{
    ug::Log(kMarcaRelacao, QStringLiteral("***INICIO"));
    // Closes the caller's query on every way out, the early return and exceptions included.
    struct Fecha {
        db::Query& q;
        ~Fecha() { q.close(); }
    } fecha{consulta};
    if (sequencias.empty())
        return;
    const int ativa = ug::dmGlobal->iEmpresaAtiva;
    consulta.close();
    consulta.setSql(QStringLiteral("select LCCONTRAPARTIDA, LCSEQUENCIA, LCCONTRAPARTIDASEQ, XMCONTRAPARTIDA, XMCODIGO "
                                   "from ACBM19LC where PACODIGO = :e and LCCONTRAPARTIDA > 0 and ") +
                    Lista(sequencias) + QStringLiteral(" order by LCSEQUENCIA"));
    consulta.setParam(QStringLiteral("e"), ativa);
    frame::MostrarSqlSeDetectar(QStringLiteral("Sql Lanc. Contra Part."), ug::GetSQLtextComParametros(consulta));
    consulta.open();
    const bool soNoCredito = ug::dmGlobal->ContraPartidaSoNoCredito();
    for (consulta.first(); !consulta.eof(); consulta.next()) {
        const int seq = Inteiro(consulta, "LCSEQUENCIA");
        const int contra = Inteiro(consulta, "LCCONTRAPARTIDA");
        // A null XMCODIGO is bound as null, and since "= null" is true for no row in SQL, such an
        // entry touches no partner.
        const db::Field& xm = consulta.fieldByName(QStringLiteral("XMCODIGO"));
        const db::Params parceiro{{QStringLiteral("e"), ativa},
                                  {QStringLiteral("x"), xm.isNull() ? db::Value() : db::Value(xm.asInteger())},
                                  {QStringLiteral("c"), contra}};
        const QString contrapartida = Texto(consulta, "XMCONTRAPARTIDA");
        Unidade([&] {
            // Writes this sequence onto the partner, not onto the entry itself. Take entry 10 with
            // XMCODIGO 5 and XMCONTRAPARTIDA 6, and entry 11 with 6 and 5, each on the other's
            // counter account: row 10 puts 10 on entry 11, row 11 puts 11 on entry 10.
            ug::UpdateCampoValor(QStringLiteral("ACBM19LC"), QStringLiteral("LCCONTRAPARTIDASEQ"), seq, kParceiro,
                                 parceiro);
            // Without the credit-only setting the work ends here, with the pair pointing at each
            // other and each entry still in its own group.
            if (!soNoCredito)
                return;
            // With the setting only one side keeps the link. In the example, row 10 leaves 0 on
            // entry 10, then row 11 writes 11 there and clears entry 11. The outcome depends on
            // the query's order by LCSEQUENCIA.
            ug::UpdateCampoValor(QStringLiteral("ACBM19LC"), QStringLiteral("LCCONTRAPARTIDASEQ"), 0,
                                 QStringLiteral("where PACODIGO = :e and LCSEQUENCIA = :s"),
                                 {{QStringLiteral("e"), ativa}, {QStringLiteral("s"), seq}});
            // If several entries match, the one with the lowest sequence decides the group.
            const qint64 p = ug::CarregaNumeroInteiro(QStringLiteral("first 1 LCSEQUENCIA"), QStringLiteral("ACBM19LC"),
                                                      kParceiro + QStringLiteral(" order by LCSEQUENCIA"), parceiro);
            // The return leaves only this unit: the updates made so far are still committed and
            // the walk goes on to the next entry.
            if (p <= 0) {
                ug::MostraAviso(AvisoSemParceiro(contrapartida), false);
                return;
            }
            const qint64 grupo = ug::CarregaNumeroInteiro(
                QStringLiteral("first 1 LCRECODIGO"), QStringLiteral("ACBM19LCRE"),
                QStringLiteral("where PACODIGO = :e and LCCODIGO = :p"), {{QStringLiteral("e"), ativa}, {QStringLiteral("p"), p}});
            // A partner without a group leaves the links as written and the entry in its own
            // group.
            if (grupo <= 0)
                return;
            // The entry leaves its own group for its partner's; the partner stays in it.
            const db::Params meu{{QStringLiteral("e"), ativa}, {QStringLiteral("s"), seq}, {QStringLiteral("g"), grupo}};
            ug::DeletaRegistros(QStringLiteral("ACBM19LCRE"),
                                QStringLiteral("where PACODIGO = :e and LCCODIGO = :s and LCRECODIGO <> :g"), meu);
            // The delete above spares a membership in this group, and matching on all three
            // columns keeps it from being entered twice when the partner's row has already brought
            // the two together.
            ug::dmGlobal->Database1.execute(
                QStringLiteral("update or insert into ACBM19LCRE (LCRECODIGO, PACODIGO, LCCODIGO) values (:g, :e, :s) "
                               "matching (LCRECODIGO, PACODIGO, LCCODIGO)"),
                meu);
            // The group number is also kept on the entries themselves, so both get it here to
            // agree with the memberships in ACBM19LCRE.
            ug::UpdateCampoValor(QStringLiteral("ACBM19LC"), QStringLiteral("LCRECODIGO"), grupo,
                                 QStringLiteral("where PACODIGO = :e and LCSEQUENCIA in (:s, :p)"),
                                 {{QStringLiteral("e"), ativa}, {QStringLiteral("s"), seq}, {QStringLiteral("p"), p}});
        });
    }
    ug::Log(kMarcaRelacao, QStringLiteral("***FIM"));
}

// complementar overrides the history combo, and a blank filialDestino leaves the company to the
// chosen item. The run returns quietly when the search leaves no open result or the user cancels;
// refused input and unlinked accounts stop it through a message or Abort.
void ImportarCxMovimento(TfmCtbRotinaMensal& j, const QString& dataIni, const QString& dataFim,
                         const QString& contaIni, const QString& contaFim, const QString& loteDestino,
                         const QString& contaBanco, const QString& filialOrigem, bool dobrar, bool complementar,
                         const QString& filialDestino, const QString& documento)
{
    ug::Log(kMarca, QStringLiteral("***INICIO"));
    db::Query& q = j.quPesquisa;
    auto consulta = ug::CriarIbQuery();
    // However the run ends: the grid back, the linking query closed, the trace closed.
    struct Fim {
        // The guard is created after the query it refers to and is therefore destroyed before it,
        // while there is still a query to close.
        db::Query& consulta;
        ~Fim()
        {
            consulta.close();
            ug::Log(kMarca, QStringLiteral("***FIM"));
        }
    } fim{*consulta};

    db::ClientDataSet& semVinculo = j.cdsContasSemVinculo;
    // The set must be open before it can be emptied, and it is emptied so that the report shows
    // rows of this run only.
    if (!semVinculo.isActive())
        semVinculo.createDataSet();
    semVinculo.emptyDataSet();

    const auto inicio = DiaDigitado(dataIni);
    // The next check dereferences inicio, so this call must not return when its last argument is
    // true; the later checks rely on the same.
    if (!inicio)
        ug::MostraAviso(QStringLiteral("Data informada inválida."), true);
    if (*inicio < ug::dmGlobal->dDataProcessamento)
        ug::MostraAviso(QStringLiteral("Você não pode fazer lançamento com data anterior a data de processamento."),
                        true);
    const int item = j.cbCxConta->itemIndex();
    // The short circuit runs the account check, with its report of faults, for item 2 only, the
    // item that takes its accounts from the ACXC94XP links.
    if (item == 2 && !ValidaCXContas(j))
        ug::MostraAviso(QStringLiteral("Não é possível fazer os lançamentos na contabilidade, pois há irregularidades "
                                       "no cadastro das contas do fluxo de caixa."),
                        true);
    if (!ValidaCXMovimento(j))
        ug::MostraAviso(QStringLiteral("Não é possível fazer os lançamentos na contabilidade, pois há divergências no "
                                       "movimento de fluxo de caixa."),
                        true);
    bool loteOk = false;
    const int lote = loteDestino.trimmed().toInt(&loteOk);
    if (!loteOk || lote <= 0)
        ug::MostraErro(QStringLiteral("Lote Inválido"));

    // Searches again with the arguments of this run, so what is posted does not depend on what the
    // grid showed before.
    PesquisarCxMovimento(j, dataIni, dataFim, contaIni, contaFim, contaBanco, filialOrigem, documento);
    if (!q.isActive())
        return;
    ui::WaitCursor ampulheta;
    db::ControlsDisabled congelada(q);
    q.last();  // every row fetched before the walk
    const int total = q.recordCount();
    // Doubling makes two documents of each row, so 300 rows give a progress range of 600, while
    // the text still names 300.
    ExecucaoDocumentos execucao(dobrar ? 2 * total : total,
                                QStringLiteral("Aguarde. Convertendo ") + QString::number(total) +
                                    QStringLiteral(" lançamento(s)... "));
    ui::processMessages();
    if (total > kLimite)
        ug::MostraAviso(QStringLiteral("Por motivo de segurança não é possível realizar de conversão de mais de 2500 "
                                       "lançamentos em apenas uma vez. Restrinja a seleção por data e execute "
                                       "novamente a seleção!"),
                        true);

    const OpcaoHistorico opcao = complementar ? OpcaoHistorico::Complementar : Opcao(j.cbCxHistorico->text());
    const QString destinoDigitado = filialDestino.trimmed();
    const QString ativa = QString::number(ug::dmGlobal->iEmpresaAtiva);
    Empresas empresas;
    // The company a row posts into: the one typed, by item 2 the row's branch, else the active one.
    auto empresaDaLinha = [&] {
        // A typed company wins over everything. With nothing typed, item 2 and LOCAL "5" give
        // company 5, and any other item gives the active one.
        return empresas.Destino(!destinoDigitado.isEmpty() ? destinoDigitado
                                : item == 2                ? Texto(q, "LOCAL")
                                                           : ativa);
    };
    // The doubled pass posts into the one typed, else the active one.
    auto empresaDobrada = [&] { return empresas.Destino(destinoDigitado.isEmpty() ? ativa : destinoDigitado); };
    {
        // Before anything is written, the period lock: each row's day in the
        // companies it posts into, the entries earlier runs posted for its
        // movements, which go, and those naming its movement as their counterpart,
        // which the linking rewrites; rows another company posted are left alone.
        ug::BloqueioLancamentos bloqueio;
        const auto diaFim = DiaDigitado(dataFim);
        for (q.first(); !q.eof(); q.next()) {
            // Resolving the company here also means that a branch naming no company in any row
            // stops the run before the first write.
            const int empresa = empresaDaLinha();
            const Movimento m = LerMovimento(q);
            const std::vector<int> movimentos = MovimentosDaLinha(q, m);
            // The same test with the same destination as in the posting loop, so a row that will
            // be skipped there cannot block the run here.
            if (!MovimentoAlheio(movimentos, empresa).isEmpty())
                continue;
            bloqueio.Data(empresa, m.data);
            bloqueio.Periodo(empresa, inicio, diaFim);
            if (dobrar) {
                bloqueio.Data(empresaDobrada(), m.data);
                bloqueio.Periodo(empresaDobrada(), inicio, diaFim);
            }
            for (int controle : movimentos)
                if (const qint64 anterior = ug::LancamentoDoMovimento(controle); anterior > 0)
                    bloqueio.Lancamentos(QStringLiteral("LCSEQUENCIA = :s"), {{QStringLiteral("s"), anterior}});
            // Uses the active company, not the row's destination, because the linking step
            // rewrites entries of the active company only.
            bloqueio.Lancamentos(QStringLiteral("PACODIGO = :e and XMCONTRAPARTIDA = :x"),
                                 {{QStringLiteral("e"), ug::dmGlobal->iEmpresaAtiva}, {QStringLiteral("x"), m.controle}});
        }
        // The walk only gathers; the answer comes here in one go, before the first entry is
        // deleted or posted.
        bloqueio.Verificar();
    }
    int contador = 0;
    std::vector<int> postadas;
    // Serves both passes. postadas holds the entries of the current pass only, so a cancel in the
    // second one links just those, the first pass being linked already. The caller then returns
    // without the log entry and the closing message.
    auto passadaCancelada = [&] {
        if (!execucao.Cancelada())
            return false;
        // What was posted before the cancel is linked as a whole run would link it.
        SetarRelacaoLancamentoContraPartida(postadas, *consulta);
        return true;
    };

    // Rows whose movements another company posted: left alone and told at the end.
    QStringList alheios;
    // Holds row positions counted from 1. The doubled pass walks the same result and skips by
    // position, so the query must not be reopened or reordered between the passes.
    std::set<int> puladas;
    int posicao = 0;
    for (q.first(); !q.eof(); q.next()) {
        if (passadaCancelada())
            return;
        // Counted before anything can skip the row, so that a position means the same row in both
        // passes.
        ++posicao;
        const QString modelo = Modelo(q);
        const ContasFluxo contas = SetarCampoContaLancamento(j, q);
        if (contas.conta <= 0)
            ug::MostraAviso(QStringLiteral("Conta do Fluxo de Caixa não possui conta contábil vinculada: ") +
                                Texto(q, "CONTA"),
                            true);
        // Either answer ends the run: "Não" at once, "Sim" after the row has been put in the
        // report and shown. Beyond this block the counter account is therefore above zero, which
        // the doubled pass needs, as it posts to that account without asking again.
        if (contas.contra <= 0) {
            const QString resposta = ug::MostraPergunta(
                QStringLiteral("Conta do Fluxo de Caixa não possui conta contábil (Contra-Partida) vinculada: ") +
                    Texto(q, "CODIGO_BANCO") + QStringLiteral("\r") + QStringLiteral("Tem certeza de que deseja continuar?"),
                {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não");
            if (resposta == u"Não")
                throw Abort();
            semVinculo.append();
            semVinculo.fieldByName(QStringLiteral("TIPO"))
                .setAsString(QStringLiteral("Conta Contrapartida (Fluxo) Data Mov.: ") +
                             ptbr::formatDate(q.fieldByName(QStringLiteral("DATA_MVTO")).asDate(),
                                              QStringLiteral("dd/mm/yyyy")));
            semVinculo.fieldByName(QStringLiteral("CODIGO")).setAsString(QString());
            semVinculo.fieldByName(QStringLiteral("DESCRICAO")).setAsString(Texto(q, "HISTORICO").left(60));
            semVinculo.post();
            auto relatorio = j.frxContasSemVinculo();
            ug::ExibirRelatorioFR(*relatorio);
            ug::Log(kMarca, QStringLiteral("Vai sair pois caiu no relatório de validação de vinculos"));
            throw Abort();
        }
        Lancamento l;
        l.conta = contas.conta;
        l.contra = contas.contra;
        l.lote = lote;
        l.empresa = empresaDaLinha();
        const Movimento m = LerMovimento(q);
        const std::vector<int> movimentos = MovimentosDaLinha(q, m);
        // The row is left out of the count and of the linking; its position is kept for the
        // doubled pass and the reason for the closing message.
        if (const QString alheio = MovimentoAlheio(movimentos, l.empresa); !alheio.isEmpty()) {
            ug::Log(kMarca, alheio);
            alheios << alheio;
            puladas.insert(posicao);
            continue;
        }
        const bool banco = ug::VerificaContaCxBanco(Texto(q, "CONTA"));
        // Comes after l.conta is set, which the account's nature is looked up by, and before the
        // history, which may depend on the debit.
        Valores(j, q, banco, l);
        l.historico = !modelo.isEmpty() ? modelo : HistoricoPrimeiraPassada(opcao, q, m, banco, l);
        int seq = 0;
        execucao.Documento(
            [&] {
                // Must come before the post and the update below, because the old entries are
                // found through the movements, which afterwards lead to the new one.
                ApagarAnteriores(movimentos);
                seq = Postar(l, m);
                // Every movement of a group receives the same sequence, so a later run can find
                // the entry from whichever of them it meets.
                for (int controle : movimentos)
                    ug::UpdateCampoValor(QStringLiteral("ACXM9201"), QStringLiteral("LCSEQUENCIA"), seq,
                                         QStringLiteral("where CONTA = :c and CONTROLE = :k"),
                                         {{QStringLiteral("c"), m.conta}, {QStringLiteral("k"), controle}});
            },
            QStringLiteral("Aguarde. ") + QString::number(posicao) + QStringLiteral(" registros convertidos de ") +
                QString::number(total));
        ++contador;
        // Reached only when the document went through, so the linking step never gets the initial
        // 0.
        postadas.push_back(seq);
    }
    // The posts are made durable before the linking starts, so an error while linking does not
    // take them back.
    ug::dmGlobal->IBTransaction1().commitRetaining();
    SetarRelacaoLancamentoContraPartida(postadas, *consulta);

    if (dobrar) {
        // Emptied so that the second linking walks only the new entries; those of the first pass
        // have had their turn.
        postadas.clear();
        posicao = 0;
        for (q.first(); !q.eof(); q.next()) {
            if (passadaCancelada())
                return;
            // The position is raised inside the test, so skipped rows count too and the numbers
            // stay in step with the first pass.
            if (puladas.count(++posicao))
                continue;
            const ContasFluxo contas = SetarCampoContaLancamento(j, q);
            const Movimento m = LerMovimento(q);
            const bool banco = ug::VerificaContaCxBanco(Texto(q, "CONTA"));
            Lancamento l;
            // The two accounts change places: a first entry on 100 with counter 300 is answered by
            // one on 300 with counter 100.
            l.conta = contas.contra;
            l.contra = contas.conta;
            l.lote = lote;
            l.empresa = empresaDobrada();
            // Takes the movement's amounts with the sides opposite to the plain rule of Valores,
            // whose options play no part here: 100 going out gives a debit of 100 and a credit of
            // 0.
            l.debito = ug::Arredonda2Monetario(m.saida);
            l.credito = ug::Arredonda2Monetario(m.entrada);
            if (opcao == OpcaoHistorico::ContaContabil) {
                // The own history of the first pass's account, chosen by this entry's own debit.
                const QString propria = HistoricoDaConta(contas.conta, l.debito);
                l.historico = propria.isEmpty() ? HistoricoSemContaPropria(q, m) : propria;
            } else if (opcao == OpcaoHistorico::Complementar) {
                l.historico = HistoricoComplementar(m, banco);
            } else {
                // The options not named above all end in the movement's own history here, and the
                // cash account's template is not used in this pass.
                l.historico = m.historico;
            }
            int seq = 0;
            // Nothing is written back to ACXM9201 in this pass, so the movements keep the sequence
            // of the first entry.
            execucao.Documento([&] { seq = Postar(l, m); });
            ++contador;
            postadas.push_back(seq);
        }
        ug::dmGlobal->IBTransaction1().commitRetaining();
        SetarRelacaoLancamentoContraPartida(postadas, *consulta);
    }

    // Reached only by a run that walked all its rows; the commit that follows makes the log entry
    // durable too.
    ug::GravaLog(ug::dmGlobal->IbUserName, QStringLiteral("Importou fluxo de caixa para contabilidade"),
                 QStringLiteral("Data: ") + dataIni + QStringLiteral(" até ") + dataFim, QStringLiteral("ACBM19LC"));
    ug::dmGlobal->IBTransaction1().commitRetaining();
    ug::PreparaSplashForm(0, {}, QStringLiteral("Ocultar"));
    // The count covers both passes: ten rows with one skipped give 9 entries, or 18 when doubled.
    // The reasons for skipped rows follow, one per line.
    ug::MostraAviso(QStringLiteral("Operação efetuada com sucesso!\rLançamentos efetuados: ") + QString::number(contador) +
                        (alheios.isEmpty() ? QString() : u'\r' + alheios.join(u'\r')),
                    false);
    if (contador > 0 && ug::MostraPergunta(QStringLiteral("Deseja abrir lançamentos gerados?"),
                                           {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não") == u"Sim") {
        frame::MostrarJanela(QStringLiteral("fmCtbLancamento"));
        // The window pointer is tested because it may still be null after the request to show the
        // window; the lot is then simply not opened.
        if (ledger::fmCtbLancamento)
            ledger::fmCtbLancamento->AbrirLote(lote);
    }
}

}  // namespace ctb::monthly_routines
