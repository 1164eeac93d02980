// Start, attach, open a query over a whole table without a sort, fetch 50 rows,
// exit: what a window does when it opens on a large table.
#include "Connection.h"
#include "Query.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATABASE TABLE\n", argv[0]);
        return 2;
    }
    ctb::db::ConnectionParams p;
    p.database = QString::fromLocal8Bit(argv[1]);
    ctb::db::Connection conn(p);
    conn.open();
    ctb::db::Query q(conn, "quBench");
    q.setSql(QStringLiteral("select * from ") + QString::fromLatin1(argv[2]));
    q.open();
    int rows = 1;
    while (rows < 50 && (q.next(), !q.eof()))
        ++rows;
    return rows == 50 ? 0 : 1;
}
