/*
 * Lists each document with its six withheld taxes and their sum, then prints entries and exits
 * side by side. One pass over the query does both: the row is read into a Lado of its own,
 * printed, and added to the Lado of its direction. The totals block then formats those two
 * accumulators, so it needs no second query and includes exactly the rows printed.
 */
#include "uLFRelatoriosApuracao.h"
#include "uLFLinhasApuracao.h"

#include "PtBr.h"
#include "Query.h"
#include "uLFRelatorios64.h"
#include "uLFRelatoriosTexto.h"
#include "uTextos.h"

#include <array>

namespace ctb::fiscal_assessment {

namespace {

// Field names, captions and the `impostos` slots share one index, and the header's captions follow
// the same order. Moving a tax means moving it in all of them.
const char* const Impostos[] = {"ValorIRRF", "ValorINSS", "ValorCOFINS", "ValorCSLL", "ValorPIS", "ValorISSQN"};
const char* const Rotulos[] = {"Total IRRF: ", "Total INSS: ",  "Total COFINS: ",
                               "Total CSLL: ", "Total PIS: ",   "Total ISSQN: "};

// The counters of one side.
struct Lado {
    int documentos = 0;
    Currency contabil;
    std::array<Currency, 6> impostos{};

    // Computed from the taxes on demand, so the same sum serves a single row and a side's totals
    // and cannot drift from the amounts shown.
    Currency subtrair() const
    {
        Currency t;
        for (const Currency& v : impostos)
            t += v;
        return t;
    }
};

QString valor(Currency v, int largura) { return fiscal_reports::TextoValor(v, Formato, largura); }

// Caption and entries' value, 15 blanks, caption and exits' value.
QString lados(const char* rotulo, const QString& entradas, const QString& saidas)
{
    // The exits' caption starts at column 50 (21 + 14 + 15), which is why the totals heading pads
    // "Totais Entradas" to 50. Changing one width means changing the other.
    const QString r = QString::fromUtf8(rotulo);
    return esquerda(r, 21) + entradas.rightJustified(14, u' ') + QString(15, u' ') + esquerda(r, 21)
           + saidas.rightJustified(14, u' ');
}

}  // namespace

void MontarRelDIRF(TfmLFRelatorios64& janela, db::Query* consulta)
{
    try {
        QString cabecalho = esquerda(QStringLiteral("Documento"), 15) + esquerda(QStringLiteral("Data"), 15)
                            + direita(QStringLiteral("Operação"), 10) + QString(5, u' ')
                            + direita(QStringLiteral("Valor Contábil"), 14);
        for (const char* t : {"IRRF", "INSS", "COFINS", "CSLL", "PIS", "ISSQN"})
            cabecalho += direita(QString::fromLatin1(t), 14);
        AdicionarCabecalho(janela, {cabecalho + direita(QStringLiteral("Total a Subtrair"), 20)});
        // Leaves with the header alone. A query that is present but has no rows goes on to print
        // the totals block with zero counters.
        if (!consulta)
            return;

        Lado entradas, saidas;
        for (consulta->first(); !consulta->eof(); consulta->next()) {
            const auto campo = [consulta](const char* nome) -> const db::Field& {
                return consulta->fieldByName(QString::fromLatin1(nome));
            };
            const QString operacao = campo("fmnfindoperacao").asString();
            Lado linha;
            linha.contabil = campo("ValorContab").asCurrency();
            for (std::size_t i = 0; i < linha.impostos.size(); ++i)
                linha.impostos[i] = campo(Impostos[i]).asCurrency();
            // A missing date prints as 15 blanks, which keeps the columns after it aligned.
            const QDate data = campo("Data").asDate();
            QString texto = esquerda(campo("medocumento").asString(), 15)
                            + esquerda(data.isValid() ? ptbr::formatDate(data, QStringLiteral("dd/mm/yyyy")) : QString(), 15)
                            + direita(operacao, 10) + QString(5, u' ') + valor(linha.contabil, 14);
            for (const Currency& v : linha.impostos)
                texto += valor(v, 14);
            Adicionar(janela, texto + valor(linha.subtrair(), 20));

            // Only the exact text "E" counts as an entry; any other value, an empty one too, goes
            // to the exits.
            Lado& lado = operacao == QLatin1String("E") ? entradas : saidas;
            ++lado.documentos;
            lado.contabil += linha.contabil;
            for (std::size_t i = 0; i < lado.impostos.size(); ++i)
                lado.impostos[i] += linha.impostos[i];
        }

        Adicionar(janela, QString(300, u' '));
        AdicionarCabecalho(janela, {esquerda(QStringLiteral("Totais Entradas "), 50)
                                    + esquerda(QStringLiteral("Totais Saídas "), 50)});
        Adicionar(janela, lados("Documentos: ", QString::number(entradas.documentos), QString::number(saidas.documentos)));
        // Width 0 because `lados` does the padding, to 14 for each side.
        Adicionar(janela, lados("Valor Contábil: ", valor(entradas.contabil, 0), valor(saidas.contabil, 0)));
        for (std::size_t i = 0; i < entradas.impostos.size(); ++i)
            Adicionar(janela, lados(Rotulos[i], valor(entradas.impostos[i], 0), valor(saidas.impostos[i], 0)));
        // Held with the next line, so a page break cannot part the rule from the total under it.
        Adicionar(janela, Regua(), Junto::ComSeguinte);
        Adicionar(janela, lados("Total a Subtrair: ", valor(entradas.subtrair(), 0), valor(saidas.subtrair(), 0)));
        Adicionar(janela, Regua());
    } catch (const std::exception& e) {
        Falha(e, QString());
    }
}

}  // namespace ctb::fiscal_assessment
