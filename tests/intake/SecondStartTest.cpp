#include "Files.h"
#include "Fixtures.h"
#include "Harness.h"
#include "SmallFilesystem.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class SecondStartTest : public ::testing::Test
{
protected:
    // The store is seeded as XML on purpose: startFirst() takes the change to the binary form as
    // its sign that the launch is done, which a store seeded as binary would show at once.
    void SetUp() override
    {
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", settings.dir.path());
        // With a runtime folder of its own, the test cannot hand its files to a Velmora running in
        // the developer's session.
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The stored marker is reset at launch, so the launch stores the list anew.
        settings.writeStore({{"cast", QVariantList{station("a", "Jazz", Station::Playing)}}},
                            PropertyList::Format::Xml);
    }
    void TearDown() override
    {
        // A failed assertion can leave the program running, or still stopped by SIGSTOP. A stopped
        // process does not act on SIGTERM until it is continued, so SIGCONT goes first.
        if (first.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(first.processId()), SIGCONT);
            ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
            first.waitForFinished(30000);
        }
    }
    // Needs a store that does not yet begin with "bplist00", otherwise the wait below ends before
    // the launch has done anything.
    void startFirst()
    {
        first.setProcessEnvironment(env);
        first.start(VELMORA_EXECUTABLE, {});
        ASSERT_TRUE(first.waitForStarted());
        // Up once its launch has stored the list in the store's binary form.
        ASSERT_TRUE(waitFor([this] { return stored().size() == 8 && stored() == "bplist00"; }));
    }
    // Gives the first eight bytes of the store, or an empty array while it cannot be opened, so
    // that a poll counts a missing file as "not yet".
    QByteArray stored()
    {
        QFile f(settings.storePath());
        return f.open(QIODevice::ReadOnly) ? f.read(8) : QByteArray();
    }
    // Blocks until the later start ends and returns its exit code, or -1 after a crash. An empty
    // working folder means the test's own. What the start logged reaches the errors argument in
    // both cases, as it is copied before the crash check.
    int runSecond(const QStringList &arguments, const QString &workingFolder = {},
                  QString *errors = nullptr)
    {
        QProcess second;
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(workingFolder);
        second.start(VELMORA_EXECUTABLE, arguments);
        // The limit has to stay well above the 30 s after which a later start gives up on a silent
        // program.
        EXPECT_TRUE(second.waitForFinished(90000));
        const QString log = QString::fromUtf8(second.readAllStandardError());
        if (errors)
            *errors = log;
        // An exit code has no meaning after a crash. ADD_FAILURE also matters for a test that
        // expects a non-zero status, which -1 alone would satisfy.
        if (second.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "the second start ended abnormally:\n" << log.toStdString();
            return -1;
        }
        return second.exitCode();
    }
    // Checks the condition before the clock, so a condition that already holds costs no wait.
    bool waitFor(const std::function<bool()> &done, int seconds = 30)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > seconds * 1000)
                return false;
            // qWait() keeps the event loop turning, which lets QProcess notice ended processes and
            // fresh output; a plain sleep would leave state() out of date.
            QTest::qWait(50);
        }
        return true;
    }
    void stopFirst()
    {
        ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
        ASSERT_TRUE(first.waitForFinished(30000));
        EXPECT_EQ(first.exitCode(), 0);
    }
    // Harness::start() is not called in these tests, so stored() has no program to flush and reads
    // the file just as the other process left it.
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
    // Declared last and so destroyed first: the process is gone before the temporary folders it
    // works in are removed.
    QProcess first;
};

