/*
 * Opens the station table's context menu by right click and checks which commands it offers and
 * what they do. A test gets the open menu from rightClick, picks a command by its text with
 * choose, and then reads the outcome from the window, the clipboard, the list or the store. The
 * stations of startWithFive are a to e in rows 0 to 4, so a row number in a test names its
 * station.
 */
#include "TableFixture.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>

namespace {

class ContextMenuTest : public TableFixture
{
protected:
    // A right click as the user makes it: the press selects, the menu follows.
    QMenu *rightClick(const QPoint &at)
    {
        QTest::mousePress(table->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(table->viewport(), Qt::RightButton, {}, at);
        // Mouse events from QTest go straight to the widget and bring no context menu event, so it
        // is sent by hand. The menu has to open without blocking: one run with exec() would keep
        // sendEvent from returning, and shownMenu would come too late.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &event);
        return shownMenu();
    }
    // Menus of earlier clicks may still be children of the table, so the visible one is taken.
    // Null if none is open.
    QMenu *shownMenu() const
    {
        for (QMenu *menu : table->findChildren<QMenu *>())
            if (menu->isVisible())
                return menu;
        return nullptr;
    }
    // Compares the whole text, with the mnemonic's ampersand and the ellipsis. A missing item is
    // recorded as a failure here and returned as null.
    static QAction *item(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions())
            if (action->text() == text)
                return action;
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }
    // trigger() does not close a menu, so it is hidden by hand; left open, it could be what
    // shownMenu finds after the next right click.
    static void choose(QMenu *menu, const QString &text)
    {
        QAction *action = item(menu, text);
        menu->hide();
        if (action)
            action->trigger();
    }
    QString url(const QString &name) const { return "http://127.0.0.1/" + name; }
};

} // namespace

TEST_F(ContextMenuTest, RightClickSelectsTheRowAndOffersWhatCanBeDoneWithIt)
{
    startWithFive();
    QMenu *menu = rightClick(middleOf(3));
    ASSERT_TRUE(menu);
    EXPECT_EQ(bank->selectionIndexes(), QList<qsizetype>{3});
    QStringList items;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator()) {
            items.append(action->text());
            EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        }
    }
    EXPECT_EQ(items, (QStringList{"&Play/Stop", "Station &Info…", "&Rename", "&Copy Stream URL",
                                  "Re&move…"}));
    // The menu bar's own items: one action, one behaviour.
    EXPECT_EQ(menu->actions().at(0), window->dialAction());
    EXPECT_EQ(menu->actions().at(1), window->infoAction());
    EXPECT_EQ(item(menu, "&Rename")->shortcut(), QKeySequence(Qt::Key_F2));
}

TEST_F(ContextMenuTest, WithoutStationsOnlyThePlayCommandIsOffered)
{
    startWith({});
    // With no rows there is no middle of a row to aim at, so a fixed point in the empty viewport
    // is clicked.
    QMenu *menu = rightClick(QPoint(20, 20));
    ASSERT_TRUE(menu);
    for (const QString &text : {QStringLiteral("&Rename"), QStringLiteral("&Copy Stream URL"),
                                QStringLiteral("Re&move…")})
        EXPECT_FALSE(item(menu, text)->isEnabled()) << text.toStdString();
    EXPECT_TRUE(item(menu, "&Play/Stop")->isEnabled());
}

TEST_F(ContextMenuTest, CopyStreamUrlCopiesTheUrlOfEachSelectedStation)
{
    startWithFive();
    choose(rightClick(middleOf(1)), "&Copy Stream URL");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), url("b"));

    // A right click inside the selection keeps it whole.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, middleOf(4));
    choose(rightClick(middleOf(4)), "&Copy Stream URL");
    // One URL to a line, with no newline after the last.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), url("b") + "\n" + url("e"));
}

TEST_F(ContextMenuTest, RemoveAsksAsTheDeleteKeyDoes)
{
    startWithFive();
    choose(rightClick(middleOf(2)), "Re&move…");
    QMessageBox *box = sheet();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Removing a Station");
    EXPECT_EQ(contentNames(), (QStringList{"a", "b", "c", "d", "e"})) << "removed before OK";
    // Escape turns the removal down, so the second round below starts again from all five
    // stations.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(contentNames(), (QStringList{"a", "b", "c", "d", "e"}));

    choose(rightClick(middleOf(2)), "Re&move…");
    ASSERT_TRUE(sheet());
    // Return presses the sheet's default button, which therefore has to be the one that removes.
    QTest::keyClick(sheet(), Qt::Key_Return);
    EXPECT_EQ(contentNames(), (QStringList{"a", "b", "d", "e"}));
    EXPECT_EQ(storedNames(), (QStringList{"a", "b", "d", "e"}));
}

TEST_F(ContextMenuTest, InfoOpensTheSheetOnTheClickedStation)
{
    startWithFive();
    choose(rightClick(middleOf(3)), "Station &Info…");
    ASSERT_TRUE(window->info()->isVisible());
    EXPECT_EQ(window->name()->text(), "d");
    EXPECT_EQ(window->wloc()->text(), url("d"));
}

// F2 and the menu's Rename both edit the name in place; the new name is stored.
TEST_F(ContextMenuTest, RenameEditsTheNameInPlaceAndStoresIt)
{
    startWithFive();
    // Widgets get the keyboard focus only in the active window, and the editor in the table
    // depends on that focus.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // Both ways start on row 1, so the same checks serve for either.
    const QList<std::function<void()>> ways = {
        [&] {
            bank->setSelectionIndex(1);
            QTest::keyClick(table, Qt::Key_F2);
        },
        [&] { choose(rightClick(middleOf(1)), "&Rename"); },
    };
    int round = 0;
    for (const auto &rename : ways) {
        rename();
        // The editor of the round before may still wait for its deletion.
        QLineEdit *editor = nullptr;
        // Hidden fields are passed over and a visible one is kept; with none visible the pointer
        // stays null and the assertion below stops the test.
        for (QLineEdit *field : table->findChildren<QLineEdit *>())
            editor = field->isVisible() ? field : editor;
        ASSERT_TRUE(editor) << "way " << round;
        editor->selectAll();
        // Radio 0 in the first round, Radio 1 in the second: a second rename that did nothing
        // would still show Radio 0 and fail. The selection made above lets the typed name replace
        // the old one.
        const QString name = QStringLiteral("Radio %1").arg(round++);
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the edit is committed from the event loop
        EXPECT_EQ(bank->content().at(1)->string(Station::Name), name);
        EXPECT_EQ(storedCast().at(1).toMap().value(Station::Name), name);
    }
}
