#pragma once
// Outside programs: started from a command line, and waited for in a window that
// keeps painting and can cancel.

#include <QString>
#include <QStringList>

namespace ug {

enum class FimExecucao { NaoIniciou, Terminou, Cancelada };

// Starts `comando` (a program and its arguments, split as a shell would, with no
// shell) followed by `argumentos`, in the folder `pasta`. Without `aguardar` it
// returns at once (Terminou once started). With it, the modal window
// "fmAguardaPrograma" waits for the end, without time limit; its "&Cancelar" (or
// closing it) ends the program. When it does not start, `erro` (when given) gets
// the reason.
FimExecucao Executa(const QString& comando, const QStringList& argumentos, const QString& pasta, bool aguardar,
                    QString* erro = nullptr);

}  // namespace ug
