#include "ModulosIrmaos.h"

#include "Udatamod.h"
#include "uDados.h"

namespace ug {

ctb::db::DataSet* ConsultaModuloIrmao(const QString& nome, const QString& tabela)
{
    auto& q = dmGlobal->quModulosIrmaos[nome];
    if (!q)
        q = AbreEstruturaTabela(tabela);
    // A hard commit of the shared transaction closes it; its fields come with an open.
    else if (!q->isActive())
        q->open();
    return q.get();
}

}  // namespace ug
