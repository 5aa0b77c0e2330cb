#pragma once

#include "DirectoryJson.h"
#include "StandardCompare.h"

#include <QAbstractTableModel>
#include <QList>

// The stations a search found, in the directory's order (the most played first) until a
// column is sorted. Pages appended later take their places in the chosen order. Rows can be
// dragged out as stations.
class DirectoryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Marker, Name, Tags, Country, Codec, Bitrate, Votes, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A column below 0 goes back to the directory's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    void clear();
    void append(const QList<DirectoryEntry> &entries);
    const DirectoryEntry &entry(int row) const { return m_rows[row].entry; }

    // The marker of the rows that play that stream: "▶︎" once it came up, "×" when it failed.
    void mark(const QString &streamUrl, const QString &marker);
    void clearMarkers();

private:
    struct Row
    {
        DirectoryEntry entry;
        qsizetype arrival = 0; // the place in the directory's order
    };
    bool before(const Row &a, const Row &b) const;
    // Changes the order of the rows; selections follow their stations.
    template <typename Change> void reorder(Change change);
    void markRows(const QString &streamUrl);

    QList<Row> m_rows;
    StandardCompare m_compare;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_markedUrl;
    QString m_marker;
};
