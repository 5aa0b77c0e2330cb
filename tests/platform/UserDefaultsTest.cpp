#include "UserDefaults.h"
#include "Fixtures.h"
#include "LogCapture.h"
#include "PropertyList.h"
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so tests that care
// about the difference check for existence themselves.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folder first, since the tests often remove it between cases, and replaces any
// earlier content. The bytes are on disk when f is destroyed at the return, before a store is made
// on the path.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class UserDefaultsTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("velmora/defaults.plist")); }
    // The System filter is needed to list named pipes and AllEntries to list folders, as the store
    // moves these aside too and the tests count them.
    QStringList asideFiles() const
    {
        return QDir(dir.filePath(QStringLiteral("velmora")))
            .entryList({QStringLiteral("defaults.plist.unreadable-*")},
                       QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    }
};

TEST_F(UserDefaultsTest, StandardPathFollowsXdgConfigHome)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/elsewhere");
    EXPECT_EQ(UserDefaults::standardPath(), "/tmp/elsewhere/velmora/defaults.plist");
    qputenv("XDG_CONFIG_HOME", "relative/is/ignored");
    EXPECT_EQ(UserDefaults::standardPath(), QDir::homePath() + "/.config/velmora/defaults.plist");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserDefaults::standardPath(), QDir::homePath() + "/.config/velmora/defaults.plist");
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(UserDefaultsTest, ChangesReachTheFileAsBinaryAndAreReadBack)
{
    const QVariantList list{QVariantMap{{"name", "Jazz \u25B6\uFE0E"}, {"n", qint64(-5)}}};
    {
        // The scope matters: the destructor must write the pending changes before the second store
        // reads the same path.
        UserDefaults defaults(path());
        EXPECT_FALSE(defaults.value("cast").isValid());
        defaults.setValue("cast", list);
        defaults.setValue("held", "Jazz");
        EXPECT_EQ(defaults.string("held"), "Jazz"); // served from memory at once
    }                                               // leaving flushes
    EXPECT_TRUE(fileBytes(path()).startsWith("bplist00"));
    UserDefaults again(path());
    EXPECT_TRUE(PropertyList::equal(again.value("cast"), list)); // the same list, compactly held
    EXPECT_EQ(again.string("held"), "Jazz");
    EXPECT_EQ(again.string("cast"), QString()); // not a string
}

TEST_F(UserDefaultsTest, ABurstOfChangesEndsWithTheNewest)
{
    UserDefaults defaults(path());
    for (int i = 0; i < 500; ++i)
        defaults.setValue("count", qint64(i));
    // Without this wait the file could still hold an earlier number. The loop ends at 499, so that
    // is the only value accepted; how many of the earlier ones reached the disk is left open.
    defaults.flush();
    EXPECT_EQ(PropertyList::read(fileBytes(path())).toMap().value("count"), QVariant(qint64(499)));
}

TEST_F(UserDefaultsTest, AValueEqualToTheStoredOneWritesNothing)
{
    QVariantList list{QVariantMap{{"name", "a"}}, QVariantMap{{"name", "b"}}};
    UserDefaults defaults(path());
    defaults.setValue("cast", list);
    defaults.setValue("held", "Jazz");
    defaults.flush();
    // The removed file serves as the probe: the store still has its values in memory, so the file
    // comes back only if a later call causes a write.
    ASSERT_TRUE(QFile::remove(path()));

    // Equal values, whether sharing their data or built anew, are no change.
    defaults.setValue("cast", QVariantList(list));
    defaults.setValue("cast", QVariantList{QVariantMap{{"name", "a"}}, QVariantMap{{"name", "b"}}});
    defaults.setValue("held", QString("Jazz"));
    defaults.flush();
    EXPECT_FALSE(QFile::exists(path()));

    // A changed element, a number where a text was, a new key: each is written.
    list[1] = QVariantMap{{"name", "c"}};
    defaults.setValue("cast", list);
    defaults.flush();
    EXPECT_EQ(PropertyList::read(fileBytes(path())).toMap().value("cast"), QVariant(list));
    ASSERT_TRUE(QFile::remove(path()));
    defaults.setValue("held", qint64(0));
    defaults.flush();
    EXPECT_TRUE(QFile::exists(path()));
    ASSERT_TRUE(QFile::remove(path()));
    defaults.setValue("other", "Jazz");
    defaults.flush();
    EXPECT_TRUE(QFile::exists(path()));
}

