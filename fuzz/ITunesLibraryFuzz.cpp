// The iTunes reader: fed in small chunks, or read in two halves at once, it finds what it
// finds in one piece.
#include "ITunesLibrary.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {

// Hands out a few bytes per read, so that every token can fall across a chunk boundary.
class Trickle : public QBuffer
{
public:
    using QBuffer::QBuffer;

protected:
    qint64 readData(char *data, qint64 length) override
    {
        return QBuffer::readData(data, qMin<qint64>(length, 7));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto whole = ITunesLibrary::read(bytes, QStringLiteral("Tag"));
    Trickle buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const auto streamed = ITunesLibrary::read(&buffer, QStringLiteral("Tag"));
    if (bool(whole) != bool(streamed) || (whole && whole->size() != streamed->size()))
        __builtin_trap();
    // Read in two halves at once, split where the first byte says.
    QBuffer halves(&bytes);
    halves.open(QIODevice::ReadOnly);
    const qint64 from = size ? qint64(size) * data[0] / 256 : 0;
    const auto split = ITunesLibrary::read(&halves, QStringLiteral("Tag"), {}, from);
    if (bool(whole) != bool(split) || (whole && whole->size() != split->size()))
        __builtin_trap();
    for (qsizetype i = 0; whole && i < whole->size(); ++i) {
        if (!((*whole)[i]->dictionary() == (*split)[i]->dictionary()))
            __builtin_trap();
    }
    return 0;
}
