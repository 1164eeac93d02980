#pragma once
// The national layout's checks on a SINTEGRA file, as its validator makes them:
// every line 126 characters and CR LF; numeric fields digits only, text fields
// left-aligned; records in order, and record 90's counts those of the file.

#include <QByteArray>
#include <QStringList>
#include <map>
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
        if (tipo == "90") {
            // Pairs of type and count from position 31, then blanks to 125.
            const QByteArray pares = l.mid(30, 95);
            const QByteArray usados = pares.trimmed();
            if (usados.size() % 10 != 0 || pares.left(usados.size()) != usados)
                falhas << onde + "pares do registro 90 mal formados";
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
    if (anterior != "90")
        falhas << "o arquivo não termina pelo registro 90";
    else if (QByteArray::number(contagem["90"]) != linhas.last().mid(125, 1))
        falhas << "a posição 126 do registro 90 não é o número de registros 90";
    return falhas;
}

}  // namespace ctb::test
