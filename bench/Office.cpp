// An office on one server: one clerk's process, posting entries through the entry
// window's dataset (its rules, mirror, audit line and update object), a DCTF record
// for each through the DCTF window's dataset, and edits of some of its own rows,
// as bench/office.sh starts K of them at once against a loopback server. Every
// post is timed, from post() to its return, less the time the question of an edit
// waits on its answer. "check" then reads every row the clerks wrote and compares
// it with what each clerk typed; a difference fails the run.
// Floor: the same clerk alone on the server (office.sh runs K=1 first): the same posts, nobody to contend with.
//
//   bench_office DATABASE CLIENT ENTRIES FOLDER   one clerk; waits for FOLDER/go after writing FOLDER/ready-CLIENT
//   bench_office DATABASE check CLIENTS ENTRIES    every row of CLIENTS clerks
//   bench_office DATABASE grid ROWS...             F1's DCTF grid over a table of ROWS records, each size in turn
#include "InicioBench.h"
#include "Modal.h"
#include "Statement.h"
#include "TavoCtb70.h"
#include "uCtbLancamento.h"
#include "uDataCtb.h"

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

using namespace ctb;

namespace {

// What clerk `c` types for entry `n` (1-based): the same for the clerk and the check.
struct Entrada {
    int conta, contra;
    Currency valor;
    bool credito;
    QDate data;
    QString documento, historico;
};

constexpr int Contas = 200;  // analytic accounts 1000..1199, made by office.sh

Entrada entrada(int c, int n)
{
    Entrada e;
    e.conta = 1000 + (c * 37 + n) % Contas;
    e.contra = 1000 + (c * 37 + n + 1 + n % 7) % Contas;
    e.valor = Currency::fromRaw(((qint64(c) * 7919 + qint64(n) * 104729) % 900000 + 100) * 100);
    e.credito = n % 3 == 0;
    e.data = QDate(2024, 3, 1).addDays(n % 28);
    e.documento = QStringLiteral("%1%2").arg(c, 3, 10, QChar(u'0')).arg(n, 5, 10, QChar(u'0'));
    e.historico = QStringLiteral("Cliente %1 lançamento %2").arg(c).arg(n);
    return e;
}

// Each clerk's lot, apart from the sample company's.
int lote(int c) { return 1000 + c; }

// Entry n edits entry editada(n) of the same clerk, or none (0).
int editada(int n) { return n % 5 == 0 && n > 3 ? n - 3 : 0; }
Currency valorEditado(const Entrada& e) { return e.valor * 2 + Currency::fromRaw(100); }
QString historicoEditado(const Entrada& e) { return e.historico + QStringLiteral(" corrigido"); }

// The clerk answers "Sim" to updating the mirror, and nothing else may show.
class Atendente : public ui::ModalObserver {
public:
    qint64 esperaNs = 0;  // time questions waited for their answer
    QString inesperado;

