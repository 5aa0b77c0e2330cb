#include "HostNames.h"

#include <QSet>
#include <gtest/gtest.h>

// The directory's mirrors are found as the names behind the addresses of one name; this
// machine's own name is the one lookup a test can make without a network.
TEST(HostNames, TheNamesBehindLocalhostAreFoundEachOnce)
{
    const QStringList names = HostNames::behind(QStringLiteral("localhost"));
    ASSERT_FALSE(names.isEmpty());
    EXPECT_TRUE(names.contains(QStringLiteral("localhost")) ||
                names.contains(QStringLiteral("localhost.localdomain")) ||
                names.contains(QStringLiteral("ip6-localhost")))
        << names.join(u' ').toStdString();
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
}
