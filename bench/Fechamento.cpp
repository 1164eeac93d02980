// The month-end routines on a copy of the sample database, embedded, forced
// writes off:
// - the deletion of a lot of 100,000 entries (50,000 pairs, each with its two
//   link rows) through the tab's routine (the list read whole, units of 20 rows,
//   each commit-retained), against one delete per table and a commit, the
//   statements isql-fb would run, and against the routine's own per-row deletes,
//   each prepared once, a savepoint and commit-retaining every 20 rows;
// - the transfer of 2,000 result accounts' balances through the tab's routine,
//   against the same inserts and updates through the engine's own interface,
//   each prepared once, one savepoint and commit-retaining per account.
// Rounds alternate which side runs first; medians printed.
//
//   bench_fechamento [ROUNDS]
#include "Application.h"
#include "Atendente.h"
#include "Controls.h"
#include "Modal.h"
#include "Preparado.h"
#include "Rodadas.h"
#include "SampleDatabase.h"
#include "Statement.h"
#include "TavoCtb70.h"
#include "Udatamod.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalFechamento.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace ctb;
using bench::Data;
using bench::Preparado;
using bench::mediana;
using bench::segundos;

namespace {

constexpr int Pares = 50000;
constexpr int Contas = 2000;

// Questions answered "Sim", messages closed.
class Responder : public ui::ModalObserver {
public:
    void modalStarting(QDialog& dialog, const ui::Shown&) override
    {
        QTimer::singleShot(0, &dialog, [&dialog] {
            for (auto* caixa : dialog.findChildren<QDialogButtonBox*>())
                for (QAbstractButton* b : caixa->buttons())
                    if (b->text() == QStringLiteral("Sim")) {
                        b->click();
                        return;
                    }
            dialog.accept();
        });
    }
};

// Lot 1000: the pairs of the deletion with their link rows. Result accounts
// 100001 on, each with a March balance.
void gerarLote(db::Connection& c)
{
    c.execute(QStringLiteral(
                  "execute block as declare i integer = 0; declare s integer; begin while (i < %1) do begin "
                  "s = 1000000 + 2 * i; "
                  "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, "
                  "LCDATALANCAMENTO, LCDATAINCLUSAO, PACODIGO, LCRECODIGO, LCTIPO, LCHISTORICO) values (:s, 5, 1000, "
                  "10, 0, dateadd(mod(:i, 28) day to date '2024-03-01'), '2024-04-01', 1, 500000 + :i, 'P', 'Par'); "
                  "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, "
                  "LCDATALANCAMENTO, LCDATAINCLUSAO, PACODIGO, LCRECODIGO, LCTIPO, LCHISTORICO) values (:s + 1, 9, "
                  "1000, 0, 10, dateadd(mod(:i, 28) day to date '2024-03-01'), '2024-04-01', 1, 500000 + :i, 'C', "
                  "'Par'); "
                  "insert into ACBM19LCRE (LCRECODIGO, PACODIGO, LCCODIGO) values (500000 + :i, 1, :s); "
                  "insert into ACBM19LCRE (LCRECODIGO, PACODIGO, LCCODIGO) values (500000 + :i, 1, :s + 1); "
                  "i = i + 1; end end")
                  .arg(Pares));
    bench::comVarredura(c);
}

void gerarContas(db::Connection& c)
{
    c.execute(QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                             "insert into ACBC15PC (PCCODIGO, PACODIGO, PCDESCRICAO, PCORDENACAO, PCTIPO, MOMOEDA) "
                             "values (100000 + :i, 1, 'Resultado ' || :i, '4' || lpad(:i, 7, '0'), 'A', '00'); "
                             "insert into ACBC21SC (PCCODIGO, PACODIGO, MOMOEDA, SCPERIODO, SCSALDOANTERIOR, "
                             "SCSALDOATUAL, SCVALORDEBITO, SCVALORCREDITO) values (100000 + :i, 1, '00', '2024-03-01', "
                             "0, iif(mod(:i, 2) = 0, 1, -1) * (100 + :i), 0, 0); "
                             "i = i + 1; end end")
                  .arg(Contas));
    c.shared().commit();
}

void esvaziarTransferencia(db::Connection& c)
{
    c.execute("delete from ACBM19LC where LCLOTE = 2000");
    bench::comVarredura(c);
}

double nossaExclusao(monthly_routines::TfmCtbRotinaMensal& f)
{
    QElapsedTimer t;
    t.start();
    monthly_routines::ExclusaoCtbMovimento(f, "  /  /  ", "  /  /  ", "  /  /  ", "  /  /  ", "1000");
    return segundos(t);
}

double pisoExclusao(db::Connection& conn)
{
    QElapsedTimer t;
    t.start();
    conn.execute("delete from ACBM19LCRE R where R.PACODIGO = 1 and exists (select 1 from ACBM19LC L where "
                 "L.PACODIGO = 1 and L.LCLOTE = 1000 and L.LCSEQUENCIA = R.LCCODIGO)");
    conn.execute("delete from ACBM19LC where PACODIGO = 1 and LCLOTE = 1000");
    conn.shared().commitRetaining();
    return segundos(t);
}

