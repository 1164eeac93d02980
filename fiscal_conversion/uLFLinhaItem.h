#pragma once
// What the item-level conversion's tax and code routines read: a row by column
// name (an invoice item, an invoice header, a group of book items, or the row a
// transport document makes), and the few values they look up in the database.

#include "Connection.h"
#include "Currency.h"

#include <QDate>
#include <QHash>
#include <optional>

namespace ctb::db {
class DataSet;
}

namespace ctb::fiscal_conversion {

// A row read by column name, in any case. A column the row does not carry reads
// null: blank as text, 0 as an amount.
class LinhaConversao {
public:
    virtual ~LinhaConversao() = default;
    virtual db::Value valor(const QString& coluna) const = 0;
    // The text trimmed; blank for null.
    QString texto(const QString& coluna) const;
    // The text trimmed and in upper case, for the S/N flags and codes.
    QString codigo(const QString& coluna) const;
    Currency moeda(const QString& coluna) const;
};

// The current row of a dataset (the conversion's item or invoice query).
class LinhaDataSet final : public LinhaConversao {
public:
    explicit LinhaDataSet(const db::DataSet& dados) : m_dados(dados) {}
    db::Value valor(const QString& coluna) const override;

private:
    const db::DataSet& m_dados;
};

// A row built in memory, such as the one a transport document gives.
class LinhaValores final : public LinhaConversao {
public:
    LinhaValores() = default;
    LinhaValores(std::initializer_list<std::pair<QString, db::Value>> valores);
    LinhaValores& definir(const QString& coluna, const db::Value& valor);
    db::Value valor(const QString& coluna) const override;

private:
    QHash<QString, db::Value> m_valores;
};

// An invoice's key in ACEM1401: number, emitter, series, operation, location.
struct ChaveNota {
    QString documento, emitente, serie, operacao, local;
};
// The invoice an item belongs to (its DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL).
ChaveNota ChaveDoItem(const LinhaConversao& item);
// The invoice of a header row (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC).
ChaveNota ChaveDaNota(const LinhaConversao& nota);

// Another invoice a reference note names.
struct NotaReferida {
    QString documento;  // trimmed
    QDate data;
    Scaled total;       // TOTAL_DOC
};
// An invoice that substitutes another (its MEMODO and its own electronic key).
struct NotaSubstituta {
    QString modo, chave;
};

// The values the routines look up. Every key is bound, never spliced.
class ConsultasConversao {
public:
    virtual ~ConsultasConversao() = default;
    // MECALCULOAUTOMATICO of the invoice; blank when there is no such invoice.
    virtual QString CalculoAutomatico(const ChaveNota& nota) = 0;
    // Coalesce(MEFRETEINCLUSO,'S') of the invoice, a blank flag read as "S"; blank
    // when there is no such invoice.
    virtual QString FreteIncluso(const ChaveNota& nota) = 0;
    // How many invoices name the electronic key as the one they refer to.
    virtual int NotasQueReferem(const QString& chaveNFe) = 0;
    // The invoice whose electronic key this is. `tituloSQL` not empty: the lookup
    // is shown under that title first while the base module's bDetectarErroSQL is on.
    virtual std::optional<NotaReferida> NotaDaChave(const QString& chaveNFe, const QString& tituloSQL = {}) = 0;
    // The invoice the first item (by sequence) of this one refers to.
    virtual std::optional<NotaReferida> NotaDoPrimeiroItem(const ChaveNota& nota) = 0;
    // The invoice's items whose product is a service (COM_FAB_S_FS "7"), or those
    // whose product is not; an item without product is neither.
    virtual int ItensDaNota(const ChaveNota& nota, bool servicos) = 0;
    // An invoice that names the electronic key as the one it refers to, a
    // substitute (MEMODO "S") before any other.
    virtual std::optional<NotaSubstituta> NotaQueReferencia(const QString& chaveNFe) = 0;
};

// The lookups on the base module's connection and shared transaction, each in a
// query of its own.
class ConsultasBanco final : public ConsultasConversao {
public:
    QString CalculoAutomatico(const ChaveNota& nota) override;
    QString FreteIncluso(const ChaveNota& nota) override;
    int NotasQueReferem(const QString& chaveNFe) override;
    std::optional<NotaReferida> NotaDaChave(const QString& chaveNFe, const QString& tituloSQL = {}) override;
    std::optional<NotaReferida> NotaDoPrimeiroItem(const ChaveNota& nota) override;
    int ItensDaNota(const ChaveNota& nota, bool servicos) override;
    std::optional<NotaSubstituta> NotaQueReferencia(const QString& chaveNFe) override;
};

// One conversion run: the lookups its routines use, the window's ST option, and
// the reference note VendaEntregaFutura leaves for the book lines of the document.
struct ConversaoItens {
    ConsultasConversao& consultas;
    // "Enquadramento ICMS Outros ST" (cbICMSOutros) with "0 - Base ICMS + Valor IPI +
    // Valor ST" chosen: the IPI or ST stays in the ICMS other amount.
    bool icmsOutrosST = false;
    // Replaced for every item written; read by the line writer.
    QString sObservacaoReferencia;
};

// An amount as the plain text of the field: pt-BR, no grouping, no trailing
// zeros ("1500,5", "222,21", "1500").
QString TextoValor(const Scaled& valor);

}  // namespace ctb::fiscal_conversion
