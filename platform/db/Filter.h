#pragma once
// The filter language of datasets: comparisons (=, <>, <, <=, >, >=) of fields with
// numbers, quoted texts and dates, "in (...)", "is [not] null", and, or, not,
// parentheses, True and False. A literal compared with a field takes the field's
// type, so 'dd/mm/yyyy' against a date field is a date. Null compares false.

#include <QString>
#include <functional>

namespace ctb::db {

class DataSet;

// Raises DataSetError ("Filtro inválido: ...") on a malformed text or an unknown field.
std::function<bool(DataSet&)> compileFilter(const QString& text, DataSet& dataSet);

}  // namespace ctb::db
