#pragma once

#include "ArrayController.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>

// Shows the arranged records of a list controller as a table, one record per row and one key
// per column, and keeps a view's selection and the controller's selection the same.
class ArrayTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString key;
        QString title;
        bool editable = false;
    };

    ArrayTableModel(ArrayController *controller, QList<Column> columns, QObject *parent = nullptr);

    ArrayController *controller() const { return m_controller; }
    // The selection model to give the view; the model owns it.
    QItemSelectionModel *selectionModel() const { return m_selectionModel; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void showControllerSelection();
    void takeViewSelection();

    QPointer<ArrayController> m_controller;
    QList<Column> m_columns;
    QItemSelectionModel *m_selectionModel;
    bool m_syncing = false;
};
