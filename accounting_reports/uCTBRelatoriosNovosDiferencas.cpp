/*
 * Compares the debits and credits of a period's entries through sums taken by the database, and
 * turns a difference into a label, a warning and a stop flag. The difference is asked for first;
 * the two totals are queried only when it is not zero.
 */
#include "uCTBRelatoriosNovosDiferencas.h"

#include "PtBr.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uValores.h"

namespace ctb::reports {

DiferencaDebCred VerificaDiferencasDebCred(const QDate& inicio, const QDate& fim, int indiceRelatorio,
                                           bool impBalanceteComDiferenca)
{
    const QString marca = QStringLiteral("[VerificaDiferencasDebCred]");
    ug::Log(marca, QStringLiteral("***INICIO"));
    // Entries without an account are no part of any balance.
    const QString condicao = QStringLiteral("where lcdatalancamento between :inicio and :fim "
                                            "and pacodigo = :empresa and coalesce(pccodigo, 0) <> 0");
    // The company is the globally active one, not a choice of the caller.
    const ctb::db::Params valores = {{QStringLiteral("inicio"), inicio},
                                     {QStringLiteral("fim"), fim},
                                     {QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva}};
    // Each call is a query of its own over the same entries, its result cut to two places.
    auto soma = [&](const QString& expressao) {
        return ug::Trunc2Casas(
            Currency::fromScaled(ug::CarregaNumero(expressao, QStringLiteral("acbm19lc"), condicao, valores)));
    };
    DiferencaDebCred r;
    // Subtracted before truncating: debits of 100.009 against credits of 100.000 differ by 0.009,
    // which becomes 0.00 and counts as balanced.
    const Currency diferenca = soma(QStringLiteral("(sum(lcvalordebito) - sum(lcvalorcredito))"));
    if (diferenca.isZero()) {
        ug::Log(marca, QStringLiteral("***FIM"));
        return r;
    }
    const QString formato = QStringLiteral("###,###,###,###,##0.00");
    // Each total is truncated by itself, so the figures shown may not subtract exactly: 10.010 and
    // 5.009 show as 10.01 and 5.00, their difference as 5.00.
    const QString creditos = ptbr::formatNumber(soma(QStringLiteral("sum(lcvalorcredito)")), formato);
    const QString debitos = ptbr::formatNumber(soma(QStringLiteral("sum(lcvalordebito)")), formato);
    const QString texto = ptbr::formatNumber(diferenca, formato);
    r.rotulo = QStringLiteral("Total dos Débitos: ") + debitos + QStringLiteral(" - Total dos Créditos: ") + creditos +
               QStringLiteral(" - Diferença ") + texto;
    QString mensagem = QStringLiteral("Total dos Débitos: ") + debitos + QStringLiteral("\rTotal dos Créditos: ") +
                       creditos + QStringLiteral("\rDiferença ") + texto;
    // The stop holds for every report index; only the added sentence depends on it.
    r.parar = !impBalanceteComDiferenca;
    if (r.parar && (indiceRelatorio == 0 || indiceRelatorio == 1))
        mensagem += QStringLiteral("\r \rO Balancete não será gerado.");
    ug::MostraAvisoExtenso(QStringLiteral("Diferença:"), mensagem, false, QStringLiteral("Confirmação"));
    ug::Log(marca, QStringLiteral("***FIM"));
    return r;
}

}  // namespace ctb::reports
