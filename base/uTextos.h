#pragma once
// Text helpers of the base module shared by the module's reports and routines.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ug {

// The month's Portuguese name in upper case ("JANEIRO" .. "DEZEMBRO"), as the
// progress texts print it; dates written out ("14 de março de 2024") lower it.
// Empty outside 1..12.
QString RetornaMesExtenso(int mes);

// Fixed-width fields of the files outside systems read and of the text lines
// the reports print. Each gives exactly `largura` bytes (none for a width of 0
// or less): the text as TextoUmByte gives it, a character a byte, then cut or
// filled; a longer text keeps its first characters, since a widened field
// shifts every field after it.
// The text left-aligned, blanks after it.
QString RetornaCampoTamanho(const QString& texto, int largura);
// The text with `preenchimento` after it, or before it when `direita`.
QString RetornaCampoTamanho(const QString& texto, const QString& preenchimento, int largura, bool direita);
// Right-aligned, `preenchimento` on the left ("0" gives zero-left numbers).
QString RetornaCampoTamanhoCaracter(const QString& texto, int largura, const QString& preenchimento);
// Left-aligned, `preenchimento` on the right.
QString RetornaCampoTamanhoCaracterEsquerda(const QString& texto, int largura, const QString& preenchimento);

// The text with its accented letters as their plain letters ("ç" -> "c",
// "Ã" -> "A"); other characters as they are.
QString RemoveAcento(const QString& texto);

// Fourteen digits as a CNPJ ("12.345.678/0001-95"), eleven as a CPF
// ("123.456.789-01"), as the company data holds them; any other text unchanged.
QString FormatarCPFCNPJ(const QString& digitos);

// Whole numbers separated by commas ("12,15", blanks allowed around each), as
// typed lists of lots; nothing when the text holds anything else, an empty
// item or a number beyond 32 bits.
std::optional<QList<int>> ListaInteiros(const QString& texto);
// The codes of a list typed as the windows' hints ask: single-quoted codes (a
// quote inside one doubled) separated by commas, blanks around them allowed. A
// blank text gives no codes; a text holding anything else gives nothing, so that
// it never reaches a statement.
std::optional<QStringList> CodigosEntreAspas(const QString& texto);
// The same list holding only CFOPs: each code exactly five digits.
std::optional<QStringList> CodigosFiscaisEntreAspas(const QString& texto);

// The names the tax accounting links ('I' rows of ACXC94XP) are kept under, in
// the order the detailed fiscal-book import posts them: "ICMS", "ST", "IPI",
// "PIS", "COFINS", "IR", "ISS", "CSLL".
const QStringList& Impostos();

// The field `coluna` (counted from 1) of a line split on `separador`; "" past the
// last one.
QString PegaValorColuna(const QString& linha, const QString& separador, int coluna);

// The text as a single-byte file can hold it: in the code page first
// (ctb::report::codePageText: composed, a character Windows-1252 lacks as "?",
// nothing transliterated), then control characters as blanks, so each
// character is one byte, the widths of fields hold and no look-alike becomes a
// separator.
QString TextoUmByte(const QString& texto);

}  // namespace ug
