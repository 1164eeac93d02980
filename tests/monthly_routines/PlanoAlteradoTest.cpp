// A chart changed after a year of posting moves no figure. Each change a user
// makes in the chart window (an account holding entries made synthetic, an
// account moved into another branch by its classification, a group made
// analytic, an account deleted), with the year open and with January to March
// locked, is followed by every statement (trial balance, balance sheet, income
// statement, accumulated, comparatives, ledger, the legacy window's file of
// accounts), each row held to sums this test takes of the entries under the
// classification, never to the statement's own parent column; then by the
// month-end transfer, which leaves every result account of the chart at zero.
#include "ArquivosEntrega.h"
#include "ImportacaoFixture.h"
#include "PtBr.h"
#include "Statement.h"
#include "UiDriver.h"
#include "uCTBRelatoriosNovosAcumulado.h"
#include "uCTBRelatoriosNovosBalancete.h"
#include "uCTBRelatoriosNovosComparativos.h"
#include "uCTBRelatoriosNovosListagens.h"
#include "uCtbPlanoContas.h"
#include "uCtbRelatorios.h"
#include "uCtbRotinaMensal.h"

#include <QCoreApplication>
#include <QDir>
#include <functional>
#include <map>

using namespace ctb;
using namespace ctb::reports;

namespace {

// Figures are signed debit minus credit, so a credit balance is negative. A value-initialised
// Valores stands for an account without entries.
struct Valores {
    Currency anterior, debito, credito, atual;
};

// Both sides of a comparison go through this same conversion, so figures are compared as exact
// text, with no tolerance.
QString T(Currency c) { return QString::fromStdString(c.toString()); }

// mudanca selects the branch in mudar() and is also the first half of the test's name, so it must
// keep to letters, digits and underscores. A text that mudar() does not recognise falls into its
// last branch, the deletion.
struct Caso {
    const char* mudanca;
    bool bloqueado;
};

// TipoSintetico with bloqueado true gives TipoSinteticoComTrimestreBloqueado. GoogleTest needs
// each name in the suite to be unique, which holds while no two cases share both fields.
std::string nomeDoCaso(const ::testing::TestParamInfo<Caso>& i)
{
    return std::string(i.param.mudanca) + (i.param.bloqueado ? "ComTrimestreBloqueado" : "NoAnoAberto");
}

// WithParamInterface adds the parameter to a fixture that already derives from the test class.
// Each case builds its year in SetUp, and mudar() then applies the one change its parameter names.
class PlanoAlteradoTest : public ImportacaoTest, public ::testing::WithParamInterface<Caso> {
protected:
    void SetUp() override
    {
        ImportacaoTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the year
        // would be posted on a fixture that was never prepared.
        if (IsSkipped())
            return;
        // The processing date falls in December 2024, the month conferirTransferencia() later
        // closes.
        dm->dDataProcessamento = QDate(2024, 12, 1);
        umAnoDeLancamentos();
        // The dates must stay those of the period text in mudar(), 01/01/2024 a 31/03/2024,
        // because the expected warnings quote it word for word.
        if (GetParam().bloqueado)
            exec("insert into AUGC03BP values (1, 'CB', '2024-01-01', '2024-03-31')");
        commit();
    }
    void TearDown() override
    {
        // A failed or interrupted case can leave either window open, so both are closed here if
        // they still exist.
        if (ledger::fmCtbPlanoContas)
            ledger::fmCtbPlanoContas->Close();
        if (fmCtbRelatorios)
            fmCtbRelatorios->Close();
        // Objects released with deleteLater are destroyed only when their event is delivered.
        // Delivering those events now makes them go before the base fixture takes down what it set
        // up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ImportacaoTest::TearDown();
    }

