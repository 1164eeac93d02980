/*
 * Turns the invoices of a period into pairs of accounting entries, one on the partner's account
 * and one on the account of the operation. One builder of the from and where clauses serves both
 * the search and the list of denied invoices, so the two share their bounds. The import repeats
 * the search into quPesquisa and walks it twice, first checking locks and accounts without
 * posting, then posting. The key in CHAVEFAT ties entries to their invoice, so a rerun replaces
 * them. Whatever was left out or needs attention is gathered on the way and shown at the end.
 */
#include "uCtbRotinaMensalFaturamento.h"

#include "Abort.h"
#include "Controls.h"
#include "Form.h"
#include "PtBr.h"
#include "Statement.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalDocumentos.h"
#include "uCtbRotinaMensalImportacao.h"
#include "uBloqueio.h"
#include "uLFContaNosTotais.h"
#include "uLancamento.h"
#include "uListaNaoLancados.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uTitulos.h"

#include <QMap>
#include <set>

namespace ctb::monthly_routines {

namespace {

// Operation kinds (TIPO_OP) of exits and of entries.
const char* const kTiposSaida = "'1', '2', '3', '4', '6', '7', '8', '9', 'B', 'C'";
// A movement type of 0 picks the exits and any other value the entries. An operation kind in
// neither list is found by neither search.
const char* const kTiposEntrada = "'5', 'A', 'D', '0'";

// A partner's account is kept as text: only digits join the chart, so a stray
// character leaves the document out rather than failing the whole search.
QString ContaDoParceiro(const QString& coluna)
{
    // Nine digits at most keep the cast within a 32-bit integer. " 1234 " gives 1234, while "12A"
    // or an empty text falls through the case to null, which equals no account in the join.
    return QStringLiteral("case when trim(%1) similar to '[0-9]{1,9}' then cast(trim(%1) as integer) end").arg(coluna);
}

std::optional<qint64> ContaDigitada(const QString& texto)
{
    // Blank text means no limit, which is not the same as account 0; the caller adds no condition
    // for it. Text such as "12a" or "1.5" fails the conversion and brings up the message.
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 c = t.toLongLong(&ok);
    if (!ok)
        ug::MostraAviso(QStringLiteral("Período informado Inválido.\rConta contábil \"%1\" não é um número inteiro.")
                            .arg(t),
                        true);
    return c;
}

// The key a document's entries carry (LCFATURAMENTO): its key columns, each
// padded to its width, so that no two documents share one.
const char* const kChaveDocumento =
    "rpad(Mov.DOCUMENTO, 6) || rpad(Mov.COD_CLI, 5) || rpad(Mov.SERIE_DOC, 2) || rpad(Mov.OPERACAO_DOC, 5) || "
    "rpad(Mov.LOCAL_DOC, 2)";

// Which of the period's documents a statement takes: those posted, or the denied
// ones, which count in no register and are only listed.
enum class Notas { Lancadas, Denegadas };

// " from … where …" of the documents of the period, movement and bounds.
void DocumentosDoPeriodo(Consulta& c, TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim,
                         const QString& contaIni, const QString& contaFim, int tipo, Notas notas)
{
    // All four bounds are read before anything is added to the statement. A bound left blank comes
    // back empty and adds no condition, so the search is open on that side.
    const auto diaIni = DiaDigitado(inicio);
    const auto diaFim = DiaDigitado(fim);
    const auto primeira = ContaDigitada(contaIni);
    const auto ultima = ContaDigitada(contaFim);
    const bool saida = tipo == 0;
    const int empresa = ug::dmGlobal->iEmpresaAtiva;
    // The callers' select lists rely on the aliases Mov, Cli or Forn, Cta, Op and CP set here. The
    // joins are left joins, but the where clause tests columns of Op, Cta and CP, so a document is
    // taken only when both its accounts are in the company's chart. LOCAL_DOC is compared with the
    // company number in two digits, 1 being "01".
    c << " from ACEM1401 Mov "
      << (saida ? "left join AUGC0301 Cli on Cli.CODIGO_CLIENTE = Mov.COD_CLI "
                  "left join ACBC15PC Cta on Cta.PCCODIGO = " + ContaDoParceiro(QStringLiteral("Cli.CONTA_CONTABIL"))
                : "left join AUGC0501 Forn on Forn.FCOD = Mov.COD_CLI "
                  "left join ACBC15PC Cta on Cta.PCCODIGO = " + ContaDoParceiro(QStringLiteral("Forn.FCTACTB")))
      << " and Cta.PACODIGO = " << empresa
      << " left join AFVC0901 Op on Op.COD_OP = Mov.OPERACAO_DOC"
         " left join ACBC15PC CP on CP.PCCODIGO = Op.CTA_CONTABIL and CP.PACODIGO = " << empresa
      << " where Op.TIPO_OP in (" << (saida ? kTiposSaida : kTiposEntrada) << ") and Op.CTA_CONTABIL is not null"
      << " and Mov.LOCAL_DOC = " << db::Value(QStringLiteral("%1").arg(empresa, 2, 10, QChar(u'0')))
      << " and Cta.PACODIGO = " << empresa << " and CP.PACODIGO = " << empresa;
    // The same condition is used plain for one list and negated for the other, so no document can
    // be both posted and listed as denied.
    const QString denegada = frame::NotaDenegada(QStringLiteral("Mov"));
    c << (notas == Notas::Denegadas ? " and " + denegada : " and not (" + denegada + ")");
    // The account bounds apply to the operation's account, not to the partner's, and both ends are
    // included.
    if (primeira)
        c << " and Op.CTA_CONTABIL >= " << *primeira;
    if (ultima)
        c << " and Op.CTA_CONTABIL <= " << *ultima;
    // Cancelled as the conversion reads it: "CA" trimmed, in any case.
    if (j.ckFatExcetoCancelado->isChecked())
        c << " and not (" << frame::NotaCancelada(QStringLiteral("Mov")) << ")";
    if (diaIni)
        c << " and Mov.DATA >= " << *diaIni;
    if (diaFim)
        c << " and Mov.DATA <= " << *diaFim;
}

Consulta MontarConsulta(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim, const QString& contaIni,
                        const QString& contaFim, int tipo)
{
    const bool saida = tipo == 0;
    Consulta c;
    // The import and the grid read these columns by name, so an alias changed here must change
    // there too. CANCELADA comes from the same condition as the filter for cancelled invoices, so
    // "S" turns up only while that filter is off. Both account types are fetched because the
    // import checks them before it posts.
    c << "select Op.COD_NATUREZA, Mov.DOCUMENTO, Mov.SERIE_DOC, Cta.PCCODIGO as CTACODIGO, Cta.PCDESCRICAO as "
         "CTADESCRICAO, Cta.PCORDENACAO as CTAORDEM, Mov.DATA, Mov.TOTAL_DOC, "
      << (saida ? "Cli.NOME" : "Forn.FNOME")
      << ", CP.PCCODIGO as CPCODIGO, CP.PCDESCRICAO as CPDESCRICAO, CP.PCORDENACAO as CPORDEM, Mov.OPERACAO_DOC, "
         "Cta.PCTIPO as CTATIPO, CP.PCTIPO as CPTIPO, "
         "Mov.LOCAL_DOC, Mov.COD_CLI, Mov.TOTAL_ICMS, Mov.ENTRADA_SAIDA, Mov.OBSERVACAO_NF, Mov.TOTAL_PRODUTOS, "
      << (saida ? "Cli.CONTA_CONTABIL" : "Forn.FCTACTB") << ", case when "
      << frame::NotaCancelada(QStringLiteral("Mov")) << " then 'S' else 'N' end as CANCELADA, " << kChaveDocumento
      << " as CHAVEFAT";
    DocumentosDoPeriodo(c, j, inicio, fim, contaIni, contaFim, tipo, Notas::Lancadas);
    return c;
}

// The denied documents the search would otherwise have taken, one line each.
ListaNaoLancados Denegadas(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim,
                           const QString& contaIni, const QString& contaFim, int tipo)
{
    Consulta c;
    // The distinct works on number and series alone, so denied invoices of two partners with the
    // same number and series make one line.
    c << "select distinct trim(Mov.DOCUMENTO), trim(Mov.SERIE_DOC)";
    DocumentosDoPeriodo(c, j, inicio, fim, contaIni, contaFim, tipo, Notas::Denegadas);
    c << " order by 1, 2";
    db::Statement s(ug::dmGlobal->Database1, c.sql, &ug::dmGlobal->IBTransaction1());
    s.setParams(c.params);
    s.execute();
    ListaNaoLancados lista;
    while (s.fetch()) {
        const QString numero = s.value(0).asString(), serie = s.value(1).asString();
        // The separator keeps the keys apart: without it number "12" with series "3" and number
        // "1" with series "23" would be the same key.
        lista.ForaDosRegistros(numero + u'|' + serie, numero, serie, frame::Situacao::Denegada);
    }
    return lista;
}

void Pesquisar(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim, const QString& contaIni,
               const QString& contaFim, int tipo)
{
    ui::WaitCursor ampulheta;
    // The former result is closed before the new bounds are read, so if building the query fails,
    // the documents of an older search are not left open for use.
    j.quPesquisa.close();
    const Consulta c = MontarConsulta(j, inicio, fim, contaIni, contaFim, tipo);
    AbrirPesquisa(j, c, QStringLiteral("SQL"),
                  [](const QString& falha) { return QStringLiteral("Período informado Inválido.\r") + falha; });
    const QString mascaraConta = ug::dmGlobal->sMascaraConta + QStringLiteral(";0;_");
    const QString codigo = QStringLiteral("0000000");
    // The name column depends on the movement because the query selects NOME for customers and
    // FNOME for suppliers. The field names in this list must be those MontarConsulta returns.
    MostrarColunas(j, *j.dbgdFatRegEnc,
                   {{QStringLiteral("COD_NATUREZA"), QStringLiteral("CFOP"), {}, {}},
                    {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), {}, {}},
                    {QStringLiteral("SERIE_DOC"), QStringLiteral("Série"), {}, {}},
                    {QStringLiteral("CTACODIGO"), QStringLiteral("Conta"), codigo, {}},
                    {QStringLiteral("CTADESCRICAO"), QStringLiteral("Descrição"), {}, {}},
                    {QStringLiteral("CTAORDEM"), QStringLiteral("Ordenação"), {}, mascaraConta},
                    {QStringLiteral("DATA"), QStringLiteral("Data"), {}, QStringLiteral("!99/99/99;1;_")},
                    {QStringLiteral("TOTAL_DOC"), QStringLiteral("Valor Contábil"), QStringLiteral("###,###,##0.00"), {}},
                    {tipo == 0 ? QStringLiteral("NOME") : QStringLiteral("FNOME"), QStringLiteral("Cliente/Fornecedor"),
                     {}, {}},
                    {QStringLiteral("CPCODIGO"), QStringLiteral("Contra Partida"), codigo, {}},
                    {QStringLiteral("CPDESCRICAO"), QStringLiteral("Descrição Contra Partida"), {}, {}},
                    {QStringLiteral("CPORDEM"), QStringLiteral("Ordenação"), {}, mascaraConta}});
}

// "Documento/Série: 123/1", then " Vencimentos: " and each instalment's due day and amount.
QString Historico(const QString& documento, const QString& serie, const QString& parceiro, bool saida)
{
    QString h = QStringLiteral("Documento/Série: ") + documento + u'/' + serie;
    db::Query& parcelas = ug::dmGlobal->quParcelas;
    // The instalments are loaded into a query shared through dmGlobal. The guard stands before the
    // load, so the query is closed on each way out: the early return, the normal end, or an
    // exception while loading or formatting.
    struct Fechar {
        db::Query& q;
        ~Fechar() { q.close(); }
    } fechar{parcelas};
    if (saida)
        ug::CarregaParcelasReceber(parceiro, documento, QString(), QString());
    else
        ug::CarregaParcelasPagar(parceiro, documento, serie);
    // Without instalments the text ends after the document and series, with no "Vencimentos"
    // heading.
    if (parcelas.isEmpty())
        return h;
    h += QStringLiteral(" Vencimentos: ");
    for (parcelas.first(); !parcelas.eof(); parcelas.next())
        h += QStringLiteral(" Data: ") +
             ptbr::formatDate(parcelas.fieldByName(QStringLiteral("VENCIMENTO")).asDate(), QStringLiteral("dd/mm/yyyy")) +
             QStringLiteral(" Valor: R$ ") +
             ptbr::formatNumber(parcelas.fieldByName(QStringLiteral("VALOR")).asCurrency(),
                                QStringLiteral("###,###,###,###,##0.00"));
    return h;
}

// The company's entries of a document's key, by their index: the key's index
// was made over entries that held none, and its statistics, kept until a restore,
// would send the engine through the company's every entry.
const QString kDoDocumento = QStringLiteral(
    "from ACBM19LC where LCFATURAMENTO = :k and PACODIGO = :e plan (ACBM19LC index (IX_ACBM19LC_FATURAMENTO))");

// What earlier runs posted for the document `chave` in the company: the
// periods locked for accounting its entries lie in (none: it may be replaced).
QStringList PeriodosDosAnteriores(int empresa, const QString& chave)
{
    // Reads only the dates of the earlier entries and asks which fall in locked periods. The
    // answer is returned rather than raised, so that the caller can leave out one document and go
    // on with the rest. With no earlier entries no date is added.
    db::Statement s(ug::dmGlobal->Database1, QStringLiteral("select LCDATALANCAMENTO ") + kDoDocumento,
                    &ug::dmGlobal->IBTransaction1());
    s.setParams({{QStringLiteral("e"), empresa}, {QStringLiteral("k"), chave}});
    s.execute();
    ug::BloqueioLancamentos anteriores;
    while (s.fetch())
        anteriores.Data(empresa, s.value(0).asDate());
    return anteriores.Periodos();
}

// Takes out, in the document's unit, what earlier runs posted for it in the
// company, with the entries' link rows.
class Substituicao {
public:
    void Excluir(int empresa, const QString& chave)
    {
        // The statement is a member, so one object serves the whole run and only its two
        // parameters change from document to document. When nothing was posted for the key, the
        // block's loop has no rows and deletes nothing.
        m_bloco.setParams({{QStringLiteral("e"), empresa}, {QStringLiteral("k"), chave}});
        m_bloco.execute();
    }

private:
    // The key parameter is varchar(20) because the parts of kChaveDocumento add up to 6 + 5 + 2 +
    // 5 + 2 = 20; widening a part means widening it here. The link rows are found by the entry's
    // LCSEQUENCIA and are deleted before the entry itself.
    db::Statement m_bloco{ug::dmGlobal->Database1,
                          QStringLiteral("execute block (e smallint = :e, k varchar(20) = :k) as "
                                         "declare variable s integer; begin for select LCSEQUENCIA ")
                              + kDoDocumento
                              + QStringLiteral(" into :s do begin "
                                               "delete from ACBM19LCRE where LCCODIGO = :s and PACODIGO = :e; "
                                               "delete from ACBM19LC where LCSEQUENCIA = :s; end end")};
};

}  // namespace

