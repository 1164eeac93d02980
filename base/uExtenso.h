#pragma once
// Amounts in words, as terms and cheques write them.

#include "Currency.h"

#include <QString>

namespace ug {

// The amount in upper-case words with its unit: "UM REAL", "TRINTA REAIS",
// "DOIS MILHÕES DE REAIS", "MIL E DUZENTOS REAIS E CINQUENTA CENTAVOS",
// "CINQUENTA CENTAVOS". The words are ICU's pt-BR spell-out.
// - linhas: 1 gives the text as it is, not padded; 2 breaks it at a blank into a
//   first line of at most `largura` characters and a second one starting with
//   `recuo` blanks, each filled with `preenchimento` up to `largura`, joined by "\n".
// - moedaSingular, moedaPlural: the unit's names; "REAL" and "REAIS" when empty.
// - casas: 2 writes the cents ("CENTAVO", "CENTAVOS"), 0 the whole units only.
// The amount is first rounded to the cent, half away from zero, as it prints
// (0,005 is "UM CENTAVO"), never truncated.
QString ValorExtenso(int linhas, ctb::Currency valor, const QString& moedaSingular, const QString& moedaPlural,
                     int casas, int largura, const QString& preenchimento, int recuo);

}  // namespace ug
