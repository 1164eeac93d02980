// A month's cash movements at the run's limit, 2,500 rows (1,250 payments from the
// cash account to the suppliers' account, both sides), posted through the tab
// "Importar Fluxo de Caixa" of the monthly routines window: "&Executar" pressed,
// the success answered and "Não" to opening the lot; without and with
// "Lançamentos Dobrados". Before every round, outside the measure, the lot's
// entries go and the movements forget them, so each round posts every row anew.
// On a copy of the sample database, embedded, forced writes off unless
// ESCRITA_FORCADA=1 (see bench_pares).
// Floor: the engine's own interface, each statement prepared once, the same
// statements and commits as the run: the window's selection (its text and
// values), the destination company's check; per row the cash account's
// template, the movement, the bank check twice, then in a savepoint the
// sequence, the entry, its group and the back-pointer, a commit-retaining; the
// linking select and per entry its update in a savepoint and a commit-retaining;
// the doubled pass the same without template and back-pointer; the audit line.
// The run's two checks before the selection (one statement each) are left out.
// Run interleaved: --benchmark_enable_random_interleaving=true.
#include "Atendente.h"
#include "Preparado.h"

#include "Controls.h"
#include "Modal.h"
#include "TavoCtb70.h"
#include "Udatamod.h"
#include "uCtbRotinaMensal.h"

#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace ctb;

