// Ledger years drawn from seeds (tests/support/AnoContabilSorteado.h), every
// statement held to the entries and the chart's classification by the test's
// own SQL: the trial balance and the balance sheet of every month at every
// level, the income statement, the accumulated trial balance, the comparatives,
// the ledger, the journal and the cost-centre movement; a locked month's
// figures through the chart's changes; the year end's transfer leaving the
// result accounts at zero. The seeds come from CTB_SEMENTES, else the fixed
// set below (.ci/run); scripts/sorteio runs any number of them by hand.
#include "AnoContabilSorteado.h"
#include "FrameFixture.h"
#include "Invariantes.h"
#include "Sorteio.h"

#include "uCTBRelatoriosNovosAcumulado.h"
#include "uCTBRelatoriosNovosBalancete.h"
#include "uCTBRelatoriosNovosComparativos.h"
#include "uCTBRelatoriosNovosListagens.h"
#include "uSaldosEmDia.h"

#include <map>

using namespace ctb;
using namespace ctb::test;
using namespace ctb::reports;

namespace {

// The invariants a drawn year breaks through faults open issues hold, each
// named by what in the year meets the fault: each goes when its issue lands.
std::vector<Conhecida> Conhecidas(const AnoContabilSorteado&) { return {}; }

constexpr int Ano = AnoContabilSorteado::Ano;

// Four figures of a row: the opening, the debits, the credits and the closing.
using Figuras = std::map<QString, QStringList>;

QString texto(Currency c) { return QString::fromStdString(c.trunc2().toString()); }

}  // namespace

