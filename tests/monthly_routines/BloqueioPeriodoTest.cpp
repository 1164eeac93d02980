// A closed month stays closed on every road that writes entries, balances or
// book lines: with March 2024 locked, each road run over March (or rerun, where
// it takes out what an earlier run posted) leaves every row of March as it was,
// read here by SQL, and says so; the same road over April still moves April.

#include "BloqueioFixture.h"

using namespace bloqueio_teste;

class BloqueioPeriodoTest;

// A road that writes. `rodar` runs it so that it meets month `mes` (3, locked
// when `bloqueado`; 4, open), its messages expected.
struct Caminho {
    const char* id;
    std::function<void(BloqueioPeriodoTest&)> preparar;
    std::function<void(BloqueioPeriodoTest&, int mes, bool bloqueado)> rodar;
    // Run over March while it is open first, then `depois`: the locked run is a
    // rerun that would take out or change what that run posted.
    bool reexecuta = false;
    std::function<void(BloqueioPeriodoTest&)> depois = {};
    // A road that reads lines from a file: a line of March is an error of its own
    // and the run goes on with April's.
    bool porLinha = false;
    // March's rows the road meets: its entries, else its balances or book lines.
    std::function<QStringList(BloqueioPeriodoTest&, int mes)> doMes;  // none: its entries
    // The lock: March for accounting, unless the road's own.
    std::function<void(BloqueioPeriodoTest&)> bloquear;
    // The locked run still writes outside March (the row whose mirror stays).
    bool foraDoMes = false;
};

// A road is named by its id in the test's messages.
inline void PrintTo(const Caminho& c, std::ostream* os) { *os << c.id; }

class BloqueioPeriodoTest : public BloqueioFixture, public ::testing::WithParamInterface<Caminho> {
public:
    static std::vector<Caminho> Caminhos();
    static Caminho ExclusaoDaLista(const char* id, const char* escolha, const char* chave, bool semMovimento);

    QStringList doMes(const Caminho& c, int m) { return c.doMes ? c.doMes(*this, m) : mes(m); }
    // Book roads: March 10 to 20 locked for every module, or March for the fiscal books.
    void diasDeMarco() { bloquear("", QDate(2024, 3, 10), QDate(2024, 3, 20)); }
    void livroDeMarco() { bloquear("LF", QDate(2024, 3, 1), QDate(2024, 3, 31)); }
    QStringList saldos(int m) { return saldosDoMes(m, dm->Database1); }
    QStringList livro(int m) { return livroDoMes(m, dm->Database1); }
    // Pairs whose rows are in May and whose mirrors stay in March and in April.
    void paresDeMaio()
    {
        parEspelhado(90001, 90002, QDate(2024, 5, 15), Dia(3));
        parEspelhado(90003, 90004, QDate(2024, 5, 15), Dia(4));
    }
    void linhasDoLivro()
    {
        livroComParceiros();
        linhaDoMes(3, "000103");
        linhaDoMes(4, "000104");
    }
    // "&Salvar" on the book line typed; a refused one is dropped.
    void salvarLinha(int mes, bool bloqueado)
    {
        if (bloqueado)
            driver.expectWarning(BloqueioDaJanela(mes));
        fiscal_books::fmLFMovimento->bbSalvar->click();
        if (bloqueado)
            dm->quLFMov.cancel();
    }
    // ISSQN lines of the active company, a service taken on the 15th of March and of April.
    void linhasIss()
    {
        livroComParceiros();
        for (int mes : {3, 4}) {
            ctb::test::LinhaLivro l;
            l.tipo = QStringLiteral("ISS");
            l.movimento = "E";
            l.numero = QStringLiteral("00090%1").arg(mes);
            l.emitente = "F0001";
            l.operacao = "01";
            l.filial = "01";
            l.valor = Currency(10 * mes);
            l.data = l.dataMovimento = Dia(mes);
            fx->linhaLivro(l);
        }
        commit();
    }
    // The ISSQN window on the line of the month (0: the company's lines).
    db::Query& janelaIss(int mes = 0)
    {
        ShowJanelaCtb("fmLFCadastroISS");
        ctb::test::Aberta(fiscal_books::fmLfMovIss1).AbrirLancamentos(mes ? linhaDoLivro(mes, "00090") : 0);
        return fiscal_books::fmLfMovIss1->quALFM2001;
    }
    // "Salvar" on the ISSQN line typed; a refused one is dropped.
    void salvarIss(int mes, bool bloqueado)
    {
        if (bloqueado)
            driver.expectWarning(BloqueioDaJanela(mes));
        fiscal_books::fmLfMovIss1->bbSalvar->click();
        if (bloqueado)
            fiscal_books::fmLfMovIss1->quALFM2001.cancel();
    }
    // The month's line of number `prefixo` followed by the month.
    int linhaDoLivro(int mes, const char* prefixo = "00010")
    {
        return int(scalar("select CODIGO from ALFM2001 where NUMERO_DOCUMENTO = :n",
                          {{"n", QLatin1String(prefixo) + QString::number(mes)}})
                       .asInt());
    }
};

