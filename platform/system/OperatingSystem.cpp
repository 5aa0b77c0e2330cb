#include "OperatingSystem.h"

#include <climits>
#include <sys/utsname.h>

OperatingSystem::Version OperatingSystem::version()
{
    utsname name{};
    if (uname(&name) != 0)
        return {};
    return parseRelease(name.release);
}

OperatingSystem::Version OperatingSystem::parseRelease(const char *release)
{
    int parts[3] = {0, 0, 0};
    const char *p = release;
    for (int &part : parts) {
        // Each part is the run of digits at its start; whatever follows it up to the next dot
        // ("-18-amd64", "+", "rc1") is not part of the number.
        for (; *p >= '0' && *p <= '9'; ++p)
            part = part > (INT_MAX - 9) / 10 ? INT_MAX : part * 10 + (*p - '0');
        while (*p && *p != '.')
            ++p;
        if (!*p)
            break;
        ++p;
    }
    return {parts[0], parts[1], parts[2]};
}