class AnosSorteadosTest : public FrameTest, public ::testing::WithParamInterface<std::uint64_t> {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        data();
    }

    // ---- What the entries hold, by the test's own SQL

    // Each account of the chart (by code) with its classification and type.
    struct Conta {
        qint64 codigo;
        QString ordenacao, tipo;
    };
    std::vector<Conta> plano()
    {
        db::Statement s(dm->Database1, "select PCCODIGO, trim(PCORDENACAO), PCTIPO from ACBC15PC where PACODIGO = 1");
        s.execute();
        std::vector<Conta> out;
        while (s.fetch())
            out.push_back({s.value(0).asInt(), s.value(1).asString(), s.value(2).asString().trimmed()});
        return out;
    }
    // Each analytic account's opening before `de`, debits and credits from `de`
    // to `ate` and closing, by the entries (`onde` narrows them).
    struct Valores {
        Currency anterior, debito, credito, atual;
    };
    std::map<qint64, Valores> pelosLancamentos(const QDate& de, const QDate& ate, const QString& onde = "1 = 1")
    {
        db::Statement s(dm->Database1,
                        "select PCCODIGO, "
                        "sum(case when LCDATALANCAMENTO < :de then coalesce(LCVALORDEBITO, 0) - "
                        "coalesce(LCVALORCREDITO, 0) else 0 end), "
                        "sum(case when LCDATALANCAMENTO >= :de then coalesce(LCVALORDEBITO, 0) else 0 end), "
                        "sum(case when LCDATALANCAMENTO >= :de then coalesce(LCVALORCREDITO, 0) else 0 end) "
                        "from ACBM19LC where PACODIGO = 1 and LCDATALANCAMENTO < :ate and " + onde + " group by PCCODIGO");
        s.setParams({{"de", de}, {"ate", ate.addDays(1)}});
        s.execute();
        std::map<qint64, Valores> r;
        while (s.fetch()) {
            Valores v{s.value(1).asCurrency(), s.value(2).asCurrency(), s.value(3).asCurrency(), {}};
            v.atual = v.anterior + v.debito - v.credito;
            r[s.value(0).asInt()] = v;
        }
        return r;
    }
    // Any account of the chart: a synthetic one sums the analytic accounts whose
    // classification extends its own.
    static Valores daConta(const std::vector<Conta>& contas, const std::map<qint64, Valores>& analiticas, qint64 codigo)
    {
        const auto conta = std::find_if(contas.begin(), contas.end(), [&](const Conta& c) { return c.codigo == codigo; });
        Valores v;
        if (conta == contas.end())
            return v;
        for (const Conta& c : contas) {
            if (c.tipo != "A" || (c.codigo != codigo && (conta->tipo == "A" || !c.ordenacao.startsWith(conta->ordenacao))))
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

    // ---- What the statements show

    // Company 1's rows of `d` by month (MES) and account: the four figures.
    static std::map<int, Figuras> linhas(db::ClientDataSet& d, bool soMovimento = false)
    {
        std::map<int, Figuras> out;
        for (d.first(); !d.eof(); d.next()) {
            if (d.fieldByName("PCCODIGO").isNull() || d.fieldByName("PACODIGO").asInteger() != 1)
                continue;
            QStringList v;
            if (soMovimento)
                v << texto(d.fieldByName("SLD_ATUAL").asCurrency());
            else
                for (const char* f : {"SLD_ANTERIOR", "MVTO_DEBITO", "MVTO_CREDITO", "SLD_ATUAL"})
                    v << texto(d.fieldByName(f).asCurrency());
            out[int(d.fieldByName("MES").asInteger())][d.fieldByName("PCCODIGO").asString()] = v;
        }
        return out;
    }
    // The same rows as the entries give them: each account the statement lists.
    Figuras esperadas(const Figuras& mostradas, const QDate& de, const QDate& ate, bool soMovimento = false)
    {
        const std::vector<Conta> contas = plano();
        const auto analiticas = pelosLancamentos(de, ate);
        Figuras out;
        for (const auto& [codigo, _] : mostradas) {
            const Valores v = daConta(contas, analiticas, codigo.toLongLong());
            out[codigo] = soMovimento ? QStringList{texto(v.debito - v.credito)}
                                      : QStringList{texto(v.anterior), texto(v.debito), texto(v.credito), texto(v.atual)};
        }
        return out;
    }

    // The trial balance and the balance sheet of every month, every row.
    void balancetes(Invariantes& inv)
    {
        for (const char* tipo : {"Balancete", "Balanço"}) {
            GerarBalancete(dados, opcoes, 1, 1, 12, {}, QString::number(Ano), tipo, 0, 0, 0, {}, {}, "Reduzido",
                           "Todos Lançamentos", "Todas as Contas", false);
            const auto porMes = linhas(dados.cdsBalancete);
            for (int mes = 1; mes <= 12; ++mes) {
                const QDate de(Ano, mes, 1);
                const auto m = porMes.find(mes);
                const Figuras mostradas = m == porMes.end() ? Figuras() : m->second;
                inv.conferir(QStringLiteral("%1 de %2/%3").arg(tipo).arg(mes, 2, 10, QChar('0')).arg(Ano), mostradas,
                             esperadas(mostradas, de, de.addMonths(1).addDays(-1)));
                if (mostradas.empty())
                    inv.quebrar(QStringLiteral("%1 de %2/%3 sem linhas").arg(tipo).arg(mes).arg(Ano), "");
            }
        }
    }
    Figuras balanceteDoMes(int mes)
    {
        GerarBalancete(dados, opcoes, 1, mes, 1, {}, QString::number(Ano), "Balancete", 0, 0, 0, {}, {}, "Reduzido",
                       "Todos Lançamentos", "Todas as Contas", false);
        return linhas(dados.cdsBalancete)[mes];
    }

    // The income statement of each month: the month's movement; December, closed
    // by the year end's transfer, its closing entries undone (credits as debits).
    void dre(Invariantes& inv)
    {
        GerarBalancete(dados, opcoes, 1, 1, 12, {}, QString::number(Ano), "DRE Gerencial", 0, 0, 0, {}, {}, "Reduzido",
                       "Todos Lançamentos", "Todas as Contas", false);
        const auto porMes = linhas(dados.cdsBalancete);
        const std::vector<Conta> contas = plano();
        for (int mes = 1; mes <= 12; ++mes) {
            const QDate de(Ano, mes, 1), ate = de.addMonths(1).addDays(-1);
            const auto m = porMes.find(mes);
            const Figuras mostradas = m == porMes.end() ? Figuras() : m->second;
            Figuras esperado;
            const auto analiticas = pelosLancamentos(de, ate, mes == 12 ? "LCID = 'E'" : "coalesce(LCID, '') <> 'E'");
            for (const auto& [codigo, _] : mostradas) {
                const Valores v = daConta(contas, analiticas, codigo.toLongLong());
                esperado[codigo] = mes == 12 ? QStringList{texto(Currency()), texto(v.credito), texto(v.debito), texto(v.credito - v.debito)}
                                             : QStringList{texto(Currency()), texto(v.debito), texto(v.credito), texto(v.debito - v.credito)};
            }
            inv.conferir(QStringLiteral("DRE Gerencial de %1/%2").arg(mes, 2, 10, QChar('0')).arg(Ano), mostradas, esperado);
        }
    }

    // The accumulated trial balance of the year: one block, the year's opening,
    // movement and closing.
    void acumulado(Invariantes& inv)
    {
        GerarBalanceteAcumulativo(dados, opcoes, 1, 1, 12, {}, QString::number(Ano), {}, {}, "Reduzido",
                                  "Todos Lançamentos", "Todas as Contas", 0, 0, 0, "Balancete Acumulativo");
        const auto porMes = linhas(dados.cdsBalancete);
        const Figuras mostradas = porMes.empty() ? Figuras() : porMes.begin()->second;
        inv.conferir(QStringLiteral("Balancete Acumulativo de %1").arg(Ano), mostradas,
                     esperadas(mostradas, QDate(Ano, 1, 1), QDate(Ano, 12, 31)));
    }

    // The comparatives of the next exercise: the balance sheet's Decembers as
    // they close (classes 1 and 2); the income statement's, a closed December by
    // its closing entries undone.
    void comparativos(Invariantes& inv)
    {
        OpcoesComparativos c;
        c.rxspExercicio = Ano + 1;
        const std::vector<Conta> contas = plano();
        const auto ateDezembro = [&](int ano, const QString& onde) {
            return pelosLancamentos(QDate(ano, 12, 1), QDate(ano, 12, 31), onde);
        };
        const auto anos = [](db::ClientDataSet& d) {
            Figuras out;
            for (d.first(); !d.eof(); d.next())
                if (!d.fieldByName("PCCODIGO").isNull() && d.fieldByName("PACODIGO").asInteger() == 1)
                    out[d.fieldByName("PCCODIGO").asString()] = {texto(d.fieldByName("SLD_ANTERIOR").asCurrency()),
                                                                  texto(d.fieldByName("SLD_ATUAL").asCurrency())};
            return out;
        };
        GerarBalancoComparativo(dados, c, 1, 12, 1, {}, QString::number(Ano + 1), "Balanço Comparativo", 0, 0, 0, {}, {},
                                "Reduzido", "Todos Lançamentos", "Todas as Contas");
        const Figuras balanco = anos(dados.cdsBalanco);
        Figuras esperado;
        const auto anterior = ateDezembro(Ano, "1 = 1"), atual = ateDezembro(Ano + 1, "1 = 1");
        for (const auto& [codigo, _] : balanco)
            esperado[codigo] = {texto(daConta(contas, anterior, codigo.toLongLong()).atual),
                                texto(daConta(contas, atual, codigo.toLongLong()).atual)};
        inv.conferir(QStringLiteral("Balanço Comparativo de %1").arg(Ano + 1), balanco, esperado);

        GerarDREComparativo(dados, c, 1, 12, 1, {}, QString::number(Ano + 1), "DRE Comparativo", 0, 0, 0, {}, {},
                            "Reduzido", "Todos Lançamentos", "Todas as Contas", false);
        const Figuras resultado = anos(dados.cdsDRE);
        esperado.clear();
        const auto fechamento = ateDezembro(Ano, "LCID = 'E'");
        for (const auto& [codigo, _] : resultado) {
            const Valores f = daConta(contas, fechamento, codigo.toLongLong());
            esperado[codigo] = {texto(f.credito - f.debito), texto(daConta(contas, atual, codigo.toLongLong()).atual)};
        }
        inv.conferir(QStringLiteral("DRE Comparativo de %1").arg(Ano + 1), resultado, esperado);
    }

    // The ledger of each month: each account's opening, its entries and closing;
    // an account without entries, once, with its balance.
    void razao(Invariantes& inv)
    {
        for (int mes = 1; mes <= 12; ++mes) {
            const QDate de(Ano, mes, 1), ate = de.addMonths(1).addDays(-1);
            GerarRazao(dados, OpcoesListagens(), 1, 0, 0, 0, 0, 0, 0, 0, {}, {}, {}, "Reduzido", {}, de, ate);
            Figuras mostradas;
            std::map<QString, Currency> ultimo;
            db::ClientDataSet& d = dados.cdsRazao;
            for (d.first(); !d.eof(); d.next()) {
                const QString conta = d.fieldByName("PCCODIGO").asString();
                QStringList& l = mostradas[conta];
                if (l.isEmpty())
                    l << QStringLiteral("abre ") + texto(d.fieldByName("SLD_ANTERIOR").asCurrency());
                // An account without entries shows once, with its balance.
                if (d.fieldByName("HISTORICO").asString() != QStringLiteral("*Conta sem lançamentos no período"))
                    l << QStringLiteral("%1 D %2 C %3 lote %4 cc %5")
                             .arg(d.fieldByName("DATA").asDate().toString(Qt::ISODate),
                                  texto(d.fieldByName("VLR_DEBITO").asCurrency()),
                                  texto(d.fieldByName("VLR_CREDITO").asCurrency()), d.fieldByName("LOTE").asString(),
                                  d.fieldByName("CCUSTO").asString());
                ultimo[conta] = d.fieldByName("SLD_ATUAL").asCurrency();
            }
            for (auto& [conta, l] : mostradas) {
                l = QStringList{l.front()} + [&] {
                    QStringList r = l.mid(1);
                    r.sort();
                    return r;
                }();
                l << QStringLiteral("fecha ") + texto(ultimo[conta]);
            }
            const auto analiticas = pelosLancamentos(de, ate);
            Figuras esperado;
            db::Statement s(dm->Database1,
                            "select PCCODIGO, LCDATALANCAMENTO, coalesce(LCVALORDEBITO, 0), coalesce(LCVALORCREDITO, 0), "
                            "LCLOTE, CCCODIGO from ACBM19LC where PACODIGO = 1 and LCDATALANCAMENTO between :de and :ate");
            s.setParams({{"de", de}, {"ate", ate}});
            s.execute();
            std::map<QString, QStringList> entradas;
            while (s.fetch())
                entradas[s.value(0).asString()] << QStringLiteral("%1 D %2 C %3 lote %4 cc %5")
                                                       .arg(s.value(1).asDate().toString(Qt::ISODate),
                                                            texto(s.value(2).asCurrency()), texto(s.value(3).asCurrency()),
                                                            s.value(4).asString(), s.value(5).asString());
            for (const auto& [codigo, v] : analiticas) {
                const QString conta = QString::number(codigo);
                QStringList e = entradas[conta];
                if (e.isEmpty() && v.anterior.trunc2().isZero())
                    continue;
                e.sort();
                esperado[conta] = QStringList{QStringLiteral("abre ") + texto(v.anterior)} + e +
                                  QStringList{QStringLiteral("fecha ") + texto(v.atual)};
            }
            inv.conferir(QStringLiteral("Razão de %1/%2").arg(mes, 2, 10, QChar('0')).arg(Ano), mostradas, esperado);
        }
    }

    // The journal of each month: every entry, by its sequence.
    void diario(Invariantes& inv)
    {
        for (int mes = 1; mes <= 12; ++mes) {
            const QDate de(Ano, mes, 1), ate = de.addMonths(1).addDays(-1);
            GerarDiario(dados, OpcoesListagens(), 1, 0, 0, 0, 0, 0, 0, 0, {}, {}, "Reduzido", {}, de, ate);
            Figuras mostradas, esperado;
            db::ClientDataSet& d = dados.cdsDiario;
            for (d.first(); !d.eof(); d.next())
                mostradas[d.fieldByName("SEQUENCIA").asString()] = {
                    d.fieldByName("DATA").asDate().toString(Qt::ISODate), d.fieldByName("CONTA").asString(),
                    texto(d.fieldByName("VLR_DEB").asCurrency()), texto(d.fieldByName("VLR_CRED").asCurrency()),
                    d.fieldByName("LOTE").asString()};
            db::Statement s(dm->Database1,
                            "select LCSEQUENCIA, LCDATALANCAMENTO, PCCODIGO, coalesce(LCVALORDEBITO, 0), "
                            "coalesce(LCVALORCREDITO, 0), LCLOTE from ACBM19LC where PACODIGO = 1 and "
                            "LCDATALANCAMENTO between :de and :ate");
            s.setParams({{"de", de}, {"ate", ate}});
            s.execute();
            while (s.fetch())
                esperado[s.value(0).asString()] = {s.value(1).asDate().toString(Qt::ISODate), s.value(2).asString(),
                                                   texto(s.value(3).asCurrency()), texto(s.value(4).asCurrency()),
                                                   s.value(5).asString()};
            inv.conferir(QStringLiteral("Diário de %1/%2").arg(mes, 2, 10, QChar('0')).arg(Ano), mostradas, esperado);
        }
    }

    // The cost-centre movement of each month: each account and cost centre's
    // debits and credits; the entries without one together, as one row.
    void centrosCusto(Invariantes& inv)
    {
        for (int mes = 1; mes <= 12; ++mes) {
            const QDate de(Ano, mes, 1), ate = de.addMonths(1).addDays(-1);
            GerarMvtoCentroCustoConta(dados, OpcoesListagens(), 1, 0, 0, 0, 0, 0, 0, 0, {}, {}, "Reduzido", {}, de, ate);
            Figuras mostradas, esperado;
            db::ClientDataSet& d = dados.cdsMvtoCCus;
            for (d.first(); !d.eof(); d.next()) {
                const QString centro = d.fieldByName("CCCODIGO").isNull() || d.fieldByName("CCCODIGO").asInteger() == 0
                                           ? QStringLiteral("sem")
                                           : d.fieldByName("CCCODIGO").asString();
                const QString chave = centro + u'/' + d.fieldByName("PCCODIGO").asString();
                const Currency deb = d.fieldByName("VLR_DEBITO").asCurrency(), cred = d.fieldByName("VLR_CREDITO").asCurrency();
                if (mostradas.count(chave)) {
                    inv.quebrar(QStringLiteral("Movimento por centro de custo de %1/%2: %3 em duas linhas").arg(mes).arg(Ano).arg(chave), "");
                    continue;
                }
                mostradas[chave] = {texto(deb), texto(cred)};
            }
            db::Statement s(dm->Database1,
                            "select coalesce(cast(CCCODIGO as varchar(10)), 'sem') || '/' || PCCODIGO, "
                            "sum(coalesce(LCVALORDEBITO, 0)), sum(coalesce(LCVALORCREDITO, 0)) from ACBM19LC where "
                            "PACODIGO = 1 and LCDATALANCAMENTO between :de and :ate group by 1");
            s.setParams({{"de", de}, {"ate", ate}});
            s.execute();
            while (s.fetch())
                esperado[s.value(0).asString()] = {texto(s.value(1).asCurrency()), texto(s.value(2).asCurrency())};
            inv.conferir(QStringLiteral("Movimento por centro de custo de %1/%2").arg(mes, 2, 10, QChar('0')).arg(Ano),
                         mostradas, esperado);
        }
    }

    // After the year end's transfer every result account closes the year at zero.
    void transferencia(Invariantes& inv)
    {
        db::Statement s(dm->Database1,
                        "select lc.PCCODIGO, sum(coalesce(lc.LCVALORDEBITO, 0) - coalesce(lc.LCVALORCREDITO, 0)) "
                        "from ACBM19LC lc join ACBC15PC pc on pc.PACODIGO = lc.PACODIGO and pc.PCCODIGO = lc.PCCODIGO "
                        "where lc.PACODIGO = 1 and lc.LCDATALANCAMENTO <= :fim and pc.PCORDENACAO not starting with '1' "
                        "and pc.PCORDENACAO not starting with '2' group by lc.PCCODIGO");
        s.setParams({{"fim", QDate(Ano, 12, 31)}});
        s.execute();
        Figuras abertas;
        while (s.fetch())
            if (!s.value(1).asCurrency().isZero())
                abertas[s.value(0).asString()] = {texto(s.value(1).asCurrency())};
        inv.conferir(QStringLiteral("contas de resultado abertas após a transferência de %1").arg(Ano), abertas, Figuras());
    }

    // What each road stored is what was drawn: by lot and account, the debits
    // and credits (a renamed account under its new code).
    void gravados(Invariantes& inv, const AnoContabilSorteado& ano)
    {
        std::map<qint64, qint64> renomeadas;
        for (const MudancaSorteada& m : ano.mudancas)
            if (m.tipo == MudancaPlano::CodigoTrocado)
                renomeadas[m.conta] = m.novoCodigo;
        std::map<QString, std::pair<Currency, Currency>> esperado;
        for (const LancamentoSorteado& l : ano.lancamentos)
            for (const PernaSorteada& p : l.pernas) {
                const qint64 conta = renomeadas.count(p.conta) ? renomeadas[p.conta] : p.conta;
                auto& [d, c] = esperado[QStringLiteral("%1/%2").arg(l.lote).arg(conta)];
                d += p.debito;
                c += p.credito;
            }
        Figuras e;
        for (const auto& [chave, v] : esperado)
            e[chave] = {texto(v.first), texto(v.second)};
        db::Statement s(dm->Database1,
                        "select LCLOTE || '/' || PCCODIGO, sum(coalesce(LCVALORDEBITO, 0)), sum(coalesce(LCVALORCREDITO, 0)) "
                        "from ACBM19LC where PACODIGO = 1 and extract(year from LCDATALANCAMENTO) = :a and LCLOTE <> :t "
                        "group by 1");
        s.setParams({{"a", Ano}, {"t", AnoContabilSorteado::LoteTransferencia}});
        s.execute();
        Figuras g;
        while (s.fetch())
            g[s.value(0).asString()] = {texto(s.value(1).asCurrency()), texto(s.value(2).asCurrency())};
        inv.conferir(QStringLiteral("lançamentos gravados por lote e conta"), g, e);
    }

    DadosRelatorio dados;
    OpcoesBalancete opcoes;
};

TEST_P(AnosSorteadosTest, EveryStatementOfAGeneratedYearKeepsToTheEntries)
{
    const AnoContabilSorteado ano = SortearAnoContabil(GetParam());
    Invariantes inv(GetParam(),
                    QStringLiteral("CTB_SEMENTES=%1 build/bin/sorteio_tests --gtest_filter='Sementes/AnosSorteadosTest.*'")
                        .arg(GetParam()),
                    Conhecidas(ano));
    GravadorAnoContabil gravador(*dm, driver, dir.path());
    gravador.registros();
    // Up to the month of the changes; then the lock, the chart's changes, whose
    // locked month's figures are read before and after; the rest and the year end.
    for (const LancamentoSorteado& l : ano.lancamentos)
        if (l.data.month() <= AnoContabilSorteado::MesDasMudancas)
            gravador.lancar(l);
    gravador.bloquear(ano.mesBloqueado);
    const Figuras antes = balanceteDoMes(ano.mesBloqueado);
    // The chart refuses a change only where it would move the locked month: an
    // account moved to another group while it holds entries up to that month.
    QStringList recusaveis;
    for (const MudancaSorteada& m : ano.mudancas)
        if (m.tipo == MudancaPlano::OrdemMovida && m.outroRamo &&
            scalar("select count(*) from ACBM19LC where PACODIGO = 1 and PCCODIGO = :c and LCDATALANCAMENTO < :d",
                   {{"c", m.conta}, {"d", QDate(Ano, ano.mesBloqueado, 1).addMonths(1)}})
                    .asInt() > 0)
            recusaveis << m.descricao();
    for (const MudancaSorteada& m : ano.mudancas)
        gravador.mudar(m);
    QStringList recusadas;
    for (const QString& r : gravador.mudancasRecusadas) {
        recusadas << r.section(QStringLiteral(": "), 0, 0);
        if (!r.contains(QStringLiteral("Período bloqueado para alterações: %1")
                            .arg(QDate(Ano, ano.mesBloqueado, 1).toString("dd/MM/yyyy"))))
            inv.quebrar(QStringLiteral("mudança do plano recusada sem nomear o mês bloqueado"), r.toStdString());
    }
    inv.conferir(QStringLiteral("mudanças do plano recusadas"), recusadas, recusaveis);
    for (const LancamentoSorteado& l : ano.lancamentos)
        if (l.data.month() > AnoContabilSorteado::MesDasMudancas)
            gravador.lancar(l);
    gravador.transferir(12);

    inv.conferir(QStringLiteral("lançamentos recusados"), gravador.recusas, QStringList());
    gravados(inv, ano);
    // The locked month's figures stay what they were, whatever the chart became:
    // a renamed account's under its new code, an account added with nothing.
    {
        Figuras depois;
        for (const auto& [codigoMostrado, v] : balanceteDoMes(ano.mesBloqueado)) {
            QString codigo = codigoMostrado;
            for (const MudancaSorteada& m : ano.mudancas)
                if (m.tipo == MudancaPlano::CodigoTrocado && codigo == QString::number(m.novoCodigo))
                    codigo = QString::number(m.conta);
            if (!antes.count(codigo) && QStringList(v).join(' ').remove('0').remove('.').trimmed().isEmpty())
                continue;
            depois[codigo] = v;
        }
        inv.conferir(QStringLiteral("mês bloqueado %1/%2 depois das mudanças do plano").arg(ano.mesBloqueado).arg(Ano),
                     depois, antes);
    }
    balancetes(inv);
    dre(inv);
    acumulado(inv);
    comparativos(inv);
    razao(inv);
    diario(inv);
    centrosCusto(inv);
    transferencia(inv);
    if (!inv.quebradas().isEmpty() || !inv.conhecidasVistas().isEmpty())
        std::cout << ano.descricao().toStdString() << "\nMensagens:\n  " << gravador.mensagens.join("\n  ").toStdString()
                  << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Sementes, AnosSorteadosTest, ::testing::ValuesIn(Sementes({1, 2})),
                         [](const ::testing::TestParamInfo<std::uint64_t>& i) { return std::to_string(i.param); });
