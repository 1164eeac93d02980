#pragma once
// The general lookup's kinds: for each configured kind, what the export hands the
// dialog (caption, table, joins, search rows, grid columns), where its dataset
// comes from, the condition it sets and the display rules of its result.

#include "DataSet.h"
#include "Query.h"
#include "uPesqGeralCtbSql.h"

#include <functional>
#include <memory>

namespace ctb::frame {

// The kind's dataset, read only for its field list, and what the lookup made for
// it and frees afterwards (never a dataset another module handed over).
struct DataSetPesquisa {
    std::unique_ptr<db::DataSet> proprio;
    db::DataSet* dataSet = nullptr;
};

struct TipoPesquisaCtb {
    ConfiguracaoPesquisa configuracao;
    std::function<DataSetPesquisa()> dataSet;
    // The mandatory condition the kind writes before its dialog is built; none when empty.
    std::function<QString()> instrucaoObrigatoria;
    // Display rules applied each time the result opens; the kind's dataset lends its fields' rules.
    std::function<void(db::Query& consulta, const db::DataSet* dataSet)> aoAbrir;
};

// The dataset a module's export hands over for `nome`: an empty query is put in
// first and stays (with no fields) when the export does not know the name; the
// lookup frees it when it returns.
DataSetPesquisa DataSetDeModulo(const std::function<void(const QString&, db::DataSet*&)>& exporta,
                                const QString& nome);

// The kind's entry; null for a kind without one.
const TipoPesquisaCtb* TipoPesquisaConfigurado(int tipo);

}  // namespace ctb::frame
