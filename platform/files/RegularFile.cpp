#include "RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

Contents read(const QString &path)
{
    Contents contents;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        contents.outcome = errno == ENOENT ? Outcome::Missing : Outcome::Failed;
        contents.error = QString::fromLocal8Bit(std::strerror(errno));
        return contents;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        contents.outcome = Outcome::NotRegular;
        contents.error = QStringLiteral("not a regular file");
        ::close(fd);
        return contents;
    }
    // Read in pieces of the file's size: a large station list is not copied while the
    // buffer grows. A file that grows meanwhile is read to its new end.
    QByteArray bytes(qsizetype(status.st_size) + 1, Qt::Uninitialized);
    qsizetype size = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(fd, bytes.data() + size, size_t(bytes.size() - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            contents.error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return contents;
        }
        if (got == 0)
            break;
        size += got;
    }
    ::close(fd);
    bytes.truncate(size);
    contents.outcome = Outcome::Read;
    contents.bytes = std::move(bytes);
    return contents;
}

} // namespace RegularFile
