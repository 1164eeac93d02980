#pragma once
// Edits the report windows build by the dozen: a named edit of a given length and
// a date typed with a two-digit year.

#include "Controls.h"

namespace ug {

inline ctb::ui::Edit* EditTamanho(const char* nome, int maximo, QWidget* pai)
{
    auto* e = new ctb::ui::Edit(QString::fromLatin1(nome), pai);
    e->setMaxLength(maximo);
    return e;
}

inline ctb::ui::DateEdit* DataAnoCurto(const char* nome, QWidget* pai)
{
    auto* d = new ctb::ui::DateEdit(QString::fromLatin1(nome), pai);
    d->setTwoDigitYear(true);
    return d;
}

}  // namespace ug
