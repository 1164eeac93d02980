#pragma once
// The field forms of the SINTEGRA file: every field is exactly its width, in
// characters the file's single-byte code page has.

#include "Currency.h"

#include <QDate>
#include <QString>
#include <optional>

namespace ctb::fiscal_books {

// The amount in hundredths (thousandths), half-up, as plain digits with zeros in
// front up to `largura`; a wider text is not cut, and a negative one keeps its
// minus after the zeros: callers check with CampoValor.
QString ZerosFrenteValorSintegra(Currency valor, int largura);
QString ZerosFrenteValorSintegra3Casas(Currency valor, int largura);
// The same when it fits: nothing for a negative amount or one wider than the field,
// which the file has no room for.
std::optional<QString> CampoValor(Currency valor, int largura, int casas = 2);

// The text as the file can hold it: control characters as blanks, a character
// Windows-1252 lacks as "?", so each character is one byte and widths stay.
QString TextoArquivo(const QString& texto);
// Only the digits 0-9 (CNPJ, IE, CEP and telephones are stored with punctuation).
QString SomenteDigitos(const QString& texto);

QString CampoTexto(const QString& texto, int largura);            // left-aligned, blanks after
QString CampoZerosEsquerda(const QString& texto, int largura);    // right-aligned, zeros before
QString CampoZerosDireita(const QString& texto, int largura);     // left-aligned, zeros after
QString CampoData(const QDate& data);                             // yyyymmdd
QString CampoCfop(const QString& codigoFiscal);                   // "05102" -> "5102"
QString CampoSerie(const QString& serie);                         // "E1" -> "1  ", else text 3
QString CampoIeOuIsento(const QString& ie);                       // digits, "ISENTO" when none; text 14
QString CampoNumero(const QString& numero, int largura = 6);      // digits, zero-left

}  // namespace ctb::fiscal_books
