#include "uTextos.h"

namespace ug {

QString RetornaMesExtenso(int mes) {
  static const char* const nomes[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                      "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
  if (mes < 1 || mes > 12) return {};
  return QString::fromUtf8(nomes[mes - 1]);
}

}  // namespace ug
