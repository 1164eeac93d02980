/*
 * Relays a dataset's notices to the registered links first, then to the onDataChange or
 * onStateChange callback where the notice has one. The loops run over a copy of m_links, so a link
 * may add or remove itself while it is being told.
 */
#include "DataSource.h"

#include "DataSet.h"

namespace ctb::db {

DataSource::DataSource(DataSet* dataSet) { setDataSet(dataSet); }

DataSource::~DataSource()
{
    // Detaching comes first, so links hear activeChanged with dataSet() already null, and then
    // dataSourceDestroyed. With no dataset set, only the second notice is sent.
    setDataSet(nullptr);
    for (auto* l : QList<DataLink*>(m_links))
        l->dataSourceDestroyed();
}

void DataSource::setDataSet(DataSet* ds)
{
    if (ds == m_ds)
        return;
    if (m_ds)
        m_ds->m_sources.removeAll(this);
    m_ds = ds;
    if (m_ds)
        m_ds->m_sources.append(this);
    activeChanged();
}

void DataSource::addLink(DataLink* link)
{
    if (!m_links.contains(link))
        m_links.append(link);
}

void DataSource::removeLink(DataLink* link) { m_links.removeAll(link); }

bool DataSource::edit()
{
    if (!m_ds || !m_ds->isActive())
        return false;
    if (m_ds->isEditing())
        return true;
    if (!autoEdit)
        return false;
    m_ds->edit();
    // The state is read back instead of assumed, so the caller gets false when the dataset did not
    // enter edit.
    return m_ds->isEditing();
}

void DataSource::dataSetChanged()
{
    for (auto* l : QList<DataLink*>(m_links))
        l->dataSetChanged();
    if (onDataChange)
        onDataChange(*this, nullptr);
}

void DataSource::recordChanged(Field* f)
{
    for (auto* l : QList<DataLink*>(m_links))
        l->recordChanged(f);
    if (onDataChange)
        onDataChange(*this, f);
}

void DataSource::stateChanged()
{
    for (auto* l : QList<DataLink*>(m_links))
        l->stateChanged();
    if (onStateChange)
        onStateChange(*this);
}

void DataSource::activeChanged()
{
    for (auto* l : QList<DataLink*>(m_links))
        l->activeChanged();
}

void DataSource::updateData()
{
    for (auto* l : QList<DataLink*>(m_links))
        l->updateData();
}

}  // namespace ctb::db
