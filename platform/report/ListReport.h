#pragma once
// The generic list report many windows print through: a title, a second line,
// the area ("Contabilidade"), a further heading, the screen code, columns of a
// heading and a field (with an optional width in screen pixels), and a footer
// text, on A4 portrait or landscape. Previewed or printed.
//
//   ListReport r;
//   r.dataSet = &quCtbContas;
//   r.title = "Cadastro do Plano de Contas";
//   r.subtitle = companyName;
//   r.area = "Contabilidade";
//   r.screenCode = "Pcb01";
//   r.addColumn("Código", "pcCODIGO");
//   r.addColumn("Descrição", "pcdescricao", 250);
//   r.preview();

#include "PageModel.h"
#include "Preview.h"

#include <QDateTime>
#include <vector>

namespace ctb::db {
class DataSet;
}

namespace ctb::report {

struct ListColumn {
    QString heading;
    QString field;
    int width = 0;  // 96-dpi pixels; 0: from the field's size
};

class ListReport {
public:
    db::DataSet* dataSet = nullptr;  // none: the headings alone
    QString title, subtitle, area, heading, screenCode, footer;
    std::vector<ListColumn> columns;
    Orientation orientation = Orientation::Portrait;  // on A4

    void addColumn(const QString& heading, const QString& field, int width = 0);

    // The pages, with the date and time given (now when not valid).
    Document prepare(const QDateTime& printed = {}) const;
    void preview(const PreviewOptions& options = {}) const;
    // The print dialog, then the default printer; false when cancelled.
    bool print() const;
};

}  // namespace ctb::report
