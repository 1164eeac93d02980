#pragma once
// The window registry: the dispatcher's twenty names, each with its window's
// initial caption, and the windows the folders above give them when the module's
// face registers them. A name whose window is not registered shows "Janela não
// encontrada!".

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace ctb::db {
class Field;
class Query;
}  // namespace ctb::db
namespace ctb::ui {
class Form;
}

namespace ctb::frame {

// The names in the dispatcher's order.
QStringList NomesJanelas();
// The initial caption of the window of `nome`; the windows start with it.
QString TituloJanela(const QString& nome);
// The dispatcher's row at `indice` (from 0): its name and initial caption, texts
// kept for the module's life; false past the last row.
bool LinhaJanela(int indice, const char** nome, const char** titulo);
// Shows the window of `nome` (exact and case-sensitive). Only the windows
// registered so far: callers go through the module's exports, which register
// every folder's windows first.
void MostrarJanela(const QString& nome);
// Gives a row its window: `instancia` returns the window, creating it into its
// module variable when that is empty. For tests and for windows as they are built.
void RegistrarJanela(const QString& nome, std::function<ui::Form*()> instancia);
// Windows the main program creates itself (CriaJanelaCtb), apart from the
// dispatcher's names: `instancia` returns the window, creating it into its module
// variable when that is empty.
void RegistrarJanelaPrograma(const QString& nome, std::function<ui::Form*()> instancia);
// Shows that window modeless, or brings an open one forward; an unknown name
// shows "Janela não encontrada!".
void CriarJanelaPrograma(const QString& nome);
// Gives a row a window shown modal and built anew on every call.
void RegistrarJanelaModal(const QString& nome, std::function<void()> mostrar);
// The frame's own rows: the two generic grids over the data module's tax and EPP
// band datasets.
void RegistrarJanelasFrame();

// One column of a generic grid window: its field, width and title, and optionally
// a pick list, or an ellipsis button that acts on the column's field.
struct ColunaGenerica {
    const char* field;
    int width;
    const char* title;
    QStringList pickList = {};
    std::function<void(db::Field&)> ellipsis = {};
};
// The base module's grid window over a dataset of the data module, built anew and
// shown modal under `caption` (client width 0: the window's own); the dataset is
// opened when closed and closed when the window returns.
void janelaGenerica(const QString& caption, db::Query& dataset, int clientWidth, std::vector<ColunaGenerica> columns);

}  // namespace ctb::frame
