#pragma once
// Window placement, grid layouts and the progress window under their base names.
// Placement and layouts live in the per-machine settings file, one group per
// window or grid, named after its object name.

#include <QString>
#include <functional>

class QWidget;
class QTableView;

namespace ctb::ui {
class ProgressWindow;
}

namespace ug {

void CarregarConfiguracaoJanela(QWidget& window, bool = false, int = 0, const QString& = {});
void SalvarConfiguracaoJanela(QWidget& window, bool = false, int = 0, const QString& = {});
// true restores the grid's column layout, false saves it.
void SalvarConfiguracaoDBGrid(QTableView& grid, bool restore);

// "Mostrar" shows the progress window with `count` as its maximum, with
// "&Cancelar" (and Esc) when `cancelavel`, read by SplashForm().cancelled();
// "Incrementar" (or "Inc") advances it one step with a new text; "Ocultar" hides it.
void PreparaSplashForm(int count, const QString& text, const QString& action, bool cancelavel = false);
// The progress window itself, created on first use.
ctb::ui::ProgressWindow& SplashForm();

// The main program's register commands ("Fornecedores" ...): a window runs one
// and then refreshes what it shows. The main program installs the handler
// (UgDefinirCadastroPrincipal); without one nothing opens.
void AbrirCadastroPrincipal(const QString& cadastro);
void DefinirCadastroPrincipal(std::function<void(const QString&)> handler);

}  // namespace ug
