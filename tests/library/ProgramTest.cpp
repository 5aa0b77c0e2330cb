#include "Harness.h"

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

} // namespace
