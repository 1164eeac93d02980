#pragma once
// Brazilian number and date text, the same on every machine whatever its locale:
// "1.234,56", "dd/mm/yyyy". Fields, grids, edits and reports all format and parse
// through here.

#include "Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

namespace ctb::ptbr {

// Numbers typed by users or read from files: "1.234,56", "1234,56", "-1.234,56",
// "1234.56", "1.234" (one thousand two hundred and thirty-four). Dots that group
// thousands must group them by three. Returns nothing for "1,2,3", "12a" or "".
std::optional<Scaled> parseNumber(const QString& text);
// As parseNumber, rounded half away from zero to four places; nothing when out of range.
std::optional<Currency> parseCurrency(const QString& text);

// Number patterns: the float-format syntax ("###,###,##0.00", "0000000",
// "###,###,##0.00##", " ,0.00;- ,0.00": positive;negative;zero sections, '0' a
// digit always shown, '#' a digit shown when significant, ',' anywhere in the
// integer part turns thousands grouping on, quoted text is literal), and the
// format-string number form "%W.Pn" (grouped, P places, padded to width W).
// Values are rounded half away from zero to the places the pattern shows.
QString formatNumber(const Scaled& value, const QString& pattern);
QString formatNumber(Currency value, const QString& pattern);
QString formatNumber(std::int64_t value, const QString& pattern);
QString formatNumber(double value, const QString& pattern);

// Date and time patterns: d dd m mm yy yyyy h hh n nn s ss, "/" and ":" as
// separators, quoted text literal. "m"/"mm" right after an hour token means
// minutes ("hh:mm").
QString formatDateTime(const QDateTime& value, const QString& pattern);
QString formatDate(const QDate& value, const QString& pattern);
QString formatTime(const QTime& value, const QString& pattern);

// The same patterns as spreadsheet format codes, so a cell shows the value as
// the text would ("###,###,##0.00" and "%2.2n" are "#,##0.00"; "dd/mm/yy" stays).
// The spreadsheet program puts its own separators in; literals are quoted; an
// empty number pattern is "General". prefix: literal text before the value.
QString spreadsheetNumberFormat(const QString& pattern, const QString& prefix = {});
QString spreadsheetDateFormat(const QString& pattern, const QString& prefix = {});

// Dates by pattern ("dd/mm/yyyy", "dd/mm/yy", "mm/yy", "mm/yyyy", "yyyymmdd").
// Two-digit years follow expandYear; a pattern without a day gives the first of
// the month. Nothing on a malformed or impossible date.
std::optional<QDate> parseDate(const QString& text, const QString& pattern = QStringLiteral("dd/mm/yyyy"));
// "hh:mm" or "hh:mm:ss".
std::optional<QTime> parseTime(const QString& text);

// The one rule for two-digit years: the year in the hundred from 50 years before
// the current one to 49 after (in 2026: 76 is 1976, 75 is 2075).
int expandYear(int twoDigitYear, int currentYear);
int expandYear(int twoDigitYear);

}  // namespace ctb::ptbr
