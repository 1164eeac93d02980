#include "TavoCpr70.h"

namespace ug {

namespace {
std::function<void(ctb::db::DataSet&, const QString&)>& observer()
{
    static std::function<void(ctb::db::DataSet&, const QString&)> o;
    return o;
}
}  // namespace

void HalvDevVerificarEvento(ctb::db::DataSet& dataSet, const QString& event)
{
    if (observer())
        observer()(dataSet, event);
}

void ObservarVerificarEvento(std::function<void(ctb::db::DataSet&, const QString&)> o) { observer() = std::move(o); }

}  // namespace ug
