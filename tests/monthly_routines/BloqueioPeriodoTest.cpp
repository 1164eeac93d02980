// A closed month stays closed on every road that writes entries: with March
// 2024 locked for accounting, each road run over March (or rerun, where it
// takes out what an earlier run posted) leaves every row of March as it was,
// read here by SQL, and says so; the same road over April still moves April.

#include "ArquivoTextoFixture.h"
#include "CorrelacionadosFixture.h"
#include "ExportacaoFixture.h"
#include "FluxoCaixaFixture.h"
#include "LinhasLidas.h"
#include "uArquivoDominio.h"
#include "uCtbLancamento.h"
#include "uCtbRotinaMensalImportarTexto.h"

#include <QTest>

namespace {

const QString kRecusa =
    QStringLiteral("Período bloqueado para alterações: 01/03/2024 a 31/03/2024. Nada foi lançado nem excluído.");
const QString kSucessoRotina = QStringLiteral("Operação efetuada com sucesso!");

// The 15th of the month, where every road of the test writes.
QDate Dia(int mes) { return QDate(2024, mes, 15); }
QString Texto(int mes, const char* formato) { return Dia(mes).toString(QString::fromLatin1(formato)); }
// The window's own lock message for a date of March.
QString BloqueioDaJanela(int mes) { return "Período bloqueado para alterações: " + Texto(mes, "dd/MM/yyyy") + "."; }

}  // namespace

class BloqueioPeriodoTest;

// A road that writes entries. `rodar` runs it so that it meets month `mes` (3,
// locked when `bloqueado`; 4, open), its messages expected.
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
};

// A road is named by its id in the test's messages.
inline void PrintTo(const Caminho& c, std::ostream* os) { *os << c.id; }

class BloqueioPeriodoTest : public FluxoCaixaFixture, public ::testing::WithParamInterface<Caminho> {
public:
    void SetUp() override
    {
        FluxoCaixaFixture::SetUp();
        if (IsSkipped())
            return;
        dm->dDataProcessamento = QDate(2024, 3, 1);
    }
    void TearDown() override
    {
        if (ledger::fmCtbLancamento)
            ledger::fmCtbLancamento->Close();
        if (ledger::fmCtbLancamentoCorrelacionados)
            ledger::fmCtbLancamentoCorrelacionados->Close();
        FluxoCaixaFixture::TearDown();
    }

    void bloquearMarco()
    {
        exec("insert into AUGC03BP (PACODIGO, BPMODULO, BPDATAINICIAL, BPDATAFINAL) values "
             "(1, 'CB', '2024-03-01', '2024-03-31')");
        commit();
    }
    // Every entry of the month, with its group links and its values in other
    // currencies, column by column.
    QStringList mes(int m)
    {
        const QString doMes = QStringLiteral("extract(year from l.LCDATALANCAMENTO) = 2024 and extract(month from "
                                             "l.LCDATALANCAMENTO) = %1")
                                  .arg(m);
        const QString daEntrada = " and exists (select 1 from ACBM19LC l where l.LCSEQUENCIA = %1.LCCODIGO and "
                                  "l.PACODIGO = %1.PACODIGO and " + doMes + ")";
        return lidas("select l.* from ACBM19LC l where " + doMes + " order by l.PACODIGO, l.LCSEQUENCIA, l.PCCODIGO") +
               lidas("select r.* from ACBM19LCRE r where 1 = 1" + daEntrada.arg("r") +
                     " order by r.PACODIGO, r.LCRECODIGO, r.LCCODIGO") +
               lidas("select v.* from ACBM19VC v where exists (select 1 from ACBM19LC l where l.LCSEQUENCIA = "
                     "v.LCSEQUENCIA and " + doMes + ") order by v.LCSEQUENCIA, v.DCCODIGO, v.MOMOEDA");
    }
    // Everything a run writes: every entry, link and currency value, and the
    // pointers the imports keep on their sources.
    QStringList tudo()
    {
        return lidas("select * from ACBM19LC order by PACODIGO, LCSEQUENCIA, PCCODIGO") +
               lidas("select * from ACBM19LCRE order by PACODIGO, LCRECODIGO, LCCODIGO") +
               lidas("select * from ACBM19VC order by LCSEQUENCIA, DCCODIGO, MOMOEDA") +
               lidas("select CODIGO, LCSEQUENCIA from ALFM2001 order by CODIGO") +
               lidas("select CONTA, CONTROLE, LCSEQUENCIA from ACXM9201 order by CONTA, CONTROLE") +
               lidas("select DOCUMENTO, SERIE_DOC, LCRECODIGO from ACEM1401 order by DOCUMENTO, SERIE_DOC") +
               lidas("select ICCODIGO, ICCONTABILIZAR from ALFM40IC order by ICCODIGO");
    }
    QStringList lidas(const QString& sql)
    {
        db::Statement s(dm->Database1, sql);
        s.execute();
        return LinhasLidas(s);
    }

