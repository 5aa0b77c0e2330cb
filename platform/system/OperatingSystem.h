#pragma once

// The running system's version, as the kernel reports it.
namespace OperatingSystem {

struct Version
{
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// The kernel release from uname(2), read as major.minor.patch: "6.1.0-18-amd64" is 6.1.0.
// A part that does not start with digits is 0.
Version version();
Version parseRelease(const char *release);

} // namespace OperatingSystem