TEST_F(SecondStartTest, HandsItsFilesToTheRunningProgramAndEnds)
{
    startFirst();
    files.write("Jazz.m3u", "http://jazz.example/\n");
    files.write("Rock.pls", "File1=http://rock.example/\n");
    // Relative paths, from the second start's own working folder.
    EXPECT_EQ(runSecond({"Jazz.m3u", "Rock.pls"}, files.folder()), 0);
    // Exit code 0 says the files were handed over, not that the store is written yet, hence the
    // poll. One seeded station and two files make 3.
    ASSERT_TRUE(waitFor([this] { return castUris().size() == 3; }));
    // The seeded station stays in front, and the new ones follow in the order of the arguments.
    EXPECT_EQ(castUris(),
              QStringList({"http://127.0.0.1/a", "http://jazz.example/", "http://rock.example/"}));

    // Without files: the running one comes forward, and nothing else changes.
    EXPECT_EQ(runSecond({}), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(castUris().size(), 3);

    // Only its owner can enter the socket's folder.
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(runtime.filePath("velmora")).constData(), &info), 0);
    // st_mode also carries the file type: a folder's 040700 masked with 0777 leaves 0700.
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
        // Clears the store from SetUp() and, in the second round, what the first round left, so
        // that the count of files kept aside starts from none.
        QDir(settings.dir.filePath("velmora")).removeRecursively();
        const QByteArray store =
            fixture((std::string("../../platform/fixtures/") + c.fixture).c_str());
        settings.writeStoreBytes(store);
        // startFirst() does not fit here: these stores are binary from the outset, so its wait
        // would end at once. The socket serves as the sign instead.
        first.setProcessEnvironment(env);
        first.start(VELMORA_EXECUTABLE, {});
        ASSERT_TRUE(first.waitForStarted());
        // Listening once its socket is there.
        ASSERT_TRUE(waitFor([this] {
            // QDir lists sockets only with QDir::System. A folder that is not there yet gives an
            // empty list too, so the poll goes on.
            return !QDir(runtime.filePath("velmora"))
                        .entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)
                        .isEmpty();
        }));
        EXPECT_EQ(runSecond({files.path("Jazz.m3u")}), 0);
        ASSERT_TRUE(waitFor([this] { return castUris().contains("http://jazz.example/"); }));
        // A store kept aside leaves an empty list, so the new station is alone; otherwise it joins
        // the one already there.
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
    // Takes a full disk where this machine can make one and a read-only one elsewhere; writes fail
    // with either.
    const auto fault = disk.canMake(SmallFilesystem::Fault::Full)
                           ? SmallFilesystem::Fault::Full
                           : SmallFilesystem::Fault::ReadOnly;
    env.insert("XDG_CONFIG_HOME", disk.path());
    {
        // The block ends this object before the program opens the same file.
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
    // The fault comes only once the socket is there, so that the launch still works on a healthy
    // disk.
    disk.make(fault);
    files.write("Jazz.m3u", "http://jazz.example/\n");
    // The handover itself succeeds; the failed write is the running program's to report.
    EXPECT_EQ(runSecond({files.path("Jazz.m3u")}), 0);
    QByteArray log;
    ASSERT_TRUE(waitFor([&] {
        // Reading drains the pipe, so the pieces are gathered in one log for the checks here and
        // after the exit.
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
    // What a write cut off between its temporary file and the rename leaves; only the
    // program that holds the settings clears it.
    const QString cutOff = settings.storePath() + ".AbC123";
    // Copies the seeded store, so the leftover is a whole and readable file and only its name
    // marks it as one.
    QFile::copy(settings.storePath(), cutOff);
    files.write("Blues.m3u", "http://blues.example/\n");
    first.setProcessEnvironment(env);
    first.start(VELMORA_EXECUTABLE, {files.path("Blues.m3u")});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(waitFor([this] { return castUris().size() == 2; }));
    EXPECT_EQ(castUris().at(1), "http://blues.example/");
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(cutOff));
}

// Ctrl+Z on the running program: a later start waits for it rather than run beside it, and
// its file ends up in the one store.
TEST_F(SecondStartTest, ALaterStartWaitsForAStoppedProgramThatThenStoresItsFile)
{
    startFirst();
    files.write("Stall.m3u", "http://stall.example/\n");
    const pid_t firstPid = static_cast<pid_t>(first.processId());
    ASSERT_EQ(::kill(firstPid, SIGSTOP), 0);
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(VELMORA_EXECUTABLE, {files.path("Stall.m3u")});
    ASSERT_TRUE(second.waitForStarted());
    QTest::qWait(6500);
    ::kill(firstPid, SIGCONT);

    // What the later start said, should it not end: whether it waited, or ran on its own.
    ASSERT_TRUE(second.waitForFinished(60000)) << second.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("has not answered yet; waiting"));
    stopFirst();
    EXPECT_EQ(castUris(), QStringList({"http://127.0.0.1/a", "http://stall.example/"}));
}

TEST_F(SecondStartTest, ALaterStartGivesUpOnAProgramThatNeverAnswersAndTouchesNothing)
{
    startFirst();
    QFile store(settings.storePath());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray before = store.readAll();
    const pid_t firstPid = static_cast<pid_t>(first.processId());
    ASSERT_EQ(::kill(firstPid, SIGSTOP), 0);
    const QString path = files.write("Never.m3u", "http://never.example/\n");
    QString errors;
    const int status = runSecond({path}, {}, &errors);
    ::kill(firstPid, SIGCONT);

    EXPECT_NE(status, 0);
    // The first arg() fills %1; the second fills %2 and %3 in one pass, so a percent sign in the
    // settings path cannot be taken for a marker.
    EXPECT_TRUE(errors.contains(QStringLiteral("Velmora (process %1) runs for the settings %2 but "
                                               "did not answer for 30 s; giving up, not added: %3")
                                    .arg(firstPid)
                                    .arg(settings.storePath(), path)))
        << errors.toStdString();
    ASSERT_TRUE(store.seek(0));
    EXPECT_EQ(store.readAll(), before);
    EXPECT_EQ(first.state(), QProcess::Running);
}

// SIGTERM right after a station was handed over, while its write may be under way: the quit
// waits for it, and the station and the tag it showed are in the store.
TEST_F(SecondStartTest, AStationHandedOverJustBeforeTheQuitIsStored)
{
    startFirst();
    EXPECT_EQ(runSecond({"http://handed.example/live.mp3"}), 0);
    stopFirst();
    EXPECT_EQ(castUris(), QStringList({"http://127.0.0.1/a", "http://handed.example/live.mp3"}));
    EXPECT_EQ(settings.stored().value("held"), "Default");
}

// No program is started beforehand: the fifty race, and whichever comes first has to serve the
// rest.
TEST_F(SecondStartTest, FiftyStartsAtOnceMakeOneProgramThatStoresEveryStation)
{
    constexpr int Starts = 50;
    QStringList expected{"http://127.0.0.1/a"};
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < Starts; ++i) {
        const QString url = QStringLiteral("http://s%1.example/").arg(i);
        expected.append(url);
        const QString path = files.write(QStringLiteral("S%1.m3u").arg(i), url.toUtf8() + '\n');
        starts.push_back(std::make_unique<QProcess>());
        starts.back()->setProcessEnvironment(env);
        starts.back()->start(VELMORA_EXECUTABLE, {path});
    }
    auto running = [&] {
        return std::count_if(starts.begin(), starts.end(), [](const auto &start) {
            return start->state() != QProcess::NotRunning;
        });
    };
    // Every start but one hands its file over and ends.
    ASSERT_TRUE(waitFor([&] { return running() <= 1; }, 120));
    // The wait also ends when none is left, so this tells one surviving program from a crash of
    // them all.
    ASSERT_EQ(running(), 1);
    QProcess *program = nullptr;
    for (const auto &start : starts) {
        if (start->state() != QProcess::NotRunning)
            program = start.get();
        else
            EXPECT_EQ(start->exitCode(), 0) << start->readAllStandardError().toStdString();
    }
    ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
    ASSERT_TRUE(program->waitForFinished(30000));
    EXPECT_EQ(program->exitCode(), 0);

    // The order of arrival is open, so both lists are sorted. Comparing all 51 addresses, the
    // seeded one and fifty new, catches a lost station as well as one stored twice.
    QStringList stored = castUris();
    stored.sort();
    expected.sort();
    EXPECT_EQ(stored, expected);
}

