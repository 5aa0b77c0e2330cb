#include "Files.h"
#include "tests/Fixtures.h"
#include "tests/library/Harness.h"
#include "tests/platform/SmallFilesystem.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace {

class SecondStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", settings.dir.path());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The stored marker is reset at launch, so the launch stores the list anew.
        settings.writeStore({{"cast", QVariantList{station("a", "Jazz", Station::Playing)}}},
                            PropertyList::Format::Xml);
    }
    void TearDown() override
    {
        if (first.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
            first.waitForFinished(30000);
        }
    }
    void startFirst()
    {
        first.setProcessEnvironment(env);
        first.start(VELMORA_EXECUTABLE, {});
        ASSERT_TRUE(first.waitForStarted());
        // Up once its launch has stored the list in the store's binary form.
        ASSERT_TRUE(waitFor([this] { return stored().size() == 8 && stored() == "bplist00"; }));
    }
    QByteArray stored()
    {
        QFile f(settings.storePath());
        return f.open(QIODevice::ReadOnly) ? f.read(8) : QByteArray();
    }
    int runSecond(const QStringList &arguments, const QString &workingFolder = {})
    {
        QProcess second;
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(workingFolder);
        second.start(VELMORA_EXECUTABLE, arguments);
        EXPECT_TRUE(second.waitForFinished(30000));
        if (second.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "the second start ended abnormally:\n"
                          << second.readAllStandardError().toStdString();
            return -1;
        }
        return second.exitCode();
    }
    bool waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > 30000)
                return false;
            QTest::qWait(50);
        }
        return true;
    }
    QStringList castUris()
    {
        QStringList uris;
        for (const QVariant &s : settings.storedCast())
            uris.append(s.toMap().value(Station::Uris).toString());
        return uris;
    }

    Harness settings;
    QTemporaryDir runtime;
    Files files;
    QProcessEnvironment env;
    QProcess first;
};

TEST_F(SecondStartTest, HandsItsFilesToTheRunningProgramAndEnds)
{
    startFirst();
    files.write("Jazz.m3u", "http://jazz.example/\n");
    files.write("Rock.pls", "File1=http://rock.example/\n");
    // Relative paths, from the second start's own working folder.
    EXPECT_EQ(runSecond({"Jazz.m3u", "Rock.pls"}, files.folder()), 0);
    ASSERT_TRUE(waitFor([this] { return castUris().size() == 3; }));
    EXPECT_EQ(castUris(),
              QStringList({"http://127.0.0.1/a", "http://jazz.example/", "http://rock.example/"}));

    // Without files: the running one comes forward, and nothing else changes.
    EXPECT_EQ(runSecond({}), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(castUris().size(), 3);

    // Only its owner can enter the socket's folder.
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(runtime.filePath("velmora")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A store of a few hundred bytes that stands for a million values, or for more than memory
// holds: a station handed over is stored, the store stays as small as it came (or, past the
// bounds, is kept aside), and SIGTERM ends the program as usual.
TEST_F(SecondStartTest, AStoreOfSharedReferencesTakesAForwardedFileAndQuits)
{
    const struct
    {
        const char *fixture;
        bool keptAside;
    } cases[] = {{"shared-store.bplist", false}, {"bomb-store.bplist", true}};
    files.write("Jazz.m3u", "http://jazz.example/\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        QDir(settings.dir.filePath("velmora")).removeRecursively();
        const QByteArray store =
            fixture((std::string("../../platform/fixtures/") + c.fixture).c_str());
        settings.writeStoreBytes(store);
        first.setProcessEnvironment(env);
        first.start(VELMORA_EXECUTABLE, {});
        ASSERT_TRUE(first.waitForStarted());
        // Listening once its socket is there.
        ASSERT_TRUE(waitFor([this] {
            return !QDir(runtime.filePath("velmora"))
                        .entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)
                        .isEmpty();
        }));
        EXPECT_EQ(runSecond({files.path("Jazz.m3u")}), 0);
        ASSERT_TRUE(waitFor([this] { return castUris().contains("http://jazz.example/"); }));
        EXPECT_EQ(castUris().size(), c.keptAside ? 1 : 2);
        EXPECT_LT(QFileInfo(settings.storePath()).size(), 4096);
        const QStringList aside =
            QDir(settings.dir.filePath("velmora")).entryList({"defaults.plist.unreadable-*"});
        EXPECT_EQ(aside.size(), c.keptAside ? 1 : 0);

        ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
        ASSERT_TRUE(first.waitForFinished(30000));
        EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(first.exitCode(), 0);
    }
}

// A disk that fills up while Velmora runs: the station handed over cannot be stored, nor
// can the settings be rescued beside their file at the way out, and the program says so
// and ends in failure rather than losing the station silently.
TEST_F(SecondStartTest, QuittingWhenNothingCanBeSavedEndsInFailure)
{
    SmallFilesystem disk;
    const auto fault = disk.canMake(SmallFilesystem::Fault::Full)
                           ? SmallFilesystem::Fault::Full
                           : SmallFilesystem::Fault::ReadOnly;
    env.insert("XDG_CONFIG_HOME", disk.path());
    {
        UserDefaults seed(disk.path() + "/velmora/defaults.plist");
        seed.setValue("cast", QVariantList{station("a", "Jazz")});
    }
    first.setProcessEnvironment(env);
    first.start(VELMORA_EXECUTABLE, {});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(waitFor([this] {
        return !QDir(runtime.filePath("velmora"))
                    .entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)
                    .isEmpty();
    }));
    disk.make(fault);
    files.write("Jazz.m3u", "http://jazz.example/\n");
    EXPECT_EQ(runSecond({files.path("Jazz.m3u")}), 0);
    QByteArray log;
    ASSERT_TRUE(waitFor([&] {
        log += first.readAllStandardError();
        return log.contains("Could not write the settings to");
    }));
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    log += first.readAllStandardError();
    disk.mend();
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), EXIT_FAILURE);
    EXPECT_TRUE(log.contains("The settings could not be saved to")) << log.toStdString();
}

TEST_F(SecondStartTest, AFirstStartWithFilesOpensThemItself)
{
    files.write("Blues.m3u", "http://blues.example/\n");
    first.setProcessEnvironment(env);
    first.start(VELMORA_EXECUTABLE, {files.path("Blues.m3u")});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(waitFor([this] { return castUris().size() == 2; }));
    EXPECT_EQ(castUris().at(1), "http://blues.example/");
    EXPECT_EQ(first.state(), QProcess::Running);
}

} // namespace