    // A debit leg and its credit leg, each naming the other.
    void par(int debito, int credito, const QDate& data, double valor, int cc = 0)
    {
        // Numbered as the entry routine numbers them, so the transfer's rows follow.
        const int seq = int(scalar("select gen_id(GEN_LCSEQUENCIA, 2) from rdb$database").asInt()) - 1;
        // Rounding to two decimals removes the binary noise of the double before it becomes money:
        // 20000 + 137.15 * 1 is parsed from 20137.15. The result is dereferenced unchecked, which
        // relies on the text always being a plain number with a point.
        const Currency v = *Currency::parse(QString::number(valor, 'f', 2).toStdString());
        // The generator was advanced by two, so if it stood at 10, seq is 11. The debit leg is
        // then row 11 pointing to 12, and the credit leg row 12 pointing to 11. Each leg has zero
        // on its other side, and a cc of 0 is stored as null.
        for (int lado = 0; lado < 2; ++lado)
            exec("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCCONTRAPARTIDASEQ, LCLOTE, "
                 "LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO, LCDATAINCLUSAO, PACODIGO, CCCODIGO, LCID, "
                 "LCHISTORICO) values (:s, :c, :k, :ks, 50, :d, :cr, :dt, :dt, 1, :cc, 'N', 'Movimento do ano')",
                 {{"s", seq + lado},
                  {"c", lado == 0 ? debito : credito},
                  {"k", lado == 0 ? credito : debito},
                  {"ks", seq + 1 - lado},
                  {"d", lado == 0 ? v : Currency()},
                  {"cr", lado == 1 ? v : Currency()},
                  {"dt", data},
                  {"cc", cc ? db::Value(cc) : db::Value()}});
    }
    // Beside the sample's March: capital in January, then each month sales and
    // their receipts, ICMS, purchases and their payments, the cost of sales,
    // rent, energy, salaries, freight and a cash withdrawal.
    void umAnoDeLancamentos()
    {
        par(6, 30, QDate(2024, 1, 2), 100000);
        // Most amounts depend on m, so a figure taken from the wrong month shows up as a
        // difference: energy is 412.34 in January and 548.08 in December. No day passes the 28th,
        // so every date exists in February too.
        for (int m = 1; m <= 12; ++m) {
            const auto dia = [m](int d) { return QDate(2024, m, d); };
            // Odd months carry cc 2 and even months none, so the year holds entries both with and
            // without one. The rent below does the same with cc 1 in every third month.
            par(9, 38, dia(5), 20000 + 137.15 * m, m % 2 ? 2 : 0);
            par(6, 9, dia(20), 18000 + 91.3 * m);
            par(41, 24, dia(5), 3400 + 23.32 * m);
            par(12, 21, dia(8), 12000 + 77.7 * m);
            par(21, 6, dia(25), 11000 + 55.5 * m);
            par(48, 12, dia(28), 9000 + 61.1 * m);
            par(52, 6, dia(10), 2800, m % 3 ? 0 : 1);
            par(53, 6, dia(12), 400 + 12.34 * m, 1);
            par(54, 6, dia(26), 6000 + 10 * m);
            par(57, 5, dia(15), 150 + 3.3 * m, 2);
            par(5, 6, dia(3), 500);
        }
    }
    qint64 lancamentos(int conta)
    {
        // Counted from the table, not taken as twelve, because the dialogs quote the number and
        // the sample's own entries count as well.
        return scalar("select count(*) from ACBM19LC where PACODIGO = 1 and PCCODIGO = :c", {{"c", conta}}).asInt();
    }

    // ---- the change, in the chart window

