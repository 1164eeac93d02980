#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C, a closed terminal) end
// the program by itself. The handler only notes the signal (a byte down a pipe);
// the event loop acts on it: from then on nobody is there to answer, so no dialog
// is shown (Modal.h), a row still typed is dropped, never saved nor asked about
// (PendingRow.h), a run that offers "&Cancelar" is cancelled, and every event
// loop ends with 128 + the signal. The main program then frees its windows
// without their closing rules, and the data module leaves uncommitted work to the
// connection's close, which rolls it back and detaches. The same signal a second
// time ends the program at once by the signal's own default action.

namespace ctb::ui {

// Installs the handlers. The database engine installs its own for SIGINT and
// SIGTERM on its first attachment, and they shut the engine down under the open
// windows: takeSignalsBack, right after it, gives the signals back to these.
void endOnSignals();
// Reinstalls the handlers when endOnSignals was called; nothing otherwise (a
// program that does not end on signals keeps the engine's).
void takeSignalsBack();
// The signal the program is ending on; 0 while none came.
int endingSignal();

}  // namespace ctb::ui
