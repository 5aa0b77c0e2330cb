// The four rules that take a URL from an opened file. The first byte picks the extension.
#include "DroppedFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *const Extensions[] = {"webloc", "m3u", "pls", "asx"};
    const QString extension = QString::fromLatin1(Extensions[data[0] % 4]);
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const std::optional<QString> url = DroppedFile::url(extension, bytes);
    // A text rule never gives an empty URL: an empty one means the file is invalid.
    if (url && url->isEmpty() && extension != QLatin1String("webloc"))
        __builtin_trap();
    return 0;
}
