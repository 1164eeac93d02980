// Every statement that reads the stored balances shows what the entries hold,
// whatever changed since the balances were rebuilt and whichever rebuilds ran
// in which order: each setting below is followed by the trial balance, the
// balance sheet, the income statement, the ledger's openings and the accumulated
// trial balance of two years, every account and month checked against sums of
// the entries taken here.
#include "BalanceteFixture.h"
#include "uCTBRelatoriosNovosAcumulado.h"
#include "uCTBRelatoriosNovosListagens.h"

#include <QElapsedTimer>
#include <functional>
#include <map>

namespace {

struct Valores {
    Currency anterior, debito, credito, atual;
};

class SaldosEmDiaTest : public BalanceteFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // "Atualizar Saldos" up to December of `ano`, "Sim" to the question.
    void atualizar(int ano, const char* moeda = "00")
    {
        OpcoesSaldos o;
        o.ckAtualizaSaldos = true;
        driver.expectQuestion("Deseja Realmente Atualizar os Saldos das Contas?", "Sim");
        CtbVerificarSaldosPeriodo(o, 12, QString::number(ano), moeda);
        driver.verify();
    }
    void ambosOsAnos()
    {
        atualizar(2023);
        atualizar(2024);
    }
    // BANCO (4) keeps euros; one rate for every day of the two years.
    void bancoEmEuros()
    {
        dm->Database1.execute("update ACBC15PC set MOMOEDA = '02' where PCCODIGO = 4");
        dm->Database1.execute("delete from AUGC05CM where MOEDA = '02'");
        dm->Database1.execute("insert into AUGC05CM (MOEDA, CMDATA, CMVALOR) values ('02', '2023-01-01', 5)");
    }

    // Each analytic account of company 1 by the entries: its balance before `de`,
    // its debits and credits from `de` to `ate`, its balance at the end.
    std::map<qint64, Valores> pelosLancamentos(const QDate& de, const QDate& ate)
    {
        db::Statement s(dm->Database1,
                        "select PCCODIGO, "
                        "sum(case when LCDATALANCAMENTO < :de then coalesce(LCVALORDEBITO, 0) - "
                        "coalesce(LCVALORCREDITO, 0) else 0 end), "
                        "sum(case when LCDATALANCAMENTO >= :de then coalesce(LCVALORDEBITO, 0) else 0 end), "
                        "sum(case when LCDATALANCAMENTO >= :de then coalesce(LCVALORCREDITO, 0) else 0 end) "
                        "from ACBM19LC where PACODIGO = 1 and LCDATALANCAMENTO <= :ate group by PCCODIGO");
        s.setParams({{"de", de}, {"ate", ate}});
        s.execute();
        std::map<qint64, Valores> r;
        while (s.fetch()) {
            Valores v{s.value(1).asCurrency(), s.value(2).asCurrency(), s.value(3).asCurrency(), {}};
            v.atual = v.anterior + v.debito - v.credito;
            r[s.value(0).asInt()] = v;
        }
        return r;
    }
    // The same for any account of the chart: a synthetic one sums the analytic
    // accounts under its classification.
    static Valores daConta(const std::map<qint64, Valores>& analiticas, qint64 codigo)
    {
        const Conta* conta = nullptr;
        for (const Conta& c : Plano)
            if (c.codigo == codigo)
                conta = &c;
        Valores v;
        if (!conta)
            return v;
        for (const Conta& c : Plano) {
            if (QString(c.tipo) != "A" || !QString(c.ordenacao).startsWith(conta->ordenacao))
                continue;
            const auto a = analiticas.find(c.codigo);
            if (a == analiticas.end())
                continue;
            v.anterior += a->second.anterior;
            v.debito += a->second.debito;
            v.credito += a->second.credito;
            v.atual += a->second.atual;
        }
        return v;
    }

