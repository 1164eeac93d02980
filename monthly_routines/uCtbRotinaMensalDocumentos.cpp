#include "uCtbRotinaMensalDocumentos.h"

#include "Form.h"
#include "ProgressWindow.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uJanela.h"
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
    {
        db::UnitOfWork documento(tx);
        gravar();
        documento.commit();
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
    ui::processMessages();
    if (!ug::SplashForm().cancelled())
        return false;
    m_cancelada = true;
    ug::PreparaSplashForm(0, {}, QStringLiteral("Ocultar"));
    ug::MostraAviso(QStringLiteral("Operação cancelada pelo usuário.\rDocumentos lançados: %1 de %2.")
                        .arg(m_gravados)
                        .arg(m_total),
                    false);
    return true;
}

}  // namespace ctb::monthly_routines
