#pragma once
// The floors the code is built in, lowest first, and the check that no source
// includes a header from a floor its own may not include. Every folder is on the
// compiler's include path, so an include names a header by its file name alone;
// the check finds that header in the tree and compares the two floors.

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace ctb::floors {

struct Floor {
    QString name;         // "ledger", "platform/ui dialogs", "tests/ledger"
    QString folder;       // relative to the source root: "platform/ui"
    QStringList files;    // when not empty, only these files directly in the folder
    QStringList allowed;  // names of the floors its files may include, besides its own
};

// The whole table: product floors with their allowed floors already closed over,
// then the tests' folders, bench and this check's own folder.
const QList<Floor>& table();
const Floor* floorNamed(const QString& name);

// The floor a file belongs to (path relative to the root, '/' separated): the
// floor of the longest folder holding it, a floor naming the file before its
// folder's. Nothing when no floor's folder holds it.
const Floor* floorOf(const QString& relativePath);

bool mayInclude(const Floor& from, const Floor& to);

struct Result {
    int sources = 0;         // C++ files read
    QStringList violations;  // one line each, in path order
};

// The files under root that `wanted` takes (paths relative to root, '/'
// separated, in path order), leaving out hidden folders and build trees (folders
// holding CMakeCache.txt).
QStringList filesUnder(const QString& root, const std::function<bool(const QFileInfo&)>& wanted);

// Reads every C++ source and header under root, leaving out hidden folders and
// build trees (folders holding CMakeCache.txt).
Result check(const QString& root);

}  // namespace ctb::floors
