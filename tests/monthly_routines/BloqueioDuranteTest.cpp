// A lock holds from the moment another program commits it: each road of the lock
// table, run over an open March, meets March locked by a second connection in
// the middle of the run (after its first unit) or while one of its questions
// waits; nothing of March is written after that commit, read here by SQL, and the
// road says which period closed.

#include "BloqueioFixture.h"

#include <QProgressBar>

using namespace bloqueio_teste;

class BloqueioDuranteTest;

// A road of the lock table and where the lock lands in it.
struct Interrupcao {
    const char* id;
    std::function<void(BloqueioDuranteTest&)> preparar;
    // Runs the road over March, open as it starts, its messages expected; the
    // lock lands through aposPrimeiraUnidade() or enquantoEspera().
    std::function<void(BloqueioDuranteTest&)> rodar;
    // March's rows the road writes: its entries, else its book lines.
    bool livro = false;
    // The run posted into March before the lock (it landed after a unit).
    bool escreveuAntes = true;
    // The company whose March the other program locks: the one the run posts into.
    int empresa = 1;
};

inline void PrintTo(const Interrupcao& c, std::ostream* os) { *os << c.id; }

class BloqueioDuranteTest : public BloqueioFixture, public ::testing::WithParamInterface<Interrupcao> {
public:
    static std::vector<Interrupcao> Interrupcoes();

    void TearDown() override
    {
        m_vigia.reset();
        m_outra.reset();
        BloqueioFixture::TearDown();
    }

    QStringList doMes(ctb::db::Connection& c) { return GetParam().livro ? livroDoMes(3, c) : mes(3, c); }
    // Another program locks March for every module and commits; what March
    // holds at that moment is kept.
    void bloquearAgora()
    {
        if (m_bloqueado)
            return;
        m_outra = std::make_unique<db::Connection>(params);
        m_outra->open();
        m_outra->execute("insert into AUGC03BP (PACODIGO, BPMODULO, BPDATAINICIAL, BPDATAFINAL) "
                         "values (:e, '', '2024-03-01', '2024-03-31')",
                         {{"e", GetParam().empresa}});
        m_outra->shared().commitRetaining();
        m_noBloqueio = doMes(*m_outra);
        m_bloqueado = true;
    }
    // The lock lands as soon as the run has made its first unit durable (the
    // progress window, or `feita`, has moved) and looks at its events.
    void aposPrimeiraUnidade(std::function<bool()> feita = {})
    {
        if (!feita)
            feita = [] { return ug::SplashForm().isVisible() && ug::SplashForm().position() >= 1; };
        m_vigia = std::make_unique<QTimer>();
        QObject::connect(m_vigia.get(), &QTimer::timeout, [this, feita] {
            if (feita())
                bloquearAgora();
        });
        m_vigia->start(0);
    }
    // For a question or prompt: the lock lands while it waits.
    std::function<void()> enquantoEspera()
    {
        return [this] { bloquearAgora(); };
    }
    // A run stopped by the lock after `feitos` of its `total` units; another
    // company's period named as the refusal before a run names it.
    static QString Parada(const QString& feitos, const QString& empresa = {})
    {
        return "Período bloqueado para alterações: 01/03/2024 a 31/03/2024" + empresa +
               ". Bloqueado durante a execução. " + feitos + " Nada mais foi lançado nem excluído.";
    }
    static QString Lancados(int feitos, int total, const QString& empresa = {})
    {
        return Parada(QStringLiteral("Documentos lançados antes do bloqueio: %1 de %2.").arg(feitos).arg(total),
                      empresa);
    }
    void executar(ctb::monthly_routines::TfmCtbRotinaMensal& f, const QString& mensagem)
    {
        driver.expectWarning(mensagem);
        f.bbExecutar->click();
    }
    // The detailed import configured and a sale of C0001 on the day.
    void livroDetalhadoCom(const QString& numero, const QDate& dia)
    {
        livroComParceiros();
        livroDetalhadoConfigurado();
        documento("S", "C0001", "501", numero, "1", dia);
    }
    // March's balance, and lot 921 holding an entry of April.
    void loteComEntradaDeAbril()
    {
        saldo(3);
        entrada(90004, 921, 9, Dia(4));
    }
    // March transferred into lot 921: "Sim" to emptying it, then `segunda`; the
    // lock lands at the first question or at the second.
    void transferirParaOLote(const QString& segunda, bool naPrimeira)
    {
        auto& f = abrirTransferencia(3, "921");
        driver.expectQuestion("Lote já possui lançamentos digitados! Deseja excluir lançamentos do lote?", "Sim",
                              naPrimeira ? enquantoEspera() : std::function<void()>());
        driver.expectQuestion("Tem certeza de que deseja excluir lançamentos do lote 921 ?", segunda,
                              naPrimeira ? std::function<void()>() : enquantoEspera());
        executar(f, kRecusa);
    }
    void vendasComBloqueioDoLivro()
    {
        vendasDoMes();
        dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", "T");
    }
    // The book's "Período" deletion of March; the lock lands at the first question or at the second.
    void excluirPeriodoDoLivro(bool naPrimeira)
    {
        ctb::fiscal_conversion::TfmLFConversao& w = conversao(3);
        w.PesquisarMovimentoFiscal();
        driver.expectQuestion("Deseja excluir movimento do livro fiscal: ", "Período",
                              naPrimeira ? enquantoEspera() : std::function<void()>());
        driver.expectQuestion("Efetuando a exclusão do período", "Sim",
                              naPrimeira ? std::function<void()>() : enquantoEspera());
        driver.expectWarning(kRecusa);
        EXPECT_THROW(w.ExcluirMovimentoFiscal(), Abort);
    }

