/*
 * Prints the balance section for PIS and COFINS side by side and, when asked, stores the month and
 * lists earlier ones. A run empties the three monthly datasets, sums both taxes and appends its
 * blocks to the report lines, with the credits, the debits and the month's result also going to
 * the datasets for the template. It then reads the previous month's balances to print the
 * accumulated one. Storing comes next through Gravacao, which may ask the user about a difference.
 * The lines it hands back are printed under their tax in the closing list, so the store must run
 * before that list.
 */
#include "uLFSaldosApuracaoPisCofins.h"

#include "PtBr.h"
#include "Udatamod.h"
#include "uLFLinhasApuracao.h"
#include "uLFRelatoriosTexto.h"
#include "uLFSaldosComum.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uSaldosTransportar.h"
#include "uTextos.h"
#include "udmRelCTB.h"

namespace ctb::fiscal_assessment {

namespace {

// An amount and its tax's tag, "1.234,56(PIS)", right-aligned in 25.
QString comEtiqueta(Currency valor, const QString& etiqueta)
{
    return ug::RetornaCampoTamanho(ptbr::formatNumber(valor, FormatoSaldos) + etiqueta, QStringLiteral(" "), 25, true);
}
QString tresValores(Currency pis, Currency cofins, Currency total)
{
    return comEtiqueta(pis, QStringLiteral("(PIS)")) + comEtiqueta(cofins, QStringLiteral("(COFINS)")) +
           comEtiqueta(total, QStringLiteral("(TOTAL)"));
}
// A label wider than its 34 keeps its first characters, so the amounts stay in
// their columns.
QString linhaTres(const QString& rotulo, Currency pis, Currency cofins, Currency total)
{
    return ug::RetornaCampoTamanho(rotulo, 34) + tresValores(pis, cofins, total);
}
QString valorTotal(Currency valor) { return fiscal_reports::TextoValor(valor, FormatoSaldos, 21); }
QString linhaTotal(const QString& rotulo, Currency valor) { return ug::RetornaCampoTamanho(rotulo, 81) + valorTotal(valor); }

Currency credor(Currency saldo) { return saldo.sign() > 0 ? saldo : Currency(); }
// Zero falls on this side, which changes no amount: of credor and devedor one gives zero and the
// other the balance itself, so the two add up to it.
Currency devedor(Currency saldo) { return saldo.sign() <= 0 ? saldo : Currency(); }
// Looks at debit, credit and balance only; the previous balance and the other credits and debits
// do not count. A stored month without movement or balance therefore looks the same as one never
// filled.
bool nada(const ValoresImposto& v) { return v.debito.isZero() && v.credito.isZero() && v.saldo.isZero(); }

// The difference lines of a run that the user chose not to correct.
struct Diferencas {
    QStringList pis, cofins;
};

// The store of one run: the month's row inserted, or each tax filled, left
// alone, or asked about and then corrected in place or left with its lines.
class Gravacao {
public:
    // Holds saldos by reference, so the store must outlive this object. The one time passed in
    // serves every note of the run.
    Gravacao(SaldosTransportar& saldos, const QString& periodo, const QString& filial, const QDateTime& agora,
             const ValoresImposto& pis, const ValoresImposto& cofins)
        : m_saldos(saldos), m_periodo(periodo), m_filial(filial), m_agora(agora), m_pis(pis), m_cofins(cofins)
    {
    }

    Diferencas executar()
    {
        // The whole pass goes in as one callable, read included, so a repeat decides afresh on the
        // row as it then stands; umaVez changes no member.
        return RepetindoNaChave([this] { return umaVez(); });
    }

private:
    QString nota(const QString& evento, Imposto imposto) const
    {
        return QStringLiteral("[%1:%2 - Saldos de %3]").arg(evento, CarimboSaldos(m_agora), NomeImposto(imposto));
    }
    QString obsAtual() { return m_saldos.UltimaLinha(m_periodo, m_filial).value_or(LinhaSaldos{}).obs(); }

