#pragma once
// The sample database for tests that need data: every script of schema/ applied
// to a new database, sample company included. The file is built once (per set of
// scripts, whatever the number of test processes) and each caller gets a copy
// of its own, embedded or on the loopback server as the run says.

#include "ConnectionParams.h"

#include <QString>

namespace ctb::test {

// The folder of schema scripts the program applies.
QString schemaFolder();
// The built sample file, building it on first use.
QString sampleFile();
// A fresh copy of the sample database, unique to this call, named after `name`.
db::ConnectionParams sampleDatabase(const QString& name);

}  // namespace ctb::test