    ledger::TfmCtbPlanoContas& janela()
    {
        ::CriarDataCtb();
        // The data module must exist first, since contas() reads its dataset. FormActivate is
        // called directly, so the window's preparation does not depend on the platform giving it
        // focus.
        auto* f = static_cast<ledger::TfmCtbPlanoContas*>(ledger::InstanciaCtbPlanoContas());
        f->FormActivate();
        return *f;
    }
    // The window and the test work on this one dataset, so a field set through it is what bbSalvar
    // saves.
    db::Query& contas() { return data().quCtbContas; }
    // Loads `conta`, types the fields and saves, the dialogs expected before.
    void salvar(int conta, const std::map<QString, QString>& campos)
    {
        ledger::TfmCtbPlanoContas& f = janela();
        f.CarregaConta(conta);
        contas().edit();
        for (const auto& [campo, valor] : campos)
            contas().fieldByName(campo).setAsString(valor);
        f.bbSalvar->click();
        driver.verify();
        // A refused save can leave the dataset in edit mode. Cancelling drops the typed values, so
        // the window can be closed without a pending change.
        if (contas().state() != db::DataSetState::Browse)
            contas().cancel();
    }
    void mudar()
    {
        // Each branch queues the dialogs it expects before it clicks, then reads the stored row
        // back to prove whether the change was accepted. The refused cases matter too: the
        // statements that follow must then agree with the chart as it was.
        const QString mudanca = GetParam().mudanca;
        const bool bloqueado = GetParam().bloqueado;
        const QString periodo = "Período bloqueado para alterações: 01/01/2024 a 31/03/2024. ";
        if (mudanca == u"TipoSintetico") {
            // Refused in both periods for the same reason, that the account holds entries, so the
            // expected text does not depend on bloqueado and the type stays A.
            driver.expectWarning(QString("A conta 52 - Aluguéis possui %1 lançamentos e não pode ser sintética: os "
                                         "saldos e os relatórios somam apenas as contas analíticas.")
                                     .arg(lancamentos(52)));
            salvar(52, {{"PCTIPO", "S"}, {"PCNIVEL", "4"}});
            EXPECT_EQ(scalar("select PCTIPO from ACBC15PC where PACODIGO = 1 and PCCODIGO = 52").asString(), "A");
        } else if (mudanca == u"OrdemEntreRamos") {
            // With the year open the warning only informs, and 114 is stored: the account leaves
            // the total of 11 but still adds to 2. With the quarter locked the same edit is
            // refused and 11301001 stays.
            driver.expectWarning(bloqueado ? periodo + "A alteração da conta 12 - Mercadorias para Revenda mudaria os "
                                                       "valores desse período nos relatórios (conta 12). Nada foi "
                                                       "gravado."
                                           : "A conta 12 - Mercadorias para Revenda (classificação 114) soma no total "
                                             "de 2 - ATIVO CIRCULANTE, cuja classificação a sua estende, e não no de "
                                             "11 - MERCADORIAS, que a precede no plano.");
            salvar(12, {{"PCORDENACAO", "114"}, {"PCNIVEL", "3"}});
            EXPECT_EQ(scalar("select trim(PCORDENACAO) from ACBC15PC where PACODIGO = 1 and PCCODIGO = 12").asString(),
                      bloqueado ? "11301001" : "114");
        } else if (mudanca == u"GrupoAnalitico") {
            // With the year open no dialog is expected at all, so driver.verify() in salvar() sees
            // an empty queue. Once analytic, 51 sums only its own entries, while 52, 53 and 54 go
            // on adding to the synthetic accounts above it.
            if (bloqueado)
                driver.expectWarning(periodo + "A alteração da conta 51 - DESPESAS GERAIS mudaria os valores desse "
                                               "período nos relatórios (contas 52, 53 e 54). Nada foi gravado.");
            salvar(51, {{"PCTIPO", "A"}});
            EXPECT_EQ(scalar("select PCTIPO from ACBC15PC where PACODIGO = 1 and PCCODIGO = 51").asString(),
                      bloqueado ? "S" : "A");
        } else {
            // The confirmation comes first in both cases. Then a locked period stops the deletion,
            // while an open one asks again with the number of entries, which is counted here
            // before the click.
            ledger::TfmCtbPlanoContas& f = janela();
            f.CarregaConta(53);
            driver.expectQuestion("Deseja excluir o registro corrente ?", "Sim");
            if (bloqueado)
                driver.expectWarning(periodo + "A exclusão da conta 53 - Energia Elétrica mudaria os valores desse "
                                               "período nos relatórios (conta 53). Nada foi excluído.");
            else
                driver.expectQuestion(
                    QString("A conta possui %1 lançamentos. Tem certeza de que deseja excluí-la?").arg(lancamentos(53)),
                    "Sim");
            f.bbExcluir->click();
            driver.verify();
            EXPECT_EQ(scalar("select count(*) from ACBC15PC where PACODIGO = 1 and PCCODIGO = 53").asInt(),
                      bloqueado ? 1 : 0);
        }
        ledger::fmCtbPlanoContas->Close();
    }