namespace {

const QString kRecusaDias =
    QStringLiteral("Período bloqueado para alterações: 10/03/2024 a 20/03/2024. Nada foi lançado nem excluído.");

}  // namespace

// The "Livro Fiscal" list, March locked for the fiscal books: the month's exit
// line, of the 15th, moved on the 1st of the next month (or with no movement
// date), deleted by `escolha` under the switch `chave`.
Caminho BloqueioPeriodoTest::ExclusaoDaLista(const char* id, const char* escolha, const char* chave,
                                             bool semMovimento)
{
    using T = BloqueioPeriodoTest;
    return {id,
            [=](T& t) {
                t.linhasDoLivro();
                for (int mes : {3, 4})
                    t.exec("update ALFM2001 set DATA_MOV_ENT = :d where CODIGO = :c",
                           {{"d", semMovimento ? db::Value() : db::Value(QDate(2024, mes + 1, 1))},
                            {"c", t.linhaDoLivro(mes)}});
                t.commit();
                t.dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", chave);
            },
            [=](T& t, int mes, bool bloqueado) {
                fiscal_conversion::TfmLFConversao& w = t.conversao(mes);
                w.PesquisarMovimentoFiscal();
                t.driver.expectQuestion("Deseja excluir movimento do livro fiscal: ", escolha);
                t.driver.expectWarning(bloqueado ? BloqueioDaJanela(mes) : kSucessoRotina);
                if (bloqueado)
                    EXPECT_THROW(w.ExcluirMovimentoFiscal(), Abort);
                else
                    w.ExcluirMovimentoFiscal();
            },
            false, {}, false, std::mem_fn(&T::livro), std::mem_fn(&T::livroDeMarco)};
}

