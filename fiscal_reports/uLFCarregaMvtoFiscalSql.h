#pragma once
// The pieces the movement loaders build their statements from: markers, column
// sets, the filter columns by level and the conditions with their bound values.

#include "DbError.h"
#include "Connection.h"
#include "uLFRelatoriosContexto.h"
#include "uLFRelatoriosFiltro.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

namespace ctb::db {
class Query;
}

namespace ctb::fiscal_reports {

enum class InstrucaoMvto;

namespace mvto {

// The markers the template road rewrites; comments to the database.
extern const QString CamposLinha;
extern const QString CamposBloco;
extern const QString JoinFast;
extern const QString CampoGroup;
// A line's operation is its item operation when it has one.
extern const QString JoinOperacaoLinha;
// The CFOP an item (or a line read as one) comes under by its operation: the
// operation's nature, else its own CFOP, so one without an operation, or whose
// operation has no nature, still counts, with a blank nature.
inline constexpr char CFOPDaOperacao[] = "coalesce(op.COD_NATUREZA, it.FMITCFOP)";
// The same of a line without a document, where the statement reads its lines.
inline constexpr char CFOPDaOperacaoLinha[] = "coalesce(op.COD_NATUREZA, alf.CODIGO_FISCAL)";

// What counts in a total (uLFContaNosTotais.h), as the statements' aliases name
// it. What does not count the registers print as its label, from the detail's
// CANCELADO and COD_SIT.
// The statement's document "nf" counts.
extern const QString DocumentoConta;
// The statement's line "alf" counts, its document "nf" left joined.
extern const QString LinhaConta;
// The left join of the line's document "nf".
extern const QString DocumentoDaLinha;
// Where a statement over the book's items reads them: "from" this, the derived
// table "it" that montarItens writes in its place.
extern const QString ItensDoLivro;
// A line without a book document whose PIS/COFINS are assessed, as a document's "A" or "P".
extern const QString ApuracaoDaLinha;
// The statement's line "alf" is not flagged cancelled (its document "nf"
// joined and judged apart).
extern const QString LinhaNaoCancelada;
// The operation "op" withholds a tax the DIRF declares.
extern const QString OperacaoRetencao;
// The statement's item "it" of document "nf" counts: the document counts and
// no line of the item's group is flagged cancelled.
QString itemConta(const QString& it = QStringLiteral("it"));
// The detail's CANCELADO: "S" when the line or its document is cancelled;
// reads alf.FMCANCELADO, alf.TIPO_MOVIMENTO_ESC and nf.FMNFCANCELADO, which
// the detail groups by.
extern const QString LinhaCancelada;
extern const QString ColunasLinhaCancelada;
// The detail's COD_SIT: the document's situation, else the line's own (a line
// converted without a document); the columns the detail groups it by.
extern const QString SituacaoLinha;
extern const QString ColunasSituacaoLinha;

// Each stored row's amount brought to the cent by truncation (the registers'
// rule), then summed: every figure a register prints and totals is such a sum.
QString centavos(const QString& coluna);
QString soma(const QString& coluna);

// Accounting value less what explains it, of the lines ("alf.") or the items ("it.").
QString diferenca(const QString& p, bool somar);
// The key with a leading "*" when its group's difference passes the limit.
QString marcado(const QString& chave, const QString& diferencaGrupo, const char* limite, const QString& nome);

using Colunas = QList<std::pair<QString, QString>>;
QString colunas(const Colunas& lista);
// The items' amounts by operation nature, each named as the registers read it.
Colunas colunasNatureza();
// "select" to the marker of the items by operation and nature.
QString selecaoNatureza();

// A statement before its conditions: the WHERE goes between `selecao` and `resto`.
// Over the book's items (ItensDoLivro in `selecao`), `base` are the conditions
// of the items of the documents and `baseLinha` those of the lines without one;
// `porEstado` the statement reads the items' state.
struct Texto {
    QString selecao;   // "select" to the end of the joins
    QStringList base;  // its own conditions
    QString resto;     // grouping and ordering
    QStringList baseLinha = {};
    bool porEstado = false;
};
Texto texto(InstrucaoMvto instrucao);

// The columns a filter reads, by level.
struct Nivel {
    const char* cfop;
    const char* documento;
    const char* cliFor;
    const char* serie;
    const char* filial;
    const char* saida;      // the row is an exit
    const char* dataSaida;  // the exit's movement date
    const char* dataEntrada;
};
inline constexpr Nivel NivelLinha{"alf.CODIGO_FISCAL", "alf.NUMERO_DOCUMENTO", "alf.EMITENTE", "alf.SERIE",
                                  "alf.FILIAL", "alf.TIPO_MOVIMENTO_ESC", "alf.DATA_DOC_FIS", "alf.DATA_MOV_ENT"};
inline constexpr Nivel NivelItem{"it.FMITCFOP", "nf.MEDOCUMENTO", "nf.MEEMITENTE", "nf.MESERIE",
                                 "nf.MELOCAL", "nf.FMNFINDOPERACAO", "nf.FMNFDATADOCUMENTO", "nf.FMNFDATAMOVIMENTO"};

// Conditions and the values they bind.
struct Condicoes {
    QStringList sql;
    db::Params valores;