TEST_F(UserDefaultsTest, ReadsAnXmlFileWrittenByHandOrByATool)
{
    // The path is the same as for binary files, so the format must be recognised from the content.
    writeFile(path(), PropertyList::writeXml(QVariantMap{{"held", "Rock"}}));
    UserDefaults defaults(path());
    EXPECT_EQ(defaults.string("held"), "Rock");
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsKeptAsideNotOverwritten)
{
    // In turn: no property list at all, a binary header followed by nonsense, an empty file, and a
    // well-formed list whose root is an array where the store needs a dictionary.
    const QList<QByteArray> unreadable{"garbage", "bplist00\x01\x02", "",
                                       PropertyList::writeXml(QVariantList{"not a dict"})};
    for (const QByteArray &bytes : unreadable) {
        // Clears what the previous input left behind, so that exactly one aside file can be
        // expected each time.
        QDir(dir.filePath("velmora")).removeRecursively();
        writeFile(path(), bytes);
        UserDefaults defaults(path());
        EXPECT_FALSE(defaults.value("held").isValid());
        // This comes before any flush(), so the file must already have been moved by the time
        // value() returns.
        ASSERT_EQ(asideFiles().size(), 1) << bytes.toStdString();
        defaults.flush(); // a fresh file holds what could be read, here nothing
        EXPECT_EQ(PropertyList::read(fileBytes(path())), QVariant(QVariantMap()));
        EXPECT_EQ(fileBytes(dir.filePath("velmora/" + asideFiles().first())), bytes);
        defaults.setValue("held", "All");
        defaults.flush();
        EXPECT_EQ(PropertyList::read(fileBytes(path())).toMap().value("held"), QVariant("All"));
    }
}

TEST_F(UserDefaultsTest, KeepingAsideTwiceGivesTwoNames)
{
    UserDefaults defaults(path());
    defaults.setValue("a", "1");
    // Nothing is flushed before either call, so the test relies on keepFileAside() finding a file
    // to move. The two names must differ even when made back to back; otherwise the second file
    // would replace the first and the count would be 1.
    defaults.keepFileAside("test");
    defaults.setValue("a", "2");
    defaults.keepFileAside("test");
    EXPECT_EQ(asideFiles().size(), 2);
}

