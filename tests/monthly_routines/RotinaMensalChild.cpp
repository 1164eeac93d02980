// Helper process for the kill tests.
// - DB INI: posts five documents of one pair each through the run driver; in the
//   fourth, with its pair written and not yet made durable, says "ready" on
//   stdout and waits to be killed.
// - DB INI livro [parar]: runs the fiscal-book import of March 2024, branch 01,
//   lot 700, every message accepted; with "parar", inside the unit of its second
//   pair, written and not yet durable, says "ready" and waits to be killed.
#include "Controls.h"
#include "Modal.h"
#include "TavoCtb70.h"
#include "uDataCtb.h"
#include "Udatamod.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalDocumentos.h"
#include "uCtbRotinaMensalLancamento.h"
#include "uCtbRotinaMensalLivroFiscal.h"
#include "uLog.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using namespace ctb::monthly_routines;

namespace {

[[noreturn]] void prontoParaMorrer()
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;)
        pause();
}

class Aceitar : public ctb::ui::ModalObserver {
public:
    void modalStarting(QDialog& dialog, const ctb::ui::Shown&) override
    {
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.accept(); });
    }
};

int ImportarLivro(bool parar)
{
    ::CriarDataCtb();
    Aceitar aceitar;
    ctb::ui::setModalObserver(&aceitar);
    int pares = 0;
    if (parar)
        ug::DefinirDestinoLog([&pares](const ug::LinhaLog& l) {
            if (l.mark == QStringLiteral("[TfmCtbRotinaMensal.LancamentoContabil]") &&
                l.text == QStringLiteral("***FIM") && ++pares == 2)
                prontoParaMorrer();
        });
    {
        TfmCtbRotinaMensal janela;
        janela.edLFFilial->setText(QStringLiteral("01"));
        ImportarLFMovimento(janela, QStringLiteral("01/03/24"), QStringLiteral("31/03/24"), {}, {}, {}, {},
                            QStringLiteral("700"), 0);
    }
    ctb::ui::setModalObserver(nullptr);
    ::DestruirDataCtb();
    return 0;
}

}  // namespace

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
    if (argc > 3 && QByteArray(argv[3]) == "livro") {
        dm.dDataProcessamento = QDate(2024, 3, 1);
        return ImportarLivro(argc > 4 && QByteArray(argv[4]) == "parar");
    }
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
            if (i == 4)
                prontoParaMorrer();
        });
    return 0;
}
