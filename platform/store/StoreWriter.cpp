#include "StoreWriter.h"

#include "BinaryPlistWriter.h"
#include "Log.h"
#include "PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The six characters QTemporaryFile puts in place of XXXXXX.
QByteArray temporaryName(const QByteArray &path)
{
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = path + '.';
    for (int i = 0; i < 6; ++i)
        name.append(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)]);
    return name;
}

bool writeAll(int fd, const char *at, qsizetype left)
{
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        // A short write is what a full disk gives first; the next one says why.
        at += written;
        left -= written;
    }
    return true;
}

} // namespace

StoreWriter::StoreWriter(QString path) : m_path(std::move(path)), m_thread([this] { run(); }) {}

StoreWriter::~StoreWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void StoreWriter::submit(QVariantMap snapshot)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending = std::move(snapshot);
    }
    m_changed.notify_all();
}

void StoreWriter::flush()
{
    std::unique_lock lock(m_mutex);
    // Who waits wants the newest on disk: a write of an older snapshot is given up. Only
    // then, so that changes coming faster than a long list is written still get written.
    if (m_pending && m_writing)
        m_superseded = true;
    m_changed.wait(lock, [this] { return !m_pending && !m_writing; });
}

bool StoreWriter::lastWriteFailed(QString *reason)
{
    std::lock_guard lock(m_mutex);
    if (m_failure && reason)
        *reason = *m_failure;
    return m_failure.has_value();
}

void StoreWriter::setFailureHandler(std::function<void(const QString &)> handler)
{
    std::lock_guard lock(m_mutex);
    m_failureHandler = std::move(handler);
    if (m_failureHandler && m_failure && !m_failureTold) {
        m_failureTold = true;
        m_failureHandler(*m_failure);
    }
}

void StoreWriter::run()
{
    // The snapshot last written stays here until the next one comes: the values it replaced
    // are then freed on this thread, not on the thread that made the change.
    QVariantMap written;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending || m_stopping; });
        if (!m_pending)
            return; // stopping, nothing left to write
        QVariantMap snapshot = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        m_superseded = false;
        lock.unlock();
        written = {};
        QString reason;
        const Outcome outcome = write(snapshot, &reason);
        written = std::move(snapshot);
        lock.lock();
        m_writing = false;
        if (outcome == Outcome::Written) {
            m_failure.reset();
        } else if (outcome == Outcome::Failed) {
            m_failure = reason;
            if (m_failureHandler && !m_failureTold) {
                m_failureTold = true;
                m_failureHandler(reason);
            }
        }
        m_changed.notify_all();
    }
}

StoreWriter::Outcome StoreWriter::write(const QVariantMap &snapshot, QString *reason)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Each piece goes to the disk as soon as it is made, so that the disk writes while the
    // rest is made and the sync at the end finds little left to do: a long list is written
    // in about the time the slower of the two takes, not in the sum of both.
    const bool written = writeFile(
        m_path,
        [&](const BinaryPlistWriter::Sink &sink) {
            return BinaryPlistWriter::write(snapshot, sink, &m_superseded);
        },
        reason);
    if (written)
        return Outcome::Written;
    if (m_superseded)
        return Outcome::Superseded;
    // Only a value nested deeper than a property list may be gives up with no reason of the
    // system's; the old file is better than an empty one.
    if (reason->isEmpty())
        *reason = QStringLiteral("the settings are nested too deeply to be written");
    Log::write(QStringLiteral("Could not write the settings to %1: %2").arg(m_path, *reason));
    return Outcome::Failed;
}

bool StoreWriter::writeFile(const QString &path, const QByteArray &bytes, QString *reason)
{
    return writeFile(
        path,
        [&bytes](const BinaryPlistWriter::Sink &sink) {
            return sink(bytes.constData(), bytes.size());
        },
        reason);
}

bool StoreWriter::writeFile(const QString &path,
                            const std::function<bool(const BinaryPlistWriter::Sink &)> &produce,
                            QString *reason)
{
    // A settings file kept among the user's dotfiles may be a link: the link stays.
    QString target = path;
    for (int i = 0; i < 16 && QFileInfo(target).isSymLink(); ++i)
        target = QFileInfo(target).symLinkTarget();
    const QByteArray final = QFile::encodeName(target);

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = temporaryName(final);
        // 0666 under the umask, as a new file gets; an existing file's own mode is kept below.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *reason = systemReason();
        return false;
    }
    struct stat existing = {};
    bool ok = true;
    if (::stat(final.constData(), &existing) == 0)
        ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    if (!ok)
        *reason = systemReason();
    if (ok) {
        // Written out as it comes, in runs the disk is told to start on at once.
        constexpr off_t Run = 8 << 20;
        off_t at = 0;
        off_t started = 0;
        ok = produce([&](const char *bytes, qsizetype size) {
            if (!writeAll(fd, bytes, size)) {
                *reason = systemReason();
                return false;
            }
            at += size;
            if (at - started >= Run) {
                ::sync_file_range(fd, started, at - started, SYNC_FILE_RANGE_WRITE);
                started = at;
            }
            return true;
        });
        // A producer that gives up for a reason of its own leaves the reason empty.
        if (ok && ::fsync(fd) != 0) {
            ok = false;
            *reason = systemReason();
        }
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        *reason = systemReason();
    }
    if (ok && ::rename(temporary.constData(), final.constData()) != 0) {
        ok = false;
        *reason = systemReason();
    }
    if (!ok) {
        ::unlink(temporary.constData());
        return false;
    }
    // The rename itself is on disk once the folder is.
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}
