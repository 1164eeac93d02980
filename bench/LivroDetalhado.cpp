// A month's fiscal book at item grain, 2,000 line and CFOP rows (two exits to one
// entry) with every account configured, imported through the tab "Importar Livro
// Fiscal Detalhado" of the monthly routines window: "Executar" pressed, the
// success answered. An exit posts its value, its cost and eight taxes, an entry
// its value and eight taxes. Before every round, outside the measure, the lot's
// entries go, so each round posts the whole month into a new lot.
// On a copy of the sample database, embedded, forced writes off unless
// ESCRITA_FORCADA=1 (see bench_pares).
// Floor: the engine's own interface, each statement prepared once: the lot and
// company checks, the window's selection (its text and values), the eight tax
// links of the account check and once more for the postings, then per row the
// earlier-import lookup, each pair posted as bench_pares's floor posts it, a
// commit-retaining; with the run driver's two savepoints.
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
#include "uTextos.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace ctb;

namespace {

constexpr int Linhas = 2000;
constexpr int Lote = 700;
const QString kSucesso = QStringLiteral("Operação realizada com sucesso");

struct Banco : bench::BancoImportacao {
    qint64 lancamentos = 0;  // entries a whole round writes
};

// Ten customers and five suppliers with their links, a sale and a purchase with
// every account, the eight taxes' links; each row one document, one item.
void livro(db::Connection& c)
{
    test::FiscalFixture fx(c);
    for (const auto& [codigo, cfop, tipo] : {std::tuple{"501", "05102", "1"}, std::tuple{"101", "01102", "5"}}) {
        test::Operacao o;
        o.codigo = QString::fromLatin1(codigo);
        o.cfop = QString::fromLatin1(cfop);
        o.tipo = QString::fromLatin1(tipo);
        fx.operacao(o);
        c.execute(QStringLiteral("insert into ACXC94XP (XPID, XPLOCAL, OFCODIGO, PCCODIGOCREDITO, PCCODIGODEBITO, "
                                 "PCCODIGOCREDITOESTOQUE, PCCODIGODEBITOESTOQUE) values ('T', '01', :o, 11, 12, 13, 14)"),
                  {{QStringLiteral("o"), o.codigo}});
    }
    for (int i = 1; i <= 10; ++i) {
        test::Parceiro p;
        p.codigo = QStringLiteral("C%1").arg(i, 4, 10, QChar(u'0'));
        fx.cliente(p);
        c.execute(QStringLiteral("insert into ACXC94XP (XPID, XPLOCAL, CLCODIGO, PCCODIGOCREDITO, PCCODIGODEBITO) "
                                 "values ('S', '01', :c, 21, 22)"),
                  {{QStringLiteral("c"), p.codigo}});
        if (i <= 5) {
            p.codigo = QStringLiteral("F%1").arg(i, 4, 10, QChar(u'0'));
            fx.fornecedor(p);
            c.execute(QStringLiteral("insert into ACXC94XP (XPID, XPLOCAL, FOCODIGO, PCCODIGOCREDITO, PCCODIGODEBITO) "
                                     "values ('E', '01', :c, 31, 32)"),
                      {{QStringLiteral("c"), p.codigo}});
        }
    }
    for (const QString& imposto : ug::Impostos())
        c.execute(QStringLiteral("insert into ACXC94XP (XPID, XPLOCAL, XPOBSERVACAO, PCCODIGOCREDITO, PCCODIGODEBITO, "
                                 "PCCODIGOCREDITOESTOQUE, PCCODIGODEBITOESTOQUE, PCCODIGOCREDITODEVOLUCAO, "
                                 "PCCODIGODEBITODEVOLUCAO) values ('I', '01', :i, 41, 42, 43, 44, 45, 46)"),
                  {{QStringLiteral("i"), imposto}});
    for (int i = 0; i < Linhas; ++i) {
        const bool entrada = i % 3 == 2;
        const QString movimento = entrada ? QStringLiteral("E") : QStringLiteral("S");
        const QString operacao = entrada ? QStringLiteral("101") : QStringLiteral("501");
        const QString emitente = entrada ? QStringLiteral("F%1").arg(i % 5 + 1, 4, 10, QChar(u'0'))
                                         : QStringLiteral("C%1").arg(i % 10 + 1, 4, 10, QChar(u'0'));
        const QString numero = QStringLiteral("%1").arg(i + 1, 6, 10, QChar(u'0'));
        test::DocumentoLivro d;
        d.operacao = movimento;
        d.documento = numero;
        d.emitente = emitente;
        const int nf = fx.documentoLivro(d);
        test::ItemLivro it;
        it.documento = nf;
        const int item = fx.itemLivro(it);
        const qint64 centavos = std::int64_t(i) * 7919 % 250000 + 1000;
        // The value and, per thousand of it, the taxes and costs.
        const std::int64_t raw = centavos * 100;
        const std::pair<const char*, int> colunas[] = {
            {"FMITVALORCONTABIL", 1000}, {"FMITICMSVALOR", 170}, {"FMITICMSSTVALOR", 50}, {"FMITIPIVALOR", 100},
            {"FMITPISVALOR", 17},        {"FMITCOFINSVALOR", 76}, {"FMITVALORIRRF", 15},  {"FMITVALORISSQN", 20},
            {"FMITVALORINSS", 110},      {"FMITCUSTOMEDIO", 600}, {"FMITCUSTOCONSIDERADO", 550}};
        QStringList sets;
        db::Params params{{QStringLiteral("o"), operacao}, {QStringLiteral("k"), item}};
        for (const auto& [coluna, milesimos] : colunas) {
            const QString nome = QStringLiteral("v%1").arg(sets.size());
            sets << QString::fromLatin1(coluna) + QStringLiteral(" = :") + nome;
            params.emplace_back(nome, Currency::fromRaw(raw * milesimos / 1000 / 100 * 100));
        }
        c.execute(QStringLiteral("update ALFM20IT set MEITCFOP = :o, ") + sets.join(QStringLiteral(", ")) +
                      QStringLiteral(" where FMITCODIGO = :k"),
                  params);
        test::LinhaLivro l;
        l.documento = nf;
        l.movimento = movimento;
        l.emitente = emitente;
        l.numero = numero;
        l.operacao = operacao;
        l.serie = QStringLiteral("1");
        l.filial = QStringLiteral("01");
        l.data = l.dataMovimento = QDate(2024, 3, 1 + i % 28);
        fx.linhaLivro(l);
    }
    c.shared().commitRetaining();
}


monthly_routines::TfmCtbRotinaMensal& janela()
{
    return bench::JanelaRotinaMensal([](monthly_routines::TfmCtbRotinaMensal& f) {
        f.pcRotinas->setActivePage(f.TsLivroDetalhado);
        f.DeDataIniDet->setStoredText(QStringLiteral("01/03/24"));
        f.DeDataFimDet->setStoredText(QStringLiteral("31/03/24"));
        f.edLocalDet->setText(QStringLiteral("01"));
        f.EdLocalDestinoDet->setText(QStringLiteral("1"));
        f.EdLoteDet->setText(QString::number(Lote));
    });
}


Banco& banco();

// The lot emptied, outside the measure: the next round finds nothing imported.
void limpar() { bench::LimparLote(banco().dm->Database1, Lote); }

qint64 lancamentos() { return bench::LancamentosDoLote(banco().dm->Database1, Lote); }

Banco& banco()
{
    static Banco b;
    if (!b.dm) {
        b.dm = bench::dadosSobreCopia(QStringLiteral("bench_livro_detalhado"), b.dir);
        b.dm->dDataProcessamento = QDate(2024, 3, 1);
        b.dm->GravarConfigEmpresa(QStringLiteral("LFOPERACAOITEM"), QStringLiteral("O"));
        livro(b.dm->Database1);
        // The floor's selection is the window's own, with the values it binds.
        // One round unmeasured gives the count every round must write.
        monthly_routines::TfmCtbRotinaMensal& f = janela();
        bench::SelecaoEPrimeiraRodada(*f.bbPesquisar, f.QuLivroDet, *f.bbExecutar, kSucesso, b.selecao, b.valores);
        // Two rows per posting: ten postings an exit, nine an entry.
        b.lancamentos = lancamentos();
        const qint64 saidas = Linhas - Linhas / 3;
        if (b.lancamentos != 2 * (saidas * 10 + (Linhas - saidas) * 9))
            qFatal("%lld entries in a round", b.lancamentos);
    }
    return b;
}

void conferir(benchmark::State& state)
{
    if (lancamentos() != banco().lancamentos)
        state.SkipWithError(qPrintable(QStringLiteral("%1 entries, %2 expected").arg(lancamentos()).arg(banco().lancamentos)));
}

void nosso(benchmark::State& state)
{
    banco();
    monthly_routines::TfmCtbRotinaMensal& f = janela();
    bench::Atendente atendente(kSucesso);
    bench::Rodadas(state, *f.bbExecutar, atendente, limpar);
    conferir(state);
    state.SetItemsProcessed(state.iterations() * Linhas);
}

// A selected row, as the postings read it.
struct Linha {
    std::int64_t codigo;
    bool saida;
    bench::Data data;
    QByteArray documento, cfop, filial;
    std::int64_t debitoCli, creditoFor, creditoOper, creditoEstoque, debitoEstoque;
    std::int64_t valor, custo;
    std::array<std::int64_t, 8> impostos;
};

const char* const kImpostos[] = {"FMITICMSVALOR",   "FMITICMSSTVALOR", "FMITIPIVALOR",   "FMITPISVALOR",
                                 "FMITCOFINSVALOR", "FMITVALORIRRF",   "FMITVALORISSQN", "FMITVALORINSS"};

void piso(benchmark::State& state)
{
    Banco& b = banco();
    db::Connection& conn = b.dm->Database1;
    Firebird::ThrowStatusWrapper st(Firebird::fb_get_master_interface()->getStatus());
    for (auto _ : state) {
        state.PauseTiming();
        limpar();
        state.ResumeTiming();
        Firebird::IAttachment* att = conn.handle();
        Firebird::ITransaction* tra = conn.shared().handle();
        bench::Preparado lote(st, att, tra, "select count(*) from ACBM19LC where LCLOTE = ?");
        bench::Preparado empresa(st, att, tra, "select count(*) from AUGC01PA where PACODIGO = ?");
        bench::Preparado selecao(st, att, tra, b.selecao.constData());
        bench::Preparado imposto(
            st, att, tra,
            "select first 1 XPOBSERVACAO, PCCODIGOCREDITO, PCCODIGODEBITO, PCCODIGOCREDITOESTOQUE, "
            "PCCODIGODEBITOESTOQUE, PCCODIGOCREDITODEVOLUCAO, PCCODIGODEBITODEVOLUCAO, PCCODIGOCREDITODEVOLUCAOCOMPRA, "
            "PCCODIGODEBITODEVOLUCAOCOMPRA from ACXC94XP where XPID = 'I' and XPOBSERVACAO = ? and XPLOCAL = ?");
        bench::Preparado anterior(st, att, tra,
                                  "select first 1 LCLOTE from ACBM19LC where FMNFCODIGO = ? and FMNFMEITCFOP = ?");
        bench::PisoPar par(st, att, tra, true);

        lote.run(tra, {std::int64_t(Lote)});
        empresa.run(tra, {std::int64_t(1)});
        std::vector<Linha> linhas;
        selecao.abrir(tra, b.valores);
        auto coluna = [&](const char* nome) { return selecao.coluna(nome); };
        const int cCodigo = coluna("CODIGO"), cMov = coluna("TIPO_MOVIMENTO_ESC"), cData = coluna("DATA_MOV_ENT"),
                  cDoc = coluna("NUMERO_DOCUMENTO"), cCfop = coluna("MEITCFOP"), cFilial = coluna("FILIAL"),
                  cDebCli = coluna("CONTADEBITOCLI"), cCredFor = coluna("CONTACREDITOFOR"),
                  cCredOper = coluna("CONTACREDITOOPER"), cCredEst = coluna("CONTACREDITOESTOQUEOPER"),
                  cDebEst = coluna("CONTADEBITOESTOQUEOPER"), cValor = coluna("FMITVALORCONTABIL"),
                  cCusto = coluna("FMITCUSTOMEDIO");
        std::array<int, 8> cImpostos{};
        for (int i = 0; i < 8; ++i)
            cImpostos[i] = coluna(kImpostos[i]);
        while (selecao.proxima()) {
            Linha l{selecao.inteiro(cCodigo), selecao.texto(cMov) == "S", selecao.data(cData), selecao.texto(cDoc),
                    selecao.texto(cCfop), selecao.texto(cFilial), selecao.inteiro(cDebCli),
                    selecao.inteiro(cCredFor), selecao.inteiro(cCredOper), selecao.inteiro(cCredEst),
                    selecao.inteiro(cDebEst), selecao.numero(cValor, 2) * 100, selecao.numero(cCusto, 2) * 100, {}};
            for (int i = 0; i < 8; ++i)
                l.impostos[i] = selecao.numero(cImpostos[i], 2) * 100;
            linhas.push_back(l);
        }
        selecao.fechar();
        // The account check reads the eight tax links, and the posting reads them again, once.
        for (const QString& nome : ug::Impostos()) {
            imposto.abrir(tra, {nome.toUtf8(), QByteArray("01")});
            imposto.proxima();
            imposto.fechar();
        }
        std::array<std::array<std::int64_t, 4>, 8> contasImposto{};  // credit, debit, stock credit, stock debit
        for (int i = 0; i < 8; ++i) {
            imposto.abrir(tra, {ug::Impostos()[i].toUtf8(), QByteArray("01")});
            imposto.proxima();
            for (int c = 0; c < 4; ++c)
                contasImposto[i][c] = imposto.inteiro(1 + c);
            imposto.fechar();
        }

        bench::PisoPar::Par p;
        p.lote = Lote;
        p.origem = QByteArray("LF");
        for (const Linha& l : linhas) {
            anterior.run(tra, {l.codigo, l.cfop});
            par.documentoAbre.run(tra, {});
            p.data = l.data;
            p.documento = l.documento;
            p.vinculo = l.codigo;
            p.vinculoTexto = l.cfop;
            auto lancar = [&](std::int64_t debito, std::int64_t credito, std::int64_t valor, const char* texto) {
                if (valor == 0)
                    return;
                p.contaP = debito;
                p.contaC = credito;
                p.valor = valor;
                p.historico = QByteArray(texto) + l.documento + " Oper.:" + l.cfop;
                par.lancar(tra, p);
            };
            if (l.saida) {
                lancar(l.debitoCli, l.creditoOper, l.valor, "Débito Conta Cliente. Documento:");
                lancar(l.debitoEstoque, l.creditoEstoque, l.custo, "Débito Conta CMV. Documento:");
            } else {
                lancar(l.debitoEstoque, l.creditoEstoque, l.valor, "Débito Estoque. Documento:");
            }
            for (int i = 0; i < 8; ++i) {
                const std::int64_t credito = contasImposto[i][l.saida ? 0 : 2],
                                   debito = contasImposto[i][l.saida ? 1 : 3];
                lancar(debito, credito, l.impostos[i], l.saida ? "Débito Imposto Venda. Documento:"
                                                               : "Débito Imposto Compra. Documento:");
            }
            par.documentoFecha.run(tra, {});
            tra->commitRetaining(&st);
        }
    }
    st.dispose();
    conferir(state);
    state.SetItemsProcessed(state.iterations() * Linhas);
}

void pisoComErro(benchmark::State& state) { bench::semFalhaDoMotor(state, [&] { piso(state); }); }

BENCHMARK(pisoComErro)->Name("piso/mesmos_comandos")->Unit(benchmark::kMillisecond);
BENCHMARK(nosso)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::ProgramaImportacao(argc, argv, [] { banco().dm.reset(); });
}
