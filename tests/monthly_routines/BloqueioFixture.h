#pragma once
// The period lock's tests: March 2024 locked, the roads that write entries,
// balances and book lines run over it through their windows, and the rows of a
// month read by the test's own SQL, column by column.

#include "ArquivoTextoFixture.h"
#include "ContasAnaliticas.h"
#include "CorrelacionadosFixture.h"
#include "ExportacaoFixture.h"
#include "FluxoCaixaFixture.h"
#include "LinhasLidas.h"
#include "SaldosGravados.h"
#include "ProgressWindow.h"
#include "uArquivoDominio.h"
#include "uCtbLancamento.h"
#include "uCtbPlanoContas.h"
#include "uCtbRotinaMensalImportarTexto.h"
#include "uJanela.h"
#include "uLFMov.h"
#include "uLFConvJanela.h"
#include "uLFMovimento.h"
#include "uLfMovIss1.h"

#include <QTest>
#include <QTimer>

namespace bloqueio_teste {

inline const QString kRecusa =
    QStringLiteral("Período bloqueado para alterações: 01/03/2024 a 31/03/2024. Nada foi lançado nem excluído.");
inline const QString kSucessoRotina = QStringLiteral("Operação efetuada com sucesso!");

// The 15th of the month, where every road of the tests writes.
inline QDate Dia(int mes) { return QDate(2024, mes, 15); }
inline QString Texto(int mes, const char* formato) { return Dia(mes).toString(QString::fromLatin1(formato)); }
inline QString UltimoDia(int mes) { return QDate(2024, mes, 1).addMonths(1).addDays(-1).toString("dd/MM/yy"); }
// The windows' own lock message for a day.
inline QString BloqueioDaJanela(const QDate& dia) { return "Período bloqueado para alterações: " + dia.toString("dd/MM/yyyy") + "."; }
inline QString BloqueioDaJanela(int mes) { return BloqueioDaJanela(Dia(mes)); }

}  // namespace bloqueio_teste

