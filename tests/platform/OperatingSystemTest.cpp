/*
 * Checks that a kernel release string is read as three numbers, with parts that are missing or not
 * numeric counted as 0.
 */
#include "OperatingSystem.h"

#include <gtest/gtest.h>

namespace {

TEST(OperatingSystem, KernelReleasesReadAsMajorMinorPatch)
{
    struct Case
    {
        const char *release;
        int major, minor, patch;
    };
    // Text after a number is skipped up to the next dot, so "6.10-rc1.3" gives patch 3. A number
    // too large for int becomes 2147483647.
    const Case cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
        {"6.8", 6, 8, 0},
        {"4.19.0+", 4, 19, 0},
        {"6.5.0rc1-1", 6, 5, 0},
        {"6.10-rc1.3", 6, 10, 3},
        {"abc", 0, 0, 0},
        {"", 0, 0, 0},
        {"99999999999.1.2", 2147483647, 1, 2},
    };
    for (const Case &c : cases) {
        const OperatingSystem::Version v = OperatingSystem::parseRelease(c.release);
        EXPECT_EQ(v.major, c.major) << c.release;
        EXPECT_EQ(v.minor, c.minor) << c.release;
        EXPECT_EQ(v.patch, c.patch) << c.release;
    }
}

} // namespace