namespace {

constexpr int Linhas = 2500;
constexpr int Lote = 700;
const QString kSucesso = QStringLiteral("Operação efetuada com sucesso!");

using Banco = bench::BancoImportacao;

void movimentos(db::Connection& c)
{
    for (const auto& [codigo, contabil] : {std::pair{9110, "9110"}, std::pair{9130, "9130"}})
        c.execute(QStringLiteral("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCTIPO, PACODIGO) values (:c, 'Conta', 'A', 1)"),
                  {{QStringLiteral("c"), codigo}});
    for (const auto& [conta, contabil] : {std::pair{"000010", "9110"}, std::pair{"000030", "9130"}})
        c.execute(QStringLiteral("insert into ACXC9001 (CONTA, DESCRICAO, CONTA_CONTABIL, CONTA_DE_BANCO, XCMODO) "
                                 "values (:c, 'Conta', :k, 'N', 'A')"),
                  {{QStringLiteral("c"), QString::fromLatin1(conta)}, {QStringLiteral("k"), QString::fromLatin1(contabil)}});
    c.execute(QStringLiteral(
        "execute block as declare k integer = 1; begin while (k < 2500) do begin "
        "insert into ACXM9201 (CONTROLE, LANCAMENTO, CONTA, CODIGO_BANCO, LOCAL, DATA_MVTO, NUMERO_DOCUMENTO, "
        "VALOR_SAIDA, VALOR_ENTRADA, HISTORICO, CCCODIGO) values (:k, :k + 1, '000010', '000030', '01', "
        "dateadd(mod(:k, 28) day to date '2024-03-01'), 'D' || :k, 10 + mod(:k, 97), 0, 'Pagamento ' || :k, 3); "
        "insert into ACXM9201 (CONTROLE, LANCAMENTO, CONTA, CODIGO_BANCO, LOCAL, DATA_MVTO, NUMERO_DOCUMENTO, "
        "VALOR_SAIDA, VALOR_ENTRADA, HISTORICO, CCCODIGO) values (:k + 1, :k, '000030', '000010', '01', "
        "dateadd(mod(:k, 28) day to date '2024-03-01'), 'D' || :k, 0, 10 + mod(:k, 97), 'Pagamento ' || :k, 3); "
        "k = k + 2; end end"));
    c.shared().commitRetaining();
}

monthly_routines::TfmCtbRotinaMensal& janela()
{
    return bench::JanelaRotinaMensal([](monthly_routines::TfmCtbRotinaMensal& f) {
        f.pcRotinas->setActivePage(f.tsImportacaoFluxo);
        f.mdImDataIni->setStoredText(QStringLiteral("01/03/24"));
        f.mdImDataFim->setStoredText(QStringLiteral("31/03/24"));
        f.edImpLocalDest->setText(QString::number(Lote));
    });
}

Banco& banco();

// The movements forget the entries too: no row is redone.
void limpar()
{
    db::Connection& c = banco().dm->Database1;
    c.execute(QStringLiteral("update ACXM9201 set LCSEQUENCIA = null"));
    bench::LimparLote(c, Lote);
}

qint64 lancamentos() { return bench::LancamentosDoLote(banco().dm->Database1, Lote); }

Banco& banco()
{
    static Banco b;
    if (!b.dm) {
        b.dm = bench::dadosSobreCopia(QStringLiteral("bench_fluxo_caixa_lancamento"), b.dir);
        b.dm->dDataProcessamento = QDate(2024, 3, 1);
        movimentos(b.dm->Database1);
        monthly_routines::TfmCtbRotinaMensal& f = janela();
        f.bbPesquisar->click();
        const db::ParsedSql s = db::parseNamedParams(f.quPesquisa.sql());
        b.selecao = s.sql.toUtf8();
        for (const QString& nome : s.names)
            b.valores.push_back(bench::valorMotor(f.quPesquisa.param(nome)));
        f.quPesquisa.close();
    }
    return b;
}

void nosso(benchmark::State& state)
{
    banco();
    const bool dobrar = state.range(0) != 0;
    monthly_routines::TfmCtbRotinaMensal& f = janela();
    f.ckCxDobra->setChecked(dobrar);
    bench::Atendente atendente(kSucesso, QStringLiteral("Deseja abrir lançamentos gerados?"));
    bench::Rodadas(state, *f.bbExecutar, atendente, limpar);
    if (lancamentos() != (dobrar ? 2 : 1) * Linhas)
        state.SkipWithError(qPrintable(QStringLiteral("%1 entries").arg(lancamentos())));
    state.SetItemsProcessed(state.iterations() * Linhas);
}

// A selected row, as the posts read it.
struct Linha {
    QByteArray conta, contraConta;
    std::int64_t controle, contabil, contraContabil;
};

// The movement behind a row, as the posts read it.
struct Movimento {
    bench::Data data;
    QByteArray documento, local, historico;
    std::int64_t centroCusto, lancamento, saida, entrada;
};

void piso(benchmark::State& state)
{
    Banco& b = banco();
    const bool dobrar = state.range(0) != 0;
    db::Connection& conn = b.dm->Database1;
    Firebird::ThrowStatusWrapper st(Firebird::fb_get_master_interface()->getStatus());
    for (auto _ : state) {
        state.PauseTiming();
        limpar();
        state.ResumeTiming();
        Firebird::IAttachment* att = conn.handle();
        Firebird::ITransaction* tra = conn.shared().handle();
        using bench::Preparado;
        Preparado selecao(st, att, tra, b.selecao.constData());
        Preparado empresa(st, att, tra, "select count(*) from AUGC01PA where PACODIGO = ?");
        Preparado modelo(st, att, tra, "select CXCTBHISTORICOPADRAO from ACXC9001 where CONTA = ?");
        Preparado movimento(st, att, tra,
                            "select DATA_MVTO, NUMERO_DOCUMENTO, CCCODIGO, LOCAL, LANCAMENTO, VALOR_SAIDA, "
                            "VALOR_ENTRADA, HISTORICO, XMHISTORICOADICIONAL from ACXM9201 where CONTA = ? and CONTROLE = ?");
        Preparado bancoDe(st, att, tra, "select CONTA_DE_BANCO from ACXC9001 where CONTA = ?");
        Preparado abre(st, att, tra, "SAVEPOINT UOW_1"), fecha(st, att, tra, "RELEASE SAVEPOINT UOW_1");
        bench::PisoLancamento entrada(st, att, tra);
        auto& [sequencia, grupoNovo, lancamento, membro, grupo] = entrada;
        Preparado ponteiro(st, att, tra, "update ACXM9201 set LCSEQUENCIA = ? where CONTA = ? and CONTROLE = ?");
        Preparado parceiro(st, att, tra,
                           "update ACBM19LC set LCCONTRAPARTIDASEQ = ? where PACODIGO = ? and XMCONTRAPARTIDA = ? and "
                           "PCCODIGO = ?");
        Preparado auditoria(st, att, tra,
                            "insert into AUGC04LG (LGCODIGO, LGUSUARIO, LGACAO, LGDETALHE, LGTABELA, LGDATA, LGHORA) "
                            "values (gen_id(GEN_LGCODIGO, 1), ?, ?, ?, ?, ?, current_time)");
        const bench::Data hoje{bench::diasMotor(QDate::currentDate())};
        const Preparado::Valor nulo;

        std::vector<Linha> linhas;
        selecao.abrir(tra, b.valores);
        const int cConta = selecao.coluna("CONTA"), cContra = selecao.coluna("CODIGO_BANCO"),
                  cControle = selecao.coluna("CONTROLE"), cContabil = selecao.coluna("CONTA_CONTABIL"),
                  cCp = selecao.coluna("CPCTACTB");
        while (selecao.proxima())
            linhas.push_back({selecao.texto(cConta), selecao.texto(cContra), selecao.inteiro(cControle),
                              selecao.texto(cContabil).toLongLong(), selecao.texto(cCp).toLongLong()});
        selecao.fechar();
        empresa.run(tra, {std::int64_t(1)});

        auto ehBanco = [&](const QByteArray& conta) {
            bancoDe.abrir(tra, {conta});
            const bool sim = bancoDe.proxima() && bancoDe.texto(0) == "S";
            bancoDe.fechar();
            return sim;
        };
        auto lerMovimento = [&](const Linha& l) {
            movimento.abrir(tra, {l.conta, l.controle});
            movimento.proxima();
            Movimento m{movimento.data(0),       movimento.texto(1),       movimento.texto(3),
                        movimento.texto(7),      movimento.inteiro(2),     movimento.inteiro(4),
                        movimento.numero(5, 4),  movimento.numero(6, 4)};
            movimento.fechar();
            return m;
        };
        auto postar = [&](const Linha& l, const Movimento& m, std::int64_t conta, std::int64_t contra,
                          std::int64_t debito, std::int64_t credito, bool comPonteiro) {
            abre.run(tra, {});
            const QByteArray lado = ehBanco(l.conta) ? QByteArray("P") : QByteArray("C");
            const std::int64_t s = sequencia.run(tra, {});
            lancamento.run(tra, {s, conta, std::int64_t(Lote), m.historico, debito, credito, m.data, m.documento,
                                 contra, std::int64_t(-123), std::int64_t(1), nulo, m.centroCusto, l.controle,
                                 m.lancamento, nulo, nulo, lado, QByteArray("FC"), hoje, QByteArray("N"), nulo, nulo,
                                 nulo, nulo});
            const std::int64_t g = grupoNovo.run(tra, {});
            membro.run(tra, {g, std::int64_t(1), s, s});
            grupo.run(tra, {g, std::int64_t(1), s});
            if (comPonteiro)
                ponteiro.run(tra, {s, l.conta, l.controle});
            fecha.run(tra, {});
            tra->commitRetaining(&st);
            return s;
        };
        auto ligar = [&](const std::vector<std::int64_t>& postadas) {
            QByteArray lista;
            for (std::int64_t s : postadas)
                lista += (lista.isEmpty() ? "" : ",") + QByteArray::number(s);
            // Chunks of a thousand, as the run writes them.
            QByteArray sql = "select LCCONTRAPARTIDA, LCSEQUENCIA, LCCONTRAPARTIDASEQ, XMCONTRAPARTIDA, XMCODIGO from "
                             "ACBM19LC where PACODIGO = ? and LCCONTRAPARTIDA > 0 and (";
            for (std::size_t i = 0; i < postadas.size(); i += 1000) {
                QByteArrayList parte;
                for (std::size_t k = i; k < std::min(postadas.size(), i + 1000); ++k)
                    parte << QByteArray::number(postadas[k]);
                sql += (i ? " or " : "") + QByteArray("LCSEQUENCIA in (") + parte.join(',') + ")";
            }
            sql += ") order by LCSEQUENCIA";
            Preparado entradas(st, att, tra, sql.constData());
            std::vector<std::array<std::int64_t, 3>> lidas;
            entradas.abrir(tra, {std::int64_t(1)});
            while (entradas.proxima())
                lidas.push_back({entradas.inteiro(1), entradas.inteiro(4), entradas.inteiro(0)});
            entradas.fechar();
            for (const auto& [s, xm, contra] : lidas) {
                abre.run(tra, {});
                parceiro.run(tra, {s, std::int64_t(1), xm, contra});
                fecha.run(tra, {});
                tra->commitRetaining(&st);
            }
        };

        std::vector<std::int64_t> postadas;
        for (const Linha& l : linhas) {
            modelo.run(tra, {l.conta});
            const Movimento m = lerMovimento(l);
            ehBanco(l.conta);
            postadas.push_back(postar(l, m, l.contabil, l.contraContabil, m.entrada / 100 * 100, m.saida / 100 * 100, true));
        }
        tra->commitRetaining(&st);
        ligar(postadas);
        if (dobrar) {
            postadas.clear();
            for (const Linha& l : linhas) {
                const Movimento m = lerMovimento(l);
                ehBanco(l.conta);
                postadas.push_back(
                    postar(l, m, l.contraContabil, l.contabil, m.saida / 100 * 100, m.entrada / 100 * 100, false));
            }
            tra->commitRetaining(&st);
            ligar(postadas);
        }
        auditoria.run(tra, {QByteArray("SYSDBA"), QByteArray("Importou fluxo de caixa para contabilidade"),
                            QByteArray("Data: 01/03/24 até 31/03/24"), QByteArray("ACBM19LC"), hoje});
        tra->commitRetaining(&st);
    }
    st.dispose();
    if (lancamentos() != (dobrar ? 2 : 1) * Linhas)
        state.SkipWithError(qPrintable(QStringLiteral("%1 entries").arg(lancamentos())));
    state.SetItemsProcessed(state.iterations() * Linhas);
}

void pisoComErro(benchmark::State& state) { bench::semFalhaDoMotor(state, [&] { piso(state); }); }

BENCHMARK(pisoComErro)->Name("piso/mesmos_comandos")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(nosso)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::ProgramaImportacao(argc, argv, [] { banco().dm.reset(); });
}
