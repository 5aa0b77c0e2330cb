/*
 * Checks the form of a log line: date and time to the millisecond, program name, process and
 * thread in brackets, then the text as given.
 */
#include "Log.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <unistd.h>

TEST(Log, LineCarriesTimeProcessThreadAndTextUnchanged)
{
    const QString line = Log::line(QStringLiteral("status: ready"));
    const QRegularExpression form(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} velmora\[(\d+):(\d+)\] status: ready$)"));
    const auto match = form.match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    // The first captured number must be this process's own id.
    EXPECT_EQ(match.captured(1).toInt(), getpid());
    // The text is taken as it stands, never as a format.
    EXPECT_TRUE(Log::line(QStringLiteral("%1 %n 100%")).endsWith(QStringLiteral("] %1 %n 100%")));
}
