#pragma once
// Real databases for tests: embedded files in a temporary folder, or, when the
// run is for the server (CTB_TEST_BACKEND=server), files on the loopback server
// that scripts/test starts.

#include "ConnectionParams.h"

#include <QString>

namespace ctb::test {

bool serverRun();
// False on a server run without a server: the caller skips with a notice.
bool backendAvailable();
// Parameters for a database that does not exist yet, unique to this process.
db::ConnectionParams newDatabase(const QString& name);
// The same on the tests' server whatever the run; an empty database when no
// server runs.
db::ConnectionParams newServerDatabase(const QString& name);
// The file of a test database, to copy while nobody is attached: the embedded
// path, or the loopback server's file (the tests' server runs as the tests do);
// empty for a server whose folder is out of reach.
QString databaseFile(const db::ConnectionParams& p);

}  // namespace ctb::test
