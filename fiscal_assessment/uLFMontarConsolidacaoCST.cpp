/*
 * Prints a control-break report over rows that arrive already ordered: a detail line for each row,
 * added into running sums that are flushed as a subtotal line whenever the PIS CST changes and
 * once more at the end. Nothing here sorts, so equal CSTs that are apart in the query get separate
 * subtotals.
 */
#include "uLFRelatoriosApuracao.h"
#include "uLFLinhasApuracao.h"

#include "Query.h"
#include "uLFRelatorios64.h"
#include "uLFRelatoriosTexto.h"
#include "uTextos.h"
#include "uValores.h"

#include <array>

namespace ctb::fiscal_assessment {

namespace {

// Same order as the captions in the header loop below; columns, sums and captions are matched by
// position alone.
const char* const Valores[] = {"TOTAL_ITEM", "PIS_BASE", "COFINS_BASE", "PIS_VALOR", "COFINS_VALOR"};
using Somas = std::array<Currency, 5>;

QString valores(const Somas& s)
{
    QString out;
    for (const Currency& v : s)
        out += fiscal_reports::TextoValor(v, Formato, 22);
    return out;
}

}  // namespace

void MontarRelConsolidacaoPISCOFINSporCST(TfmLFRelatorios64& janela, db::Query* consulta)
{
    try {
        QString anterior;
        Somas somas{};
        QString cabecalho = ug::RetornaCampoTamanho(QStringLiteral("CST"), 8)
                            + ug::RetornaCampoTamanho(QStringLiteral("CFOP"), 8);
        for (const char* t : {"Valor Total do Item", "Base PIS", "Base COFINS", "Valor PIS", "Valor COFINS"})
            cabecalho += ug::RetornaCampoTamanho(QString::fromUtf8(t), QStringLiteral(" "), 22, true);
        AdicionarCabecalho(janela, {cabecalho});
        if (!consulta)
            return;

        const QString subtotal = QString(16, u' ');
        bool primeira = true;
        for (consulta->first(); !consulta->eof(); consulta->next()) {
            const QString cst = consulta->fieldByName(QStringLiteral("CST_PIS")).asString();
            // An empty CST never continues a block: each such row is one of its own.
            const bool mesmoBloco = !anterior.trimmed().isEmpty() && anterior.trimmed() == cst.trimmed();
            // CSTs 01, 01, blank, blank, 06 give four subtotals: after the second 01, after each
            // blank, and after 06 at the end. The first row has no previous CST either, so without
            // `primeira` a line of zeros would open the report.
            if (!mesmoBloco && !primeira) {
                Adicionar(janela, subtotal + valores(somas));
                somas = Somas{};
            }
            primeira = false;
            Somas linha{};
            for (std::size_t i = 0; i < linha.size(); ++i)
                linha[i] = consulta->fieldByName(QString::fromLatin1(Valores[i])).asCurrency();
            Adicionar(janela, ug::RetornaCampoTamanho(cst, 8)
                                  + ug::RetornaCampoTamanho(consulta->fieldByName(QStringLiteral("CFOP")).asString(), 8)
                                  + valores(linha));
            for (std::size_t i = 0; i < somas.size(); ++i)
                somas[i] = ug::Trunc2Casas(somas[i] + linha[i]);
            anterior = cst;
        }
        // The last block has no following row to close it. A query with no rows also gets here and
        // prints the zero sums.
        Adicionar(janela, subtotal + valores(somas));
    } catch (const std::exception& e) {
        Falha(e, QStringLiteral("Erro: ao gerar Relatório de Apuração.\r"));
    }
}

}  // namespace ctb::fiscal_assessment
