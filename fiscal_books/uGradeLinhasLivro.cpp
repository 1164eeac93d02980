#include "uGradeLinhasLivro.h"

#include "DbGrid.h"

#include <initializer_list>
#include <utility>

namespace ctb::fiscal_books {

void ColunasLinhasLivro(ui::DbGrid& grade)
{
    grade.setReadOnly(true);
    grade.setRowSelect(true);
    for (auto [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"NUMERO_DOCUMENTO", "Nº Documento"},
             {"SERIE", "Série"},
             {"DATA_MOV_ENT", "Data Ent."},
             {"VALOR_CONTABIL", "Valor Contábil"},
             {"FILIAL", "Filial"},
             {"CODIGO_FISCAL", "CFOP"},
             {"EMITENTE", "Emitente"},
             {"ALIQ_ICMS", "%ICMS"},
             {"ALIQ_IPI", "%IPI"}})
        grade.addColumn(QLatin1String(campo)).setTitle(QString::fromUtf8(titulo));
}

}  // namespace ctb::fiscal_books
