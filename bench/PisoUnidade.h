#pragma once
// A floor that posts entries a unit at a time through the engine's own
// interface: the entry routine's statements and the unit's savepoint, each
// prepared once on the connection's shared transaction, timed from the start.
#include "Preparado.h"
#include "Rodadas.h"

namespace bench {

struct PisoPorUnidade : Piso {
    explicit PisoPorUnidade(ctb::db::Connection& c)
        : Piso(c), entrada(m.st, att, tra), abre(m.st, att, tra, "SAVEPOINT UOW_1"),
          fecha(m.st, att, tra, "RELEASE SAVEPOINT UOW_1")
    {
    }
    PisoLancamento entrada;
    Preparado abre, fecha;
    const Data hoje{diasMotor(QDate::currentDate())};
    const Preparado::Valor nulo;
    const std::int64_t um = 1;
};

}  // namespace bench
