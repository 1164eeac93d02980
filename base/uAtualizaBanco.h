#pragma once
// The database brought up to date from the schema scripts when the program
// starts. An update that takes more than a moment shows the progress window with
// the script and its statement; it cannot be cancelled halfway, and the window
// says so (a kill does no harm: the next start goes on from the last step
// committed). Where it stands goes to the trace as it moves, and each script
// finished.

#include <QString>
#include <QStringList>

namespace ctb::db {
class Connection;
}

namespace ug {

// How long an update runs before the progress window shows.
inline constexpr int MomentoAtualizacaoMs = 500;

// "Atualizando o banco de dados: 0044_book_line_situation.sql (instrução 3 de 4)."
// and the line that says it cannot be cancelled.
QString TextoAtualizacao(const QString& script, int instrucao, int instrucoes);

// Applies the scripts of `pastaEsquema` the database lacks (ctb::db::applyScripts)
// on a thread of its own, so that the window keeps painting through a long
// statement; returns the scripts finished, or raises the update's error.
QStringList AtualizarBanco(ctb::db::Connection& banco, const QString& pastaEsquema);

}  // namespace ug
