#include "TavoOut70.h"

#include "ModulosIrmaos.h"

namespace ug {

void RetornaOutQuery(const QString& nome, ctb::db::DataSet*& query)
{
    static const struct {
        const char *nome, *tabela;
    } consultas[] = {
        {"quVeiculo", "AUGC20EV"},
        {"quVerificaIt", "AUGC20IV"},
        {"quInfo", "ACEC11IN"},
    };
    for (const auto& c : consultas)
        if (nome == QLatin1String(c.nome)) {
            query = ConsultaModuloIrmao(nome, QString::fromLatin1(c.tabela));
            return;
        }
}

}  // namespace ug
