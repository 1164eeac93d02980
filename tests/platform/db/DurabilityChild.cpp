// Helper process for the durability test: posts and commit-retains one row,
// posts a second without commit, says "ready" on stdout and waits to be killed.
#include "Connection.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    ctb::db::ConnectionParams p;
    p.database = QString::fromLocal8Bit(argv[1]);
    p.user = qEnvironmentVariable("CTB_DB_USER", QStringLiteral("SYSDBA"));
    p.password = qEnvironmentVariable("CTB_DB_PASSWORD");
    ctb::db::Connection conn(p);
    conn.open();
    conn.execute(QStringLiteral("insert into T values (1)"));
    conn.shared().commitRetaining();
    conn.execute(QStringLiteral("insert into T values (2)"));
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;)
        pause();
}
