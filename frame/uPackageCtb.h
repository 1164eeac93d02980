#pragma once
// The window dispatcher: the twenty names the main program opens, each with its
// window's initial caption and the window it shows. A name whose window is not
// built shows "Janela não encontrada!".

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
// Shows the window of `nome` (exact and case-sensitive).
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
