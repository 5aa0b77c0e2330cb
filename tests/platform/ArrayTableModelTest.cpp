/*
 * Checks a table model that shows an array controller's records to a Qt view, one row for each
 * arranged record. The fixture joins list, model, view and the model's selection model; its tests
 * act on one end and read the other. Filters, additions and removals on the list must appear as
 * rows and signals in the model, while edits and selections made through model or view must reach
 * the list. Signal spies are created after the starting arrangement is in place, because their
 * counts must cover the tested change alone.
 */
#include "ArrayTableModel.h"

#include <QSignalSpy>
#include <QTableView>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString Name = QStringLiteral("name");
const QString Kind = QStringLiteral("kind");

RecordRef record(const QString &name, const QString &kind)
{
    return std::make_shared<Record>(QVariantMap{{Name, name}, {Kind, kind}});
}

class ArrayTableModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.setContent({record("a", "Jazz"), record("b", "Rock"), record("c", "Jazz")});
        model = new ArrayTableModel(&list, {{Name, "Name", true}, {Kind, "Tag", false}}, &list);
        view.setModel(model);
        // setModel gives the view a selection model of its own, so the shared one has to be put in
        // afterwards; in the other order it would be replaced.
        view.setSelectionModel(model->selectionModel());
    }
    QList<int> viewRows() const
    {
        QList<int> rows;
        // selectedRows lists a row only when all its columns are selected, and promises no order,
        // hence the sort.
        for (const QModelIndex &i : model->selectionModel()->selectedRows())
            rows.append(i.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    ArrayController list;
    ArrayTableModel *model = nullptr;
    QTableView view;
};

TEST_F(ArrayTableModelTest, RowsFollowTheArrangedRecords)
{
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->data(model->index(1, 0), Qt::DisplayRole).toString(), "b");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Tag");

    // [c] ignores case, so "jazz" keeps a and c, and c moves from row 2 to row 1.
    list.setFilterPredicate(Predicate(QStringLiteral("kind MATCHES[c] %@"), "jazz"));
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->data(model->index(1, 0), Qt::DisplayRole).toString(), "c");

    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    // An added record is shown even when the filter would reject it: d is tagged Pop, yet becomes
    // row 2 behind a and c.
    list.addObject(record("d", "Pop"));
    ASSERT_EQ(inserted.size(), 1);
    // rowsInserted carries parent, first and last, so argument 1 is the first new row.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
    EXPECT_EQ(model->data(model->index(2, 1), Qt::DisplayRole).toString(), "Pop");

    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    // The index counts shown rows: 0 is a, which leaves c and d.
    list.removeObjectAtArrangedObjectIndex(0);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(model->rowCount(), 2);
}