    bool m_bloqueado = false;
    QStringList m_noBloqueio;

private:
    std::unique_ptr<db::Connection> m_outra;
    std::unique_ptr<QTimer> m_vigia;
};

std::vector<Interrupcao> BloqueioDuranteTest::Interrupcoes()
{
    using T = BloqueioDuranteTest;
    using ctb::monthly_routines::TfmCtbRotinaMensal;
    const QDate dia20(2024, 3, 20);
    return {
    // ---- the lock lands after the run's first unit
    {"LivroFiscal",
     [](T& t) {
         t.livroComParceiros();
         t.contasDoLivroFiscal();
         for (const char* numero : {"000101", "000102", "000103"})
             t.linhaDoMes(3, numero);
     },
     [](T& t) {
         t.aposPrimeiraUnidade();
         t.executar(t.abrirLivroFiscal("01/03/24", "31/03/24", "700"), Lancados(1, 3));
     }},
    {"LivroDetalhado",
     [dia20](T& t) {
         t.livroDetalhadoCom("000201", Dia(3));
         t.documento("S", "C0001", "501", "000202", "1", dia20);
     },
     [](T& t) {
         t.aposPrimeiraUnidade();
         t.executar(t.abrirLivroDetalhado("01/03/24", "31/03/24"), Lancados(1, 2));
     }},
    {"Faturamento", [dia20](T& t) { t.faturamento({Dia(3), dia20}); },
     [](T& t) {
         t.aposPrimeiraUnidade();
         t.executar(t.abrirFaturamento("01/03/24", "31/03/24"), Lancados(1, 2));
     }},
    {"FluxoDeCaixa", [dia20](T& t) { t.pagamentos({Dia(3), dia20}); },
     [](T& t) {
         t.aposPrimeiraUnidade();
         t.executar(t.abrirFluxo(3, false), Lancados(1, 4));  // each payment's two movements
     }},
    // The cash flow into company 2, whose March the other program locks.
    {"FluxoDeCaixaEmOutraEmpresa",
     [dia20](T& t) {
         t.pagamentos({Dia(3), dia20});
         t.exec("insert into AUGC01PA (PACODIGO, PAEMPRAZAO, PAEMPRESAATIVA) values (2, 'Filial 2', 'S')");
         t.exec("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCTIPO, PACODIGO) select PCCODIGO, PCDESCRICAO, "
                "PCTIPO, 2 from ACBC15PC where PACODIGO = 1 and PCCODIGO between 9110 and 9172");
         t.commit();
     },
     [](T& t) {
         auto& f = t.abrirFluxo(3, false);
         f.edCxFilialDestino->setText("2");
         t.aposPrimeiraUnidade();
         t.executar(f, Lancados(1, 4, " (empresa 2)"));
     },
     false, true, 2},
    {"Titulos",
     [](T& t) {
         t.titulosComParceiros();
         t.titulo({});
         T::Titulo segundo;
         segundo.numero = "0000002";
         t.titulo(segundo);
     },
     [](T& t) {
         t.aposPrimeiraUnidade();
         t.executar(t.abrirTitulosDoMes(3, true), Lancados(1, 2));
     }},
    // The file imports ask line by line: the lines after the lock are refused as
    // lines of a locked period.
    {"ArquivoTexto", [](T&) {},
     [](T& t) {
         t.aposPrimeiraUnidade();
         t.texto({3, 3}, 1);
     }},
    {"ArquivoDominio",
     [](T& t) {
         t.exec("update ACBC15PC set PCCODIGOEXPORTACAO = PCCODIGO where PACODIGO = 1");
         t.commit();
     },
     [](T& t) {
         t.aposPrimeiraUnidade();
         t.dominio({3, 3}, "Lotes do arquivo não importados (1):\nLote 2, 15/03/2024: período bloqueado para alterações.");
     }},
    {"Rateio",
     [](T& t) {
         t.exec("update ACBC15PC set PCRATEIO = 'S' where PACODIGO = 1 and PCCODIGO = 9");
         t.parEspelhado(90001, 90002, QDate(2024, 2, 10), QDate(2024, 2, 10), 600);
         t.parEspelhado(90003, 90004, QDate(2024, 2, 11), QDate(2024, 2, 11), 600);
     },
     [](T& t) {
         t.aposPrimeiraUnidade();
         t.executar(t.abrirRateio(Dia(3)), Lancados(1, 2));
     }},
    {"Transferencia",
     [](T& t) {
         t.saldo(3, 38);
         t.saldo(3, 41);
     },
     [](T& t) {
         t.aposPrimeiraUnidade();
         t.executar(t.abrirTransferencia(3, "913"), Lancados(1, 2));
     }},
    // Units of twenty rows: the second is refused.
    {"ExclusaoPorLote",
     [](T& t) {
         for (int i = 1; i <= 25; ++i)
             t.entrada(90000 + i, 653, 9, Dia(3));
     },
     [](T& t) {
         auto& f = t.janela(&TfmCtbRotinaMensal::tsExclusaoLote);
         f.edExcLote->setText("653");
         t.aposPrimeiraUnidade([&f] { return f.PbExclusao->value() >= 1; });
         t.driver.expectQuestion("Tem certeza que deseja excluir lançamentos?", "Sim");
         t.executar(f, Parada("Lançamentos excluídos antes do bloqueio: 20 de 25."));
     }},
    // The conversion under the switch "T", document by document.
    {"LivroConversao",
     [dia20](T& t) {
         t.faturamento({Dia(3), dia20});
         t.dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", "T");
     },
     [](T& t) {
         fiscal_conversion::TfmLFConversao& w = t.conversao(3);
         w.bbPesquisar->click();
         t.aposPrimeiraUnidade();
         t.driver.expectWarning(Parada("Documentos convertidos antes do bloqueio: 1 de 2."));
         w.bbConverter->click();
     },
     true},
    // The first invoice refused (a line typed for it in February): the stop counts
    // only the documents converted.
    {"LivroConversaoAposRecusada",
     [dia20](T& t) {
         t.faturamento({Dia(3), dia20});
         t.linhaDoMes(2, "000301");
         t.dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", "T");
     },
     [](T& t) {
         fiscal_conversion::TfmLFConversao& w = t.conversao(3);
         w.bbPesquisar->click();
         t.aposPrimeiraUnidade();
         t.driver.expectWarning(Parada("Documentos convertidos antes do bloqueio: 0 de 2."));
         t.driver.expectWarning(
             QStringLiteral("Documento(s) não convertido(s), por haver no livro fiscal lançamento(s) do mesmo documento "
                            "fora do período convertido ou em período bloqueado, que a conversão não substitui: nota "
                            "000301 série 1: 000301 série 1 de 15/02/2024 (lançamento %1). Converta o documento no "
                            "período do lançamento, ou exclua o lançamento e converta o documento de novo.")
                 .arg(t.scalar("select CODIGO from ALFM2001 where NUMERO_DOCUMENTO = '000301'").asInt()));
         w.bbConverter->click();
     },
     true, false},

    // ---- the lock lands while a question waits
    // The import reads its lines by value: the second has no valid account and asks.
    {"LivroFiscalNaPergunta",
     [](T& t) {
         t.livroComParceiros();
         t.contasDoLivroFiscal();
         for (const char* numero : {"000101", "000102", "000103"})
             t.exec("update ALFM2001 set VALOR_CONTABIL = :v where CODIGO = :c",
                    {{"v", QString(numero).right(1).toInt() * 10}, {"c", t.linhaDoMes(3, numero)}});
         t.exec("update ALFM2001 set CODIGO_CONTABIL = 99999 where NUMERO_DOCUMENTO = '000102'");
         t.commit();
     },
     [](T& t) {
         t.driver.expectQuestion("não possui conta contábil válida! Tem certeza de que deseja continuar?", "Sim",
                                 t.enquantoEspera());
         t.executar(t.abrirLivroFiscal("01/03/24", "31/03/24", "700"), Lancados(1, 3));
     }},
    // Rerun after a new document: the one imported before asks, and "Sim" goes on.
    {"LivroDetalhadoNaPergunta",
     [dia20](T& t) {
         t.livroDetalhadoCom("000201", Dia(3));
         t.executar(t.abrirLivroDetalhado("01/03/24", "31/03/24"), "Operação realizada com sucesso");
         t.driver.verify();
         t.documento("S", "C0001", "501", "000202", "1", dia20);
     },
     [](T& t) {
         t.driver.expectQuestion("Deseja continuar o lançamento dos demais registros?", "Sim", t.enquantoEspera());
         t.executar(t.abrirLivroDetalhado("01/03/24", "31/03/24"), Lancados(0, 2));
     },
     false, false},
    // The lot holds an entry of April; the lock lands at the first question or the second.
    {"TransferenciaEsvaziaLote", &T::loteComEntradaDeAbril, [](T& t) { t.transferirParaOLote("Sim", true); },
     false, false},
    {"TransferenciaAcrescentaAoLote", &T::loteComEntradaDeAbril, [](T& t) { t.transferirParaOLote("Não", false); },
     false, false},
    {"ExclusaoPorLoteNaPergunta", [](T& t) { t.entrada(90003, 653, 9, Dia(3)); },
     [](T& t) {
         auto& f = t.janela(&TfmCtbRotinaMensal::tsExclusaoLote);
         f.edExcLote->setText("653");
         t.driver.expectQuestion("Tem certeza que deseja excluir lançamentos?", "Sim", t.enquantoEspera());
         t.executar(f, kRecusa);
     },
     false, false},
    {"LivroConversaoNaPergunta",
     [](T& t) {
         t.faturamento({Dia(3)});
         t.linhaDoMes(3, "000103");
         t.dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", "T");
     },
     [](T& t) {
         fiscal_conversion::TfmLFConversao& w = t.conversao(3);
         w.bbPesquisar->click();
         t.driver.expectQuestion("Já existem registros convertidos nesse período!", "Sim", t.enquantoEspera());
         t.driver.expectWarning(kRecusa);
         w.bbConverter->click();
     },
     true, false},
    {"LivroExclusaoDoPeriodoNaPrimeiraPergunta", &T::vendasComBloqueioDoLivro,
     [](T& t) { t.excluirPeriodoDoLivro(true); }, true, false},
    {"LivroExclusaoDoPeriodoNaSegundaPergunta", &T::vendasComBloqueioDoLivro,
     [](T& t) { t.excluirPeriodoDoLivro(false); }, true, false},
    // The windows: the journal's other leg, a value in another currency, a
    // correlated group, a stored balance, a book line.
    {"EspelhoAlterado", [](T& t) { t.parEspelhado(90001, 90002, QDate(2024, 5, 15), Dia(3)); },
     [](T& t) {
         db::Query& q = t.janelaDeLancamentos(90001);
         q.edit();
         q.fieldByName("LCVALORDEBITO").setValue(Currency(40));
         t.driver.expectQuestion("Deseja atualizar o lançamento de contra partida?", "Sim", t.enquantoEspera());
         t.driver.expectWarning(BloqueioDaJanela(3));
         EXPECT_THROW(q.post(), Abort);
         q.cancel();
     },
     false, false},
    {"EspelhoExcluido", [](T& t) { t.parEspelhado(90001, 90002, QDate(2024, 5, 15), Dia(3)); },
     [](T& t) {
         db::Query& q = t.janelaDeLancamentos(90001);
         t.driver.expectQuestion("Deseja excluir contra partida?", "Sim", t.enquantoEspera());
         t.driver.expectWarning(BloqueioDaJanela(3));
         q.deleteRecord();
     },
     false, false},
    {"JanelaValorEmOutraMoeda",
     [](T& t) {
         t.exec("insert into AGPC7601 (MOEDA, DESCRICAO) values ('01', 'Dólar')");
         t.exec("insert into ACBC15DC values ('D', 5, 1, 6, '01')");
         t.entrada(90003, 650, 5, Dia(3));
     },
     [](T& t) {
         t.janelaDeLancamentos(90003);
         t.driver.expectInput("Informar o valor para moeda Dólar", "5,4321", t.enquantoEspera());
         t.driver.expectWarning(BloqueioDaJanela(3));
         QTest::keyClick(ledger::fmCtbLancamento->dbgdCtbLancamento, Qt::Key_F3);
     },
     false, false},
    {"GrupoCorrelacionadoExcluido", [](T& t) { t.grupos[3] = t.grupo(Dia(3)); },
     [](T& t) {
         ledger::TfmCtbLancamentoCorrelacionados& w = t.janelaCorrelacionados();
         w.CarregarGrupo(t.grupos[3], false);
         t.driver.expectQuestion("Confirma exlusão dos Lançamentos Contábeis Correlacionados?", "Sim",
                                 t.enquantoEspera());
         t.driver.expectWarning(BloqueioDaJanela(3));
         EXPECT_THROW(w.Excluir(), Abort);
     },
     false, false},
    {"SaldoExcluido", [](T& t) { t.saldo(3); },
     [](T& t) {
         t.saldosNaJanela(3);
         t.driver.expectQuestion("Deseja excluir o registro corrente ?", "Sim", t.enquantoEspera());
         t.driver.expectWarning(BloqueioDaJanela(QDate(2024, 3, 1)));
         ledger::fmCtbPlanoContas->bbExcluir->click();
         EXPECT_EQ(t.saldosDoMes(3, t.dm->Database1).size(), 1);
     },
     false, false},
    {"LivroLinhaExcluida",
     [](T& t) {
         t.livroComParceiros();
         t.linhaDoMes(3, "000103");
     },
     [](T& t) {
         t.janelaDoLivro(int(t.scalar("select CODIGO from ALFM2001 where NUMERO_DOCUMENTO = '000103'").asInt()));
         t.driver.expectQuestion("Deseja excluir o registro corrente ?", "Sim", t.enquantoEspera());
         t.driver.expectWarning(BloqueioDaJanela(3));
         fiscal_books::fmLFMovimento->bbExcluir->click();
     },
     true, false},
    };
}

// March is open when the road starts; another connection locks it and commits
// at the point the road gives. Nothing of March is written from then on (the
// rows March holds at the end are those it held at that commit) and the road
// says which period closed; a lock that lands after a unit finds that unit's
// rows in March, posted while it was open.
TEST_P(BloqueioDuranteTest, NothingIsWrittenIntoAPeriodOnceItsLockIsCommitted)
{
    const Interrupcao& c = GetParam();
    c.preparar(*this);
    const QStringList antes = doMes(dm->Database1);

    c.rodar(*this);
    driver.verify();
    ASSERT_TRUE(m_bloqueado);
    EXPECT_EQ(doMes(dm->Database1), m_noBloqueio);
    if (c.escreveuAntes) {
        EXPECT_NE(m_noBloqueio, antes);
    }
}

INSTANTIATE_TEST_SUITE_P(Interrupcoes, BloqueioDuranteTest, ::testing::ValuesIn(BloqueioDuranteTest::Interrupcoes()),
                         [](const ::testing::TestParamInfo<Interrupcao>& i) { return std::string(i.param.id); });
