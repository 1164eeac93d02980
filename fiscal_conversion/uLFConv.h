#pragma once
// The conversion window's invoice selection: the values the window's fields hold
// (FiltroConversao, which the SPED checks read too), the statement built from
// them with every typed value bound, and the search that opens it and counts.

#include "Query.h"
#include "uPesquisaCtb.h"

#include <QStringList>

namespace ctb::fiscal_conversion {

// "Movimento": the kinds of documents selected.
enum class Movimento { Entrada = 0, Saida = 1, Cupom = 2, Todos = 3 };

struct FiltroConversao {
    QString DataInicial, DataFinal;  // "Data Inicial", "Data Final" as typed (dd/mm/yy)
    Movimento Tipo = Movimento::Todos;
    QString Filial;                  // "Filial"
    QString Documento;               // "Documento": numbers starting with it
    QString DataDocIni, DataDocFim;  // "Data Saída", "Até": optional
    // "Exceto Operação/Transação", or "Apenas Operação/Transação" when the label is toggled.
    QString Operacoes;
    bool ApenasOperacoes = false;
    QString Series;  // "Importar Exceto Séries (Aleatórias)"
    // "Importar Exceto CFOP's (Aleatórias)", or "Importar Apenas CFOP's (Aleatórias)".
    QString CFOPs;
    bool ApenasCFOPs = false;
    bool DocNaoConvertidos = false;  // "Somente Documentos Não Convertidos"
};

// The captions of the typed lists, as their labels read.
QString LegendaOperacoes(bool apenas);
QString LegendaCFOPs(bool apenas);
QString LegendaSeries();

// The codes of a typed list, read by ug::CodigosEntreAspas: quoted codes separated
// by commas, blanks allowed; nothing for a blank list. Anything else shows
// 'Lista inválida em "<legenda>". ...' and stops the operation.
QStringList CodigosDaLista(const QString& lista, const QString& legenda);

// The selection's parts: the columns, the table ("acem1401 Doc"), the joins and
// the conditions in their order, one per line, with the values they bind.
struct PartesMovimentoNotas {
    QString colunas, tabela, juncoes;
    frame::Condicoes condicoes;
};
// A start or end date that does not read as one (the empty mask "  /  /  " too),
// or an exit date typed and unreadable, shows "Data informada inválida." and stops.
PartesMovimentoNotas RetornaSQLMovimentoNotas(const FiltroConversao& filtro);
// The statement of the parts, ordered by date, branch, number and series (then
// partner and operation, the rest of the invoice's key).
QString SQLMovimentoNotas(const PartesMovimentoNotas& partes);
// "select count(*)" over the same table, joins and conditions.
QString SQLContagemMovimentoNotas(const PartesMovimentoNotas& partes);

// Reopens `quMovimento` on the selection (shown first, titled "SQL", while the
// base module's bDetectarErroSQL is on) and returns how many documents it selects.
int PesquisarMovimentoNotas(db::Query& quMovimento, const FiltroConversao& filtro);

// The selection's pieces that the SPED checks share, over their own columns:
// " and <expression> [not] in (...)" with each code bound (nothing for no code),
// and an optional date of the window (blank for the empty mask, else read as a
// date or refused with "Data informada inválida.").
void CondicaoLista(frame::Condicoes& c, const QString& expressao, const QStringList& codigos, bool dentro);
QString DataOpcional(const QString& texto);
// ug::AdicionaFiltro's condition, on its own line, added to `c`.
void CondicaoFiltro(frame::Condicoes& c, const QString& coluna, const QString& valor1, const QString& valor2,
                    db::FieldType tipo, const QString& modo);

// The kind of documents on an operation type column: "Entrada" the entry types
// ("5", "0", "A", "D"), "Saída" the others (and, with `saidaSemCupom`, a series
// other than "03" and "RZ"), "Cupom" the others with series "03" or "RZ".
void CondicaoMovimento(frame::Condicoes& c, Movimento tipo, const QString& tipoOperacao, bool saidaSemCupom);

// ---- Transport documents (CT-e, ACVC03TC)

// The selection's kept statement: the CT-e's columns, the columns shown elsewhere
// and those the conversion reads. It ends "where 1=1": each condition follows on a
// line of its own beginning " and".
extern const QString ibsConhecimento_SQL;

// Reopens `quConhecimentos` on the authorised CT-e received from the start date at
// 00:00 up to, not including, the day after the end date (so the last day's last
// second counts), of the branch and number typed (blank: any); shown first, titled
// "SQL", while bDetectarErroSQL is on. An empty or unreadable date shows "Data
// informada inválida." and stops. Returns how many CT-e it selects.
int PesquisarConhecimentos(db::Query& quConhecimentos, const QString& dataInicial, const QString& dataFinal,
                           const QString& filial, const QString& numero);

}  // namespace ctb::fiscal_conversion
