#include "uCaixa.h"

#include "Udatamod.h"

namespace ug {

namespace {

void acrescenta(Filtro& f, const QString& cond, const QString& nome, const ctb::db::Value& valor)
{
    f.sql += QStringLiteral(" and ") + cond;
    f.params.emplace_back(nome, valor);
}

}  // namespace

void CarregaCXMov(const QString& conta, int controle, const QDate& dataIni, const QDate& dataFim,
                  bool somenteNaoConciliados, int hcCodigo, int ccCodigo, const QString& documento,
                  const QString& historico, const QString& local, const Filtro& extra)
{
    auto& q = dmGlobal->quCXMov;
    q.close();
    LimpaFiltro(q);
    Filtro f;
    acrescenta(f, QStringLiteral("Cx.CONTA = :pConta"), QStringLiteral("pConta"), conta.trimmed());
    if (controle != 0)
        acrescenta(f, QStringLiteral("Cx.CONTROLE = :pControle"), QStringLiteral("pControle"), controle);
    if (dataIni.isValid())
        acrescenta(f, QStringLiteral("Cx.DATA_MVTO >= :pDataIni"), QStringLiteral("pDataIni"), dataIni);
    if (dataFim.isValid())
        acrescenta(f, QStringLiteral("Cx.DATA_MVTO <= :pDataFim"), QStringLiteral("pDataFim"), dataFim);
    if (somenteNaoConciliados)
        f.sql += QStringLiteral(" and coalesce(Cx.XMCONCILIADO, '') <> 'S'");
    if (hcCodigo != 0)
        acrescenta(f, QStringLiteral("Cx.HCCODIGO = :pHcCodigo"), QStringLiteral("pHcCodigo"), hcCodigo);
    if (ccCodigo != 0)
        acrescenta(f, QStringLiteral("Cx.CCCODIGO = :pCcCodigo"), QStringLiteral("pCcCodigo"), ccCodigo);
    if (!documento.isEmpty())
        acrescenta(f, QStringLiteral("Cx.NUMERO_DOCUMENTO = :pDocumento"), QStringLiteral("pDocumento"), documento);
    if (!historico.isEmpty())
        acrescenta(f, QStringLiteral("Cx.HISTORICO starting with :pHistorico"), QStringLiteral("pHistorico"), historico);
    if (!local.isEmpty())
        acrescenta(f, QStringLiteral("Cx.LOCAL = :pLocal"), QStringLiteral("pLocal"), local);
    f.sql += extra.sql;
    f.params.insert(f.params.end(), extra.params.begin(), extra.params.end());
    AlocaFiltro(f, q);
    q.open();
}

Filtro SQLFiltroFilial(const QString& tabela, const QString& alias)
{
    Q_UNUSED(tabela);  // every cash table keeps its branch in LOCAL
    if (!dmGlobal->FiltrarCaixaPorFilial())
        return {};
    return {QStringLiteral(" and %1.LOCAL = :pFilialCaixa").arg(alias), {{QStringLiteral("pFilialCaixa"), dmGlobal->sFilial}}};
}

bool VerificaContaCxBanco(const QString& conta)
{
    return CarregaDado(QStringLiteral("CONTA_DE_BANCO"), QStringLiteral("ACXC9001"),
                       QStringLiteral("where CONTA = :pConta"), {{QStringLiteral("pConta"), conta.trimmed()}})
           == u"S";
}

}  // namespace ug
