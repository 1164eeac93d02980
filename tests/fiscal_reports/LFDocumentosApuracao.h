#pragma once
// Fiscal-book documents for the reports with one statement: a document with its
// items and one book line of company 1 (which makes it the company's), stated
// by what the consolidation by CST, the ICMS-ST adjudication and the DIRF read.

#include "FiscalFixture.h"

#include <QDate>
#include <vector>

namespace ctb::test {

struct ItemApuracao {
    QString produto = "1001";    // PRCODIGO
    QString operacao = "501";    // MEITCFOP
    QString cfop = "05102";      // FMITCFOP
    QString cst = "000";         // FMITCSTICMS
    int sequencia = 1;           // MEITSEQUENCIA
    Colunas colunas;             // further ALFM20IT columns
};

struct DocumentoApuracao {
    QString numero = "000100", emitente = "00001", serie = "1", local = "01";
    QString movimento = "S";     // FMNFINDOPERACAO
    QString cancelado = "N";
    QString apuracao = "A";      // FMNFAPURACAO
    QDate data = QDate(2024, 3, 10);  // document and movement dates
    std::optional<QDate> dataMovimento;  // when it differs
    std::vector<ItemApuracao> itens = {ItemApuracao{}};
};

inline int lancarApuracao(FiscalFixture& fx, const DocumentoApuracao& d)
{
    const int doc = fx.documentoLivro({.operacao = d.movimento,
                                       .cancelado = d.cancelado,
                                       .documento = d.numero,
                                       .emitente = d.emitente,
                                       .serie = d.serie,
                                       .dataDocumento = d.data,
                                       .dataMovimento = d.dataMovimento.value_or(d.data),
                                       .colunas = {{"FMNFAPURACAO", d.apuracao},
                                                   {"MELOCAL", d.local},
                                                   {"MEOPERACAO", d.itens.empty() ? QString() : d.itens.front().operacao}}});
    for (const ItemApuracao& i : d.itens) {
        Colunas c = {{"MEITCFOP", i.operacao}, {"PRCODIGO", i.produto}, {"MEITSEQUENCIA", i.sequencia}};
        c.insert(c.end(), i.colunas.begin(), i.colunas.end());
        fx.itemLivro({.documento = doc, .cst = i.cst, .cfop = i.cfop, .colunas = c});
    }
    // The line of the first item's group: its CFOP and CST, as the book keeps them.
    const ItemApuracao primeiro = d.itens.empty() ? ItemApuracao{} : d.itens.front();
    fx.linhaLivro({.documento = doc,
                   .cst = primeiro.cst,
                   .cfop = primeiro.cfop,
                   .movimento = d.movimento,
                   .cancelado = d.cancelado,
                   .data = d.data,
                   .numero = d.numero,
                   .emitente = d.emitente,
                   .dataMovimento = d.dataMovimento.value_or(d.data),
                   .serie = d.serie,
                   .filial = d.local});
    return doc;
}

}  // namespace ctb::test
