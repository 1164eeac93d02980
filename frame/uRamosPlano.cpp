#include "uRamosPlano.h"

#include "Statement.h"
#include "Udatamod.h"
#include "uBloqueio.h"

#include <algorithm>
#include <map>
#include <set>

namespace ctb::frame {

namespace {

db::Connection& banco() { return ug::dmGlobal->Database1; }

// Classifications compare as the database compares them: trailing blanks do not count.
QString semBrancosFinais(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

bool menor(const RamoPlano& a, const RamoPlano& b) { return a.ordenacao < b.ordenacao; }

// The synthetic accounts of a chart, by classification.
std::vector<RamoPlano> ramosDe(const std::vector<LinhaPlano>& plano)
{
    std::vector<RamoPlano> r;
    for (const LinhaPlano& l : plano)
        if (l.tipo == u"S" && !semBrancosFinais(l.ordenacao).isEmpty())
            r.push_back({semBrancosFinais(l.ordenacao), l.codigo});
    std::stable_sort(r.begin(), r.end(), menor);
    return r;
}

// Every synthetic account whose total holds the classification, nearest first.
std::vector<qint64> ramosAcima(const std::vector<RamoPlano>& ramos, const QString& ordenacao)
{
    std::vector<qint64> r;
    const QString chave = semBrancosFinais(ordenacao);
    for (qsizetype n = chave.size() - 1; n > 0; --n) {
        const RamoPlano procurado{chave.left(n), 0};
        const auto i = std::lower_bound(ramos.begin(), ramos.end(), procurado, menor);
        if (i != ramos.end() && i->ordenacao == procurado.ordenacao)
            r.push_back(i->codigo);
    }
    return r;
}

QString dia(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

std::vector<RamoPlano> RamosPlano(int empresa)
{
    std::vector<LinhaPlano> sinteticas;
    db::Statement s(banco(), QStringLiteral("select PCCODIGO, PCORDENACAO from ACBC15PC where PACODIGO = :e "
                                            "and PCTIPO = 'S' and PCORDENACAO is not null"));
    s.setParams({{QStringLiteral("e"), empresa}});
    s.execute();
    while (s.fetch())
        sinteticas.push_back({s.value(0).asInt(), s.value(1).asString(), QStringLiteral("S"), {}, {}});
    return ramosDe(sinteticas);
}

qint64 RamoDaConta(const std::vector<RamoPlano>& ramos, const QString& ordenacao)
{
    const std::vector<qint64> acima = ramosAcima(ramos, ordenacao);
    return acima.empty() ? 0 : acima.front();
}

std::vector<LinhaPlano> LinhasPlano(int empresa)
{
    std::vector<LinhaPlano> r;
    db::Statement s(banco(), QStringLiteral("select PCCODIGO, PCORDENACAO, PCTIPO, PCNIVEL, PCDESCRICAO from ACBC15PC "
                                            "where PACODIGO = :e and coalesce(PCORDENACAO, '') <> '' "
                                            "and coalesce(PCDESCRICAO, '') <> '' order by PCORDENACAO, PCNIVEL"));
    s.setParams({{QStringLiteral("e"), empresa}});
    s.execute();
    while (s.fetch())
        r.push_back({s.value(0).asInt(), s.value(1).asString(), s.value(2).asString().trimmed(),
                     s.value(3).asString().trimmed(), s.value(4).asString().trimmed()});
    return r;
}

std::vector<qint64> ContasQueMudamDeRamo(const std::vector<LinhaPlano>& antes, const std::vector<LinhaPlano>& depois)
{
    const std::vector<RamoPlano> ramosAntes = ramosDe(antes), ramosDepois = ramosDe(depois);
    // Each analytic account's place: the synthetic accounts that total it.
    const auto lugares = [](const std::vector<LinhaPlano>& plano, const std::vector<RamoPlano>& ramos) {
        std::map<qint64, std::set<qint64>> r;
        for (const LinhaPlano& l : plano)
            if (l.tipo == u"A") {
                const std::vector<qint64> acima = ramosAcima(ramos, l.ordenacao);
                r[l.codigo] = std::set<qint64>(acima.begin(), acima.end());
            }
        return r;
    };
    const auto a = lugares(antes, ramosAntes), d = lugares(depois, ramosDepois);
    std::set<qint64> movidas;
    for (const auto& [codigo, ramos] : a) {
        const auto outra = d.find(codigo);
        if (outra == d.end() || outra->second != ramos)
            movidas.insert(codigo);
    }
    for (const auto& [codigo, ramos] : d)
        if (!a.count(codigo))
            movidas.insert(codigo);
    return {movidas.begin(), movidas.end()};
}

std::optional<FigurasBloqueadas> FigurasEmPeriodoBloqueado(int empresa, const std::vector<qint64>& contas)
{
    if (contas.empty())
        return std::nullopt;
    constexpr std::size_t PorConsulta = 200;
    for (const ug::PeriodoFechado& p : ug::PeriodosBloqueados(empresa, QStringLiteral("CB"))) {
        // The statements show whole months.
        const QDate inicio(p.inicio.year(), p.inicio.month(), 1);
        const QDate fim = QDate(p.fim.year(), p.fim.month(), 1).addMonths(1).addDays(-1);
        std::vector<qint64> achadas;
        for (std::size_t de = 0; de < contas.size(); de += PorConsulta) {
            const std::size_t ate = std::min(contas.size(), de + PorConsulta);
            db::Params params{{QStringLiteral("e"), empresa}, {QStringLiteral("i"), inicio}, {QStringLiteral("f"), fim}};
            QStringList nomes;
            for (std::size_t k = de; k < ate; ++k) {
                nomes << QStringLiteral(":c%1").arg(k - de);
                params.emplace_back(QStringLiteral("c%1").arg(k - de), contas[k]);
            }
            db::Statement s(banco(),
                            QStringLiteral("select lc.PCCODIGO from ACBM19LC lc where lc.PACODIGO = :e "
                                           "and lc.PCCODIGO in (%1) and lc.LCDATALANCAMENTO <= :f "
                                           "group by lc.PCCODIGO having "
                                           "sum(case when lc.LCDATALANCAMENTO >= :i then abs(coalesce(lc.LCVALORDEBITO, 0)) "
                                           "+ abs(coalesce(lc.LCVALORCREDITO, 0)) else 0 end) <> 0 "
                                           "or sum(case when lc.LCDATALANCAMENTO < :i then coalesce(lc.LCVALORDEBITO, 0) "
                                           "- coalesce(lc.LCVALORCREDITO, 0) else 0 end) <> 0")
                                .arg(nomes.join(QStringLiteral(", "))));
            s.setParams(params);
            s.execute();
            while (s.fetch())
                achadas.push_back(s.value(0).asInt());
        }
        if (!achadas.empty()) {
            std::sort(achadas.begin(), achadas.end());
            return FigurasBloqueadas{dia(p.inicio) + QStringLiteral(" a ") + dia(p.fim), achadas};
        }
    }
    return std::nullopt;
}

qint64 SuperiorPelaOrdem(const std::vector<LinhaPlano>& plano, qint64 codigo)
{
    const auto onde = std::find_if(plano.begin(), plano.end(), [codigo](const LinhaPlano& l) { return l.codigo == codigo; });
    if (onde == plano.end() || onde->nivel == u"1")
        return 0;
    if (onde->tipo == u"A") {
        for (auto i = onde; i != plano.begin();) {
            --i;
            if (i->tipo != u"A" || i == plano.begin())
                return i->codigo;
        }
        return 0;
    }
    if (onde->tipo != u"S")
        return 0;
    bool numero = false;
    const int nivel = onde->nivel.toInt(&numero);
    if (!numero)
        return 0;
    for (auto i = onde; i != plano.begin();) {
        --i;
        bool outro = false;
        if (i->tipo == u"S" && i->nivel.toInt(&outro) < nivel && outro)
            return i->codigo;
    }
    return 0;
}

QString OrdemForaDoRamo(int empresa, qint64 codigo)
{
    const std::vector<LinhaPlano> plano = LinhasPlano(empresa);
    const auto conta = std::find_if(plano.begin(), plano.end(), [codigo](const LinhaPlano& l) { return l.codigo == codigo; });
    // A level-1 account heads its branch; a classification of "0" the statements warn of.
    if (conta == plano.end() || conta->nivel == u"1" || conta->ordenacao.trimmed() == u"0")
        return {};
    const qint64 pelaOrdem = SuperiorPelaOrdem(plano, codigo);
    const qint64 pelaClassificacao = RamoDaConta(ramosDe(plano), conta->ordenacao);
    if (pelaOrdem == pelaClassificacao)
        return {};
    const auto nome = [&plano](qint64 c) {
        const auto l = std::find_if(plano.begin(), plano.end(), [c](const LinhaPlano& x) { return x.codigo == c; });
        return QStringLiteral("%1 - %2").arg(c).arg(l == plano.end() ? QString() : l->descricao);
    };
    QString texto = QStringLiteral("A conta %1 (classificação %2) ").arg(nome(codigo), conta->ordenacao.trimmed());
    texto += pelaClassificacao > 0
                 ? QStringLiteral("soma no total de %1, cuja classificação a sua estende").arg(nome(pelaClassificacao))
                 : QStringLiteral("não soma em nenhum total: nenhuma conta sintética tem classificação que a sua estenda");
    if (pelaOrdem > 0)
        texto += QStringLiteral(", e não no de %1, que a precede no plano").arg(nome(pelaOrdem));
    return texto + u'.';
}

}  // namespace ctb::frame
