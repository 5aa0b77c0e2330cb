#include "SettingsLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class SettingsLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(folder()));
    }
    QString folder() const { return dir.filePath("velmora"); }
    QString storePath() const { return folder() + "/defaults.plist"; }
    static void write(const QString &path, const QByteArray &bytes = "bplist00")
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

TEST_F(SettingsLockTest, OneHolderAtATimeUntilItLetsGo)
{
    // The folder is made when missing, as on a first start.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    auto first = std::make_unique<SettingsLock>(storePath());
    ASSERT_TRUE(first->isUsable()) << first->reason().toStdString();
    EXPECT_TRUE(first->tryLock());
    EXPECT_TRUE(first->tryLock()); // holding it, it still holds it

    // Another open of the same file is another holder to the system, as another process is.
    SettingsLock second(storePath());
    EXPECT_FALSE(second.tryLock());
    EXPECT_FALSE(second.isHeld());
    EXPECT_EQ(second.holder(), qint64(::getpid()));

    first.reset();
    EXPECT_TRUE(second.tryLock());
    EXPECT_TRUE(QFile::exists(storePath() + ".lock")); // left for the next start to lock
}

TEST_F(SettingsLockTest, ALockPathThatIsNoRegularFileIsRefusedAtOnce)
{
    const QByteArray lockPath = QFile::encodeName(storePath() + ".lock");
    const struct
    {
        const char *name;
        std::function<void()> make;
    } cases[] = {
        // A FIFO would hang an open that waits for a writer.
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lockPath.constData(), 0600), 0); }},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(QFile::decodeName(lockPath))); }},
        {"a link",
         [&] {
             write(dir.filePath("elsewhere"));
             ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("elsewhere")).constData(),
                                 lockPath.constData()),
                       0);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder()));
        c.make();
        auto taking = std::async(std::launch::async, [this] {
            SettingsLock lock(storePath());
            return std::make_pair(lock.isUsable(), lock.tryLock());
        });
        ASSERT_EQ(taking.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(taking.get(), std::make_pair(false, false));
    }
    // What the link points to was not written through.
    QFile target(dir.filePath("elsewhere"));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "bplist00");
}

TEST_F(SettingsLockTest, TakingTheLockRemovesOnlyTheTemporariesOfInterruptedWrites)
{
    const QStringList stale{"defaults.plist.AbCdEf", "defaults.plist.qwerty",
                            "defaults.plist.a1B2c3"};
    const QStringList kept{
        "defaults.plist",
        "defaults.plist.lock",
        "defaults.plist.unreadable-20261218-101010",
        "defaults.plist.rescue-20261218-101010",
        "defaults.plist.abcde",   // one letter short
        "defaults.plist.abcdefg", // one too many
        "defaults.plist.abc-ef",
        "defaults.plist.abc\xc3\xa9"
        "f",
        "other.plist.AbCdEf",
        "defaults.plistAbCdEf",
        ".defaults.plist.AbCdEf",
    };
    for (const QString &name : stale + kept) {
        if (name != "defaults.plist.lock")
            write(folder() + "/" + name);
    }
    // Not regular files: a folder and a link (to a file that must stay) of the same pattern.
    ASSERT_TRUE(QDir().mkdir(folder() + "/defaults.plist.Folder"));
    write(dir.filePath("target"));
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("target")).constData(),
                        QFile::encodeName(folder() + "/defaults.plist.Linked").constData()),
              0);
    const QStringList others{"defaults.plist.Folder", "defaults.plist.Linked"};

    SettingsLock holder(storePath());
    ASSERT_TRUE(holder.tryLock());
    // A start that finds the lock held removes nothing, though it sees the same files.
    write(folder() + "/defaults.plist.Later1");
    SettingsLock waiting(storePath());
    EXPECT_FALSE(waiting.tryLock());
    EXPECT_TRUE(QFile::exists(folder() + "/defaults.plist.Later1"));

    QStringList expected = kept + others + QStringList{"defaults.plist.Later1"};
    expected.sort();
    QStringList found = QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot);
    found.sort();
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(QFile::exists(dir.filePath("target")));
}

TEST_F(SettingsLockTest, TheTemporariesOfALinkedStoreLieBesideItsTarget)
{
    // Settings kept among the user's dotfiles: the store is a link, written through.
    const QString dotfiles = dir.filePath("dotfiles");
    ASSERT_TRUE(QDir().mkdir(dotfiles));
    write(dotfiles + "/velmora.plist");
    write(dotfiles + "/velmora.plist.XyZ123");
    write(dotfiles + "/unrelated.XyZ123");
    ASSERT_EQ(::symlink(QFile::encodeName(dotfiles + "/velmora.plist").constData(),
                        QFile::encodeName(storePath()).constData()),
              0);

    EXPECT_EQ(SettingsLock::removeStaleTemporaries(storePath()), 1);
    EXPECT_FALSE(QFile::exists(dotfiles + "/velmora.plist.XyZ123"));
    EXPECT_TRUE(QFile::exists(dotfiles + "/velmora.plist"));
    EXPECT_TRUE(QFile::exists(dotfiles + "/unrelated.XyZ123"));
}

} // namespace
