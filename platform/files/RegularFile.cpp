#include "RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

// The buffer of a large file is memory the process has not touched yet, and read() would take
// it from the system a page at a time, one fault for every 4 KiB it copies. Asked for at once,
// the whole of it costs about a fifth less (a store of 100,000 stations is 10 MB). A kernel
// older than 5.14 refuses the advice, and the pages come one by one as before.
void populate(QByteArray &buffer)
{
    const auto page = quintptr(::sysconf(_SC_PAGESIZE));
    const auto begin = (quintptr(buffer.data()) + page - 1) & ~(page - 1);
    const auto end = quintptr(buffer.data() + buffer.size()) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
}

} // namespace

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
    populate(bytes);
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
