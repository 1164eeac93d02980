#pragma once
// The database brought up to date from the schema scripts when the program
// starts. An update that takes more than a moment shows the progress window with
// the script and its statement; it cannot be cancelled halfway, and the window
// says so (a kill does no harm: the next start goes on from the last step
// committed). A signal that ends the program stops it at once. Where it stands
// goes to the trace as it moves, and each script finished.

#include "Guard.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <stdexcept>

namespace ctb::db {
class Connection;
}

namespace ug {

// How long an update runs before the progress window shows.
inline constexpr int MomentoAtualizacaoMs = 500;

// "Atualizando o banco de dados: 0044_book_line_situation.sql (instrução 3 de 4)."
// and the line that says it cannot be cancelled.
QString TextoAtualizacao(const QString& script, int instrucao, int instrucoes);

// An update stopped by a signal that ends the program: the statement under way
// was cancelled and its step rolled back.
class AtualizacaoInterrompida : public std::runtime_error {
public:
    AtualizacaoInterrompida();
};

// Applies the scripts of `pastaEsquema` the database lacks (ctb::db::applyScripts)
// on a thread of its own, so that the window keeps painting through a long
// statement; returns the scripts finished, or raises the update's error. A signal
// that ends the program (ctb::ui::endOnSignals) cancels the statement under way
// and raises AtualizacaoInterrompida.
QStringList AtualizarBanco(ctb::db::Connection& banco, const QString& pastaEsquema);

// What a failed update tells the user, in Portuguese, and its detail (the
// runner's place and the engine's words): another program using the database,
// the sentence of a script's own refusal, a script changed since an update
// stopped in it, an object of a script's name in another shape than the script
// makes it (named, with both shapes), an update a signal interrupted, or the
// script and statement that failed. Each but the last says the update goes on
// at the next start.
ctb::ui::ErrorText FalhaAtualizacao(const std::exception& e);

}  // namespace ug
