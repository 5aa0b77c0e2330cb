#include "SingleInstance.h"

#include "FileName.h"
#include "Log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A list of paths is small; a peer sending more is not a start of ours. A start with more
// files sends them in several messages.
constexpr qsizetype MaxMessage = 1024 * 1024;
// How long a waiting start pauses before it tries again to reach the running one.
constexpr int RetryPause = 50; // ms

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

bool fitsAFile(QByteArrayView path)
{
    if (path.size() > SingleInstance::MaxPath)
        return false;
    qsizetype component = 0;
    for (const char c : path) {
        component = c == '/' ? 0 : component + 1;
        if (component > SingleInstance::MaxName)
            return false;
    }
    return true;
}

// The message is the length of what follows, four bytes big-endian, then each path as the
// system's bytes (UTF-8, or whatever bytes a name not in UTF-8 holds) ended by a zero byte,
// which no path holds.
QByteArray frame(const QStringList &paths)
{
    QByteArray payload;
    for (const QString &path : paths)
        payload += FileName::encode(path) + '\0';
    const quint32 length = quint32(payload.size());
    QByteArray framed(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        framed[i] = char(length >> (24 - 8 * i));
    return framed + payload;
}

// How many of the first paths go into one message.
qsizetype pathsInOneMessage(const QStringList &paths)
{
    qsizetype count = 0;
    qsizetype size = 0;
    for (const QString &path : paths) {
        size += FileName::encode(path).size() + 1;
        if (size > MaxMessage)
            break;
        ++count;
    }
    return std::max<qsizetype>(count, std::min<qsizetype>(paths.size(), 1));
}

enum class Received { Partly, Whole, Broken };

// Whether what a peer sent so far is a whole message, a part of one or none of ours. Only
// the four bytes of the length and the last byte are looked at: it is asked after every read.
Received check(const QByteArray &received)
{
    if (received.size() < 4)
        return Received::Partly;
    quint32 length = 0;
    for (int i = 0; i < 4; ++i)
        length = length << 8 | quint8(received.at(i));
    if (length > quint32(MaxMessage))
        return Received::Broken;
    const qsizetype whole = 4 + qsizetype(length);
    if (received.size() < whole)
        return Received::Partly;
    if (received.size() > whole || (length > 0 && received.back() != '\0'))
        return Received::Broken;
    return Received::Whole;
}

// The paths of a whole message; nullopt when one of them cannot name a file, which no start
// of ours sends.
std::optional<QStringList> unframe(const QByteArray &received)
{
    QStringList paths;
    if (received.size() == 4)
        return paths;
    const QByteArrayView payload = QByteArrayView(received).sliced(4, received.size() - 5);
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = payload.indexOf('\0', from);
        const QByteArrayView path = payload.sliced(from, (end < 0 ? payload.size() : end) - from);
        if (!fitsAFile(path))
            return std::nullopt;
        paths.append(FileName::decode(path.toByteArray()));
        if (end < 0)
            return paths;
        from = end + 1;
    }
}

// The wait of a later start for the running one: one line on standard error once it takes
// a while, and an end to it.
class Waiting
{
public:
    explicit Waiting(const SettingsLock &lock) : m_lock(lock) { m_waited.start(); }

    bool over() const { return m_waited.elapsed() >= SingleInstance::GiveUpAfter; }

    // Waits until the socket is ready for the events; false when it hung up or failed, or
    // the wait is over.
    bool until(int fd, short events)
    {
        for (;;) {
            tell();
            if (over())
                return false;
            pollfd entry{fd, events, 0};
            const int ready = ::poll(&entry, 1, 100);
            if (ready > 0)
                return (entry.revents & events) != 0;
            if (ready < 0 && errno != EINTR)
                return false;
        }
    }

    void pause()
    {
        tell();
        ::poll(nullptr, 0, RetryPause);
    }