    // Every row of company 1 in `d` (`mes` of `ano`, or its MES field) against the entries.
    void conferirLinhas(ClientDataSet& d, int ano, const std::function<std::pair<QDate, QDate>(int mes)>& periodo,
                        const QString& onde, bool movimentoDoMes = false)
    {
        int linhas = 0;
        std::map<int, std::map<qint64, Valores>> esperados;
        for (d.first(); !d.eof(); d.next()) {
            if (d.fieldByName("PCCODIGO").isNull() || d.fieldByName("PACODIGO").asInteger() != 1)
                continue;
            const int mes = int(d.fieldByName("MES").asInteger());
            if (!esperados.count(mes)) {
                const auto [de, ate] = periodo(mes);
                esperados[mes] = pelosLancamentos(de, ate);
            }
            const qint64 codigo = d.fieldByName("PCCODIGO").asInteger();
            const Valores e = daConta(esperados[mes], codigo);
            const std::string lugar = QString("%1 %2/%3 conta %4").arg(onde).arg(mes).arg(ano).arg(codigo).toStdString();
            if (movimentoDoMes) {
                EXPECT_EQ(T(d.fieldByName("SLD_ATUAL").asCurrency()), T(e.debito - e.credito)) << lugar;
            } else {
                EXPECT_EQ(T(d.fieldByName("SLD_ANTERIOR").asCurrency()), T(e.anterior)) << lugar;
                EXPECT_EQ(T(d.fieldByName("MVTO_DEBITO").asCurrency()), T(e.debito)) << lugar;
                EXPECT_EQ(T(d.fieldByName("MVTO_CREDITO").asCurrency()), T(e.credito)) << lugar;
                EXPECT_EQ(T(d.fieldByName("SLD_ATUAL").asCurrency()), T(e.atual)) << lugar;
            }
            ++linhas;
        }
        EXPECT_GT(linhas, 0) << onde.toStdString() << " " << ano;
    }

    // Each statement of 2023 and 2024, every month and account.
    void conferirDemonstracoes()
    {
        const auto mensal = [](int ano) {
            return [ano](int mes) {
                const QDate de(ano, mes, 1);
                return std::pair{de, de.addDays(de.daysInMonth() - 1)};
            };
        };
        for (int ano : {2023, 2024}) {
            for (const char* tipo : {"Balancete", "Balanço"}) {
                gerar(tipo, 1, 12, QString::number(ano));
                conferirLinhas(dados.cdsBalancete, ano, mensal(ano), tipo);
            }
            GerarBalanceteAcumulativo(dados, opcoes, 1, 1, 12, {}, QString::number(ano), {}, {}, "Reduzido",
                                      "Todos Lançamentos", "Todas as Contas", 0, 0, 0, "Balancete Acumulativo");
            conferirLinhas(dados.cdsBalancete, ano,
                           [ano](int) { return std::pair{QDate(ano, 1, 1), QDate(ano, 12, 31)}; }, "Acumulativo");
        }
        // The income statement of the months without closing entries.
        gerar("DRE Gerencial", 1, 12, "2024");
        conferirLinhas(dados.cdsDRE, 2024, mensal(2024), "DRE Gerencial", true);

        // The ledger opens each account with its balance on the day before.
        for (const QDate& inicio : {QDate(2023, 12, 1), QDate(2024, 1, 1), QDate(2024, 2, 16), QDate(2024, 3, 1)}) {
            GerarRazao(dados, OpcoesListagens(), 1, 0, 0, 0, 0, 0, 0, 0, {}, {}, {}, "Reduzido", {}, inicio,
                       inicio.addMonths(1));
            const auto esperado = pelosLancamentos(inicio, inicio);
            QSet<qint64> vistas;
            ClientDataSet& d = dados.cdsRazao;
            for (d.first(); !d.eof(); d.next()) {
                const qint64 codigo = d.fieldByName("PCCODIGO").asInteger();
                if (vistas.contains(codigo))
                    continue;
                vistas.insert(codigo);
                const auto e = esperado.find(codigo);
                EXPECT_EQ(T(d.fieldByName("SLD_ANTERIOR").asCurrency()),
                          T(e == esperado.end() ? Currency() : e->second.anterior))
                    << "Razão de " << inicio.toString("dd/MM/yyyy").toStdString() << " conta " << codigo;
            }
            EXPECT_FALSE(vistas.isEmpty()) << inicio.toString("dd/MM/yyyy").toStdString();
        }
    }
    // What happens between the rebuilds and the statements.
    void ajustar(const std::string& nome)
    {
        const std::map<std::string, std::function<void()>> ajustes = {
            // As accountants do in February: a closing adjustment of last year, and
            // this year rebuilt again.
            {"LancadoNoAnoAnterior",
             [this] {
                 ambosOsAnos();
                 partida(1, 3, 7, QDate(2023, 12, 15), "1000");
                 atualizar(2024);
             }},
            {"AlteradoNoAnoAnterior",
             [this] {
                 ambosOsAnos();
                 dm->Database1.execute("update ACBM19LC set LCVALORDEBITO = 950 where LCDATALANCAMENTO = "
                                       "'2023-12-31' and LCVALORDEBITO = 800 and PACODIGO = 1");
                 dm->Database1.execute("update ACBM19LC set LCVALORCREDITO = 950 where LCDATALANCAMENTO = "
                                       "'2023-12-31' and LCVALORCREDITO = 800 and PACODIGO = 1");
                 atualizar(2024);
             }},
            {"ExcluidoNoAnoAnterior",
             [this] {
                 ambosOsAnos();
                 dm->Database1.execute("delete from ACBM19LC where LCDATALANCAMENTO = '2023-12-31' and PACODIGO = 1");
             }},
            {"LancadoSemReconstruir",
             [this] {
                 ambosOsAnos();
                 partida(1, 4, 11, QDate(2024, 2, 20), "75.5");
             }},
            // An account in another currency, the rebuilds in either order, then
            // February, when it moves, alone.
            {"OutraMoedaDepoisDaPropria",
             [this] {
                 bancoEmEuros();
                 ambosOsAnos();
                 atualizar(2024, "02");
                 AtualizaSaldoContas(OpcoesSaldos(), "00", QDate(2024, 2, 1), QDate(2024, 2, 29), QDate(2024, 2, 1));
             }},
            {"PropriaDepoisDaOutraMoeda",
             [this] {
                 bancoEmEuros();
                 atualizar(2024, "02");
                 ambosOsAnos();
                 AtualizaSaldoContas(OpcoesSaldos(), "02", QDate(2024, 2, 1), QDate(2024, 2, 29), QDate(2024, 2, 1));
             }},
        };
        ajustes.at(nome)();
    }
};

}  // namespace

