#pragma once
// The chart's branches: a synthetic account totals the accounts whose
// classification (PCORDENACAO) extends its own, wherever the chart's order
// lists them. The statements' roll-up and the chart's own checks read the
// branches here; the checks refuse a change of the chart that would move the
// figures of a locked period, and tell when the chart's order and the
// classification part ways.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace ctb::frame {

// A synthetic account of the chart, its classification without trailing blanks.
struct RamoPlano {
    QString ordenacao;
    qint64 codigo = 0;
};

// The company's synthetic accounts with a classification, by classification.
std::vector<RamoPlano> RamosPlano(int empresa);

// The synthetic account whose total holds an account of classification
// `ordenacao`: the one with the longest classification that `ordenacao` extends
// (a proper prefix); 0 when none does.
qint64 RamoDaConta(const std::vector<RamoPlano>& ramos, const QString& ordenacao);

// One row of the chart as the branches see it.
struct LinhaPlano {
    qint64 codigo = 0;
    QString ordenacao, tipo, nivel, descricao;
};

// The company's chart as the statements list it (with a classification and a
// description), by classification and level.
std::vector<LinhaPlano> LinhasPlano(int empresa);

// The analytic accounts whose figures would show under other totals, or leave
// the statements, if the chart `antes` became `depois`: an analytic account of
// either whose type or synthetic accounts above it differ between the two.
std::vector<qint64> ContasQueMudamDeRamo(const std::vector<LinhaPlano>& antes, const std::vector<LinhaPlano>& depois);

// The first period locked for accounting of `empresa` ("CB" or every module),
// taken in whole months, in which one of `contas` shows a figure: an amount
// entered in it, or a balance brought into it. The period's text ("01/01/2024 a
// 31/03/2024") and those accounts; none when no such period.
struct FigurasBloqueadas {
    QString periodo;
    std::vector<qint64> contas;
};
std::optional<FigurasBloqueadas> FigurasEmPeriodoBloqueado(int empresa, const std::vector<qint64>& contas);

// The account the chart's order puts `codigo` under, as the statements once
// walked it: an analytic account under the nearest non-analytic row before it,
// a synthetic one under the nearest synthetic account before it of a lower
// level; 0 when none, or for a level-1 account.
qint64 SuperiorPelaOrdem(const std::vector<LinhaPlano>& plano, qint64 codigo);

// What the chart window tells of the company's account `codigo` when the
// chart's order would put it under another branch than its classification
// does, which the totals follow; empty when they agree.
QString OrdemForaDoRamo(int empresa, qint64 codigo);

}  // namespace ctb::frame