    // ---- the figures, by the entries and the classification

    // Each account of the chart by the entries of company 1: an analytic account
    // its own, a synthetic one those of every analytic account whose
    // classification extends its own. Its balance before `de`, debits and credits
    // from `de` to `ate`, balance at the end.
    const std::map<qint64, Valores>& esperados(const QDate& de, const QDate& ate)
    {
        // Results are kept by period alone, so they hold only while chart and entries stand still.
        // The first call must come after mudar(), and none may follow the transfer, which posts
        // new rows in December.
        const auto chave = std::pair{de, ate};
        if (const auto i = cache.find(chave); i != cache.end())
            return i->second;
        // s is the account being reported and a each analytic account that feeds it. A synthetic
        // 113 takes in 11301001 but not 114, and the inequality keeps out an account with the very
        // same classification. The inner joins leave out accounts without entries up to :ate, as
        // well as entries whose account is no longer in the chart.
        db::Statement s(dm->Database1,
                        "select s.PCCODIGO, "
                        "sum(case when lc.LCDATALANCAMENTO < :de then coalesce(lc.LCVALORDEBITO, 0) - "
                        "coalesce(lc.LCVALORCREDITO, 0) else 0 end), "
                        "sum(case when lc.LCDATALANCAMENTO >= :de then coalesce(lc.LCVALORDEBITO, 0) else 0 end), "
                        "sum(case when lc.LCDATALANCAMENTO >= :de then coalesce(lc.LCVALORCREDITO, 0) else 0 end) "
                        "from ACBC15PC s join ACBC15PC a on a.PACODIGO = s.PACODIGO and a.PCTIPO = 'A' "
                        "and (a.PCCODIGO = s.PCCODIGO or (s.PCTIPO = 'S' "
                        "and a.PCORDENACAO starting with trim(s.PCORDENACAO) "
                        "and trim(a.PCORDENACAO) <> trim(s.PCORDENACAO))) "
                        "join ACBM19LC lc on lc.PACODIGO = a.PACODIGO and lc.PCCODIGO = a.PCCODIGO "
                        "and lc.LCDATALANCAMENTO <= :ate "
                        "where s.PACODIGO = 1 group by s.PCCODIGO");
        s.setParams({{"de", de}, {"ate", ate}});
        s.execute();
        std::map<qint64, Valores> r;
        while (s.fetch()) {
            Valores v{s.value(1).asCurrency(), s.value(2).asCurrency(), s.value(3).asCurrency(), {}};
            // By the year's entries alone, account 12 in January has debits of 12,077.70 and
            // credits of 9,061.10, so it closes at 3,016.60.
            v.atual = v.anterior + v.debito - v.credito;
            r[s.value(0).asInt()] = v;
        }
        // Returning a reference is sound because a std::map does not move its elements when later
        // periods are added.
        return cache[chave] = r;
    }
    Valores esperado(qint64 conta, const QDate& de, const QDate& ate)
    {
        const auto& m = esperados(de, ate);
        const auto i = m.find(conta);
        // An account missing from the map had no entries up to the end of the period, and its row
        // in a statement must therefore show zeros.
        return i == m.end() ? Valores{} : i->second;
    }

