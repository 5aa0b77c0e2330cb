// The ASX reader over any bytes: every entry has a URL within the bound, and reading only
// the first entry gives the first of all of them.
#include "Playlist.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString folder = QStringLiteral("/music/lists");
    const QList<Playlist::Entry> all = Playlist::entries(bytes, Playlist::Kind::Asx, folder);
    for (const Playlist::Entry &entry : all) {
        if (entry.url.isEmpty() || entry.url.size() > Playlist::MaxUrlLength)
            __builtin_trap();
    }
    const QList<Playlist::Entry> first =
        Playlist::entries(bytes, Playlist::Kind::Asx, folder, true);
    if (first.size() != qMin<qsizetype>(all.size(), 1) ||
        (!first.isEmpty() && first != all.first(1)))
        __builtin_trap();
    return 0;
}
