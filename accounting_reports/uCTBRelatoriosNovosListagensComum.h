#pragma once
// What the listings share: the window's selection as one value, the common
// conditions with their bound values, and the companies an entry query reads.

#include "Query.h"
#include "uCTBRelatoriosNovosBalancete.h"
#include "uPesquisaCtb.h"

#include <QDate>
#include <QString>

namespace ctb::reports::listagens {

// The selection the window hands the ledger, the journal and the cost-centre
// listing.
struct Filtros {
    qint64 codResumidoIni = 0, codResumidoFin = 0;
    int nivel = 0;
    qint64 loteIni = 0, loteFin = 0;
    qint64 ccustoIni = 0, ccustoFin = 0;
    QString ordenacaoIni, ordenacaoFin;
    QString tipoCodigo;
    QString movimento;  // "", "C" or "S"
    QDate dataInicial, dataFinal;
};

// The "C" condition differs by listing.
enum class Listagem { Razao, Diario, CentroCusto };

// Code kind and level, on the chart row `pc` (the account code on `conta`).
void CondicoesConta(frame::Condicoes& c, const Filtros& f, const QString& conta = QStringLiteral("pc.pccodigo"));
// Cost centre, lot and movement, on the entry row `lc`.
void CondicoesLancamento(frame::Condicoes& c, const Filtros& f, Listagem listagem);
// Cost centre and lot only.
void CondicoesCentroCustoLote(frame::Condicoes& c, const Filtros& f);
// Movement only.
void CondicaoMovimento(frame::Condicoes& c, const QString& movimento, Listagem listagem);

// The companies of the journal and the cost-centre listing: the consolidation
// list when asked, else the company (they take no typed list).
SelecaoEmpresas EmpresasSemLista(int empresa, bool consolidado);

// " and <condition>" over the companies, with their codes bound.
void CondicaoEmpresas(frame::Condicoes& c, const SelecaoEmpresas& empresas, const QString& alias);

// Runs the query with the conditions' values; shows "<titulo>" and the statement
// first when the base module's SQL switch is on.
void AbrirComCondicoes(db::Query& q, const QString& sql, const frame::Condicoes& c, const QString& titulo);

// The progress window while a listing runs, hidden whatever happens.
class Progresso {
public:
    Progresso(int maximo);
    ~Progresso();
    void avancar();
};

}  // namespace ctb::reports::listagens
