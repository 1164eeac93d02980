#include "uPesquisa.h"

#include "Controls.h"
#include "ClientDataSet.h"
#include "Query.h"
#include "uDados.h"
#include "uRegistro.h"
#include "uRelatorioGrade.h"
#include "uExportaGrade.h"
#include "Udatamod.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>

namespace ug {

ctb::ui::FormVar<TfmPesquisa> fmPesquisa;

TfmPesquisa::TfmPesquisa() : Form(QStringLiteral("fmPesquisa"))
{
    setDefaultCloseAction(ctb::ui::CloseAction::Free);
    setKeyPreview(true);
    dbgdGeral = new ctb::ui::DbGrid(QStringLiteral("dbgdGeral"), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(dbgdGeral);
    resize(800, 400);
    dbgdGeral->OnTitleClick = [this](int column) { dbgdGeralTitleClick(column); };
    // A row typed in the grid is saved before the window closes; a refused save keeps it open.
    OnCloseQuery = [this](bool& canClose) {
        if (ctb::db::DataSet* ds = dbgdGeral->dataSet())
            canClose = SalvarAntesDeFechar(*ds);
    };
    // Esc in a row being edited belongs to the grid, which cancels it.
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        const ctb::db::DataSet* ds = dbgdGeral->dataSet();
        if (key == Qt::Key_Escape && !dbgdGeral->editorVisible() && !(ds && ds->isEditing())) {
            key = 0;
            Close();
        }
    };
}

void TfmPesquisa::dbgdGeralTitleClick(int column) { OrdenarPorColuna(*dbgdGeral, column); }

TfmPesquisa* CriarFmPesquisa() { return ctb::ui::createForm(fmPesquisa); }

namespace {

void anexar(ctb::ui::DbGrid& grid, const QString& name)
{
    auto* menu = new ctb::ui::PopupMenu(name, &grid);
    menu->addItem(QStringLiteral("miCopiar"), QStringLiteral("Copiar"), [&grid] {
        const QModelIndex i = grid.currentIndex();
        if (i.isValid())
            QApplication::clipboard()->setText(i.data().toString());
    });
    menu->addItem(QStringLiteral("miCopiarLinhas"), QStringLiteral("Copiar Linhas"), [&grid] {
        const auto* model = grid.model();
        QStringList lines, titles;
        for (int c = 0; c < model->columnCount(); ++c)
            if (!grid.isColumnHidden(c))
                titles << model->headerData(c, Qt::Horizontal).toString();
        lines << titles.join(u'\t');
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                if (!grid.isColumnHidden(c))
                    cells << model->index(r, c).data().toString();
            lines << cells.join(u'\t');
        }
        QApplication::clipboard()->setText(lines.join(u'\n'));
    });
    menu->addItem(QStringLiteral("miExportarPlanilha"), QStringLiteral("Exportar para Planilha..."), [&grid] {
        TDialogoSalvar& dialogo = dmGlobal->sdGeral;
        dialogo.Filter = FiltroPlanilha;
        struct LimpaFiltro {
            TDialogoSalvar& d;
            ~LimpaFiltro() { d.Filter.clear(); }
        } limpa{dialogo};
        if (dialogo.Execute())
            GridToExcelFile(grid, dialogo.FileName);
    });
    menu->addItem(QStringLiteral("miImprimirGrade"), QStringLiteral("Imprimir Grade"), [&grid] { GridtoRelatorio(grid); });
    menu->attachTo(&grid);
}

}  // namespace

void AnexarPuGeral(ctb::ui::DbGrid& grid) { anexar(grid, QStringLiteral("puGeral")); }
void AnexarPuPesq(ctb::ui::DbGrid& grid) { anexar(grid, QStringLiteral("puPesq")); }

void OrdenarPorColuna(ctb::ui::DbGrid& grid, int column)
{
    // The grid remembers its last sort; it changes only once the sort is done.
    static const char* const SortColumn = "ugSortColumn";
    static const char* const SortDescending = "ugSortDescending";
    auto* source = grid.dataSource();
    if (column < 0 || !source)
        return;
    const QString field = grid.column(column).fieldName();
    // A memory table is ordered by its index, in place.
    if (auto* table = dynamic_cast<ctb::db::ClientDataSet*>(source->dataSet())) {
        if (!table->isActive() || !table->findField(field))
            return;
        SalvarAlteracoes(*table);
        const QVariant last = grid.property(SortColumn);
        const bool descending = last.isValid() && last.toInt() == column && !grid.property(SortDescending).toBool();
        const ctb::db::Bookmark here = table->isEmpty() ? ctb::db::Bookmark() : table->bookmark();
        table->setIndexFieldNames(field, descending ? field : QString());
        if (here.isValid())
            table->gotoBookmark(here);
        grid.setProperty(SortColumn, column);
        grid.setProperty(SortDescending, descending);
        return;
    }
    auto* query = dynamic_cast<ctb::db::Query*>(source->dataSet());
    if (!query)
        return;
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (!plainName.match(field).hasMatch() || !query->findField(field))
        return;
    if (query->isActive())
        SalvarAlteracoes(*query);  // a refused save stops the sort with the row in edit
    const QVariant last = grid.property(SortColumn);
    const bool descending = last.isValid() && last.toInt() == column && !grid.property(SortDescending).toBool();
    const ctb::db::Bookmark here = query->isActive() ? query->bookmark() : ctb::db::Bookmark();
    const QString sql = TrocaOrderBy(query->sql(), field + (descending ? QStringLiteral(" desc") : QString()));
    if (sql != query->sql() || !query->isActive()) {
        const QString base = query->baseSql;
        query->setSql(sql);
        query->baseSql = base;
        query->open();
        if (here.isValid())
            query->gotoBookmark(here);
    }
    grid.setProperty(SortColumn, column);
    grid.setProperty(SortDescending, descending);
}

void MostrarSQLGenerico(const QString& titulo, const QString& sql, const ctb::db::Params& valores)
{
    ctb::db::Query consulta(dmGlobal->Database1, QStringLiteral("quSQLGenerico"));
    consulta.setSql(sql);
    for (const auto& [nome, valor] : valores)
        consulta.setParam(nome, valor);
    // A statement that fails leaves no window behind.
    consulta.open();
    // A text column as wide as its longest value, not its declared size, so the
    // columns of a short list stand side by side in the window.
    for (ctb::db::Field* campo : consulta.fields())
        if (campo->dataType() == ctb::db::FieldType::String)
            campo->setDisplayWidth(4);
    for (consulta.first(); !consulta.eof(); consulta.next())
        for (ctb::db::Field* campo : consulta.fields())
            if (campo->dataType() == ctb::db::FieldType::String)
                campo->setDisplayWidth(std::min(40, std::max(campo->displayWidth(), int(campo->displayText().trimmed().size()))));
    consulta.first();
    ctb::db::DataSource fonte(&consulta);
    TfmPesquisa* form = CriarFmPesquisa();
    form->setBorderStyle(ctb::ui::BorderStyle::Sizeable);
    form->setFormStyle(ctb::ui::FormStyle::Normal);
    form->setCaption(titulo);
    form->dbgdGeral->setReadOnly(true);
    form->dbgdGeral->setDataSource(&fonte);
    AnexarPuPesq(*form->dbgdGeral);
    // The window frees itself on close; the grid lets go of the rows first.
    struct Soltar {
        ~Soltar()
        {
            if (fmPesquisa)
                fmPesquisa->dbgdGeral->setDataSource(nullptr);
        }
    } soltar;
    form->ShowModal();
}

}  // namespace ug
