#pragma once
// The main program's "Pesquisa geral": asks for a kind of the module's general
// lookup by its name and three column names, runs the lookup through the export
// and shows the three texts that came back, or that nothing was chosen.

class Modulo;

void PesquisaGeral(Modulo& contabil);
