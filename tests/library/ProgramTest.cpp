#include "Harness.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// The real program, started as a user starts it and ended as the session ends it.
TEST(Program, StartsOnStoredStationsAndStoresTheTagWhenTerminated)
{
    Harness h;
    h.writeStore(
        {{"cast", QVariantList{station("a", "Jazz", Station::Playing), station("b", "Rock")}},
         {"held", "Gone"}},
        PropertyList::Format::Xml);

    // The launch resets the stored marker and filters the table, which stores the list.
    QProcess program;
    ASSERT_TRUE(h.startProgram(program)) << "the program never stored its list";
    // What only the update check needs is loaded when it first runs; GStreamer is started
    // once the window has painted (the first paint's own test shows that it is not before),
    // with no station played.
    const auto mapped = [&program] {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    };
    EXPECT_TRUE(mapped().contains("libQt6Widgets.so"));
    EXPECT_FALSE(mapped().contains("libcurl.so"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return mapped().contains("libgstreamer-1.0.so"); }, 30000))
        << "GStreamer was never started";
    h.writeStoreBytes({}); // anything the quit writes must come from the program's memory
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    const QVariantMap stored = h.stored();
    // No station bears "Gone": the launch kept "All", and the quit stores that.
    EXPECT_EQ(stored.value("held"), "All");
    const QVariantList cast = stored.value("cast").toList();
    ASSERT_EQ(cast.size(), 2);
    EXPECT_EQ(cast.at(0).toMap().value(Station::Stat), "");
}

// Files opened with the program whose station is known already each queue an alert. The way
// out closes the one on screen and the window: the others are not opened one after another on
// the way, and the quit takes no longer for two thousand of them than for one.
TEST(Program, QuitsPromptlyWithManyAlertsWaiting)
{
    Harness h;
    const QString url = QStringLiteral("http://127.0.0.1:9/known.mp3");
    QVariantMap known = station("Known", "Jazz", Station::Playing); // reset at launch, stored
    known.insert(Station::Uris, url);
    h.writeStore({{"cast", QVariantList{known}}, {"held", "Gone"}}, PropertyList::Format::Xml);

    QProcess program;
    ASSERT_TRUE(
        h.startProgram(program, QProcessEnvironment::systemEnvironment(), QStringList(2000, url)))
        << "the program never stored its list";
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    // Far beyond a prompt quit, far short of one that opens every alert in turn.
    ASSERT_TRUE(program.waitForFinished(20000)) << "the quit went through the alerts";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QVariantList cast = h.storedCast();
    ASSERT_EQ(cast.size(), 1);
    EXPECT_EQ(cast.at(0).toMap().value(Station::Uris), url);
}

} // namespace
