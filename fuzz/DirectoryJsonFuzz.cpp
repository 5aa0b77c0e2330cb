// The station directory's answers: any bytes give a clear outcome, every entry read is
// counted among those the answer listed, and the drag form of the entries reads back the same.
#include "DirectoryJson.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qsizetype listed = -1;
    if (const auto entries = DirectoryJson::stations(bytes, &listed)) {
        if (listed < entries->size())
            __builtin_trap();
        const QList<DirectoryEntry> back = DirectoryJson::fromDrag(DirectoryJson::toDrag(*entries));
        if (back.size() != entries->size())
            __builtin_trap();
        for (qsizetype i = 0; i < back.size(); ++i) {
            if (back[i].uuid != entries->at(i).uuid || back[i].name != entries->at(i).name ||
                back[i].streamUrl() != entries->at(i).streamUrl() ||
                back[i].firstTag() != entries->at(i).firstTag())
                __builtin_trap();
        }
    }
    if (const auto names = DirectoryJson::names(bytes)) {
        for (const DirectoryName &name : *names)
            if (name.name.isEmpty())
                __builtin_trap();
    }
    return 0;
}