    QString holder() const
    {
        const qint64 pid = m_lock.holder();
        return pid > 0 ? QStringLiteral("Velmora (process %1)").arg(pid)
                       : QStringLiteral("Another Velmora");
    }

private:
    void tell()
    {
        if (m_told || m_waited.elapsed() < SingleInstance::ProgressAfter)
            return;
        m_told = true;
        Log::write(QStringLiteral("%1 runs for the settings %2 but has not answered yet; waiting "
                                  "up to %3 s for it")
                       .arg(holder(), m_lock.storePath())
                       .arg(SingleInstance::GiveUpAfter / 1000));
    }

    const SettingsLock &m_lock;
    QElapsedTimer m_waited;
    bool m_told = false;
};

enum class Attempt { Taken, Retry };

// One try to hand a message to the running instance.
Attempt handOverOnce(const QString &socketPath, const QByteArray &framed, Waiting &waiting)
{
    sockaddr_un address;
    if (!socketAddress(socketPath, &address))
        return Attempt::Retry;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Attempt::Retry;
    // Refused or missing while the running one is still starting up or already on its way
    // out; a full queue while it serves others or is stopped.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return Attempt::Retry;
    }
    qsizetype sent = 0;
    while (sent < framed.size()) {
        const ssize_t n =
            ::send(fd, framed.constData() + sent, size_t(framed.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno != EINTR && (errno != EAGAIN || !waiting.until(fd, POLLOUT)))
            break;
    }
    // The running instance answers once it has the paths, so none is lost when we end.
    char answer = 0;
    const bool taken = sent == framed.size() && waiting.until(fd, POLLIN) &&
                       ::recv(fd, &answer, 1, 0) == 1 && answer == '1';
    ::close(fd);
    return taken ? Attempt::Taken : Attempt::Retry;
}

} // namespace

bool SingleInstance::canNameAFile(const QString &path)
{
    return fitsAFile(FileName::encode(path));
}

SingleInstance::SingleInstance(SettingsLock &lock, QObject *parent) : QObject(parent), m_lock(lock)
{
    const QString folder = privateFolder();
    if (!folder.isEmpty()) {
        const QByteArray hash =
            QCryptographicHash::hash(lock.storePath().toUtf8(), QCryptographicHash::Sha256);
        m_socketPath =
            folder + QStringLiteral("/instance-") + QString::fromLatin1(hash.toHex().left(16));
        sockaddr_un address;
        if (!socketAddress(m_socketPath, &address))
            m_socketPath.clear();
    }
}

SingleInstance::~SingleInstance()
{
    stopListening();
}

SingleInstance::Start SingleInstance::handOverOrListen(QStringList &paths)
{
    if (!m_lock.isUsable()) {
        Log::write(QStringLiteral("The settings lock %1.lock cannot be had (%2); this Velmora "
                                  "runs on its own")
                       .arg(m_lock.storePath(), m_lock.reason()));
        return Start::Run;
    }
    if (!m_lock.tryLock())
        return handOver(paths);
    listen();
    return Start::Run;
}

SingleInstance::Start SingleInstance::handOver(QStringList &paths)
{
    Waiting waiting(m_lock);
    for (;;) {
        // The running one ended: this one takes its place, with the paths it still has.
        if (m_lock.tryLock()) {
            listen();
            return Start::Run;
        }
        if (m_socketPath.isEmpty()) {
            Log::write(QStringLiteral("%1 runs for the settings %2, and there is no private "
                                      "folder for the socket to reach it; not added: %3")
                           .arg(waiting.holder(), m_lock.storePath(), paths.join(u", ")));
            return Start::NoAnswer;
        }
        const qsizetype count = pathsInOneMessage(paths);
        if (handOverOnce(m_socketPath, frame(paths.first(count)), waiting) == Attempt::Taken) {
            paths.remove(0, count);
            if (paths.isEmpty())
                return Start::HandedOver;
            continue;
        }
        if (waiting.over()) {
            Log::write(QStringLiteral("%1 runs for the settings %2 but did not answer for %3 s; "
                                      "giving up")
                           .arg(waiting.holder(), m_lock.storePath())
                           .arg(GiveUpAfter / 1000) +
                       (paths.isEmpty() ? QString()
                                        : QStringLiteral(", not added: ") + paths.join(u", ")));
            return Start::NoAnswer;
        }
        waiting.pause();
    }
}

