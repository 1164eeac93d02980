#pragma once
// The Domínio accounting system's entry file: one fixed-width record per line,
// its type in the first two characters (01 header, 02 batch, 03 entry, 05
// cost-centre share, 99 trailer). Positions are 1-based; a zero-filled field is
// right-aligned after "0"s, a blank-filled one left-aligned before blanks, and a
// longer value keeps its first characters. Written as single-byte text
// (Windows-1252, CR LF) by whoever saves the lines.

#include "Currency.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <variant>

namespace ug {

// Record 01: positions 3-9 company, 10-23 CNPJ digits, 24-33 and 34-43 the period,
// 44 "N", 45-46 note type, 47-51 "00000", 52 system, 53-54 "17".
struct DominioCabecalho {
    QString empresa;
    QString cnpj;
    QDate inicio, fim;
    QString fixo1 = QStringLiteral("N");
    QString tipoNota;
    QString constante = QStringLiteral("00000");
    QString sistema;
    QString fixo2 = QStringLiteral("17");
    bool operator==(const DominioCabecalho&) const = default;
};

// Record 02: 3-9 sequence, 10 batch type ("D", "C", "X", "V"), 11-20 date,
// 21-50 user, 51-150 blanks.
struct DominioLote {
    QString sequencia;
    QString tipo;
    QDate data;
    QString usuario;
    bool operator==(const DominioLote&) const = default;
};

// Record 03: 3-9 sequence, 10-16 debit and 17-23 credit account codes, 24-38 the
// amount in hundredths, 39-45 standard history code, 46-557 history, 558-564
// branch, 565-664 blanks.
struct DominioLancamento {
    QString sequencia;
    QString contaDebito, contaCredito;
    ctb::Currency valor;
    QString historicoPadrao;
    QString historico;
    QString filial;
    bool operator==(const DominioLancamento&) const = default;
};

// Record 05: 3-9 sequence, 10-16 debit and 17-23 credit cost-centre codes, 24-38
// the amount in hundredths.
struct DominioRateio {
    QString sequencia;
    QString centroDebito, centroCredito;
    ctb::Currency valor;
    bool operator==(const DominioRateio&) const = default;
};

// Record 99: "99" and 98 zeros.
struct DominioFim {
    bool operator==(const DominioFim&) const = default;
};

using RegistroDominio = std::variant<DominioCabecalho, DominioLote, DominioLancamento, DominioRateio, DominioFim>;

// A line that cannot be read: "Linha <n>: <what>".
class ErroDominio : public std::runtime_error {
public:
    ErroDominio(int linha, const QString& motivo);
    int linha() const { return m_linha; }
    QString mensagem() const { return QString::fromStdString(what()); }

private:
    int m_linha;
};

// Widths of the records as written.
inline constexpr int kDominioLargura01 = 54, kDominioLargura02 = 150, kDominioLargura03 = 664,
                     kDominioLargura05 = 38, kDominioLargura99 = 100;
// The largest amount a record holds: fifteen digits of hundredths.
inline constexpr qint64 kDominioMaiorCentavos = 999999999999999;

// The record as its line. Texts lose their line breaks before they are cut, and
// take the file's single-byte form. Dates must be valid and amounts from zero to
// fifteen digits of hundredths (rounded half away from zero): anything else
// raises std::invalid_argument, since the callers check what they hand over.
QString LinhaDominio(const RegistroDominio& registro);

// The record of a line (`numero` counted from 1, for the errors): texts trimmed of
// blanks, dates "dd/mm/yyyy", amounts whole hundredths of up to 15 digits. A
// line shorter than its record reads as if blank-filled. Nothing for a line of
// any other type; ErroDominio for a date or an amount that does not read.
std::optional<RegistroDominio> LerLinhaDominio(const QString& linha, int numero);

// The lines of a file's bytes (read as written, ctb::report::fromTextFile:
// Windows-1252, or UTF-8 with or without its mark; lines ended by LF or CR LF), line n
// of the file at n - 1.
QStringList LinhasArquivoDominio(const QByteArray& conteudo);

// The records of a file's bytes (read as LinhasArquivoDominio reads them), in
// file order, lines of other types left out.
QList<RegistroDominio> LerArquivoDominio(const QByteArray& conteudo);

}  // namespace ug
