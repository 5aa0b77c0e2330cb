#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <future>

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

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    void TearDown() override { qunsetenv("XDG_RUNTIME_DIR"); }

    // A later start, on a thread of its own so that this one can serve it.
    std::future<bool> secondStart(const QStringList &paths)
    {
        return std::async(std::launch::async,
                          [paths] { return SingleInstance(Key).handOverOrListen(paths); });
    }

    // Runs the event loop until the future is ready, or gives up after a while.
    template <typename T> bool serve(std::future<T> &future)
    {
        QElapsedTimer timer;
        timer.start();
        while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            if (timer.elapsed() > 20000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // Connects as any local program could and sends the bytes; false when the running
    // instance hung up before it took them all.
    static bool sendRaw(const QString &socketPath, const QByteArray &bytes)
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
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ::close(fd);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return sent == bytes.size();
    }

    static inline const QString Key = QStringLiteral("/home/someone/.config/velmora/defaults");
    QTemporaryDir runtime;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsPathsOverExactlyAndInOrder)
{
    SingleInstance running(Key);
    ASSERT_FALSE(running.handOverOrListen({})); // nobody runs yet: this one listens
    QList<QStringList> received;
    QObject::connect(&running, &SingleInstance::opened,
                     [&](const QStringList &paths) { received.append(paths); });

    const QStringList paths{"/tmp/Jazz & Blues.m3u", "/tmp/Caf\u00e9 \U0001F4FB.pls", "/tmp/a"};
    auto withFiles = secondStart(paths);
    ASSERT_TRUE(serve(withFiles));
    EXPECT_TRUE(withFiles.get());
    auto withoutFiles = secondStart({});
    ASSERT_TRUE(serve(withoutFiles));
    EXPECT_TRUE(withoutFiles.get());
    EXPECT_EQ(received, QList<QStringList>({paths, QStringList()}));

    // Another settings folder is another instance.
    EXPECT_FALSE(SingleInstance(Key + "2").handOverOrListen({}));
}

TEST_F(SingleInstanceTest, WhatIsNoStartOfOursOpensNothingAndTheNextStartGetsThrough)
{
    SingleInstance running(Key);
    ASSERT_FALSE(running.handOverOrListen({}));
    QList<QStringList> received;
    QObject::connect(&running, &SingleInstance::opened,
                     [&](const QStringList &paths) { received.append(paths); });

    const struct
    {
        const char *name;
        QByteArray bytes;
        bool hungUp; // whether the running instance stops listening to this peer at once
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
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sendRaw(running.socketPath(), c.bytes), !c.hungUp);
        EXPECT_TRUE(received.isEmpty());
    }

    auto start = secondStart({"/tmp/Rock.pls"});
    ASSERT_TRUE(serve(start));
    EXPECT_TRUE(start.get());
    EXPECT_EQ(received, QList<QStringList>({{"/tmp/Rock.pls"}}));
}

TEST_F(SingleInstanceTest, TheSocketOfAnInstanceThatDiedIsTakenOver)
{
    QString socketPath;
    {
        SingleInstance crashed(Key);
        socketPath = crashed.socketPath();
    }
    // What a killed instance leaves: a socket file that nobody listens on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(socketPath);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(socketPath));

    SingleInstance running(Key);
    EXPECT_FALSE(running.handOverOrListen({"/tmp/a.m3u"})); // runs itself
    bool opened = false;
    QObject::connect(&running, &SingleInstance::opened, [&] { opened = true; });
    auto start = secondStart({});
    ASSERT_TRUE(serve(start));
    EXPECT_TRUE(start.get());
    EXPECT_TRUE(opened);

    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(socketPath).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SingleInstanceTest, AFolderOthersCanEnterIsNotUsed)
{
    const QString folder = runtime.filePath("velmora");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);

    SingleInstance instance(Key);
    EXPECT_TRUE(instance.socketPath().isEmpty());
    EXPECT_FALSE(instance.handOverOrListen({"/tmp/a.m3u"})); // runs on its own
    EXPECT_TRUE(QDir(folder).isEmpty());
}

} // namespace
