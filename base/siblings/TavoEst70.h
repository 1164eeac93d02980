#pragma once
// The stock module's figure the fiscal files need: a product's quantity in stock
// on a past date. The module answers through the provider installed here; the
// default reads the invoice items (ACEM14IT) of this database.

#include "Currency.h"

#include <QDate>
#include <QString>
#include <memory>

namespace ug {

class ProvedorEstoque {
public:
    virtual ~ProvedorEstoque() = default;
    // The quantity of `produto` in stock at the end of `data`.
    virtual ctb::Currency PosicaoEstoquePassado(const QString& produto, const QDate& data) = 0;
};

// Through the installed provider, else the default: the product's item quantities
// (code compared in upper case) dated up to `data`, entries (operations whose
// TIPO_OP is "0", "5", "A" or "D") minus every other item, counting only items
// whose BAIXA is "S", null or blank.
ctb::Currency PosicaoEstoquePassado(const QString& produto, const QDate& data);
// The default's statement, with :produto and :data to bind.
QString InstrucaoPosicaoEstoque();

// Installs a provider in place of the default; nullptr goes back to the default.
void InstalarProvedorEstoque(std::shared_ptr<ProvedorEstoque> provedor);

}  // namespace ug
