#pragma once
// The main program's window: it picks the active company and the processing date,
// shows them in its status line, and opens the module's windows by name.

#include "ControlsFwd.h"
#include "Form.h"
#include "Modulos.h"

class QListWidget;
class QSpinBox;

class JanelaPrincipal : public ctb::ui::Form {
public:
    // What each row of the window list holds besides its text.
    enum Papel { PapelNome = Qt::UserRole, PapelTitulo };

    // The modules are loaded and the database open. Makes the first company
    // active with its own processing date.
    JanelaPrincipal(Modulo& base, Modulo& contabil);
    ~JanelaPrincipal() override;

    // Opens the window of that name through the module's dispatcher.
    void abrir(const QString& nome);
    // Makes the chosen company active with the date in the date edit, or with the
    // company's own date when the edit is blank; refused while a module window is open.
    bool ativarEmpresa();
    // The DARF command: asks the arguments of the module's ImprimirDARF and calls it.
    void darf();

    QListWidget* lista() const { return m_lista; }
    ctb::ui::StatusBar* status() const { return m_status; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool janelaDoModuloAberta() const;
    // Closes every module window by its own rules and frees it. False when one
    // refuses (it stays, open); with `forcar` it is freed all the same.
    bool fecharJanelas(bool forcar);
    void listarJanelas();
    // Shows the active company and date, as the base module holds them.
    void mostrarAtiva();

    Modulo& m_base;
    Modulo& m_contabil;
    QSpinBox* m_empresa;
    ctb::ui::DateEdit* m_data;
    ctb::ui::Button* m_ativar;
    QListWidget* m_lista;
    ctb::ui::StatusBar* m_status;
    int m_empresaAtiva = 0;
};
