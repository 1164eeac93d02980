#include "uLeitorDominio.h"

namespace ctb::monthly_routines {

bool CodigoDominioVazio(const QString& codigo)
{
    for (const QChar c : codigo)
        if (c != u'0')
            return false;
    return true;
}

std::optional<RegistroDominioLido> LeitorDominio::ler(const QString& linha, int numero)
{
    auto registro = ug::LerLinhaDominio(linha, numero);
    if (!registro || std::holds_alternative<ug::DominioFim>(*registro))
        return std::nullopt;
    // Header, batch, entry line, share: each hangs on the last record of the type before it.
    const int nivel = int(registro->index());
    static const char* const semPai[] = {nullptr, "lote sem cabeçalho (registro 01) antes dele.",
                                         "lançamento sem lote (registro 02) antes dele.",
                                         "rateio sem lançamento (registro 03) antes dele."};
    const int pai = nivel == 0 ? 0 : m_atual[nivel - 1];
    if (nivel > 0 && pai == 0)
        throw ug::ErroDominio(numero, QString::fromUtf8(semPai[nivel]));
    if (const auto* l = std::get_if<ug::DominioLancamento>(&*registro))
        if (CodigoDominioVazio(l->contaDebito) && CodigoDominioVazio(l->contaCredito))
            throw ug::ErroDominio(numero, QStringLiteral("lançamento sem conta de débito nem de crédito."));
    // A new batch ends the entry line before it: a share after it hangs on nothing.
    m_atual[nivel] = ++m_contagem[nivel];
    for (int i = nivel + 1; i < 4; ++i)
        m_atual[i] = 0;
    return RegistroDominioLido{std::move(*registro), m_atual[nivel], pai};
}

}  // namespace ctb::monthly_routines