    TfmCtbRotinaMensal& janela(ui::TabSheet* TfmCtbRotinaMensal::*aba)
    {
        ShowJanelaCtb("fmCtbRotinaMensal");
        TfmCtbRotinaMensal& f = *fmCtbRotinaMensal.get();
        f.pcRotinas->setActivePage(f.*aba);
        return f;
    }
    // "&Executar": refused when locked, else ending with `sucesso`.
    void executar(TfmCtbRotinaMensal& f, bool bloqueado, const QString& sucesso)
    {
        driver.expectWarning(bloqueado ? kRecusa : sucesso);
        f.bbExecutar->click();
        driver.verify();
    }
    // A debit of 10 straight into the table, naming `contra` without a mirror.
    void entrada(int sequencia, int lote, int conta, const QDate& data, int contra = 0)
    {
        exec("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO, "
             "LCDATAINCLUSAO, PACODIGO, LCHISTORICO, LCCONTRAPARTIDA, LCCONTRAPARTIDASEQ) "
             "values (:s, :c, :l, 10, 0, :dt, :dt, 1, 'H', :cp, 0)",
             {{"s", sequencia}, {"c", conta}, {"l", lote}, {"dt", data}, {"cp", contra}});
        commit();
    }
    // A sale's book line of branch 01 on the month's 15th, account 30, customer C0001.
    int linhaDoMes(int mes, const QString& numero)
    {
        test::LinhaLivro l;
        l.movimento = "S";
        l.emitente = "C0001";
        l.valor = Currency(10 * mes);
        l.numero = numero;
        l.operacao = "501";
        l.serie = "1";
        l.filial = "01";
        l.data = l.dataMovimento = Dia(mes);
        const int codigo = fx->linhaLivro(l);
        exec("update ALFM2001 set CODIGO_CONTABIL = 30 where CODIGO = :c", {{"c", codigo}});
        commit();
        return codigo;
    }
    // A sale of March and one of April in the book.
    void vendasDoMes()
    {
        livroComParceiros();
        contasDoLivroFiscal();
        linhaDoMes(3, "000103");
        linhaDoMes(4, "000104");
    }
    void livroFiscal(const QString& inicio, const QString& fim, const QString& doc, bool bloqueado)
    {
        TfmCtbRotinaMensal& f = abrirLivroFiscal(inicio, fim, "700");
        f.edLFDocIni->setText(doc);
        f.edLFDocFim->setText(doc);
        executar(f, bloqueado, kSucessoRotina);
    }
    // The transfer of the month's result balances into `lote`; "Sim" twice when
    // it asks to empty the lot.
    void transferir(int mes, const QString& lote, bool bloqueado, bool esvazia)
    {
        TfmCtbRotinaMensal& f = janela(&TfmCtbRotinaMensal::tsTransf);
        f.mdTraDataInicio->setStoredText(Texto(mes, "MM/yy"));
        f.cbTraDRE->setItemIndex(0);
        f.edTraLote->setText(lote);
        if (esvazia) {
            driver.expectQuestion("Lote já possui lançamentos digitados! Deseja excluir lançamentos do lote?", "Sim");
            driver.expectQuestion("Tem certeza de que deseja excluir lançamentos do lote " + lote + " ?", "Sim");
        }
        executar(f, bloqueado, kSucessoRotina);
    }
    void saldo(int mes)
    {
        exec("insert into ACBC21SC (PCCODIGO, PACODIGO, MOMOEDA, SCPERIODO, SCSALDOANTERIOR, SCSALDOATUAL, "
             "SCVALORDEBITO, SCVALORCREDITO) values (38, 1, '00', :p, 0, 500, 0, 0)",
             {{"p", QDate(2024, mes, 1)}});
        commit();
    }
    // A Domínio file of company 1 with one batch per month given, each a debit
    // of 12 against a credit of 24 on the month's 15th.
    void dominio(const QList<int>& meses, const QString& lista)
    {
        const QString caminho = dir.filePath("dominio.txt");
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        auto escrever = [&f](const QString& l) { f.write(report::toWindows1252(l) + "\r\n"); };
        escrever(ug::LinhaDominio(ug::DominioCabecalho{"900", "34567891000184", QDate(2024, 3, 1), QDate(2024, 4, 30),
                                                       "N", "01", "00000", "1", "17"}));
        int numero = 0;
        for (int m : meses) {
            escrever(ug::LinhaDominio(ug::DominioLote{QString::number(++numero), "C", Dia(m), "GERENTE"}));
            escrever(ug::LinhaDominio(
                ug::DominioLancamento{"2", "0000012", "0000024", Currency(m), "0", "Lote do mes", "1"}));
        }
        escrever("99" + QString(98, u'0'));
        f.close();
        driver.expectWarning("Arquivo aberto com sucesso.");
        AbreArquivoDominio(caminho);
        if (!lista.isEmpty())
            driver.expectLongText(lista);
        driver.expectWarning("Arquivo importado com sucesso.");
        ImportaArquivoDominio();
        driver.verify();
    }
    void texto(const QList<int>& meses, int bloqueadas)
    {
        TfmCtbRotinaMensal& f = janela(&TfmCtbRotinaMensal::tsCtbImportarTXT);
        f.pcRotinas->OnChange();
        test::LayoutTexto(f);
        QList<test::LinhaTexto> linhas;
        for (int m : meses) {
            test::LinhaTexto l;
            l.data = Texto(m, "ddMMyy");
            linhas << l;
        }
        if (bloqueadas > 0)
            driver.expectWarning(QStringLiteral("%1 linha(s) em período bloqueado: 15/03/2024").arg(bloqueadas));
        driver.expectWarning(QStringLiteral("Nº de lançamentos Convertidos: %1").arg(meses.size() - bloqueadas));
        ImportarCtbTexto(f, test::ArquivoTexto(linhas, dir.filePath("texto.txt")), "800", false);
        driver.verify();
    }
    // A supplier paid from the bank in March and in April.
    void pagamentosDoMes()
    {
        contasDoFluxo();
        par(1, "000020", "000030", "01", Dia(3), "D3", "150");
        par(3, "000020", "000030", "01", Dia(4), "D4", "70");
        commit();
    }
    void fluxo(int mes, bool bloqueado, bool dobrar)
    {
        TfmCtbRotinaMensal& f = abrir();
        f.mdImDataIni->setStoredText(Texto(mes, "01/MM/yy"));
        f.mdImDataFim->setStoredText(QDate(2024, mes, 1).addMonths(1).addDays(-1).toString("dd/MM/yy"));
        f.edImpLocalDest->setText("50");
        f.ckCxDobra->setChecked(dobrar);
        if (bloqueado) {
            executar(f, true, {});
            return;
        }
        FluxoCaixaFixture::executar(f, dobrar ? 4 : 2);
    }
    void titulos(int mes, bool bloqueado, bool semRetencao, int lancados)
    {
        if (fmCtbRotinaMensal)
            fmCtbRotinaMensal->Close();
        TfmCtbRotinaMensal& f = abrirTitulos(false, semRetencao, "01", QString::number(900 + mes));
        f.mddCTOInicial->setStoredText(Texto(mes, "01/MM/yy"));
        f.mddCTOFinal->setStoredText(Texto(mes, "28/MM/yy"));
        executar(f, bloqueado, ContadorTitulos(lancados));
    }
    // The journal-entry window on the entry `sequencia`.
    db::Query& janelaDeLancamentos(int sequencia = 0)
    {
        ShowJanelaCtb("fmCtbLancamento");
        if (sequencia)
            ledger::fmCtbLancamento->CarregaLancamento(sequencia);
        return data().quCtbLanc;
    }
    ledger::TfmCtbLancamentoCorrelacionados& janelaCorrelacionados()
    {
        data();
        return *static_cast<ledger::TfmCtbLancamentoCorrelacionados*>(ledger::InstanciaCtbLancamentoCorrelacionados());
    }
    // A correlated group on the month's 15th: debit 12 against credit 21; its code.
    int grupo(int mes)
    {
        ledger::TfmCtbLancamentoCorrelacionados& w = janelaCorrelacionados();
        correlacionados_teste::registrar(w, driver, {{12, "10", "0", Dia(mes)}}, {{21, "0", "10", Dia(mes)}});
        w.cdsCtbLctosPartida.first();
        return int(w.cdsCtbLctosPartida.fieldByName("LCRECODIGO").asInteger());
    }

