#pragma once
// The links of the project's pages (README.md and every other .md file of the
// tree): a relative link must name a file or folder of the tree, and a link to a
// heading (`page.md#heading`, `#heading`) a heading that page has.

#include <QString>
#include <QStringList>

namespace ctb::floors {

struct LinkResult {
    int pages = 0;           // .md files read
    int links = 0;           // relative links checked
    QStringList faults;      // "page:line: why", in path order
};

// Reads every .md file under root, leaving out hidden folders and build trees.
LinkResult checkLinks(const QString& root);

// The anchor a heading's text takes: lower case, letters, digits, '_' and '-'
// kept, blanks made '-', everything else dropped.
QString anchorOf(const QString& heading);

}  // namespace ctb::floors