// The same deletes the routine runs, without its list, dataset or window: the
// rows of the lot in the routine's list order (read before the clock starts, as
// a script's values would be written in), for each row the entry's delete and
// its link rows' delete, each statement prepared once with its values bound;
// 20 rows a unit under a savepoint, a commit-retaining after each unit, as the
// routine keeps its units. Preparing each statement anew, as isql-fb does with
// a script, would time the parser, not the deletes.
double pisoUnidades(db::Connection& conn)
{
    // Sequence, account, and the lot, date and amounts each delete compares (amounts in ten-thousandths).
    struct Linha {
        std::int64_t sequencia, conta, lote;
        Data data;
        std::int64_t debito, credito;
    };
    std::vector<Linha> linhas;
    {
        db::Statement lista(conn, QStringLiteral("select LCSEQUENCIA, PCCODIGO, LCLOTE, LCDATALANCAMENTO, "
                                                 "cast(LCVALORDEBITO * 10000 as bigint), "
                                                 "cast(LCVALORCREDITO * 10000 as bigint) from ACBM19LC where "
                                                 "PACODIGO = 1 and LCLOTE = 1000 order by PACODIGO, LCLOTE, "
                                                 "LCDATALANCAMENTO, LCRECODIGO, LCSEQUENCIA"));
        lista.execute();
        while (lista.fetch())
            linhas.push_back({lista.value(0).asInt(), lista.value(1).asInt(), lista.value(2).asInt(),
                              Data{bench::diasMotor(lista.value(3).asDate())}, lista.value(4).asInt(),
                              lista.value(5).asInt()});
    }
    conn.shared().commit();
    bench::Piso piso(conn);
    auto& m = piso.m;
    Preparado entrada(m.st, piso.att, piso.tra,
                      "delete from ACBM19LC where LCSEQUENCIA = ? and PACODIGO = 1 and PCCODIGO = ? and LCLOTE is not "
                      "distinct from ? and LCDATALANCAMENTO is not distinct from ? and LCVALORDEBITO is not distinct "
                      "from ? and LCVALORCREDITO is not distinct from ?");
    Preparado ligacoes(m.st, piso.att, piso.tra, "delete from ACBM19LCRE where LCCODIGO = ? and PACODIGO = 1");
    Preparado abre(m.st, piso.att, piso.tra, "SAVEPOINT UOW_1"), fecha(m.st, piso.att, piso.tra, "RELEASE SAVEPOINT UOW_1");
    constexpr std::size_t PorUnidade = 20;
    for (std::size_t de = 0; de < linhas.size(); de += PorUnidade) {
        abre.run(piso.tra, {});
        for (std::size_t i = de; i < std::min(linhas.size(), de + PorUnidade); ++i) {
            const Linha& l = linhas[i];
            entrada.run(piso.tra, {l.sequencia, l.conta, l.lote, l.data, l.debito, l.credito});
            ligacoes.run(piso.tra, {l.sequencia});
        }
        fecha.run(piso.tra, {});
        piso.tra->commitRetaining(&m.st);
    }
    return piso.segundos();
}

double nossaTransferencia(monthly_routines::TfmCtbRotinaMensal& f)
{
    QElapsedTimer t;
    t.start();
    monthly_routines::TransferirCtbSaldos(f, "2000", "03/24", QString(), 0);
    return segundos(t);
}

const char* const kInsert =
    "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCHISTORICO, LCVALORDEBITO, LCVALORCREDITO, "
    "LCDATALANCAMENTO, LCDOCUMENTO, LCCONTRAPARTIDA, LCCONTRAPARTIDASEQ, PACODIGO, HCCODIGO, CCCODIGO, LCTIPO, "
    "LCMOVIMENTOTIPO, LCDATAINCLUSAO, LCID) values (?, ?, 2000, ?, ?, ?, ?, '', ?, ?, 1, null, null, ?, 'TS', ?, 'E')";

