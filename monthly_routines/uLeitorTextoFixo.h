#pragma once
// Entry lines of another system's text file, one entry per line with each field
// at a fixed column and width, as the text import's layout says. Plain reading
// only: the company, the period lock and the standard history are the import's.

#include "Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace ctb::monthly_routines {

// A field: its first column (from 1) and its width.
struct CampoFixo {
    int coluna = 0;
    int tamanho = 0;
    // The field's text within the line, columns counted in characters (an emoji
    // one); a column before the first counts from the first, a width of 0 or
    // less gives nothing.
    QString de(const QString& linha) const;
};

// The layout in the order of its file's 23 lines.
struct LayoutTexto {
    CampoFixo data, conta, debito, credito, historico, centroCusto, documento, contraPartida, lote,
        historicoCodigo;
    int casasDebito = 2, casasCredito = 2;
    QString formatoData = QStringLiteral("ddmmyy");

    // Its 23 lines, as the file keeps them.
    QStringList linhas() const;
};

// The eight date formats, in the order the tab offers them.
const QStringList& FormatosData();

// The date of a date field: one holding "/" read as it is, otherwise its day,
// month and year taken where the format puts them (any other format text: day
// 1-2, month 3-4, year 5-8). Two-digit years by the platform's rule.
std::optional<QDate> DataDoCampo(const QString& campo, const QString& formato);

// An amount field: accents and every blank removed, read in pt-BR, divided by
// 10 to the `casas` implied decimals (0 to 9) and rounded to cents as money.
// Nothing for a field that is no number, or for other `casas`.
std::optional<Currency> ValorDoCampo(const QString& campo, int casas);

// A whole-number field, blanks around it allowed.
std::optional<int> InteiroDoCampo(const QString& campo);

// One line read.
struct LinhaTexto {
    int conta = 0;          // 0: the line names no account
    int centroCusto = -1;   // -1: none or not a number
    int lote = 0;
    QDate data;
    int contraPartida = 0;
    QString historico;      // as cut
    int historicoCodigo = 0;
    QString documento;      // as cut
    Currency debito, credito;
};

struct LeituraLinha {
    LinhaTexto linha;
    // Why the line cannot be posted, naming its position (from 0); empty when
    // it reads.
    QString falha;
    // The line names no account: skipped, neither posted nor an error.
    bool semConta() const { return falha.isEmpty() && linha.conta == 0; }
};

// Reads the line at `posicao` (from 0). `loteDigitado`: the typed target lot,
// trimmed, or empty to take the line's own.
LeituraLinha LerLinhaTexto(const LayoutTexto& layout, const QString& linha, int posicao,
                           const QString& loteDigitado);

}  // namespace ctb::monthly_routines
