#pragma once
// The filter set that every loader of the fiscal-book reports takes first and the
// switches that pick a loader's statement.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace ctb::fiscal_reports {

// The ten values, in the loaders' order; texts as typed, untrimmed.
struct FiltroLF {
    QDate dataDe, dataAte;
    QString nroDctoDe, nroDctoAte;
    QString cliForDe, cliForAte;
    QString movimento;  // "A", or "E"/"S" where a report passes its own
    QString serie;      // "'01', '02'"
    QString filial;
    QString cfop;       // "'05102', '06102'"

    // The same set with the movement replaced.
    FiltroLF comMovimento(const QString& letra) const
    {
        FiltroLF f = *this;
        f.movimento = letra;
        return f;
    }
};

// The nine switches of the movement loaders, in their order.
struct FlagsLF {
    bool bEntrada = false;
    bool bSaida = false;
    bool bAgruparCFOPItem = false;
    bool bAgruparCFOP = false;
    bool bAgruparUF = false;
    bool bAgruparItemAliquota = false;
    bool bAgruparUFCFOP = false;
    bool bAgruparMunicipioUFCFOP = false;
    bool bAgruparMunicipioUF = false;

    friend bool operator==(const FlagsLF&, const FlagsLF&) = default;
};

}  // namespace ctb::fiscal_reports