    // Every road of the list, with what it needs.
    static std::vector<Caminho> Caminhos();

    std::map<int, int> grupos;
};

std::vector<Caminho> BloqueioPeriodoTest::Caminhos()
{
    using T = BloqueioPeriodoTest;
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
         if (!bloqueado) {
             q.post();
             return;
         }
         t.driver.expectWarning(BloqueioDaJanela(mes));
         EXPECT_THROW(q.post(), Abort);
         q.cancel();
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
             t.grupo(mes);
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
             t.grupos[mes] = t.grupo(mes);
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
     [](T& t) {
         t.livroComParceiros();
         t.contasDoLivroFiscal();
         t.exec("update AFVC0901 set CTA_CONTABIL = 36 where COD_OP = '501'");
         for (int mes : {3, 4}) {
             test::Nota n;
             n.documento = QStringLiteral("00030%1").arg(mes);
             n.cliente = "C0001";
             n.data = n.dataSaida = Dia(mes);
             t.fx->nota(n);
         }
         t.commit();
     },
     [](T& t, int mes, bool bloqueado) {
         TfmCtbRotinaMensal& f = t.janela(&TfmCtbRotinaMensal::tsImportacaoFaturamento);
         f.mdFatInicial->setStoredText(Texto(mes, "01/MM/yy"));
         f.mdFatFinal->setStoredText(Texto(mes, "28/MM/yy"));
         f.edFatLote->setText("710");
         f.rgFatTipo->setItemIndex(0);
         t.executar(f, bloqueado, kSucessoRotina);
     }},
    // A period typed over March and April with documents of April alone: the
    // period holds a locked month, so nothing is posted.
    {"FaturamentoPeriodoComMarco",
     [](T& t) {
         t.livroComParceiros();
         t.contasDoLivroFiscal();
         t.exec("update AFVC0901 set CTA_CONTABIL = 36 where COD_OP = '501'");
         test::Nota n;
         n.documento = QStringLiteral("000404");
         n.cliente = "C0001";
         n.data = n.dataSaida = Dia(4);
         t.fx->nota(n);
         t.commit();
     },
     [](T& t, int mes, bool bloqueado) {
         TfmCtbRotinaMensal& f = t.janela(&TfmCtbRotinaMensal::tsImportacaoFaturamento);
         f.mdFatInicial->setStoredText(Texto(mes, "01/MM/yy"));
         f.mdFatFinal->setStoredText("30/04/24");
         f.edFatLote->setText("710");
         f.rgFatTipo->setItemIndex(0);
         t.executar(f, bloqueado, kSucessoRotina);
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
     [](T& t, int mes, bool bloqueado) {
         TfmCtbRotinaMensal& f = t.janela(&TfmCtbRotinaMensal::tsRateioDespesas);
         f.edRatLoteOrigem->setText("600");
         f.edRatFilialOrigem->setText("1");
         f.edRatLoteDestino->setText("601");
         f.edRatFilialDestino->setText("1");
         f.edRatPercentual->setValue(Currency(50));
         f.edRatData->setDate(Dia(mes));
         t.executar(f, bloqueado, kSucessoRotina);
     }},
    {"Transferencia",
     [](T& t) {
         t.saldo(3);
         t.saldo(4);
     },
     [](T& t, int mes, bool bloqueado) { t.transferir(mes, QString::number(910 + mes), bloqueado, false); }},
    // The transfer of April into a lot that holds an entry of March, emptied first.
    {"TransferenciaEsvaziaLote",
     [](T& t) {
         t.saldo(4);
         t.entrada(90003, 920, 9, Dia(3));
         t.entrada(90004, 921, 9, Dia(4));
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
    };
}

// The road runs over March while it is open where it is a rerun; March is
// locked; the road meeting March changes no row of March (and, unless it reads
// a file's lines, writes nothing at all) and says why; over April it still writes.
TEST_P(BloqueioPeriodoTest, AClosedMonthDoesNotMove)
{
    const Caminho& c = GetParam();
    c.preparar(*this);
    if (c.reexecuta) {
        c.rodar(*this, 3, false);
        ASSERT_FALSE(mes(3).isEmpty());
        if (c.depois)
            c.depois(*this);
    }
    bloquearMarco();
    const QStringList marco = mes(3), abril = mes(4), antes = tudo();

    c.rodar(*this, 3, true);
    driver.verify();
    EXPECT_EQ(mes(3), marco);
    if (c.porLinha)
        EXPECT_NE(mes(4), abril);
    else
        EXPECT_EQ(tudo(), antes);

    c.rodar(*this, 4, false);
    driver.verify();
    EXPECT_NE(mes(4), abril);
    EXPECT_EQ(mes(3), marco);
}

INSTANTIATE_TEST_SUITE_P(Caminhos, BloqueioPeriodoTest, ::testing::ValuesIn(BloqueioPeriodoTest::Caminhos()),
                         [](const ::testing::TestParamInfo<Caminho>& i) { return std::string(i.param.id); });
