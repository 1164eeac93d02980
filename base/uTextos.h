#pragma once
// Text helpers of the base module shared by the module's reports and routines.

#include <QString>

namespace ug {

// The month's Portuguese name in upper case ("JANEIRO" .. "DEZEMBRO"), as the
// progress texts print it; dates written out ("14 de março de 2024") lower it.
// Empty outside 1..12.
QString RetornaMesExtenso(int mes);

}  // namespace ug
