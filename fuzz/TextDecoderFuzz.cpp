// The playlist text decoder: every input decodes, and valid UTF-8 decodes to itself.
#include "TextDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = TextDecoder::decode(bytes);
    if (const std::optional<QString> utf8 = TextDecoder::decodeUtf8(bytes)) {
        const QByteArray plain = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
        if (utf8->toUtf8() != plain)
            __builtin_trap();
    }
    if (TextDecoder::decodeWindows1252(bytes).size() != bytes.size())
        __builtin_trap();
    return 0;
}
