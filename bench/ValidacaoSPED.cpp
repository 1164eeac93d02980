// One of the checks before an item-level conversion, whole process: start,
// attach, the check over one month (March 2024, every kind, no list), exit.
// Prints the time the check takes inside and what it found; with --sql prints
// instead the statement it runs with its values, as isql-fb runs it for
// comparison (check 2 walks the selection, so its statement is the selection's).
//
//   bench_validacao_sped DATABASE CHECK [--sql]     CHECK 1 to 5
#include "InicioBench.h"
#include "uLFConvSPED.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace ctb::fiscal_conversion;

namespace {
QString comValores(ug::TdmGlobal& dm, const ConsultaSPED& c)
{
    ctb::db::Query q(dm.Database1, QStringLiteral("q"));
    q.setSql(c.sql);
    for (const auto& [nome, valor] : c.params)
        q.setParam(nome, valor);
    return q.sqlWithParams();
}
}  // namespace

int main(int argc, char** argv)
{
    InicioBench inicio(argc, argv, 2, "DATABASE CHECK [--sql]");
    const int verificacao = QByteArray(argv[2]).toInt();
    const bool sqlOnly = argc > 3 && QByteArray(argv[3]) == "--sql";
    ug::TdmGlobal& dm = inicio.dm();

    FiltroConversao f;
    f.DataInicial = QStringLiteral("01/03/24");
    f.DataFinal = QStringLiteral("31/03/24");
    ctb::db::Query quMovimento(dm.Database1, QStringLiteral("quMovimento"));
    if (sqlOnly) {
        QString sql;
        switch (verificacao) {
        case 1: sql = comValores(dm, SQLVerificarCadastroCFOP(f)); break;
        case 2:
            PesquisarMovimentoNotas(quMovimento, f);
            sql = quMovimento.sqlWithParams();
            break;
        case 3: sql = comValores(dm, SQLValidacaoSPEDCSTs(f)); break;
        case 4: sql = comValores(dm, SQLValidacaoSPEDReducaoICMS(f)); break;
        case 5: sql = comValores(dm, SQLVerificarCadastroCidadesIBGE(f)); break;
        default: return 2;
        }
        std::printf("%s;\n", qPrintable(sql));
        return 0;
    }
    QElapsedTimer clock;
    clock.start();
    QStringList mensagens;
    QString achado;
    switch (verificacao) {
    case 1: LFMovLacoVerificarCadastroCFOP(quMovimento, f, QStringLiteral("O")); break;
    case 2: {
        const int total = PesquisarMovimentoNotas(quMovimento, f);
        for (quMovimento.first(); !quMovimento.eof(); quMovimento.next())
            ValidaCamposObrigatoriosSPED(quMovimento, mensagens);
        achado = QStringLiteral("%1 documents").arg(total);
        break;
    }
    case 3: achado = RetornaValidacaoSPEDCSTs(f); break;
    case 4: achado = RetornaValidacaoSPEDReducaoICMS(f); break;
    case 5: LFMovLacoVerificarCadastroCidadesIBGE(f); break;
    default: return 2;
    }
    std::printf("check %d %.1f ms, %lld lines, %d entries\n", verificacao, clock.nsecsElapsed() / 1e6,
                achado.isEmpty() ? 0LL : qint64(achado.count(u'\n') + 1), int(mensagens.size()));
    return 0;
}
