/*
 * Turns account pairs and title data into rows of ACBM19LC: a ug::DadosLancamento is filled,
 * handed to ug::InserirCtbLancamento, and the sequence that comes back links the row to its group
 * and its counterpart. Those links are written by later updates because a sequence exists only
 * once its row does, so the order of insert, group and update matters. VerificaLctoCPCR is the
 * reading side, looking for a row that matches a title. The TfmCtbRotinaMensal members at the end
 * pass their arguments on to the free functions of the same names.
 */
#include "uCtbRotinaMensalLancamento.h"

#include "Transaction.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uLancamento.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uValores.h"
#include "uCtbRotinaMensal.h"

namespace ctb::monthly_routines {

// The base function takes the company first and this one the account first. Both are ints, so
// swapped arguments would compile and look up the wrong account.
bool ContaNoPlano(int conta, int empresa) { return ug::ContaNoPlano(empresa, conta); }

namespace {

const QString kMarcaPar = QStringLiteral("[TfmCtbRotinaMensal.LancamentoContabil]");

// One column of one entry of the company, bound, committing nothing.
void GravarNoLancamento(const QString& coluna, int valor, int empresa, int sequencia)
{
    // The row is found by company and sequence together, so both must be the ones used for its
    // insert.
    ug::UpdateCampoValor(QStringLiteral("ACBM19LC"), coluna, valor,
                         QStringLiteral("where PACODIGO = :e and LCSEQUENCIA = :s"),
                         {{QStringLiteral("e"), empresa}, {QStringLiteral("s"), sequencia}});
}

// Fills one side of a pair; only that side's amount is set and the other keeps its default.
// `debito` picks the account and history, while `primeiro` separately marks the row "P" or "C", so
// a credit row can be the "P" row. With debit account 10 and credit account 20, the debit side
// gets conta 10 and contraPartida 20, the credit side 20 and 10.
ug::DadosLancamento LadoDoPar(const DadosPar& p, bool debito, Currency valor, bool primeiro)
{
    ug::DadosLancamento d;
    d.conta = debito ? p.contaDebito : p.contaCredito;
    d.lote = p.lote;
    d.historico = debito ? p.historicoDebito : p.historicoCredito;
    (debito ? d.debito : d.credito) = valor;
    d.data = p.data;
    d.documento = p.documento;
    d.contraPartida = debito ? p.contaCredito : p.contaDebito;
    d.empresa = p.empresa;
    d.historicoCodigo = 0;
    d.centroCusto = -1;
    d.vinculoNumero = p.vinculoNumero;
    d.vinculoTexto = p.vinculoTexto;
    d.tipo = primeiro ? QStringLiteral("P") : QStringLiteral("C");
    d.movimentoTipo = p.origem;
    return d;
}

}  // namespace

// The entry's own sequence is passed twice, as the new member and as the entry it is correlated
// with. The three writes open no unit of work of their own and rely on the caller's transaction to
// stand or fall together.
int LancamentoComGrupoProprio(const ug::DadosLancamento& d)
{
    const int sequencia = ug::InserirCtbLancamento(d);
    const int grupo = ug::CtbInserirRegistroCorrelacionado(d.empresa, sequencia, sequencia);
    GravarNoLancamento(QStringLiteral("LCRECODIGO"), grupo, d.empresa, sequencia);
    return sequencia;
}

// The checks run before the unit of work opens, so a refused pair touches no table. The "P" row
// must go in first because the "C" row stores its sequence as the counterpart.
SequenciasPar LancamentoContabil(const DadosPar& p)
{
    ug::Log(kMarcaPar, QStringLiteral("***INICIO"));
    // The early exits leave through here, so the trace's start mark gets its end mark and the
    // caller gets the pair of zeros.
    auto nada = [](const QString& motivo) {
        ug::Log(kMarcaPar, motivo);
        ug::Log(kMarcaPar, QStringLiteral("***FIM"));
        return SequenciasPar{};
    };
    // The value both rows carry, cut to cents: less than a cent is a pair of nothing.
    const Currency valor = ug::Trunc2Casas(p.valor);
    // 10.019 goes on as 10.01 on both rows, while 0.009 is cut to 0.00 and stops here. A negative
    // value is not zero and is posted.
    if (valor.isZero())
        return nada(QStringLiteral("Não vai fazer lançamento, pois o valor é 0"));
    if (p.validar && !ContaNoPlano(p.contaDebito, p.empresa))
        return nada(QStringLiteral("Não vai fazer lançamento, pois não encontrou o cadastro da conta de débito"));
    if (p.validar && !ContaNoPlano(p.contaCredito, p.empresa))
        return nada(QStringLiteral("Não vai fazer lançamento, pois não encontrou o cadastro da conta de Crédito"));

    // Both rows or neither: a failure on the credit row undoes the debit row and its group.
    db::UnitOfWork par(ug::dmGlobal->IBTransaction1());
    const bool debitoPrimeiro = !p.creditoPrimeiro;
    ug::DadosLancamento lado1 = LadoDoPar(p, debitoPrimeiro, valor, true);
    const int primeiro = ug::InserirCtbLancamento(lado1);
    // With `grupoDe` above 0 the first row joins that entry's group, otherwise it is correlated
    // with itself: row 501 passes (501, 501), or (501, 480) when grupoDe is 480.
    const int grupo =
        ug::CtbInserirRegistroCorrelacionado(p.empresa, primeiro, p.grupoDe > 0 ? p.grupoDe : primeiro);
    GravarNoLancamento(QStringLiteral("LCRECODIGO"), grupo, p.empresa, primeiro);

    ug::DadosLancamento lado2 = LadoDoPar(p, !debitoPrimeiro, valor, false);
    lado2.contraPartidaSequencia = primeiro;
    const int segundo = ug::InserirCtbLancamento(lado2);
    // The second row is tied to the first row's sequence even when `grupoDe` was given, and then
    // stores the group number obtained for the first row.
    ug::CtbInserirRegistroCorrelacionado(p.empresa, segundo, primeiro);
    GravarNoLancamento(QStringLiteral("LCRECODIGO"), grupo, p.empresa, segundo);
    if (!ug::dmGlobal->ContraPartidaSoNoCredito())
        GravarNoLancamento(QStringLiteral("LCCONTRAPARTIDASEQ"), segundo, p.empresa, primeiro);
    SequenciasPar s;
    // Turns insertion order back into sides: with `creditoPrimeiro`, rows 501 and 502 come back as
    // credito 501 and debito 502.
    s.debito = debitoPrimeiro ? primeiro : segundo;
    s.credito = debitoPrimeiro ? segundo : primeiro;
    par.commit();
    ug::Log(kMarcaPar, QStringLiteral("***FIM"));
    return s;
}

// The kind is compared exactly, so a lower-case "p" is refused like any unknown kind, before the
// insert is reached.
int InserirCtbLancamentoCPCR(const DadosTitulo& t)
{
    const bool pagar = t.tipo == u"P";
    if (!pagar && t.tipo != u"R")
        ug::MostraErro(QStringLiteral("Erro: Identificador da Rotina não definido!"));
    ug::DadosLancamento d;
    d.conta = t.conta;
    d.lote = t.lote;
    d.historico = t.historico;
    d.debito = t.debito;
    d.credito = t.credito;
    d.data = t.data;
    d.documento = t.documento;
    d.fimDeMes = t.fimDeMes;
    d.contraPartida = t.contraPartida;
    d.contraPartidaSequencia = t.contraPartidaSequencia;
    d.empresa = t.empresa;
    d.historicoCodigo = t.historicoCodigo;
    d.centroCusto = t.centroCusto;
    // The title key travels in the free text slots: branch in 16, issuer in 17, and the title
    // sequence in 18 for a payable or 19 for a receivable, leaving the other one empty.
    d.texto16 = t.local;
    d.texto17 = t.emitente;
    (pagar ? d.texto18 : d.texto19) = t.sequenciaTitulo;
    return ug::InserirCtbLancamento(d);
}

// The credit is tested first and only one amount is compared: credit 50 with debit 30 searches
// LCVALORCREDITO = 50 and ignores the debit.
int VerificaLctoCPCR(const QString& emitente, const QString& documento, const QString& local,
                     const QString& sequenciaTitulo, const QString& tipo, const QString& historico, Currency credito,
                     Currency debito)
{
    QString condicao;
    db::Params params;
    if (credito > Currency()) {
        condicao += QStringLiteral(" and LCVALORCREDITO = :valor");
        params.emplace_back(QStringLiteral("valor"), credito);
    } else if (debito > Currency()) {
        condicao += QStringLiteral(" and LCVALORDEBITO = :valor");
        params.emplace_back(QStringLiteral("valor"), debito);
    }
    // The entry routine stores an empty title column as null.
    if (tipo == u"P")
        condicao += QStringLiteral(" and coalesce(PGSEQUENCIA, '') = :titulo");
    else if (tipo == u"R")
        condicao += QStringLiteral(" and coalesce(CRSEQUENCIA, '') = :titulo");
    // A positive value or a known kind is enough to go on; the search is given up only when both
    // are absent.
    if (condicao.isEmpty())
        return 0;
    if (tipo == u"P" || tipo == u"R")
        params.emplace_back(QStringLiteral("titulo"), sequenciaTitulo);
    params.emplace_back(QStringLiteral("emitente"), emitente);
    params.emplace_back(QStringLiteral("documento"), documento.left(8));  // as the entry routine stores it
    params.emplace_back(QStringLiteral("local"), local);
    params.emplace_back(QStringLiteral("historico"), historico.left(400));
    return int(ug::CarregaNumeroInteiro(
        QStringLiteral("first 1 LCSEQUENCIA"), QStringLiteral("ACBM19LC"),
        QStringLiteral("where coalesce(LCEMITENTE, '') = :emitente and LCDOCUMENTO = :documento "
                       "and coalesce(LCLOCAL, '') = :local and LCHISTORICO = :historico")
            + condicao,
        params));
}

SequenciasPar TfmCtbRotinaMensal::LancamentoContabil(int contaDebito, int contaCredito, int lote, int empresa,
                                                     const QString& historicoDebito, const QString& historicoCredito,
                                                     const QString& documento, const QDate& data, Currency valor,
                                                     int vinculoNumero, const QString& vinculoTexto, bool validar,
                                                     const QString& origem)
{
    // The braces fill DadosPar by position, so the order of its fields is part of this call.
    // creditoPrimeiro and grupoDe are left out and keep their defaults: debit row first, a group
    // of its own.
    return monthly_routines::LancamentoContabil({contaDebito, contaCredito, lote, empresa, historicoDebito,
                                                 historicoCredito, documento, data, valor, vinculoNumero, vinculoTexto,
                                                 validar, origem});
}

int TfmCtbRotinaMensal::InserirCtbLancamentoCPCR(int conta, int lote, const QString& historico, Currency debito,
                                                 Currency credito, const QDate& data, const QString& documento,
                                                 const QString& local, const QString& emitente,
                                                 const QString& sequenciaTitulo, const QString& tipo, bool fimDeMes,
                                                 int contraPartida, int contraPartidaSequencia, int empresa,
                                                 int historicoCodigo, int centroCusto)
{
    // Filled by position too: reordering two neighbouring fields of the same type in DadosTitulo
    // would swap their values here without a compile error.
    return monthly_routines::InserirCtbLancamentoCPCR({conta, lote, historico, debito, credito, data, documento, local,
                                                       emitente, sequenciaTitulo, tipo, fimDeMes, contraPartida,
                                                       contraPartidaSequencia, empresa, historicoCodigo, centroCusto});
}

int TfmCtbRotinaMensal::VerificaLctoCPCR(const QString& emitente, const QString& documento, const QString& local,
                                         const QString& sequenciaTitulo, const QString& tipo,
                                         const QString& historico, Currency credito, Currency debito)
{
    return monthly_routines::VerificaLctoCPCR(emitente, documento, local, sequenciaTitulo, tipo, historico, credito,
                                              debito);
}

}  // namespace ctb::monthly_routines
