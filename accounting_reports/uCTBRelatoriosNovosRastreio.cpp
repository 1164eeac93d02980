/*
 * Brackets each traced query with log lines under one mark: "quMvto" gives "[quMvtoOpen]". Dataset
 * queries are handed to frame::RastrearAbertura, while direct statements are logged, bound and run
 * here. The text is logged before the run, so a failing statement leaves it without the closing
 * line.
 */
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

void RastrearConsulta(db::Query& consulta, const QString& nome) { frame::RastrearAbertura(consulta, marca(nome)); }

void ExecutarRastreado(db::Statement& instrucao, const QString& nome, const db::Params& valores)
{
    const QString m = marca(nome);
    ug::Log(m, QStringLiteral("***INICIO"));
    // The text with its values as a dataset query shows it.
    db::Query texto(ug::dmGlobal->Database1);
    texto.setSql(instrucao.sql());
    for (const auto& [n, v] : valores)
        texto.setParam(n, v);
    ug::Log(m, ug::GetSQLtextComParametros(texto));
    instrucao.setParams(valores);
    instrucao.execute();
    ug::Log(m, QStringLiteral("***FIM"));
}

}  // namespace ctb::reports
