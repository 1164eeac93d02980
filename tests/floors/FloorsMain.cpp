// floors <source-dir>: one line per include against the order of floors, exit 1;
// nothing and exit 0 when every include keeps to it.
#include "Floors.h"

#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: floors <source-dir>\n";
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir(root).exists()) {
        err << "floors: no folder " << root << "\n";
        return 2;
    }
    const auto result = ctb::floors::check(root);
    if (result.sources == 0) {
        // A wrong path must not pass as a clean tree.
        err << "floors: no C++ files under " << root << "\n";
        return 2;
    }
    QTextStream out(stdout);
    for (const QString& line : result.violations)
        out << line << "\n";
    return result.violations.isEmpty() ? 0 : 1;
}
