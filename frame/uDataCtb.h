#pragma once
// TdmCtb: the module's data module. It holds the datasets that several windows and
// routines share, each on the base module's connection and shared transaction,
// with the rules that guard their rows, and the private state those rules keep
// between events.

#include "ClientDataSet.h"
#include "Currency.h"
#include "DataSource.h"
#include "Query.h"

#include <QDate>
#include <functional>
#include <vector>

namespace ctb::frame {

// The chart's statement up to its where ("... from ACBC15PC pc "): every load of
// the accounts computes the LALUR type PCTIPOLALUR from the classification's first digit.
QString SelectPlanoContas();

// The mirror each journal row reads with it (the other leg the row names, on its
// contra account), which the mirror's rewrite compares with what is stored: the
// columns the rewrite writes, read as "ESPELHO_" + column; those columns for a
// select and their join, over the entry aliased `lanc`.
const QStringList& ColunasDoEspelho();
QString ColunasLidasDoEspelho();
QString JuncaoDoEspelho();

class TdmCtb {
public:
    TdmCtb();
    ~TdmCtb();
    TdmCtb(const TdmCtb&) = delete;
    TdmCtb& operator=(const TdmCtb&) = delete;

    db::Query quCtbHistorico, quCtbContas, quCtbLanc, quCtbLancVar, quCtbCtaDesc, quCtbLancRel, quLFImposto,
        quLFFaixasEPP, quLFLancDCTF;
    db::DataSource dsCtbHistorico;
    // The chart's links, income-statement accounts, LALUR entries, balances and forecasts.
    db::Query quCtbCtaCC, quCtbPesqDRE, quCtbLalur, quCtbSaldo, quCtbPrevisao;
    // The accounts of the LALUR book's chart: the rules of quCtbContas over a
    // statement of its own, so the book and the chart window each keep their rows.
    db::Query quCtbContasLalur;
    // The balances of a month summed over several companies: the fields of
    // quCtbSaldo, read only (no update object), since no row is one company's.
    db::Query quCtbSaldoConsolidado;
    db::DataSource dsCtbPesqDRE;
    // Fiscal registers: CFOP, ISSQN lines, GNRE revenues and documents, GNRE revenue
    // per classification (rules in uDataLFOperacao.cpp, uDataLFMovISS.cpp, uDataLFGNRE.cpp).
    db::Query quLFOperacao, quLFMovISS, quLFReceitaGNRE, QuGNREMov, quClasRecGNRE;
    // quLFMovISS on the line of that code, a typed line saved first.
    void CarregaCtbISS(int codigo);
    // quClasRecGNRE anew: every row, or those of one classification code.
    void AbreClasRecGNRE(const QString& classificacao);
    // Other rows of quClasRecGNRE with the current row's classification, state and agreement.
    int validaCFPorEstado();
    // Tax assessments and EPP guides (uDataLFApuracao.cpp, uDataLFGuiaEPP.cpp).
    db::Query quLFApuracaoImp, quLFLancApuracaoImp, quSitApuracaoImp, quTipoImposto, quLFGuiaEPP;
    // Loads one assessment into the header and line datasets and, unless the code
    // is "0", shows its totals; a failure is shown and the routine returns.
    void CarregaApuracaoImpostos(const QString& Codigo);
    // The loaded assessment's totals into the assessment window's status bar.
    void AtualizaStInformacoes();
    // Taxes withheld on one payable or receivable (uDataLFRetencao.cpp), and the
    // loader's tag that new rows read: 1 a receivable, 2 a payable.
    db::Query quLFRet;
    int quLFRetTag = 0;
    void CarregaLFRetencao(const QString& Documento, const QString& Emitente, const QString& Sequencia,
                           const QString& Local, const QString& Tipo);
    // Book terms and the DLPA: facts, statements and their items (uDataCtbTermos.cpp,
    // uDataCtbDLPA.cpp). The loaders reopen a dataset on one key.
    db::Query quCtbTermo, quCtbDLPAFatContab, quCtbDLPADemonstracoes, quCtbDLPADemoIte;
    void CarregaCtbDLPFATContab(int sequencia);
    void CarregaCtbDLPDemonstracao(int sequencia);
    // The groups of the book document being converted item by item: SEQ, CST_ICMS,
    // CFOP, ALIQ_ICMS. Open from creation; the conversion empties it per document.
    db::ClientDataSet cdsLFApuracao;
    // The Domínio file being imported (uDataCtbDominio.cpp): one memory table per
    // record (header 01, batch 02, entry line 03, cost-centre share 05), ID from 1
    // in file order and the parent's ID in FKID01, FKID02, FKID03. Moving in one
    // shows the rows of the next that belong to it; the entry lines of a batch by
    // CONTA_DEBITO descending, so the debit lines come first.
    db::ClientDataSet mtDominioReg01{QStringLiteral("mtDominioReg01")}, mtDominioReg02{QStringLiteral("mtDominioReg02")},
        mtDominioReg03{QStringLiteral("mtDominioReg03")}, mtDominioReg05{QStringLiteral("mtDominioReg05")};
    db::DataSource dsDominioReg01{&mtDominioReg01}, dsDominioReg02{&mtDominioReg02}, dsDominioReg03{&mtDominioReg03},
        dsDominioReg05{&mtDominioReg05};
    // The header table's tag, the ready mark: 1 after a read that mapped every
    // account and cost centre; only then may the file be posted.
    int mtDominioReg01Tag = 0;
    // Shows the rows below `mestre` (one of the four) that belong to its current row.
    void MoverDominio(db::DataSet& mestre);

