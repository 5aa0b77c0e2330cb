/*
 * Starts the program in this process on a prepared settings folder and checks that the list, the
 * tag menu, the table's filter and the store on disk agree. A test seeds the store, starts, acts
 * through the widgets, the array controller or the delegate, and reads the outcome from the window
 * or from disk. In the delegate, xtag() rebuilds the menu from the stations' tags and type()
 * applies the tag selected in it, so a test that changes tags through the controller calls xtag()
 * before it picks one. The window, delegate and defaults pointers hold only between start() and
 * quit(); after quit() stored() just reads the file.
 */
#include "Harness.h"

#include "Localization.h"
#include "StationList.h"

#include <QLineEdit>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Format = PropertyList::Format;

// A new fixture is built for each test, and with it a new settings folder. Cases looped over
// inside one test share that folder, so each has to overwrite or remove what the case before it
// left.
class LaunchTest : public ::testing::Test, public Harness
{
protected:
    QString selectedTag() const { return window->tags()->currentText(); }
};

TEST_F(LaunchTest, TagMenuHoldsAllThenDistinctTagsInFileBrowserOrder)
{
    // Eight stations give seven tags: the second "Rock" adds nothing, while "rock" differs in case
    // and stays a tag of its own. Digits are ordered by their value, so "Station 2" comes before
    // "Station 10".
    startWith({station("a", "Rock"), station("b", "rock"), station("c", "Station 10"),
               station("d", "Station 2"), station("e", "Jazz"), station("f", "Rock"),
               station("g", "Station 02"), station("h", "Blues")});
    const QStringList tags{"Blues",      "Jazz",      "Rock",      "rock",
                           "Station 02", "Station 2", "Station 10"};
    EXPECT_EQ(menu(), QStringList{"All"} + tags);
    EXPECT_EQ(tagBox(), tags);
    EXPECT_EQ(selectedTag(), "All"); // the first start restores position 0
    EXPECT_EQ(shownNames().size(), 8);
}

TEST_F(LaunchTest, EmptyListHasOnlyAllAndStoresAnEmptyArray)
{
    start(); // nothing stored at all
    EXPECT_EQ(menu(), QStringList{"All"});
    // "All" is an entry of the menu alone and is not offered as a tag for a station.
    EXPECT_TRUE(tagBox().isEmpty());
    // The filter set at launch is the first reported change.
    const QVariantMap on = stored();
    // The key is checked by itself because value() gives an invalid QVariant for a missing key,
    // which is not the empty array expected next.
    ASSERT_TRUE(on.contains("cast"));
    EXPECT_EQ(on.value("cast"), QVariant(QVariantList()));
}

TEST_F(LaunchTest, HeldTagIsRestoredByExactTitle)
{
    struct Case
    {
        QVariant held;
        QString selected;
    };
    // The menu is All, Jazz, Rock, so the number 2 would select "Rock" if it were taken as a
    // position. It selects "All", as do a tag in other case, a tag no station has and a missing
    // key.
    const QList<Case> cases{{"Jazz", "Jazz"},
                            {"jazz", "All"},
                            {"Gone", "All"},
                            {QVariant(), "All"},
                            {qint64(2), "All"}};
    for (const Case &c : cases) {
        // The whole store is rewritten for each case, so the tag the previous quit() stored cannot
        // be restored here.
        startWith({station("a", "Jazz"), station("b", "Rock")}, c.held);
        EXPECT_EQ(selectedTag(), c.selected) << c.held.toString().toStdString();
        EXPECT_EQ(shownNames().size(), c.selected == "All" ? 2 : 1);
        quit();
    }
}

// A tag has to match from start to end: "Jazz" leaves out "Jazz Funk" and "Acid Jazz", and
// "Jazz.*" lets in "Jazz Funk" but still not "Acid Jazz".
TEST_F(LaunchTest, FilterTakesTheTagAsACaseInsensitiveWholePattern)
{
    startWith({station("jazz", "Jazz"), station("funk", "Jazz Funk"), station("acid", "Acid Jazz"),
               station("uk", "80s UK"), station("paren", "80s (UK)"), station("Rock", "Rock"),
               station("rock", "rock"), station("open", "80s (UK")});
    struct Case
    {
        QString tag;
        QStringList shown;
    };
    // Only tags present in the menu can be picked; patterns come from the tags themselves.
    const QList<Case> cases{
        {"Jazz", {"jazz"}},
        // The tag itself, and what it matches as a pattern: the parentheses form a group.
        {"80s (UK)", {"uk", "paren"}},
        {"rock", {"Rock", "rock"}},
        {"Rock", {"Rock", "rock"}},
        {"80s (UK", {"open"}}, // no valid pattern: equal texts, case ignored
        {"All", {"jazz", "funk", "acid", "uk", "paren", "Rock", "rock", "open"}},
    };
    for (const Case &c : cases) {
        // The entry is looked up by its exact text, so "rock" and "Rock" are separate picks that
        // show the same two rows.
        pick(c.tag);
        EXPECT_EQ(shownNames(), c.shown) << c.tag.toStdString();
    }

    // The first station takes the pattern itself as its tag, since a title has to be in the menu
    // before pick() can find it; xtag() puts it there.
    window->bank()->setValue(window->bank()->content().at(0), Station::Kind, "Jazz.*");
    delegate->xtag();
    pick("Jazz.*");
    EXPECT_EQ(shownNames(), QStringList({"jazz", "funk"}));
}

