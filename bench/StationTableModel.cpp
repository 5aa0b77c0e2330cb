/*
 * Serves a fixed vector of stations to a view as a read-only table of three columns. The rows
 * never change after construction, so no insert or reset signals are needed.
 */
#include "StationTableModel.h"

StationTableModel::StationTableModel(std::vector<Station> stations, QObject *parent)
    : QAbstractTableModel(parent), m_stations(std::move(stations))
{}

int StationTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_stations.size());
}

int StationTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant StationTableModel::data(const QModelIndex &index, int role) const
{
    // Other roles get an invalid QVariant, which leaves font, colour and alignment to the view.
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const Station &station = m_stations.at(static_cast<size_t>(index.row()));
    switch (index.column()) {
    case 0:
        return station.name;
    case 1:
        return station.url;
    default:
        return station.tag;
    }
}

QVariant StationTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0:
        return QStringLiteral("Name");
    case 1:
        return QStringLiteral("URL");
    default:
        return QStringLiteral("Tag");
    }
}
