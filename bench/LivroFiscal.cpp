// A month's fiscal book of a mid-size company, 2,500 lines (two exits to one
// entry), imported through the tab "Importar Livro Fiscal" of the monthly
// routines window: "Executar" pressed, the success answered. Every round after
// the first redoes each line by its back-pointer, as a month's second run does.
// On a copy of the sample database, embedded, forced writes off unless
// ESCRITA_FORCADA=1 (see bench_pares).
// Floor: the engine's own interface, each statement prepared once: the window's
// selection (its text and values), then per line the earlier pair read and
// deleted with its group rows, the pair posted as bench_pares's floor posts it,
// the line's back-pointer updated, a commit-retaining; with the run driver's two
// savepoints. Ours does more per line: it looks up the operation's contra account
// and both accounts in the chart, and writes the audit line once;
// "com_consultas" adds those three lookups to the floor.
// Run interleaved: --benchmark_enable_random_interleaving=true.
#include "Atendente.h"
#include "FiscalFixture.h"
#include "Preparado.h"

#include "Application.h"
#include "Controls.h"
#include "Modal.h"
#include "SampleDatabase.h"
#include "SqlParams.h"
#include "TavoCtb70.h"
#include "Udatamod.h"
#include "uCtbRotinaMensal.h"
#include "uDataCtb.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace ctb;

