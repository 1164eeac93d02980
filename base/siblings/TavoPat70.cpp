#include "TavoPat70.h"

#include "ModulosIrmaos.h"

namespace ug {

void RetornaPatQuery(const QString& nome, ctb::db::DataSet*& query)
{
    static const struct {
        const char *nome, *tabela;
    } consultas[] = {
        {"quPatEspecie", "AAFC86PE"},    {"quPatLocal", "AAFC87PL"},       {"quPatGrupo", "AAFC82PU"},
        {"quPatPlanta", "AAFC89PP"},     {"quPatApolice", "AAFC90PO"},     {"quPatContasAF", "AAFC80PF"},
        {"quPatAtivoFixo", "AAFC83PI"},  {"quPatTransBaixa", "AAFC91PB"},  {"quPatTransTransferencia", "AAFC91PT"},
        {"quPatRazao", "AAFC84PZ"},
    };
    for (const auto& c : consultas)
        if (nome == QLatin1String(c.nome)) {
            query = ConsultaModuloIrmao(nome, QString::fromLatin1(c.tabela));
            return;
        }
}

}  // namespace ug