    // Every account row of company 1 the dataset holds against the entries: a
    // block's period from its MES, or one period for all.
    void conferir(db::ClientDataSet& d, const std::function<std::pair<QDate, QDate>(int mes)>& periodo,
                  const QString& onde, bool movimentoDoMes = false)
    {
        int linhas = 0;
        for (d.first(); !d.eof(); d.next()) {
            // Rows without an account code have nothing to be compared with, and the expected sums
            // cover company 1 only.
            if (d.fieldByName("PCCODIGO").isNull() || d.fieldByName("PACODIGO").asInteger() != 1)
                continue;
            // A dataset without MES is taken as December. That makes no difference to the callers
            // that pass one period for all rows.
            const int mes = d.findField("MES") ? int(d.fieldByName("MES").asInteger()) : 12;
            const auto [de, ate] = periodo(mes);
            const qint64 codigo = d.fieldByName("PCCODIGO").asInteger();
            const Valores e = esperado(codigo, de, ate);
            const std::string lugar = QString("%1 %2 conta %3").arg(onde).arg(mes).arg(codigo).toStdString();
            // Here SLD_ATUAL holds only the movement of the period, not a running balance, so it
            // is held to debits minus credits and no opening balance is checked.
            if (movimentoDoMes) {
                EXPECT_EQ(T(d.fieldByName("SLD_ATUAL").asCurrency()), T(e.debito - e.credito)) << lugar;
            } else {
                EXPECT_EQ(T(d.fieldByName("SLD_ANTERIOR").asCurrency()), T(e.anterior)) << lugar;
                // Some statements lack the movement columns or leave them null. Their rows are
                // still checked by the opening and closing balances.
                if (d.findField("MVTO_DEBITO") && !d.fieldByName("MVTO_DEBITO").isNull()) {
                    EXPECT_EQ(T(d.fieldByName("MVTO_DEBITO").asCurrency()), T(e.debito)) << lugar;
                    EXPECT_EQ(T(d.fieldByName("MVTO_CREDITO").asCurrency()), T(e.credito)) << lugar;
                }
                EXPECT_EQ(T(d.fieldByName("SLD_ATUAL").asCurrency()), T(e.atual)) << lugar;
            }
            ++linhas;
        }
        // Without this an empty dataset would pass, since the loop would have compared nothing.
        EXPECT_GT(linhas, 0) << onde.toStdString();
    }

