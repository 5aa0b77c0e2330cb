#include "platform/ArrayTableModel.h"

#include <QSignalSpy>
#include <QTableView>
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
        view.setSelectionModel(model->selectionModel());
    }
    QList<int> viewRows() const
    {
        QList<int> rows;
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

    list.setFilterPredicate(Predicate(QStringLiteral("kind MATCHES[c] %@"), "jazz"));
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->data(model->index(1, 0), Qt::DisplayRole).toString(), "c");

    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    list.addObject(record("d", "Pop"));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
    EXPECT_EQ(model->data(model->index(2, 1), Qt::DisplayRole).toString(), "Pop");

    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    list.removeObjectAtArrangedObjectIndex(0);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(model->rowCount(), 2);
}

TEST_F(ArrayTableModelTest, SelectionIsSharedBothWays)
{
    list.setSelectionIndexes({0, 2});
    EXPECT_EQ(viewRows(), QList<int>({0, 2}));

    view.selectRow(1);
    EXPECT_EQ(list.selectionIndexes(), QList<qsizetype>{1});

    // The list keeps a row selected; the view shows what the list kept.
    model->selectionModel()->clearSelection();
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
    EXPECT_FALSE(model.setData(model.index(0, 0), "x", Qt::EditRole));
    EXPECT_EQ(list.content().at(0)->toVariant(), QVariant(qint64(7)));
}

} // namespace
