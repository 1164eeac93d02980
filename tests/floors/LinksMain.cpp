// doc_links <source-dir>: one line per link of the project's pages that names no
// file or heading, exit 1; nothing and exit 0 when every link holds.
#include "Links.h"

#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: doc_links <source-dir>\n";
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const auto result = ctb::floors::checkLinks(root);
    if (result.pages == 0 || !QDir(root).exists("README.md")) {
        // A wrong path must not pass as a tree whose links all hold.
        err << "doc_links: no README.md under " << root << "\n";
        return 2;
    }
    QTextStream out(stdout);
    for (const QString& line : result.faults)
        out << line << "\n";
    return result.faults.isEmpty() ? 0 : 1;
}
