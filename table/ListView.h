#pragma once

#include "platform/ArrayController.h"
#include "platform/ArrayTableModel.h"
#include "platform/BusyIndicator.h"

#include <QComboBox>
#include <QPointer>
#include <QTableView>

// The station table: the arranged stations of the list, one per row, with their marker,
// name and tag. Return edits the selected station's name in place.
class ListView : public QTableView
{
    Q_OBJECT

public:
    enum Column { MarkerColumn, NameColumn, TagColumn };

    explicit ListView(QWidget *parent = nullptr);

    // Connects the table to the station list, the tag menu and the spinner.
    void setOutlets(ArrayController *bank, QComboBox *tags, BusyIndicator *spin);

    QPointer<ArrayController> bank;
    QPointer<QComboBox> tags;
    QPointer<BusyIndicator> spin;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ArrayTableModel *m_model = nullptr;
};
