#pragma once
// A script as the program ran it before it counted a script's steps: each DDL
// statement and each COMMIT committed as it ran, the rest at the end, and the
// script recorded only once it was done. Killed after `count` of its statements,
// it leaves its last commit's work and no record. Returns where it committed:
// after how many statements, each time.
#include "Connection.h"
#include "ScriptRunner.h"
#include "Statement.h"

namespace ctb::test {

inline QList<int> runAsTheEarlierProgramKilledAfter(db::Connection& conn, const QList<db::ScriptStatement>& statements,
                                                    int count)
{
    QList<int> commits;
    auto tx = conn.beginTransaction();
    for (int i = 0; i < count && i < statements.size(); ++i) {
        const db::ScriptStatement& st = statements[i];
        bool commit = st.kind == db::ScriptStatement::Kind::Commit;
        if (!commit) {
            db::Statement s(conn, st.text, tx.get(), false);
            s.execute();
            commit = s.isDdl();
        }
        if (commit) {
            tx->commitRetaining();
            commits << i + 1;
        }
    }
    tx->rollback();
    return commits;
}

}  // namespace ctb::test
