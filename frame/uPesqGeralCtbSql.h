#pragma once
// The general lookup's statements: a kind's configuration and what the user typed
// in, the search statement, its count and the values both bind out. Typed values
// never enter the statements' text.

#include "Field.h"
#include "Connection.h"
#include "TiposPesquisaCtb.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ctb::frame {

// One search row: its caption, its column expression (a column of the table or
// an alias of a joined table plus a column), its type code ("S" text, "N" number,
// "I" integer, "D" date, "H" time), its edit's maximum length (0: no limit) and
// what its button searches (0 nothing, 1 suppliers).
struct LinhaPesquisa {
    QString titulo, campo, tipo;
    int tamanho = 0;
    int pesquisa = 0;
};

// A grid column: its name in the select list (qualified with a table when two
// joined tables share it; the grid shows it by the bare name), title and width.
struct ColunaGrade {
    QString campo, titulo;
    int largura = 0;
};

// A kind: the window's caption, the table (unaliased in the statements), whole
// join clauses, one to six search rows and the grid's columns.
struct ConfiguracaoPesquisa {
    TTipoPesquisa tipo = tpGrupo;
    QString titulo, tabela;
    QStringList juncoes;
    std::vector<LinhaPesquisa> linhas;
    std::vector<ColunaGrade> grade;
};

// A field of the kind's dataset, as the alternative filter compares it.
struct CampoAlternativo {
    QString nome;
    db::FieldType tipo = db::FieldType::String;
    int tamanho = 0;
};

// What the user typed and chose.
struct ValoresPesquisa {
    QStringList textos;  // each row's edit text (a masked edit's stored text)
    int onde = 1;        // 0 "Começando com", 1 "Contendo", 2 "Terminando com"
    int ordem = 0;       // the row whose column orders the rows
    std::optional<CampoAlternativo> alternativo;
    QString textoAlternativo;
    QString instrucaoObrigatoria;  // in place of the default where line when not empty
};

struct InstrucaoPesquisa {
    QString pesquisa, contagem;
    db::Params valores;  // bound by both statements
};

// Raises "Valor inválido no filtro: '...'." for a date, number or integer that
// does not read as one.
InstrucaoPesquisa MontaInstrucaoPesquisa(const ConfiguracaoPesquisa& configuracao, const ValoresPesquisa& valores);

// True when `nome` is not empty and equals one of `nomes`, whatever the case.
bool LocalizaCampoArray(const QString& nome, const QStringList& nomes);

}  // namespace ctb::frame