    Diferencas umaVez()
    {
        const std::optional<LinhaSaldos> lida =
            m_saldos.Linhas(m_periodo, m_filial) > 0 ? m_saldos.UltimaLinha(m_periodo, m_filial) : std::nullopt;
        if (!lida) {
            // One note for both taxes.
            m_saldos.Inserir(m_periodo, m_filial, {{Imposto::PIS, m_pis}, {Imposto::COFINS, m_cofins}}, m_agora,
                             nota(QStringLiteral("Inc"), Imposto::PIS));
            return {};
        }
        // Both parts are decided on the row as it was read here.
        const bool pisVazio = nada(lida->valores(Imposto::PIS));
        // Tested before any write. The PIS fill below writes COFINS as well, so a test made after
        // it could find an empty COFINS already filled, and the COFINS note would not be added.
        const bool cofinsVazio = nada(lida->valores(Imposto::COFINS));
        Diferencas d;
        if (pisVazio)
            m_saldos.Preencher(m_periodo, m_filial, {{Imposto::PIS, m_pis}, {Imposto::COFINS, m_cofins}},
                               lida->obs() + QStringLiteral("; ") + nota(QStringLiteral("Alt"), Imposto::PIS));
        else
            d.pis = conferir(Imposto::PIS, m_pis);
        // obsAtual reads the note again because the PIS step may just have changed it; building on
        // lida->obs() would leave the PIS note out. With both taxes empty the text ends in the PIS
        // note followed by the COFINS one.
        if (cofinsVazio)
            m_saldos.Preencher(m_periodo, m_filial, {{Imposto::COFINS, m_cofins}},
                               obsAtual() + QStringLiteral("; ") + nota(QStringLiteral("Alt"), Imposto::COFINS));
        else
            d.cofins = conferir(Imposto::COFINS, m_cofins);
        return d;
    }

