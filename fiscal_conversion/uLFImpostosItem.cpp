/*
 * Splits the value of one invoice item into the ICMS and IPI columns of the tax books: base, rate,
 * value, exempt and other. For ICMS, the accounting value is first adjusted to V, then regime,
 * reduction and CST choose one row of the split; later steps use that row to decide whether the
 * invoice's own figures and the deferral apply. The order matters, since each step works on what
 * the previous one left in the caller's structure. IPI is a single choice by regime and CST. Both
 * functions trace their steps to the log.
 */
#include "uLFImpostosItem.h"

#include "PtBr.h"
#include "Udatamod.h"
#include "uLog.h"
#include "uValores.h"

namespace ctb::fiscal_conversion {

namespace {

using ug::Arredonda2Monetario;
using ug::Trunc2Casas;

// p·x with p = perc/100, exact: the product of two four-place numbers has eight
// places, a hundredth of it ten.
Scaled parte(Currency perc, Currency x)
{
    // The percentage is in hundredths: 60 of 1,000.00 gives 600. Keeping every place leaves the
    // rounding to the caller, so it happens once.
    const Scaled produto = Scaled::multiply(perc.toScaled(), x.toScaled(), 8, RoundMode::HalfAwayFromZero);
    return Scaled::divide(produto, Scaled(100, 0), 10, RoundMode::HalfAwayFromZero);
}
// q·x with q = 1 − p, exact.
Scaled restante(Currency perc, Currency x) { return x.toScaled() - parte(perc, x); }

// Takes the ten-place result directly. Passing 1.004996 through a four-place Currency first would
// turn it into 1.0050, which sits on the half cent and could round up.
Currency R2(const Scaled& x) { return Arredonda2Monetario(x); }
Currency R2(Currency x) { return Arredonda2Monetario(x); }

// The step traces of the adjusted value show eight places.
QString oito(Currency v) { return ptbr::formatNumber(v, QStringLiteral("#,########0.00000000")); }

// The rows of the split; the overrides and the deferral name the rows they touch.
enum class Linha { A1, A2, A3, A4, A5, A6, O1, O2, O3, O4, O5, O6, O7, I, X };

bool em(Linha l, std::initializer_list<Linha> linhas)
{
    for (Linha x : linhas)
        if (x == l)
            return true;
    return false;
}

}  // namespace

// `manter` wins over `truncar`. For 10.019, keeping gives 10.019, truncating 10.01 and rounding
// 10.02.
Currency TrataValor(Currency valor, bool manter, bool truncar)
{
    if (manter)
        return valor;
    return truncar ? Trunc2Casas(valor) : R2(valor);
}

// `icms` is both input and output: the caller must fill the ST pair beforehand, because rValorST
// enters the split, and everything else in it that this function books is recalculated.
// rVlrContabil is the starting value, from which the item's flags remove or restore parts before
// the split.
void ApurarImpostoICMS(ConversaoItens& conversao, const LinhaConversao& item, ImpostoICMS& icms,
                       Currency rVlrContabil, const EnquadramentoICMS& e)
{
    const QString marca = QStringLiteral("[ApurarImpostoICMS]");
    auto log = [&](const QString& texto) { ug::Log(marca, texto); };
    auto logValor = [&](const QString& rotulo, Currency v) { log(rotulo + TextoValor(v.toScaled())); };

    // 1, 2
    log(QStringLiteral("***INICIO"));
    const ChaveNota nota = ChaveDoItem(item);
    // Any answer other than "S", a blank one included, makes the invoice manual, and step 6 then
    // prefers the invoice's figures to the calculated ones.
    const bool automatica = conversao.consultas.CalculoAutomatico(nota).trimmed().toUpper() == u"S";
    const QString natureza = item.texto("cod_natureza");
    // Import CFOPs start with 3. The field may carry a leading zero, so both "03102" and "3102"
    // are recognised.
    const bool importacao =
        (natureza.size() == 5 && natureza[1] == u'3') || (natureza.size() == 4 && natureza[0] == u'3');

    // 3: the ST pair keeps what the caller passed.
    icms.rBase = icms.rAliquota = icms.rValor = icms.rIsento = icms.rOutras = Currency();
    icms.rPercentualDiferimento = icms.rValorOperacao = icms.rValorDiferido = Currency();

    // 4: the adjusted value V.
    Currency V = rVlrContabil;
    log(QStringLiteral("Valor Base:") + oito(V));
    const QString baseCalcIPI = item.codigo("BASE_CALC_IPI");
    // With these three codes the IPI does not belong in the ICMS base. A value of 1,100.00 with
    // IPI of 100.00 goes on as 1,000.00.
    if (baseCalcIPI == u"N" || baseCalcIPI == u"A" || baseCalcIPI == u"B") {
        log(QStringLiteral("BASE_CALC_IPI=\"N\" ou BASE_CALC_IPI=\"A\" ou BASE_CALC_IPI=\"B\""));
        V -= item.moeda("IPI_VALOR");
        log(QStringLiteral("Retirou IPI do Valor Base (Contabil)"));
        log(QStringLiteral("Valor Base:") + oito(V));
    }
    const Currency despesas = item.moeda("MEITDESPESASRATEADO");
    const Currency frete = item.moeda("meitfreterateado");
    const Currency seguro = item.moeda("MEITSEGURORATEADO");
    // "N" says the expenses do not enter the ICMS base. They leave V here and return in step 8 as
    // exempt or other, so the split never applies a percentage to them.
    if (item.codigo("OFICMSOUTROS") == u"N") {
        V -= despesas;
        log(QStringLiteral("Retirou Despesas Rateada do Valor Base (Contabil)"));
        log(QStringLiteral("Valor Base:") + oito(V));
    }
    if (item.codigo("OFICMSFRETE") == u"N") {
        V -= frete;
        log(QStringLiteral("Retirou Frete Rateado do Valor Base (Contabil)"));
        log(QStringLiteral("Valor Base:") + oito(V));
    }
    // The sign is reversed for the discount: "N" means it must not lower the base, so it is added
    // back. A V of 950.00 with a discount of 50.00 becomes 1,000.00.
    if (item.codigo("OFICMSDESCONTO") == u"N") {
        V += item.moeda("meitdescontorateado");
        log(QStringLiteral("Somou desconto Rateado no Valor Base (Contabil)"));
        log(QStringLiteral("Valor Base:") + oito(V));
    }

    // 5: regime first, then reduction, then CST.
    const QString regime = e.regime.trimmed().toUpper();
    const QString reducao = e.reducao.trimmed().toUpper();
    // Drops the origin digit in front of the two-digit tax code: "020" and "120" both give "20". A
    // code stored with only two digits would match none of the tests below.
    const QString cst = e.cst.mid(1, 2);
    // A percentage under 0.01 truncates to zero and counts as no reduction.
    const bool percentual = Trunc2Casas(e.percCalc) > Currency();
    const Currency S = icms.rValorST;
    const Currency base = item.moeda("ICMS_BASE");
    const Currency valor = item.moeda("ICMS_VALOR");
    // X remains when the regime is not "A", "O" or "I". The split then books nothing and steps 6
    // and 7 skip the item, but step 8 can still add to it.
    Linha linha = Linha::X;
    // Reads rBase, already rounded, and rAliquota, so both must be set before it is called.
    auto valorPelaAliquota = [&] { icms.rValor = R2(parte(icms.rAliquota, icms.rBase)); };
    auto logValores = [&](const QString& rotuloOutras) {
        logValor(QStringLiteral("Base:"), icms.rBase);
        logValor(QStringLiteral("Valor:"), icms.rValor);
        logValor(QStringLiteral("Isento:"), icms.rIsento);
        logValor(rotuloOutras, icms.rOutras);
    };

    if (regime == u"A") {
        log(QStringLiteral("Assume Enquadramento"));
        icms.rAliquota = item.moeda("ICMS_ALIQUOTA");
        logValor(QStringLiteral("Aliquota:"), icms.rAliquota);
        logValor(QStringLiteral("Percentual de Redução:"), e.percCalc);
        logValor(QStringLiteral("rAuxiliarGeral:"), V);
        // A blank reduction or "N" does not end the matter here: the item goes on to the CST 20
        // test and then to the invoice's own values.
        if (percentual && !reducao.isEmpty() && reducao != u"N") {
            log(QStringLiteral("(rPERC_CALC>0) and (sOFENQUADRAICMSRED<> EmptyStr) and (sOFENQUADRAICMSRED<>\"N\")"));
            if (reducao == u"I") {
                log(QStringLiteral("sOFENQUADRAICMSRED=\"I\""));
                if (cst != u"20" && cst != u"70") {
                    log(QStringLiteral("(CST <>20) e (CST<>70)"));
                    linha = Linha::A1;
                    // With 60 percent, V of 1,000.00 and a rate of 18, the base is 600.00, the
                    // value 108.00 and the exempt part 400.00.
                    icms.rBase = R2(parte(e.percCalc, V));
                    valorPelaAliquota();
                    icms.rIsento = R2(restante(e.percCalc, V));
                } else {
                    log(QStringLiteral("CST = 20 ou 70"));
                    linha = Linha::A2;
                    // ST leaves V before the percentage and goes whole to exempt. With V 1,100.00,
                    // ST 100.00 and 60 percent, the base is 600.00 and exempt 100.00 + 400.00 =
                    // 500.00, which together make V again.
                    icms.rBase = R2(parte(e.percCalc, V - R2(S)));
                    valorPelaAliquota();
                    icms.rIsento = R2(S.toScaled() + restante(e.percCalc, V - S));
                }
            } else if (reducao == u"O") {
                log(QStringLiteral("sOFENQUADRAICMSRED=\"O\""));
                linha = Linha::A3;
                // ST is taken out here too but returns to no column: with V 1,100.00, ST 100.00
                // and 60 percent, the base is 600.00 and other 400.00.
                icms.rBase = R2(parte(e.percCalc, V - S));
                valorPelaAliquota();
                icms.rOutras = R2(restante(e.percCalc, V - S));
            } else {
                linha = Linha::A4;  // a mode the split does not know: nothing booked
            }
        } else if (percentual && cst == u"20") {
            log(QStringLiteral("(rPERC_CALC>0) and (sCST_ICMS=20)"));
            linha = Linha::A5;
            icms.rBase = R2(parte(e.percCalc, V));
            valorPelaAliquota();
            // Taken as what the rounded base leaves, so the two add up to V. For V 100.01 and
            // 33.33 percent the base is 33.33 and exempt 66.68.
            icms.rIsento = R2(V - icms.rBase);
        } else {
            log(QStringLiteral("Else"));
            linha = Linha::A6;
            // Without a reduction the invoice's base and value are booked as they stand, only
            // rounded; V plays no part.
            icms.rBase = R2(base);
            icms.rValor = R2(valor);
        }
        logValores(QStringLiteral("Outras:"));
    } else if (regime == u"O") {
        log(QStringLiteral("sOFENQUADRAICMS = \"O\""));
        // Unlike regime "A", a reduction of "N" enters this branch and so never reaches the CST
        // tests below.
        if (percentual && !reducao.isEmpty()) {
            log(QStringLiteral("(rPERC_CALC>0) and (sOFENQUADRAICMSRED<>EmptyStr) "));
            const Currency liquido = R2(V) - R2(S);
            if (reducao == u"I") {
                log(QStringLiteral("sOFENQUADRAICMSRED = \"I\""));
                linha = Linha::O1;
                // No base or value is booked in this regime: the reduced part goes to exempt and
                // the rest to other. A net 1,000.00 at 60 percent gives 400.00 exempt and 600.00
                // other.
                icms.rIsento = R2(restante(e.percCalc, liquido));
                icms.rOutras = R2(parte(e.percCalc, liquido));
            } else if (reducao == u"O") {
                log(QStringLiteral("sOFENQUADRAICMSRED = \"O\""));
                linha = Linha::O2;
                // The whole net value goes to other; the percentage only had to be above zero to
                // get here.
                icms.rOutras = R2(liquido);
                logValor(QStringLiteral("rAuxiliarGeral:"), V);
                logValor(QStringLiteral("rPERC_CALC:"), e.percCalc);
                logValor(QStringLiteral("rAliquota:"), icms.rAliquota);
                logValor(QStringLiteral("rValorST:"), S);
            } else {
                linha = Linha::O3;  // "N" or a mode the split does not know: nothing booked
            }
        } else if (percentual && (cst == u"20" || cst == u"70")) {
            log(QStringLiteral("(rPERC_CALC>0) and ((CST = 20) ou (CST = 70))"));
            linha = Linha::O4;
            icms.rIsento = R2(restante(e.percCalc, V - S));
            if (item.codigo("IND_MOV") == u"0")
                icms.rIsento = Trunc2Casas(icms.rIsento);
            // The option decides whether ST stays in the other column. With V 1,100.00, ST 100.00
            // and 60 percent, it gives 660.00 when on and 600.00 when off.
            icms.rOutras = conversao.icmsOutrosST ? R2(parte(e.percCalc, V)) : R2(parte(e.percCalc, V - S));
        } else if (cst == u"60" || cst == u"50" || cst == u"51") {
            log(QStringLiteral("((CST = 60) ou (CST = 50) ou (CST = 51))"));
            linha = Linha::O5;
            icms.rOutras = conversao.icmsOutrosST ? R2(V) : R2(V - item.moeda("IPI_VALOR"));
            // Clears the pair the caller passed in, so after these CSTs the caller finds no ST for
            // the item.
            icms.rBaseST = icms.rValorST = Currency();
        } else if (cst == u"90" && R2(base).isZero() && R2(valor).isZero()) {
            // Applies only when both invoice amounts round to zero. A CST 90 with either of them
            // filled goes to the last branch, which books ICMS_BASE.
            log(QStringLiteral("((CST = 90) and (ICMS_BASE=0) and (ICMS_VALOR=0))"));
            log(QStringLiteral("rOutras:=rAuxiliarGeral"));
            linha = Linha::O6;
            icms.rOutras = R2(V);
            icms.rBaseST = icms.rValorST = Currency();
        } else {
            log(QStringLiteral("Else"));
            linha = Linha::O7;
            icms.rOutras = R2(base);
        }
        logValores(QStringLiteral("rOutras:"));
    } else if (regime == u"I") {
        log(QStringLiteral("sOFENQUADRAICMS = \"I\""));
        linha = Linha::I;
        icms.rIsento = R2(V);
        logValor(QStringLiteral("Isento:"), icms.rIsento);
    }

    // 6: the invoice's own values over the split.
    const bool regraImportacao = importacao && !automatica && ug::dmGlobal->RegraImportacaoICMS() == 33 &&
                                 em(linha, {Linha::A1, Linha::A2, Linha::A3, Linha::A5, Linha::O1, Linha::O2});
    // Tested before the general manual case because these imports are manual as well. A manual
    // import on row A6 misses this rule and takes the general one.
    if (regraImportacao) {
        log(QStringLiteral("Importação: base, valor e redução da nota"));
        icms.rBase = base;
        icms.rValor = Trunc2Casas(valor);
        const Currency reducaoNota = item.moeda("MEITICMSVALORREDUCAO");
        // The invoice's reduction replaces the remainder in the column where the row had booked
        // it: other for A3 and O2, exempt for the rest.
        if (em(linha, {Linha::A3, Linha::O2}))
            icms.rOutras = reducaoNota;
        else
            icms.rIsento = reducaoNota;
    } else if (!automatica && em(linha, {Linha::A1, Linha::A2, Linha::A3, Linha::A5, Linha::A6})) {
        log(QStringLiteral("Nota manual: base e valor da nota"));
        // Base and value are copied without rounding over the calculated ones. On rows A1, A2 and
        // A3 the exempt and other columns keep the amounts from the split.
        icms.rBase = base;
        icms.rValor = valor;
        // This row's exempt part is defined as V less the base, so a new base requires a new
        // remainder: V 1,000.00 with an invoice base of 590.00 gives 410.00.
        if (linha == Linha::A5)
            icms.rIsento = V - icms.rBase;
    }

    // 7: deferral of CST 51.
    const Currency percDif = item.moeda("MEITICMSPERCDIF");
    // Runs after step 6 so that it defers part of the final value. Rows O1 and O2 have a value
    // only when the import rule supplied one.
    if (em(linha, {Linha::A1, Linha::A3, Linha::O1, Linha::O2}) && cst == u"51" && percDif > Currency() &&
        icms.rValor > Currency()) {
        icms.rPercentualDiferimento = percDif;
        icms.rValorOperacao = icms.rValor;
        // A value of 180.00 with 33.33 percent deferred gives 59.99 deferred and 120.01 due;
        // rValorOperacao keeps the 180.00 and the base is not touched.
        icms.rValorDiferido = R2(parte(percDif, icms.rValor));
        icms.rValor -= icms.rValorDiferido;
        logValor(QStringLiteral("Diferido:"), icms.rValorDiferido);
    }

    // 8: what step 4 kept out of the base goes back.
    if (!despesas.isZero() && item.codigo("OFICMSOUTROS") == u"N") {
        log(QStringLiteral("MEITDESPESASRATEADO<>0 and OFICMSOUTROS=\"N\""));
        if (item.codigo("OFNAOCONTRIBUINTEIPI") == u"S")
            icms.rOutras += despesas;
        else
            icms.rIsento += despesas;
        logValor(QStringLiteral("Isento:"), icms.rIsento);
    }
    if (!frete.isZero() && item.codigo("OFICMSFRETE") == u"N") {
        log(QStringLiteral("MEITFRETERATEADO<>0 and OFICMSFRETE=\"N\""));
        // Freight returns only if the invoice is marked as having it included. The query is made
        // only for items that have freight and the "N" flag.
        if (conversao.consultas.FreteIncluso(nota).trimmed().toUpper() == u"S") {
            icms.rIsento += frete;
            logValor(QStringLiteral("Isento:"), icms.rIsento);
        }
    }
    if (!seguro.isZero() && item.codigo("OFICMSSEGURO") == u"N") {
        log(QStringLiteral("MEITSEGURORATEADO<>0 and OFICMSSEGURO=\"N\""));
        icms.rIsento += seguro;
        logValor(QStringLiteral("Isento:"), icms.rIsento);
    }
    log(QStringLiteral("***FIM"));
}

// The regime alone chooses the column; one that is not "A", "O" or "I" leaves the cleared fields
// at zero. rValorObs is not among those cleared: it is written only under "O" for CSTs outside the
// list, and otherwise keeps what the caller passed.
void ApurarImpostoIPI(const LinhaConversao& item, ImpostoIPI& ipi, Currency rVlrContabil, const QString& regime,
                      const QString& cst)
{
    const QString marca = QStringLiteral("[ApurarImpostoIPI]");
    auto log = [&](const QString& texto) { ug::Log(marca, texto); };
    log(QStringLiteral("***INICIO"));
    log(QStringLiteral("Enquadramento:") + regime);
    log(QStringLiteral("CST:") + cst);
    log(QStringLiteral("Valor Contábil:") + TextoValor(rVlrContabil.toScaled()));
    ipi.rBase = ipi.rAliquota = ipi.rValor = ipi.rIsento = ipi.rOutras = Currency();

    const QString r = regime.trimmed().toUpper();
    const QString c = cst.trimmed();
    if (r == u"A") {
        log(QStringLiteral("Enquadramento:Assume Enquadramento"));
        // Under "A" the invoice's own figures are booked and rVlrContabil is not used. Base and
        // value are rounded, the rate is kept as stored.
        ipi.rBase = R2(item.moeda("IPI_BASE"));
        log(QStringLiteral("rBase:=IPI_BASE"));
        ipi.rAliquota = item.moeda("IPI_ALIQUOTA");
        log(QStringLiteral("rAliquota:=IPI_ALIQUOTA"));
        ipi.rValor = R2(item.moeda("IPI_VALOR"));
        log(QStringLiteral("rValor:=IPI_VALOR"));
    } else if (r == u"O") {
        log(QStringLiteral("Enquadramento:Outras"));
        static const QStringList outras = {"01", "03", "05", "51", "53", "55"};
        // The CST is matched as two-character text. Those listed book the accounting value exactly
        // as passed, without rounding; the others book IPI_BASE and set the tax apart in
        // rValorObs.
        if (outras.contains(c)) {
            log(QStringLiteral("sCST_IPI =\"01\",\"03\",\"05\",\"51\",\"53\",\"55\""));
            log(QStringLiteral("rOutras:=rValorContabil"));
            ipi.rOutras = rVlrContabil;
        } else {
            log(QStringLiteral("ELSE"));
            log(QStringLiteral("rOutras:=IPI_BASE"));
            log(QStringLiteral("rValorObs:=IPI_VALOR"));
            ipi.rOutras = R2(item.moeda("IPI_BASE"));
            ipi.rValorObs = R2(item.moeda("IPI_VALOR"));
        }
    } else if (r == u"I") {
        log(QStringLiteral("Enquadramento:Isento"));
        log(QStringLiteral("rIsento:=rValorContabil"));
        ipi.rIsento = R2(rVlrContabil);
        // Replaces the accounting value by a sum built from the item total: 1,000.00 with freight
        // of 50.00 gives 1,050.00 exempt.
        if (item.codigo("OFIPIFRETE") == u"S") {
            log(QStringLiteral("OFIPIFRETE=S"));
            log(QStringLiteral("rIsento:=TOTAL_ITEM+Frete Rateado"));
            ipi.rIsento = R2(item.moeda("TOTAL_ITEM")) + R2(item.moeda("meitfreterateado"));
        }
        if (item.codigo("OFIPIDESCONTO") == u"S") {
            log(QStringLiteral("OFIPIDESCONTO=S"));
            log(QStringLiteral("rIsento:=TOTAL_ITEM-Desconto Rateado"));
            ipi.rIsento = R2(item.moeda("TOTAL_ITEM")) - R2(item.moeda("MEITDESCONTORATEADO"));
        }
        ipi.rIsento = R2(ipi.rIsento);
    }
    log(QStringLiteral("Base:") + TextoValor(ipi.rBase.toScaled()));
    log(QStringLiteral("rAliquota:") + TextoValor(ipi.rAliquota.toScaled()));
    log(QStringLiteral("rValor:") + TextoValor(ipi.rValor.toScaled()));
    log(QStringLiteral("rOutras:") + TextoValor(ipi.rOutras.toScaled()));
    log(QStringLiteral("rValorObs:") + TextoValor(ipi.rValorObs.toScaled()));
    log(QStringLiteral("rIsento:") + TextoValor(ipi.rIsento.toScaled()));
    log(QStringLiteral("***FIM"));
}

}  // namespace ctb::fiscal_conversion
