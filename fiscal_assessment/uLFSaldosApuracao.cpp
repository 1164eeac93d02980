/*
 * Prints the balance section that closes an ICMS or IPI register and, when asked, stores the
 * month's balance. Data flows one way: group amounts become credit and debit totals, these give
 * the month's balance, and the previous period's stored balance turns that into the accumulated
 * one. That result is what Gravacao compares with the stored row and inserts, fills in or
 * corrects. Saida sends the lines to the report and copies many of them to datasets of the report
 * module, which are emptied at the start of each run.
 */
#include "uLFSaldosApuracao.h"

#include "DbError.h"
#include "Messages.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "uLFLinhasApuracao.h"
#include "uLFRelatoriosTexto.h"
#include "uLFSaldosComum.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uSaldosTransportar.h"
#include "uTextos.h"
#include "udmRelCTB.h"

namespace ctb::fiscal_assessment {

namespace {

const QString Marca = QStringLiteral("[TfmLFRelatorios64.ImprimirSaldosRelApuracao]");
const QString& Formato = FormatoSaldos;

void log(const QString& texto) { ug::Log(Marca, texto, QString()); }
// Numbers in the trace as the general format writes them.
QString geral(Currency c) { return ptbr::formatNumber(c, QStringLiteral("0.####")); }

QString branco() { return LinhaBranca(); }
QString titulo(const QString& t) { return TituloSaldos(t); }
QString linhaValor(const QString& rotulo, Currency valor)
{
    return ug::RetornaCampoTamanho(rotulo, 65) + fiscal_reports::TextoValor(valor, Formato, 21);
}

// The report lines, and a dataset of the module that takes the line too.
class Saida {
public:
    explicit Saida(db::DataSet& linhas) : m_linhas(linhas) {}
    // The report gets every line; `tambem` gets a copy only of those that belong in a dataset.
    // Blank lines and most rules are passed without it.
    void operator()(const QString& linha, db::DataSet* tambem = nullptr, Junto junto = Junto::Nao)
    {
        fiscal_reports::AdicionarLinha(m_linhas, linha, junto);
        if (tambem)
            ug::AdicionaRegistroClientDataSet(*tambem, linha, 0);
    }
    // A heading's line, held on its page with the line after it.
    void junto(const QString& linha, db::DataSet* tambem = nullptr) { (*this)(linha, tambem, Junto::ComSeguinte); }

private:
    // Held by reference, so the caller's dataset must outlive this object.
    db::DataSet& m_linhas;
};

// The store of one run: insert, fill, nothing, or the question and then the
// correction or the difference lines, which it returns.
class Gravacao {
public:
    // The section and the store are kept by reference and must outlive the object; the period, the
    // branch and the values are copies. The branch is taken from the context as typed, so the
    // caller checks beforehand that it is not blank.
    Gravacao(const SecaoSaldos& secao, SaldosTransportar& saldos, Imposto imposto, const QString& periodo,
             const ValoresImposto& valores)
        : m_secao(secao), m_saldos(saldos), m_imposto(imposto), m_palavra(NomeImposto(imposto)),
          m_periodo(periodo), m_filial(secao.contexto.filial), m_valores(valores)
    {
    }

    // The whole attempt is handed over, not just the write. umaVez keeps nothing between calls and
    // reads the row count, the clock and the latest row itself, so a repeated attempt decides
    // afresh on what is stored by then.
    QStringList executar()
    {
        return RepetindoNaChave([this] { return umaVez(); });
    }

private:
    QString nota(const QString& evento, const QDateTime& agora) const
    {
        return QStringLiteral("[%1:%2 - Saldos de %3]").arg(evento, CarimboSaldos(agora), m_palavra);
    }

