#pragma once

#include <QAbstractTableModel>

// The topic table's rows: the heads of the help topic list, read afresh at every reload.
class HelpTopicModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The list was replaced or filtered: the table asks for everything again.
    void reloadData();
};
