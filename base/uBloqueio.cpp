#include "uBloqueio.h"

#include "Abort.h"
#include "DbError.h"
#include "Statement.h"
#include "Udatamod.h"
#include "uLog.h"
#include "uMensagens.h"

#include <QRegularExpression>

#include <algorithm>

namespace ug {

std::vector<PeriodoFechado> PeriodosBloqueados(int empresa, const QString& module)
{
    const QString m = module.trimmed().toUpper();
    QString sql = QStringLiteral("select BPDATAINICIAL, BPDATAFINAL from AUGC03BP where PACODIGO = :c");
    ctb::db::Params params{{QStringLiteral("c"), empresa}};
    if (!m.isEmpty()) {
        sql += QStringLiteral(" and (BPMODULO = :m or BPMODULO = '')");
        params.emplace_back(QStringLiteral("m"), m);
    }
    ctb::db::Statement s(dmGlobal->Database1, sql + QStringLiteral(" order by BPDATAINICIAL, BPDATAFINAL"),
                         &dmGlobal->IBTransaction1());
    s.setParams(params);
    s.execute();
    std::vector<PeriodoFechado> out;
    while (s.fetch())
        out.push_back({s.value(0).asDate(), s.value(1).asDate()});
    return out;
}

namespace {

bool Contem(const PeriodoFechado& p, const QDate& d) { return p.inicio <= d && d <= p.fim; }

QString Dia(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// "01/03/2024 a 31/03/2024", another company's followed by " (empresa 2)".
QString TextoDoPeriodo(int empresa, const PeriodoFechado& p)
{
    QString texto = Dia(p.inicio) + QStringLiteral(" a ") + Dia(p.fim);
    if (empresa != dmGlobal->iEmpresaAtiva)
        texto += QStringLiteral(" (empresa %1)").arg(empresa);
    return texto;
}

}  // namespace

bool PeriodoBloqueado(const QDate& date, const QString& module, int empresa)
{
    if (!date.isValid())
        return false;
    const auto periodos = PeriodosBloqueados(empresa, module);
    return std::any_of(periodos.begin(), periodos.end(), [&date](const PeriodoFechado& p) { return Contem(p, date); });
}

bool PeriodoBloqueado(const QDate& date, const QString& module)
{
    return PeriodoBloqueado(date, module, dmGlobal->iEmpresaAtiva);
}

bool VerificaBloqueioAlteracao(const QDate& date, const QString& module)
{
    if (!PeriodoBloqueado(date, module))
        return false;
    // Callers abort silently: the lock speaks here, once.
    MostraAviso(QStringLiteral("Período bloqueado para alterações: %1.").arg(Dia(date)), false);
    return true;
}

void BloqueioLancamentos::Data(int empresa, const QDate& data)
{
    if (data.isValid())
        m_datas[empresa].insert(data);
}

void BloqueioLancamentos::Periodo(int empresa, const std::optional<QDate>& de, const std::optional<QDate>& ate)
{
    if (!de || !de->isValid())
        return;
    const QDate fim = ate && ate->isValid() && *ate >= *de ? *ate : *de;
    m_periodos[empresa].emplace(*de, fim);
}

void BloqueioLancamentos::Lancamentos(const QString& condicao, const ctb::db::Params& params)
{
    ctb::db::Statement s(dmGlobal->Database1,
                         QStringLiteral("select distinct PACODIGO, LCDATALANCAMENTO from ACBM19LC where ") + condicao,
                         &dmGlobal->IBTransaction1());
    s.setParams(params);
    s.execute();
    while (s.fetch())
        if (!s.value(1).isNull())
            Data(int(s.value(0).asInt()), s.value(1).asDate());
}

QStringList BloqueioLancamentos::Periodos() const
{
    std::set<int> empresas;
    for (const auto& d : m_datas)
        empresas.insert(d.first);
    for (const auto& p : m_periodos)
        empresas.insert(p.first);
    QStringList out;
    for (int empresa : empresas) {
        const auto datas = m_datas.find(empresa);
        const auto pedidos = m_periodos.find(empresa);
        for (const PeriodoFechado& p : PeriodosBloqueados(empresa, m_modulo)) {
            // The first noted date on or after the period's first day, or a period
            // asked for that overlaps it.
            bool encontrado = false;
            if (datas != m_datas.end()) {
                const auto d = datas->second.lower_bound(p.inicio);
                encontrado = d != datas->second.end() && *d <= p.fim;
            }
            if (!encontrado && pedidos != m_periodos.end())
                encontrado = std::any_of(pedidos->second.begin(), pedidos->second.end(),
                                         [&p](const auto& r) { return r.first <= p.fim && p.inicio <= r.second; });
            if (!encontrado)
                continue;
            const QString texto = TextoDoPeriodo(empresa, p);
            if (!out.contains(texto))
                out << texto;
        }
    }
    return out;
}

void BloqueioLancamentos::Verificar() const
{
    const QStringList periodos = Periodos();
    if (!periodos.isEmpty())
        MostraAviso(TextoPeriodosBloqueados(periodos) + QStringLiteral(" Nada foi lançado nem excluído."), true);
}

void BloqueioLancamentos::VerificarDurante(const QString& feito) const
{
    const QStringList periodos = Periodos();
    if (!periodos.isEmpty())
        PararNoBloqueio(TextoPeriodosBloqueados(periodos), feito);
}

QString TextoPeriodosBloqueados(const QStringList& periodos)
{
    return (periodos.size() == 1 ? QStringLiteral("Período bloqueado para alterações: ")
                                 : QStringLiteral("Períodos bloqueados para alterações: ")) +
           periodos.join(QStringLiteral(", ")) + u'.';
}

std::optional<QString> BloqueioNaGravacao(const std::exception& e)
{
    const auto* recusa = dynamic_cast<const ctb::db::RuleRefusal*>(&e);
    if (!recusa || recusa->ruleName() != u"EX_PERIODO_BLOQUEADO")
        return std::nullopt;
    // The rule names the period and the company written; the company is told as
    // the run's own check tells it, only when it is not the active one.
    const QString frase = recusa->userText();
    static const QRegularExpression datas(
        QStringLiteral("(\\d{2}/\\d{2}/\\d{4}) a (\\d{2}/\\d{2}/\\d{4}) \\(empresa (\\d+)\\)"));
    const QRegularExpressionMatch m = datas.match(frase);
    const PeriodoFechado p{QDate::fromString(m.captured(1), QStringLiteral("dd/MM/yyyy")),
                           QDate::fromString(m.captured(2), QStringLiteral("dd/MM/yyyy"))};
    if (!m.hasMatch() || !p.inicio.isValid() || !p.fim.isValid())
        return frase;
    return TextoPeriodosBloqueados({TextoDoPeriodo(m.captured(3).toInt(), p)});
}

void PararNoBloqueio(const QString& periodo, const QString& feito)
{
    MostraAviso(periodo + QStringLiteral(" Bloqueado durante a execução. ") + feito +
                    QStringLiteral(" Nada mais foi lançado nem excluído."),
                false);
    throw ParadaNoBloqueio();
}

namespace {

void MarcarRenomeacao(bool ligada)
{
    dmGlobal->Database1.scalar(QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'CTB_RENOMEIA_CONTA', ") +
                                    (ligada ? QStringLiteral("'S'") : QStringLiteral("null")) +
                                    QStringLiteral(") from rdb$database"));
}

}  // namespace

RenomeacaoDeConta::RenomeacaoDeConta() { MarcarRenomeacao(true); }

RenomeacaoDeConta::~RenomeacaoDeConta()
{
    // The mark must not outlive the rename, whatever ended it; a connection that
    // cannot take it off is lost, and its transaction with it.
    try {
        MarcarRenomeacao(false);
    } catch (const std::exception& e) {
        Log(QStringLiteral("[RenomeacaoDeConta]"), QStringLiteral(" EXCEPTION --> ") + TratarExcecao(e));
    }
}

}  // namespace ug
