#pragma once
// A section of the assessment registers by CFOP group, entries (groups 1 to 3)
// or exits (5 to 7): rule, title, the header lines, rule, a line per row, then
// the groups' subtotals from the window's running totals and their total.

#include "Currency.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace ctb::db {
class Query;
}
namespace ctb::fiscal_reports {
class TfmLFRelatorios64;
}

namespace ctb::fiscal_assessment {

// The running total of a group's column: "5.000 Valor Contábil".
QString ChaveGrupo(const QString& grupo, const char* rubrica);
// A CFOP's group: its second character, read past the mark of a line whose
// amounts do not add up.
QString GrupoCFOP(const QString& cfop);
// The CFOP, or with the description width the CFOP, " - " and its nature text,
// looked up as the CFOP came, mark included.
QString RotuloCFOP(const QString& cfop, int descricao);
// A title in 300 between two rules.
void Titulo(fiscal_reports::TfmLFRelatorios64& janela, const QString& texto);

// Entries or exits: the groups, and the labels a register gives their subtotals.
struct SecaoCFOP {
    bool saida;
    std::array<const char*, 3> grupos;
    std::array<const char*, 3> rotulos;
};

// A column of the detail lines: the query's column and its width; a totalled
// one names its running total and that total's width on the subtotal lines.
struct ColunaSecao {
    const char* campo;
    int largura;
    const char* rubrica = nullptr;  // none: printed only
    int subtotal = 0;
};

struct DesenhoSecao {
    const SecaoCFOP& secao;
    QStringList cabecalho;  // the header lines
    int recuo;              // blanks before the CFOP
    int cfop;               // the CFOP's width, the description's included
    int descricao;          // the description's width; 0: the CFOP alone
    std::vector<ColunaSecao> colunas;
    int rotulo;  // the subtotal labels' width, "TOTAIS"'s too
};

// By group and totalled column: the subtotals as the running totals keep them
// and the sums of the rows as read, untruncated; the total line's figures.
struct SomasSecao {
    std::array<std::vector<Currency>, 3> subtotais;
    std::array<std::vector<Currency>, 3> lidos;
    std::vector<Currency> totais;
};

// Zeros for a section that was not asked for.
SomasSecao SomasVazias(size_t colunas);

// Prints the section over the query's rows, the running totals reset first; a
// row of any other group is printed and counted nowhere.
SomasSecao MontarSecao(fiscal_reports::TfmLFRelatorios64& janela, const DesenhoSecao& d, db::Query& consulta);

}  // namespace ctb::fiscal_assessment
