#include "TableFixture.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class RemovalTest : public TableFixture
{
protected:
    // Selects the rows as the user does: a click, then Ctrl+click on each further row.
    void clickRows(const QList<int> &rows)
    {
        for (int i = 0; i < rows.size(); ++i)
            QTest::mouseClick(table->viewport(), Qt::LeftButton,
                              i == 0 ? Qt::NoModifier : Qt::ControlModifier, middleOf(rows.at(i)));
        ASSERT_EQ(bank->selectionIndexes().size(), rows.size());
    }
};

struct RemovalKey
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *name;
};
void PrintTo(const RemovalKey &k, std::ostream *os)
{
    *os << k.name;
}

class RemovalKeyTest : public RemovalTest, public ::testing::WithParamInterface<RemovalKey>
{
};

// Backspace, the Mac's Delete, and the PC's Delete, with or without modifiers: the sheet
// asks, and OK removes the stations selected, in one change that the store follows.
TEST_P(RemovalKeyTest, OpensTheSheetAndOkRemovesTheSelectedStations)
{
    startWithFive();
    clickRows({1, 3});
    counter.changes = 0;
    QTest::keyClick(table, GetParam().key, GetParam().modifiers);

    QMessageBox *box = sheet();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), "Removing a Station");
    EXPECT_EQ(box->informativeText(),
              "You are going to remove selected station. Do you want to continue ?");
    const QList<QAbstractButton *> buttons = box->buttons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons.at(0)->text(), "OK");
    EXPECT_EQ(buttons.at(1)->text(), "Cancel");
    EXPECT_EQ(box->defaultButton(), buttons.at(0));
    EXPECT_EQ(contentNames(), (QStringList{"a", "b", "c", "d", "e"})) << "removed before OK";

    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(contentNames(), (QStringList{"a", "c", "e"}));
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(storedNames(), (QStringList{"a", "c", "e"}));
    EXPECT_FALSE(sheet());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RemovalKeyTest,
    ::testing::Values(RemovalKey{Qt::Key_Backspace, {}, "Backspace"},
                      RemovalKey{Qt::Key_Delete, {}, "Delete"},
                      RemovalKey{Qt::Key_Backspace, Qt::ControlModifier, "CtrlBackspace"},
                      RemovalKey{Qt::Key_Backspace, Qt::ShiftModifier, "ShiftBackspace"},
                      RemovalKey{Qt::Key_Delete, Qt::ShiftModifier, "ShiftDelete"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RemovalTest, ThreeRowsLeaveInOneRemovalAndTheTagMenuStaysAsItWas)
{
    startWith({station("a", "Jazz"), station("b", "Rock"), station("c", "Jazz"),
               station("d", "Blues"), station("e", "Jazz")});
    clickRows({0, 1, 3});
    const QStringList menuBefore = menu();
    counter.changes = 0;
    QTest::keyClick(table, Qt::Key_Backspace);
    ASSERT_TRUE(sheet());
    sheet()->buttons().at(0)->click();

    EXPECT_EQ(contentNames(), (QStringList{"c", "e"}));
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(storedNames(), (QStringList{"c", "e"}));
    // The last 'Rock' and 'Blues' stations went, their tags stay until the menu is rebuilt.
    EXPECT_EQ(menu(), menuBefore);
    EXPECT_TRUE(tagBox().contains("Blues"));
}

TEST_F(RemovalTest, CancelAndEscapeChangeNothing)
{
    startWithFive();
    const QVariantList storedBefore = storedCast();
    clickRows({2});
    for (const bool escape : {false, true}) {
        counter.changes = 0;
        QTest::keyClick(table, Qt::Key_Delete);
        QMessageBox *box = sheet();
        ASSERT_TRUE(box);
        if (escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->buttons().at(1)->click();
        EXPECT_FALSE(sheet());
        EXPECT_EQ(contentNames(), (QStringList{"a", "b", "c", "d", "e"}));
        EXPECT_EQ(counter.changes, 0);
        EXPECT_EQ(storedCast(), storedBefore);
    }
}

TEST_F(RemovalTest, RemovesTheRowsSelectedWhenTheKeyWasPressed)
{
    startWithFive();
    clickRows({1});
    QTest::keyClick(table, Qt::Key_Backspace);
    ASSERT_TRUE(sheet());
    bank->setSelectionIndexes({3, 4});
    QTest::keyClick(sheet(), Qt::Key_Return);
    EXPECT_EQ(contentNames(), (QStringList{"a", "c", "d", "e"}));
    EXPECT_EQ(storedNames(), (QStringList{"a", "c", "d", "e"}));
}

// Should the list be filtered anew while the sheet shows, positions it no longer has are
// passed over; those it still has are removed.
TEST_F(RemovalTest, PositionsNoLongerArrangedArePassedOver)
{
    startWithFive();
    clickRows({1, 4});
    QTest::keyClick(table, Qt::Key_Backspace);
    ASSERT_TRUE(sheet());
    pick("Jazz"); // a, c, e: position 4 is gone, position 1 is now 'c'
    QTest::keyClick(sheet(), Qt::Key_Return);
    EXPECT_EQ(contentNames(), (QStringList{"a", "b", "d", "e"}));
    EXPECT_EQ(storedNames(), (QStringList{"a", "b", "d", "e"}));

    pick("All");
    clickRows({2});
    QTest::keyClick(table, Qt::Key_Backspace);
    ASSERT_TRUE(sheet());
    pick("Rock"); // b, d: position 2 is gone
    counter.changes = 0;
    QTest::keyClick(sheet(), Qt::Key_Return);
    EXPECT_EQ(contentNames(), (QStringList{"a", "b", "d", "e"}));
    EXPECT_EQ(counter.changes, 0);
}

TEST_F(RemovalTest, OtherKeysAndAnEmptyTableGetTheTablesOwnHandling)
{
    startWithFive();
    clickRows({1});
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(bank->selectionIndex(), 2);
    QTest::keyClick(table, Qt::Key_D); // the table's search by typing
    EXPECT_EQ(bank->selectionIndex(), 3);
    QTest::keyClick(table, Qt::Key_Delete, Qt::KeypadModifier);
    ASSERT_TRUE(sheet()) << "the keypad's Delete is Delete too";
    QTest::keyClick(sheet(), Qt::Key_Escape);
    // Return still edits the selected name in place, and Backspace there edits the text.
    QTest::keyClick(table, Qt::Key_Return);
    auto *editor = table->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor && editor->isVisible());
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_FALSE(sheet());
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits from the event loop
    EXPECT_EQ(bank->arrangedObjects().at(3)->string(Station::Name), "");
    EXPECT_EQ(contentNames().size(), 5);

    bank->removeObjectsAtArrangedObjectIndexes({0, 1, 2, 3, 4});
    QTest::keyClick(table, Qt::Key_Backspace);
    EXPECT_FALSE(sheet());
}

} // namespace