void SingleInstance::listen()
{
    sockaddr_un address;
    if (m_socketPath.isEmpty() || !m_lock.isHeld() || !socketAddress(m_socketPath, &address))
        return;
    // Only the holder of the lock gets here: what is left at the path is the socket of an
    // instance that ended without tidying.
    ::unlink(address.sun_path);
    rlimit descriptors;
    if (::getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur != RLIM_INFINITY)
        m_maxPeers = int(std::clamp<rlim_t>(descriptors.rlim_cur / 4, 1, MaxPeers));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, m_maxPeers) != 0) {
        ::close(fd);
        return;
    }
    m_listener = fd;
    m_listening = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listening, &QSocketNotifier::activated, this, &SingleInstance::accept);
    m_retryAccept = new QTimer(this);
    m_retryAccept->setSingleShot(true);
    m_retryAccept->setInterval(1000);
    connect(m_retryAccept, &QTimer::timeout, this, &SingleInstance::watchListener);
    // Paths taken after the quit steps stored the list would be lost: from then on, later
    // starts wait for the lock instead.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &SingleInstance::stopListening);
}

void SingleInstance::stopListening()
{
    if (m_listener < 0)
        return;
    delete m_listening;
    m_listening = nullptr;
    while (!m_peers.isEmpty())
        drop(m_peers.begin().key());
    ::close(m_listener);
    m_listener = -1;
    ::unlink(QFile::encodeName(m_socketPath).constData());
}

void SingleInstance::accept()
{
    while (m_peers.size() < m_maxPeers) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN) {
                // Out of descriptors or memory. The listener stays readable while the peer
                // waits in its queue, so watching it now would only spin: look again when a
                // peer goes, or in a while.
                if (!m_starved)
                    Log::write(QStringLiteral("Later starts must wait: %1")
                                   .arg(QString::fromLocal8Bit(std::strerror(errno))));
                m_starved = true;
                m_listening->setEnabled(false);
                m_retryAccept->start();
            }
            return;
        }
        m_starved = false;
        auto *connection = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        auto *idle = new QTimer(connection);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, this, [this, connection] { drop(connection); });
        idle->start(IdleTimeout);
        m_peers.insert(connection, {QByteArray(), idle});
        connect(connection, &QSocketNotifier::activated, this,
                [this, connection] { receive(connection); });
    }
    // Those beyond wait in the queue until a peer goes.
    m_listening->setEnabled(false);
}

void SingleInstance::watchListener()
{
    if (!m_listening || m_peers.size() >= m_maxPeers)
        return;
    m_retryAccept->stop();
    m_listening->setEnabled(true);
}

void SingleInstance::receive(QSocketNotifier *connection)
{
    const auto peer = m_peers.find(connection);
    if (peer == m_peers.end())
        return;
    const int fd = int(connection->socket());
    QByteArray &received = peer->received;
    Received state = check(received);
    bool gone = false;
    char buffer[65536];
    while (state == Received::Partly) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            received.append(buffer, n);
            state = check(received);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        gone = true; // the peer left, or the socket failed
        break;
    }
    // A start that left before its answer gave up waiting and said its files were not taken.
    if (state == Received::Whole && !gone) {
        const ssize_t n = ::recv(fd, buffer, 1, MSG_PEEK);
        gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
    }
    if (state == Received::Broken || gone)
        return drop(connection);
    if (state == Received::Partly) {
        peer->idle->start();
        return;
    }
    const std::optional<QStringList> paths = unframe(received);
    if (paths)
        ::send(fd, "1", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    drop(connection);
    if (paths)
        Q_EMIT opened(*paths);
}

void SingleInstance::drop(QSocketNotifier *connection)
{
    const auto peer = m_peers.find(connection);
    if (peer == m_peers.end())
        return;
    peer->idle->stop();
    m_peers.erase(peer);
    connection->setEnabled(false);
    ::close(int(connection->socket()));
    // The idle timer goes with it.
    connection->deleteLater();
    watchListener();
}