    // Returns lines only when stored and computed values differ and the user declines the
    // correction. An empty list covers all the other outcomes: inserted, filled in, already equal
    // or corrected.
    QStringList umaVez()
    {
        const int linhas = m_saldos.Linhas(m_periodo, m_filial);
        // Read once per attempt, so the moment stored and the one written in the note agree.
        const QDateTime agora = m_secao.relogio();
        // The row is fetched only when the count is above zero; no row by either test leads to the
        // insert.
        const std::optional<LinhaSaldos> linha = linhas > 0 ? m_saldos.UltimaLinha(m_periodo, m_filial) : std::nullopt;
        if (!linha) {
            log(QStringLiteral("Vai inserir registro do saldo"));
            m_saldos.Inserir(m_periodo, m_filial, m_imposto, m_valores, agora, nota(QStringLiteral("Inc"), agora));
            return {};
        }
        log(QStringLiteral("Vai atualizar registro do saldo"));
        const ValoresImposto g = linha->valores(m_imposto);
        // A row holds values per tax, so it can exist while this tax's three are still zero.
        // Nothing would be overwritten then, so it is filled in without a question, and the note
        // is appended to the existing remarks instead of replacing them.
        if (g.debito.isZero() && g.credito.isZero() && g.saldo.isZero()) {
            m_saldos.Preencher(m_periodo, m_filial, m_imposto, m_valores,
                               linha->obs() + QStringLiteral("; ") + nota(QStringLiteral("Alt"), agora));
            return {};
        }
        // Running the report again with unchanged figures writes nothing and asks nothing.
        if (MesmosValoresGravados(g, m_valores))
            return {};
        const DiferencaSaldos dif = TextosDiferenca(m_palavra, g, m_valores);
        // Any answer but "Sim" leaves the stored row as it is, and the differences go back to be
        // printed.
        if (ug::MostraPergunta(dif.pergunta, {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não") != QStringLiteral("Sim"))
            return dif.linhas;
        const QString motivo = MotivoCorrecao(m_palavra);
        // Read again because the user may have taken a while to answer and the latest row may have
        // changed meanwhile. If none is found now, the row read before the question is used.
        const std::optional<LinhaSaldos> atual = m_saldos.UltimaLinha(m_periodo, m_filial);
        m_saldos.Corrigir(m_periodo, m_filial, m_imposto, m_valores, atual ? *atual : *linha, agora,
                          nota(QStringLiteral("Inc. Correção"), agora) +
                              QStringLiteral("; [Motivo Correção: %1]").arg(motivo));
        return {};
    }

    const SecaoSaldos& m_secao;
    SaldosTransportar& m_saldos;
    Imposto m_imposto;
    QString m_palavra, m_periodo, m_filial;
    ValoresImposto m_valores;
};

// The opening blank line and rule go to the report only; from the title on, each line is also
// copied to `transp`. With no months to list, the heading still prints.
void listarSaldos(Saida& saida, db::DataSet& transp, SaldosTransportar& saldos, const QDate& ultimo,
                  const std::optional<QString>& filial, Imposto imposto)
{
    saida(branco());
    saida.junto(Regua());
    saida.junto(titulo(TituloSaldosMeses), &transp);
    saida.junto(Regua(), &transp);
    saida.junto(CabecalhoSaldosMeses(), &transp);
    saida.junto(Regua(), &transp);
    for (const SaldoMes& m : saldos.SaldosAte(ultimo, filial, imposto))
        saida(LinhaSaldoMes(m), &transp);
}

}  // namespace

// The order matters: the accumulated balance must be known before anything is stored, and storing
// comes before the differences can be printed. Exceptions are not caught here and reach the
// caller, with the lines added so far already in the report.
void ImprimirSaldosRelApuracao(const SecaoSaldos& secao, Currency dEntradas1000ImpCreditado,
                               Currency dEntradas2000ImpCreditado, Currency dEntradas3000ImpCreditado,
                               Currency dSaidas5000ImpCreditado, Currency dSaidas6000ImpCreditado,
                               Currency dSaidas7000ImpCreditado, Currency dTotCreditos, Currency dTotDebitos,
                               const std::optional<QStringList>& lstCreditos,
                               const std::optional<QStringList>& lstDebitos, const QString& sTipo, int iAno, int iMes)
{
    const fiscal_reports::ContextoRelatorio& ctx = secao.contexto;
    log(QStringLiteral("***INICIO"));
    frame::TdmRelCTB& dm = ModuloRelatoriosSaldos();
    // All six are emptied up front, since the balance list and the difference datasets are filled
    // only on some paths and would otherwise keep lines of an earlier run.
    for (db::ClientDataSet* c : {&dm.cdsLFApurIpiIcmsMensCred, &dm.cdsLFApurIpiIcmsMensDeb,
                                 &dm.cdsLFApurIpiIcmsMensApur, &dm.cdsLFApurIpiIcmsSaldosTransp,
                                 &dm.cdsLFApurIcmsMensDIF, &dm.cdsLFApurIpiMensDIF})
        c->emptyDataSet();
    Saida saida(secao.linhas);
    // Governs only whether the other lines are listed. Their totals enter the sums below whatever
    // the option says, so the caller must pass zeros when they should not count.
    const bool outras = ctx.opcao(0);

    const Currency entradas = dEntradas1000ImpCreditado + dEntradas2000ImpCreditado + dEntradas3000ImpCreditado;
    const Currency saidas = dSaidas5000ImpCreditado + dSaidas6000ImpCreditado + dSaidas7000ImpCreditado;
    const Currency totalCreditos = entradas + dTotCreditos;
    // `dTotDebitos` is expected with a negative sign, so subtracting it raises the debits: exits
    // of 1000 and -50 give 1050.
    const Currency totalDebitos = saidas - dTotDebitos;

    // The credit block and the debit block: heading, the amount, the other lines
    // when asked for, the total.
    auto bloco = [&](const QString& cabecalho, const QString& rotulo, Currency valor,
                     const std::optional<QStringList>& outrasLinhas, const QString& rotuloTotal, Currency total,
                     db::DataSet& ds) {
        // Only the amount, the other lines and the total are copied to `ds`; the blank lines and
        // the heading stay in the report.
        saida(branco());
        saida.junto(Regua());
        saida.junto(titulo(cabecalho));
        saida.junto(Regua());
        saida(linhaValor(rotulo, valor), &ds);
        if (outras && outrasLinhas)
            for (const QString& l : *outrasLinhas)
                saida(l, &ds);
        saida(branco());
        saida(linhaValor(rotuloTotal, total), &ds);
    };
    bloco(QStringLiteral("Créditos do Imposto"), QStringLiteral("Créditos  Por   Entradas:"), entradas, lstCreditos,
          QStringLiteral("Total dos Créditos  Por   Entradas:"), totalCreditos, dm.cdsLFApurIpiIcmsMensCred);
    bloco(QStringLiteral("Débitos do Imposto"), QStringLiteral("Débitos  Por   Saídas:"), saidas, lstDebitos,
          QStringLiteral("Total dos Débitos  Por   Saídas:"), totalDebitos, dm.cdsLFApurIpiIcmsMensDeb);

    log(QStringLiteral("Entrada 1xxx:") + geral(dEntradas1000ImpCreditado));
    log(QStringLiteral("Entrada 2xxx:") + geral(dEntradas2000ImpCreditado));
    log(QStringLiteral("Entrada 3xxx:") + geral(dEntradas3000ImpCreditado));
    log(QStringLiteral("Total Crédito:") + geral(dTotCreditos));
    log(QStringLiteral("Saída 5xxx:") + geral(dSaidas5000ImpCreditado));
    log(QStringLiteral("Saída 6xxx:") + geral(dSaidas6000ImpCreditado));
    log(QStringLiteral("Saída 7xxx:") + geral(dSaidas7000ImpCreditado));
    log(QStringLiteral("Total Débito:") + geral(dTotDebitos));
    log(QStringLiteral("dSaldoImp := (dEntradas1000ImpCreditado + dEntradas2000ImpCreditado + "
                       "dEntradas3000ImpCreditado + dTotCreditos) - (dSaidas5000ImpCreditado + "
                       "dSaidas6000ImpCreditado + dSaidas7000ImpCreditado + (dTotDebitos * (-1)))"));
    // Credits of 1200 against debits of 1500 give -300: the credit balance is zero and the debit
    // balance keeps its minus sign, which the sum further down relies on. A zero result leaves
    // both at zero.
    const Currency dSaldoImp = totalCreditos - totalDebitos;
    const Currency dSaldoCredorImp = dSaldoImp.sign() > 0 ? dSaldoImp : Currency();
    const Currency dSaldoDevedorImp = dSaldoImp.sign() <= 0 ? dSaldoImp : Currency();
    log(QStringLiteral("Saldo Devedor:") + geral(dSaldoDevedorImp));
    log(QStringLiteral("Saldo Credor:") + geral(dSaldoCredorImp));

    saida(branco());
    saida.junto(Regua());
    saida.junto(titulo(QStringLiteral("Apuração dos Saldos")));
    saida(linhaValor(QStringLiteral("Saldo Credor a Tranp. do Mês:"), dSaldoCredorImp), &dm.cdsLFApurIpiIcmsMensApur);
    saida(linhaValor(QStringLiteral("Saldo Devedor a Recolher do Mês:"), dSaldoDevedorImp),
          &dm.cdsLFApurIpiIcmsMensApur);

    db::Connection& banco = secao.banco ? *secao.banco : ug::dmGlobal->Database1;
    SaldosTransportar saldos(banco, ug::dmGlobal->iEmpresaAtiva);
    // Any text other than "ICMS" selects IPI here, so the accumulated balance below tests for both
    // names itself.
    const Imposto imposto = sTipo == QStringLiteral("ICMS") ? Imposto::ICMS : Imposto::IPI;
    const QString periodo = CodigoPeriodo(iAno, iMes);
    const QDate anterior = MesAnterior(iAno, iMes);
    // Uses the date's own year rather than `iAno`, so that a January run can look at December of
    // the year before.
    const QString periodoAnterior = CodigoPeriodo(anterior.year(), anterior.month());
    const bool filialDada = !ctx.filial.trimmed().isEmpty();
    // Without a branch the lookups receive no value rather than a blank text, and the storing step
    // below is skipped.
    const std::optional<QString> filial = filialDada ? std::optional<QString>(ctx.filial) : std::nullopt;

    log(QStringLiteral("Tipo do Imposto:") + sTipo);
    Currency dSaldoRestante;
    if (sTipo == QStringLiteral("ICMS") || sTipo == QStringLiteral("IPI")) {
        const QString ant = QStringLiteral("dSlPeriodoAnt") + sTipo;
        const Currency dSlPeriodoAnt = saldos.SaldoSomado(periodoAnterior, filial, imposto);
        // An earlier credit pays for this month's debit: 500 and -300 leave 200, while 200 and
        // -300 leave -100. Otherwise only a credit of the month is added, so 500 and 80 make 580,
        // and a debit month leaves an earlier balance of zero or less unchanged.
        if (dSlPeriodoAnt.sign() > 0 && dSaldoDevedorImp.sign() < 0) {
            log(QStringLiteral("(%1 > 0) and (dSaldoDevedorImp<0)").arg(ant));
            log(QStringLiteral("Saldo Periodo Anterior:") + geral(dSlPeriodoAnt));
            log(QStringLiteral("Saldo Devedor:") + geral(dSaldoDevedorImp));
            log(QStringLiteral("dSaldoRestante  := %1 - (dSaldoDevedorImp * (-1))").arg(ant));
            dSaldoRestante = dSlPeriodoAnt + dSaldoDevedorImp;
        } else {
            log(QStringLiteral("(%1 >= 0) and (dSaldoCredorImp >= 0)").arg(ant));
            log(QStringLiteral("Saldo Periodo Anterior:") + geral(dSlPeriodoAnt));
            log(QStringLiteral("Saldo Credor:") + geral(dSaldoCredorImp));
            log(QStringLiteral("dSaldoRestante  := %1 +dSaldoCredorImp").arg(ant));
            dSaldoRestante = dSlPeriodoAnt + dSaldoCredorImp;
        }
        log(QStringLiteral("Saldo Restante:") + geral(dSaldoRestante));
        saida(linhaValor(QStringLiteral("Saldo Total Acumulado:"), dSaldoRestante), &dm.cdsLFApurIpiIcmsMensApur);
    }

    QStringList diferencas;
    if (filialDada && ctx.gravarSaldosSPED) {
        log(QStringLiteral("(Trim(edfilial.text)<>') and (ckGravarSaldosTranspSPED.Checked)"));
        const Currency saldoAntGravado = saldos.SaldoGravado(periodoAnterior, ctx.filial, imposto);
        // The starting month itself is included; a run for an earlier month prints its section but
        // stores nothing.
        if (QDate(iAno, iMes, 1) >= PrimeiroDiaSaldos(ctx.mesIniSaldo, ctx.anoIniSaldo)) {
            log(QStringLiteral("(dtDataSaldo >= dtDataFiltroSaldo)"));
            // Filled by position, exits before entries. Both go in without the other credits and
            // debits, which follow as separate values at the end, whereas the balance in third
            // place already includes them.
            const ValoresImposto valores{saidas, entradas, dSaldoRestante, saldoAntGravado, dTotCreditos, dTotDebitos};
            diferencas = Gravacao(secao, saldos, imposto, periodo, valores).executar();
        }
    }

    // The list ends at the previous month, so the balance just computed is not in it. Option 2 is
    // consulted only when balances are being stored.
    if (ctx.gravarSaldosSPED && ctx.opcao(2))
        listarSaldos(saida, dm.cdsLFApurIpiIcmsSaldosTransp, saldos, anterior, filial, imposto);

    // Reached with lines only after a declined correction. Each tax has its own dataset, and the
    // rule above the lines goes to the report alone.
    if (!diferencas.isEmpty()) {
        db::DataSet& dif = imposto == Imposto::ICMS ? static_cast<db::DataSet&>(dm.cdsLFApurIcmsMensDIF)
                                                    : static_cast<db::DataSet&>(dm.cdsLFApurIpiMensDIF);
        saida.junto(Regua());
        for (const QString& l : diferencas)
            saida(l, &dif);
    }
    log(QStringLiteral("***FIM"));
}

}  // namespace ctb::fiscal_assessment
