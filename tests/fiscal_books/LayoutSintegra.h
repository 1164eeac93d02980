#pragma once
// The national layout's checks on a SINTEGRA file, as its validator makes them:
// every line 126 characters and CR LF; numeric fields digits only, text fields
// left-aligned; records in order, and record 90's counts those of the file;
// dates within the period of record 10, states that exist, the check digits of
// every CNPJ/CPF and state registration; one record 50 per document, CFOP and
// rate and one 51 per document and CFOP, each with its 50 and carrying what its
// 50 add up to; each record's models those the layout gives it (50: 01, 04, 06,
// 21, 22, 55; 54: 01, 04, 55; 70: the transport documents), so no coupon, NFC-e,
// CF-e or model without a code is declared; a record 75 for every product
// records 54 and 74 name;
// the situation of records 50, 51 and 70 one of the layout's, and a document
// whose use was denied ("2") or whose number was voided ("4") without amounts.

#include <QByteArray>
#include <QStringList>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace ctb::test {

struct CampoLayout {
    int inicio, largura;  // 1-based
    bool numerico;
};

inline const std::map<QString, std::vector<CampoLayout>>& LayoutRegistros()
{
    static const std::map<QString, std::vector<CampoLayout>> layout = {
        {"10", {{1, 2, true}, {3, 14, true}, {17, 14, false}, {31, 35, false}, {66, 30, false}, {96, 2, false},
                {98, 10, true}, {108, 8, true}, {116, 8, true}, {124, 1, true}, {125, 1, true}, {126, 1, true}}},
        {"11", {{1, 2, true}, {3, 34, false}, {37, 5, true}, {42, 22, false}, {64, 15, false}, {79, 8, true},
                {87, 28, false}, {115, 12, true}}},
        {"50", {{1, 2, true}, {3, 14, true}, {17, 14, false}, {31, 8, true}, {39, 2, false}, {41, 2, true},
                {43, 3, false}, {46, 6, true}, {52, 4, true}, {56, 1, false}, {57, 13, true}, {70, 13, true},
                {83, 13, true}, {96, 13, true}, {109, 13, true}, {122, 4, true}, {126, 1, false}}},
        {"51", {{1, 2, true}, {3, 14, true}, {17, 14, false}, {31, 8, true}, {39, 2, false}, {41, 3, false},
                {44, 6, true}, {50, 4, true}, {54, 13, true}, {67, 13, true}, {80, 13, true}, {93, 13, true},
                {106, 20, false}, {126, 1, false}}},
        {"54", {{1, 2, true}, {3, 14, true}, {17, 2, true}, {19, 3, false}, {22, 6, true}, {28, 4, true},
                {32, 3, false}, {35, 3, true}, {38, 14, false}, {52, 11, true}, {63, 12, true}, {75, 12, true},
                {87, 12, true}, {99, 12, true}, {111, 12, true}, {123, 4, true}}},
        {"70", {{1, 2, true}, {3, 14, true}, {17, 14, false}, {31, 8, true}, {39, 2, false}, {41, 2, true},
                {43, 1, false}, {44, 2, false}, {46, 6, true}, {52, 4, true}, {56, 13, true}, {69, 14, true},
                {83, 14, true}, {97, 14, true}, {111, 14, true}, {125, 1, true}, {126, 1, false}}},
        {"74", {{1, 2, true}, {3, 8, true}, {11, 14, false}, {25, 13, true}, {38, 13, true}, {51, 1, true},
                {52, 14, true}, {66, 14, false}, {80, 2, false}, {82, 45, false}}},
        {"75", {{1, 2, true}, {3, 8, true}, {11, 8, true}, {19, 14, false}, {33, 8, false}, {41, 53, false},
                {94, 6, false}, {100, 5, true}, {105, 4, true}, {109, 5, true}, {114, 13, true}}},
        // The state's own block: only the line number, group and subtype are laid down.
        {"88", {{1, 2, true}, {3, 9, true}, {12, 2, true}, {14, 2, true}}},
        {"90", {{1, 2, true}, {3, 14, true}, {17, 14, false}, {126, 1, true}}},
    };
    return layout;
}

inline std::vector<int> digitos(const QByteArray& t)
{
    std::vector<int> d;
    for (char c : t)
        d.push_back(c - '0');
    return d;
}

