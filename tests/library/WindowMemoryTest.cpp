/*
 * Checks what the main window carries over from one run to the next and what it opens with when
 * nothing usable is stored. Each test starts the program through the harness, on given stations or
 * a store written by hand, and measures the window, the table's header and the help dialog. A quit
 * followed by a start makes the round trip through the settings.
 */
#include "WindowMemory.h"
#include "Harness.h"

#include <QHeaderView>
#include <gtest/gtest.h>

namespace {

class WindowMemoryTest : public ::testing::Test, public Harness
{
protected:
    QHeaderView *columns() const { return window->table()->horizontalHeader(); }
    // The rows the table shows whole.
    int rowsShown() const
    {
        // Integer division drops a row that is cut off: 305 pixels at 30 a row count as 10.
        const ListView *table = window->table();
        return table->viewport()->height() / table->verticalHeader()->defaultSectionSize();
    }
};

} // namespace

TEST_F(WindowMemoryTest, SizePlaceColumnsAndHelpPanelAreThoseOfLastTime)
{
    startWith({station("a", "Jazz"), station("b", "Rock")});
    window->setGeometry(QRect(140, 90, 700, 520));
    // moveSection takes visual positions; the column numbers serve as such only while no column
    // has been moved.
    columns()->moveSection(ListView::TagColumn, ListView::MarkerColumn);
    columns()->resizeSection(ListView::TagColumn, 177);
    window->helpAction()->trigger();
    auto *help = window->findChild<QDialog *>(QStringLiteral("HelpPanel"));
    ASSERT_TRUE(help);
    help->resize(610, 430);
    // Read back rather than taken from the rectangle asked for, so the comparison is with what the
    // window really had.
    const QRect place = window->geometry();
    quit();

    start();
    EXPECT_EQ(window->geometry(), place);
    EXPECT_EQ(columns()->visualIndex(ListView::TagColumn), 0);
    EXPECT_EQ(columns()->sectionSize(ListView::TagColumn), 177);
    // Columns can still be dragged about.
    EXPECT_TRUE(columns()->sectionsMovable());
    window->helpAction()->trigger();
    // The earlier pointer came from the run that has ended, so the dialog is looked up anew.
    help = window->findChild<QDialog *>(QStringLiteral("HelpPanel"));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->size(), QSize(610, 430));
}

TEST_F(WindowMemoryTest, FirstStartShowsTenRowsAndTheLongestNameWhole)
{
    const QString longName = QStringLiteral(
        "The Longest Station Name Anyone Ever Gave A Radio, On Air By Day And Night");
    startWith({station("a", "Jazz"), station(longName, "Rock")});
    EXPECT_GE(rowsShown(), 10);
    const int nameWidth = window->table()->fontMetrics().horizontalAdvance(longName);
    EXPECT_GE(columns()->sectionSize(ListView::NameColumn), nameWidth);
}

// Settings of another kind, or from a version whose table had other columns, give way to a
// first start's window rather than to a broken one.
TEST_F(WindowMemoryTest, UnreadableGeometryOpensAsAFirstStart)
{
    writeStore({{QStringLiteral("cast"), QVariantList{station("a", "Jazz")}},
                {QStringLiteral("window"), QStringLiteral("not a geometry")},
                {QStringLiteral("columns"), QByteArray("\x01\x02garbage", 9)}},
               PropertyList::Format::Binary);
    start();
    EXPECT_GE(rowsShown(), 10);
    EXPECT_EQ(columns()->count(), 3);
    EXPECT_EQ(columns()->visualIndex(ListView::NameColumn), ListView::NameColumn);
}
