#include "uCtbRotinaMensalDocumentos.h"

#include "Form.h"
#include "ProgressWindow.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uBloqueio.h"
#include "uJanela.h"
#include "uCancelamento.h"
#include "uMensagens.h"

namespace ctb::monthly_routines {

ExecucaoDocumentos::ExecucaoDocumentos(int total, const QString& texto) : m_total(total)
{
    ug::PreparaSplashForm(total, texto, QStringLiteral("Mostrar"), true);
}

ExecucaoDocumentos::~ExecucaoDocumentos() { ug::PreparaSplashForm(0, {}, QStringLiteral("Ocultar")); }

void ExecucaoDocumentos::Documento(const std::function<void()>& gravar, const QString& texto)
{
    auto& tx = ug::dmGlobal->IBTransaction1();
    try {
        db::UnitOfWork documento(tx);
        gravar();
        documento.commit();
    } catch (const std::exception& e) {
        // A lock committed while the run was under way: the document is undone
        // and the run stops there, those before it posted while the month was open.
        if (const auto periodo = ug::BloqueioNaGravacao(e))
            ug::PararNoBloqueio(*periodo, QStringLiteral("Documentos lançados antes do bloqueio: %1 de %2.")
                                              .arg(m_gravados)
                                              .arg(m_total));
        throw;
    }
    tx.commitRetaining();
    ++m_gravados;
    ug::PreparaSplashForm(0, texto, QStringLiteral("Incrementar"));
}

bool ExecucaoDocumentos::Cancelada()
{
    // Hiding the window forgets the press; the run keeps it, so a routine's
    // later pass (the other side of every row) stops too, told once.
    if (m_cancelada)
        return true;
    m_cancelada = ug::CanceladoPeloUsuario(
        QStringLiteral("Documentos lançados: %1 de %2.").arg(m_gravados).arg(m_total));
    return m_cancelada;
}

}  // namespace ctb::monthly_routines
