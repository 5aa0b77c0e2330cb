#include "ListView.h"

#include "AlertQueue.h"
#include "KeyedArchive.h"
#include "Localization.h"
#include "Predicate.h"
#include "Station.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleOption>

#include <algorithm>

// A MIME type, as every drag on the Linux desktop carries, named after the row archive it
// holds; the x- vendor form keeps other programs from taking it for anything of theirs.
const QString ListView::rowIndexesPboardType =
    QStringLiteral("application/x-velmora-rowindexespboardtype");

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

    // The table is its own drag source and takes drops of its own type only. The line
    // between rows is drawn here, as the item view's own indicator knows only its model's
    // types.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDefaultDropAction(Qt::CopyAction);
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

QList<qsizetype> ListView::selectedRows() const
{
    QList<qsizetype> rows;
    if (!selectionModel())
        return rows;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void ListView::keyPressEvent(QKeyEvent *event)
{
    // Backspace is the Delete key of the Mac keyboard; Delete is the key that removes items
    // on the Linux desktop. Modifiers make no difference.
    if ((event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) && removeSelected())
        return;
    const bool plainReturn = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                             !(event->modifiers() & ~Qt::KeypadModifier);
    if (plainReturn && state() != EditingState && editName())
        return;
    QTableView::keyPressEvent(event);
}

bool ListView::editName()
{
    const QModelIndex current = currentIndex();
    if (!m_model || !current.isValid())
        return false;
    edit(m_model->index(current.row(), NameColumn));
    return true;
}

bool ListView::removeSelected()
{
    const QList<qsizetype> rows = selectedRows();
    if (rows.isEmpty())
        return false;
    confirmRemoval(rows);
    return true;
}

void ListView::confirmRemoval(const QList<qsizetype> &rows)
{
    auto *alert = new QMessageBox(window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setText(Localization::string("Removing a Station"));
    alert->setInformativeText(Localization::string(
        "You are going to remove selected station. Do you want to continue ?"));
    AlertQueue::dress(alert, QMessageBox::Warning);
    QPushButton *ok = alert->addButton(Localization::string("OK"), QMessageBox::AcceptRole);
    QPushButton *cancel = alert->addButton(Localization::string("Cancel"), QMessageBox::RejectRole);
    alert->setDefaultButton(ok);
    alert->setEscapeButton(cancel);
    // The rows are those selected when the key was pressed. Should the list have changed
    // while the user decided, the list passes over positions it no longer has.
    connect(alert, &QMessageBox::finished, this, [this, alert, ok, rows] {
        if (alert->clickedButton() == ok && bank)
            bank->removeObjectsAtArrangedObjectIndexes(rows);
    });
    alert->open();
}

bool ListView::writeRows(const IndexSet &rows, QMimeData *pasteboard) const
{
    pasteboard->setData(rowIndexesPboardType, KeyedArchive::archivedData(rows));
    return true;
}

void ListView::startDrag(Qt::DropActions)
{
    const QList<qsizetype> rows = selectedRows();
    if (rows.isEmpty())
        return;
    auto *data = new QMimeData;
    if (!writeRows(IndexSet::fromPositions(rows), data)) {
        delete data;
        return;
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // The first dragged row goes along under the pointer.
    const int first = static_cast<int>(rows.first());
    drag->setPixmap(viewport()->grab(
        QRect(0, rowViewportPosition(first), viewport()->width(), rowHeight(first))));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

Qt::DropAction ListView::validateDrop(const QMimeData *, int proposed)
{
    // Every drop is a drop before a row, whatever kind of drop was proposed.
    if (m_dropRow != proposed) {
        m_dropRow = proposed;
        viewport()->update();
    }
    return Qt::CopyAction;
}

bool ListView::acceptDrop(const QMimeData *data, int row)
{
    if (spin)
        spin->startAnimation(spin);
    const auto stop = qScopeGuard([this] {
        if (spin)
            spin->stopAnimation(spin);
    });
    if (!bank || !data || !data->hasFormat(rowIndexesPboardType))
        return false;
    const qsizetype count = bank->arrangedObjects().size();
    // A payload from another table or another Velmora names rows of its own: only a set
    // that lies wholly within ours moves anything.
    const std::optional<IndexSet> rows =
        KeyedArchive::unarchivedIndexSet(data->data(rowIndexesPboardType));
    if (!rows || rows->isEmpty() || rows->lastIndex() >= count || row < 0 || row > count)
        return false;

    const qsizetype source = rows->firstIndex();
    const RecordRef record = bank->arrangedObjects().at(source);
    bank->removeObjectAtArrangedObjectIndex(source);
    // The rows below the source moved up by one when it left.
    const qsizetype target = source < row ? row - 1 : row;
    bank->insertObject(record, target);
    if (tags && tags->currentText() != Localization::string("All"))
        bank->setFilterPredicate(
            Predicate(QStringLiteral("kind MATCHES[c] %@"), tags->currentText()));
    bank->setSelectionIndex(target);
    return true;
}

int ListView::proposedRow(const QPoint &position) const
{
    const int row = rowAt(position.y());
    if (row < 0)
        return model() ? model()->rowCount() : 0;
    // As the item view decides: near the lower edge of a row is below it, anywhere else on
    // it is before it.
    const int top = rowViewportPosition(row);
    const int height = rowHeight(row);
    const int margin = std::clamp(static_cast<int>(height / 5.5), 2, 12);
    return top + height - position.y() <= margin ? row + 1 : row;
}

void ListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasFormat(rowIndexesPboardType)) {
        // Dropped files and other data belong to the window around the table.
        event->ignore();
        return;
    }
    setState(DraggingState);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ListView::dragMoveEvent(QDragMoveEvent *event)
{
    // The item view follows the pointer and scrolls near the edges; whether the drop is
    // taken is decided here alone.
    QTableView::dragMoveEvent(event);
    if (!event->mimeData()->hasFormat(rowIndexesPboardType)) {
        event->ignore();
        return;
    }
    event->setDropAction(validateDrop(event->mimeData(), proposedRow(event->position().toPoint())));
    event->accept();
}

void ListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    endDrag();
    QTableView::dragLeaveEvent(event);
}

void ListView::dropEvent(QDropEvent *event)
{
    // Never the item view's own drop: it would write a foreign view's item data into the
    // stations.
    const bool own = event->mimeData()->hasFormat(rowIndexesPboardType);
    const int row = proposedRow(event->position().toPoint());
    endDrag();
    if (own && acceptDrop(event->mimeData(), row)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ListView::endDrag()
{
    stopAutoScroll();
    setState(NoState);
    m_dropRow = -1;
    viewport()->update();
}

void ListView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    paintEmptyHint();
    if (m_dropRow < 0 || !model())
        return;
    const int rows = model()->rowCount();
    int y = 0;
    if (m_dropRow < rows)
        y = rowViewportPosition(m_dropRow);
    else if (rows > 0)
        y = rowViewportPosition(rows - 1) + rowHeight(rows - 1);
    QPainter painter(viewport());
    QStyleOption option;
    option.initFrom(this);
    option.rect = QRect(0, y, viewport()->width(), 0);
    style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &painter, this);
}

void ListView::paintEmptyHint()
{
    // Only a list without any station: a tag that shows none is no place to begin.
    if (!m_emptyHintShown || !bank || !bank->content().isEmpty())
        return;
    QPainter painter(viewport());
    QColor color = palette().color(QPalette::PlaceholderText);
    painter.setPen(color);
    const QRect area = viewport()->rect().adjusted(24, 24, -24, -24);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, emptyHint());
}

void ListView::setEmptyHintShown(bool shown)
{
    if (shown == m_emptyHintShown)
        return;
    m_emptyHintShown = shown;
    viewport()->update();
}

QString ListView::emptyHint()
{
    return Localization::string(
        QT_TRANSLATE_NOOP("Velmora", "No stations yet.\nDrop playlist files here, or choose "
                                     "Station ▸ Add Station… or File ▸ Import Playlist…"));
}
