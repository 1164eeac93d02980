#pragma once
// What an import of documents (the fiscal-book imports, the billing import) says
// it left out: its list of rows not posted, where a document the registers do
// not count (frame/uLFContaNosTotais.h) is one line,
// "Documento 000101, série 1: denegada." or "…: cancelada.", however many of its
// rows the run read, followed by what the run took out of the books for it; and
// a book line without its accounting code is one line naming its day, its value
// and where to type the code.

#include "Currency.h"
#include "uLFContaNosTotais.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ctb::monthly_routines {

class ListaNaoLancados {
public:
    // A line as it stands.
    void Acrescentar(const QString& texto);
    // A row of the document `chave` (its book document, else its own line) that
    // the registers do not count; `excluidos`: what this row's earlier postings
    // were (sequences, lots), taken out now.
    void ForaDosRegistros(const QString& chave, const QString& numero, const QString& serie, frame::Situacao s,
                          const QStringList& excluidos = {});
    // A row of the book line `chave` that carries no accounting code: the line
    // once, its value the sum of its rows (one per item operation by item).
    void SemContaContabil(const QString& chave, const QString& numero, const QString& serie, const QDate& dia,
                          Currency valor);
    bool Vazia() const { return m_itens.empty(); }
    // The lines in the order first read; `excluidos` words what was taken out of
    // a document (called only when something was).
    QStringList Linhas(const std::function<QString(const QStringList&)>& excluidos) const;

private:
    struct SemConta {
        QString numero, serie;
        QDate dia;
        Currency valor;
    };
    struct Item {
        QString texto;
        QStringList excluidos;
        std::optional<SemConta> semConta = std::nullopt;
    };
    std::vector<Item> m_itens;
    std::map<QString, size_t> m_documentos;
};

}  // namespace ctb::monthly_routines
