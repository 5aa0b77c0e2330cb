#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

// The least a table of stations needs: rows of name, URL and tag held by value.
class StationTableModel : public QAbstractTableModel
{
public:
    struct Station
    {
        QString name;
        QString url;
        QString tag;
    };

    explicit StationTableModel(std::vector<Station> stations, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<Station> m_stations;
};
