#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int Timeout = 5000;
// A list of paths is small; a peer sending more is not a start of ours.
constexpr qsizetype MaxMessage = 1024 * 1024;

// A folder of our own that no other user can enter, or "" when none can be had safely.
QString privateFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString base = !runtime.isEmpty() ? runtime + QStringLiteral("/velmora")
                                            : QDir::tempPath() + QStringLiteral("/velmora-") +
                                                  QString::number(::getuid());
    const QByteArray path = QFile::encodeName(base);
    ::mkdir(path.constData(), 0700);
    // Whoever made it, it must be ours and closed to everybody else: in a shared temporary
    // folder another user could have made it first.
    struct stat info;
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return QString();
    return base;
}

// False when the path does not fit a socket address.
bool socketAddress(const QString &path, sockaddr_un *address)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof address->sun_path))
        return false;
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return true;
}

// Waits for the socket to be ready for events, at most the time-out.
bool waitFor(int fd, short events)
{
    pollfd entry{fd, events, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, Timeout);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (entry.revents & events);
}

// The message is the length of what follows, four bytes big-endian, then each path in UTF-8
// ended by a zero byte, which no path holds.
QByteArray frame(const QStringList &paths)
{
    QByteArray payload;
    for (const QString &path : paths)
        payload += path.toUtf8() + '\0';
    const quint32 length = quint32(payload.size());
    QByteArray framed(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        framed[i] = char(length >> (24 - 8 * i));
    return framed + payload;
}

// The paths once the whole message is there; nullopt while more is to come. *broken says the
// sender is no start of ours.
std::optional<QStringList> unframe(const QByteArray &received, bool *broken)
{
    if (received.size() < 4)
        return std::nullopt;
    quint32 length = 0;
    for (int i = 0; i < 4; ++i)
        length = length << 8 | quint8(received.at(i));
    const qsizetype whole = 4 + qsizetype(length);
    if (length > quint32(MaxMessage) || received.size() > whole ||
        (received.size() == whole && length > 0 && received.back() != '\0')) {
        *broken = true;
        return std::nullopt;
    }
    if (received.size() < whole)
        return std::nullopt;
    QStringList paths;
    if (length > 0) {
        for (const QByteArray &path : received.sliced(4, length - 1).split('\0'))
            paths.append(QString::fromUtf8(path));
    }
    return paths;
}

} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent)
{
    const QString folder = privateFolder();
    if (!folder.isEmpty()) {
        const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
        m_socketPath =
            folder + QStringLiteral("/instance-") + QString::fromLatin1(hash.toHex().left(16));
    }
}

SingleInstance::~SingleInstance()
{
    for (auto it = m_received.cbegin(); it != m_received.cend(); ++it)
        ::close(int(it.key()->socket()));
    if (m_listener >= 0) {
        ::close(m_listener);
        ::unlink(QFile::encodeName(m_socketPath).constData());
    }
}

bool SingleInstance::handOverOrListen(const QStringList &paths)
{
    if (m_socketPath.isEmpty())
        return false;
    // Two starts at the same moment: the lock lets one of them listen and the other find it.
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    if (!lock.tryLock(Timeout))
        return false;
    if (handOver(paths))
        return true;
    listen();
    return false;
}

bool SingleInstance::handOver(const QStringList &paths) const
{
    sockaddr_un address;
    if (!socketAddress(m_socketPath, &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool taken = false;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        const QByteArray framed = frame(paths);
        qsizetype sent = 0;
        while (sent < framed.size()) {
            const ssize_t n = ::send(fd, framed.constData() + sent, size_t(framed.size() - sent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent += n;
            else if (n < 0 && errno != EINTR && (errno != EAGAIN || !waitFor(fd, POLLOUT)))
                break;
        }
        // The running instance answers once it has the paths, so none is lost when we end.
        char answer = 0;
        taken = sent == framed.size() && waitFor(fd, POLLIN) && ::recv(fd, &answer, 1, 0) == 1 &&
                answer == '1';
    }
    ::close(fd);
    return taken;
}

void SingleInstance::listen()
{
    sockaddr_un address;
    if (!socketAddress(m_socketPath, &address))
        return;
    // Nobody answered: what is left is the socket of an instance that ended without tidying.
    ::unlink(address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return;
    }
    m_listener = fd;
    auto *listening = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(listening, &QSocketNotifier::activated, this, &SingleInstance::accept);
}

void SingleInstance::accept()
{
    int fd;
    while ((fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
        auto *connection = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        m_received.insert(connection, QByteArray());
        connect(connection, &QSocketNotifier::activated, this,
                [this, connection] { receive(connection); });
    }
}

void SingleInstance::receive(QSocketNotifier *connection)
{
    const int fd = int(connection->socket());
    QByteArray &received = m_received[connection];
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            received.append(buffer, n);
            if (received.size() > MaxMessage)
                return drop(connection);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        return drop(connection); // the peer left, or the socket failed, before it was done
    }
    bool broken = false;
    const std::optional<QStringList> paths = unframe(received, &broken);
    if (broken)
        return drop(connection);
    if (!paths)
        return;
    ::send(fd, "1", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    drop(connection);
    Q_EMIT opened(*paths);
}

void SingleInstance::drop(QSocketNotifier *connection)
{
    m_received.remove(connection);
    connection->setEnabled(false);
    ::close(int(connection->socket()));
    connection->deleteLater();
}
