#pragma once
// The main program's fiscal-book line search: runs the module's export and shows
// the code and kind of the line chosen, or that nothing was chosen.

class Modulo;

void PesquisaLivroFiscal(Modulo& contabil);
