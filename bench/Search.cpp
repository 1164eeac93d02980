// The two searches as a user runs them, whole process: start, attach, build the
// window, search (open and count), fetch the first 50 rows, exit. Prints the time
// to the first rows and to the count, measured inside (the entry search's counts
// follow its first screen, so it prints also when the window answers); with
// --sql prints instead the two statements with their values, as isql-fb runs
// them for comparison.
//
// The journal-entry window's F4 runs the same way: "f4" a two-year period with
// lot 0 (every lot) to the first screen, "f4lote" one lot to its last row; and
// "iss" the general lookup of ISS lines, "&OK" with nothing typed, through the
// lookup's own road (dialog built, searched, 50 rows read, cancelled).
//
// "livro" is the fiscal-book line search by a customer's or supplier's name
// (containing "mercado", the default order) over the lines of "iss".
//
// "filtros" runs the entry search over a table of filters and, for each, the
// statement with all three lookups the search ran before: its rows (the first 50
// and the count) must equal the window's; it prints both counts' times, taken in
// turn in the same process over the same rows and values, and exits 1 on any
// difference.
//
//   bench_search conta|lanc|f4|f4lote|iss|livro|filtros DATABASE [--sql]
#include "Controls.h"
#include "DbGrid.h"
#include "Application.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "uLog.h"
#include "uPesqCtbConta.h"
#include "uPesqCtbLanc.h"
#include "TavoCtb70.h"
#include "uCtbLancamento.h"
#include "uDataCtb.h"
#include "uPesqGeralCtb.h"
#include "uPesqLFMov.h"
#include "uDados.h"
#include "Statement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// One filter of the entry search as typed.
struct Filtro {
    const char* nome;
    QString conta, dataLIni = QStringLiteral("  /  /  "), dataLFim = QStringLiteral("  /  /  "),
                   dataIIni = QStringLiteral("  /  /  "), dataIFim = QStringLiteral("  /  /  "), cCusto, hist;
    const char* valorIni = "0";
    const char* valorFim = "0";
    const char* campo = "";
    QString alternativo;
};

// The first column of up to `limit` rows (every row when 0), and the time taken.
QStringList executar(ug::TdmGlobal& dm, const ctb::db::Query& valores, const QString& sql, int limit, double& ms)
{
    QElapsedTimer t;
    t.start();
    ctb::db::Statement s(dm.Database1, sql);
    for (const QString& name : valores.paramNames())
        if (sql.contains(u':' + name))
            s.setParam(name, valores.param(name));
    s.execute();
    QStringList out;
    while ((limit == 0 || out.size() < limit) && s.fetch())
        out << s.value(0).asString();
    ms = t.nsecsElapsed() / 1e6;
    return out;
}

