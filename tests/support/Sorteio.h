#pragma once
// Draws for the months and years the tests make up: one seed gives the same
// draws on every machine and compiler (xoshiro256** seeded through splitmix64,
// and no library distribution, whose results the standard leaves open), so a
// seed a run prints is replayed as a plain test.

#include "Currency.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace ctb::test {

class Sorteio {
public:
    explicit Sorteio(std::uint64_t semente)
    {
        std::uint64_t x = semente;
        for (std::uint64_t& s : m_s) {
            x += 0x9e3779b97f4a7c15ULL;
            std::uint64_t z = x;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            s = z ^ (z >> 31);
        }
    }

    std::uint64_t proximo()
    {
        const std::uint64_t r = rotl(m_s[1] * 5, 7) * 9;
        const std::uint64_t t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return r;
    }
    // A whole number from `de` to `ate`, both included (rejection keeps it even).
    qint64 entre(qint64 de, qint64 ate)
    {
        const std::uint64_t faixa = std::uint64_t(ate - de) + 1;
        const std::uint64_t limite = faixa ? (~std::uint64_t(0) / faixa) * faixa : 0;
        std::uint64_t r = proximo();
        while (faixa && r >= limite)
            r = proximo();
        return de + qint64(faixa ? r % faixa : r);
    }
    bool chance(int porCento) { return entre(1, 100) <= porCento; }
    template <class T>
    const T& um(const std::vector<T>& opcoes)
    {
        return opcoes.at(std::size_t(entre(0, qint64(opcoes.size()) - 1)));
    }
    // An amount of four places from `de` to `ate` (in units), with a few
    // exactly in cents and a few below a cent.
    Currency valor(qint64 de, qint64 ate)
    {
        const int forma = int(entre(1, 10));
        if (forma == 1)
            return Currency::fromRaw(entre(1, 99));  // under a cent: 0,0001 to 0,0099
        qint64 bruto = entre(de * 10000, ate * 10000);
        if (forma <= 4)
            bruto -= bruto % 100;  // in cents
        return Currency::fromRaw(std::max<qint64>(bruto, 1));
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t m_s[4];
};

// The seeds a run takes: CTB_SEMENTES ("7", "1,5,9", "100-199", or those
// together: "3,10-12"), else `fixas`. A list that does not read stops the run.
inline std::vector<std::uint64_t> Sementes(std::initializer_list<std::uint64_t> fixas)
{
    const QByteArray texto = qgetenv("CTB_SEMENTES").trimmed();
    if (texto.isEmpty())
        return fixas;
    std::vector<std::uint64_t> out;
    for (const QString& parte : QString::fromLatin1(texto).split(u',', Qt::SkipEmptyParts)) {
        const QStringList faixa = parte.trimmed().split(u'-');
        bool ok1 = false, ok2 = true;
        const std::uint64_t de = faixa.value(0).toULongLong(&ok1);
        const std::uint64_t ate = faixa.size() > 1 ? faixa.value(1).toULongLong(&ok2) : de;
        if (!ok1 || !ok2 || faixa.size() > 2 || ate < de || ate - de > 100000)
            throw std::invalid_argument("CTB_SEMENTES inválido: " + texto.toStdString());
        for (std::uint64_t s = de; s <= ate; ++s)
            out.push_back(s);
    }
    return out;
}

}  // namespace ctb::test
