/*
 * Drives the station table with drag payloads and drop positions and checks the resulting order in
 * the bank, in the view and in the store. A payload is made by the table itself or by hand and
 * dropped at a point or a row; the outcome is read back as names, selection and a count of
 * reported changes. That count runs on between steps, so a test sets it to 0 before the drop it
 * measures.
 */
#include "TableFixture.h"

#include "KeyedArchive.h"
#include "Localization.h"

#include <QStandardItemModel>
#include <QUrl>

#include <memory>

namespace {

class DragTest : public TableFixture
{
protected:
    // What the table puts on a drag of these rows.
    std::unique_ptr<QMimeData> dragOf(const QList<qsizetype> &rows) const
    {
        auto data = std::make_unique<QMimeData>();
        EXPECT_TRUE(table->writeRows(IndexSet::fromPositions(rows), data.get()));
        return data;
    }
    // Carries the bytes under the table's own type, so a refusal comes from what they hold and not
    // from the format.
    std::unique_ptr<QMimeData> payload(const QByteArray &bytes) const
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(ListView::rowIndexesPboardType, bytes);
        return data;
    }
    // A drop before the row; the row count drops below the last row.
    QPoint before(int row) const
    {
        const int rows = table->model()->rowCount();
        if (row < rows)
            return middleOf(row);
        // There is no row to aim at past the end: with five rows, before(5) starts from the middle
        // of row 4 and goes two row heights down, well below its lower edge.
        return middleOf(rows - 1) + QPoint(0, table->rowHeight(rows - 1) * 2);
    }

    void expectUnchanged(const QStringList &names)
    {
        EXPECT_EQ(contentNames(), names);
        EXPECT_EQ(counter.changes, 0);
        EXPECT_FALSE(window->spin()->isAnimating());
    }
};

struct Move
{
    const char *name;
    QList<qsizetype> dragged;
    // Counted before the dragged row is taken out. Row 1 dropped at 4 lands at 3: without b the
    // list is a, c, d, e, and the gap before e is now position 3. Moving up needs no such step:
    // row 3 dropped at 1 lands at 1.
    int dropRow;
    QStringList after;
    qsizetype selected;
};
void PrintTo(const Move &m, std::ostream *os)
{
    *os << m.name;
}

class MoveTest : public DragTest, public ::testing::WithParamInterface<Move>
{
};

// Without a filter: only the lowest dragged row moves, it ends up selected, and the store
// holds the new order.
TEST_P(MoveTest, MovesTheLowestDraggedRowBeforeTheDropRow)
{
    startWithFive();
    const Move &m = GetParam();
    const auto data = dragOf(m.dragged);
    counter.changes = 0;
    ASSERT_TRUE(dropAt(data.get(), before(m.dropRow)));

    EXPECT_EQ(contentNames(), m.after);
    EXPECT_EQ(bank->selectionIndexes(), QList<qsizetype>{m.selected});
    // The removal and the insertion, each reported even where the station stays put.
    EXPECT_EQ(counter.changes, 2);
    EXPECT_EQ(storedNames(), m.after);
    EXPECT_FALSE(window->spin()->isAnimating());
}

