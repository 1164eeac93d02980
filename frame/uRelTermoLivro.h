#pragma once
// The opening and closing terms of an accounting book: the current term of
// dmCtb->quCtbTermo printed on its page (frxCtbTermoImp) and shown in the
// report engine's preview.

#include <QString>

namespace ctb::frame {

// Tipo "A" prints the opening term, any other value the closing term, which
// first posts the term's first page back as a whole number ("007" as "7")
// through the term's rules. The number of sheets is asked first (none given is
// 0). A book number or first page that is not a whole number stops with an error
// and prints nothing. dmRelCTB is made when missing and freed when the preview
// closes.
void ImprimirAberturaFast(const QString& Tipo);

}  // namespace ctb::frame