class BloqueioFixture : public FluxoCaixaFixture {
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
        using namespace ctb;
        if (ledger::fmCtbLancamento)
            ledger::fmCtbLancamento->Close();
        if (ledger::fmCtbLancamentoCorrelacionados)
            ledger::fmCtbLancamentoCorrelacionados->Close();
        if (ledger::fmCtbPlanoContas)
            ledger::fmCtbPlanoContas->Close();
        if (fiscal_conversion::fmLFConversao)
            fiscal_conversion::fmLFConversao->Close();
        if (fiscal_books::fmLFMovimento)
            fiscal_books::fmLFMovimento->Close();
        if (fiscal_books::fmLfMovIss1) {
            if (fiscal_books::fmLfMovIss1->quALFM2001.state() != db::DataSetState::Browse)
                fiscal_books::fmLfMovIss1->quALFM2001.cancel();
            fiscal_books::fmLfMovIss1->Close();
        }
        FluxoCaixaFixture::TearDown();
    }

    void bloquear(const QString& modulo, const QDate& de, const QDate& ate)
    {
        exec("insert into AUGC03BP (PACODIGO, BPMODULO, BPDATAINICIAL, BPDATAFINAL) values (1, :m, :de, :ate)",
             {{"m", modulo}, {"de", de}, {"ate", ate}});
        commit();
    }
    void bloquearMarco() { bloquear("CB", QDate(2024, 3, 1), QDate(2024, 3, 31)); }

    QStringList lidas(const QString& sql, ctb::db::Connection& c)
    {
        ctb::db::Statement s(c, sql);
        s.execute();
        return LinhasLidas(s);
    }
    QStringList lidas(const QString& sql) { return lidas(sql, dm->Database1); }
    static QString DoMes(const QString& coluna, int m)
    {
        return QStringLiteral("extract(year from %1) = 2024 and extract(month from %1) = %2").arg(coluna).arg(m);
    }
    // Every entry of the month, with its group links and its values in other
    // currencies, column by column.
    QStringList mes(int m, ctb::db::Connection& c)
    {
        const QString doMes = DoMes("l.LCDATALANCAMENTO", m);
        const QString daEntrada = " and exists (select 1 from ACBM19LC l where l.LCSEQUENCIA = %1.LCCODIGO and "
                                  "l.PACODIGO = %1.PACODIGO and " + doMes + ")";
        return lidas("select l.* from ACBM19LC l where " + doMes + " order by l.PACODIGO, l.LCSEQUENCIA, l.PCCODIGO", c) +
               lidas("select r.* from ACBM19LCRE r where 1 = 1" + daEntrada.arg("r") +
                         " order by r.PACODIGO, r.LCRECODIGO, r.LCCODIGO", c) +
               lidas("select v.* from ACBM19VC v where exists (select 1 from ACBM19LC l where l.LCSEQUENCIA = "
                     "v.LCSEQUENCIA and " + doMes + ") order by v.LCSEQUENCIA, v.DCCODIGO, v.MOMOEDA", c);
    }
    QStringList mes(int m) { return mes(m, dm->Database1); }
    // The month's stored balances.
    QStringList saldosDoMes(int m, ctb::db::Connection& c)
    {
        return lidas("select * from ACBC21SC where " + DoMes("SCPERIODO", m) +
                         " order by PACODIGO, PCCODIGO, MOMOEDA, SCPERIODO", c);
    }
    // The month's book lines, each on the day it counts in the book.
    QStringList livroDoMes(int m, ctb::db::Connection& c)
    {
        return lidas("select * from ALFM2001 where " +
                         DoMes("case when TIPO_MOVIMENTO_ESC = 'S' then DATA_DOC_FIS else DATA_MOV_ENT end", m) +
                         " order by CODIGO", c);
    }
    // Everything a run writes: every entry, link, currency value, balance and
    // book line, and the pointers the imports keep on their sources.
    QStringList tudo()
    {
        return lidas("select * from ACBM19LC order by PACODIGO, LCSEQUENCIA, PCCODIGO") +
               lidas("select * from ACBM19LCRE order by PACODIGO, LCRECODIGO, LCCODIGO") +
               lidas("select * from ACBM19VC order by LCSEQUENCIA, DCCODIGO, MOMOEDA") +
               lidas("select * from ACBC21SC order by PACODIGO, PCCODIGO, MOMOEDA, SCPERIODO") +
               lidas("select * from ALFM2001 order by CODIGO") +
               lidas("select DOCUMENTO, SERIE, SEQUENCIA, FMCODIGO from ACEM14IT order by DOCUMENTO, SERIE, SEQUENCIA") +
               lidas("select CONTA, CONTROLE, LCSEQUENCIA from ACXM9201 order by CONTA, CONTROLE") +
               lidas("select DOCUMENTO, SERIE_DOC, LCRECODIGO from ACEM1401 order by DOCUMENTO, SERIE_DOC") +
               lidas("select ICCODIGO, ICCONTABILIZAR from ALFM40IC order by ICCODIGO");
    }

    ctb::monthly_routines::TfmCtbRotinaMensal& janela(ctb::ui::TabSheet* ctb::monthly_routines::TfmCtbRotinaMensal::*aba)
    {
        ShowJanelaCtb("fmCtbRotinaMensal");
        auto& f = ctb::test::Aberta(ctb::monthly_routines::fmCtbRotinaMensal);
        f.pcRotinas->setActivePage(f.*aba);
        return f;
    }
    // "&Executar": refused when locked, else ending with `sucesso`.
    void executar(ctb::monthly_routines::TfmCtbRotinaMensal& f, bool bloqueado, const QString& sucesso)
    {
        driver.expectWarning(bloqueado ? bloqueio_teste::kRecusa : sucesso);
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
    // A pair of 25,00 as the journal-entry window keeps it: the "P" row `p` (debit
    // on 9) on `dia`, its mirror `c` (credit on 38) on `diaEspelho`, each naming the other.
    void parEspelhado(int p, int c, const QDate& dia, const QDate& diaEspelho, int lote = 640)
    {
        const char* sql = "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, "
                          "LCDATALANCAMENTO, LCDATAINCLUSAO, PACODIGO, LCHISTORICO, LCCONTRAPARTIDA, LCCONTRAPARTIDASEQ, "
                          "CCCODIGO, LCTIPO, LCID) values (:s, :c, :l, :d, :cr, :dt, :dt, 1, 'Par', :cp, :cs, 1, :t, 'N')";
        exec(sql, {{"s", p}, {"c", 9}, {"l", lote}, {"d", 25}, {"cr", 0}, {"dt", dia}, {"cp", 38}, {"cs", c}, {"t", "P"}});
        exec(sql,
             {{"s", c}, {"c", 38}, {"l", lote}, {"d", 0}, {"cr", 25}, {"dt", diaEspelho}, {"cp", 9}, {"cs", p}, {"t", "C"}});
        commit();
    }
    // A sale's book line of branch 01 on the month's 15th, account 30, customer C0001,
    // with every column the book-entry window asks for.
    int linhaDoMes(int mes, const QString& numero)
    {
        ctb::test::LinhaLivro l;
        l.movimento = "S";
        l.emitente = "C0001";
        l.valor = Currency(10 * mes);
        l.numero = numero;
        l.operacao = "501";
        l.serie = "1";
        l.filial = "01";
        l.data = l.dataMovimento = bloqueio_teste::Dia(mes);
        const int codigo = fx->linhaLivro(l);
        exec("update ALFM2001 set CODIGO_CONTABIL = 30, ESTADO = 'SC', FMMODELO = '55' where CODIGO = :c",
             {{"c", codigo}});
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
        auto& f = abrirLivroFiscal(inicio, fim, "700");
        f.edLFDocIni->setText(doc);
        f.edLFDocFim->setText(doc);
        executar(f, bloqueado, bloqueio_teste::kSucessoRotina);
    }
    // The transfer of the month's result balances into `lote`; "Sim" twice when
    // it asks to empty the lot.
    ctb::monthly_routines::TfmCtbRotinaMensal& abrirTransferencia(int mes, const QString& lote)
    {
        auto& f = janela(&ctb::monthly_routines::TfmCtbRotinaMensal::tsTransf);
        f.mdTraDataInicio->setStoredText(bloqueio_teste::Texto(mes, "MM/yy"));
        f.cbTraDRE->setItemIndex(0);
        f.edTraLote->setText(lote);
        return f;
    }
    void transferir(int mes, const QString& lote, bool bloqueado, bool esvazia)
    {
        auto& f = abrirTransferencia(mes, lote);
        if (esvazia) {
            driver.expectQuestion("Lote já possui lançamentos digitados! Deseja excluir lançamentos do lote?", "Sim");
            driver.expectQuestion("Tem certeza de que deseja excluir lançamentos do lote " + lote + " ?", "Sim");
        }
        executar(f, bloqueado, bloqueio_teste::kSucessoRotina);
    }
    // A balance of 500 of `conta` in the month.
    void saldo(int mes, int conta = 38)
    {
        exec("insert into ACBC21SC (PCCODIGO, PACODIGO, MOMOEDA, SCPERIODO, SCSALDOANTERIOR, SCSALDOATUAL, "
             "SCVALORDEBITO, SCVALORCREDITO) values (:c, 1, '00', :p, 0, 500, 0, 0)",
             {{"c", conta}, {"p", QDate(2024, mes, 1)}});
        // Written by hand, they are what the transfer reads: no rebuild replaces them.
        ctb::test::SaldosGravadosEmDia(dm->Database1);
        commit();
    }
    // The chart window's balances of the month, on account 38.
    ctb::db::Query& saldosNaJanela(int mes)
    {
        using namespace ctb::ledger;
        ShowJanelaCtb("fmCtbPlanoContas");
        TfmCtbPlanoContas& f = ctb::test::Aberta(fmCtbPlanoContas);
        f.pcPlanoContas->setActivePage(f.tsSaldos);
        f.MudouAba();
        driver.expectInput("modificar saldos (formato MM/AA)", bloqueio_teste::Texto(mes, "MM/yy"));
        f.Outros();
        ctb::db::Query& q = data().quCtbSaldo;
        EXPECT_TRUE(q.locate("PCCODIGO", {ctb::db::Value(38)}));
        return q;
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
            escrever(ug::LinhaDominio(ug::DominioLote{QString::number(++numero), "C", bloqueio_teste::Dia(m), "GERENTE"}));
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
    // The text import of one line per month given; `bloqueadas` of them refused,
    // their first day named.
    void texto(const QList<int>& meses, int bloqueadas)
    {
        auto& f = janela(&ctb::monthly_routines::TfmCtbRotinaMensal::tsCtbImportarTXT);
        f.pcRotinas->OnChange();
        ctb::test::LayoutTexto(f);
        QList<ctb::test::LinhaTexto> linhas;
        for (int m : meses) {
            ctb::test::LinhaTexto l;
            l.data = bloqueio_teste::Texto(m, "ddMMyy");
            linhas << l;
        }
        if (bloqueadas > 0)
            driver.expectWarning(QStringLiteral("%1 linha(s) em período bloqueado: 15/03/2024").arg(bloqueadas));
        driver.expectWarning(QStringLiteral("Nº de lançamentos Convertidos: %1").arg(meses.size() - bloqueadas));
        ctb::monthly_routines::ImportarCtbTexto(f, ctb::test::ArquivoTexto(linhas, dir.filePath("texto.txt")), "800",
                                                false);
        driver.verify();
    }
    // A supplier paid from the bank on each day given.
    void pagamentos(const QList<QDate>& dias)
    {
        contasDoFluxo();
        int k = 1;
        for (const QDate& dia : dias) {
            par(k, "000020", "000030", "01", dia, "D" + QString::number(k), "150");
            k += 2;
        }
        commit();
    }
    void pagamentosDoMes() { pagamentos({bloqueio_teste::Dia(3), bloqueio_teste::Dia(4)}); }
    ctb::monthly_routines::TfmCtbRotinaMensal& abrirFluxo(int mes, bool dobrar)
    {
        auto& f = abrir();
        f.mdImDataIni->setStoredText(bloqueio_teste::Texto(mes, "01/MM/yy"));
        f.mdImDataFim->setStoredText(bloqueio_teste::UltimoDia(mes));
        f.edImpLocalDest->setText("50");
        f.ckCxDobra->setChecked(dobrar);
        return f;
    }
    void fluxo(int mes, bool bloqueado, bool dobrar)
    {
        auto& f = abrirFluxo(mes, dobrar);
        if (bloqueado) {
            executar(f, true, {});
            return;
        }
        FluxoCaixaFixture::executar(f, dobrar ? 4 : 2);
    }
    ctb::monthly_routines::TfmCtbRotinaMensal& abrirTitulosDoMes(int mes, bool semRetencao)
    {
        if (ctb::monthly_routines::fmCtbRotinaMensal)
            ctb::monthly_routines::fmCtbRotinaMensal->Close();
        auto& f = abrirTitulos(false, semRetencao, "01", QString::number(900 + mes));
        f.mddCTOInicial->setStoredText(bloqueio_teste::Texto(mes, "01/MM/yy"));
        f.mddCTOFinal->setStoredText(bloqueio_teste::Texto(mes, "28/MM/yy"));
        return f;
    }
    void titulos(int mes, bool bloqueado, bool semRetencao, int lancados)
    {
        executar(abrirTitulosDoMes(mes, semRetencao), bloqueado, ContadorTitulos(lancados));
    }
    // The billing tab over the period, exits, into lot 710.
    ctb::monthly_routines::TfmCtbRotinaMensal& abrirFaturamento(const QString& de, const QString& ate)
    {
        auto& f = janela(&ctb::monthly_routines::TfmCtbRotinaMensal::tsImportacaoFaturamento);
        f.mdFatInicial->setStoredText(de);
        f.mdFatFinal->setStoredText(ate);
        f.edFatLote->setText("710");
        f.rgFatTipo->setItemIndex(0);
        return f;
    }
    // Sales of customer C0001 on the days given, billing on account 36.
    void faturamento(const QList<QDate>& dias)
    {
        livroComParceiros();
        contasDoLivroFiscal();
        exec("update AFVC0901 set CTA_CONTABIL = 36 where COD_OP = '501'");
        ctb::test::ContasAnaliticas(dm->Database1, {36});
        int numero = 300;
        for (const QDate& dia : dias) {
            ctb::test::Nota n;
            n.documento = QStringLiteral("%1").arg(++numero, 6, 10, QChar(u'0'));
            n.cliente = "C0001";
            n.data = n.dataSaida = dia;
            fx->nota(n);
        }
        commit();
    }
    // The apportionment of lot 600 of branch 1 at 50 % into lot 601 on the day.
    ctb::monthly_routines::TfmCtbRotinaMensal& abrirRateio(const QDate& dia)
    {
        auto& f = janela(&ctb::monthly_routines::TfmCtbRotinaMensal::tsRateioDespesas);
        f.edRatLoteOrigem->setText("600");
        f.edRatFilialOrigem->setText("1");
        f.edRatLoteDestino->setText("601");
        f.edRatFilialDestino->setText("1");
        f.edRatPercentual->setValue(Currency(50));
        f.edRatData->setDate(dia);
        return f;
    }
    // The conversion window over the month, the SPED checks off.
    ctb::fiscal_conversion::TfmLFConversao& conversao(int mes)
    {
        ::ShowJanelaCtb("fmLFConversao");
        auto& w = ctb::test::Aberta(ctb::fiscal_conversion::fmLFConversao);
        w.mdDataInicial->setDate(QDate(2024, mes, 1));
        w.mdDataFinal->setDate(QDate(2024, mes, 1).addMonths(1).addDays(-1));
        w.edFilial->setText("01");
        w.ckNaoValidaSPED->setChecked(true);
        return w;
    }
    // The book-entry window on the line `codigo` (0: none).
    ctb::db::Query& janelaDoLivro(int codigo = 0)
    {
        ShowJanelaCtb("fmLFMovimento");
        ug::CarregaLFMovimento(codigo, "IMP");
        return dm->quLFMov;
    }
    // The journal-entry window on the entry `sequencia`.
    ctb::db::Query& janelaDeLancamentos(int sequencia = 0)
    {
        ShowJanelaCtb("fmCtbLancamento");
        if (sequencia)
            ctb::ledger::fmCtbLancamento->CarregaLancamento(sequencia);
        return data().quCtbLanc;
    }
    // The journal row typed posted; in a locked month refused with the day and dropped.
    void postarNaJanela(ctb::db::Query& q, int mes, bool bloqueado)
    {
        if (!bloqueado) {
            q.post();
            return;
        }
        driver.expectWarning(bloqueio_teste::BloqueioDaJanela(mes));
        EXPECT_THROW(q.post(), ctb::Abort);
        q.cancel();
    }
    ctb::ledger::TfmCtbLancamentoCorrelacionados& janelaCorrelacionados()
    {
        data();
        return *static_cast<ctb::ledger::TfmCtbLancamentoCorrelacionados*>(
            ctb::ledger::InstanciaCtbLancamentoCorrelacionados());
    }
    // A correlated group on the day: debit 12 against credit 21; its code.
    int grupo(const QDate& dia)
    {
        auto& w = janelaCorrelacionados();
        correlacionados_teste::registrar(w, driver, {{12, "10", "0", dia}}, {{21, "0", "10", dia}});
        w.cdsCtbLctosPartida.first();
        return int(w.cdsCtbLctosPartida.fieldByName("LCRECODIGO").asInteger());
    }

    std::map<int, int> grupos;
};