INSTANTIATE_TEST_SUITE_P(
    Drops, MoveTest,
    ::testing::Values(
        Move{"ToTheTop", {2}, 0, {"c", "a", "b", "d", "e"}, 0},
        Move{"BelowTheLastRow", {0}, 5, {"b", "c", "d", "e", "a"}, 4},
        Move{"OntoItself", {2}, 2, {"a", "b", "c", "d", "e"}, 2},
        Move{"JustBelowItself", {2}, 3, {"a", "b", "c", "d", "e"}, 2},
        Move{"Down", {1}, 4, {"a", "c", "d", "b", "e"}, 3},
        Move{"Up", {3}, 1, {"a", "d", "b", "c", "e"}, 1},
        Move{"SeveralRowsOnlyTheLowestMoves", {1, 3, 4}, 0, {"b", "a", "c", "d", "e"}, 0},
        Move{"SeveralRowsDroppedBelowThem", {0, 1}, 5, {"b", "c", "d", "e", "a"}, 4}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DragTest, NearTheLowerEdgeOfARowIsBelowIt)
{
    startWithFive();
    const auto data = dragOf({0});
    const QRect row = table->visualRect(table->model()->index(1, 1));
    // The bottom pixel of row 1 counts as a drop before row 2. With a taken out from above, that
    // gap is position 1, which gives b, a, c, d, e.
    ASSERT_TRUE(dropAt(data.get(), QPoint(row.center().x(), row.bottom())));
    EXPECT_EQ(contentNames(), (QStringList{"b", "a", "c", "d", "e"}));
    const QRect top = table->visualRect(table->model()->index(0, 1));
    ASSERT_TRUE(dropAt(dragOf({2}).get(), QPoint(top.center().x(), top.top())));
    EXPECT_EQ(contentNames(), (QStringList{"c", "b", "a", "d", "e"}));
}

// Under a tag, positions are those of the stations shown; the station moves among them and
// the filter is set again.
TEST_F(DragTest, UnderATagMovesAmongTheStationsShownAndFiltersAgain)
{
    startWithFive();
    pick("Jazz");
    ASSERT_EQ(shownNames(), (QStringList{"a", "c", "e"}));
    counter.changes = 0;
    ASSERT_TRUE(dropAt(dragOf({2}).get(), before(0)));

    EXPECT_EQ(shownNames(), (QStringList{"e", "a", "c"}));
    EXPECT_EQ(contentNames(), (QStringList{"e", "a", "b", "c", "d"}));
    EXPECT_EQ(bank->selectionIndexes(), QList<qsizetype>{0});
    EXPECT_EQ(counter.changes, 3) << "removal, insertion and the filter";
    ASSERT_TRUE(bank->filterPredicate());
    EXPECT_EQ(window->tags()->currentText(), "Jazz");
    EXPECT_EQ(storedNames(), (QStringList{"e", "a", "b", "c", "d"}));

    // Below the last station shown is not the end of the whole list: e goes in right after c, the
    // last one shown, and so stays ahead of d, which the tag hides.
    ASSERT_TRUE(dropAt(dragOf({0}).get(), before(3)));
    EXPECT_EQ(shownNames(), (QStringList{"a", "c", "e"}));
    EXPECT_EQ(bank->selectionIndexes(), QList<qsizetype>{2});
    EXPECT_EQ(storedNames(), (QStringList{"a", "b", "c", "e", "d"}));
}

// A drag of the table's type that does not describe rows of this table moves nothing.
TEST_F(DragTest, PayloadsThatNameNoRowsOfThisTableMoveNothing)
{
    startWithFive();
    const QStringList names{"a", "b", "c", "d", "e"};
    // A readable property list laid out as an archive, but its root, entry 1 of $objects, is a
    // plain list and not an index set.
    const QVariantMap otherClass{{"$archiver", "NSKeyedArchiver"},
                                 {"$version", 100000},
                                 {"$top", QVariantMap{{"root", QVariant::fromValue(PlistUid{1})}}},
                                 {"$objects", QVariantList{"$null", QVariantList{1}}}};
    // Five rows make 0 to 4 the positions that exist, so 5 is the first one out. In the last case
    // row 1 exists and would be the one to move, yet the 9 beside it refuses the whole drop.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"no data", {}},
        {"unreadable", "not an archive"},
        {"another class", PropertyList::writeBinary(otherClass)},
        {"an empty set", KeyedArchive::archivedData(IndexSet())},
        {"a row past the last", KeyedArchive::archivedData(IndexSet::fromPositions({5}))},
        {"rows partly past the last", KeyedArchive::archivedData(IndexSet::fromPositions({1, 9}))},
    };
    for (const auto &c : cases) {
        counter.changes = 0;
        EXPECT_FALSE(dropAt(payload(c.bytes).get(), before(0))) << c.what;
        expectUnchanged(names);
    }
    // The drop operations themselves, with no data at all and with a drop row off the table.
    EXPECT_FALSE(table->acceptDrop(nullptr, 0));
    // Drop rows run from 0 to 5, 5 being the place after the last row; 6 and -1 are the nearest
    // values outside.
    EXPECT_FALSE(table->acceptDrop(dragOf({1}).get(), 6));
    EXPECT_FALSE(table->acceptDrop(dragOf({1}).get(), -1));
    expectUnchanged(names);
    EXPECT_EQ(storedNames(), names);
}

