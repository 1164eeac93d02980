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
// A text typed under an edit mask ("9.9.9.99.999;0;_"): the stored text comes
// back, without the literals the mask does not keep.
bool SelecionaMascara(const QString& title, const QString& prompt, const QString& mask, QString& text);
// A branch of EA, listed as code and name ("Informe a Filial:"); the code comes
// back in `filial`, empty when none was chosen.
bool SelecionaFilial(const QString& prompt, QString& filial);
// A name from the list ("Pesquisa de Campo", "Filtro", the field names).
bool SelecionaFitraLista(const QString& title, const QString& prompt, const QStringList& names, QString& chosen);

}  // namespace ug
