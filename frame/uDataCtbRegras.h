#pragma once
// Small steps that the data module's rules share.

#include "DataSet.h"
#include "TavoCpr70.h"
#include "Udatamod.h"
#include "uLog.h"

namespace ctb::frame {

// Tells the sibling module of the dataset's event.
inline void hook(db::DataSet& d, const char* event) { ug::HalvDevVerificarEvento(d, QString::fromLatin1(event)); }

// Makes the shared transaction's work durable, keeping it open.
inline void commit() { ug::dmGlobal->IBTransaction1().commitRetaining(); }

// An audit line in the name of the database login.
inline void audit(const QString& action, const QString& detail, const QString& table)
{
    ug::GravaLog(ug::dmGlobal->IbUserName, action, detail, table);
}

}  // namespace ctb::frame