// Setting the filter again after a change: when it shows what it showed, perhaps with rows
// more at the end, the view is told of the new rows alone and keeps its selection; any other
// outcome is a new arrangement.
TEST_F(ArrayTableModelTest, TheSameFilterAgainTellsTheViewOnlyWhatChanged)
{
    const Predicate jazz(QStringLiteral("kind MATCHES[c] %@"), "jazz");
    struct Case
    {
        const char *name;
        std::function<void(ArrayController &)> change;
        QList<int> inserted; // first row of each insertion the view is told of
        int resets;
        // Adding selects the new records, which counts once; a repeated filter that then drops a
        // selected record counts again.
        int selectionChanges;
        QStringList rows;
        QList<int> selected;
    };
    // a, b, c, d tagged Jazz, Rock, Jazz, Rock: the filter shows a and c, and c is selected.
    const auto comesIn = [](const char *kind) {
        return [kind](ArrayController &l) { l.addObject(record("e", kind)); };
    };
    const auto retag = [](qsizetype index) {
        // The index goes into the full content, not the shown rows: 3 is d, which the filter hides
        // before the change.
        return [index](ArrayController &l) { l.setValue(l.content().at(index), Kind, "Jazz"); };
    };
    // Take the lone record tagged Pop: it enters as row 2 and takes the selection, then the
    // repeated filter drops it, which gives a reset and leaves row 0 selected. With b retagged,
    // the new row falls between a and c, so a reset replaces the insertion and the selection
    // follows c from row 1 to row 2.
    const QList<Case> cases{
        {"a record that passes comes in", comesIn("Jazz"), {2}, 0, 1, {"a", "c", "e"}, {2}},
        {"nothing changed", [](ArrayController &) {}, {}, 0, 0, {"a", "c"}, {1}},
        {"a record after the last row now passes", retag(3), {2}, 0, 0, {"a", "c", "d"}, {1}},
        {"a record that fails comes in", comesIn("Pop"), {2}, 1, 2, {"a", "c"}, {0}},
        {"one that passes and one that fails come in",
         [](ArrayController &l) {
             l.addObjects({record("e", "Jazz"), record("f", "Pop")});
         },
         {2},
         1,
         2,
         {"a", "c", "e"},
         {2}},
        {"a record before the last row now passes", retag(1), {}, 1, 1, {"a", "b", "c"}, {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's list carries over from case to case, so content, filter and selection are
        // all set anew.
        list.setContent(
            {record("a", "Jazz"), record("b", "Rock"), record("c", "Jazz"), record("d", "Rock")});
        list.setFilterPredicate(jazz);
        list.setSelectionIndex(1);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        QSignalSpy selection(model->selectionModel(), &QItemSelectionModel::selectionChanged);

        c.change(list);
        list.setFilterPredicate(jazz);

        QList<int> firstRows;
        for (const QList<QVariant> &signal : std::as_const(inserted))
            firstRows.append(signal.at(1).toInt());
        EXPECT_EQ(firstRows, c.inserted);
        EXPECT_EQ(reset.size(), c.resets);
        EXPECT_EQ(selection.size(), c.selectionChanges);
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows.append(model->data(model->index(row, 0), Qt::DisplayRole).toString());
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(viewRows(), c.selected);
    }
}

TEST_F(ArrayTableModelTest, SelectionIsSharedBothWays)
{
    list.setSelectionIndexes({0, 2});
    EXPECT_EQ(viewRows(), QList<int>({0, 2}));

    view.selectRow(1);
    EXPECT_EQ(list.selectionIndexes(), QList<qsizetype>{1});

    // The list keeps a row selected; the view shows what the list kept.
    model->selectionModel()->clearSelection();
    // The row kept is the first, not row 1, which was selected before clearing.
    EXPECT_EQ(list.selectionIndexes(), QList<qsizetype>{0});
    EXPECT_EQ(viewRows(), QList<int>{0});
}

TEST_F(ArrayTableModelTest, EditsReachTheRecordOnlyInEditableColumns)
{
    QSignalSpy changed(&list, &ArrayController::rowsChanged);
    EXPECT_TRUE(model->setData(model->index(0, 0), "renamed", Qt::EditRole));
    EXPECT_EQ(list.content().at(0)->string(Name), "renamed");
    EXPECT_EQ(changed.size(), 1);

    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    // The missing flag only advises a view; a direct setData has to be refused as well.
    EXPECT_FALSE(model->setData(model->index(0, 1), "Blues", Qt::EditRole));
    EXPECT_EQ(list.content().at(0)->string(Kind), "Jazz");
}

TEST(ArrayTableModelValues, NonTextValuesAndNonDictionariesShowEmpty)
{
    ArrayController list;
    list.setContent({std::make_shared<Record>(QVariant(qint64(7))),
                     std::make_shared<Record>(QVariantMap{{Name, qint64(3)}})});
    ArrayTableModel model(&list, {{Name, "Name", true}});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), "");
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString(), "");
    // The column is editable, but this record is a bare number with no keys, so the edit fails and
    // the 7 stays.
    EXPECT_FALSE(model.setData(model.index(0, 0), "x", Qt::EditRole));
    EXPECT_EQ(list.content().at(0)->toVariant(), QVariant(qint64(7)));
}

} // namespace
