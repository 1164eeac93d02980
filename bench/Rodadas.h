#pragma once
// What the benchmarks that alternate rounds in one process share: a status for
// the engine's interface, a timer's seconds, a median, and an engine failure's text.
#include "Connection.h"
#include "Transaction.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <algorithm>
#include <firebird/Interface.h>
#include <vector>

namespace bench {

struct Motor {
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::ThrowStatusWrapper st{master->getStatus()};
    Motor() = default;
    Motor(const Motor&) = delete;
    Motor& operator=(const Motor&) = delete;
    ~Motor() { st.dispose(); }
};

inline double segundos(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// A floor's run on the connection's shared transaction, timed from its start.
struct Piso {
    explicit Piso(ctb::db::Connection& c) : tra(c.shared().handle()), att(c.handle()) { relogio.start(); }
    QElapsedTimer relogio;
    Motor m;
    Firebird::ITransaction* tra;
    Firebird::IAttachment* att;
    double segundos() const { return bench::segundos(relogio); }
};

inline double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Commits, and reads the entries once so the deleted versions are swept now,
// not in the next round's time.
inline void comVarredura(ctb::db::Connection& c)
{
    c.shared().commit();
    c.scalar(QStringLiteral("select count(*) from ACBM19LC"));
    c.shared().commit();
}

inline QByteArray textoDaFalha(const Firebird::FbException& e)
{
    char texto[1024];
    Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
    return QByteArray(texto);
}

}  // namespace bench
