// The link detector over any text: a link found is plain ASCII URL text.
#include "LinkDetector.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString link = LinkDetector::firstLink(text);
    for (const QChar c : link) {
        if (c.unicode() >= 0x80 || c.isSpace())
            __builtin_trap();
    }
    return 0;
}
