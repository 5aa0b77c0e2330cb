/*
 * Applies a series of changes to one window's stations and after each compares the tag menu and
 * the tag box with a list worked out afresh from the bank. The steps build on one another and must
 * keep their order: some repeat a URL that an earlier one added, and one retags the station that
 * another typed in. Steps that raise alerts answer them before the comparison. The end covers
 * removal, where the menu is expected to lag until xtag() is called.
 */
#include "AlertQueue.h"
#include "Files.h"
#include "Harness.h"
#include "StandardCompare.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The tag menu and the info sheet's tag box through every way stations come, go or change:
// after each, the menu holds "All" and then every tag in use, in the file browser's order,
// exactly as a reading of every station gives them.
class TagMenuTest : public ::testing::Test, public Harness
{
protected:
    QStringList expectedMenu() const
    {
        QStringList kinds;
        for (const RecordRef &record : window->bank()->content()) {
            // A null kind adds nothing, while an empty one that is not null would count as a tag.
            // Kinds are compared exactly, so "Rock" and "rock" are two entries.
            const QString kind = record->string(Station::Kind);
            if (!kind.isNull() && !kinds.contains(kind))
                kinds.append(kind);
        }
        // The program's own comparison does the sorting, so the tests check that the menu follows
        // it, not the comparison itself. "All" is added afterwards and stays first whatever the
        // tags are.
        StandardCompare().sort(kinds);
        return QStringList{QStringLiteral("All")} + kinds;
    }
    void answerAlerts()
    {
        AlertQueue *queue = AlertQueue::of(window);
        // Between two alerts none is current although more are waiting. Waiting for either state
        // makes a null current() in the loop below mean that the queue is empty.
        const auto settled = [queue] { return queue->current() || queue->waiting() == 0; };
        EXPECT_TRUE(QTest::qWaitFor(settled, 30000));
        while (QMessageBox *box = queue->current()) {
            QTest::keyClick(box, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_TRUE(QTest::qWaitFor(settled, 30000));
        }
    }
    void retagSelected(qsizetype row, const QString &kind)
    {
        // The row counts among the shown stations. The selection comes first because info() opens
        // on it, and the new tag must be in the box before done() takes it over.
        window->bank()->setSelectionIndex(row);
        delegate->info();
        window->cbox()->setEditText(kind);
        delegate->done();
    }

    Files files;
};

TEST_F(TagMenuTest, FollowsEveryChangeOfTheTagsInUse)
{
    // Two tags differ only in case, and two hold numbers: character by character, "Jazz 10" would
    // come before "Jazz 2".
    startWith({station("a", "Jazz 10"), station("b", "Rock"), station("c", "rock"),
               station("d", "Jazz 2"), station("e", "Rock")},
              "Rock");
    window->info(); // the tag box exists from here on
    ASSERT_EQ(menu(), expectedMenu());
    ASSERT_EQ(window->tags()->currentText(), "Rock");

    struct Step
    {
        const char *what;
        std::function<void()> apply;
    };
    const Step steps[] = {
        {"a dropped file",
         [&] {
             delegate->applicationOpenFiles({files.write("One.m3u", "http://one.example/\n")});
         }},
        {"a known URL dropped again",
         [&] {
             delegate->applicationOpenFiles({files.write("Again.m3u", "http://one.example/\n")});
             answerAlerts();
         }},
        {"a station typed in",
         [&] { delegate->addStation("Typed", "http://typed.example/", "Blues"); }},
        {"a known URL typed in",
         [&] {
             // The new tag must not be taken on with a known URL: the end of the test expects
             // exactly one Zydeco station, the one added in the last step.
             delegate->addStation("Known", "http://typed.example/", "Zydeco");
             answerAlerts();
         }},
        {"a playlist imported",
         [&] {
             delegate->importPlaylist(files.write(
                 "Mix.m3u", "http://mix1.example/\nhttp://typed.example/\nhttp://mix2.example/\n"));
         }},
        {"a station retagged to a new tag", [&] { retagSelected(0, "Ambient"); }},
        {"the last of a tag retagged",
         [&] {
             const QList<RecordRef> &shown = window->bank()->arrangedObjects();
             // Brings the Blues station into view whatever tag was picked, since retagSelected()
             // needs its row in the shown list.
             pick("All");
             for (qsizetype i = 0; i < shown.size(); ++i)
                 if (shown.at(i)->string(Station::Kind) == "Blues")
                     return retagSelected(i, "Jazz 2");
             ADD_FAILURE() << "no Blues station";
         }},
        {"many new tags at once",
         [&] {
             QList<RecordRef> more;
             for (int i = 0; i < 20; ++i)
                 more.append(std::make_shared<Record>(
                     station(QStringLiteral("m%1").arg(i), QStringLiteral("Tag %1").arg(i))));
             more.append(std::make_shared<Record>(station("z", "Zydeco")));
             // These 21 stations bring 21 new tags and go straight into the bank, so xtag() is
             // called to bring the menu up to date.
             window->bank()->addObjects(more);
             delegate->xtag();
         }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.apply();
        QApplication::processEvents();
        EXPECT_EQ(menu(), expectedMenu());
        // The tag box offers only real tags, so "All" is put in front for the comparison.
        EXPECT_EQ(QStringList{"All"} + tagBox(), expectedMenu());
    }

    // A removal leaves the menu as it is until the next change of tags, as it always did.
    pick("All");
    const QStringList before = menu();
    QList<qsizetype> zydeco;
    for (qsizetype i = 0; i < window->bank()->arrangedObjects().size(); ++i)
        if (window->bank()->arrangedObjects().at(i)->string(Station::Kind) == "Zydeco")
            zydeco.append(i);
    // Only one station has this tag, so removing it takes the tag out of use.
    ASSERT_EQ(zydeco.size(), 1);
    window->bank()->removeObjectsAtArrangedObjectIndexes(zydeco);
    EXPECT_EQ(menu(), before);
    delegate->xtag();
    EXPECT_EQ(menu(), expectedMenu());
    EXPECT_FALSE(menu().contains("Zydeco"));
    EXPECT_EQ(QStringList{"All"} + tagBox(), expectedMenu());
}

} // namespace