TEST_F(LaunchTest, TagEqualToAllRemovesTheFilter)
{
    startWith({station("a", "All"), station("b", "Rock")}, "Rock");
    EXPECT_EQ(menu(), QStringList({"All", "All", "Rock"}));
    EXPECT_EQ(shownNames(), QStringList{"b"});
    // Both entries read "All", and a search by title would stop at position 0, so the station's
    // own tag is selected by index. Setting the index does not emit activated(), hence the direct
    // call of type(). The filter goes by title, so "b" appears as well.
    window->tags()->setCurrentIndex(1);
    delegate->type();
    EXPECT_EQ(shownNames(), QStringList({"a", "b"}));
}

TEST_F(LaunchTest, RebuiltMenuRestoresByPositionAndFallsBackToAll)
{
    startWith({station("j", "Jazz"), station("r", "Rock")}, "Rock");
    EXPECT_EQ(window->tags()->currentIndex(), 2);

    // A new tag before the selected one moves the selection to another tag.
    window->bank()->addObject(Station::make("b", "http://blues", "Blues", ""));
    // "Rock" was at position 2. With "Blues" sorted in ahead of it the menu is All, Blues, Jazz,
    // Rock, and position 2 is now "Jazz".
    delegate->xtag();
    delegate->type();
    EXPECT_EQ(menu(), QStringList({"All", "Blues", "Jazz", "Rock"}));
    EXPECT_EQ(selectedTag(), "Jazz");
    EXPECT_EQ(shownNames(), QStringList{"j"});

    // The menu shrinks below the selected position.
    pick("Rock");
    for (const RecordRef &r : window->bank()->content())
        window->bank()->setValue(r, Station::Kind, "Jazz");
    // "Rock" was at position 3, and with every station tagged "Jazz" the menu has two entries, so
    // the selection returns to position 0.
    delegate->xtag();
    EXPECT_EQ(menu(), QStringList({"All", "Jazz"}));
    EXPECT_EQ(selectedTag(), "All");
}

TEST_F(LaunchTest, EveryReportedChangeStoresTheWholeList)
{
    // A key the program does not know, holding a nested array of mixed types, has to come back
    // from the store with its value unchanged.
    QVariantMap extra = station("x", "Pop");
    extra.insert("note", QVariantList{qint64(-1), true});
    startWith({station("a", "Jazz"), station("b", "Rock"), extra}, "Rock");
    ArrayController *bank = window->bank();
    // Each call reads the file again, after storedCast() has had pending writes carried out, so
    // the checks below need no waiting.
    auto names = [this] {
        QStringList out;
        for (const QVariant &v : storedCast())
            out.append(v.toMap().value(Station::Name).toString());
        return out;
    };
    // Launch filtered by "Rock"; the hidden stations and the unknown key are stored all the same.
    EXPECT_EQ(names(), QStringList({"a", "b", "x"}));
    EXPECT_EQ(storedCast().at(2).toMap().value("note"), extra.value("note"));

    bank->addObject(Station::make("c", "http://c", "Default", ""));
    EXPECT_EQ(names(), QStringList({"a", "b", "x", "c"}));

    bank->removeObjectAtArrangedObjectIndex(0); // "b", the only arranged before the addition
    EXPECT_EQ(names(), QStringList({"a", "x", "c"}));

    // The index counts shown rows, not places in the whole list: "d" lands just before "c", at
    // place 2, and not ahead of the hidden "a".
    bank->insertObject(Station::make("d", "http://d", "Rock", ""), 0);
    EXPECT_EQ(names(), QStringList({"a", "x", "d", "c"}));

    // Row 0 is "d", which is at place 2 of the stored list. It is still row 0 after the change of
    // tag, so the marker set below goes to the same station.
    bank->setValue(bank->arrangedObjects().at(0), Station::Kind, "Soul");
    EXPECT_EQ(storedCast().at(2).toMap().value(Station::Kind), "Soul");

    // Markers alone are no reported change.
    bank->setValue(bank->arrangedObjects().at(0), Station::Stat, Station::Playing);
    EXPECT_EQ(storedCast().at(2).toMap().value(Station::Stat), "");
    pick("All"); // a new filter is
    // A write takes the records whole, so the marker set earlier reaches the disk along with the
    // change of filter.
    EXPECT_EQ(storedCast().at(2).toMap().value(Station::Stat), Station::Playing);
}

