#include "table/ListView.h"

#include "library/Station.h"
#include "platform/Localization.h"

#include <QHeaderView>
#include <QKeyEvent>

ListView::ListView(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Double click plays a station; only Return starts an edit.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->hide();
    // Fixed row heights let the table lay out a hundred thousand rows without measuring them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
}

void ListView::setOutlets(ArrayController *bank_, QComboBox *tags_, BusyIndicator *spin_)
{
    bank = bank_;
    tags = tags_;
    spin = spin_;
    delete m_model;
    m_model = new ArrayTableModel(bank_,
                                  {{Station::Stat, QString(), false},
                                   {Station::Name, Localization::string("Name"), true},
                                   {Station::Kind, Localization::string("Tag"), false}},
                                  this);
    setModel(m_model);
    // The view made a selection model of its own for the model; the model's replaces it, so
    // that the list and the view share one selection.
    QItemSelectionModel *own = selectionModel();
    setSelectionModel(m_model->selectionModel());
    delete own;
    QHeaderView *header = horizontalHeader();
    header->setSectionResizeMode(MarkerColumn, QHeaderView::Fixed);
    header->resizeSection(MarkerColumn, fontMetrics().horizontalAdvance(QStringLiteral("MM")));
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(TagColumn, QHeaderView::Interactive);
    header->resizeSection(TagColumn, fontMetrics().horizontalAdvance(QLatin1Char('M')) * 12);
}

void ListView::keyPressEvent(QKeyEvent *event)
{
    const bool plainReturn = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                             !(event->modifiers() & ~Qt::KeypadModifier);
    if (plainReturn && m_model && state() != EditingState) {
        const QModelIndex current = currentIndex();
        if (current.isValid()) {
            edit(m_model->index(current.row(), NameColumn));
            return;
        }
    }
    QTableView::keyPressEvent(event);
}
