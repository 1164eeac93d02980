#include "uClasFisc.h"

#include "Query.h"
#include "Udatamod.h"
#include "uClasMonofasico.h"

namespace ug {

using namespace ctb::db;

Query& quClasFisc()
{
    auto& q = dmGlobal->quModulosIrmaos[QStringLiteral("quClasFisc")];
    if (!q) {
        q = std::make_unique<Query>(dmGlobal->Database1, QStringLiteral("quClasFisc"));
        DefinirClasFisc(*q);
    }
    return *q;
}

void DefinirClasFisc(Query& q)
{
    // AFVC1201 in its order, with the window's captions.
    DefinirCadastroCodigo(q, QStringLiteral("AFVC1201"),
                          {
                              {"CODIGO", FieldType::Integer, 0, "Código"},
                              {"NUMERO_CF", FieldType::String, 11, "Nº Cassificação Fiscal"},
                              {"DESCRICAO_CF", FieldType::String, 40, "Descrição"},
                              {"FLPIS", FieldType::Numeric, 0, "% PIS "},
                              {"FLCOFINS", FieldType::Numeric, 0, "% COFINS "},
                              {"FLLEGENDA", FieldType::String, 10, "Legenda"},
                              {"FLLEGENDATEXTO", FieldType::String, 200, "Texto da Legenda"},
                              {"FLIPICOMPRA", FieldType::Numeric, 0, "% IPI Compra"},
                              {"FLCSTPIS", FieldType::String, 2, "CST PIS"},
                              {"FLCSTCOFINS", FieldType::String, 2, "CST COFINS"},
                              {"NCNTCODIGO", FieldType::Integer, 0, "Cód. Monofásico"},
                              {"FLALIQIMPOSTONAC", FieldType::Numeric, 0, "% Imposto Nacional"},
                              {"FLALIQIMPOSTOIMP", FieldType::Numeric, 0, "% Imposto Importação"},
                              {"FLINCIDENCIAPREV", FieldType::String, 1, "Incidência Previdenc."},
                              {"FLPERCINCIDENCIAPREV", FieldType::Numeric, 0, "% Incidência Previdenc."},
                              {"FLDESCNCM", FieldType::String, 200, "Descrição NCM"},
                              {"FLNVE", FieldType::String, 6, "Codificação NVE"},
                              {"FLEXTIPI", FieldType::String, 3, "Código EX da TIPI"},
                              {"FLCONVENIO", FieldType::String, 30, "Convênio GNRE ST"},
                          });
}

const QStringList& CSTPisCofins()
{
    static const QStringList lista = [] {
        const char* const itens[] = {
            "01 - Operação Tributável com Alíquota Básica",
            "02 - Operação Tributável com Alíquota Diferenciada",
            "03 - Operação Tributável com Alíquota por Unidade de Medida de Produto",
            "04 - Operação Tributável Monofásica - Revenda a Alíquota Zero",
            "05 - Operação Tributável por Substituição Tributária",
            "06 - Operação Tributável a Alíquota Zero",
            "07 - Operação Isenta da Contribuição",
            "08 - Operação sem Incidência da Contribuição",
            "09 - Operação com Suspensão da Contribuição",
            "49 - Outras Operações de Saída",
            "50 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado Interno",
            "51 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Não Tributada no Mercado Interno",
            "52 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita de Exportação",
            "53 - Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno",
            "54 - Operação com Direito a Crédito - Vinculada a Receitas Tributadas no Mercado Interno e de Exportação",
            "55 - Operação com Direito a Crédito - Vinculada a Receitas Não-Tributadas no Mercado Interno e de "
            "Exportação",
            "56 - Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado "
            "Interno, e de Exportação",
            "60 - Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Tributada no Mercado "
            "Interno",
            "61 - Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Não-Tributada no "
            "Mercado Interno",
            "62 - Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita de Exportação",
            "63 - Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no "
            "Mercado Interno",
            "64 - Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas no Mercado Interno e de "
            "Exportação",
            "65 - Crédito Presumido - Operação de Aquisição Vinculada a Receitas Não-Tributadas no Mercado Interno e "
            "de Exportação",
            "66 - Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no "
            "Mercado Interno, e de Exportação",
            "67 - Crédito Presumido - Outras Operações",
            "70 - Operação de Aquisição sem Direito a Crédito",
            "71 - Operação de Aquisição com Isenção",
            "72 - Operação de Aquisição com Suspensão",
            "73 - Operação de Aquisição a Alíquota Zero",
            "74 - Operação de Aquisição sem Incidência da Contribuição",
            "75 - Operação de Aquisição por Substituição Tributária",
            "98 - Outras Operações de Entrada",
            "99 - Outras Operações",
        };
        QStringList l;
        for (const char* i : itens)
            l << QString::fromUtf8(i);
        return l;
    }();
    return lista;
}

int ModoImpostoAproximado()
{
    bool ok = false;
    const int modo = dmGlobal->ConfigEmpresa(QStringLiteral("MODO_IBPT")).trimmed().toInt(&ok);
    return ok ? modo : 0;
}

}  // namespace ug
