#pragma once
// The window dispatcher: the twenty names the main program opens, each with its
// window's initial caption and the window it shows. A name whose window is not
// built shows "Janela não encontrada!".

#include <QString>
#include <QStringList>
#include <functional>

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
// Gives a row a window shown modal and built anew on every call.
void RegistrarJanelaModal(const QString& nome, std::function<void()> mostrar);

}  // namespace ctb::frame
