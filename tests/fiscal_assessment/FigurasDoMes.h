#pragma once
// A month's figures twice: as the registers print them, read back from their
// lines by key, and as the test's own SQL sums the book lines, each row's
// amount to the cent first.

#include "Statement.h"
#include "ValoresImpressos.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace ctb::test {

using FigurasPorChave = std::map<QString, QStringList>;

// The `colunas` of the book lines "L" of `deOnde` ("from … where …") by `chave`,
// each row's amount to the cent, then summed, as the registers print them.
inline FigurasPorChave figurasDoLivro(db::Connection& banco, const QString& chave, const QStringList& colunas,
                                      const QString& deOnde)
{
    QString sql = "select " + chave;
    for (const QString& c : colunas)
        sql += ", sum(trunc(L." + c + ", 2))";
    db::Statement s(banco, sql + " " + deOnde + " group by 1");
    s.execute();
    FigurasPorChave out;
    while (s.fetch())
        for (int i = 1; i <= colunas.size(); ++i)
            out[s.value(0).asString().trimmed()] << textoValor(s.value(i).asCurrency());
    return out;
}

// Report lines with their blanks collapsed.
inline QStringList simplificadas(const QStringList& linhas)
{
    QStringList out;
    for (const QString& l : linhas)
        out << l.simplified();
    return out;
}

// The amounts of the line that starts with `rotulo`, the first unless `n` skips some.
inline QStringList valoresDaLinha(const QStringList& linhas, const QString& rotulo, int n = 0)
{
    for (const QString& l : linhas)
        if (l.startsWith(rotulo) && n-- == 0)
            return valoresImpressos(l);
    ADD_FAILURE() << "no line " << rotulo.toStdString();
    return {};
}

// The totals by state a list by state and CFOP ends with: a line of a state
// and its amounts alone ("SC 22,34 10,00 1,20 10,00 1,20").
inline FigurasPorChave totaisPorUFImpressos(const QStringList& linhas)
{
    FigurasPorChave out;
    for (const QString& l : linhas) {
        QStringList campos = l.split(' ');
        // A state whose lines leave part of their value unexplained is marked "*".
        if (campos.size() > 1 && campos[0].startsWith('*'))
            campos[0].remove(0, 1);
        if (campos.size() > 1 && campos[0].size() == 2 && valoresImpressos(l) == campos.mid(1))
            out[campos[0]] = campos.mid(1);
    }
    return out;
}

// A summary's subtotals ("CFOP: 05102 …", "UF: SC …"): their first `n` amounts by key,
// added up where a key closes more than one run (two operations of one nature).
inline FigurasPorChave subtotaisImpressos(const QStringList& linhas, const QString& rotulo, int n)
{
    std::map<QString, std::vector<Currency>> somas;
    for (const QString& l : linhas)
        if (l.startsWith(rotulo)) {
            std::vector<Currency>& soma = somas[l.section(' ', 1, 1).remove('*')];
            const QStringList v = valoresImpressos(l).mid(0, n);
            soma.resize(v.size());
            for (int i = 0; i < v.size(); ++i)
                soma[i] += dinheiro(v[i]);
        }
    FigurasPorChave out;
    for (const auto& [chave, soma] : somas)
        for (const Currency& c : soma)
            out[chave] << textoValor(c);
    return out;
}

}  // namespace ctb::test
