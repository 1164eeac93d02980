#pragma once
// The steps the legacy report windows share around their outside report program:
// the earlier listing removed, the program run and waited for, its listing printed
// or shown, and the sample listings of their report lists.

#include <QString>

namespace ctb::ui {
class Memo;
}

namespace ug {

// The listing the outside programs leave in the system folder.
inline constexpr const char* kListagemRelatorio = "cobsp1.lst";

// A path in the system folder.
QString NoCaminhoSistema(const QString& nome);

// Removes the listing of an earlier run, so that it never passes for this run's;
// one that cannot be removed stops the run with the reason.
void RemoverListagemAnterior();

// Runs `comando` with "/p:1" in the system folder and waits for it in the
// cancellable waiting window. True when it ran to its end. Without a command:
// "Programa de relatórios não configurado. Arquivos gerados em <folder>."; a
// program that does not start: the command and the reason. Both give false.
bool ExecutarProgramaRelatorio(const QString& comando);

// The listing printed, or shown as the machine is set; a missing listing stops
// with "Relatório não encontrado: cobsp1.lst.".
void MostrarListagemRelatorio(bool imprimir);

// The sample listing "<prefixo>NN.lst" of the system folder (NN the index with
// two digits) into the memo, read as Windows-1252; empty when there is none.
void MostraExemploRelatorioMemo(ctb::ui::Memo& memo, const QString& prefixo, int indice);

}  // namespace ug