    void valor(const QString& nome, const db::Value& v) { valores.emplace_back(nome, v); }
    // Column compared with one typed value, when it is not blank.
    void comparar(const char* coluna, const char* op, const QString& nome, const QString& texto);
    // Column among the listed codes, each bound; a text that is no such list is refused.
    void lista(const char* coluna, const QString& nome, const QString& texto, const QString& rotulo);

    // The active company's lines: on the line itself, or the document's lines.
    void empresa(bool naLinha);
    // The coupon series the window's radio buttons leave out.
    void serieCupom(const ContextoRelatorio& ctx, const char* coluna);
    // Operations that are neither services nor outside ICMS and IPI.
    void semServicos(const ContextoRelatorio& ctx, bool linha);
    // The CFOP groups of the directions asked for.
    void grupos(const FlagsLF& flags, const QString& grupo);
    // The period, the ranges, the series, the branch and the CFOP list.
    void filtros(const Nivel& n, const FiltroLF& filtro);
    // The period on one date column, whatever the movement.
    void periodo(const char* coluna, const FiltroLF& filtro);
    // The ranges, the series, the branch and the CFOP list.
    void semPeriodo(const Nivel& n, const FiltroLF& filtro);
    void datas(const FiltroLF& filtro);
    // Option 1 of the two ICMS/IPI books: rows with an unexplained difference.
    void apenasDiferenca(const ContextoRelatorio& ctx, bool itens);
};

// The second character of a CFOP, a missing one as "00000".
QString grupoCFOP(const char* coluna);

// The detail's order: by entry date or by document date, then series and number.
QString ordemDetalhe(bool porEntrada);

// The statement with its conditions set on a new query of the shared connection.
std::unique_ptr<db::Query> montar(const Texto& t, const Condicoes& c, const QString& resto);
// A statement over the book's items: the derived table "it" (frame::ColunasItemDoLivro)
// of the items of the documents (nf, it and the item's operation op) under
// `doItem` and of the lines without a document (alf, its operation op) under
// `daLinha`, each branch taking the period and the filters at its own level so
// each reads by its indexes; `condicionar` adds to each the conditions a
// statement takes alike at either level (its Nivel, and whether it is the items').
using Condicionar = std::function<void(Condicoes&, const Nivel&, bool item)>;
std::unique_ptr<db::Query> montarItens(const Texto& t, const Condicionar& condicionar, const QString& resto);
// Opens it, showing the full statement under `titulo` first when the base
// module asks to see every statement.
void abrirMostrando(db::Query& q, const QString& titulo);

}  // namespace mvto
}  // namespace ctb::fiscal_reports
