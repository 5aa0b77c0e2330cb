#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

sockaddr_un addressOf(const QString &socketPath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return address;
}

// A peer that connects and then says nothing; -1 when the queue is full or no descriptor
// is left.
int idlePeer(const QString &socketPath)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const sockaddr_un address = addressOf(socketPath);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the running instance hung up on the peer.
bool hungUp(int fd)
{
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// A path of the given length in bytes, of names of at most 255 bytes.
QString pathOf(qsizetype length, char letter)
{
    QByteArray path;
    while (path.size() < length)
        path += path.size() % 200 == 0 ? '/' : letter;
    return QString::fromLatin1(path);
}

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(settings.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    void TearDown() override { qunsetenv("XDG_RUNTIME_DIR"); }

    QString storePath() const { return settings.filePath("velmora/defaults.plist"); }

    // A later start, on a thread of its own so that this one can serve it, as another
    // process would be: its own open of the lock file is another holder to the system. What
    // it has not handed over it keeps in *left.
    std::future<SingleInstance::Start>
    secondStart(const QStringList &paths, QStringList *left = nullptr, const QString &store = {})
    {
        const QString path = store.isEmpty() ? storePath() : store;
        return std::async(std::launch::async, [paths, left, path] {
            SettingsLock lock(path);
            SingleInstance later(lock);
            QStringList rest = paths;
            const SingleInstance::Start start = later.handOverOrListen(rest);
            if (left)
                *left = rest;
            return start;
        });
    }

    // Runs the event loop until the future is ready, or gives up after a while.
    template <typename T> bool serve(std::future<T> &future, int seconds = 40)
    {
        QElapsedTimer timer;
        timer.start();
        while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            if (timer.elapsed() > seconds * 1000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    void serveFor(int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Connects as any local program could and sends the bytes; false when the running
    // instance hung up before it took them all. A peer that leaves closes the connection
    // before the running instance gets to read it.
    bool sendRaw(const QString &socketPath, const QByteArray &bytes, bool leaves = false)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = addressOf(socketPath);
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent += n;
            else if (errno != EAGAIN)
                break;
            QCoreApplication::processEvents();
        }
        if (!leaves)
            serveFor(100);
        ::close(fd);
        serveFor(100);
        return sent == bytes.size();
    }

    QTemporaryDir runtime;
    QTemporaryDir settings;
};

// The running instance: it holds the lock and listens.
struct Running
{
    explicit Running(const QString &storePath) : lock(storePath), instance(lock)
    {
        QStringList none;
        EXPECT_EQ(instance.handOverOrListen(none), SingleInstance::Start::Run);
        EXPECT_TRUE(lock.isHeld());
        QObject::connect(&instance, &SingleInstance::opened,
                         [this](const QStringList &paths) { received.append(paths); });
    }
    SettingsLock lock;
    SingleInstance instance;
    QList<QStringList> received;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsPathsOverExactlyAndInOrder)
{
    Running running(storePath());

    const QStringList paths{"/tmp/Jazz & Blues.m3u", "/tmp/Caf\u00e9 \U0001F4FB.pls", "/tmp/a"};
    auto withFiles = secondStart(paths);
    ASSERT_TRUE(serve(withFiles));
    EXPECT_EQ(withFiles.get(), SingleInstance::Start::HandedOver);
    auto withoutFiles = secondStart({});
    ASSERT_TRUE(serve(withoutFiles));
    EXPECT_EQ(withoutFiles.get(), SingleInstance::Start::HandedOver);
    EXPECT_EQ(running.received, QList<QStringList>({paths, QStringList()}));

    // Another settings file is another instance.
    auto elsewhere = secondStart({}, nullptr, settings.filePath("other/defaults.plist"));
    ASSERT_TRUE(serve(elsewhere));
    EXPECT_EQ(elsewhere.get(), SingleInstance::Start::Run);
}

TEST_F(SingleInstanceTest, AMessageOfAWholeMebibyteIsTakenAndMorePathsGoInSeveral)
{
    Running running(storePath());
    // 256 paths of the longest length, each with its zero: exactly 1 MiB of message.
    QStringList mebibyte;
    for (int i = 0; i < 256; ++i)
        mebibyte.append(pathOf(SingleInstance::MaxPath, char('a' + i % 26)));
    auto whole = secondStart(mebibyte);
    ASSERT_TRUE(serve(whole));
    EXPECT_EQ(whole.get(), SingleInstance::Start::HandedOver);
    EXPECT_EQ(running.received, QList<QStringList>({mebibyte}));

    running.received.clear();
    const QStringList more = mebibyte + QStringList{"/tmp/one more.m3u"};
    auto split = secondStart(more);
    ASSERT_TRUE(serve(split));
    EXPECT_EQ(split.get(), SingleInstance::Start::HandedOver);
    EXPECT_EQ(running.received, QList<QStringList>({mebibyte, {"/tmp/one more.m3u"}}));
}

TEST_F(SingleInstanceTest, WhatIsNoStartOfOursOpensNothingAndTheNextStartGetsThrough)
{
    Running running(storePath());
    auto framed = [](const QByteArray &payload) {
        const quint32 n = quint32(payload.size());
        const char length[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
        return QByteArray(length, 4) + payload;
    };

    const struct
    {
        const char *name;
        QByteArray bytes;
        bool hungUp; // whether the running instance stops listening to this peer at once
        bool leaves = false;
    } cases[] = {
        {"nothing", {}, false},
        {"half a length", QByteArray("\x00\x00", 2), false},
        {"a length and less than it",
         QByteArray("\x00\x00\x00\x10"
                    "abc",
                    7),
         false},
        {"a path without its end",
         QByteArray("\x00\x00\x00\x03"
                    "abc",
                    7),
         false},
        {"more than the length",
         QByteArray("\x00\x00\x00\x02"
                    "a\0b\0",
                    8),
         false},
        {"a length beyond any list", QByteArray("\x7f\xff\xff\xff") + QByteArray(4 << 20, 'x'),
         true},
        {"one byte more than a mebibyte", framed(QByteArray(1024 * 1024, '\0') + '\0'), true},
        // No file has such a path, and its alert would take seconds to lay out.
        {"a path longer than any", framed(pathOf(1024 * 1024 - 1, 'x').toUtf8() + '\0'), false},
        {"a path one byte too long", framed(pathOf(4096, 'x').toUtf8() + '\0'), false},
        {"a name longer than any", framed("/tmp/" + QByteArray(256, 'x') + '\0'), false},
        // A start that gave up waiting has said that its files were not added.
        {"a whole message whose sender left", framed(QByteArray("/tmp/Gone.m3u\0", 14)), false,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sendRaw(running.instance.socketPath(), c.bytes, c.leaves), !c.hungUp);
        EXPECT_TRUE(running.received.isEmpty());
    }

    auto start = secondStart({"/tmp/Rock.pls"});
    ASSERT_TRUE(serve(start));
    EXPECT_EQ(start.get(), SingleInstance::Start::HandedOver);
    EXPECT_EQ(running.received, QList<QStringList>({{"/tmp/Rock.pls"}}));
}

TEST_F(SingleInstanceTest, APathIsRefusedOnlyWhenNoFileCanHaveIt)
{
    const struct
    {
        QString path;
        bool canNameAFile;
    } cases[] = {
        {"/tmp/a.m3u", true},
        {pathOf(SingleInstance::MaxPath, 'x'), true},
        {pathOf(SingleInstance::MaxPath + 1, 'x'), false},
        {"/tmp/" + QString(255, 'x'), true},
        {"/tmp/" + QString(256, 'x') + "/a", false},
        // Bytes count, not characters: 128 two-byte letters are 256 bytes.
        {"/tmp/" + QString(128, u'\u00e9'), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.left(40).toStdString());
        EXPECT_EQ(SingleInstance::canNameAFile(c.path), c.canNameAFile);
    }
}

TEST_F(SingleInstanceTest, ALaterStartWaitsForAStalledInstanceAndTakesOverWhenItEnds)
{
    auto running = std::make_unique<Running>(storePath());
    // The running one serves nothing for a while, as when it is stopped: the later start
    // neither gives up nor runs on its own.
    auto start = secondStart({"/tmp/a.m3u", "/tmp/b.pls"});
    EXPECT_EQ(start.wait_for(std::chrono::seconds(6)), std::future_status::timeout);
    ASSERT_TRUE(serve(start));
    EXPECT_EQ(start.get(), SingleInstance::Start::HandedOver);
    EXPECT_EQ(running->received, QList<QStringList>({{"/tmp/a.m3u", "/tmp/b.pls"}}));

    // It ends while the next start waits for its answer: that one runs in its place, with
    // its paths still to open.
    QStringList left;
    auto next = std::async(std::launch::async, [this, &left] {
        SettingsLock lock(storePath());
        auto *instance = new SingleInstance(lock);
        QStringList paths{"/tmp/c.m3u"};
        const SingleInstance::Start start = instance->handOverOrListen(paths);
        left = paths;
        const bool held = lock.isHeld();
        // Handing over to it needs its thread's event loop; ending here, it let the lock go.
        delete instance;
        return std::make_pair(start, held);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // unserved
    running.reset();
    ASSERT_EQ(next.wait_for(std::chrono::seconds(40)), std::future_status::ready);
    EXPECT_EQ(next.get(), std::make_pair(SingleInstance::Start::Run, true));
    EXPECT_EQ(left, QStringList{"/tmp/c.m3u"});
}

TEST_F(SingleInstanceTest, IdlePeersAreHungUpOnAndDoNotKeepLaterStartsOut)
{
    Running running(storePath());
    // More peers than are served at once, and as many as the queue holds beyond them.
    QList<int> idle;
    for (int i = 0; i < 4 * SingleInstance::MaxPeers; ++i) {
        const int fd = idlePeer(running.instance.socketPath());
        if (fd < 0)
            break;
        idle.append(fd);
        if (i % 16 == 0)
            QCoreApplication::processEvents();
    }
    ASSERT_FALSE(idle.isEmpty());

    auto start = secondStart({"/tmp/Late.m3u"});
    ASSERT_TRUE(serve(start));
    EXPECT_EQ(start.get(), SingleInstance::Start::HandedOver);
    EXPECT_EQ(running.received, QList<QStringList>({{"/tmp/Late.m3u"}}));
    // The first peers, served and silent, were hung up on.
    EXPECT_TRUE(hungUp(idle.first()));
    for (const int fd : idle)
        ::close(fd);
}

TEST_F(SingleInstanceTest, RunningOutOfDescriptorsOnlyDelaysLaterStarts)
{
    Running running(storePath());
    auto before = secondStart({"/tmp/Before.m3u"});
    ASSERT_TRUE(serve(before));
    EXPECT_EQ(before.get(), SingleInstance::Start::HandedOver);

    // This process may open only a few more descriptors, and idle peers take them all
    // before the running instance can take any of theirs.
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int used = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(used, 0);
    ::close(used);
    rlimit low = saved;
    low.rlim_cur = rlim_t(used + 24);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    QList<int> idle;
    for (int fd; (fd = idlePeer(running.instance.socketPath())) >= 0;)
        idle.append(fd);
    ASSERT_EQ(errno, EMFILE);
    serveFor(1500); // accepting fails for want of descriptors, and is tried again later

    // Peers go, as when their programs end: a later start gets through.
    for (const int fd : idle)
        ::close(fd);
    auto start = secondStart({"/tmp/After.m3u"});
    const bool served = serve(start);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(served);
    EXPECT_EQ(start.get(), SingleInstance::Start::HandedOver);
    EXPECT_EQ(running.received, QList<QStringList>({{"/tmp/Before.m3u"}, {"/tmp/After.m3u"}}));
}

TEST_F(SingleInstanceTest, TheSocketOfAnInstanceThatDiedIsTakenOver)
{
    QString socketPath;
    {
        SettingsLock lock(storePath());
        socketPath = SingleInstance(lock).socketPath();
    }
    // What a killed instance leaves: a socket file that nobody listens on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(socketPath);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(socketPath));

    Running running(storePath());
    auto start = secondStart({});
    ASSERT_TRUE(serve(start));
    EXPECT_EQ(start.get(), SingleInstance::Start::HandedOver);
    EXPECT_EQ(running.received, QList<QStringList>({{}}));

    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(socketPath).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SingleInstanceTest, AFolderOthersCanEnterIsNotUsed)
{
    const QString folder = runtime.filePath("velmora");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);

    SettingsLock lock(storePath());
    SingleInstance instance(lock);
    EXPECT_TRUE(instance.socketPath().isEmpty());
    QStringList paths{"/tmp/a.m3u"};
    EXPECT_EQ(instance.handOverOrListen(paths), SingleInstance::Start::Run); // on its own
    EXPECT_TRUE(QDir(folder).isEmpty());

    // A later start cannot reach it, and says so at once rather than run beside it.
    auto start = secondStart({"/tmp/b.m3u"});
    ASSERT_EQ(start.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(start.get(), SingleInstance::Start::NoAnswer);
}

} // namespace
