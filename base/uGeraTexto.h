#pragma once
// The rows of a dataset as a fixed-width text file, the form the outside report
// programs read (layout in docs/settings.md, "Files for outside report programs").

#include <QString>
#include <functional>
#include <memory>

class QSaveFile;

namespace ctb::db {
class DataSet;
}

namespace ug {

// Writes the dataset's rows to `arquivo`, one line per row, each field at its
// width in the dataset's order: texts at their size, money (four-place numerics)
// right-aligned with `casasValor` places, other numbers with `casasNumero` places,
// whole numbers without places, dates "dd/mm/yyyy". `todasLinhas`: from the first
// row (otherwise from the current one); `nomesCampos`: a first line of field
// names at the same widths. The cursor stays where it was. Windows-1252, CR LF,
// written whole and moved into place; a file that cannot be written raises
// "Não foi possível gravar o arquivo <path>.".
void GeraTexto(ctb::db::DataSet& dados, const QString& arquivo, int casasValor, int casasNumero, bool todasLinhas,
               bool nomesCampos);
// The same lines as one text ("\n" after each), for a caller that adds to them.
QString TextoGerado(ctb::db::DataSet& dados, int casasValor, int casasNumero, bool todasLinhas, bool nomesCampos);
// Writes a text as GeraTexto writes its files, raising the same error.
void GravaTexto(const QString& texto, const QString& arquivo);

// A text file written line by line as GravaTexto writes it (each line ended by
// CR LF), into a temporary file beside `arquivo` that only concluir() moves into
// place: a long file never sits whole in memory, and one not concluded leaves
// nothing. Raises GravaTexto's error when the file cannot be made or written.
class GravadorTexto {
public:
    explicit GravadorTexto(const QString& arquivo);
    ~GravadorTexto();
    GravadorTexto(const GravadorTexto&) = delete;
    GravadorTexto& operator=(const GravadorTexto&) = delete;
    void linha(const QString& texto);
    // A line already in the code page, as it is.
    void linhaBytes(const QByteArray& bytes);
    void concluir();
    // Runs `passo` after every `linhas` lines (a long file's progress and its
    // cancel); what it raises ends the writing, and nothing is left.
    void aCada(int linhas, std::function<void()> passo);

private:
    void descarregar();
    QString m_arquivo;
    std::unique_ptr<QSaveFile> m_destino;
    QByteArray m_lote;
    int m_aCada = 0;
    qint64 m_linhas = 0;
    std::function<void()> m_passo;
};

// The dataset's lines from the first row, as GeraTexto writes them, into a
// writer, which the caller concludes (after lines of its own, when it has them).
// Each row is read once and dropped (DataSet::forEachRowOnce), so a year of rows
// never sits whole in memory: a query whose rows were not all fetched before is
// closed after, and its caller opens it again to show it.
void GeraTexto(ctb::db::DataSet& dados, GravadorTexto& destino, int casasValor, int casasNumero, bool nomesCampos);

}  // namespace ug