    // Private state, kept between events for as long as the data module lives.
    QDate UltimaDataLancamento;
    int UltimoLoteLancamento = 0;
    int UltimaContaLancamento = 0;
    int UltimaContraPartidaLancamento = 0;
    int ContaRepetida = 0;
    int ContraPartidaRepetida = 0;
    struct {
        QString conta, sequencia, empresa;
    } ContraPartidaExcluida;
    QString UltimoPeriodoPrevisao;

    // Shared routines.
    QString RetornaLFHistoricoContabil(const QString& codigo, const QString& operacao, const QString& emitente,
                                       const QString& documento);
    void CarregaVariacaoLancamento(int sequencia, int contaDescarga, const QString& moeda);
    void CarregaContasDescarga(int conta);
    void CarregaCtbHistorico(int codigo);
    void CarregaCtbConta(int codigoConta, int empresa);

    // Every dataset of the data module, for the export that hands them out by name.
    db::Query* queryByName(const QString& name);

private:
    // Every dataset above, in one list: the trace and the lookup by name read it.
    std::vector<db::Query*> datasets();
    void defineLanc();
    void defineLancRules();
    // The mirrored contra-entry of the row being posted: inserted, or updated when
    // the user says so, only while it is stored as the window read it with the
    // row (its columns under "ESPELHO_"); returns the sequence to store in
    // LCCONTRAPARTIDASEQ.
    int VerificaLancamentoContraPartida();
    // Deletes one mirror; false when it failed (the failure is shown).
    bool ExcluirLancamentoContraPartida(const QString& conta, const QString& sequencia, const QString& empresa);
    // What the rules keep across one post of an entry.
    struct {
        db::Value sequencia, tipo, contraPartida;
    } m_antesDoPost;
    // The sequence of the entry being deleted.
    db::Value m_excluida;
    void defineHistorico();
    void defineDCTF();
    void defineImposto();
    void defineFaixasEPP();
    // The chart-of-accounts datasets, balances and forecasts, with their rules.
    void defineContas();
    void defineLFOperacao();
    void defineLFMovISS();
    void defineGNRE();
    void defineApuracao();
    void defineGuiaEPP();
    void defineLFRet();
    void defineTermo();
    void defineDLPA();
    void defineDominio();
};

// "D" for a positive balance, "C" for a negative one, " " for zero, after
// truncation to two places.
QString RetornaIDSaldo(ctb::Currency saldo);
// 2 x level + 1 blanks; nothing below level 0.
QString RetornaIdentacaoConta(int nivel);

// The company's stored balances in its own currency brought up to date up to
// `ate`'s month, as every statement reads them, before the chart's balances tab
// shows them: the reports, a floor above, install the rebuild when the module
// loads; without one installed this raises std::logic_error.
void TrazerSaldosEmDia(int empresa, const QDate& ate);
void InstalarSaldosEmDia(std::function<void(int empresa, const QDate& ate)> rotina);

// The labels of a DCTF code field ("06 - PIS/PASEP", ...), as its pick lists offer them.
QStringList TabelaCodigosDCTF(const QString& field);

// The one instance, while it exists.
extern TdmCtb* dmCtb;
// Creates dmCtb when it is empty; otherwise nothing. Without the base's data
// module (ug::dmGlobal) it raises std::logic_error.
void CriarDataCtb();
// Frees dmCtb, when there is one, and empties it; frees nothing else.
void DestruirDataCtb();
// Stores dmCtb's standard-history dataset into `query` when `nome` is exactly
// "quCtbHistorico" and the data module exists; leaves it as it was otherwise.
void RetornaCtbQuery(const QString& nome, db::DataSet*& query);

}  // namespace ctb::frame
