#pragma once
// The month the PIS/COFINS, ISSQN and operation-nature loaders are tested over,
// and the registers after them: a document with two book lines, service
// documents with and without a service value, the coupon series, a cancelled
// document, an item whose operation has no nature and two entries.
#include "FiscalFixture.h"

#include <QDate>
#include <vector>

namespace ctb::test {

inline QDate dia(int d, int m = 3) { return QDate(2024, m, d); }

struct ItemPorItem {
  int grupo = 1;
  QString cfop = "05102";
  QString operacao = "501";
  Currency valor = Currency(100);
  Currency servicos = Currency(100); // FMITVALORSERVICOS; also its ISSQN
};
struct LinhaPorItem {
  int grupo = 1;
  QString cfop = "05102";
  QString operacao = "501";
  QString uf = "RS";
};
struct DocPorItem {
  QString numero;
  QString mov = "S";
  QString serie = "01";
  QString tipo = "ISS"; // the lines' AUX1
  bool cancelado = false;
  QDate dataDoc = dia(5), dataMov = dia(5);
  std::vector<LinhaPorItem> linhas = {LinhaPorItem{}};
  std::vector<ItemPorItem> itens = {ItemPorItem{}};
};

// A document, its items (PIS and COFINS bases their value, the ISSQN base and
// value their service value) and its book lines (each the value of its group's
// items).
inline void LancarPorItem(FiscalFixture &fx, const DocPorItem &d) {
  const int doc = fx.documentoLivro(
      {.operacao = d.mov,
       .cancelado = d.cancelado ? "S" : "N",
       .documento = d.numero,
       .emitente = "00001",
       .serie = d.serie,
       .dataDocumento = d.dataDoc,
       .dataMovimento = d.dataMov,
       .colunas = {{"FMNFAPURACAO", "A"}, {"MELOCAL", "01"}}});
  for (const ItemPorItem &i : d.itens)
    fx.itemLivro({.documento = doc,
                  .grupo = i.grupo,
                  .cfop = i.cfop,
                  .valor = i.valor,
                  .colunas = {{"MEITCFOP", i.operacao},
                              {"FMITPISBASE", i.valor},
                              {"FMITCOFINSBASE", i.valor},
                              {"FMITVALORSERVICOS", i.servicos},
                              {"FMITBASEISSQN", i.servicos},
                              {"FMITVALORISSQN", i.servicos}}});
  for (const LinhaPorItem &l : d.linhas) {
    Currency valor;
    for (const ItemPorItem &i : d.itens)
      if (i.grupo == l.grupo)
        valor += i.valor;
    fx.linhaLivro(
        {.documento = doc,
         .grupo = l.grupo,
         .cfop = l.cfop,
         .movimento = d.mov,
         .cancelado = d.cancelado ? "S" : "N",
         .valor = valor,
         .tipo = d.tipo,
         .data = d.dataDoc,
         .numero = d.numero,
         .emitente = "00001",
         .operacao = l.operacao,
         .dataMovimento = d.dataMov,
         .serie = d.serie,
         .filial = "01",
         .colunas = {{"ESTADO", l.uf}, {"ESPECIE", "NF"}, {"FMPISBC", valor}}});
  }
}

// Operations 501 (ISSQN 5%), 601 (3%), 101 (entries) and 502 (no nature), then
// the month's documents.
inline void MesPorItem(FiscalFixture &fx) {
  fx.operacao({.codigo = "501",
               .cfop = "05102",
               .colunas = {{"OFISSQN", Currency(5)}}});
  fx.operacao({.codigo = "601",
               .cfop = "06102",
               .colunas = {{"OFISSQN", Currency(3)}}});
  fx.operacao({.codigo = "101", .cfop = "01102", .tipo = "5"});
  fx.operacao({.codigo = "502",
               .cfop = "05949",
               .colunas = {{"COD_NATUREZA", db::Value()}}});

  // Two book lines, groups 1 and 2, three items.
  LancarPorItem(
      fx,
      {.numero = "000100",
       .linhas = {{.uf = "SC"},
                  {.grupo = 2, .cfop = "06102", .operacao = "601", .uf = "PR"}},
       .itens = {{.valor = Currency(100), .servicos = Currency(10)},
                 {.valor = Currency(50), .servicos = Currency(5)},
                 {.grupo = 2,
                  .cfop = "06102",
                  .operacao = "601",
                  .valor = Currency(30),
                  .servicos = Currency(3)}}});
  LancarPorItem(fx,
                {.numero = "000200",
                 .itens = {{.valor = Currency(20), .servicos = Currency(0)}}});
  LancarPorItem(fx,
                {.numero = "000300",
                 .tipo = "IMP",
                 .itens = {{.valor = Currency(40), .servicos = Currency(4)}}});
  LancarPorItem(fx,
                {.numero = "000400",
                 .serie = "RZ",
                 .itens = {{.valor = Currency(7), .servicos = Currency(7)}}});
  LancarPorItem(fx,
                {.numero = "000500",
                 .serie = "03",
                 .itens = {{.valor = Currency(8), .servicos = Currency(8)}}});
  LancarPorItem(fx,
                {.numero = "000600",
                 .cancelado = true,
                 .itens = {{.valor = Currency(70), .servicos = Currency(70)}}});
  LancarPorItem(fx, {.numero = "000700",
                     .linhas = {{.cfop = "05949", .operacao = "502"}},
                     .itens = {{.cfop = "05949",
                                .operacao = "502",
                                .valor = Currency(11),
                                .servicos = Currency(0)}}});
  // Entries: the first dated by its document in February, entered in March.
  const LinhaPorItem entrada{.cfop = "01102", .operacao = "101"};
  const ItemPorItem itemEntrada{.cfop = "01102",
                                .operacao = "101",
                                .valor = Currency(90),
                                .servicos = Currency(0)};
  LancarPorItem(fx, {.numero = "000800",
                     .mov = "E",
                     .dataDoc = dia(28, 2),
                     .dataMov = dia(10),
                     .linhas = {entrada},
                     .itens = {itemEntrada}});
  LancarPorItem(fx, {.numero = "000900",
                     .mov = "E",
                     .dataDoc = dia(6),
                     .dataMov = dia(6),
                     .linhas = {entrada},
                     .itens = {itemEntrada}});
}

} // namespace ctb::test