// Modulo 11 over `d` with `pesos`: 0 for a remainder below 2, else 11 - remainder.
inline int dvModulo11(const std::vector<int>& d, const std::vector<int>& pesos)
{
    int soma = 0;
    for (size_t i = 0; i < pesos.size(); ++i)
        soma += d[i] * pesos[i];
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

inline bool CnpjValido(const QByteArray& t)
{
    if (t.size() != 14 || t == QByteArray(14, '0'))
        return false;
    const auto d = digitos(t);
    return dvModulo11(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == d[12] &&
           dvModulo11(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == d[13];
}

inline bool CpfValido(const QByteArray& t)
{
    if (t.size() != 11 || t == QByteArray(11, t[0]))
        return false;
    const auto d = digitos(t);
    return dvModulo11(d, {10, 9, 8, 7, 6, 5, 4, 3, 2}) == d[9] && dvModulo11(d, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}) == d[10];
}

// A 14-digit field holds a CNPJ, or a CPF with three zeros in front.
inline bool CnpjOuCpfValido(const QByteArray& campo)
{
    return CnpjValido(campo) || (campo.startsWith("000") && CpfValido(campo.mid(3)));
}

// The state registration's check digits by the state's own rule; "ISENTO" passes.
// The states the tests' partners live in have their rules here; any other state
// is a fault, so a fixture cannot slip past the check.
inline QString VerificaIE(const QByteArray& campo, const QByteArray& uf)
{
    const QByteArray ie = campo.trimmed();
    if (ie == "ISENTO")
        return {};
    for (char c : ie)
        if (c < '0' || c > '9')
            return QStringLiteral("IE \"%1\" não numérica").arg(QString::fromLatin1(ie));
    const auto d = digitos(ie);
    bool ok = false;
    if (uf == "SC") {
        ok = ie.size() == 9 && dvModulo11(d, {9, 8, 7, 6, 5, 4, 3, 2}) == d[8];
    } else if (uf == "PR") {
        ok = ie.size() == 10 && dvModulo11(d, {3, 2, 7, 6, 5, 4, 3, 2}) == d[8] &&
             dvModulo11(d, {4, 3, 2, 7, 6, 5, 4, 3, 2}) == d[9];
    } else if (uf == "SP") {
        auto resto = [&](const std::vector<int>& pesos) {
            int soma = 0;
            for (size_t i = 0; i < pesos.size(); ++i)
                soma += d[i] * pesos[i];
            return soma % 11 % 10;
        };
        ok = ie.size() == 12 && resto({1, 3, 4, 5, 6, 7, 8, 10}) == d[8] &&
             resto({3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) == d[11];
    } else {
        return QStringLiteral("IE de %1 sem regra no verificador").arg(QString::fromLatin1(uf));
    }
    return ok ? QString() : QStringLiteral("IE %1 de %2 com dígito inválido").arg(QString::fromLatin1(ie), QString::fromLatin1(uf));
}

inline bool UfValida(const QByteArray& uf)
{
    static const std::set<QByteArray> ufs = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                             "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO", "EX"};
    return ufs.count(uf) > 0;
}

// The faults found, one text each; none for a sound file.
inline QStringList VerificaLayoutSintegra(const QByteArray& arquivo)
{
    QStringList falhas;
    if (!arquivo.endsWith("\r\n"))
        falhas << "o arquivo não termina em CR LF";
    QList<QByteArray> linhas = arquivo.split('\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    std::map<QString, int> contagem;
    std::pair<QByteArray, QByteArray> periodo;
    std::set<QByteArray> chaves50, documentos50, modelos50, chaves51, produtos, produtos75;
    // Records 50's values by document and CFOP, and each 51's, with its line.
    std::map<QByteArray, qint64> valores50;
    std::vector<std::tuple<QByteArray, qint64, int>> valores51;
    QString anterior;
    int numeroLinha = 0;
    for (QByteArray l : linhas) {
        ++numeroLinha;
        const QString onde = QStringLiteral("linha %1: ").arg(numeroLinha);
        if (!l.endsWith('\r'))
            falhas << onde + "sem CR LF";
        else
            l.chop(1);
        if (l.size() != 126) {
            falhas << onde + QStringLiteral("%1 caracteres").arg(l.size());
            continue;
        }
        const QString tipo = QString::fromLatin1(l.left(2));
        const auto it = LayoutRegistros().find(tipo);
        if (it == LayoutRegistros().end()) {
            falhas << onde + "tipo " + tipo;
            continue;
        }
        if (!anterior.isEmpty() && (anterior == "90" || tipo < anterior || ((tipo == "10" || tipo == "11") && tipo == anterior)))
            falhas << onde + "tipo " + tipo + " depois de " + anterior;
        if (numeroLinha == 1 && tipo != "10")
            falhas << onde + "o arquivo não começa pelo registro 10";
        anterior = tipo;
        ++contagem[tipo];
        for (const CampoLayout& c : it->second) {
            const QByteArray campo = l.mid(c.inicio - 1, c.largura);
            const QString nome = QStringLiteral("registro %1, posição %2: \"%3\"").arg(tipo).arg(c.inicio).arg(QString::fromLatin1(campo));
            if (c.numerico) {
                for (char ch : campo)
                    if (ch < '0' || ch > '9') {
                        falhas << onde + nome + " não numérico";
                        break;
                    }
            } else if (campo.startsWith(' ') && !campo.trimmed().isEmpty()) {
                falhas << onde + nome + " não alinhado à esquerda";
            }
        }
        // Partner, date and state where the record has them: 10 the company,
        // 50, 51 and 70 the partner; 54 and 88 partners their CNPJ.
        auto data = [&](int de) {
            const QByteArray d = l.mid(de - 1, 8);
            if (!periodo.first.isEmpty() && (d < periodo.first || d > periodo.second))
                falhas << onde + QStringLiteral("registro %1, data %2 fora do período").arg(tipo, QString::fromLatin1(d));
        };
        auto cnpj = [&](int de) {
            if (!CnpjOuCpfValido(l.mid(de - 1, 14)))
                falhas << onde + QStringLiteral("registro %1, CNPJ/CPF %2 inválido").arg(tipo, QString::fromLatin1(l.mid(de - 1, 14)));
        };
        auto uf = [&](int de) {
            if (!UfValida(l.mid(de - 1, 2)))
                falhas << onde + QStringLiteral("registro %1, UF \"%2\"").arg(tipo, QString::fromLatin1(l.mid(de - 1, 2)));
        };
        auto ie = [&](int de, int deUf) {
            const QString f = VerificaIE(l.mid(de - 1, 14), l.mid(deUf - 1, 2));
            if (!f.isEmpty())
                falhas << onde + QStringLiteral("registro %1, ").arg(tipo) + f;
        };
        if (tipo == "10") {
            periodo = {l.mid(107, 8), l.mid(115, 8)};
            cnpj(3), uf(96);
            if (!l.mid(16, 14).trimmed().isEmpty())
                ie(17, 96);
        }
        if (tipo == "50" || tipo == "51" || tipo == "70")
            cnpj(3), ie(17, 39), data(31), uf(39);
        if (tipo == "54")
            cnpj(3);
        if (tipo == "74")
            data(3);
        if (tipo == "75")
            data(3), data(11);
        if (tipo == "88" && l.mid(11, 4) == "1040")
            cnpj(16);
        // The situation: N normal, S cancelled, E and X their late entries, 2 use
        // denied, 4 number voided; the last two carry no amounts.
        static const std::map<QString, std::pair<int, int>> valores = {{"50", {57, 121}}, {"51", {54, 105}}, {"70", {56, 124}}};
        if (const auto v = valores.find(tipo); v != valores.end()) {
            const QByteArray situacao = l.mid(125, 1);
            if (!QByteArray("NSEX24").contains(situacao))
                falhas << onde + QStringLiteral("registro %1, situação \"%2\"").arg(tipo, QString::fromLatin1(situacao));
            const auto [de, ate] = v->second;
            if ((situacao == "2" || situacao == "4") && l.mid(de - 1, ate - de + 1) != QByteArray(ate - de + 1, '0'))
                falhas << onde + QStringLiteral("registro %1 de situação %2 com valores").arg(tipo, QString::fromLatin1(situacao));
        }
        // The models the layout's table gives each record.
        static const std::map<QString, std::pair<int, std::set<QByteArray>>> modelos = {
            {"50", {41, {"01", "04", "06", "21", "22", "55"}}},
            {"54", {17, {"01", "04", "55"}}},
            {"70", {41, {"07", "08", "09", "10", "11", "26", "27", "57"}}}};
        if (const auto m = modelos.find(tipo); m != modelos.end()) {
            const QByteArray modelo = l.mid(m->second.first - 1, 2);
            if (!m->second.second.count(modelo))
                falhas << onde + QStringLiteral("modelo \"%1\" fora dos modelos do registro %2").arg(QString::fromLatin1(modelo), tipo);
        }
        // The keys: 50 by partner, model, series, number, CFOP and rate; 51 by
        // partner, series, number and CFOP; 54 name a 50's document and CFOP.
        if (tipo == "50") {
            if (!chaves50.insert(l.mid(2, 14) + l.mid(40, 15) + l.mid(121, 4)).second)
                falhas << onde + "registro 50 repetido";
            documentos50.insert(l.mid(2, 14) + l.mid(42, 13));
            modelos50.insert(l.mid(2, 14) + l.mid(40, 15));
            valores50[l.mid(2, 14) + l.mid(42, 13)] += l.mid(56, 13).toLongLong();
        }
        if (tipo == "51") {
            const QByteArray chave = l.mid(2, 14) + l.mid(40, 13);
            if (!chaves51.insert(chave).second)
                falhas << onde + "mais de um registro 51 do documento e CFOP";
            if (!documentos50.count(chave))
                falhas << onde + "registro 51 sem o seu registro 50";
            valores51.emplace_back(chave, l.mid(53, 13).toLongLong(), numeroLinha);
        }
        if (tipo == "54") {
            if (!modelos50.count(l.mid(2, 29)))
                falhas << onde + "registro 54 sem o registro 50 do documento e CFOP";
            produtos.insert(l.mid(37, 14));
        }
        if (tipo == "74")
            produtos.insert(l.mid(10, 14));
        if (tipo == "75")
            produtos75.insert(l.mid(18, 14));
        if (tipo == "90") {
            // Pairs of type and count from position 31, then blanks to 125.
            const QByteArray pares = l.mid(30, 95);
            const QByteArray usados = pares.trimmed();
            if (usados.size() % 10 != 0 || pares.left(usados.size()) != usados)
                falhas << onde + "pares do registro 90 mal formados";
            // Each pair is a type (2) and its count (8), both numeric.
            for (char ch : usados)
                if (ch < '0' || ch > '9') {
                    falhas << onde + QStringLiteral("registro 90, pares \"%1\" não numéricos").arg(QString::fromLatin1(usados));
                    break;
                }
            std::map<QString, int> declarados;
            for (int p = 0; p + 10 <= usados.size(); p += 10)
                declarados[QString::fromLatin1(usados.mid(p, 2))] = usados.mid(p + 2, 8).toInt();
            for (const auto& [t, n] : declarados)
                if (t != "99" && contagem[t] != n)
                    falhas << onde + QStringLiteral("registro 90 declara %1 do tipo %2, o arquivo tem %3").arg(n).arg(t).arg(contagem[t]);
            for (const auto& [t, n] : contagem)
                if (t != "10" && t != "11" && t != "90" && !declarados.count(t))
                    falhas << onde + "registro 90 sem o tipo " + t;
            if (declarados["99"] != int(linhas.size()))
                falhas << onde + QStringLiteral("registro 90 declara %1 linhas, o arquivo tem %2").arg(declarados["99"]).arg(linhas.size());
        }
    }
    for (const auto& [chave, valor, numero] : valores51)
        if (valores50[chave] != valor)
            falhas << QStringLiteral("linha %1: registro 51 de %2, seus registros 50 somam %3")
                          .arg(numero)
                          .arg(valor)
                          .arg(valores50[chave]);
    for (const QByteArray& p : produtos)
        if (!produtos75.count(p))
            falhas << QStringLiteral("produto %1 sem registro 75").arg(QString::fromLatin1(p.trimmed()));
    if (anterior != "90")
        falhas << "o arquivo não termina pelo registro 90";
    else if (QByteArray::number(contagem["90"]) != linhas.last().mid(125, 1))
        falhas << "a posição 126 do registro 90 não é o número de registros 90";
    return falhas;
}

}  // namespace ctb::test
