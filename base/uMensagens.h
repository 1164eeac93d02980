#pragma once
// Messages and exception reports of the base module, over the window toolkit's
// message service. An abort raises the silent abort: the operation stops and the
// window goes on.

#include "Messages.h"

#include <QString>
#include <QStringList>
#include <exception>

namespace ug {

// A warning; with `abort` set the operation stops after it is shown.
void MostraAviso(const QString& text, bool abort);
// An error, then the operation stops.
[[noreturn]] void MostraErro(const QString& text);
// The caption pressed, trimmed; "" when the box is closed without an answer.
// `semResposta`: what it gives once the program is ending with nobody to answer
// (Messages.h): the answer under which the caller writes nothing more.
QString MostraPergunta(const QString& text, const QStringList& captions, const ctb::ui::msg::Unanswered& semResposta);
// A long text in a scrollable window; with `stop` set the operation ends when it closes.
void MostraAvisoExtenso(const QString& title, const QString& text, bool stop = false,
                        const QString& buttonCaption = QStringLiteral("Confirmação"));

// The readable text of an exception: the Portuguese text of database and dataset
// errors (one the platform has no sentence for with the engine's words on the
// line below), the message of any other.
QString TratarExcecao(const std::exception& e);
// Records a database failure in the trace (" EXCEPTION --> " + message, with the
// SQL and the engine's words as detail) and shows it, the engine's words as the
// box's detail; it does not abort, the caller goes on.
void TratarExcecaoBanco(const QString& routine, const std::exception& e, const QString& sql);
// True for the silent abort, which callers pass on rather than report.
bool OperacaoAbortada(const std::exception& e);

}  // namespace ug