std::vector<Caminho> BloqueioPeriodoTest::Caminhos()
{
    using T = BloqueioPeriodoTest;
    const auto saldos = std::mem_fn(&T::saldos);
    const auto livro = std::mem_fn(&T::livro);
    const auto diasDeMarco = std::mem_fn(&T::diasDeMarco);
    const auto livroDeMarco = std::mem_fn(&T::livroDeMarco);
    return {
    // The journal-entry window: a row posted, a row deleted, a value in another currency.
    {"JanelaLancamentoGravado", [](T&) {},
     [](T& t, int mes, bool bloqueado) {
         db::Query& q = t.janelaDeLancamentos();
         q.append();
         q.fieldByName("LCDATALANCAMENTO").setValue(Dia(mes));
         q.fieldByName("PCCODIGO").setValue(9);
         q.fieldByName("LCCONTRAPARTIDA").setValue(38);
         q.fieldByName("LCVALORDEBITO").setValue(Currency(25));
         q.fieldByName("LCLOTE").setValue(640);
         q.fieldByName("CCCODIGO").setValue(1);
         t.postarNaJanela(q, mes, bloqueado);
     }},
    {"JanelaLancamentoExcluido",
     [](T& t) {
         t.entrada(90003, 650, 9, Dia(3));
         t.entrada(90004, 650, 9, Dia(4));
     },
     [](T& t, int mes, bool bloqueado) {
         db::Query& q = t.janelaDeLancamentos(90000 + mes);
         if (!bloqueado) {
             q.deleteRecord();
             return;
         }
         t.driver.expectWarning(BloqueioDaJanela(mes));
         EXPECT_THROW(q.deleteRecord(), Abort);
     }},
    {"JanelaValorEmOutraMoeda",
     [](T& t) {
         t.exec("insert into AGPC7601 (MOEDA, DESCRICAO) values ('01', 'Dólar')");
         t.exec("insert into ACBC15DC values ('D', 5, 1, 6, '01')");
         t.entrada(90003, 650, 5, Dia(3));
         t.entrada(90004, 650, 5, Dia(4));
     },
     [](T& t, int mes, bool bloqueado) {
         t.janelaDeLancamentos(90000 + mes);
         if (bloqueado)
             t.driver.expectWarning(BloqueioDaJanela(mes));
         else
             t.driver.expectInput("Informar o valor para moeda Dólar", "5,4321");
         QTest::keyClick(ledger::fmCtbLancamento->dbgdCtbLancamento, Qt::Key_F3);
         t.driver.verify();
     }},
    // The correlated-entries window: a group registered, a group deleted.
    {"GrupoCorrelacionadoRegistrado", [](T&) {},
     [](T& t, int mes, bool bloqueado) {
         if (!bloqueado) {
             t.grupo(Dia(mes));
             return;
         }
         ledger::TfmCtbLancamentoCorrelacionados& w = t.janelaCorrelacionados();
         w.Novo();
         correlacionados_teste::lancar(w.cdsCtbLctosPartida, {12, "10", "0", Dia(mes)});
         correlacionados_teste::lancar(w.cdsCtbLctosCtaPartida, {21, "0", "10", Dia(mes)});
         t.driver.expectWarning(BloqueioDaJanela(mes));
         EXPECT_THROW(w.Executar(), Abort);
     }},
    {"GrupoCorrelacionadoExcluido",
     [](T& t) {
         for (int mes : {3, 4})
             t.grupos[mes] = t.grupo(Dia(mes));
     },
     [](T& t, int mes, bool bloqueado) {
         ledger::TfmCtbLancamentoCorrelacionados& w = t.janelaCorrelacionados();
         w.CarregarGrupo(t.grupos[mes], false);
         t.driver.expectQuestion("Confirma exlusão dos Lançamentos Contábeis Correlacionados?", "Sim");
         if (!bloqueado) {
             w.Excluir();
             return;
         }
         t.driver.expectWarning(BloqueioDaJanela(mes));
         EXPECT_THROW(w.Excluir(), Abort);
     }},
    // The fiscal-book import, rerun over March: it would replace March's pairs.
    {"LivroFiscal",
     &T::vendasDoMes,
     [](T& t, int mes, bool bloqueado) {
         t.livroFiscal(Texto(mes, "01/MM/yy"), Texto(mes, "28/MM/yy"), {}, bloqueado);
     },
     true},
    // A line posted in March and moved to April since: April's run would take
    // out its March pair.
    {"LivroFiscalLinhaMovida",
     &T::vendasDoMes,
     [](T& t, int mes, bool bloqueado) {
         if (mes == 3 && !bloqueado)
             t.livroFiscal("01/03/24", "31/03/24", {}, false);
         else
             t.livroFiscal("01/04/24", "30/04/24", mes == 3 ? QString() : QStringLiteral("000104"), bloqueado);
     },
     true,
     [](T& t) {
         t.exec("update ALFM2001 set DATA_DOC_FIS = '2024-04-16', DATA_MOV_ENT = '2024-04-16' where "
                "NUMERO_DOCUMENTO = '000103'");
         t.commit();
     }},
    // The detailed import, rerun over March after its document was denied: it
    // would take out March's postings.
    {"LivroDetalhado",
     [](T& t) {
         t.livroComParceiros();
         t.livroDetalhadoConfigurado();
         t.documento("S", "C0001", "501", "000203", "1", Dia(3));
         t.documento("S", "C0001", "501", "000204", "1", Dia(4));
     },
     [](T& t, int mes, bool bloqueado) {
         TfmCtbRotinaMensal& f =
             t.abrirLivroDetalhado(Texto(mes, "01/MM/yy"), QDate(2024, mes, 1).addMonths(1).addDays(-1).toString("dd/MM/yy"));
         t.executar(f, bloqueado, "Operação realizada com sucesso");
     },
     true,
     [](T& t) {
         t.exec("update ALFM20NF set FMNFCODSITUACAO = '04' where FMNFCODIGO = (select FMNFCODIGO from ALFM2001 where "
                "NUMERO_DOCUMENTO = '000203')");
         t.commit();
     }},
    {"Faturamento",
     [](T& t) { t.faturamento({Dia(3), Dia(4)}); },
     [](T& t, int mes, bool bloqueado) {
         t.executar(t.abrirFaturamento(Texto(mes, "01/MM/yy"), Texto(mes, "28/MM/yy")), bloqueado, kSucessoRotina);
     }},
    // A period typed over March and April with documents of April alone: the
    // period holds a locked month, so nothing is posted.
    {"FaturamentoPeriodoComMarco",
     [](T& t) { t.faturamento({Dia(4)}); },
     [](T& t, int mes, bool bloqueado) {
         t.executar(t.abrirFaturamento(Texto(mes, "01/MM/yy"), "30/04/24"), bloqueado, kSucessoRotina);
     }},
    // Billing run again: a document posted in March and moved to April since
    // keeps its pair in March, named; over March nothing is found and the
    // period refuses the run.
    {"FaturamentoDocumentoMovido",
     [](T& t) { t.faturamento({Dia(3), Dia(4)}); },
     [](T& t, int mes, bool bloqueado) {
         if (bloqueado)
             t.driver.expectWarning("Nenhum Registro Encontrado.");
         if (mes == 4)
             t.driver.expectLongText("Documento 000301, série 1: lançamentos anteriores em período bloqueado "
                                     "(01/03/2024 a 31/03/2024); não lançado novamente.");
         t.executar(t.abrirFaturamento(Texto(mes, "01/MM/yy"), Texto(mes, "28/MM/yy")), bloqueado, kSucessoRotina);
     },
     true,
     [](T& t) {
         t.exec("update ACEM1401 set DATA = :d where DOCUMENTO = '000301'", {{"d", Dia(4)}});
         t.commit();
     }},
    // Both cash-flow passes, rerun over March: each would replace March's entries.
    {"FluxoDeCaixa",
     &T::pagamentosDoMes,
     [](T& t, int mes, bool bloqueado) { t.fluxo(mes, bloqueado, false); }, true},
    {"FluxoDeCaixaDobrado",
     &T::pagamentosDoMes,
     [](T& t, int mes, bool bloqueado) { t.fluxo(mes, bloqueado, true); }, true},
    {"Titulos",
     [](T& t) {
         t.titulosComParceiros();
         t.titulo({});
         T::Titulo abril;
         abril.numero = "0000002";
         t.titulo(abril);
         t.exec("update ACPC6001 set DATA_EMISSAO = '2024-04-10' where NUMERO_DOCUMENTO = '0000002'");
         t.commit();
     },
     [](T& t, int mes, bool bloqueado) { t.titulos(mes, bloqueado, true, 1); }},
    // A title whose withholding was left "N" and then settled: the rerun over
    // March would correct the partner row posted in March.
    {"TitulosComRetencao",
     [](T& t) {
         t.titulosComParceiros();
         for (int mes : {3, 4}) {
             T::Titulo r;
             r.numero = QStringLiteral("000000%1").arg(mes);
             r.liquido = "850,00";
             t.titulo(r);
             t.retencao(false, mes, "150,00", "N", r.numero);
         }
         t.exec("update ACPC6001 set DATA_EMISSAO = '2024-04-10' where NUMERO_DOCUMENTO = '0000004'");
         t.commit();
     },
     [](T& t, int mes, bool bloqueado) { t.titulos(mes, bloqueado, false, 2); }, true,
     [](T& t) {
         t.exec("update ACPC6001 set SITUACAO = '*' where NUMERO_DOCUMENTO = '0000003'");
         t.commit();
     }},
    // The text and Domínio imports: a line or batch of March is an error of its
    // own, listed, and the run goes on.
    {"ArquivoTexto", [](T&) {},
     [](T& t, int mes, bool bloqueado) {
         if (mes == 3)
             t.texto({3, 4}, bloqueado ? 1 : 0);
         else
             t.texto({4}, 0);
     },
     false, {}, true},
    {"ArquivoDominio",
     [](T& t) {
         t.exec("update ACBC15PC set PCCODIGOEXPORTACAO = PCCODIGO where PACODIGO = 1");
         t.commit();
     },
     [](T& t, int mes, bool bloqueado) {
         if (mes == 3)
             t.dominio({3, 4}, bloqueado ? "Lotes do arquivo não importados (1):\n"
                                           "Lote 1, 15/03/2024: período bloqueado para alterações."
                                         : QString());
         else
             t.dominio({4}, {});
     },
     false, {}, true},
    {"Rateio",
     [](T& t) {
         t.exec("update ACBC15PC set PCRATEIO = 'S' where PACODIGO = 1 and PCCODIGO = 52");
         t.entrada(90001, 600, 52, QDate(2024, 2, 10), 5);
     },
     [](T& t, int mes, bool bloqueado) { t.executar(t.abrirRateio(Dia(mes)), bloqueado, kSucessoRotina); }},
    {"Transferencia",
     [](T& t) {
         t.saldo(3);
         t.saldo(4);
     },
     [](T& t, int mes, bool bloqueado) { t.transferir(mes, QString::number(910 + mes), bloqueado, false); }},
    // The transfer of April into a lot that holds an entry of March, emptied first.
    {"TransferenciaEsvaziaLote",
     [](T& t) {
         t.entrada(90003, 920, 9, Dia(3));
         t.entrada(90004, 921, 9, Dia(4));
         t.saldo(4);
     },
     [](T& t, int mes, bool bloqueado) { t.transferir(4, QString::number(917 + mes), bloqueado, true); }},
    {"ExclusaoPorLote",
     [](T& t) {
         t.entrada(90003, 653, 9, Dia(3));
         t.entrada(90004, 654, 9, Dia(4));
     },
     [](T& t, int mes, bool bloqueado) {
         TfmCtbRotinaMensal& f = t.janela(&TfmCtbRotinaMensal::tsExclusaoLote);
         f.edExcLote->setText(QString::number(650 + mes));
         if (!bloqueado)
             t.driver.expectQuestion("Tem certeza que deseja excluir lançamentos?", "Sim");
         t.executar(f, bloqueado, kSucessoRotina);
     }},
    // The journal's other leg: a pair whose row is in May and whose mirror stays
    // in the month, the row changed with "Sim", or deleted with "Sim".
    {"EspelhoAlterado",
     &T::paresDeMaio,
     [](T& t, int mes, bool bloqueado) {
         db::Query& q = t.janelaDeLancamentos(mes == 3 ? 90001 : 90003);
         q.edit();
         q.fieldByName("LCVALORDEBITO").setValue(Currency(40));
         t.driver.expectQuestion("Deseja atualizar o lançamento de contra partida?", "Sim");
         t.postarNaJanela(q, mes, bloqueado);
     }},
    {"EspelhoExcluido",
     &T::paresDeMaio,
     [](T& t, int mes, bool bloqueado) {
         db::Query& q = t.janelaDeLancamentos(mes == 3 ? 90001 : 90003);
         t.driver.expectQuestion("Deseja excluir contra partida?", "Sim");
         if (bloqueado)
             t.driver.expectWarning(BloqueioDaJanela(mes));
         q.deleteRecord();
     },
     false, {}, false, {}, {}, true},
    // The chart window's stored balances: one deleted, one moved to the next month.
    {"SaldoExcluido",
     [](T& t) {
         t.saldo(3);
         t.saldo(4);
     },
     [](T& t, int mes, bool bloqueado) {
         t.saldosNaJanela(mes);
         t.driver.expectQuestion("Deseja excluir o registro corrente ?", "Sim");
         if (bloqueado)
             t.driver.expectWarning(BloqueioDaJanela(QDate(2024, mes, 1)));
         ledger::fmCtbPlanoContas->bbExcluir->click();
     },
     false, {}, false, saldos},
    {"SaldoMovido",
     [](T& t) {
         t.saldo(3);
         t.saldo(4);
     },
     [](T& t, int mes, bool bloqueado) {
         db::Query& q = t.saldosNaJanela(mes);
         q.edit();
         q.fieldByName("SCPERIODO").setText(QStringLiteral("%1/24").arg(mes + 1, 2, 10, QChar(u'0')));
         if (bloqueado)
             t.driver.expectWarning(BloqueioDaJanela(QDate(2024, mes, 1)));
         else
             t.driver.expectWarning("Saldo da conta 38 gravado.");
         ledger::fmCtbPlanoContas->bbSalvar->click();
         if (bloqueado)
             q.cancel();
     },
     false, {}, false, saldos},
    // The fiscal book under the switch "T", March 10 to 20 locked: the period
    // deletion and the conversion of the month, whose line and invoice fall on the 15th.
    {"LivroExclusaoDoPeriodo",
     [](T& t) {
         t.vendasDoMes();
         t.dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", "T");
     },
     [](T& t, int mes, bool bloqueado) {
         fiscal_conversion::TfmLFConversao& w = t.conversao(mes);
         w.PesquisarMovimentoFiscal();
         t.driver.expectQuestion("Deseja excluir movimento do livro fiscal: ", "Período");
         t.driver.expectQuestion("Efetuando a exclusão do período", "Sim");
         t.driver.expectWarning(bloqueado ? kRecusaDias : kSucessoRotina);
         if (bloqueado)
             EXPECT_THROW(w.ExcluirMovimentoFiscal(), Abort);
         else
             w.ExcluirMovimentoFiscal();
     },
     false, {}, false, livro, diasDeMarco},
    {"LivroConversao",
     [](T& t) {
         t.faturamento({Dia(3), Dia(4)});
         t.dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", "T");
     },
     [](T& t, int mes, bool bloqueado) {
         fiscal_conversion::TfmLFConversao& w = t.conversao(mes);
         w.bbPesquisar->click();
         t.driver.expectWarning(bloqueado ? kRecusaDias : kSucessoRotina);
         w.bbConverter->click();
     },
     false, {}, false, livro, diasDeMarco},
    // The book-entry window, March locked for the fiscal books: a line typed,
    // a line changed, a line deleted.
    {"LivroLinhaDigitada", [](T& t) { t.livroComParceiros(); },
     [](T& t, int mes, bool bloqueado) {
         db::Query& q = t.janelaDoLivro();
         fiscal_books::fmLFMovimento->bbNovo->click();
         q.fieldByName("NUMERO_DOCUMENTO").setValue(QStringLiteral("00070%1").arg(mes));
         q.fieldByName("SERIE").setValue("1");
         q.fieldByName("FMMODELO").setValue("55");
         q.fieldByName("ESTADO").setValue("SC");
         q.fieldByName("OPERACAO").setValue("501");
         q.fieldByName("EMITENTE").setValue("C0001");
         q.fieldByName("DATA_DOC_FIS").setValue(Dia(mes));
         q.fieldByName("DATA_MOV_ENT").setValue(Dia(mes));
         q.fieldByName("VALOR_CONTABIL").setValue(Currency(70));
         t.salvarLinha(mes, bloqueado);
     },
     false, {}, false, livro, livroDeMarco},
    {"LivroLinhaAlterada",
     &T::linhasDoLivro,
     [](T& t, int mes, bool bloqueado) {
         db::Query& q = t.janelaDoLivro(t.linhaDoLivro(mes));
         q.edit();
         q.fieldByName("VALOR_CONTABIL").setValue(Currency(99));
         t.salvarLinha(mes, bloqueado);
     },
     false, {}, false, livro, livroDeMarco},
    {"LivroLinhaExcluida",
     &T::linhasDoLivro,
     [](T& t, int mes, bool bloqueado) {
         t.janelaDoLivro(t.linhaDoLivro(mes));
         t.driver.expectQuestion("Deseja excluir o registro corrente ?", "Sim");
         if (bloqueado)
             t.driver.expectWarning(BloqueioDaJanela(mes));
         fiscal_books::fmLFMovimento->bbExcluir->click();
     },
     false, {}, false, livro, livroDeMarco},
    ExclusaoDaLista("LivroListaRegistro", "Registro", "T", false),
    ExclusaoDaLista("LivroListaRegistroSemMovimento", "Registro", "N", true),
    ExclusaoDaLista("LivroListaCorrente", "Corrente", "N", false),
    ExclusaoDaLista("LivroListaCorrenteSemMovimento", "Corrente", "T", true),
    // The ISSQN window, March locked for the fiscal books: a service typed, one
    // changed, one deleted.
    {"IssLinhaDigitada", [](T&) {},
     [](T& t, int mes, bool bloqueado) {
         db::Query& q = t.janelaIss();
         fiscal_books::fmLfMovIss1->bbNovo->click();
         q.fieldByName("NUMERO_DOCUMENTO").setText(QStringLiteral("7%1").arg(mes));
         q.fieldByName("DATA_MOV_ENT").setValue(Dia(mes));
         q.fieldByName("VALOR_CONTABIL").setValue(Currency(70));
         t.salvarIss(mes, bloqueado);
     },
     false, {}, false, livro, livroDeMarco},
    {"IssLinhaAlterada",
     &T::linhasIss,
     [](T& t, int mes, bool bloqueado) {
         db::Query& q = t.janelaIss(mes);
         q.edit();
         q.fieldByName("VALOR_CONTABIL").setValue(Currency(99));
         t.salvarIss(mes, bloqueado);
     },
     false, {}, false, livro, livroDeMarco},
    // The month's line moved to the next month: its stored day is the locked one.
    {"IssLinhaMovida",
     &T::linhasIss,
     [](T& t, int mes, bool bloqueado) {
         db::Query& q = t.janelaIss(mes);
         q.edit();
         q.fieldByName("DATA_MOV_ENT").setValue(Dia(mes + 1));
         t.salvarIss(mes, bloqueado);
     },
     false, {}, false, livro, livroDeMarco},
    {"IssLinhaExcluida",
     &T::linhasIss,
     [](T& t, int mes, bool bloqueado) {
         t.janelaIss(mes);
         t.driver.expectQuestion("Deseja excluir o registro corrente ?", "Sim");
         if (bloqueado)
             t.driver.expectWarning(BloqueioDaJanela(mes));
         fiscal_books::fmLfMovIss1->bbExcluir->click();
     },
     false, {}, false, livro, livroDeMarco},
    };
}