int compararFiltros(ug::TdmGlobal& dm)
{
    ::CriarDataCtb();
    const Filtro filtros[] = {
        {.nome = "nenhum"},
        {.nome = "histórico venda, valor desde 100", .hist = QStringLiteral("venda"), .valorIni = "100,00"},
        {.nome = "conta", .conta = QStringLiteral("conta 1999")},
        {.nome = "lançamento em junho de 2024", .dataLIni = QStringLiteral("01/06/24"), .dataLFim = QStringLiteral("30/06/24")},
        {.nome = "inclusão em junho de 2024", .dataIIni = QStringLiteral("01/06/24"), .dataIFim = QStringLiteral("30/06/24")},
        {.nome = "valor de 1.000 a 1.100", .valorIni = "1.000,00", .valorFim = "1.100,00"},
        {.nome = "centro de custo", .cCusto = QStringLiteral("comercial")},
        {.nome = "campo lote", .campo = "LCLOTE", .alternativo = QStringLiteral("7")},
        {.nome = "campo tipo da conta", .campo = "PCTIPO", .alternativo = QStringLiteral("A")},
        {.nome = "campo contra partida", .campo = "LCCONTRAPARTIDADESCRICAO", .alternativo = QStringLiteral("%CONTA 199%")},
        {.nome = "conta, centro de custo, histórico", .conta = QStringLiteral("conta 12"), .cCusto = QStringLiteral("log"),
         .hist = QStringLiteral("pagamento")},
    };
    const QString todas = QStringLiteral(
        " left join AUGC19CC CCusto on CCusto.CCCodigo = Lanc.CCCodigo"
        " left join ACBC15PC Conta on Conta.PCCodigo = Lanc.PCCodigo and Conta.PACodigo = :pCond1"
        " left join ACBC15PC Part on Part.PCCodigo = Lanc.LCContraPartida and Part.PACodigo = :pCond1");
    ctb::ledger::TfmPesquisaCtbLancamento f;
    f.rgOrdem->setItemIndex(6);
    ug::CarregaCamposTabela(ctb::frame::dmCtb->quCtbLanc, *f.cbCampos);  // as the window's show does
    int diferentes = 0;
    for (const Filtro& x : filtros) {
        f.cbCampos->setCurrentIndex(*x.campo ? f.cbCampos->findText(QString::fromLatin1(x.campo)) : -1);
        if (*x.campo && f.cbCampos->currentIndex() < 0)
            return 2;
        f.edAlternativo->setText(x.alternativo);
        f.Pesquisar(x.conta, x.dataLIni, x.dataLFim, x.dataIIni, x.dataIFim, x.cCusto, x.hist,
                    *ctb::ptbr::parseCurrency(QString::fromLatin1(x.valorIni)),
                    *ctb::ptbr::parseCurrency(QString::fromLatin1(x.valorFim)));
        const QString achados = f.AguardarContagem();
        const ctb::db::Query& q = f.quConsulta;
        const QString sql = q.sql();
        const qsizetype onde = sql.indexOf(QLatin1String(" where "));
        const QString condicoes = sql.mid(onde, sql.indexOf(QLatin1String(" Order by ")) - onde);
        const QString antiga = QStringLiteral("from ACBM19LC Lanc") + todas + condicoes;
        const QString contagem = dm.quGeral.sql();
        double ms = 0, antes = 0, agora = 0;
        const QStringList linhas = executar(dm, q, QStringLiteral("select Lanc.LCSEQUENCIA ") + antiga
                                                       + QStringLiteral(" order by Lanc.LCSEQUENCIA"), 50, ms);
        QStringList janela;
        for (f.quConsulta.first(); janela.size() < 50 && !f.quConsulta.eof(); f.quConsulta.next())
            janela << f.quConsulta.fieldByName(QStringLiteral("LCSEQUENCIA")).asString();
        // Each count twice, in turn; the second of each is the one shown.
        QStringList velha, nova;
        for (int i = 0; i < 2; ++i) {
            velha = executar(dm, q, QStringLiteral("select count(*) ") + antiga, 0, antes);
            nova = executar(dm, q, contagem, 0, agora);
        }
        const bool igual = linhas == janela && velha == nova
                           && achados == QStringLiteral("Registros Encontrados: %1").arg(velha.value(0));
        diferentes += igual ? 0 : 1;
        std::printf("%-36s %9s rows  whole statement %8.1f ms  ours %8.1f ms  ratio %.2f  %s\n", x.nome,
                    qPrintable(velha.value(0)), antes, agora, agora / antes, igual ? "same" : "DIFFERENT");
    }
    return diferentes ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s conta|lanc DATABASE [--sql]\n", argv[0]);
        return 2;
    }
    const QString mode = QString::fromLatin1(argv[1]);
    const bool sqlOnly = argc > 3 && QByteArray(argv[3]) == "--sql";
    QApplication app(argc, argv);
    ctb::ui::setupApplication(app);
    QTemporaryDir dir;
    ctb::db::ConnectionParams p;
    p.database = QString::fromLocal8Bit(argv[2]);
    ug::TdmGlobal dm(p, dir.filePath("maquina.ini"));
    dm.AtivarEmpresa(1);

    // The open's end is the first screen: the trace's closing line marks it.
    qint64 firstRows = -1;
    ug::DefinirDestinoLog([&](const ug::LinhaLog& l) {
        if (l.text == QLatin1String("***FIM") && firstRows < 0)
            firstRows = clock.nsecsElapsed();
    });

    ctb::db::Query* consulta = nullptr;
    ctb::ledger::TfmPesquisaCtbLancamento* lanc = nullptr;
    std::unique_ptr<QWidget> form;
    if (mode == u"filtros")
        return compararFiltros(dm);
    if (mode == u"iss") {
        int rows = 0;
        qint64 counted = -1;
        QTimer::singleShot(0, [&] {
            ctb::frame::TfmPesquisaGeralCtb* f = ctb::frame::fmPesquisaGeralCtb;
            f->quConsulta.afterOpen = [&, previous = f->quConsulta.afterOpen](ctb::db::DataSet& d) {
                previous(d);
                if (firstRows < 0)
                    firstRows = clock.nsecsElapsed();
            };
            firstRows = -1;
            f->bbPesquisa->click();
            counted = clock.nsecsElapsed();
            for (f->quConsulta.first(); rows < 50 && !f->quConsulta.eof(); f->quConsulta.next())
                ++rows;
            if (sqlOnly)
                std::printf("set rowcount 50;\n%s;\nset rowcount 0;\n%s;\nselect count(*) from ALFM2001;\n",
                            qPrintable(f->quConsulta.sqlWithParams()), qPrintable(dm.quGeral.sqlWithParams()));
            f->setModalResult(ctb::ui::ModalResult::Cancel);
        });
        QString codigo, descricao, extra;
        ctb::frame::SelecionaPesquisaGeralCtb(TpLancamentoISSQNctb, codigo, descricao, extra, "CODIGO", {}, {});
        ug::DefinirDestinoLog(nullptr);
        if (!sqlOnly)
            std::printf("first rows %.1f ms, count %.1f ms, rows %d\n", firstRows / 1e6, counted / 1e6, rows);
        return rows == 50 ? 0 : 1;
    }
    if (mode == u"conta") {
        auto* f = new ctb::ledger::TfmPesquisaCtbConta;
        form.reset(f);
        f->rgOnde->setItemIndex(1);
        f->Pesquisar({}, QStringLiteral("conta 1"), {}, {}, {});
        consulta = &f->quConsulta;
    } else if (mode == u"livro") {
        auto* f = new ctb::fiscal_books::TfmPesquisaLFMovimento;
        form.reset(f);
        f->edNome->setText(QStringLiteral("mercado"));
        f->Pesquisar();
        consulta = &f->quConsulta;
    } else if (mode.startsWith(u"f4")) {
        ::CriarDataCtb();
        auto* f = new ctb::ledger::TfmCtbLancamento;
        form.reset(f);
        firstRows = -1;
        f->AbrirPeriodo(QDate(2023, 1, 1), QDate(2024, 12, 31), mode == u"f4lote" ? 1 : 0);
        consulta = &ctb::frame::dmCtb->quCtbLanc;
    } else {
        lanc = new ctb::ledger::TfmPesquisaCtbLancamento;
        form.reset(lanc);
        lanc->rgOnde->setItemIndex(1);
        lanc->Pesquisar({}, QStringLiteral("  /  /  "), QStringLiteral("  /  /  "), QStringLiteral("  /  /  "),
                        QStringLiteral("  /  /  "), {}, QStringLiteral("venda"),
                        *ctb::ptbr::parseCurrency(QStringLiteral("100,00")), ctb::Currency());
        consulta = &lanc->quConsulta;
    }
    // The entry search's window answers here; its counts follow.
    const qint64 usable = clock.nsecsElapsed();
    int rows = 1;
    if (mode == u"f4lote") {
        consulta->last();  // Ctrl+End in the grid
        rows = consulta->recNo();
    } else
        while (rows < 50 && (consulta->next(), !consulta->eof()))
            ++rows;
    if (lanc)
        lanc->AguardarContagem();
    const qint64 counted = lanc ? clock.nsecsElapsed() : usable;
    ug::DefinirDestinoLog(nullptr);
    if (sqlOnly && mode.startsWith(u"f4")) {
        std::printf("%s%s;\n", mode == u"f4" ? "set rowcount 50;\n" : "", qPrintable(consulta->sqlWithParams()));
        return 0;
    }
    if (sqlOnly) {
        // The count's statement stays on the general query after it is closed.
        // ... and the window's first search also counts the whole table.
        std::printf("set rowcount 50;\n%s;\nset rowcount 0;\n%s;\n", qPrintable(consulta->sqlWithParams()),
                    qPrintable(dm.quGeral.sqlWithParams()));
        if (!dm.PularContagemTotal())
            std::printf("select count(*) from %s;\n",
                        mode == u"conta" ? "ACBC15PC" : mode == u"livro" ? "ALFM2001" : "ACBM19LC");
        return 0;
    }
    if (lanc)
        std::printf("first rows %.1f ms, window usable %.1f ms, counts %.1f ms, rows %d\n", firstRows / 1e6,
                    usable / 1e6, counted / 1e6, rows);
    else
        std::printf("first rows %.1f ms, count %.1f ms, rows %d\n", firstRows / 1e6, counted / 1e6, rows);
    if (mode.startsWith(u"f4")) {
        form.reset();
        ::DestruirDataCtb();
    }
    return rows == 50 || mode == u"f4lote" ? 0 : 1;
}
