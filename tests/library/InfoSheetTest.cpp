#include "Harness.h"

#include "Localization.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class InfoSheetTest : public ::testing::Test, public Harness
{
protected:
    QDialog *sheet() const { return window->info(); }
    // Opens the sheet as the user does, with Ctrl+I on the main window.
    void openSheet()
    {
        window->infoAction()->trigger();
        ASSERT_TRUE(sheet()->isVisible());
    }
    // Types a tag over the selected text of the tag box and presses Return.
    void commit(const QString &tag)
    {
        QComboBox *box = window->cbox();
        box->lineEdit()->selectAll();
        if (tag.isEmpty())
            QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        else
            QTest::keyClicks(box->lineEdit(), tag);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    QStringList kinds() const
    {
        QStringList all;
        for (const RecordRef &r : window->bank()->content())
            all.append(r->string(Station::Kind));
        return all;
    }
    QStringList storedKinds()
    {
        QStringList all;
        for (const QVariant &s : storedCast())
            all.append(s.toMap().value(Station::Kind).toString());
        return all;
    }
};

TEST_F(InfoSheetTest, ShowsTheStationAndReturnSetsItsTag)
{
    startWith({station("a", "Jazz"), station("b", "Rock")});
    window->bank()->setSelectionIndex(1);
    EXPECT_EQ(window->infoAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    openSheet();
    EXPECT_EQ(sheet()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(window->name()->text(), "b");
    EXPECT_EQ(window->wloc()->text(), "http://127.0.0.1/b");
    EXPECT_EQ(window->cbox()->currentText(), "Rock");
    EXPECT_EQ(tagBox(), (QStringList{"Jazz", "Rock"}));
    EXPECT_EQ(sheet()->focusWidget(), window->cbox());
    EXPECT_EQ(window->cbox()->lineEdit()->selectedText(), "Rock");

    commit("Blues");
    EXPECT_FALSE(sheet()->isVisible());
    EXPECT_EQ(kinds(), (QStringList{"Jazz", "Blues"}));
    EXPECT_EQ(menu(), (QStringList{"All", "Blues", "Jazz"}));
    EXPECT_EQ(tagBox(), (QStringList{"Blues", "Jazz"}));
    EXPECT_EQ(storedKinds(), (QStringList{"Jazz", "Blues"}));
}

TEST_F(InfoSheetTest, NothingSelectedOpensNothing)
{
    startWith({});
    window->infoAction()->trigger();
    EXPECT_FALSE(sheet()->isVisible());
}

// Several selected: the first in arranged order is shown and it alone is retagged.
TEST_F(InfoSheetTest, SeveralSelectedRetagsTheFirstOnly)
{
    startWith({station("a", "Jazz"), station("b", "Rock"), station("c", "Pop")});
    window->bank()->setSelectionIndexes({2, 1});
    openSheet();
    EXPECT_EQ(window->name()->text(), "b");
    commit("Soul");
    EXPECT_EQ(kinds(), (QStringList{"Jazz", "Soul", "Pop"}));
    EXPECT_EQ(storedKinds(), (QStringList{"Jazz", "Soul", "Pop"}));
}

TEST_F(InfoSheetTest, AnEmptyTagKeepsTheSheetOpenAndChangesNothing)
{
    startWith({station("a", "Jazz")});
    const QVariantList storedBefore = storedCast();
    openSheet();
    commit(QString());
    EXPECT_TRUE(sheet()->isVisible());
    window->infoButtons()->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(sheet()->isVisible());
    EXPECT_EQ(kinds(), QStringList{"Jazz"});
    EXPECT_EQ(storedCast(), storedBefore);
}

// Not trimmed: a tag of spaces is a tag, and so is one with spaces around it.
TEST_F(InfoSheetTest, TagsAreTakenExactlyAsTyped)
{
    startWith({station("a", "Jazz"), station("b", "Jazz")});
    window->bank()->setSelectionIndex(0);
    openSheet();
    commit("   ");
    EXPECT_FALSE(sheet()->isVisible());
    EXPECT_EQ(menu(), (QStringList{"All", "   ", "Jazz"}));
    window->bank()->setSelectionIndex(1);
    openSheet();
    commit(" Jazz ");
    EXPECT_EQ(storedKinds(), (QStringList{"   ", " Jazz "}));
}

// The tag box offers the tags, but never puts one in place of what is shown: neither while
// typing nor at Return or the keypad's Enter, which commit at the first press.
TEST_F(InfoSheetTest, ReturnCommitsExactlyTheTagShown)
{
    struct Case
    {
        const char *name;
        QString typed; // null: Return on the tag the sheet opened with
        Qt::Key key;
        QString stored;
    };
    const Case cases[] = {
        {"the tag the sheet shows", QString(), Qt::Key_Return, "Jazz 10"},
        {"the same, by the keypad", QString(), Qt::Key_Enter, "Jazz 10"},
        {"the start of a longer tag", "Jazz 1", Qt::Key_Return, "Jazz 1"},
        {"the start of a tag, by the keypad", "Jazz", Qt::Key_Enter, "Jazz"},
        {"a tag in other case", "jazz 2", Qt::Key_Return, "jazz 2"},
        {"another tag", "Jazz 2", Qt::Key_Return, "Jazz 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startWith({station("a", "Jazz 2"), station("b", "Jazz 10")});
        window->bank()->setSelectionIndex(1);
        openSheet();
        QLineEdit *edit = window->cbox()->lineEdit();
        ASSERT_EQ(edit->text(), "Jazz 10");
        if (!c.typed.isNull()) {
            QTest::keyClicks(edit, c.typed);
            ASSERT_EQ(edit->text(), c.typed);
        }
        QTest::keyClick(edit, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_FALSE(sheet()->isVisible());
        EXPECT_EQ(storedKinds(), (QStringList{"Jazz 2", c.stored}));
        quit();
    }
}

TEST_F(InfoSheetTest, TheNameAndUrlFieldsAreNeverReadBack)
{
    startWith({station("a", "Jazz")});
    openSheet();
    EXPECT_TRUE(window->name()->isReadOnly());
    EXPECT_TRUE(window->wloc()->isReadOnly());
    window->name()->setText("renamed");
    window->wloc()->setText("http://127.0.0.1/elsewhere");
    commit("Rock");
    const QVariantMap stored = storedCast().value(0).toMap();
    EXPECT_EQ(stored.value(Station::Name), "a");
    EXPECT_EQ(stored.value(Station::Uris), "http://127.0.0.1/a");
    EXPECT_EQ(stored.value(Station::Kind), "Rock");
}

TEST_F(InfoSheetTest, CancelAndEscapeCloseWithoutChange)
{
    startWith({station("a", "Jazz")});
    const QVariantList storedBefore = storedCast();
    for (const bool escape : {false, true}) {
        openSheet();
        QTest::keyClicks(window->cbox()->lineEdit(), "Rock");
        if (escape)
            QTest::keyClick(window->cbox()->lineEdit(), Qt::Key_Escape);
        else
            window->infoButtons()->button(QDialogButtonBox::Cancel)->click();
        EXPECT_FALSE(sheet()->isVisible());
        EXPECT_EQ(kinds(), QStringList{"Jazz"});
        EXPECT_EQ(menu(), (QStringList{"All", "Jazz"}));
        EXPECT_EQ(storedCast(), storedBefore);
    }
}

// The list lost its stations while the sheet was open: the sheet closes, nothing changes.
TEST_F(InfoSheetTest, WithNoStationLeftTheSheetClosesAndChangesNothing)
{
    startWith({station("a", "Jazz")});
    openSheet();
    window->bank()->removeObjectAtArrangedObjectIndex(0);
    const QStringList menuBefore = menu();
    commit("Rock");
    EXPECT_FALSE(sheet()->isVisible());
    EXPECT_EQ(menu(), menuBefore);
    EXPECT_TRUE(storedCast().isEmpty());
}

// With 'Jazz' selected, the station retagged 'Rock' leaves the table at once.
TEST_F(InfoSheetTest, ARetaggedStationLeavesTheFilteredTable)
{
    startWith({station("a", "Jazz"), station("b", "Jazz"), station("c", "Rock")}, "Jazz");
    ASSERT_EQ(shownNames(), (QStringList{"a", "b"}));
    window->bank()->setSelectionIndex(1);
    openSheet();
    commit("Rock");
    EXPECT_EQ(window->tags()->currentText(), "Jazz");
    EXPECT_EQ(shownNames(), QStringList{"a"});
    EXPECT_EQ(storedKinds(), (QStringList{"Jazz", "Rock", "Rock"}));
}

// Retagging the last 'Blues' station removes the tag; the menu keeps its position, which
// now holds 'Jazz', and the filter follows it.
TEST_F(InfoSheetTest, RetaggingTheLastOfATagKeepsTheMenuPosition)
{
    startWith({station("a", "Blues"), station("b", "Jazz"), station("c", "Rock")}, "Blues");
    ASSERT_EQ(window->tags()->currentIndex(), 1);
    openSheet();
    commit("Rock");
    EXPECT_EQ(menu(), (QStringList{"All", "Jazz", "Rock"}));
    EXPECT_EQ(window->tags()->currentText(), "Jazz");
    EXPECT_EQ(shownNames(), QStringList{"b"});
    EXPECT_EQ(storedKinds(), (QStringList{"Rock", "Jazz", "Rock"}));
}

} // namespace
