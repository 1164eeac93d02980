#pragma once
// How every output file is written (inside the report library only).

#include <QByteArray>
#include <QString>

namespace ctb::report::detail {

// Writes the bytes to a temporary file beside path and then moves it over path,
// so that a failure leaves no file and an existing one is replaced only on success.
bool saveWhole(const QString& path, const QByteArray& bytes);

}  // namespace ctb::report::detail