    // The stored month against the report; on a difference the question, then
    // the correction in place with its reason, or the lines that wait.
    QStringList conferir(Imposto imposto, const ValoresImposto& valores)
    {
        // Reads the row again rather than using the one umaVez holds, since an earlier step of the
        // same pass may have written to it.
        const ValoresImposto gravado =
            m_saldos.UltimaLinha(m_periodo, m_filial).value_or(LinhaSaldos{}).valores(imposto);
        if (MesmosValoresGravados(gravado, valores))
            return {};
        const QString palavra = NomeImposto(imposto);
        const DiferencaSaldos dif = TextosDiferenca(palavra, gravado, valores);
        // Any answer but Sim leaves the stored row as it is and hands the difference lines back
        // for the report.
        if (ug::MostraPergunta(dif.pergunta, {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não") != QStringLiteral("Sim"))
            return dif.linhas;
        const QString motivo = MotivoCorrecao(palavra);
        m_saldos.Preencher(m_periodo, m_filial, {{imposto, valores}},
                           nota(QStringLiteral("Alt. Correção"), imposto) +
                               QStringLiteral("; [Motivo Correção: %1]").arg(motivo));
        return {};
    }

    SaldosTransportar& m_saldos;
    QString m_periodo, m_filial;
    QDateTime m_agora;
    ValoresImposto m_pis, m_cofins;
};

}  // namespace

void ImprimirSaldosRelApuracaoPIS_COFINS(
    const SecaoSaldos& secao, Currency dPisEntradas1000, Currency dPisEntradas2000, Currency dPisEntradas3000,
    Currency dPisSaidas5000, Currency dPisSaidas6000, Currency dPisSaidas7000, Currency dCofinsEntradas1000,
    Currency dCofinsEntradas2000, Currency dCofinsEntradas3000, Currency dCofinsSaidas5000,
    Currency dCofinsSaidas6000, Currency dCofinsSaidas7000, Currency dPisCofinsEntradas1000,
    Currency dPisCofinsEntradas2000, Currency dPisCofinsEntradas3000, Currency dPisCofinsSaidas5000,
    Currency dPisCofinsSaidas6000, Currency dPisCofinsSaidas7000, Currency dTotCreditos, Currency dTotDebitos,
    const std::optional<QStringList>& lstCreditos, const std::optional<QStringList>& lstDebitos,
    const QString& /*sTipo*/, int iAno, int iMes)
{
    const fiscal_reports::ContextoRelatorio& ctx = secao.contexto;
    frame::TdmRelCTB& dm = ModuloRelatoriosSaldos();
    db::ClientDataSet& cred = dm.cdsLFApurPisCofinsMensCred;
    db::ClientDataSet& deb = dm.cdsLFApurPisCofinsMensDeb;
    db::ClientDataSet& apur = dm.cdsLFApurPisCofinsMensApur;
    for (db::ClientDataSet* c : {&cred, &deb, &apur})
        c->emptyDataSet();
    auto linha = [&](const QString& l, Junto junto = Junto::Nao) { fiscal_reports::AdicionarLinha(secao.linhas, l, junto); };
    // A heading's line, held on its page with the line after it.
    auto junto = [&](const QString& l) { linha(l, Junto::ComSeguinte); };
    auto registro = [](db::DataSet& ds, const QString& r) { ug::AdicionaRegistroClientDataSet(ds, r, 0); };
    const bool outras = ctx.opcao(0);

    const Currency pisEntradas = dPisEntradas1000 + dPisEntradas2000 + dPisEntradas3000;
    const Currency pisSaidas = dPisSaidas5000 + dPisSaidas6000 + dPisSaidas7000;
    const Currency cofinsEntradas = dCofinsEntradas1000 + dCofinsEntradas2000 + dCofinsEntradas3000;
    const Currency cofinsSaidas = dCofinsSaidas5000 + dCofinsSaidas6000 + dCofinsSaidas7000;
    const Currency somaEntradas = dPisCofinsEntradas1000 + dPisCofinsEntradas2000 + dPisCofinsEntradas3000;
    const Currency somaSaidas = dPisCofinsSaidas5000 + dPisCofinsSaidas6000 + dPisCofinsSaidas7000;
    // The other credits and debits take no part in the taxes' own balances.
    const Currency saldoPis = pisEntradas - pisSaidas;
    const Currency saldoCofins = cofinsEntradas - cofinsSaidas;
    // Subtracting dTotDebitos raises the debits when it is negative: entries of 1000 with other
    // credits of 50, against exits of 1200 with -30, give 1050 - 1230 = -180.
    const Currency saldoSomado = (somaEntradas + dTotCreditos) - (somaSaidas - dTotDebitos);

    // A block's heading, its three-tax line and its other lines; the template
    // takes the label and the amounts as two records, and each other line as
    // its characters 1-80 and 81-160.
    auto bloco = [&](const QString& cabecalho, const QString& rotulo, Currency pis, Currency cofins,
                     const std::optional<QStringList>& outrasLinhas, db::DataSet& ds) {
        linha(LinhaBranca());
        junto(Regua());
        junto(TituloSaldos(cabecalho));
        junto(Regua());
        linha(linhaTres(rotulo, pis, cofins, pis + cofins));
        registro(ds, rotulo);
        registro(ds, tresValores(pis, cofins, pis + cofins));
        if (outras && outrasLinhas)
            for (const QString& l : *outrasLinhas) {
                // The report keeps the line whole. The template gets two records even for a line
                // of 80 characters or fewer, the second then empty, so each listed line takes the
                // same number of records.
                linha(l);
                registro(ds, l.mid(0, 80));
                registro(ds, l.mid(80, 80));
            }
    };
    // Takes two amounts because report and template may count differently: relatorio goes to the
    // printed line, modelo to the dataset.
    auto total = [&](const QString& rotulo, Currency relatorio, Currency modelo, db::DataSet& ds) {
        linha(linhaTotal(rotulo, relatorio));
        registro(ds, rotulo);
        registro(ds, valorTotal(modelo));
    };
    bloco(QStringLiteral("Créditos do Imposto"), QStringLiteral("Créditos  Por   Entradas:"), pisEntradas,
          cofinsEntradas, lstCreditos, cred);
    total(QStringLiteral("Total dos Créditos  Por   Entradas:"), pisEntradas + cofinsEntradas + dTotCreditos,
          somaEntradas + dTotCreditos, cred);
    bloco(QStringLiteral("Débitos do Imposto"), QStringLiteral("Débitos  Por   Saídas:"), pisSaidas, cofinsSaidas,
          lstDebitos, deb);
    linha(LinhaBranca());
    const Currency totalDebitos = pisSaidas + cofinsSaidas - dTotDebitos;
    total(QStringLiteral("Total dos Débitos  Por   Saídas:"), totalDebitos, totalDebitos, deb);

    // dmGlobal supplies the active company even when a connection is passed in, so it must exist
    // in both cases.
    db::Connection& banco = secao.banco ? *secao.banco : ug::dmGlobal->Database1;
    SaldosTransportar saldos(banco, ug::dmGlobal->iEmpresaAtiva);
    const QString periodo = CodigoPeriodo(iAno, iMes);
    const QDate anterior = MesAnterior(iAno, iMes);
    const QString periodoAnterior = CodigoPeriodo(anterior.year(), anterior.month());
    const bool filialDada = !ctx.filial.trimmed().isEmpty();
    // A branch of blanks counts as none: the sums and the list then get no branch, and nothing is
    // stored. A given one is passed on untrimmed.
    const std::optional<QString> filial = filialDada ? std::optional<QString>(ctx.filial) : std::nullopt;
    // As stored, a negative sum included.
    const Currency anteriorPis = saldos.SomaSaldos(periodoAnterior, filial, Imposto::PIS);
    const Currency anteriorCofins = saldos.SomaSaldos(periodoAnterior, filial, Imposto::COFINS);
    // Offsets the month's debit against the balance brought forward, and gives zero unless there
    // is both a positive balance and a debit. From 500 and -200 the result is 300; from 100 and
    // -250 it is -150; from 500 and a month in credit it is 0.
    auto acumulado = [](Currency anteriorImposto, Currency devedorImposto) {
        return anteriorImposto.sign() > 0 && devedorImposto.sign() < 0 ? anteriorImposto + devedorImposto
                                                                        : Currency();
    };

    const QString rotuloCredor = QStringLiteral("Saldo Credor a Tranp. Mês Seguinte:");
    const QString rotuloDevedor = QStringLiteral("Saldo Devedor a Recolher:");
    linha(LinhaBranca());
    junto(Regua());
    junto(TituloSaldos(QStringLiteral("Apuração dos Saldos")));
    // Each tax stands alone in the report: PIS at 100 and COFINS at -300 print totals of 100 to
    // carry and -300 to pay, not a net -200.
    const Currency credorPis = credor(saldoPis), credorCofins = credor(saldoCofins);
    const Currency devedorPis = devedor(saldoPis), devedorCofins = devedor(saldoCofins);
    linha(linhaTres(rotuloCredor, credorPis, credorCofins, credorPis + credorCofins));
    registro(apur, rotuloCredor);
    registro(apur, tresValores(credorPis, credorCofins, credorPis + credorCofins));
    linha(linhaTres(rotuloDevedor, devedorPis, devedorCofins, devedorPis + devedorCofins));
    registro(apur, rotuloDevedor);
    // The template's total counts the other credits and debits.
    registro(apur, tresValores(devedorPis, devedorCofins, devedor(saldoSomado)));
    const Currency acumuladoPis = acumulado(anteriorPis, devedorPis);
    const Currency acumuladoCofins = acumulado(anteriorCofins, devedorCofins);
    linha(linhaTres(QStringLiteral("Saldo Total Acumulado:"), acumuladoPis, acumuladoCofins,
                    acumuladoPis + acumuladoCofins));

    Diferencas diferencas;
    // The first typed month is itself stored. The checks run left to right, so the typed month and
    // year are not looked at without a branch or with the box unticked.
    if (filialDada && ctx.gravarSaldosSPED &&
        QDate(iAno, iMes, 1) >= PrimeiroDiaSaldos(ctx.mesIniSaldo, ctx.anoIniSaldo)) {
        // The balance to store is the previous month's stored one plus this month's: 200 and -50
        // give 150. The other credits and debits are handed over beside it and stay out of that
        // sum.
        const Currency gravadoPis = saldos.SaldoGravado(periodoAnterior, ctx.filial, Imposto::PIS);
        const Currency gravadoCofins = saldos.SaldoGravado(periodoAnterior, ctx.filial, Imposto::COFINS);
        // COFINS keeps the run's other credits and debits as PIS does, so an
        // unchanged month compares equal on both.
        const ValoresImposto pis{pisSaidas,   pisEntradas,  gravadoPis + saldoPis,
                                 gravadoPis,  dTotCreditos, dTotDebitos};
        const ValoresImposto cofins{cofinsSaidas,  cofinsEntradas, gravadoCofins + saldoCofins,
                                    gravadoCofins, dTotCreditos,   dTotDebitos};
        diferencas = Gravacao(saldos, periodo, ctx.filial, secao.relogio(), pis, cofins).executar();
    }

    // Needs neither a branch nor the first typed month reached, so the list can appear in a run
    // that stored nothing; diferencas is then empty.
    if (ctx.gravarSaldosSPED && ctx.opcao(2)) {
        linha(LinhaBranca());
        junto(Regua());
        junto(TituloSaldos(TituloSaldosMeses));
        for (Imposto imposto : {Imposto::PIS, Imposto::COFINS}) {
            junto(Regua());
            junto(TituloSaldos(NomeImposto(imposto)));
            junto(Regua());
            junto(CabecalhoSaldosMeses());
            junto(Regua());
            for (const SaldoMes& m : saldos.SaldosAte(anterior, filial, imposto))
                linha(LinhaSaldoMes(m));
            const QStringList& dif = imposto == Imposto::PIS ? diferencas.pis : diferencas.cofins;
            // The rule is held on the page with what follows it, so it is printed only when there
            // are difference lines to come.
            if (!dif.isEmpty()) {
                junto(Regua());
                for (const QString& l : dif)
                    linha(l);
            }
        }
    }
}

}  // namespace ctb::fiscal_assessment