namespace {

constexpr int Linhas = 2500;
const QString kSucesso = QStringLiteral("Operação efetuada com sucesso!");

using Banco = bench::BancoImportacao;

// The month: exits to ten customers and entries from five suppliers, each with
// its account, every line on the line's account 30, values in cents.
void livro(db::Connection& c)
{
    test::FiscalFixture fx(c);
    for (const auto& [codigo, cfop, tipo] : {std::tuple{"501", "05102", "1"}, std::tuple{"101", "01102", "5"}}) {
        test::Operacao o;
        o.codigo = QString::fromLatin1(codigo);
        o.cfop = QString::fromLatin1(cfop);
        o.tipo = QString::fromLatin1(tipo);
        fx.operacao(o);
    }
    for (int i = 1; i <= 10; ++i) {
        test::Parceiro p;
        p.codigo = QStringLiteral("C%1").arg(i, 4, 10, QChar(u'0'));
        fx.cliente(p);
        if (i <= 5) {
            p.codigo = QStringLiteral("F%1").arg(i, 4, 10, QChar(u'0'));
            fx.fornecedor(p);
        }
    }
    c.execute(QStringLiteral("update AUGC0301 set CONTA_CONTABIL = '9'"));
    c.execute(QStringLiteral("update AUGC0501 set FCTACTB = '25'"));
    for (int i = 0; i < Linhas; ++i) {
        const bool entrada = i % 3 == 2;
        test::LinhaLivro l;
        l.movimento = entrada ? QStringLiteral("E") : QStringLiteral("S");
        l.operacao = entrada ? QStringLiteral("101") : QStringLiteral("501");
        l.cfop = entrada ? QStringLiteral("01102") : QStringLiteral("05102");
        l.emitente = entrada ? QStringLiteral("F%1").arg(i % 5 + 1, 4, 10, QChar(u'0'))
                             : QStringLiteral("C%1").arg(i % 10 + 1, 4, 10, QChar(u'0'));
        l.valor = Currency::fromRaw((std::int64_t(i) * 7919 % 250000 + 1) * 100);
        l.numero = QStringLiteral("%1").arg(i + 1, 6, 10, QChar(u'0'));
        l.serie = QStringLiteral("1");
        l.filial = QStringLiteral("01");
        l.data = l.dataMovimento = QDate(2024, 3, 1 + i % 28);
        fx.linhaLivro(l);
    }
    c.execute(QStringLiteral("update ALFM2001 set CODIGO_CONTABIL = 30"));
    c.shared().commitRetaining();
}


monthly_routines::TfmCtbRotinaMensal& janela()
{
    return bench::JanelaRotinaMensal([](monthly_routines::TfmCtbRotinaMensal& f) {
        f.pcRotinas->setActivePage(f.tsImportacaoLFiscal);
        f.mdLFInicio->setStoredText(QStringLiteral("01/03/24"));
        f.mdLFFinal->setStoredText(QStringLiteral("31/03/24"));
        f.edLFLoteDestino->setText(QStringLiteral("700"));
        f.edLFFilial->setText(QStringLiteral("01"));
    });
}


Banco& banco()
{
    static Banco b;
    if (!b.dm) {
        b.dm = bench::dadosSobreCopia(QStringLiteral("bench_livro_fiscal"), b.dir);
        b.dm->dDataProcessamento = QDate(2024, 3, 1);
        livro(b.dm->Database1);
        // The floor's selection is the window's own, with the values it binds.
        // Every measured round redoes the lines by their back-pointers.
        monthly_routines::TfmCtbRotinaMensal& f = janela();
        bench::SelecaoEPrimeiraRodada(*f.bbPesquisar, f.quPesquisa, *f.bbExecutar, kSucesso, b.selecao, b.valores);
    }
    return b;
}

// After either side: one pair per line, each line pointing at its "P" row.
void conferir(benchmark::State& state)
{
    db::Connection& c = banco().dm->Database1;
    const qint64 linhas = c.scalar(QStringLiteral("select count(*) from ALFM2001 l join ACBM19LC p on p.LCSEQUENCIA = "
                                                  "l.LCSEQUENCIA and p.LCTIPO = 'P' and p.LCLOTE = 700"))
                              .asInt();
    const qint64 lancamentos =
        c.scalar(QStringLiteral("select count(*) from ACBM19LC where LCLOTE = 700 and LCMOVIMENTOTIPO = 'LF'")).asInt();
    if (linhas != Linhas || lancamentos != 2 * Linhas)
        state.SkipWithError(qPrintable(QStringLiteral("%1 lines posted, %2 rows").arg(linhas).arg(lancamentos)));
}

void nosso(benchmark::State& state)
{
    banco();
    monthly_routines::TfmCtbRotinaMensal& f = janela();
    bench::Atendente atendente(kSucesso);
    bench::Rodadas(state, *f.bbExecutar, atendente);
    conferir(state);
    state.SetItemsProcessed(state.iterations() * Linhas);
}

// A selected line, as the posting reads it.
struct Linha {
    std::int64_t codigo, anterior, contaLinha, contaParceiro, valor;
    bool saida;
    bench::Data data;
    QByteArray documento, historico, operacao;
};

void piso(benchmark::State& state, bool consultas)
{
    Banco& b = banco();
    db::Connection& conn = b.dm->Database1;
    Firebird::ThrowStatusWrapper st(Firebird::fb_get_master_interface()->getStatus());
    for (auto _ : state) {
        Firebird::IAttachment* att = conn.handle();
        Firebird::ITransaction* tra = conn.shared().handle();
        bench::Preparado selecao(st, att, tra, b.selecao.constData());
        bench::Preparado anterior(st, att, tra,
                                  "select PACODIGO, coalesce(LCCONTRAPARTIDASEQ, 0) from ACBM19LC where LCSEQUENCIA = ?");
        bench::Preparado apagaGrupo(st, att, tra, "delete from ACBM19LCRE where PACODIGO = ? and LCCODIGO = ?");
        bench::Preparado apaga(st, att, tra, "delete from ACBM19LC where PACODIGO = ? and LCSEQUENCIA = ?");
        bench::Preparado ponteiro(st, att, tra, "update ALFM2001 set LCSEQUENCIA = ? where CODIGO = ?");
        bench::Preparado noPlano(st, att, tra, "select count(*) from ACBC15PC where PCCODIGO = ? and PACODIGO = ?");
        bench::Preparado contraOperacao(
            st, att, tra, "select first 1 coalesce(PCCODIGOCONTRAPARTIDA, 0) from AFVC0901 where COD_OP = ?");
        bench::PisoPar par(st, att, tra, true);

        std::vector<Linha> linhas;
        selecao.abrir(tra, b.valores);
        const int cCodigo = selecao.coluna("CODIGO"), cAnterior = selecao.coluna("LCSEQUENCIA"),
                  cConta = selecao.coluna("PCCODIGO"), cCliente = selecao.coluna("CONTA_CONTABIL"),
                  cFornecedor = selecao.coluna("FCTACTB"), cValor = selecao.coluna("VALOR_CONTABIL"),
                  cMovimento = selecao.coluna("TIPO_MOVIMENTO_ESC"), cData = selecao.coluna("DATA_MOV_ENT"),
                  cDocumento = selecao.coluna("NUMERO_DOCUMENTO"), cHistorico = selecao.coluna("FMHISTORICO"),
                  cOperacao = selecao.coluna("OPERACAO");
        while (selecao.proxima()) {
            const bool saida = selecao.texto(cMovimento) == "S";
            linhas.push_back({selecao.inteiro(cCodigo), selecao.inteiro(cAnterior), selecao.inteiro(cConta),
                              selecao.texto(saida ? cCliente : cFornecedor).toLongLong(),
                              selecao.numero(cValor, 2) * 100, saida, selecao.data(cData), selecao.texto(cDocumento),
                              selecao.texto(cHistorico), selecao.texto(cOperacao)});
        }
        selecao.fechar();

        bench::PisoPar::Par p;
        p.lote = 700;
        p.origem = QByteArray("LF");
        for (const Linha& l : linhas) {
            if (consultas) {
                contraOperacao.run(tra, {l.operacao});
                noPlano.run(tra, {l.contaParceiro, 1});
                noPlano.run(tra, {l.contaLinha, 1});
            }
            par.documentoAbre.run(tra, {});
            if (l.anterior > 0) {
                std::vector<std::pair<std::int64_t, std::int64_t>> achados;
                anterior.abrir(tra, {l.anterior});
                while (anterior.proxima())
                    achados.emplace_back(anterior.inteiro(0), anterior.inteiro(1));
                anterior.fechar();
                for (const auto& [empresa, contra] : achados)
                    for (const std::int64_t seq : {l.anterior, contra})
                        if (seq > 0) {
                            apagaGrupo.run(tra, {empresa, seq});
                            apaga.run(tra, {empresa, seq});
                        }
            }
            // An exit debits the customer, an entry credits the supplier: that side is "P".
            p.contaP = l.contaParceiro;
            p.contaC = l.contaLinha;
            p.pNoDebito = l.saida;
            p.valor = l.valor;
            p.data = l.data;
            p.documento = l.documento;
            p.historico = l.historico;
            ponteiro.run(tra, {par.lancar(tra, p), l.codigo});
            par.documentoFecha.run(tra, {});
            tra->commitRetaining(&st);
        }
    }
    st.dispose();
    conferir(state);
    state.SetItemsProcessed(state.iterations() * Linhas);
}

void pisoComErro(benchmark::State& state, bool consultas)
{
    bench::semFalhaDoMotor(state, [&] { piso(state, consultas); });
}

BENCHMARK_CAPTURE(pisoComErro, mesmos_comandos, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pisoComErro, com_consultas, true)->Unit(benchmark::kMillisecond);
BENCHMARK(nosso)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::ProgramaImportacao(argc, argv, [] { banco().dm.reset(); });
}
