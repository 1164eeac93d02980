/*
 * Turns payable or receivable titles chosen on a form into accounting rows in ACBM19LC. A Tipo
 * record supplies the table and column names, so one set of queries and posting steps serves both
 * kinds. Pesquisar fills quPesquisa, and the import runs that search again, checks the blocked
 * periods, then walks the rows: LerTitulo loads a title and Importacao posts it. A checked
 * ckSelDctos selects titles without withholdings, posted as a linked pair; unchecked, it selects
 * those with withholdings, posted as gross, taxes and partner's remainder. The period check has to
 * finish before the first row is posted.
 */
#include "uCtbRotinaMensalPagarReceber.h"

#include "Abort.h"
#include "Controls.h"
#include "DbError.h"
#include "Form.h"
#include "PtBr.h"
#include "Statement.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalDocumentos.h"
#include "uCtbRotinaMensalImportacao.h"
#include "uCtbRotinaMensalLancamento.h"
#include "uDados.h"
#include "uBloqueio.h"
#include "uLancamento.h"
#include "uMensagens.h"
#include "uValores.h"

#include <vector>

namespace ctb::monthly_routines {

namespace {

// The columns of one kind of title and of its link in ALFM40IC.
struct Tipo {
    // Columns of the title's own table, apart from letra, which is the kind passed on to the
    // posting calls. They are pasted into SQL text as they stand, so they must be plain column
    // names.
    QString letra, tabela, sequencia, liquido, bruto, parceiro, local, vencimento, historico, situacao;
    // The four columns that tie an ALFM40IC row to its title. icSequencia also names the ACBM19LC
    // column holding the title's sequence, so DoTitulo and CorrigirParceiro depend on it too.
    QString icEmitente, icDocumento, icLocal, icSequencia;
    QString parceiroImposto;           // ALFC30IM: the tax's supplier or customer
    // ContaDoImposto reads column conta from table cadastro where codigo equals the value found
    // through parceiroImposto.
    QString cadastro, codigo, conta;   // the tax partner's register and its account
    // Shown by LerTitulo when a title lacks its debit or its credit account.
    QString semContas;
};

// Index 0 gives the payable set; every other index, including -1 for no selection, gives the
// receivable one. Both are function statics, so the reference Importacao keeps stays valid for the
// whole run.
const Tipo& TipoDe(int indice)
{
    // The values are matched to the fields by position. Nearly all are strings, so two swapped
    // entries still compile and only show up as a wrong column in the SQL.
    static const Tipo pagar{
        QStringLiteral("P"), QStringLiteral("ACPC6001"), QStringLiteral("SEQUENCIA_DOCUMENTO"),
        QStringLiteral("VALOR_DCTO"), QStringLiteral("PGVALORORIGINAL"), QStringLiteral("CODIGO_FORNECEDOR"),
        QStringLiteral("PGLOCAL"), QStringLiteral("DATA_VCTO"), QStringLiteral("OBSERVACAO"), QStringLiteral("SITUACAO"),
        QStringLiteral("PGEMITENTE"), QStringLiteral("PGDOCUMENTO"), QStringLiteral("PGLOCAL"),
        QStringLiteral("PGSEQUENCIA"), QStringLiteral("FOCODIGO"), QStringLiteral("AUGC0501"), QStringLiteral("FCOD"),
        QStringLiteral("FCTACTB"),
        QStringLiteral("Verifique as Contas Contábeis no Cadastro do Contas à Pagar!")};
    // Here the title's local is CODIGO_FILIAL while its withholding link uses CRLOCAL; for
    // payables both happen to be PGLOCAL. Keep the two fields apart when editing.
    static const Tipo receber{
        QStringLiteral("R"), QStringLiteral("ACRC5001"), QStringLiteral("SEQUENCIA"), QStringLiteral("VALOR_DOCUMENTO"),
        QStringLiteral("PAG10"), QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("CODIGO_FILIAL"),
        QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("OBS10"), QStringLiteral("SITUACAO_DOCUMENTO"),
        QStringLiteral("CREMITENTE"), QStringLiteral("CRDOCUMENTO"), QStringLiteral("CRLOCAL"),
        QStringLiteral("CRSEQUENCIA"), QStringLiteral("CLCODIGO"), QStringLiteral("AUGC0301"),
        QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("CONTA_CONTABIL"),
        QStringLiteral("Verifique as Contas Contábeis no Cadastro do Contas à Receber!")};
    return indice == 0 ? pagar : receber;
}

// The withholdings of title `t` matched on its partner, number, local and sequence.
QString LigacaoRetencao(const Tipo& k, const QString& ic, const QString& t)
{
    // For a payable with aliases ic and t this begins "ic.PGEMITENTE = t.CODIGO_FORNECEDOR and
    // ic.PGDOCUMENTO = t.NUMERO_DOCUMENTO". All nine markers are filled by one arg call, so text
    // inserted for one is not scanned again for another.
    return QStringLiteral("%1.%2 = %3.%4 and %1.%5 = %3.NUMERO_DOCUMENTO and %1.%6 = %3.%7 and %1.%8 = %3.%9")
        .arg(ic, k.icEmitente, t, k.parceiro, k.icDocumento, k.icLocal, k.local, k.icSequencia, k.sequencia);
}

// Leaves the selected titles open in j.quPesquisa, which the import then walks. The kind and the
// withholding choice are read from the form, the dates and local from the arguments.
void Pesquisar(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim, const QString& local)
{
    ui::WaitCursor ampulheta;
    const Tipo& k = TipoDe(j.rgDctoTipo->itemIndex());
    const auto diaIni = DiaDigitado(inicio);
    const auto diaFim = DiaDigitado(fim);
    Consulta c;
    // The aliases give both kinds the same result columns, which LerTitulo and the grid read by
    // name. The exists test splits titles by whether they have withholdings, and a title whose own
    // ICCODIGO is filled and not zero is left out in either mode.
    c << QStringLiteral("select t.NUMERO_DOCUMENTO, t.%1 as SEQUENCIA, t.DATA_EMISSAO, t.%2 as VALOR_LIQUIDO, "
                        "t.%3 as VALOR_BRUTO, t.%4 as PARCEIRO, t.%5 as TITULO_LOCAL, t.%6 as VENCIMENTO, "
                        "t.PCCODIGODEBITO, t.PCCODIGOCREDITO from %7 t where ")
             .arg(k.sequencia, k.liquido, k.bruto, k.parceiro, k.local, k.vencimento, k.tabela)
      << (j.ckSelDctos->isChecked() ? "not exists" : "exists")
      << " (select 1 from ALFM40IC ic where " << LigacaoRetencao(k, QStringLiteral("ic"), QStringLiteral("t"))
      << ") and coalesce(t.ICCODIGO, 0) = 0";
    // Each end of the range is optional: when DiaDigitado yields no day, that side stays open.
    // Both bounds are inclusive.
    if (diaIni)
        c << " and t.DATA_EMISSAO >= " << *diaIni;
    if (diaFim)
        c << " and t.DATA_EMISSAO <= " << *diaFim;
    // With no local given, titles of every local are selected; the withholding link still compares
    // each title's own local.
    if (!local.isEmpty())
        c << " and t." << k.local << " = " << db::Value(local);
    // Number and then sequence fix the order in which the import posts the titles.
    c << " order by t.NUMERO_DOCUMENTO, t." << k.sequencia;
    AbrirPesquisa(j, c, k.letra == u"P" ? QStringLiteral("SQL Consulta Pagar") : QStringLiteral("SQL Consulta Receber"),
                  [](const QString&) { return QStringLiteral("Erro ao carregar consulta."); });
    const QString dia = QStringLiteral("!99/99/99;1;_"), valor = QStringLiteral("###,###,##0.00");
    // PARCEIRO and the two account columns are selected but not shown; LerTitulo needs them from
    // this same result, so they must stay in the query.
    MostrarColunas(j, *j.dbgdCtbImpCPCR,
                   {{QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("Documento"), {}, {}},
                    {QStringLiteral("SEQUENCIA"), QStringLiteral("Seq."), {}, {}},
                    {QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"), {}, dia},
                    {QStringLiteral("VALOR_LIQUIDO"), QStringLiteral("Valor Liq. Dcto."), valor, {}},
                    {QStringLiteral("VALOR_BRUTO"), QStringLiteral("Valor Brut. Dcto."), valor, {}},
                    {QStringLiteral("TITULO_LOCAL"), QStringLiteral("Local"), {}, {}},
                    {QStringLiteral("VENCIMENTO"), QStringLiteral("Vencimento"), {}, dia}});
}

// One row of the search plus the history and situation read afterwards. The texts are trimmed, and
// vencimento is already formatted because it is only used inside the withholding's history.
struct Titulo {
    QString numero, sequencia, parceiro, local, vencimento, historico, situacao;
    QDate emissao;
    Currency liquido, bruto;
    // Zero stands for a missing account, whether the column was null or held 0.
    int contaDebito = 0, contaCredito = 0;
};

// codigo is the ICCODIGO used to update the flag later. flag is "S" or "N" as the posting reads
// it, a null or blank column counting as "N".
struct Retencao {
    int codigo = 0;
    Currency valor;
    QString flag, historico, parceiroImposto;
};

// Bound to one kind, one typed local and one lot; nothing about a title is kept between calls.
// Posted rows are written and looked up with m_local, while withholdings are read with the title's
// own local, so the two must not be interchanged.
class Importacao {
public:
    Importacao(const Tipo& k, const QString& local, int lote) : k(k), m_local(local), m_lote(lote) {}

    // The company other than the active one that posted the title, 0 when none:
    // the title is then that company's, and this run leaves it alone.
    int EmpresaDoTitulo(const Titulo& t) const
    {
        return int(ug::CarregaNumeroInteiro(QStringLiteral("first 1 PACODIGO"), QStringLiteral("ACBM19LC"),
                                            QStringLiteral("where ") + DoTitulo(QStringLiteral("<>")),
                                            ChaveDoTitulo(t.numero, t.parceiro, t.sequencia)));
    }

    // The entries posted for a title by the active company ("=") or by another
    // ("<>"), as a condition over ACBM19LC whose values ChaveDoTitulo gives.
    QString DoTitulo(const QString& empresa) const
    {
        // The coalesce calls let a null column match an empty parameter. The names :p, :d, :l, :s
        // and :e must stay in step with ChaveDoTitulo.
        return QStringLiteral("coalesce(LCEMITENTE, '') = :p and LCDOCUMENTO = :d and coalesce(LCLOCAL, '') = :l and "
                              "coalesce(%1, '') = :s and PACODIGO %2 :e")
            .arg(k.icSequencia, empresa);
    }
    db::Params ChaveDoTitulo(const QString& numero, const QString& parceiro, const QString& sequencia) const
    {
        // The number is cut to eight characters for the lookup in ACBM19LC, so 1234567890 is
        // searched as 12345678. The sequence stays text here, unlike in Chave.
        return {{QStringLiteral("p"), parceiro},
                {QStringLiteral("d"), numero.left(8)},
                {QStringLiteral("l"), m_local},
                {QStringLiteral("s"), sequencia},
                {QStringLiteral("e"), ug::dmGlobal->iEmpresaAtiva}};
    }

    // The rows posted for the title: the linked gross pair.
    int PostarPar(const Titulo& t)
    {
        // A payable of 100.00 with debit account 10 and credit account 20 gives a debit of 100.00
        // on 10, then a credit of 100.00 on 20. A receivable starts with the credit on its credit
        // account and follows with the debit.
        const bool pagar = k.letra == u"P";
        const Currency bruto = ug::Trunc2Casas(t.bruto);
        const int primeiraConta = pagar ? t.contaDebito : t.contaCredito;
        const int segundaConta = pagar ? t.contaCredito : t.contaDebito;
        const int primeiro = Lancar(t, primeiraConta, t.historico, pagar ? bruto : Currency(),
                                    pagar ? Currency() : bruto, segundaConta);
        // Only the first row is checked against earlier runs. If it is already there the whole
        // pair is skipped, so the second row is never added alone.
        if (primeiro == 0)
            return 0;
        // The second row can name the first one's sequence at once, because that row already
        // exists. Inserir is called directly since the check was made for the pair.
        const int segundo = Inserir(t, segundaConta, t.historico, pagar ? Currency() : bruto,
                                    pagar ? bruto : Currency(), primeiraConta, primeiro);
        // The first row was inserted before its counterpart had a sequence, so that link is filled
        // in afterwards.
        ug::UpdateCampoValor(QStringLiteral("ACBM19LC"), QStringLiteral("LCCONTRAPARTIDASEQ"), segundo,
                             QStringLiteral("where PCCODIGO = :c and PACODIGO = :e and LCSEQUENCIA = :s"),
                             {{QStringLiteral("c"), primeiraConta},
                              {QStringLiteral("e"), ug::dmGlobal->iEmpresaAtiva},
                              {QStringLiteral("s"), primeiro}});
        // The pair counts as one posting in the total shown to the user.
        return 1;
    }

    // The rows posted for the title: gross, withholdings, the partner's rest.
    int PostarComRetencoes(const Titulo& t)
    {
        // Payable example: gross 1000.00, net 900.00, taxes of 60.00 flagged "S" and 40.00 flagged
        // "N". While the title is open the rows are debit 1000.00, credit 60.00 and credit 940.00
        // to the partner. Once it is settled, the 40.00 is posted too and the partner's row
        // becomes 900.00.
        const bool pagar = k.letra == u"P";
        int lancados = 0;
        const Currency bruto = ug::Trunc2Casas(t.bruto);
        if (Lancar(t, pagar ? t.contaDebito : t.contaCredito, t.historico, pagar ? bruto : Currency(),
                   pagar ? Currency() : bruto))
            ++lancados;
        // The net plus whatever is not yet posted as tax: 900.00 + 40.00 = 940.00 while open,
        // 900.00 + 0 once settled.
        const Currency parceiro = ug::Trunc2Casas(t.liquido + Restantes(t));
        for (const Retencao& r : Retencoes(t)) {
            const bool quitado = t.situacao == u"*";
            // An unflagged withholding of an open title gets no row of its own, as Restantes has
            // already put its value in the partner's row.
            if (r.flag != u"S" && !quitado)
                continue;
            const int conta = ContaDoImposto(r.parceiroImposto);
            const Currency valor = ug::Trunc2Casas(r.valor);
            // The tax goes on the side opposite the gross: credit for a payable, debit for a
            // receivable.
            const int seq = Lancar(t, conta, r.historico, pagar ? Currency() : valor, pagar ? valor : Currency());
            if (seq)
                ++lancados;
            // A withholding flagged "S" was never part of the partner's remainder, so no earlier
            // partner row needs changing for it.
            if (r.flag == u"S")
                continue;
            // The flag is set only when the row was inserted just now. A receivable keeps its "N",
            // so later runs pass here again and rely on the check in Lancar to avoid a second row.
            if (seq && pagar)
                ug::UpdateCampoValor(QStringLiteral("ALFM40IC"), QStringLiteral("ICCONTABILIZAR"), QStringLiteral("S"),
                                     QStringLiteral("where ICCODIGO = :c"), {{QStringLiteral("c"), r.codigo}});
            // Must come before the partner's row is posted below. An earlier 940.00 is brought to
            // 900.00 first, so the check in Lancar is given the history and value that row now
            // holds.
            CorrigirParceiro(t, parceiro);
        }
        if (Lancar(t, pagar ? t.contaCredito : t.contaDebito, t.historico, pagar ? Currency() : parceiro,
                   pagar ? parceiro : Currency()))
            ++lancados;
        return lancados;
    }

private:
    // Returns what InserirCtbLancamentoCPCR gives, which the callers use as the new row's
    // sequence. A contraPartida of 0 means the row names no counterpart, as with all rows of a
    // title with withholdings.
    int Inserir(const Titulo& t, int conta, const QString& historico, Currency debito, Currency credito,
                int contraPartida = 0, int contraSequencia = 0) const
    {
        DadosTitulo d;
        d.conta = conta;
        d.lote = m_lote;
        d.historico = historico;
        d.debito = debito;
        d.credito = credito;
        d.data = t.emissao;
        d.documento = t.numero;
        d.local = m_local;
        d.emitente = t.parceiro;
        d.sequenciaTitulo = t.sequencia;
        d.tipo = k.letra;
        d.contraPartida = contraPartida;
        d.contraPartidaSequencia = contraSequencia;
        d.empresa = ug::dmGlobal->iEmpresaAtiva;
        return InserirCtbLancamentoCPCR(d);
    }

    // Posts the row unless an earlier run did; its sequence, 0 when it was there.
    int Lancar(const Titulo& t, int conta, const QString& historico, Currency debito, Currency credito,
               int contraPartida = 0) const
    {
        // History and both values are part of the check, so callers must pass exactly what the
        // insert will store.
        if (VerificaLctoCPCR(t.parceiro, t.numero, m_local, t.sequencia, k.letra, historico, credito, debito) != 0)
            return 0;
        return Inserir(t, conta, historico, debito, credito, contraPartida);
    }

    // The title's own withholdings, by its own local: with no local typed they are
    // still found, so the partner row and the withholdings balance the gross.
    std::vector<Retencao> Retencoes(const Titulo& t) const
    {
        std::vector<Retencao> out;
        try {
            // Values are read by position below, so the select order matters. The partner column
            // comes from the tax record in ALFC30IM, not from the withholding.
            db::Statement s(ug::dmGlobal->Database1,
                            QStringLiteral("select ic.ICCODIGO, ic.ICVALOR, coalesce(nullif(trim(ic.ICCONTABILIZAR), ''), "
                                           "'N'), ic.IMCODIGO, im.IMDESCRICAO, im.%1 from ALFM40IC ic join ALFC30IM im "
                                           "on im.IMCODIGO = ic.IMCODIGO where ic.%2 = :p and ic.%3 = :n and "
                                           "ic.%4 = :l and ic.%5 = :s order by ic.ICCODIGO")
                                .arg(k.parceiroImposto, k.icEmitente, k.icDocumento, k.icLocal, k.icSequencia),
                            &ug::dmGlobal->IBTransaction1());
            s.setParams(Chave(t));
            s.execute();
            while (s.fetch()) {
                Retencao r;
                r.codigo = int(s.value(0).asInt());
                r.valor = s.value(1).asCurrency();
                r.flag = s.value(2).asString().trimmed();
                // Gives a text such as "5 - NAME  Vencimento: 10/02/2024". Lancar uses it to
                // recognise a posted row, so changing this format would make earlier rows look
                // new.
                r.historico = s.value(3).asString().trimmed() + QStringLiteral(" - ") + s.value(4).asString().trimmed() +
                              QStringLiteral("  Vencimento: ") + t.vencimento;
                r.parceiroImposto = s.value(5).asString().trimmed();
                out.push_back(r);
            }
        } catch (const db::DbError& e) {
            ug::MostraErro(QStringLiteral("Erro ao abrir consulta retenção impostos!\r") + ug::TratarExcecao(e));
        }
        return out;
    }

    // Withholdings flagged "N" of a title not settled ("*"): left in the partner's row.
    Currency Restantes(const Titulo& t) const
    {
        // The join brings in the title's situation: for a settled title no row qualifies, and the
        // outer coalesce turns the empty sum into 0.
        const QString sql =
            QStringLiteral("select coalesce(sum(ic.ICVALOR), 0) from ALFM40IC ic join %1 t on %2 where ic.%3 = :p and "
                           "ic.%4 = :n and ic.%5 = :l and ic.%6 = :s and coalesce(nullif(trim(ic.ICCONTABILIZAR), ''), "
                           "'N') = 'N' and coalesce(t.%7, '') <> '*'")
                .arg(k.tabela, LigacaoRetencao(k, QStringLiteral("ic"), QStringLiteral("t")), k.icEmitente,
                     k.icDocumento, k.icLocal, k.icSequencia, k.situacao);
        return ug::dmGlobal->Database1.scalar(sql, Chave(t)).asCurrency();
    }

    // Values for the withholding queries, with the number in full and the title's own local. A
    // receivable's sequence is bound as an integer and a payable's as text, the same split
    // LerTitulo makes.
    db::Params Chave(const Titulo& t) const
    {
        const db::Value sequencia = k.letra == u"R" ? db::Value(t.sequencia.toInt()) : db::Value(t.sequencia);
        return {{QStringLiteral("p"), t.parceiro},
                {QStringLiteral("n"), t.numero},
                {QStringLiteral("l"), t.local},
                {QStringLiteral("s"), sequencia}};
    }

    // Looks up the account in the supplier or customer register, depending on the kind. A blank,
    // non-numeric, zero or negative value is reported as an invalid account.
    int ContaDoImposto(const QString& parceiro) const
    {
        const QString texto = ug::CarregaDado(k.conta, k.cadastro, QStringLiteral("where %1 = :c").arg(k.codigo),
                                              {{QStringLiteral("c"), parceiro}})
                                  .trimmed();
        bool ok = false;
        const int conta = texto.toInt(&ok);
        if (!ok || conta <= 0)
            ug::MostraErro(QStringLiteral("Conta Contábil inválida."));
        return conta;
    }

    // The partner row an earlier run posted (on the partner's account, with the
    // title's history) takes the value it has now. Only that row: the largest
    // value among all the title's rows may be a withholding's.
    void CorrigirParceiro(const Titulo& t, Currency valor) const
    {
        // The partner's row sits on the credit side for a payable and on the debit side for a
        // receivable, the reverse of the gross row.
        const bool pagar = k.letra == u"P";
        const QString lado = pagar ? QStringLiteral("LCVALORCREDITO") : QStringLiteral("LCVALORDEBITO");
        // Number and history are cut to 8 and 400 characters for the comparison. If several rows
        // match, the largest value on that side is taken.
        const int seq = int(ug::CarregaNumeroInteiro(
            QStringLiteral("first 1 LCSEQUENCIA"), QStringLiteral("ACBM19LC"),
            QStringLiteral("where PACODIGO = :e and LCDOCUMENTO = :d and coalesce(%1, '') = :s and "
                           "coalesce(LCEMITENTE, '') = :p and coalesce(LCLOCAL, '') = :l and PCCODIGO = :c and "
                           "LCHISTORICO = :h and %2 > 0 order by %2 desc")
                .arg(k.icSequencia, lado),
            {{QStringLiteral("e"), ug::dmGlobal->iEmpresaAtiva},
             {QStringLiteral("d"), t.numero.left(8)},
             {QStringLiteral("s"), t.sequencia},
             {QStringLiteral("p"), t.parceiro},
             {QStringLiteral("l"), m_local},
             {QStringLiteral("c"), pagar ? t.contaCredito : t.contaDebito},
             {QStringLiteral("h"), t.historico.left(400)}}));
        // With no earlier partner row there is nothing to change, and the caller's last Lancar
        // inserts it.
        if (seq > 0)
            ug::UpdateCampoValor(QStringLiteral("ACBM19LC"), lado, valor,
                                 QStringLiteral("where PACODIGO = :e and LCSEQUENCIA = :s"),
                                 {{QStringLiteral("e"), ug::dmGlobal->iEmpresaAtiva}, {QStringLiteral("s"), seq}});
    }

    // A reference to one of the statics in TipoDe; a temporary Tipo must not be passed to the
    // constructor.
    const Tipo& k;
    // The local as typed, possibly empty, and not necessarily equal to Titulo::local.
    QString m_local;
    int m_lote;
};

// The title's history, situation and due day, read by its own local.
void LerTitulo(const Tipo& k, db::Query& q, Titulo& t)
{
    // Works on the query's current row, so the caller must have positioned it.
    auto campo = [&q](const char* nome) -> const db::Field& { return q.fieldByName(QString::fromLatin1(nome)); };
    t.numero = campo("NUMERO_DOCUMENTO").asString().trimmed();
    t.sequencia = campo("SEQUENCIA").asString().trimmed();
    t.parceiro = campo("PARCEIRO").asString().trimmed();
    t.local = campo("TITULO_LOCAL").asString().trimmed();
    t.emissao = campo("DATA_EMISSAO").asDate();
    t.vencimento = ptbr::formatDate(campo("VENCIMENTO").asDate(), QStringLiteral("dd/mm/yyyy"));
    t.liquido = campo("VALOR_LIQUIDO").asCurrency();
    t.bruto = campo("VALOR_BRUTO").asCurrency();
    t.contaDebito = campo("PCCODIGODEBITO").isNull() ? 0 : int(campo("PCCODIGODEBITO").asInteger());
    t.contaCredito = campo("PCCODIGOCREDITO").isNull() ? 0 : int(campo("PCCODIGOCREDITO").asInteger());
    // Both accounts are needed in either mode, since the gross and the partner's side each use one
    // of them.
    if (t.contaDebito == 0 || t.contaCredito == 0)
        ug::MostraAviso(k.semContas, true);
    // History and situation are not in the search result, so they are fetched from the title's
    // table by its full key of local, partner, number and sequence.
    const QString onde = QStringLiteral("where %1 = :l and %2 = :p and NUMERO_DOCUMENTO = :n and %3 = :s")
                             .arg(k.local, k.parceiro, k.sequencia);
    const db::Params chave{{QStringLiteral("l"), t.local},
                           {QStringLiteral("p"), t.parceiro},
                           {QStringLiteral("n"), t.numero},
                           {QStringLiteral("s"), k.letra == u"R" ? db::Value(t.sequencia.toInt()) : db::Value(t.sequencia)}};
    t.historico = ug::CarregaDado(k.historico, k.tabela, onde, chave).trimmed();
    // The history is required because it is also how later runs recognise the gross and partner
    // rows.
    if (t.historico.isEmpty())
        ug::MostraAviso(QStringLiteral("Operação Abortada: Histórico não preenchido!"), true);
    t.situacao = ug::CarregaDado(k.situacao, k.tabela, onde, chave).trimmed();
}

}  // namespace

void PesquisarDctosPagarReceber(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim,
                                const QString& local, const QString&)
{
    // The same search the import uses, so with equal inputs and form options the grid shows the
    // titles an import would walk.
    Pesquisar(j, inicio, fim, local);
}

// Posts title by title. A title already posted by another company is only reported, and one posted
// by an earlier run adds just the rows still absent.
void ImportarCtbPagarReceber(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim, const QString& local,
                             const QString& lote)
{
    const int numeroLote = VerificarInicioELote(inicio, lote);
    // Searching again ties the run to the current arguments and form options, whatever the grid
    // showed before.
    Pesquisar(j, inicio, fim, local);
    const Tipo& k = TipoDe(j.rgDctoTipo->itemIndex());
    const bool semRetencao = j.ckSelDctos->isChecked();
    Importacao importacao(k, local, numeroLote);
    int contador = 0;
    // Titles another company posted: left alone and told after the count.
    QStringList alheios;
    // Captures by reference, so it reports the totals at the moment it is called, whether the run
    // ended normally, was cancelled or failed. The count is padded to two digits: 7 shows as "07",
    // 123 as "123".
    auto mostrarContador = [&contador, &alheios] {
        const QString numero = QStringLiteral("%1").arg(contador, 2, 10, QChar(u'0'));
        ug::MostraAviso((contador > 0 ? numero + QStringLiteral(" Lançamentos Contábeis Efetuados com Sucesso!")
                                      : numero + QStringLiteral(" Lançamentos Contábeis Efetuados.")) +
                            (alheios.isEmpty() ? QString() : u'\r' + alheios.join(u'\r')),
                        false);
    };
    db::Query& q = j.quPesquisa;
    {
        // Before anything is written: the titles' issue days, and those of the rows
        // earlier runs posted for them, whose partner row a withholding corrects.
        db::ControlsDisabled congelada(q);
        // Period, title days and earlier rows are gathered first and judged together by Verificar.
        // It stands outside the try below, so a refusal here shows no count.
        ug::BloqueioLancamentos bloqueio;
        bloqueio.Periodo(ug::dmGlobal->iEmpresaAtiva, DiaDigitado(inicio), DiaDigitado(fim));
        for (q.first(); !q.eof(); q.next()) {
            bloqueio.Data(ug::dmGlobal->iEmpresaAtiva, q.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate());
            // Only the withholding mode can alter rows of an earlier run, through
            // CorrigirParceiro. The pair mode updates nothing but the row it has just inserted.
            if (!semRetencao)
                bloqueio.Lancamentos(importacao.DoTitulo(QStringLiteral("=")),
                                     importacao.ChaveDoTitulo(
                                         q.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString().trimmed(),
                                         q.fieldByName(QStringLiteral("PARCEIRO")).asString().trimmed(),
                                         q.fieldByName(QStringLiteral("SEQUENCIA")).asString().trimmed()));
        }
        bloqueio.Verificar();
    }
    try {
        ui::WaitCursor ampulheta;
        db::ControlsDisabled congelada(q);
        ExecucaoDocumentos execucao(q.recordCount(), QStringLiteral("Importando títulos..."));
        for (q.first(); !q.eof(); q.next()) {
            // Cancelling takes effect between titles, never in the middle of one; the count is
            // still shown after the loop.
            if (execucao.Cancelada())
                break;
            Titulo t;
            LerTitulo(k, q, t);
            // Tested before the title's unit starts, so nothing is written for it and the loop
            // goes on.
            if (const int outra = importacao.EmpresaDoTitulo(t); outra > 0) {
                alheios << ug::JaContabilizado(QStringLiteral("Título %1/%2").arg(t.numero, t.sequencia), outra);
                continue;
            }
            // Kept outside the lambda and added to the total only after Documento returns, so a
            // title that throws adds nothing to the count.
            int lancados = 0;
            execucao.Documento(
                [&] { lancados = semRetencao ? importacao.PostarPar(t) : importacao.PostarComRetencoes(t); });
            contador += lancados;
        }
    } catch (const ug::ParadaNoBloqueio&) {
        // This handler has to stand ahead of the catch-all, which would show the count as a second
        // message.
        throw;  // its message said what stayed
    } catch (const db::DbError& e) {
        // The title that failed is undone; the count says what stayed.
        ug::TratarExcecaoBanco(QStringLiteral("TfmCtbRotinaMensal.ImportarCtbPagarReceber"), e, QString());
        mostrarContador();
        // The database error has been reported by now, so Abort replaces it to end the operation.
        throw Abort();
    } catch (...) {
        // Other exceptions travel on unchanged, after the user has been told how much was posted
        // before the stop.
        mostrarContador();
        throw;
    }
    mostrarContador();
}

}  // namespace ctb::monthly_routines
