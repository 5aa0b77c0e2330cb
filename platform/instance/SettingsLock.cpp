#include "SettingsLock.h"

#include "Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isTemporaryName(const char *name, const QByteArray &prefix)
{
    // The writers name a temporary file as QSaveFile does: the file's name, a dot and six
    // random letters or digits. Longer names beside it (the kept-aside and rescue files) are
    // the user's to keep.
    if (std::strlen(name) != size_t(prefix.size()) + 6 ||
        std::strncmp(name, prefix.constData(), size_t(prefix.size())) != 0)
        return false;
    for (const char *c = name + prefix.size(); *c; ++c) {
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')))
            return false;
    }
    return true;
}

} // namespace

SettingsLock::SettingsLock(const QString &storePath)
    : m_storePath(storePath), m_lockPath(storePath + QStringLiteral(".lock"))
{
    open();
}

SettingsLock::~SettingsLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SettingsLock::open()
{
    QDir().mkpath(QFileInfo(m_lockPath).absolutePath());
    // Without waiting and without following a link: whatever stands at the path, a FIFO
    // included, must neither hang the start nor be written through. Only a regular file of
    // our own is a lock file.
    const int fd = ::open(QFile::encodeName(m_lockPath).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        m_reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        m_reason = QStringLiteral("it is not a regular file");
        return false;
    }
    m_fd = fd;
    return true;
}

bool SettingsLock::tryLock()
{
    for (int attempt = 0; !m_held && m_fd >= 0 && attempt < 4; ++attempt) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                m_reason = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        // The file locked must still be the one at the path: had someone removed it and a
        // start made it anew, two processes would each hold a lock of their own.
        struct stat locked, current;
        if (::fstat(m_fd, &locked) == 0 &&
            ::stat(QFile::encodeName(m_lockPath).constData(), &current) == 0 &&
            locked.st_dev == current.st_dev && locked.st_ino == current.st_ino) {
            m_held = true;
            break;
        }
        ::close(m_fd);
        m_fd = -1;
        open();
    }
    if (!m_held)
        return false;
    // Who holds it, for the messages of the starts that wait for it.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(m_fd, 0) == 0) [[maybe_unused]]
        auto written = ::pwrite(m_fd, pid.constData(), size_t(pid.size()), 0);
    removeStaleTemporaries(m_storePath);
    return true;
}

qint64 SettingsLock::holder() const
{
    if (m_fd < 0)
        return 0;
    char text[32] = {};
    const ssize_t n = ::pread(m_fd, text, sizeof text - 1, 0);
    return n > 0 ? QByteArray(text, n).trimmed().toLongLong() : 0;
}

int SettingsLock::removeStaleTemporaries(const QString &storePath)
{
    // A settings file that is a link is written through to its target, beside which the
    // temporary files are made.
    const QString canonical = QFileInfo(storePath).canonicalFilePath();
    const QFileInfo store(canonical.isEmpty() ? storePath : canonical);
    const QByteArray prefix = QFile::encodeName(store.fileName()) + '.';
    const QByteArray folderPath = QFile::encodeName(store.absolutePath());
    DIR *folder = ::opendir(folderPath.constData());
    if (!folder)
        return 0;
    int removed = 0;
    const int folderFd = ::dirfd(folder);
    while (const dirent *entry = ::readdir(folder)) {
        if (!isTemporaryName(entry->d_name, prefix))
            continue;
        struct stat info;
        if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        if (::unlinkat(folderFd, entry->d_name, 0) == 0) {
            ++removed;
            Log::write(QStringLiteral("Removed %1/%2, left by a settings write that was cut off")
                           .arg(QFile::decodeName(folderPath), QFile::decodeName(entry->d_name)));
        }
    }
    ::closedir(folder);
    return removed;
}
