#include "LogCapture.h"
#include "PropertyList.h"
#include "SmallFilesystem.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

using Fault = SmallFilesystem::Fault;

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// More than a small filesystem's last free blocks could hold.
QVariantList manyStations()
{
    QVariantList cast;
    for (int i = 0; i < 300; ++i)
        cast.append(QVariantMap{{"name", QStringLiteral("Station %1").arg(i)},
                                {"uris", QStringLiteral("http://127.0.0.1/%1").arg(i)}});
    return cast;
}

const char *systemReason(Fault fault)
{
    if (fault == Fault::Full)
        return std::strerror(ENOSPC);
    return std::strerror(::geteuid() == 0 ? EROFS : EACCES);
}

class UserDefaultsWriteFailure : public ::testing::TestWithParam<Fault>
{
protected:
    void SetUp() override
    {
        if (!disk.canMake(GetParam()))
            GTEST_SKIP() << "a full filesystem needs root";
    }
    QString folder() const { return disk.path() + QStringLiteral("/velmora"); }
    QString path() const { return folder() + QStringLiteral("/defaults.plist"); }
    QStringList folderEntries() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    }

    SmallFilesystem disk;
};

// A write that fails leaves the old file as it was and no temporary beside it, logs the
// system's reason once per write, tells the handler once, keeps every value in memory, and
// is tried again with the next change and on the way out.
TEST_P(UserDefaultsWriteFailure, KeepsTheOldFileAndTriesAgain)
{
    UserDefaults defaults(path());
    defaults.setValue("held", "Old");
    defaults.flush();
    const QByteArray old = fileBytes(path());
    ASSERT_FALSE(old.isEmpty());

    std::mutex mutex;
    QStringList told;
    defaults.setWriteFailureHandler([&](const QString &reason) {
        std::lock_guard lock(mutex);
        told.append(reason);
    });
    disk.make(GetParam());
    {
        LogCapture log;
        defaults.setValue("cast", manyStations());
        defaults.flush();
        ASSERT_EQ(log.texts().size(), 1);
        EXPECT_EQ(log.texts().first(),
                  QStringLiteral("Could not write the settings to %1: %2")
                      .arg(path(), QString::fromLocal8Bit(systemReason(GetParam()))));
        defaults.setValue("held", "New");
        defaults.flush();
        EXPECT_EQ(log.texts().size(), 2); // tried again
    }
    EXPECT_EQ(fileBytes(path()), old);
    EXPECT_EQ(folderEntries(), QStringList{"defaults.plist"});
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(told, QStringList{QString::fromLocal8Bit(systemReason(GetParam()))});
    }
    EXPECT_TRUE(PropertyList::equal(defaults.value("cast"), manyStations()));
    EXPECT_EQ(defaults.string("held"), "New");

    // Room again: the way out writes what the failed writes could not.
    disk.mend();
    EXPECT_TRUE(defaults.save());
    const QVariantMap stored = PropertyList::read(fileBytes(path())).toMap();
    EXPECT_TRUE(PropertyList::equal(stored.value("cast"), manyStations()));
    EXPECT_EQ(stored.value("held"), QVariant("New"));
    defaults.setWriteFailureHandler({});
}

// On the way out, settings that cannot reach their file go to a rescue file beside it, when
// that can be written; when it cannot either, save() says so and the log says where the
// settings could not go.
TEST_P(UserDefaultsWriteFailure, AtQuitTheSettingsGoToARescueFileOrSaveFails)
{
    // The settings file is a link into the failing filesystem, from a folder that works: the
    // rescue file goes beside the link.
    QTemporaryDir home;
    const QString link = home.filePath("defaults.plist");
    {
        UserDefaults seed(path());
        seed.setValue("held", "Old");
    }
    ASSERT_TRUE(QFile::link(path(), link));
    for (const QString &settings : {link, path()}) {
        SCOPED_TRACE(settings.toStdString());
        UserDefaults defaults(settings);
        EXPECT_EQ(defaults.string("held"), "Old");
        disk.make(GetParam());
        defaults.setValue("cast", manyStations());
        LogCapture log;
        const bool saved = defaults.save();
        disk.mend();
        const QDir beside = QFileInfo(settings).dir();
        const QStringList rescues = beside.entryList({"defaults.plist.rescue-*"});
        ASSERT_FALSE(log.texts().isEmpty());
        if (settings == link) {
            EXPECT_TRUE(saved);
            ASSERT_EQ(rescues.size(), 1);
            const QVariantMap rescued =
                PropertyList::read(fileBytes(beside.filePath(rescues.first()))).toMap();
            EXPECT_TRUE(PropertyList::equal(rescued.value("cast"), manyStations()));
            EXPECT_TRUE(log.texts().last().contains("they were saved to " +
                                                    beside.filePath(rescues.first())));
        } else {
            EXPECT_FALSE(saved);
            EXPECT_TRUE(rescues.isEmpty());
            EXPECT_TRUE(
                log.texts().last().startsWith("The settings could not be saved to " + settings));
        }
        EXPECT_EQ(PropertyList::read(fileBytes(path())).toMap().value("held"), QVariant("Old"));
        EXPECT_FALSE(PropertyList::read(fileBytes(path())).toMap().contains("cast"));
        // The next start finds the old file, and writes nothing meanwhile.
        defaults.removeValue("cast");
        defaults.flush();
    }
}

INSTANTIATE_TEST_SUITE_P(, UserDefaultsWriteFailure,
                         ::testing::Values(Fault::Full, Fault::ReadOnly), [](const auto &info) {
                             return info.param == Fault::Full ? "FullDisk" : "ReadOnlyFolder";
                         });

} // namespace