double pisoTransferencia(db::Connection& conn)
{
    bench::Piso piso(conn);
    auto& m = piso.m;
    Firebird::ITransaction* tra = piso.tra;
    Firebird::IAttachment* att = piso.att;
    Preparado saldos(m.st, att, tra,
                     "select Saldo.PCCODIGO, Saldo.SCSALDOATUAL from ACBC21SC Saldo join ACBC15PC Conta on "
                     "Conta.PCCODIGO = Saldo.PCCODIGO and Conta.PACODIGO = Saldo.PACODIGO where Saldo.SCPERIODO = ? "
                     "and Conta.PCORDENACAO not starting with '1' and Conta.PCORDENACAO not starting with '2' and "
                     "Saldo.MOMOEDA = '00' and Saldo.PACODIGO = 1 and Conta.PACODIGO = 1 order by Saldo.PCCODIGO");
    Preparado sequencia(m.st, att, tra, "select gen_id(GEN_LCSEQUENCIA, 1) from rdb$database");
    Preparado lancamento(m.st, att, tra, kInsert);
    Preparado contra(m.st, att, tra,
                     "update ACBM19LC set LCCONTRAPARTIDASEQ = ? where PACODIGO = 1 and LCSEQUENCIA = ? and PCCODIGO = ?");
    Preparado abre(m.st, att, tra, "SAVEPOINT UOW_1"), fecha(m.st, att, tra, "RELEASE SAVEPOINT UOW_1");
    const Data fimDoMes{bench::diasMotor(QDate(2024, 3, 31))}, hoje{bench::diasMotor(QDate::currentDate())};
    struct Linha {
        std::int64_t conta, saldo;
    };
    std::vector<Linha> linhas;
    saldos.abrir(tra, {Data{bench::diasMotor(QDate(2024, 3, 1))}});
    while (saldos.proxima())
        linhas.push_back({saldos.inteiro(0), saldos.numero(1, 4)});
    saldos.fechar();
    const QByteArray para("Transferido para conta DRE Código: 33 Descrição: Lucros ou Prejuízos Acumulados");
    for (const Linha& l : linhas) {
        if (l.saldo == 0)
            continue;
        const std::int64_t valor = std::abs(l.saldo);
        const bool devedor = l.saldo > 0;
        abre.run(tra, {});
        const std::int64_t p = sequencia.run(tra, {});
        lancamento.run(tra, {p, l.conta, para, devedor ? 0 : valor, devedor ? valor : 0, fimDoMes, std::int64_t(33),
                             std::int64_t(0), QByteArray("P"), hoje});
        const std::int64_t c = sequencia.run(tra, {});
        lancamento.run(tra, {c, std::int64_t(33), "Transferido da conta " + QByteArray::number(l.conta),
                             devedor ? valor : 0, devedor ? 0 : valor, fimDoMes, l.conta, p, QByteArray("C"), hoje});
        contra.run(tra, {c, p, l.conta});
        fecha.run(tra, {});
        tra->commitRetaining(&m.st);
    }
    return piso.segundos();
}

void conferir(db::Connection& c, const char* sql, qint64 esperado)
{
    const qint64 n = c.scalar(QString::fromUtf8(sql)).asInt();
    if (n != esperado) {
        std::fprintf(stderr, "%s: %lld, expected %lld\n", sql, n, esperado);
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    bench::ProgramaRodadas programa(argc, argv, QStringLiteral("bench_fechamento"),
                                    "one delete per table and a commit for the lot, and the engine's own "
                                    "interface for the balance transfer, each statement prepared once; it leaves "
                                    "out the list read, the units and the progress window; the deletion's second "
                                    "floor runs the routine's own per-row deletes, each prepared once, a savepoint "
                                    "and commit-retaining every 20 rows");
    const int rodadas = programa.rodadas;
    programa.dm->dDataProcessamento = QDate(2024, 3, 1);
    db::Connection& c = programa.dm->Database1;
    gerarContas(c);
    Responder responder;
    monthly_routines::TfmCtbRotinaMensal* janela = &programa.Janela(responder);
    janela->edExcLote->setText(QStringLiteral("1000"));
    std::vector<double> ne, pe, pu, nt, pt;
    try {
        for (int r = 0; r < rodadas; ++r) {
            const bool nossoPrimeiro = r % 2 == 0;
            for (int lado = 0; lado < 2; ++lado) {
                const bool nosso = (lado == 0) == nossoPrimeiro;
                gerarLote(c);
                (nosso ? ne : pe).push_back(nosso ? nossaExclusao(*janela) : pisoExclusao(c));
                conferir(c, "select count(*) from ACBM19LC where LCLOTE = 1000", 0);
                conferir(c, "select count(*) from ACBM19LCRE where LCRECODIGO >= 500000", 0);
                if (!nosso) {
                    gerarLote(c);
                    pu.push_back(pisoUnidades(c));
                    conferir(c, "select count(*) from ACBM19LC where LCLOTE = 1000", 0);
                    conferir(c, "select count(*) from ACBM19LCRE where LCRECODIGO >= 500000", 0);
                }
                esvaziarTransferencia(c);
                (nosso ? nt : pt).push_back(nosso ? nossaTransferencia(*janela) : pisoTransferencia(c));
                conferir(c, "select count(*) from ACBM19LC where LCLOTE = 2000", 2 * Contas);
            }
        }
    } catch (const Firebird::FbException& e) {
        std::fprintf(stderr, "%s\n", bench::textoDaFalha(e).constData());
        return 1;
    }
    std::printf("deletion, %d entries with their link rows: ours %.2f s, floor %.2f s, ratio %.2f\n", 2 * Pares,
                mediana(ne), mediana(pe), mediana(ne) / mediana(pe));
    std::printf("deletion, the same per-row deletes each prepared once, a savepoint and commit-retaining every 20 "
                "rows: %.2f s, ours to it %.2f\n",
                mediana(pu), mediana(ne) / mediana(pu));
    std::printf("transfer, %d result accounts: ours %.2f s, floor %.2f s, ratio %.2f\n", Contas, mediana(nt),
                mediana(pt), mediana(nt) / mediana(pt));
    return 0;
}
