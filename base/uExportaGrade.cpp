#include "uExportaGrade.h"
#include "Udatamod.h"

#include "DataSet.h"
#include "DbGrid.h"
#include "Form.h"
#include "ProgressWindow.h"
#include "PtBr.h"
#include "Spreadsheet.h"
#include "uJanela.h"
#include "uRegistro.h"

#include <QDir>
#include <QHeaderView>
#include <QProgressBar>
#include <stdexcept>

namespace ug {

using ctb::db::DataSet;
using ctb::db::Field;
using ctb::db::FieldType;

namespace {

constexpr int FetchBatch = 1000;     // rows read from the source at a time
constexpr int ProgressFrom = 5000;   // rows: a longer export shows the progress window
constexpr int ProgressEvery = 1000;  // rows between two updates of it

// Codes go out as the grid shows them: texts, numbers whose format pads with
// zeros ("0000000") and fields whose get-text rule writes what it likes.
bool asShown(const Field& f)
{
    if (f.onGetText)
        return true;
    switch (f.dataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Numeric:
    case FieldType::Float: {
        const QString format = f.displayFormat();
        return !format.isEmpty() && format.count(u'0') == format.size();
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return false;
    default:
        return true;
    }
}

// The progress window of a long export, hidden however the export ends.
class Progress {
public:
    explicit Progress(DataSet& ds) : m_ds(ds) {}
    ~Progress()
    {
        if (m_shown)
            PreparaSplashForm(0, QString(), QStringLiteral("Ocultar"));
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void rowsWritten(int rows)
    {
        if (rows < ProgressFrom || rows % ProgressEvery != 0)
            return;
        const QString text = QStringLiteral("Aguarde. Exportando para planilha... %1 registros")
                                 .arg(ctb::ptbr::formatNumber(std::int64_t(rows), QStringLiteral("###,###,##0")));
        if (!m_shown) {
            // The whole count is known once every row is read; until then the gauge just runs.
            const int steps = m_ds.canFetchMore() ? 0 : m_ds.rowCount() / ProgressEvery;
            PreparaSplashForm(steps, text, QStringLiteral("Mostrar"));
            m_shown = true;
        } else {
            PreparaSplashForm(0, text, QStringLiteral("Inc"));
        }
        QProgressBar* gauge = SplashForm().gauge();
        if (gauge->maximum() > 0)
            gauge->setValue(std::min(gauge->maximum(), rows / ProgressEvery));
        ctb::ui::processMessages();
    }

private:
    DataSet& m_ds;
    bool m_shown = false;
};

struct Column {
    const ctb::ui::GridColumn* column;
    const Field* field;  // null when the column names no field of the dataset
    bool asShown;
};

}  // namespace

void GridToExcelFile(ctb::ui::DbGrid& grid, const QString& fileName)
{
    // A row being typed is saved first (a refused save stops here), so the file
    // holds what is stored and every row comes from the source.
    if (DataSet* ds = grid.dataSet(); ds && ds->isActive())
        SalvarAlteracoes(*ds);
    std::vector<Column> columns;
    const QHeaderView* header = grid.horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int i = header->logicalIndex(v);
        if (i < 0 || i >= grid.columnCount() || !grid.column(i).visible() || grid.isColumnHidden(i))
            continue;
        const ctb::ui::GridColumn& c = grid.column(i);
        columns.push_back({&c, c.field(), c.field() && asShown(*c.field())});
    }

    ctb::report::Spreadsheet sheet(fileName);
    for (int k = 0; k < int(columns.size()); ++k) {
        sheet.setColumnWidth(k, columns[k].column->shownWidth());
        sheet.writeText(0, k, columns[k].column->title(), {true});
    }
    DataSet* ds = grid.dataSet();
    if (ds && ds->isActive()) {
        Progress progress(*ds);
        auto writeRow = [&](int line) {
            for (int k = 0; k < int(columns.size()); ++k) {
                const Column& c = columns[k];
                if (!c.field)
                    continue;
                if (c.asShown)
                    sheet.writeText(line, k, c.field->displayText());
                else
                    sheet.writeValue(line, k, c.field->value(), c.field->displayFormat());
            }
        };
        for (int row = 0;; ++row) {
            // Rows come from the source in batches; a filter may let none of a batch through.
            while (row >= ds->rowCount() && ds->canFetchMore() && ds->fetchMore(FetchBatch) > 0) {
            }
            if (!ds->withRow(row, [&] { writeRow(row + 1); }))
                break;
            progress.rowsWritten(row + 1);
        }
    }
    if (!sheet.commit()) {
        QString text = QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(fileName));
        if (!sheet.error().isEmpty())
            text += u'\n' + sheet.error();
        throw std::runtime_error(text.toStdString());
    }
}

void ExportarPlanilha(ctb::ui::DbGrid& grid)
{
    TDialogoSalvar& dialogo = dmGlobal->sdGeral;
    struct LimparFiltro {
        TDialogoSalvar& d;
        ~LimparFiltro() { d.Filter.clear(); }
    } limpar{dialogo};
    dialogo.Filter = FiltroPlanilha;
    if (dialogo.Execute())
        GridToExcelFile(grid, dialogo.FileName);
}

}  // namespace ug