// Another view's rows carry item data that must never be written into the stations.
TEST_F(DragTest, ForeignRowsAreLeftAlone)
{
    startWithFive();
    QStandardItemModel other(1, 3);
    other.setData(other.index(0, 1), "overwritten");
    std::unique_ptr<QMimeData> rows(other.mimeData({other.index(0, 0), other.index(0, 1)}));
    ASSERT_FALSE(rows->formats().isEmpty());

    counter.changes = 0;
    QDragEnterEvent enter(before(1), Qt::CopyAction | Qt::MoveAction, rows.get(), Qt::LeftButton,
                          {});
    QApplication::sendEvent(table->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    // A drag that is refused throughout gets no drop from Qt; one is tried here all the same, so
    // that the drop's own check is covered too.
    EXPECT_FALSE(dropAt(rows.get(), before(1)));
    expectUnchanged({"a", "b", "c", "d", "e"});
    EXPECT_EQ(bank->arrangedObjects().at(1)->string(Station::Name), "b");
}

// Files dropped onto the table are opened as files: they add stations and move no row.
TEST_F(DragTest, DroppedFilesAreOpenedNotMoved)
{
    startWithFive();
    QFile pls(dir.filePath("Jazz.pls"));
    ASSERT_TRUE(pls.open(QIODevice::WriteOnly));
    pls.write("[playlist]\nFile1=http://127.0.0.1:8000/jazz\n");
    // Closed before the drop, since QFile buffers what is written and a reader could find the file
    // still empty.
    pls.close();
    auto files = std::make_unique<QMimeData>();
    files->setUrls({QUrl::fromLocalFile(pls.fileName())});

    QDragEnterEvent enter(before(1), Qt::CopyAction | Qt::MoveAction, files.get(), Qt::LeftButton,
                          {});
    QApplication::sendEvent(table->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(before(1), Qt::CopyAction, files.get(), Qt::LeftButton, {});
    QApplication::sendEvent(table->viewport(), &drop);
    // The playlist gives no title, so the station is named after the file.
    EXPECT_EQ(contentNames(), QStringList({"a", "b", "c", "d", "e", "Jazz"}));
    EXPECT_EQ(bank->content().last()->string(Station::Uris), "http://127.0.0.1:8000/jazz");
}

TEST_F(DragTest, TheTableStartsDragsOfItsRowsAndShowsWhereTheyWouldGo)
{
    startWithFive();
    EXPECT_TRUE(table->dragEnabled());
    EXPECT_TRUE(table->model()->flags(table->model()->index(2, 1)) & Qt::ItemIsDragEnabled);
    const auto data = dragOf({1, 2, 4});
    EXPECT_EQ(data->formats(), QStringList{ListView::rowIndexesPboardType});
    EXPECT_EQ(KeyedArchive::unarchivedIndexSet(data->data(ListView::rowIndexesPboardType)),
              IndexSet::fromPositions({1, 2, 4}));

    QDragEnterEvent enter(before(3), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          {});
    QApplication::sendEvent(table->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(before(3), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(table->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    // Copy although move is offered as well: a move action tells the drag's source to remove the
    // data, while here the drop itself takes the row out and puts it back.
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);
    // repaint() draws before it returns, so the table is painted while the drag is still over it;
    // update() could put the paint off until after the leave.
    table->viewport()->repaint();
    QDragLeaveEvent leave;
    QApplication::sendEvent(table->viewport(), &leave);
    expectUnchanged({"a", "b", "c", "d", "e"});
}

} // namespace