// One bad value, or a file cut short, costs that value, not the station list: the file is
// kept aside as it was, one log line says what was left out, and the stations that could be
// read are there with every sound value.
TEST_F(UserDefaultsTest, ADamagedFileGivesEveryStationThatCanBeRead)
{
    const QVariantMap one{{"name", "One"}, {"uris", "http://127.0.0.1/0"}};
    const QVariantMap two{{"name", "Two"}, {"uris", "http://127.0.0.1/1"}};
    const QVariantMap three{{"name", "Three"}, {"uris", "http://127.0.0.1/2"}};
    // In the files cut short, the third station ends after its name, so its address is missing
    // while the station itself stays in the list.
    const QVariantMap threeCut{{"name", "Three"}};
    QVariantMap twoPlays = two;
    twoPlays.insert("plays", qint64(1));
    const struct
    {
        const char *fixture;
        QVariantList cast;
    } cases[] = {
        {"bad-int128.bplist", {one, two, three}}, // an integer beyond 64 bits
        {"bad-date.bplist", {one, two, three}},   // a date of 1e300 seconds
        {"bad-truncated.bplist", {one, two, threeCut}},   {"bad-int128.xml", {one, two, three}},
        {"bad-truncated.xml", {one, twoPlays, threeCut}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        QDir(dir.filePath("velmora")).removeRecursively();
        const QByteArray bytes = fixture(c.fixture);
        writeFile(path(), bytes);
        // Must be made before the store, so that it also catches a line logged while the file is
        // being read.
        LogCapture log;
        UserDefaults defaults(path());
        const QVariant cast = defaults.value("cast");
        defaults.flush();
        EXPECT_TRUE(PropertyList::equal(cast, c.cast)) << cast.toList().size();
        ASSERT_EQ(asideFiles().size(), 1);
        EXPECT_EQ(fileBytes(dir.filePath("velmora/" + asideFiles().first())), bytes);
        // One line per damaged file, not one per value or per reader; each of the five fixtures
        // has a single value left out, hence the 1 in the text.
        ASSERT_EQ(log.texts().size(), 1) << log.texts().join('\n').toStdString();
        EXPECT_TRUE(
            log.texts().first().contains("read only in part, unreadable values left out: 1)"));
        // What could be read is the new file.
        EXPECT_TRUE(PropertyList::equal(PropertyList::read(fileBytes(path())).toMap().value("cast"),
                                        c.cast));
    }
}

// Past the expansion bounds nothing is salvaged: the file is kept aside whole and the start
// is an empty one, quickly.
TEST_F(UserDefaultsTest, AFileOfTooManySharedReferencesIsKeptAside)
{
    const QByteArray bytes = fixture("bomb-store.bplist");
    writeFile(path(), bytes);
    QElapsedTimer timer;
    // Started before the store is made, so that the time spent reading counts towards the
    // deadline.
    timer.start();
    UserDefaults defaults(path());
    EXPECT_FALSE(defaults.value("cast").isValid());
    defaults.flush();
    EXPECT_LT(timer.elapsed(), 20000); // a deadline, not a measure
    ASSERT_EQ(asideFiles().size(), 1);
    EXPECT_EQ(fileBytes(dir.filePath("velmora/" + asideFiles().first())), bytes);
}

// What is not a regular file is not read, so a named pipe with no writer cannot hang the
// start: it is kept aside like any unreadable file, and a regular file takes its place.
TEST_F(UserDefaultsTest, OnlyARegularFileIsRead)
{
    // Each entry puts something other than a regular file at the settings path. The device is a
    // link to /dev/zero, which never ends, so reading it to the end would not finish.
    const struct
    {
        const char *name;
        std::function<bool(const QByteArray &)> make;
    } cases[] = {
        {"named pipe", [](const QByteArray &at) { return ::mkfifo(at.constData(), 0600) == 0; }},
        {"folder", [](const QByteArray &at) { return ::mkdir(at.constData(), 0700) == 0; }},
        {"device",
         [](const QByteArray &at) { return ::symlink("/dev/zero", at.constData()) == 0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.filePath("velmora")).removeRecursively();
        QDir().mkpath(dir.filePath("velmora"));
        ASSERT_TRUE(c.make(QFile::encodeName(path())));
        // The store runs on another thread so that a read which blocks shows up as a failed
        // wait_for() below.
        auto reading = std::async(std::launch::async, [this] {
            UserDefaults defaults(path());
            const bool empty = !defaults.value("cast").isValid();
            defaults.setValue("held", "All");
            defaults.flush();
            return empty;
        });
        ASSERT_EQ(reading.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_TRUE(reading.get());
        EXPECT_EQ(asideFiles().size(), 1);
        // QFileInfo follows links, so isFile() alone would also accept a link to a regular file;
        // the second test demands that the link itself was replaced.
        EXPECT_TRUE(QFileInfo(path()).isFile() && !QFileInfo(path()).isSymLink());
        EXPECT_EQ(PropertyList::read(fileBytes(path())).toMap().value("held"), QVariant("All"));
    }
}

// A file that is there but cannot be opened may hold the whole list, as a malformed one may:
// it is kept aside as it is, the start is empty, and the first write makes a new file.
TEST_F(UserDefaultsTest, AFileThatCannotBeOpenedIsKeptAsideNotOverwritten)
{
    const struct
    {
        const char *name;
        std::function<bool(const QByteArray &)> make;
    } cases[] = {
        {"no read permission", // refused only to other users than root
         [](const QByteArray &at) {
             QFile f(QFile::decodeName(at));
             return ::geteuid() != 0 && f.open(QIODevice::WriteOnly) && f.write("kept") == 4 &&
                    ::chmod(at.constData(), 0) == 0;
         }},
        {"link to itself",
         [](const QByteArray &at) { return ::symlink(at.constData(), at.constData()) == 0; }},
        {"link through a file",
         [](const QByteArray &at) { return ::symlink("/etc/hostname/x", at.constData()) == 0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.filePath("velmora")).removeRecursively();
        QDir().mkpath(dir.filePath("velmora"));
        const QByteArray at = QFile::encodeName(path());
        if (!c.make(at))
            continue;
        struct stat before = {};
        ASSERT_EQ(::lstat(at.constData(), &before), 0);
        {
            UserDefaults defaults(path());
            EXPECT_FALSE(defaults.value("cast").isValid());
            defaults.setValue("held", "All");
            defaults.flush();
        }
        ASSERT_EQ(asideFiles().size(), 1);
        // The same file, moved and not rewritten.
        struct stat aside = {};
        const QString asidePath = dir.filePath("velmora/" + asideFiles().first());
        ASSERT_EQ(::lstat(QFile::encodeName(asidePath).constData(), &aside), 0);
        EXPECT_EQ(aside.st_ino, before.st_ino);
        EXPECT_EQ(aside.st_size, before.st_size);
        EXPECT_EQ(aside.st_mode, before.st_mode);
        EXPECT_TRUE(QFileInfo(path()).isFile() && !QFileInfo(path()).isSymLink());
        EXPECT_EQ(PropertyList::read(fileBytes(path())).toMap().value("held"), QVariant("All"));
    }
}

TEST(TerminationSignals, TermAndIntQuitTheEventLoop)
{
    // A new handler is made for each signal, so setting one up after an earlier one was destroyed
    // is tested too.
    for (int signal : {SIGTERM, SIGINT}) {
        TerminationSignals handler;
        // A zero timer fires only once the loop is running. Raised before exec(), the signal could
        // ask for a quit that the loop, not yet started, would not see.
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        QTimer failsafe;
        bool timedOut = false;
        // Ends the loop if the signal does not, and records it, since exec() returns in both cases
        // and only the flag tells them apart.
        QObject::connect(&failsafe, &QTimer::timeout, [&] {
            timedOut = true;
            QCoreApplication::quit();
        });
        failsafe.start(10000);
        QCoreApplication::exec();
        EXPECT_FALSE(timedOut) << signal;
    }
}

} // namespace
