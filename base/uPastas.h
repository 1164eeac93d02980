#pragma once
// Folders under the system folder that routines write into.

#include <QString>

namespace ug {

// Creates the folder and any parents it lacks; an existing folder is left as it
// is. "\" separates folders as "/" does. True when the folder exists afterwards.
bool CreatePath(const QString& pasta);

}  // namespace ug
