#pragma once
// Plain-text files of outside programs (Windows-1252): printed, shown and edited.

#include <QString>
#include <functional>

class QPrinter;

namespace ug {

// The file's text as it was written (ctb::report::fromTextFile: Windows-1252, or
// UTF-8 with or without its mark), line breaks as "\n"; raises
// "Relatório não encontrado: <name>." when it cannot be read.
QString LerArquivoTexto(const QString& arquivo);

// Prints the listing in a monospace font through the print dialog (form feeds
// start a new page); false when the user cancelled.
bool ImprimirArquivo(const QString& arquivo);
bool ImprimirArquivo(const QString& arquivo, QPrinter& impressora);

// The listing in the read-only viewer "fmVisualizadorTexto" (modeless, monospace,
// freed on close).
void VisualizarArquivo(const QString& arquivo);

// Shows a written file as this machine is set to: the program of the setting
// "Relatorios/Visualizador" with the file's path, else VisualizarArquivo.
// "Visualizador de relatórios não encontrado." when that program does not start.
void MostrarArquivo(const QString& arquivo);
// Tests put their own opener in its place (nullptr puts the real one back).
void DefinirMostrarArquivo(std::function<void(const QString&)> abrir);

// The modal editor "fmEditorTexto" on the file (empty when missing): "&Salvar"
// writes it back in Windows-1252 with CR LF; true when saved.
bool EditarArquivo(const QString& arquivo, const QString& titulo);

}  // namespace ug
