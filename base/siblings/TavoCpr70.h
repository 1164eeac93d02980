#pragma once
// The event hook of the sibling module: the data module tells it of every dataset
// event. It does nothing in this program; tests can watch its calls.

#include <QString>
#include <functional>

namespace ctb::db {
class DataSet;
}

namespace ug {

// Event: "ONNEWRECORD", "BEFOREPOST", "AFTERPOST", "BEFOREDELETE" or "AFTERDELETE".
void HalvDevVerificarEvento(ctb::db::DataSet& dataSet, const QString& event);
// Tests watch the calls here; nullptr stops watching.
void ObservarVerificarEvento(std::function<void(ctb::db::DataSet&, const QString&)> observer);

}  // namespace ug
