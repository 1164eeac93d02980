// Layout 7 of the entry export over a year, whole process: start, attach, the
// dates and each date's rows read, the lines built and written as the export
// writes them (the message and the viewer left out). Built with
// CTB_BENCH_CMILENIUM, layout 4's entry file instead: the rows read and grouped,
// one 1,620-character line a posting (the chart file left out). Built with
// CTB_BENCH_DOMINIO, layout 2's Domínio file: the header, a batch of a 02 and a
// 03 line for each row typed "C" with both accounts' export codes, the trailer
// (the boxes answered beforehand, the account check left out). Prints the time of the lines and of the
// whole, measured inside; with --sql prints instead one statement selecting the
// same rows, as isql-fb runs it for comparison.
//
//   bench_exporta_lancamentos DATABASE [--sql]
#include "InicioBench.h"
#include "uCtbRotinaMensalDominio.h"
#include "uExportacaoFixa.h"
#include "uExportacaoLayouts.h"
#include "uGeraTexto.h"

#include <QElapsedTimer>
#include <functional>
#include <cstdio>

namespace {

#ifdef CTB_BENCH_CMILENIUM
const char* const kSql =
    "select l.LCDATALANCAMENTO, l.LCLOTE, trim(l.LCDOCUMENTO), case when coalesce(l.LCVALORDEBITO, 0) <> 0 "
    "then l.PCCODIGO else coalesce(l.LCCONTRAPARTIDA, 0) end, case when coalesce(l.LCVALORDEBITO, 0) <> 0 "
    "then coalesce(l.LCCONTRAPARTIDA, 0) else l.PCCODIGO end, case when coalesce(l.LCVALORDEBITO, 0) <> 0 "
    "then l.LCVALORDEBITO else coalesce(l.LCVALORCREDITO, 0) end, l.HCCODIGO, l.LCHISTORICO, case when "
    "coalesce(l.PCCODIGO, 0) > 0 and coalesce(l.LCCONTRAPARTIDA, 0) > 0 then 0 else l.LCSEQUENCIA end, "
    "min(l.LCSEQUENCIA) from ACBM19LC l where l.PACODIGO = 1 and l.LCDATALANCAMENTO between '2023-01-01' "
    "and '2023-12-31' and (coalesce(l.LCTIPO, 'C') = 'C' or trim(coalesce(l.LCDOCUMENTO, '')) in ('', "
    "'00000000')) group by 1, 2, 3, 4, 5, 6, 7, 8, 9 order by 1, 10;";
const qint64 kLinhas = 50000;
void linhas(const std::function<void(const QString&)>& escrever)
{
    ctb::monthly_routines::LinhasLancamentosCMilenium(QDate(2023, 1, 1), QDate(2023, 12, 31), QString(), QString(),
                                                      false, escrever);
}
#elif defined(CTB_BENCH_DOMINIO)
const char* const kSql =
    "select l.LCDATALANCAMENTO, l.PCCODIGO, c.PCCODIGOEXPORTACAO, l.LCCONTRAPARTIDA, p.PCCODIGOEXPORTACAO, "
    "l.LCVALORDEBITO, l.LCVALORCREDITO, l.HCCODIGO, l.LCHISTORICO from ACBM19LC l left join ACBC15PC c on "
    "c.PACODIGO = l.PACODIGO and c.PCCODIGO = l.PCCODIGO left join ACBC15PC p on p.PACODIGO = l.PACODIGO and "
    "p.PCCODIGO = l.LCCONTRAPARTIDA where l.PACODIGO = 1 and l.LCDATALANCAMENTO between '2023-01-01' and "
    "'2023-12-31' and (l.LCTIPO = 'C' or l.LCTIPO is null) order by l.LCDATALANCAMENTO, l.LCSEQUENCIA;";
const qint64 kLinhas = 200002;
void linhas(const std::function<void(const QString&)>& escrever)
{
    ctb::monthly_routines::LinhasLayout02Dominio(QDate(2023, 1, 1), QDate(2023, 12, 31), QString(), QString(),
                                                 {QStringLiteral("900"), QStringLiteral("01"), QStringLiteral("1"),
                                                  QStringLiteral("1"), QStringLiteral("GERENTE")},
                                                 escrever);
}
#else
const char* const kSql =
    "select PCCODIGO, LCCONTRAPARTIDA, LCDATALANCAMENTO, coalesce(LCVALORDEBITO, 0), "
    "coalesce(LCVALORCREDITO, 0), LCHISTORICO from ACBM19LC where PACODIGO = 1 and "
    "LCDATALANCAMENTO between '2023-01-01' and '2023-12-31' and (coalesce(LCVALORDEBITO, 0) <> 0 "
    "or coalesce(LCVALORCREDITO, 0) <> 0) order by LCDATALANCAMENTO, LCSEQUENCIA;";
const qint64 kLinhas = 100000;
void linhas(const std::function<void(const QString&)>& escrever)
{
    ctb::monthly_routines::LinhasLayout07(QDate(2023, 1, 1), QDate(2023, 12, 31), QString(), QString(), escrever);
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    InicioBench inicio(argc, argv, 1, "DATABASE [--sql]");
    if (argc > 2 && QByteArray(argv[2]) == "--sql") {
        std::printf("%s\n", kSql);
        return 0;
    }
    const qint64 antes = clock.nsecsElapsed();
    ug::GravadorTexto arquivo(inicio.arquivo(QStringLiteral("ExpLanc_Contabil.txt")));
    qint64 contadas = 0;
    linhas([&](const QString& l) {
        arquivo.linha(l);
        ++contadas;
    });
    arquivo.concluir();
    std::printf("lines and file %.1f ms (%lld lines), whole %.1f ms\n", (clock.nsecsElapsed() - antes) / 1e6, contadas,
                clock.nsecsElapsed() / 1e6);
    return contadas == kLinhas ? 0 : 1;
}