TEST_F(LaunchTest, ARenameInTheTableIsStored)
{
    startWith({station("a", "Jazz"), station("b", "Rock")});
    ListView *table = window->table();
    window->bank()->setSelectionIndex(1);
    QTest::keyClick(table, Qt::Key_Return);
    // The line edit is there only while a name is being edited, so it is looked up after the key
    // press.
    auto *editor = table->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "b");
    editor->selectAll();
    QTest::keyClicks(editor, "Radio B");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the edit is committed from the event loop
    EXPECT_EQ(window->bank()->content().at(1)->string(Station::Name), "Radio B");
    EXPECT_EQ(storedCast().at(1).toMap().value(Station::Name), "Radio B");
}

TEST_F(LaunchTest, MarkersAreResetAtLaunchAndQuitAndHeldIsStoredAtQuit)
{
    startWith({station("a", "Jazz", Station::Playing), station("b", "Rock", Station::Failed)},
              "Rock");
    for (const RecordRef &r : window->bank()->content())
        EXPECT_EQ(r->string(Station::Stat), "");
    // Set on the record itself and not through the controller, to leave a marker for the quit to
    // reset.
    window->bank()->content().at(0)->setValue(Station::Stat, Station::Playing);
    pick("Jazz");
    // A reference of the test's own, because quit() destroys the program and the record is read
    // after that.
    const RecordRef first = window->bank()->content().at(0);
    quit();
    EXPECT_EQ(first->string(Station::Stat), "");
    EXPECT_EQ(stored().value("held"), "Jazz");

    start(); // the second start reads what the first left
    EXPECT_EQ(selectedTag(), "Jazz");
    EXPECT_EQ(shownNames(), QStringList{"a"});
    EXPECT_EQ(window->bank()->content().size(), 2);
}

// The launch's own write waits for the window's first paint, and then comes without any
// further change: a list whose markers the launch reset is on disk reset.
TEST_F(LaunchTest, MarkersResetAtLaunchReachTheDiskOnceTheWindowHasPainted)
{
    startWith({station("a", "Jazz", Station::Playing), station("b", "Rock", Station::Failed)});
    // Reads the file directly: stored() would carry out the pending write itself and hide whether
    // the launch does so unprompted.
    const auto resetOnDisk = [this] {
        QFile f(storePath());
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QVariantList cast = PropertyList::read(f.readAll()).toMap().value("cast").toList();
        // The size is checked first because all_of() is true for an empty list.
        return cast.size() == 2 &&
               std::all_of(cast.cbegin(), cast.cend(), [](const QVariant &station) {
                   return station.toMap().value(Station::Stat) == QString();
               });
    };
    EXPECT_TRUE(QTest::qWaitFor(resetOnDisk, 30000));
}