    void conferirDemonstracoes()
    {
        // The generators refill the datasets of this one object. cdsBalancete serves three
        // statements and cdsDRE two, so each must be checked before the next generator runs.
        DadosRelatorio dados;
        OpcoesBalancete opcoes;
        // The last day is the first plus the month's length less one: February 2024 has 29 days,
        // so 1 February plus 28 gives the 29th.
        const auto mensal = [](int mes) {
            const QDate de(2024, mes, 1);
            return std::pair{de, de.addDays(de.daysInMonth() - 1)};
        };
        // Ignores the month, so every row is held to the whole year.
        const auto ano = [](int) { return std::pair{QDate(2024, 1, 1), QDate(2024, 12, 31)}; };
        for (const char* tipo : {"Balancete", "Balanço", "DRE Gerencial"}) {
            GerarBalancete(dados, opcoes, 1, 1, 12, {}, "2024", tipo, 0, 0, 0, {}, {}, "Reduzido",
                           "Todos Lançamentos", "Todas as Contas", false);
            if (QString(tipo) == u"DRE Gerencial")
                conferir(dados.cdsDRE, mensal, tipo, true);
            else
                conferir(dados.cdsBalancete, mensal, tipo);
        }
        GerarBalanceteAcumulativo(dados, opcoes, 1, 1, 12, {}, "2024", {}, {}, "Reduzido", "Todos Lançamentos",
                                  "Todas as Contas", 0, 0, 0, "Balancete Acumulativo");
        conferir(dados.cdsBalancete, ano, "Acumulativo");

        // The comparatives: December of 2024 beside December of 2023.
        OpcoesComparativos comparativos;
        comparativos.rxspExercicio = 2024;
        GerarBalancoComparativo(dados, comparativos, 1, 12, 1, {}, "2024", "Balanço Comparativo", 0, 0, 0, {}, {},
                                "Reduzido", "Todos Lançamentos", "Todas as Contas");
        // The opening figure is the balance before 1 January 2024, which is that of December 2023,
        // so the whole-year period checks both columns of the comparison.
        conferir(dados.cdsBalanco, ano, "Balanço Comparativo");
        GerarDREComparativo(dados, comparativos, 1, 12, 1, {}, "2024", "DRE Comparativo", 0, 0, 0, {}, {},
                            "Reduzido", "Todos Lançamentos", "Todas as Contas", false);
        conferir(dados.cdsDRE, ano, "DRE Comparativo");

        // The ledger of the year: each analytic account of the chart with entries,
        // from its opening to its closing balance.
        GerarRazao(dados, OpcoesListagens(), 1, 0, 0, 0, 0, 0, 0, 0, {}, {}, {}, "Reduzido", "C", QDate(2024, 1, 1),
                   QDate(2024, 12, 31));
        // Each row of an account overwrites the one before, so what remains is the balance on its
        // last row. This relies on the ledger listing an account's entries in order.
        std::map<qint64, Currency> razao;
        for (dados.cdsRazao.first(); !dados.cdsRazao.eof(); dados.cdsRazao.next())
            razao[dados.cdsRazao.fieldByName("PCCODIGO").asInteger()] =
                dados.cdsRazao.fieldByName("SLD_ATUAL").asCurrency();
        std::map<qint64, Currency> comLancamentos;
        db::Statement a(dm->Database1, "select distinct pc.PCCODIGO from ACBC15PC pc join ACBM19LC lc "
                                       "on lc.PACODIGO = pc.PACODIGO and lc.PCCODIGO = pc.PCCODIGO "
                                       "where pc.PACODIGO = 1 and pc.PCTIPO = 'A' "
                                       "and lc.LCDATALANCAMENTO between '2024-01-01' and '2024-12-31'");
        a.execute();
        while (a.fetch())
            comLancamentos[a.value(0).asInt()] = esperado(a.value(0).asInt(), QDate(2024, 1, 1), QDate(2024, 12, 31)).atual;
        // Comparing whole maps also catches an account missing from the ledger or one that should
        // not be there.
        EXPECT_EQ(razao, comLancamentos) << "Razão";
    }

    // The legacy window's accounts file for December: each analytic account's
    // debits, credits, opening and closing balance, at their widths.
    void conferirArquivoLegado()
    {
        InstanciaCtbRelatorios();
        fmCtbRelatorios->Show();
        fmCtbRelatorios->activateWindow();
        // The fields are filled only once the caption shows that the window has finished naming
        // its company.
        test::waitFor([] { return fmCtbRelatorios->caption().contains("da Empresa"); });
        fmCtbRelatorios->mdDataLInicio->setDate(QDate(2024, 12, 1));
        fmCtbRelatorios->mdDataLFinal->setDate(QDate(2024, 12, 31));
        fmCtbRelatorios->cbRelatorio->setItemIndex(3);
        fmCtbRelatorios->Pesquisar();
        // The warning does not end the check: the accounts file is read after it.
        driver.expectWarning("Programa de relatórios não configurado.");
        fmCtbRelatorios->bbVisualiza->click();
        driver.verify();
        std::map<qint64, QString> arquivo;
        for (const QString& l : test::linhasCrLf(test::lerArquivo(QDir(dm->sCaminhoSistema).filePath("acbc15.txt")))) {
            // Lines whose first 21 characters are not a number, such as headings, are skipped.
            bool numero = false;
            const qint64 codigo = l.left(21).trimmed().toLongLong(&numero);
            // The widths add up to position 126, which holds the account type. The four amounts
            // start at 129, each 21 wide, hence the 84 characters kept.
            if (numero && l.mid(21 + 60 + 1 + 20 + 2 + 1 + 20 + 1, 1) == u"A")
                arquivo[codigo] = l.mid(129, 84);
        }
        std::map<qint64, QString> esperado;
        db::Statement a(dm->Database1, "select PCCODIGO from ACBC15PC where PACODIGO = 1 and PCTIPO = 'A'");
        a.execute();
        const auto numero = [](Currency v) { return ptbr::formatNumber(v, "0.0000").rightJustified(21); };
        while (a.fetch()) {
            // The local map hides the method of the same name, hence this->. The order of the four
            // amounts is the file's: debits, credits, opening, closing. Accounts without entries
            // are expected too, with zeros.
            const Valores e = this->esperado(a.value(0).asInt(), QDate(2024, 12, 1), QDate(2024, 12, 31));
            esperado[a.value(0).asInt()] = numero(e.debito) + numero(e.credito) + numero(e.anterior) + numero(e.atual);
        }
        EXPECT_EQ(arquivo, esperado) << "acbc15.txt";
    }