void PesquisarFatMovimento(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim, const QString& contaIni,
                           const QString& contaFim, int tipo)
{
    Pesquisar(j, inicio, fim, contaIni, contaFim, tipo);
}

void ImportarFatMovimento(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim, const QString& contaIni,
                          const QString& contaFim, const QString& lote, int tipo)
{
    // The start date and batch are checked before anything is searched. The search is then run
    // again, so what gets posted follows the bounds passed in and not whatever the grid was
    // showing.
    const int numeroLote = VerificarInicioELote(inicio, lote);
    Pesquisar(j, inicio, fim, contaIni, contaFim, tipo);
    ListaNaoLancados naoLancados = Denegadas(j, inicio, fim, contaIni, contaFim, tipo);
    const int empresa = ug::dmGlobal->iEmpresaAtiva;
    const bool saida = tipo == 0;
    db::Query& q = j.quPesquisa;
    // Cancelled invoices posted because the user unticked "Exceto Cancelados", named.
    QStringList canceladas;
    {
        ui::WaitCursor ampulheta;
        // Both walks move the cursor of the query shown in the grid, so its controls are disabled
        // until the block ends, which is before the closing messages appear.
        db::ControlsDisabled congelada(q);
        ug::BloqueioLancamentos bloqueio;
        bloqueio.Periodo(ug::dmGlobal->iEmpresaAtiva, DiaDigitado(inicio), DiaDigitado(fim));
        // Every document's accounts take entries before the first is posted: a
        // run stopped halfway would post the first ones again when rerun.
        // Each account that takes none, with the first document naming it.
        QMap<qint64, std::pair<QString, int>> sinteticas;
        // A document an earlier run posted in a month locked since is not posted
        // again: its earlier entries stay, and it is named.
        std::set<QString> travados;
        // This first walk posts nothing. It adds each document's date to the lock check, finds
        // those whose earlier entries are locked, and collects the accounts that take no entries.
        for (q.first(); !q.eof(); q.next()) {
            bloqueio.Data(ug::dmGlobal->iEmpresaAtiva, q.fieldByName(QStringLiteral("DATA")).asDate());
            const QString chave = q.fieldByName(QStringLiteral("CHAVEFAT")).asString();
            if (const QStringList periodos = PeriodosDosAnteriores(empresa, chave); !periodos.isEmpty()) {
                travados.insert(chave);
                naoLancados.Acrescentar(
                    QStringLiteral("Documento %1, série %2: lançamentos anteriores em período bloqueado (%3); não "
                                   "lançado novamente.")
                        .arg(q.fieldByName(QStringLiteral("DOCUMENTO")).asString().trimmed(),
                             q.fieldByName(QStringLiteral("SERIE_DOC")).asString().trimmed(),
                             periodos.join(QStringLiteral(", "))));
                // A document that will not be posted again skips the account check, so an unusable
                // account on it does not stop the others.
                continue;
            }
            qint64 contada = 0;  // a document naming one account on both sides counts once
            for (const auto& [colunaConta, colunaTipo] :
                 {std::pair{"CPCODIGO", "CPTIPO"}, std::pair{"CTACODIGO", "CTATIPO"}}) {
                const qint64 conta = q.fieldByName(QString::fromLatin1(colunaConta)).asInteger();
                if (q.fieldByName(QString::fromLatin1(colunaTipo)).asString() == u"A" || conta == contada)
                    continue;
                contada = conta;
                // The first look-up of an account creates its record with a count of 0, which is
                // how the first document naming it is recognised and kept as the example.
                auto& [primeiro, documentos] = sinteticas[conta];
                if (documentos++ == 0)
                    primeiro = QStringLiteral("documento %1, série %2")
                                   .arg(q.fieldByName(QStringLiteral("DOCUMENTO")).asString().trimmed(),
                                        q.fieldByName(QStringLiteral("SERIE_DOC")).asString().trimmed());
            }
        }
        // The checks wait until the walk is over, so every date has been added and the message
        // below can list all the accounts at once.
        bloqueio.Verificar();
        if (!sinteticas.isEmpty()) {
            QString texto = ug::ContaInvalida();
            // The map is ordered by key, so accounts appear in ascending order. An account named
            // by three documents shows the first of them and " e mais 2."; one named by a single
            // document ends in a full stop.
            for (auto c = sinteticas.cbegin(); c != sinteticas.cend(); ++c)
                texto += QStringLiteral("\rConta %1: %2").arg(c.key()).arg(c->first)
                         + (c->second > 1 ? QStringLiteral(" e mais %1.").arg(c->second - 1) : QStringLiteral("."));
            ug::MostraErro(texto);
        }
        // Locked documents are taken off the total, since the loop skips them before they reach
        // execucao: 10 found with 2 locked give 8.
        ExecucaoDocumentos execucao(q.recordCount() - int(travados.size()), QStringLiteral("Importando faturamento..."));
        Substituicao substituicao;
        for (q.first(); !q.eof(); q.next()) {
            // Cancelling leaves the function at once. Nothing here undoes the documents already
            // handled, and the log record, the closing lists and the success message are skipped.
            if (execucao.Cancelada())
                return;
            const QString chave = q.fieldByName(QStringLiteral("CHAVEFAT")).asString();
            if (travados.contains(chave))
                continue;
            const QString documento = q.fieldByName(QStringLiteral("DOCUMENTO")).asString().trimmed();
            ug::DadosLancamento p;
            p.lote = numeroLote;
            p.historico = Historico(documento, q.fieldByName(QStringLiteral("SERIE_DOC")).asString().trimmed(),
                                    q.fieldByName(QStringLiteral("COD_CLI")).asString().trimmed(), saida);
            p.data = q.fieldByName(QStringLiteral("DATA")).asDate();
            p.documento = documento;
            p.empresa = ug::dmGlobal->iEmpresaAtiva;
            p.centroCusto = -1;
            p.movimentoTipo = saida ? QStringLiteral("CR") : QStringLiteral("CP");
            p.faturamento = chave;
            // The copy is made once the shared fields are set and before the account, type and
            // amount are, so both rows carry the same batch, history, date, document, company and
            // key. A shared field set further down would reach only one of them.
            ug::DadosLancamento c = p;
            const Currency total = q.fieldByName(QStringLiteral("TOTAL_DOC")).asCurrency();
            // For an exit of 100 the operation's account is credited 100 and the partner's debited
            // 100; for an entry the sides change over. Both rows take the same total, so each pair
            // balances.
            p.conta = int(q.fieldByName(QStringLiteral("CPCODIGO")).asInteger());
            p.tipo = QStringLiteral("P");
            (saida ? p.credito : p.debito) = total;
            c.conta = int(q.fieldByName(QStringLiteral("CTACODIGO")).asInteger());
            c.tipo = QStringLiteral("C");
            (saida ? c.debito : c.credito) = total;
            // Both rows or neither, in place of what earlier runs posted for the document.
            execucao.Documento([&] {
                // The deletion has to come first: the new rows carry the same key, and deleting
                // after the inserts would remove them as well.
                substituicao.Excluir(empresa, chave);
                ug::InserirCtbLancamento(p);
                ug::InserirCtbLancamento(c);
            });
            // The invoice is named only once its entries have gone through, so the list holds none
            // that failed. The test on the text keeps an identical line from appearing twice.
            if (q.fieldByName(QStringLiteral("CANCELADA")).asString() == u"S") {
                const QString linha =
                    QStringLiteral("Documento %1, série %2: cancelada, lançada porque 'Exceto Cancelados' está "
                                   "desmarcado.")
                        .arg(documento, q.fieldByName(QStringLiteral("SERIE_DOC")).asString().trimmed());
                if (!canceladas.contains(linha))
                    canceladas << linha;
            }
        }
    }
    ug::GravaLog(ug::dmGlobal->IbUserName, QStringLiteral("Importou Movimento/Faturamento para contabilidade"),
                 QStringLiteral("Data: ") + inicio + QStringLiteral(" até ") + fim + QStringLiteral(" Saida0Entrada1:") +
                     QString::number(tipo),
                 QStringLiteral("ACBM19LC"));
    // commitRetaining commits the work but keeps the transaction's context, so the query behind
    // the grid can stay open.
    ug::dmGlobal->IBTransaction1().commitRetaining();
    QStringList lista;
    // Each section appears only when it has lines, with their count in its heading. With neither
    // section the extended notice is not shown, and only the success message follows.
    if (!naoLancados.Vazia()) {
        const QStringList linhas = naoLancados.Linhas({});
        lista << QStringLiteral("Documentos do faturamento não importados (%1):\n").arg(linhas.size()) +
                     linhas.join(u'\n');
    }
    if (!canceladas.isEmpty()) {
        canceladas.sort();  // by number, as the denied ones
        lista << QStringLiteral("Documentos cancelados do faturamento lançados (%1):\n").arg(canceladas.size()) +
                     canceladas.join(u'\n');
    }
    if (!lista.isEmpty())
        ug::MostraAvisoExtenso(QStringLiteral("Documentos do faturamento"), lista.join(QStringLiteral("\n\n")), false);
    ug::MostraAviso(QStringLiteral("Operação efetuada com sucesso!"), false);
}

}  // namespace ctb::monthly_routines
