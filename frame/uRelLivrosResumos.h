#pragma once
// The summaries that close a book register: by operation, by state and CFOP,
// and by state, each shown or not as the book's flags say (inside the register
// layout only).

#include "Report.h"

#include <memory>
#include <vector>

namespace ctb::frame {

// Which summaries print; the totals band decides, from the book's flags.
struct ResumosVisiveis {
    bool porOperacao = false, porUfOperacao = false, porUf = false;
};

// One line of amounts of a summary row: its label and the columns of base, tax,
// exempt and other amounts (nullptr: not printed).
struct LinhaResumo {
    const char* rotulo;
    const char* base;
    const char* imposto;
    const char* isentas;
    const char* outras;
};

void ResumosLivroFiscal(report::Report& r, db::DataSet& porOperacao, db::DataSet& porUfOperacao, db::DataSet& porUf,
                        const std::vector<LinhaResumo>& linhas, std::shared_ptr<const ResumosVisiveis> visiveis);

}  // namespace ctb::frame
