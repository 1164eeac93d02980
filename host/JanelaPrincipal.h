#pragma once
// The main program's window: it picks the active company and the processing date
// and opens the module's windows by name.

#include "Form.h"
#include "Modulos.h"

class QListWidget;
namespace ctb::ui {
class Button;
}
class QSpinBox;
namespace ctb::ui {
class DateEdit;
}

class JanelaPrincipal : public ctb::ui::Form {
public:
    // The modules are loaded and the database open.
    JanelaPrincipal(Modulo& base, Modulo& contabil);
    ~JanelaPrincipal() override;

    // Opens the window of that name through the module's dispatcher.
    void abrir(const QString& nome);
    // Makes the chosen company active; refused while a module window is open.
    bool ativarEmpresa();

    QListWidget* lista() const { return m_lista; }

private:
    bool janelaDoModuloAberta() const;

    Modulo& m_base;
    Modulo& m_contabil;
    QSpinBox* m_empresa;
    ctb::ui::DateEdit* m_data;
    ctb::ui::Button* m_ativar;
    QListWidget* m_lista;
};
