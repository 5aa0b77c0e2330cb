#pragma once

#include "ArrayController.h"
#include "ArrayTableModel.h"
#include "BusyIndicator.h"
#include "IndexSet.h"

#include <QComboBox>
#include <QPointer>
#include <QTableView>

class QMimeData;

// The station table: the arranged stations of the list, one per row, with their marker,
// name and tag. Return edits the selected station's name in place; Backspace or Delete
// removes the selected stations once the user confirms; a row dragged elsewhere in the
// table moves its station there.
class ListView : public QTableView
{
    Q_OBJECT

public:
    enum Column { MarkerColumn, NameColumn, TagColumn };

    // The type of the table's own drags: the dragged rows as the keyed archive of an index
    // set. Drags of any other type are none of the table's business.
    static const QString rowIndexesPboardType;

    explicit ListView(QWidget *parent = nullptr);

    // Connects the table to the station list, the tag menu and the spinner.
    void setOutlets(ArrayController *bank, QComboBox *tags, BusyIndicator *spin);

    // The table as its own drag source and drop target. A drag of rows puts them on the
    // drag's data; a drop anywhere is a drop before a row (row count: after the last); the
    // drop moves the lowest dragged row there. acceptDrop answers whether it moved one.
    bool writeRows(const IndexSet &rows, QMimeData *pasteboard) const;
    Qt::DropAction validateDrop(const QMimeData *data, int proposedRow);
    bool acceptDrop(const QMimeData *data, int row);

    // Return's edit of the current station's name in place, and the Delete key's removal of
    // the selected stations once confirmed; each answers whether there was a station for it.
    bool editName();
    bool removeSelected();
    // What the table of a list without stations shows in its middle: how to begin.
    static QString emptyHint();
    // Whether an empty list shows that hint; shown unless turned off.
    void setEmptyHintShown(bool shown);

    QPointer<ArrayController> bank;
    QPointer<QComboBox> tags;
    QPointer<BusyIndicator> spin;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<qsizetype> selectedRows() const;
    void confirmRemoval(const QList<qsizetype> &rows);
    int proposedRow(const QPoint &position) const;
    void endDrag();
    void paintEmptyHint();

    ArrayTableModel *m_model = nullptr;
    bool m_emptyHintShown = true;
    int m_dropRow = -1; // where the drag in progress would land; -1 when none is over us
};
