/*
 * Puts an ArrayController through a fixed history of edits and checks that the indexes it keeps
 * beside its records do not drift from them. recount and plainSnapshot read the records afresh,
 * counted asks the list's own counts, and History supplies the steps that two of the tests replay
 * on a list of 1000 stations. The later tests look at the stored snapshot itself: which of its
 * parts two snapshots share, and whether a UserDefaults store writes one equal to what it holds.
 */
#include "ArrayController.h"
#include "ChunkedList.h"
#include "PropertyList.h"
#include "UserDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>

// The counts of URLs and tags, the filter that uses them, and the store's snapshot, that the
// list keeps through its changes, compared after every step of a long history with what a
// full reading of the list gives.

namespace {

const QString Uris = QStringLiteral("uris");
const QString Kind = QStringLiteral("kind");

RecordRef station(const QString &uris, const QString &kind)
{
    return std::make_shared<Record>(
        QVariantMap{{QStringLiteral("name"), uris}, {Uris, uris}, {Kind, kind}});
}

// What a pass over every record gives.
std::map<QString, qsizetype> recount(const ArrayController &list, const QString &key)
{
    // Records whose text is null are left out; an empty text that is not null would be counted.
    std::map<QString, qsizetype> counts;
    for (const RecordRef &record : list.content()) {
        const QString text = record->string(key);
        if (!text.isNull())
            ++counts[text];
    }
    return counts;
}

// A text listed by countedValues with a count of zero would make an entry that recount never
// makes, so tags that have died out must leave the index.
std::map<QString, qsizetype> counted(const ArrayController &list, const QString &key)
{
    std::map<QString, qsizetype> counts;
    for (const QString &text : list.countedValues(key))
        counts[text] = list.valueCount(key, text);
    return counts;
}

QVariantList plainSnapshot(const ArrayController &list)
{
    QVariantList values;
    for (const RecordRef &record : list.content())
        values.append(record->toVariant());
    return values;
}

struct Step
{
    const char *what;
    std::function<void(ArrayController &)> apply;
};

// Enough stations that the snapshot has several parts, with a few shared tags.
QList<RecordRef> manyStations(int count, const QString &prefix)
{
    QList<RecordRef> stations;
    // Rock and rock differ in case alone: they are counted apart, yet one MATCHES[c] filter takes
    // both. Jazz 10 begins with Jazz, so a count must go by the whole text.
    const QString kinds[] = {QStringLiteral("Jazz"), QStringLiteral("Rock"), QStringLiteral("rock"),
                             QStringLiteral("Jazz 10")};
    // The tags go round by i % 4, so stations 3 and 7 both have Jazz 10; later tests rely on the
    // tag of a given row.
    for (int i = 0; i < count; ++i)
        stations.append(
            station(QStringLiteral("http://%1%2.example/").arg(prefix).arg(i), kinds[i % 4]));
    return stations;
}

// Order matters: each step works on what the earlier ones left, so its row numbers hold only
// there. Starting from 1000, the list has 4006 records once the one in the middle is inserted.
const Step History[] = {
    {"one station appended",
     [](ArrayController &l) { l.addObject(station("http://new.example/", "New")); }},
    {"the same URL again, other tag",
     [](ArrayController &l) { l.addObject(station("http://new.example/", "Jazz")); }},
    {"many appended at once", [](ArrayController &l) { l.addObjects(manyStations(3000, "b")); }},
    {"a record that is no dictionary",
     [](ArrayController &l) { l.addObject(std::make_shared<Record>(QVariant(42))); }},
    {"a URL that is no text",
     [](ArrayController &l) {
         auto r = std::make_shared<Record>(QVariantMap{{Uris, 7}, {Kind, QString("Numbers")}});
         l.addObject(r);
     }},
    {"a tag that is a null text",
     [](ArrayController &l) {
         // A null QString is a text by type but null by value, and recount leaves null texts out.
         l.addObject(std::make_shared<Record>(
             QVariantMap{{Uris, QStringLiteral("http://null.example/")}, {Kind, QString()}}));
     }},
    {"inserted in the middle",
     [](ArrayController &l) { l.insertObject(station("http://mid.example/", "Mid"), 1500); }},
    {"retagged",
     [](ArrayController &l) {
         l.setValue(l.arrangedObjects().at(10), Kind, QStringLiteral("Blues"));
     }},
    {"the last station of a tag retagged",
     [](ArrayController &l) {
         // Row 1500 is the station inserted two steps before, the one holder of Mid, so that tag
         // falls from one to none and has to vanish from countedValues.
         l.setValue(l.arrangedObjects().at(1500), Kind, QStringLiteral("Jazz"));
     }},
    {"a URL edited",
     [](ArrayController &l) {
         l.setValue(l.arrangedObjects().at(20), Uris, QStringLiteral("http://edited.example/"));
     }},
    {"a tag set to a number",
     [](ArrayController &l) { l.setValue(l.arrangedObjects().at(21), Kind, 5); }},
    {"a record outside the list changed",
     [](ArrayController &l) {
         // This record was never added, so the change must touch neither counts nor snapshot.
         l.setValue(station("http://gone.example/", "Jazz"), Kind, QStringLiteral("Elsewhere"));
     }},
    {"under a tag",
     [](ArrayController &l) {
         // This filter stays through the next steps, until every station is shown again, so
         // arranged rows in between count shown stations alone: about 2000, tagged Rock or rock.
         l.setFilterPredicate(
             Predicate(QStringLiteral("kind MATCHES[c] %@"), QStringLiteral("rock")));
     }},
    {"a shown station removed", [](ArrayController &l) { l.removeObjectAtArrangedObjectIndex(3); }},
    {"shown stations removed",
     [](ArrayController &l) {
         l.removeObjectsAtArrangedObjectIndexes({0, 5, 6, 400, 1000});
     }},
    {"a hidden station retagged",
     [](ArrayController &l) { l.setValue(l.content().at(0), Kind, QStringLiteral("Hidden")); }},
    {"every station shown", [](ArrayController &l) { l.setFilterPredicate(std::nullopt); }},
    {"a station moved",
     [](ArrayController &l) {
         // The copy of the reference keeps the record alive once the list has let it go, and the
         // very same record is then put back.
         const RecordRef moved = l.arrangedObjects().at(2500);
         l.removeObjectAtArrangedObjectIndex(2500);
         l.insertObject(moved, 2);
     }},
    {"the marker of one",
     [](ArrayController &l) {
         // The key stat is not counted, so the counts stay as they are while the snapshot has to
         // take the change in.
         l.setValue(l.arrangedObjects().last(), QStringLiteral("stat"), QStringLiteral("x"));
     }},
    {"every station tagged alike",
     [](ArrayController &l) { l.setValueForAll(Kind, QStringLiteral("Default")); }},
    {"then one retagged",
     [](ArrayController &l) {
         l.setValue(l.arrangedObjects().at(7), Kind, QStringLiteral("Other"));
     }},
    {"the first half removed",
     [](ArrayController &l) {
         QList<qsizetype> rows;
         // With no filter in force, the shown rows are the whole content, so half of all records
         // go in one call.
         for (qsizetype i = 0; i < l.arrangedObjects().size() / 2; ++i)
             rows.append(i);
         l.removeObjectsAtArrangedObjectIndexes(rows);
     }},
    {"tags that start at one place but end at another, counted anew",
     [](ArrayController &l) {
         // fromRawData copies nothing, so these tags point at the same letters and differ in
         // length: Jazz, Jazz 10, Jazz, J, Jazz 10. An index that went by address alone would mix
         // them. The array is static because the strings outlive this step.
         static const char16_t letters[] = u"Jazz 10";
         QList<RecordRef> content = l.content();
         for (const qsizetype length : {4, 7, 4, 1, 7})
             content.append(
                 station(QStringLiteral("http://raw%1.example/").arg(content.size()),
                         QString::fromRawData(reinterpret_cast<const QChar *>(letters), length)));
         l.setContent(content);
     }},
    {"a new content", [](ArrayController &l) { l.setContent(manyStations(2100, "c")); }},
    {"appended to the new content",
     [](ArrayController &l) { l.addObject(station("http://last.example/", "Last")); }},
    {"all removed",
     [](ArrayController &l) {
         QList<qsizetype> rows;
         for (qsizetype i = 0; i < l.arrangedObjects().size(); ++i)
             rows.append(i);
         l.removeObjectsAtArrangedObjectIndexes(rows);
     }},
    {"one into the empty list",
     [](ArrayController &l) { l.addObject(station("http://first.example/", "First")); }},
};

TEST(ListIndex, CountsAndSnapshotMatchAFullReadingAfterEveryChange)
{
    ArrayController list;
    // Counting is asked for before the content is set; a key not asked for has no counts, as a
    // later test shows.
    list.countValues(Uris);
    list.countValues(Kind);
    list.setContent(manyStations(1000, "a"));
    for (const Step &step : History) {
        SCOPED_TRACE(step.what);
        step.apply(list);
        EXPECT_EQ(counted(list, Uris), recount(list, Uris));
        EXPECT_EQ(counted(list, Kind), recount(list, Kind));
        // A filter on the counted key arranges what a reading of every record does.
        const std::optional<Predicate> kept = list.filterPredicate();
        // In turn: tags that differ in case, a pattern that also takes Jazz 10, a tag that few
        // hold, one that none holds, an empty pattern, and the tag of the record whose URL is no
        // text.
        for (const char *tag : {"rock", "Jazz.*", "New", "Nothing", "", "Numbers"}) {
            const Predicate filter(QStringLiteral("kind MATCHES[c] %@"), QString::fromUtf8(tag));
            list.setFilterPredicate(filter);
            QList<RecordRef> passing;
            // Evaluates the predicate record by record, which gives the expected rows in content
            // order without the counts.
            for (const RecordRef &record : list.content())
                if (filter.evaluate(record->dictionary()))
                    passing.append(record);
            EXPECT_EQ(list.arrangedObjects(), passing) << tag;
        }
        // The next step may remove rows of the filtered list, so its own filter has to be back in
        // force.
        list.setFilterPredicate(kept);
        const QVariant stored = list.storedContent();
        const QVariantList plain = plainSnapshot(list);
        ASSERT_EQ(stored.toList().size(), plain.size());
        EXPECT_TRUE(PropertyList::equal(stored, plain));
        EXPECT_TRUE(PropertyList::equal(QVariant(plain), stored));
        // Written, it is the very file the plain list gives.
        EXPECT_EQ(PropertyList::writeBinary(QVariantMap{{QStringLiteral("cast"), stored}}),
                  PropertyList::writeBinary(QVariantMap{{QStringLiteral("cast"), plain}}));
    }
}

// How often one text is held, and which of a few texts are held, is answered by a pass at
// first and by the key's table after a few questions: both see every change, those made
// before the table too.
TEST(ListIndex, OneTextIsCountedAlikeByPassesAndByTheTable)
{
    ArrayController list;
    list.countValues(Uris);
    list.setContent(manyStations(1000, "a"));
    const QString asked[] = {"http://new.example/",    "http://a7.example/",   "http://b5.example/",
                             "http://edited.example/", "http://null.example/", "",
                             "http://c3.example/"};
    for (const Step &step : History) {
        SCOPED_TRACE(step.what);
        step.apply(list);
        const std::map<QString, qsizetype> all = recount(list, Uris);
        QSet<QString> held;
        for (const QString &url : asked)
            if (all.count(url))
                held.insert(url);
        for (const qsizetype few : {2, 7}) {
            // The number of questions asked decides between pass and table, so each size starts
            // with a list that has been asked none.
            ArrayController fresh;
            fresh.countValues(Uris);
            fresh.setContent(list.content());
            const QSet<QString> some(std::begin(asked), std::begin(asked) + few);
            // Two by passes, then by the table, for two texts; by the table for seven.
            for (int question = 0; question < 3; ++question)
                EXPECT_EQ(fresh.heldAmong(Uris, some), held & some) << few << " " << question;
        }
        for (const QString &url : asked) {
            const auto it = all.find(url);
            const qsizetype expected = it == all.end() ? 0 : it->second;
            EXPECT_EQ(list.valueCount(Uris, url), expected) << url.toStdString();
            // A list that was given this content just now answers by a pass.
            ArrayController fresh;
            fresh.countValues(Uris);
            fresh.setContent(list.content());
            EXPECT_EQ(fresh.valueCount(Uris, url), expected) << url.toStdString();
        }
    }
}

TEST(ListIndex, KnownTextsAreExactAndAKeyNotCountedKnowsNothing)
{
    ArrayController list;
    list.countValues(Uris);
    list.setContent({station("http://a.example/", "Rock")});
    EXPECT_EQ(list.valueCount(Uris, "http://a.example/"), 1);
    // No folding and no trimming: another case, a missing slash or a trailing space makes another
    // text.
    EXPECT_EQ(list.valueCount(Uris, "HTTP://a.example/"), 0);
    EXPECT_EQ(list.valueCount(Uris, "http://a.example"), 0);
    EXPECT_EQ(list.valueCount(Uris, "http://a.example/ "), 0);
    // The record holds Rock, yet its key was never given to countValues, so the answer is zero.
    EXPECT_EQ(list.valueCount(Kind, "Rock"), 0);
    EXPECT_TRUE(list.countedValues(Kind).isEmpty());
}

TEST(ListIndex, AnAppendRemakesTheLastPartAloneAndAChangeInPlaceItsOwn)
{
    ArrayController list;
    list.setContent(manyStations(5000, "a"));
    // Keeping this snapshot alive holds its storage in place, so an equal address later means a
    // shared part and not memory used again.
    const ChunkedList before = ChunkedList::of(list.storedContent());
    ASSERT_GT(before.chunks().size(), 3);

    list.addObject(station("http://new.example/", "New"));
    const ChunkedList appended = ChunkedList::of(list.storedContent());
    // The appended station still fits in the last part, so the number of parts stays, and the loop
    // ends one short of that part.
    ASSERT_EQ(appended.chunks().size(), before.chunks().size());
    for (qsizetype i = 0; i + 1 < before.chunks().size(); ++i)
        EXPECT_EQ(appended.chunks().at(i).constData(), before.chunks().at(i).constData()) << i;
    EXPECT_NE(appended.chunks().last().constData(), before.chunks().last().constData());
    EXPECT_EQ(appended.size(), 5001);
    // Told apart from a list in one piece that differs in one value, or in length.
    QVariantList other = plainSnapshot(list);
    EXPECT_TRUE(PropertyList::equal(list.storedContent(), other));
    other[4000] = QVariant(1);
    EXPECT_FALSE(PropertyList::equal(list.storedContent(), other));
    other.removeLast();
    EXPECT_FALSE(PropertyList::equal(other, list.storedContent()));

    // Row 0 lies in the first part, so that part is remade and the ones after it keep their
    // address.
    list.setValue(list.arrangedObjects().at(0), Kind, QStringLiteral("Changed"));
    const ChunkedList changed = ChunkedList::of(list.storedContent());
    EXPECT_NE(changed.chunks().at(0).constData(), appended.chunks().at(0).constData());
    for (qsizetype i = 1; i < changed.chunks().size(); ++i)
        EXPECT_EQ(changed.chunks().at(i).constData(), appended.chunks().at(i).constData()) << i;
    // The snapshot handed out before keeps what it held.
    EXPECT_EQ(PlistDictionary::of(before.chunks().at(0).at(0)).value(Kind).toString(), "Jazz");
}

TEST(ListIndex, TheStoreWritesAndReadsBackASnapshotAndSkipsAnEqualOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.plist"));
    ArrayController list;
    list.setContent(manyStations(2500, "a"));
    {
        // Ends with this block, so the second store reads the file and not what this one holds.
        UserDefaults defaults(path);
        defaults.setValue(QStringLiteral("cast"), list.storedContent());
        defaults.flush();
        // With the file gone, its being there after a flush tells that something was written.
        QFile::remove(path);
        // The same stations again, remade in part: equal, so nothing is written.
        list.setValue(list.arrangedObjects().at(3), Kind, QStringLiteral("Jazz 10"));
        defaults.setValue(QStringLiteral("cast"), list.storedContent());
        defaults.flush();
        EXPECT_FALSE(QFile::exists(path));
        list.setValue(list.arrangedObjects().at(3), Kind, QStringLiteral("Soul"));
        defaults.setValue(QStringLiteral("cast"), list.storedContent());
        defaults.flush();
        EXPECT_TRUE(QFile::exists(path));
    }
    UserDefaults again(path);
    const QVariantList read = again.value(QStringLiteral("cast")).toList();
    ASSERT_EQ(read.size(), 2500);
    EXPECT_TRUE(PropertyList::equal(QVariant(read), plainSnapshot(list)));
    EXPECT_EQ(PlistDictionary::of(read.at(3)).value(Kind).toString(), "Soul");
}

} // namespace
