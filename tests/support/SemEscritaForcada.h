#pragma once
// Forced writes off on a database copy: with them on, a commit waits for a dozen
// synchronous page writes, and on a shared disk that wait (tens of
// milliseconds) hides the work a test or a benchmark runs thousands of times.
#include "ConnectionParams.h"

#include <firebird/Interface.h>
#include <ibase.h>

namespace ctb::test {

inline void semEscritaForcada(const ctb::db::ConnectionParams& p)
{
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::ThrowStatusWrapper st(master->getStatus());
    Firebird::IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, p.user.toUtf8().constData());
    if (!p.password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, p.password.toUtf8().constData());
    dpb->insertInt(&st, isc_dpb_force_write, 0);
    Firebird::IAttachment* att = master->getDispatcher()->attachDatabase(
        &st, p.database.toUtf8().constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    att->detach(&st);
    dpb->dispose();
    st.dispose();
}

}  // namespace ctb::test