// A station handed over shows its tag, and the tag is stored with the list it changed, before
// any quit: the quit that follows has no second write of the whole list to make.
TEST_F(LaunchTest, TheTagShownGoesToTheStoreWithTheList)
{
    startWith({station("a", "Jazz"), station("b", "Rock")}, "Rock");
    // Besides checking the tag, this gets the launch's own writes done, so what is read later
    // comes from the station handed over.
    EXPECT_EQ(stored().value("held"), "Rock");
    delegate->applicationOpenFiles({"http://handed.example/live"});
    EXPECT_EQ(selectedTag(), "Default");
    QCoreApplication::processEvents(); // the list is stored once the event at hand is done
    // Only a flush, without the writeStations() call that stored() makes, so the list must already
    // have been handed to the defaults by the event loop.
    defaults->flush();
    QFile f(storePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QVariantMap onDisk = PropertyList::read(f.readAll()).toMap();
    EXPECT_EQ(onDisk.value("held"), "Default");
    const QVariantList cast = onDisk.value("cast").toList();
    ASSERT_EQ(cast.size(), 3);
    EXPECT_EQ(cast.last().toMap().value(Station::Uris), "http://handed.example/live");
}

TEST_F(LaunchTest, QuittingWithAllStoresItsTitle)
{
    startWith({station("a", "Jazz")});
    quit();
    EXPECT_EQ(stored().value("held"), Localization::string("All"));
}

TEST_F(LaunchTest, StoreWrittenAsXmlIsReadToo)
{
    startWith({station("a", "Jazz"), station("b", "Rock")}, "Jazz", Format::Xml);
    EXPECT_EQ(shownNames(), QStringList{"a"});
    // Gives the program a change to store, so that the file is written again.
    window->bank()->addObject(Station::make("c", "http://c", "Default", ""));
    quit();
    QFile f(storePath());
    f.open(QIODevice::ReadOnly);
    EXPECT_TRUE(f.readAll().startsWith("bplist00")); // rewritten in the store's own form
}

TEST_F(LaunchTest, RecordsThatAreNoDictionariesAreKeptAsEmptyRows)
{
    writeStore({{"cast",
                 QVariantList{QVariant("stray text"), station("a", "Jazz"), QVariant(qint64(42))}}},
               Format::Binary);
    start();
    EXPECT_EQ(window->table()->model()->rowCount(), 3);
    EXPECT_EQ(window->table()->model()->index(0, ListView::NameColumn).data().toString(), "");
    // The rows that are no dictionaries have no tag and add no entry to the menu.
    EXPECT_EQ(menu(), QStringList({"All", "Jazz"}));
    const QVariantList cast = storedCast();
    ASSERT_EQ(cast.size(), 3);
    // Shown as empty rows, the stray values are still written back in their old places with their
    // own types.
    EXPECT_EQ(cast.at(0), QVariant("stray text"));
    EXPECT_EQ(cast.at(2), QVariant(qint64(42)));
}

TEST_F(LaunchTest, UnreadableStoreIsKeptAsideAndTheProgramStartsWithWhatItCanRead)
{
    struct Case
    {
        QByteArray bytes;
        QString held; // what survives
        qsizetype stations = 0;
    };
    // The last two cases are well-formed property lists whose "cast" is a text or a dictionary
    // instead of an array. They are set aside too, yet a usable "held" beside the bad "cast" is
    // kept.
    const QList<Case> cases{
        {"not a property list", ""},
        // Cut short, it still holds its one station.
        {PropertyList::writeBinary(QVariantMap{{"cast", QVariantList{station("a", "Jazz")}}})
             .chopped(9),
         "", 1},
        {PropertyList::writeBinary(QVariantMap{{"cast", "a text"}, {"held", "Jazz"}}), "Jazz"},
        {PropertyList::writeXml(QVariantMap{{"cast", QVariantMap{{"a", "b"}}}}), ""},
    };
    for (const Case &c : cases) {
        // Clears the file set aside by the case before, so that exactly one is found below;
        // writeStoreBytes() makes the folder again.
        QDir(dir.filePath("velmora")).removeRecursively();
        writeStoreBytes(c.bytes);
        start();
        EXPECT_EQ(window->bank()->content().size(), c.stations);
        EXPECT_EQ(defaults->string("held"), c.held);
        const QStringList aside =
            QDir(dir.filePath("velmora")).entryList({"defaults.plist.unreadable-*"});
        ASSERT_EQ(aside.size(), 1);
        QFile kept(dir.filePath("velmora/" + aside.first()));
        kept.open(QIODevice::ReadOnly);
        EXPECT_EQ(kept.readAll(), c.bytes);
        // The program goes on storing into a fresh file.
        window->bank()->addObject(Station::make("n", "http://n", "Default", ""));
        EXPECT_EQ(storedCast().size(), c.stations + 1);
        quit();
    }
}

TEST_F(LaunchTest, TranslatedAllIsUsedForTheMenuAndTheFilter)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Noted before the install, so that the cleanup removes only the translators this test added.
    const QList<QTranslator *> before = qApp->findChildren<QTranslator *>();
    ASSERT_TRUE(Localization::install(qApp));
    EXPECT_EQ(Localization::string("All"), "Alle");
    startWith({station("a", "Jazz"), station("b", "Rock")}, "Rock");
    EXPECT_EQ(menu(), QStringList({"Alle", "Jazz", "Rock"}));
    pick("Alle");
    EXPECT_EQ(shownNames().size(), 2);
    quit();
    EXPECT_EQ(stored().value("held"), "Alle");

    // Translators and the default locale belong to the whole process; left in place, they would
    // turn "All" into "Alle" for tests that run later.
    for (QTranslator *t : qApp->findChildren<QTranslator *>())
        if (!before.contains(t)) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(Localization::string("All"), "All");
}

} // namespace