    // December closed by the transfer: every analytic result account of the
    // chart at zero by the entries.
    void conferirTransferencia()
    {
        ShowJanelaCtb("fmCtbRotinaMensal");
        monthly_routines::TfmCtbRotinaMensal& f = test::Aberta(monthly_routines::fmCtbRotinaMensal);
        f.pcRotinas->setActivePage(f.tsTransf);
        f.mdTraDataInicio->setStoredText("12/24");
        f.cbTraDRE->setItemIndex(0);
        f.edTraLote->setText("900");
        f.edHistorico->setText({});
        // The window reports success through a warning dialog, so this text is the sign that the
        // transfer ran to its end.
        driver.expectWarning("Operação efetuada com sucesso!");
        f.bbExecutar->click();
        driver.verify();
        // Result accounts are taken as those whose classification starts with neither 1 nor 2. The
        // sum has no starting date, so the transfer must clear the whole balance, not just
        // December's movement.
        db::Statement s(dm->Database1,
                        "select pc.PCCODIGO, sum(coalesce(lc.LCVALORDEBITO, 0) - coalesce(lc.LCVALORCREDITO, 0)) "
                        "from ACBM19LC lc join ACBC15PC pc on pc.PACODIGO = lc.PACODIGO and pc.PCCODIGO = lc.PCCODIGO "
                        "where lc.PACODIGO = 1 and lc.LCDATALANCAMENTO <= '2024-12-31' and pc.PCTIPO = 'A' "
                        "and pc.PCORDENACAO not starting with '1' and pc.PCORDENACAO not starting with '2' "
                        "group by pc.PCCODIGO having sum(coalesce(lc.LCVALORDEBITO, 0) - "
                        "coalesce(lc.LCVALORCREDITO, 0)) <> 0");
        s.execute();
        QStringList abertas;
        // Each open account is listed with its balance, so a failure names what the transfer left
        // behind.
        while (s.fetch())
            abertas << s.value(0).asString() + ": " + s.value(1).asString();
        EXPECT_EQ(abertas, QStringList{});
    }

    // GoogleTest builds a new fixture object for each case, so sums taken under one chart are
    // never reused under another.
    std::map<std::pair<QDate, QDate>, std::map<qint64, Valores>> cache;
};

}  // namespace

TEST_P(PlanoAlteradoTest, EveryStatementAndTheTransferFollowTheEntriesUnderTheClassification)
{
    // The order matters: the transfer comes last because its rows would change December's figures,
    // on which the statements and the accounts file are checked.
    mudar();
    conferirDemonstracoes();
    conferirArquivoLegado();
    conferirTransferencia();
}

// Four changes, each with the year open and with the quarter locked. ContaExcluida is the name
// that reaches the last branch of mudar().
INSTANTIATE_TEST_SUITE_P(Mudancas, PlanoAlteradoTest,
                         ::testing::Values(Caso{"TipoSintetico", false}, Caso{"TipoSintetico", true},
                                           Caso{"OrdemEntreRamos", false}, Caso{"OrdemEntreRamos", true},
                                           Caso{"GrupoAnalitico", false}, Caso{"GrupoAnalitico", true},
                                           Caso{"ContaExcluida", false}, Caso{"ContaExcluida", true}),
                         nomeDoCaso);
