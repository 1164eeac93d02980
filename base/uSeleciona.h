#pragma once
// Small modal prompts of the base module: a date, a number, a field name. Each
// returns true on OK with the value written back, false on cancel with the value
// untouched.

#include "Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace ug {

bool SelecionaData(const QString& caption, const QString& prompt, QDate& value);
bool SelecionaValorInteiro(const QString& caption, const QString& prompt, qint64& value);
bool SelecionaValorNumerico(const QString& caption, const QString& prompt, ctb::Currency& value);
// A name from the list ("Pesquisa de Campo", "Filtro", the field names).
bool SelecionaFitraLista(const QString& title, const QString& prompt, const QStringList& names, QString& chosen);

}  // namespace ug
