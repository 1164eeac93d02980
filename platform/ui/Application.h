#pragma once
// Application-wide set-up of the window layer, once, after the QApplication exists:
// Qt's own texts in Portuguese (buttons "Cancelar", "Sim", file dialogs), the
// locale of Qt's widgets (calendar, spin boxes) set to pt-BR, the key
// dispatcher that gives windows their key preview, and the dataset saves that
// paint and tell while they wait on a row (WaitingWrite.h).

class QApplication;

namespace ctb::ui {

// True when Qt's pt-BR translations were found and loaded.
bool setupApplication(QApplication& app);

}  // namespace ctb::ui
