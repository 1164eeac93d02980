#pragma once
// The invariants a generated month or year must keep, checked by name: each
// figure a statement shows against the test's own figure for it. A difference
// fails the test naming the invariant, what was shown and what was expected;
// at the end one line names the seed, the first invariant broken and how to
// run that seed again as a plain test (the line scripts/sorteio collects).
//
// An invariant that a fault already held by an open issue breaks is known
// (`Conhecida`): it is reported with that issue's number and fails nothing, so
// a seed keeps checking every other invariant until the issue lands and its
// line goes from the table.

#include "Currency.h"
#include "QtPrinters.h"

#include <iostream>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace ctb {
// An amount in a failure's text, as machines write it: "1234.5600".
inline void PrintTo(const Currency& c, std::ostream* os) { *os << c.toString(); }
}  // namespace ctb

namespace ctb::test {

// A broken invariant whose fault an open issue holds: the invariant's name
// matches `padrao`; `issue` the issue's number, `falta` what it lacks.
struct Conhecida {
    QString padrao;
    int issue;
    QString falta;
};

class Invariantes {
public:
    Invariantes(std::uint64_t semente, QString repetir, std::vector<Conhecida> conhecidas = {})
        : m_semente(semente), m_repetir(std::move(repetir)), m_conhecidas(std::move(conhecidas))
    {
    }
    Invariantes(const Invariantes&) = delete;
    Invariantes& operator=(const Invariantes&) = delete;
    ~Invariantes() { relatar(); }

    // Names what follows is checked in ("empresa 2, 03/2024"), until the returned
    // guard goes.
    class Onde {
    public:
        Onde(Invariantes& i, const QString& lugar) : m_i(i) { m_i.m_lugares << lugar; }
        ~Onde() { m_i.m_lugares.removeLast(); }
        Onde(const Onde&) = delete;
        Onde& operator=(const Onde&) = delete;

    private:
        Invariantes& m_i;
    };
    [[nodiscard]] Onde em(const QString& lugar) { return Onde(*this, lugar); }

    template <class T>
    bool conferir(const QString& nome, const T& mostrado, const T& esperado)
    {
        if (mostrado == esperado)
            return true;
        quebrar(nome, diferenca(mostrado, esperado));
        return false;
    }
    // A fault found by other means (a routine that stopped, a message that
    // should not have come).
    void quebrar(const QString& nome, const std::string& detalhe)
    {
        const QString completo = (m_lugares.isEmpty() ? QString() : m_lugares.join(QStringLiteral(", ")) + QStringLiteral(": ")) + nome;
        for (const Conhecida& c : m_conhecidas)
            if (QRegularExpression(c.padrao).match(completo).hasMatch()) {
                if (!m_vistas.count(completo))
                    std::cout << "SORTEIO CONHECIDA semente " << m_semente << " #" << c.issue << " ("
                              << c.falta.toStdString() << "): " << completo.toStdString() << "\n  " << detalhe
                              << std::endl;
                m_vistas.insert(completo);
                m_conhecidasVistas << QStringLiteral("#%1 %2").arg(c.issue).arg(completo);
                return;
            }
        ADD_FAILURE() << "semente " << m_semente << ", invariante quebrada: " << completo.toStdString() << "\n"
                      << detalhe;
        m_quebradas << completo;
    }
    void conhecer(const Conhecida& c) { m_conhecidas.push_back(c); }
    const QStringList& quebradas() const { return m_quebradas; }
    const QStringList& conhecidasVistas() const { return m_conhecidasVistas; }

private:
    void relatar()
    {
        if (m_quebradas.isEmpty())
            return;
        std::cout << "SORTEIO FALHOU semente " << m_semente << ": primeira invariante quebrada: "
                  << m_quebradas.first().toStdString() << " (" << m_quebradas.size()
                  << " ao todo). Repetir: " << m_repetir.toStdString() << std::endl;
    }

    // What differs, shortly: the keys of a map that differ, the lines of a list
    // that are on one side only, else both values.
    template <class K, class V>
    static std::string diferenca(const std::map<K, V>& mostrado, const std::map<K, V>& esperado)
    {
        std::ostringstream o;
        std::set<K> chaves;
        for (const auto& [k, v] : mostrado)
            chaves.insert(k);
        for (const auto& [k, v] : esperado)
            chaves.insert(k);
        for (const K& k : chaves) {
            const auto m = mostrado.find(k), e = esperado.find(k);
            if (m != mostrado.end() && e != esperado.end() && m->second == e->second)
                continue;
            o << "  " << ::testing::PrintToString(k) << ": mostrado "
              << (m == mostrado.end() ? std::string("(nada)") : ::testing::PrintToString(m->second)) << ", esperado "
              << (e == esperado.end() ? std::string("(nada)") : ::testing::PrintToString(e->second)) << "\n";
        }
        return o.str();
    }
    static std::string diferenca(const QStringList& mostrado, const QStringList& esperado)
    {
        std::ostringstream o;
        QStringList m = mostrado, e = esperado;
        for (const QString& l : mostrado)
            if (e.removeOne(l))
                m.removeOne(l);
        for (const QString& l : m)
            o << "  só mostrado: " << l.toStdString() << "\n";
        for (const QString& l : e)
            o << "  só esperado: " << l.toStdString() << "\n";
        if (m.isEmpty() && e.isEmpty())
            o << "  as mesmas linhas em outra ordem\n";
        return o.str();
    }
    template <class T>
    static std::string diferenca(const T& mostrado, const T& esperado)
    {
        return "  mostrado " + ::testing::PrintToString(mostrado) + ", esperado " + ::testing::PrintToString(esperado) +
               "\n";
    }

    std::uint64_t m_semente;
    QString m_repetir;
    std::vector<Conhecida> m_conhecidas;
    QStringList m_lugares, m_quebradas, m_conhecidasVistas;
    std::set<QString> m_vistas;
};

}  // namespace ctb::test
