#pragma once
// Column titles in words for the book's lines (ALFM2001) and items (ALFM20IT),
// shared by the converted-book viewer and the items dialog; a column without a
// title of its own keeps its field's label.

#include "DataSet.h"
#include "Field.h"

#include <QString>
#include <utility>

namespace ctb::fiscal_books {

inline const std::pair<const char*, const char*> kTitulosColunasLivro[] = {
    {"FMAGRUPA", "Cod. Agrupamento"},
    {"CODIGO", "Código"},
    {"VALOR_CONTABIL", "Vlr. Contábil"},
    {"CODIGO_FISCAL", "CFOP"},
    {"FMCSTICMS", "CST ICMS"},
    {"BASE_CALCULO", "Base ICMS"},
    {"ALIQ_ICMS", "Alíq. ICMS"},
    {"VL_ICMS", "Vlr. ICMS"},
    {"VL_ISENTO", "ICMS Isento"},
    {"VL_OUTRAS", "ICMS Outros"},
    {"RBASE_SUBSTITUICAO", "Base Subst."},
    {"RICMS_SUBSTITUICAO", "Vlr. Subst."},
    {"BASE_CALCULO_IPI", "Base IPI"},
    {"ALIQ_IPI", "Alíq. IPI"},
    {"VALOR_IPI", "Vlr. IPI"},
    {"ISENTO_IPI", "IPI Isento"},
    {"OUTRAS_IPI", "IPI Outros"},
    {"FMPISBC", "Base PIS"},
    {"FMPISALIQ", "Alíq. PIS"},
    {"FMPISVLR", "Vlr. PIS"},
    {"FMCOFINSBC", "Base COFINS"},
    {"FMCOFINSALIQ", "Alíq. COFINS"},
    {"FMCOFINSVLR", "Vlr. COFINS"},
    {"OFCODIGOITEM", "Cód. Item"},
    {"FMITCODIGO", "Código"},
    {"FMNFCODIGO", "Movimento"},
    {"FMITVALORCONTABIL", "Vlr. Contábil"},
    {"FMITCFOP", "CFOP"},
    {"FMITCSTICMS", "CST ICMS"},
    {"FMITICMSBASE", "Base ICMS"},
    {"FMITICMSALIQUOTA", "Alíq. ICMS"},
    {"FMITICMSVALOR", "Vlr. ICMS"},
    {"FMITICMSISENTO", "ICMS Isento"},
    {"FMITICMSOUTRAS", "ICMS Outros"},
    {"FMITICMSSTBASE", "Base Subst."},
    {"FMITICMSSTVALOR", "Vlr. Subst."},
    {"FMITIPIBASE", "Base IPI"},
    {"FMITIPIALIQUOTA", "Alíq. IPI"},
    {"FMITIPIVALOR", "Vlr. IPI"},
    {"FMITIPIISENTO", "IPI Isento"},
    {"FMITIPIOUTRAS", "IPI Outros"},
    {"FMITPISBASE", "Base PIS"},
    {"FMITPISALIQUOTA", "Alíq. PIS"},
    {"FMITPISVALOR", "Vlr. PIS"},
    {"FMITCOFINSBASE", "Base COFINS"},
    {"FMITCOFINSALIQUOTA", "Alíq. COFINS"},
    {"FMITCOFINSVALOR", "Vlr. COFINS"},
    {"MEITCFOP", "Operação"},
    {"VALOR_TOTAL_UNIT", "Vlr. Total"},
    {"TOTAL_IPI_ITEM", "Vlr. IPI"},
};

// The title of a book column, or "" when it has none here.
inline QString TituloColunaLivro(const QString& campo)
{
    for (const auto& [c, t] : kTitulosColunasLivro)
        if (campo.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(t);
    return {};
}

// Gives the open dataset's fields their titles (fields are made anew on each open).
inline void TitularColunasLivro(db::DataSet& d)
{
    for (db::Field* f : d.fields())
        if (const QString t = TituloColunaLivro(f->fieldName()); !t.isEmpty())
            f->setDisplayLabel(t);
}

}  // namespace ctb::fiscal_books