TEST_P(SaldosEmDiaTest, EveryStatementShowsWhatTheEntriesHold)
{
    ajustar(GetParam());
    conferirDemonstracoes();
}

INSTANTIATE_TEST_SUITE_P(Ajustes, SaldosEmDiaTest,
                         ::testing::Values("LancadoNoAnoAnterior", "AlteradoNoAnoAnterior", "ExcluidoNoAnoAnterior",
                                           "LancadoSemReconstruir", "OutraMoedaDepoisDaPropria",
                                           "PropriaDepoisDaOutraMoeda"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

namespace {

class DoisUsuariosTest : public BalanceteFixture {
protected:
    // CAIXA's (3) debits of February 2024 in the trial balance.
    Currency debitosCaixaFevereiro()
    {
        gerar("Balancete", 2, 1);
        ClientDataSet& d = dados.cdsBalancete;
        for (d.first(); !d.eof(); d.next())
            if (d.fieldByName("PCCODIGO").asInteger() == 3 && d.fieldByName("PACODIGO").asInteger() == 1)
                return d.fieldByName("MVTO_DEBITO").asCurrency();
        return Currency(-1);
    }
};

}  // namespace

// Two clerks post in the same month at once: neither waits on the other's mark,
// and an entry committed after a statement was read reaches the next one.
TEST_F(DoisUsuariosTest, PostingAtOnceNeitherWaitsAndEachEntryReachesTheStatements)
{
    const Currency antes = debitosCaixaFevereiro();
    db::ConnectionParams semEspera = params;
    semEspera.lockTimeoutSeconds = 1;
    db::Connection outra(semEspera);
    outra.open();
    outra.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO, "
                  "PACODIGO) values (90001, 3, 40, 0, '2024-02-12', 1)");

    QElapsedTimer relogio;
    relogio.start();
    partida(1, 3, 11, QDate(2024, 2, 13), "25");
    dm->IBTransaction1().commitRetaining();
    EXPECT_LT(relogio.elapsed(), 900) << "the second clerk waited on the first";
    EXPECT_EQ(T(debitosCaixaFevereiro()), T(antes + R("25")));

    outra.shared().commitRetaining();
    EXPECT_EQ(T(debitosCaixaFevereiro()), T(antes + R("65")));
}
