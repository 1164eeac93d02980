/*
 * Turns month numbers into names and back through one shared list, whose order is the whole rule:
 * a month's number is its position plus one.
 */
#include "uMeses.h"

namespace ctb::reports {

const QStringList& NomesMeses()
{
    static const QStringList meses = {QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
                                      QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
                                      QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
                                      QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};
    return meses;
}

// indexOf gives -1 for a text not in the list, so the sum is 0; "Março" is at 2 and gives 3.
int NumeroMes(const QString& mes) { return int(NomesMeses().indexOf(mes)) + 1; }

QString ExtensoMes(int mes) { return mes >= 1 && mes <= 12 ? NomesMeses().at(mes - 1) : QString(); }

}  // namespace ctb::reports
