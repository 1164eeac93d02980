// Helper process for the run driver's kill test: posts five documents of one
// pair each through the run driver; in the fourth, with its pair written and not
// yet made durable, says "ready" on stdout and waits to be killed.
#include "Udatamod.h"
#include "uCtbRotinaMensalDocumentos.h"
#include "uCtbRotinaMensalLancamento.h"

#include <QApplication>
#include <cstdio>
#include <unistd.h>

using namespace ctb::monthly_routines;

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    QApplication app(argc, argv);
    ctb::db::ConnectionParams p;
    p.database = QString::fromLocal8Bit(argv[1]);
    p.user = qEnvironmentVariable("CTB_DB_USER", QStringLiteral("SYSDBA"));
    p.password = qEnvironmentVariable("CTB_DB_PASSWORD");
    ug::TdmGlobal dm(p, QString::fromLocal8Bit(argv[2]));
    dm.AtivarEmpresa(1);
    ExecucaoDocumentos execucao(5, QStringLiteral("Lançando"));
    for (int i = 1; i <= 5; ++i)
        execucao.Documento([i] {
            DadosPar par;
            par.contaDebito = 5;
            par.contaCredito = 6;
            par.lote = 900;
            par.empresa = 1;
            par.documento = QString::number(i);
            par.data = QDate(2024, 3, i);
            par.valor = ctb::Currency(10 * i);
            par.origem = QStringLiteral("AT");
            LancamentoContabil(par);
            if (i == 4) {
                std::fputs("ready\n", stdout);
                std::fflush(stdout);
                for (;;)
                    pause();
            }
        });
    return 0;
}
