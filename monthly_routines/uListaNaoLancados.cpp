#include "uListaNaoLancados.h"

#include "PtBr.h"

namespace ctb::monthly_routines {

void ListaNaoLancados::Acrescentar(const QString& texto) { m_itens.push_back({texto, {}}); }

void ListaNaoLancados::ForaDosRegistros(const QString& chave, const QString& numero, const QString& serie,
                                        frame::Situacao s, const QStringList& excluidos)
{
    const QString motivo = s == frame::Situacao::Denegada ? QStringLiteral("denegada") : QStringLiteral("cancelada");
    auto [onde, novo] = m_documentos.try_emplace(chave, m_itens.size());
    if (novo)
        m_itens.push_back({QStringLiteral("Documento %1, série %2: %3.").arg(numero, serie, motivo), {}});
    QStringList& ja = m_itens[onde->second].excluidos;
    for (const QString& e : excluidos)
        if (!ja.contains(e))
            ja << e;
}

void ListaNaoLancados::SemContaContabil(const QString& chave, const QString& numero, const QString& serie,
                                        const QDate& dia, Currency valor)
{
    auto [onde, novo] = m_documentos.try_emplace(QStringLiteral("sem conta ") + chave, m_itens.size());
    if (novo)
        m_itens.push_back({QString(), {}, SemConta{numero, serie, dia, Currency()}});
    m_itens[onde->second].semConta->valor += valor;
}

QStringList ListaNaoLancados::Linhas(const std::function<QString(const QStringList&)>& excluidos) const
{
    QStringList out;
    for (const Item& i : m_itens) {
        if (const auto& s = i.semConta) {
            out << QStringLiteral("Documento %1, série %2, dia %3, valor %4: sem código contábil; informe o \"Código "
                                  "Contábil (Operação)\" do lançamento em \"Lançamentos do Livro Fiscal\".")
                       .arg(s->numero, s->serie, ptbr::formatDate(s->dia, QStringLiteral("dd/mm/yyyy")),
                            ptbr::formatNumber(s->valor, QStringLiteral("#,##0.00")));
            continue;
        }
        out << (i.excluidos.isEmpty() ? i.texto : i.texto + u' ' + excluidos(i.excluidos));
    }
    return out;
}

}  // namespace ctb::monthly_routines
