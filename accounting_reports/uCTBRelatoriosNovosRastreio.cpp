#include "uCTBRelatoriosNovosRastreio.h"

#include "Query.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uLog.h"
#include "uPesquisaCtb.h"

namespace ctb::reports {

namespace {

QString marca(const QString& nome) { return u'[' + nome + QStringLiteral("Open]"); }

}  // namespace

void RastrearConsulta(db::Query& consulta, const QString& nome) { ledger::RastrearAbertura(consulta, marca(nome)); }

AberturaRastreada::AberturaRastreada(const QString& nome, const QString& sql, const db::Params& valores)
    : m_marca(marca(nome))
{
    ug::Log(m_marca, QStringLiteral("***INICIO"));
    // The text with its values as a dataset query shows it.
    db::Query texto(ug::dmGlobal->Database1);
    texto.setSql(sql);
    for (const auto& [n, v] : valores)
        texto.setParam(n, v);
    ug::Log(m_marca, ug::GetSQLtextComParametros(texto));
}

void AberturaRastreada::aberta() const { ug::Log(m_marca, QStringLiteral("***FIM")); }

}  // namespace ctb::reports