TEST_F(SecondStartTest, PeersThatWouldTakeEveryDescriptorDoNotCutTheProgramOff)
{
    // The program may open few descriptors; peers that connect and say nothing would take
    // every one of them.
    first.setChildProcessModifier([] {
        // Runs in the child process before the program is loaded, so the test's own limit stays as
        // it is.
        rlimit limit;
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 64;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    startFirst();
    const QStringList sockets = QDir(runtime.filePath("velmora"))
                                    .entryList({"instance-*"}, QDir::AllEntries | QDir::System);
    ASSERT_EQ(sockets.size(), 1);
    const QString socketPath = runtime.filePath("velmora/" + sockets.first());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socketPath);
    // The strict comparison leaves room for the closing zero byte, which the zeroed address
    // already holds.
    ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    QList<int> idle;
    while (idle.size() < 1029) {
        // Non-blocking, so that connect() fails at once on a full queue instead of hanging the
        // test.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            break; // the queue is full
        }
        idle.append(fd);
    }
    ASSERT_FALSE(idle.isEmpty());

    const QString path = files.write("After.m3u", "http://after.example/\n");
    EXPECT_EQ(runSecond({path}), 0);
    char byte;
    // 0 means that the other end closed the connection; one still open would give -1.
    EXPECT_EQ(::recv(idle.first(), &byte, 1, MSG_DONTWAIT), 0); // hung up on
    for (const int fd : idle)
        ::close(fd);
    stopFirst();
    EXPECT_EQ(castUris(), QStringList({"http://127.0.0.1/a", "http://after.example/"}));
}

} // namespace
