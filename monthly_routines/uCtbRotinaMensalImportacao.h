#pragma once
// What the billing and title imports share: the typed period, the checks before
// a run, and their search in the window's one result set.

#include "Connection.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace ctb::ui {
class DbGrid;
}

namespace ctb::monthly_routines {

class TfmCtbRotinaMensal;

// A typed day: none for the empty mask; text that is no date stops with the
// warning "Data informada inválida.".
std::optional<QDate> DiaDigitado(const QString& texto);

// The checks before an import reads anything: a start day (an empty one stops as
// a date that is none), not before the processing date, and a whole lot number.
// Returns the lot.
int VerificarInicioELote(const QString& inicio, const QString& lote);

// A search statement and its bound values, written together.
struct Consulta {
    QString sql;
    db::Params params;
    // Binds the value and writes its marker.
    Consulta& operator<<(const db::Value& v);
    Consulta& operator<<(const QString& texto);
    Consulta& operator<<(const char* texto) { return *this << QString::fromUtf8(texto); }
};

// Opens the statement in quPesquisa, shown first under `tituloSql` with the SQL
// switch on. A failure shows `aviso(failure text)` and stops with the query
// closed; an empty result says "Nenhum Registro Encontrado." and goes on.
void AbrirPesquisa(TfmCtbRotinaMensal& j, const Consulta& c, const QString& tituloSql,
                   const std::function<QString(const QString&)>& aviso);
// The same without the empty-result message; with a trace mark, the statement
// with its values is traced there as "SQL-->" before it opens.
void AbrirConsulta(TfmCtbRotinaMensal& j, const Consulta& c, const QString& tituloSql,
                   const std::function<QString(const QString&)>& aviso, const QString& marcaRastro = {});

// A grid column: its field, title, display format and edit mask (empty: none).
struct Coluna {
    QString campo, titulo, formato, mascara;
};
// Clears the window's grids and binds `grade` to quPesquisa with these columns.
void MostrarColunas(TfmCtbRotinaMensal& j, ui::DbGrid& grade, const std::vector<Coluna>& colunas);

}  // namespace ctb::monthly_routines
