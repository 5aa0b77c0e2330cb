/*
 * Passes the controller's change signals on as the begin and end calls that Qt views expect, and
 * reads cells straight from the arranged records, so no copy of the data has to be kept in step.
 * An edit goes to the controller through setData and comes back to the views as rowsChanged.
 * Selection travels both ways, through showControllerSelection and takeViewSelection, and the
 * shared m_syncing flag stops one from setting off the other.
 */
#include "ArrayTableModel.h"

#include <algorithm>

ArrayTableModel::ArrayTableModel(ArrayController *controller, QList<Column> columns,
                                 QObject *parent)
    : QAbstractTableModel(parent), m_controller(controller), m_columns(std::move(columns)),
      m_selectionModel(new QItemSelectionModel(this, this))
{
    auto row = [](qsizetype r) { return static_cast<int>(r); };
    // Views must hear the begin call while the old rows still stand and the end call once the new
    // ones do, so each pair of controller signals has to enclose the change to the arranged list.
    connect(controller, &ArrayController::aboutToRearrange, this, [this] { beginResetModel(); });
    connect(controller, &ArrayController::rearranged, this, [this] { endResetModel(); });
    connect(controller, &ArrayController::aboutToAppend, this,
            [this, row](qsizetype first, qsizetype last) {
                beginInsertRows({}, row(first), row(last));
            });
    connect(controller, &ArrayController::appended, this, [this] { endInsertRows(); });
    connect(controller, &ArrayController::aboutToInsert, this,
            [this, row](qsizetype index) { beginInsertRows({}, row(index), row(index)); });
    connect(controller, &ArrayController::inserted, this, [this] { endInsertRows(); });
    connect(controller, &ArrayController::aboutToRemove, this,
            [this, row](qsizetype index) { beginRemoveRows({}, row(index), row(index)); });
    connect(controller, &ArrayController::removed, this, [this] { endRemoveRows(); });
    connect(controller, &ArrayController::rowsChanged, this,
            [this, row](qsizetype first, qsizetype last, const QString &key) {
                // Two columns may show the same key, so the search goes on after a match; a key
                // without a column emits nothing.
                for (int c = 0; c < m_columns.size(); ++c)
                    if (m_columns.at(c).key == key)
                        Q_EMIT dataChanged(index(row(first), c), index(row(last), c));
            });
    connect(controller, &ArrayController::selectionChanged, this,
            &ArrayTableModel::showControllerSelection);
    connect(m_selectionModel, &QItemSelectionModel::selectionChanged, this,
            &ArrayTableModel::takeViewSelection);
    // The connections report later changes only, so the selection the controller already has is
    // fetched here.
    showControllerSelection();
}

int ArrayTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children. The controller
    // pointer turns null when the controller is destroyed, which leaves an empty table.
    if (parent.isValid() || !m_controller)
        return 0;
    return static_cast<int>(m_controller->arrangedObjects().size());
}

int ArrayTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ArrayTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) || !m_controller)
        return {};
    // Values that are not strings show as empty cells: the table shows texts only.
    return m_controller->arrangedObjects()
        .at(index.row())
        ->string(m_columns.at(index.column()).key);
}

bool ArrayTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_controller ||
        !m_columns.at(index.column()).editable)
        return false;
    // Held by value, so it does not depend on the arranged list staying as it is while setValue
    // tells the observers.
    const RecordRef record = m_controller->arrangedObjects().at(index.row());
    if (!record->isDictionary())
        return false;
    // No dataChanged here: it follows from the controller's rowsChanged, as for changes made
    // elsewhere.
    m_controller->setValue(record, m_columns.at(index.column()).key, value.toString());
    return true;
}

Qt::ItemFlags ArrayTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Rows may be dragged; the view decides whether drags start and what they carry.
    if (index.isValid())
        flags |= Qt::ItemIsDragEnabled;
    if (index.isValid() && m_columns.at(index.column()).editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant ArrayTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns.at(section).title;
    // Row headers get the base class's numbers, which start at 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ArrayTableModel::showControllerSelection()
{
    if (m_syncing || !m_controller)
        return;
    m_syncing = true;
    // Consecutive rows become one range, so a large selection stays cheap to show.
    QItemSelection selection;
    const QList<qsizetype> &rows = m_controller->selectionIndexes();
    const int lastColumn = columnCount() - 1;
    // Rows 2, 3, 4, 7 give the ranges 2 to 4 and 7 to 7; this relies on the controller's positions
    // being sorted.
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows.at(j + 1) == rows.at(j) + 1)
            ++j;
        selection.select(index(static_cast<int>(rows.at(i)), 0),
                         index(static_cast<int>(rows.at(j)), lastColumn));
        i = j + 1;
    }
    m_selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!rows.isEmpty()) {
        const QModelIndex current = m_selectionModel->currentIndex();
        const int column = current.isValid() ? current.column() : 0;
        // NoUpdate moves the current cell to the first selected row, in the same column, without
        // touching the selection just made.
        m_selectionModel->setCurrentIndex(index(static_cast<int>(rows.first()), column),
                                          QItemSelectionModel::NoUpdate);
    }
    m_syncing = false;
}

void ArrayTableModel::takeViewSelection()
{
    if (m_syncing || !m_controller)
        return;
    QList<qsizetype> rows;
    for (const QItemSelectionRange &range : m_selectionModel->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.append(r);
    // Ranges come in no set order and may share rows when single cells are selected: 4 to 5 and 2
    // to 4 become 2, 3, 4, 5.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    m_syncing = true;
    m_controller->setSelectionIndexes(rows);
    // Cleared before the comparison, since showControllerSelection returns at once while it is
    // set.
    m_syncing = false;
    // The controller may have refused an empty selection: show what it kept.
    if (m_controller->selectionIndexes() != rows)
        showControllerSelection();
}