// The road runs over March while it is open where it is a rerun; March is
// locked; the road meeting March changes no row of March (and, unless it reads
// a file's lines or writes a leg of another month, writes nothing at all) and
// says why; over April it still writes.
TEST_P(BloqueioPeriodoTest, AClosedMonthDoesNotMove)
{
    const Caminho& c = GetParam();
    c.preparar(*this);
    if (c.reexecuta) {
        c.rodar(*this, 3, false);
        ASSERT_FALSE(doMes(c, 3).isEmpty());
        if (c.depois)
            c.depois(*this);
    }
    c.bloquear ? c.bloquear(*this) : bloquearMarco();
    const QStringList marco = doMes(c, 3), abril = doMes(c, 4), antes = tudo();

    c.rodar(*this, 3, true);
    driver.verify();
    EXPECT_EQ(doMes(c, 3), marco);
    if (c.porLinha) {
        EXPECT_NE(mes(4), abril);
    } else if (!c.foraDoMes) {
        EXPECT_EQ(tudo(), antes);
    }

    c.rodar(*this, 4, false);
    driver.verify();
    EXPECT_NE(doMes(c, 4), abril);
    EXPECT_EQ(doMes(c, 3), marco);
}

INSTANTIATE_TEST_SUITE_P(Caminhos, BloqueioPeriodoTest, ::testing::ValuesIn(BloqueioPeriodoTest::Caminhos()),
                         [](const ::testing::TestParamInfo<Caminho>& i) { return std::string(i.param.id); });