    void modalStarting(QDialog& dialog, const ui::Shown& shown) override
    {
        QElapsedTimer t;
        t.start();
        if (shown.kind != ui::DialogKind::Question
            || !shown.text.startsWith(QStringLiteral("Deseja atualizar o lançamento de contra partida?"))) {
            inesperado = shown.text;
            QTimer::singleShot(0, &dialog, [d = &dialog] { d->done(QDialog::Rejected); });
            return;
        }
        QTimer::singleShot(0, &dialog, [this, d = &dialog, t] {
            for (auto* b : d->findChildren<QAbstractButton*>())
                if (b->text().remove(u'&') == u"Sim") {
                    esperaNs += t.nsecsElapsed();
                    b->click();
                    return;
                }
            inesperado = QStringLiteral("question without Sim");
            d->done(QDialog::Rejected);
        });
    }
};

double percentil(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t rank = std::size_t(std::ceil(p * double(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

int escriturario(InicioBench& inicio, int c, int total, const QString& pasta)
{
    Atendente atendente;
    ui::setModalObserver(&atendente);
    ::CriarDataCtb();
    ui::createForm(ledger::fmCtbLancamento);  // opens the entry dataset as the window does
    db::Query& lanc = frame::dmCtb->quCtbLanc;
    db::Query& dctf = frame::dmCtb->quLFLancDCTF;
    frame::dmCtb->UltimoLoteLancamento = lote(c);

    {
        QFile pronto(pasta + QStringLiteral("/ready-%1").arg(c));
        pronto.open(QIODevice::WriteOnly);
    }
    while (!QFile::exists(pasta + QStringLiteral("/go")))
        QThread::msleep(2);

    std::vector<double> ms;  // every post, in order
    std::map<int, qint64> sequencias;
    auto postar = [&](db::Query& q) {
        const qint64 antes = atendente.esperaNs;
        QElapsedTimer t;
        t.start();
        q.post();
        ms.push_back(double(t.nsecsElapsed() - (atendente.esperaNs - antes)) / 1e6);
        if (!atendente.inesperado.isEmpty())
            throw std::runtime_error("shown: " + atendente.inesperado.toStdString());
    };
    for (int n = 1; n <= total; ++n) {
        const Entrada e = entrada(c, n);
        lanc.append();
        lanc.fieldByName("LCDATALANCAMENTO").setValue(e.data);
        lanc.fieldByName("PCCODIGO").setValue(e.conta);
        lanc.fieldByName("LCCONTRAPARTIDA").setValue(e.contra);
        lanc.fieldByName(e.credito ? "LCVALORCREDITO" : "LCVALORDEBITO").setValue(e.valor);
        lanc.fieldByName("LCLOTE").setValue(lote(c));
        lanc.fieldByName("LCDOCUMENTO").setValue(e.documento);
        lanc.fieldByName("LCHISTORICO").setValue(e.historico);
        postar(lanc);
        sequencias[n] = lanc.fieldByName("LCSEQUENCIA").asInteger();

        // F1 on the entry: its DCTF record.
        dctf.open();
        dctf.append();
        dctf.fieldByName("EDTIPO").setValue("R10");
        dctf.fieldByName("EDGRUPO").setValue("01");
        dctf.fieldByName("EDRECEITACODIGO").setValue("2172");
        dctf.fieldByName("EDPERIODO").setValue("M");
        dctf.fieldByName("EDDATAAPURACAO").setValue(e.data);
        dctf.fieldByName("EDNUMREFERENCIA").setValue(e.documento);
        dctf.fieldByName("EDVALOR").setValue(e.valor);
        postar(dctf);
        dctf.close();

        if (const int k = editada(n)) {
            const Entrada antiga = entrada(c, k);
            if (!lanc.locate(QStringLiteral("LCSEQUENCIA"), {db::Value(sequencias[k])}))
                throw std::runtime_error("entry to edit not in the grid");
            lanc.edit();
            lanc.fieldByName(antiga.credito ? "LCVALORCREDITO" : "LCVALORDEBITO").setValue(valorEditado(antiga));
            lanc.fieldByName("LCHISTORICO").setValue(historicoEditado(antiga));
            postar(lanc);
        }
    }
    delete ledger::fmCtbLancamento.get();
    ledger::fmCtbLancamento = nullptr;
    ::DestruirDataCtb();
    ui::setModalObserver(nullptr);

    std::printf("client %3d: %zu posts  p50 %6.2f ms  p99 %6.2f ms  worst %6.2f ms\n", c, ms.size(),
                percentil(ms, 0.50), percentil(ms, 0.99), *std::max_element(ms.begin(), ms.end()));
    // Every latency, for the office's own percentiles.
    QFile f(pasta + QStringLiteral("/lat-%1").arg(c));
    if (f.open(QIODevice::WriteOnly))
        for (double v : ms)
            f.write(QByteArray::number(v, 'f', 3) + '\n');
    (void)inicio;
    return 0;
}

// ---------------------------------------------------------------- the check

struct Linha {
    qint64 conta, contra, contraSeq, lote;
    Currency debito, credito;
    QString documento, historico, tipo;
};

int verificar(ug::TdmGlobal& dm, int clientes, int total)
{
    int erros = 0;
    auto falha = [&](const QString& texto) {
        if (++erros <= 20)
            std::fprintf(stderr, "WRONG: %s\n", qPrintable(texto));
    };
    auto& db = dm.Database1;
    std::map<qint64, Linha> linhas;
    {
        db::Statement s(db, QStringLiteral("select LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCCONTRAPARTIDASEQ, LCLOTE, "
                                           "LCVALORDEBITO, LCVALORCREDITO, LCDOCUMENTO, LCHISTORICO, LCTIPO "
                                           "from ACBM19LC where PACODIGO = 1 and LCLOTE between :a and :b"));
        s.setParams({{QStringLiteral("a"), lote(1)}, {QStringLiteral("b"), lote(clientes)}});
        s.execute();
        while (s.fetch())
            linhas[s.value(0).asInt()] = {s.value(1).asInt(), s.value(2).asInt(), s.value(3).asInt(),
                                          s.value(4).asInt(), s.value(5).asCurrency(), s.value(6).asCurrency(),
                                          s.value(7).asString().trimmed(), s.value(8).asString(),
                                          s.value(9).asString().trimmed()};
    }
    std::map<QString, qint64> porDocumento;  // the clerk's own row of each document
    for (const auto& [seq, l] : linhas)
        if (l.tipo == u"P" && !porDocumento.emplace(l.documento, seq).second)
            falha(QStringLiteral("document %1 posted twice").arg(l.documento));
    if (linhas.size() != std::size_t(2) * clientes * total)
        falha(QStringLiteral("%1 entries, expected %2").arg(linhas.size()).arg(2 * clientes * total));

    std::map<QString, std::pair<Currency, qint64>> dctf;  // by document: value, entry
    {
        db::Statement s(db, QStringLiteral("select EDNUMREFERENCIA, EDVALOR, LCSEQUENCIA from ALFM22ED where PACODIGO = 1"));
        s.execute();
        while (s.fetch())
            if (!dctf.emplace(s.value(0).asString().trimmed(), std::pair{s.value(1).asCurrency(), s.value(2).asInt()}).second)
                falha(QStringLiteral("DCTF record %1 twice").arg(s.value(0).asString()));
    }

    int edicoes = 0;
    for (int c = 1; c <= clientes; ++c) {
        Currency debitos, creditos, esperado;
        for (int n = 1; n <= total; ++n) {
            const Entrada e = entrada(c, n);
            bool foiEditada = false;
            for (int m = n + 1; m <= total; ++m)
                foiEditada = foiEditada || editada(m) == n;
            edicoes += foiEditada;
            const Currency valor = foiEditada ? valorEditado(e) : e.valor;
            const QString historico = foiEditada ? historicoEditado(e) : e.historico;
            esperado += valor;
            const auto at = porDocumento.find(e.documento);
            if (at == porDocumento.end()) {
                falha(QStringLiteral("client %1 entry %2 missing").arg(c).arg(n));
                continue;
            }
            const Linha& l = linhas[at->second];
            const auto espelho = linhas.find(l.contraSeq);
            if (l.conta != e.conta || l.contra != e.contra || l.lote != lote(c) || l.historico != historico
                || (e.credito ? l.credito : l.debito) != valor || !(e.credito ? l.debito : l.credito).isZero())
                falha(QStringLiteral("client %1 entry %2 differs from what was typed").arg(c).arg(n));
            if (espelho == linhas.end()) {
                falha(QStringLiteral("client %1 entry %2 has no mirror").arg(c).arg(n));
                continue;
            }
            const Linha& m = espelho->second;
            if (m.tipo != u"C" || m.conta != e.contra || m.contra != e.conta || m.contraSeq != at->second
                || m.debito != l.credito || m.credito != l.debito || m.documento != e.documento || m.lote != lote(c))
                falha(QStringLiteral("client %1 entry %2: its mirror differs").arg(c).arg(n));
            const auto d = dctf.find(e.documento);
            if (d == dctf.end() || d->second.first != e.valor || d->second.second != at->second)
                falha(QStringLiteral("client %1 entry %2: DCTF record missing or wrong").arg(c).arg(n));
        }
        for (const auto& [seq, l] : linhas)
            if (l.lote == lote(c)) {
                debitos += l.debito;
                creditos += l.credito;
            }
        if (debitos != creditos || debitos != esperado)
            falha(QStringLiteral("client %1: debits %2, credits %3, typed %4")
                      .arg(c)
                      .arg(QString::fromStdString(debitos.toScaled().toString()), QString::fromStdString(creditos.toScaled().toString()),
                           QString::fromStdString(esperado.toScaled().toString())));
    }
    if (dctf.size() != std::size_t(clientes) * total)
        falha(QStringLiteral("%1 DCTF records, expected %2").arg(dctf.size()).arg(clientes * total));
    // One audit line for each post.
    const struct {
        const char* acao;
        qint64 esperado;
    } auditoria[] = {{"Lançamento Incluído:%", qint64(clientes) * total},
                     {"Lançamento Alterado:%", edicoes},
                     {"Alterou Lançamento DCTF %", qint64(clientes) * total}};
    for (const auto& a : auditoria) {
        const qint64 n = db.scalar(QStringLiteral("select count(*) from AUGC04LG where LGACAO like :a"),
                                   {{QStringLiteral("a"), QString::fromUtf8(a.acao)}})
                             .asInt();
        if (n != a.esperado)
            falha(QStringLiteral("%1 audit lines \"%2\", expected %3").arg(n).arg(QString::fromUtf8(a.acao)).arg(a.esperado));
    }
    std::printf("checked %zu entries, %zu DCTF records, %d edits of %d clients: %s\n", linhas.size(), dctf.size(),
                edicoes, clientes, erros ? "WRONG" : "every row as typed");
    return erros ? 1 : 0;
}

// ---------------------------------------------------------------- the DCTF grid

double cpuMs()
{
    rusage r;
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

// The server's CPU time in ms, when office.sh names its process (SERVER_PID); -1 otherwise.
double serverCpuMs()
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(qEnvironmentVariable("SERVER_PID")));
    if (qEnvironmentVariable("SERVER_PID").isEmpty() || !f.open(QIODevice::ReadOnly))
        return -1;
    // After the command's closing parenthesis: state is field 3, utime and stime 14 and 15.
    const QByteArray stat = f.readAll();
    const QList<QByteArray> campos = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (campos.size() < 13)
        return -1;
    return double(campos[11].toLongLong() + campos[12].toLongLong()) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

// F1 on an entry opens the DCTF grid over every record of the table, shows its
// first row and draws the new record's code. Over a server the client library
// takes a whole batch of rows with the first one, and files each row it takes at
// the end of a list it walks from the start: the cost grows with the table, as
// the square of the rows taken, until the batch is full.
int grade(ug::TdmGlobal& dm, const std::vector<int>& tamanhos)
{
    ::CriarDataCtb();
    db::Query& dctf = frame::dmCtb->quLFLancDCTF;
    auto& conn = dm.Database1;
    constexpr int Rodadas = 50;
    for (const int tamanho : tamanhos) {
        db::Statement insere(conn, QStringLiteral(
                                       "insert into ALFM22ED (EDCODIGO, EDTIPO, EDGRUPO, EDRECEITACODIGO, EDPERIODO, "
                                       "EDDATA, EDDATAAPURACAO, EDNUMREFERENCIA, EDVALOR, PACODIGO) "
                                       "values (gen_id(GEN_EDCODIGO, 1), 'R10', '01', '2172', 'M', :d, :d, :ref, :v, 1)"));
        for (qint64 n = conn.scalar(QStringLiteral("select count(*) from ALFM22ED")).asInt(); n < tamanho; ++n) {
            insere.setParams({{QStringLiteral("d"), QDate(2024, 3, 1).addDays(int(n % 28))},
                              {QStringLiteral("ref"), QStringLiteral("G%1").arg(n, 8, 10, QChar(u'0'))},
                              {QStringLiteral("v"), Currency::fromRaw(n * 100 + 100)}});
            insere.execute();
        }
        conn.shared().commitRetaining();
        std::vector<double> ms;
        double cpu = 0, servidor = 0;
        for (int r = 0; r <= Rodadas; ++r) {
            if (r == 1)
                servidor = serverCpuMs();
            QElapsedTimer t;
            const double c0 = cpuMs();
            t.start();
            dctf.open();
            dctf.append();
            const double w = double(t.nsecsElapsed()) / 1e6;
            const double c = cpuMs() - c0;
            dctf.cancel();
            dctf.close();
            if (r > 0) {  // the first opens the statements
                ms.push_back(w);
                cpu += c;
            }
        }
        const double servidorFim = serverCpuMs();
        std::printf("DCTF grid over %6d records: open, first row and the new code p50 %6.2f ms, CPU: clerk %5.2f ms",
                    tamanho, percentil(ms, 0.50), cpu / Rodadas);
        if (servidor >= 0 && servidorFim >= 0)
            std::printf(", server %5.2f ms", (servidorFim - servidor) / Rodadas);
        std::printf("\n");
    }
    ::DestruirDataCtb();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    InicioBench inicio(argc, argv, 3, "DATABASE CLIENT ENTRIES FOLDER | DATABASE check CLIENTS ENTRIES | DATABASE grid ROWS...");
    try {
        if (QByteArray(argv[2]) == "grid") {
            std::vector<int> tamanhos;
            for (int i = 3; i < argc; ++i)
                tamanhos.push_back(QByteArray(argv[i]).toInt());
            return grade(inicio.dm(), tamanhos);
        }
        if (QByteArray(argv[2]) == "check" && argc > 4)
            return verificar(inicio.dm(), QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt());
        if (argc < 5) {
            std::fprintf(stderr, "usage: %s DATABASE CLIENT ENTRIES FOLDER\n", argv[0]);
            return 2;
        }
        return escriturario(inicio, QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt(),
                            QString::fromLocal8Bit(argv[4]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "client %s: %s\n", argv[2], e.what());
        return 1;
    }
}
