#pragma once
// Entries lie only on analytic accounts. A test whose links name accounts of the
// sample chart's upper levels (their codes are the figures the test reads) makes
// those accounts analytic first.

#include "Connection.h"

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace ctb::test {

inline void ContasAnaliticas(db::Connection& db, std::initializer_list<int> contas, int empresa = 1)
{
    for (int conta : contas)
        if (db.execute(QStringLiteral("update ACBC15PC set PCTIPO = 'A' where PACODIGO = :e and PCCODIGO = :c"),
                       {{QStringLiteral("e"), empresa}, {QStringLiteral("c"), conta}})
            != 1)
            throw std::logic_error("ContasAnaliticas: account " + std::to_string(conta) + " is not in the chart");
}

}  // namespace ctb::test
