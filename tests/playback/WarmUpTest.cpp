#include "Eventually.h"
#include "FirstPaint.h"
#include "Harness.h"
#include "LogCapture.h"
#include "Radio.h"
#include "StreamServer.h"

#include <gtest/gtest.h>

namespace {

// GStreamer is started on the thread of the starts once the window has painted. A play asked
// for right then, while it starts, waits behind it and comes up once, from one request.
TEST(WarmUp, APlayAskedForWhileGStreamerStartsComesUpOnce)
{
    qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true");
    StreamServer server;
    LogCapture log;
    Harness h;
    const QString url = server.url(QStringLiteral("/tone.mp3?early"));
    h.writeStore({{QStringLiteral("cast"), QVariantList{radio(QStringLiteral("Early"), url)}}},
                 PropertyList::Format::Binary);
    h.start();
    ArrayController *bank = h.window->bank();
    bank->setSelectionIndex(0);
    // Given after the program's own works, the first of which sets GStreamer starting.
    afterFirstPaint(h.window->table()->viewport(), [&h] { h.delegate->dial(); });

    ASSERT_TRUE(eventually([&] { return log.texts().contains(QStringLiteral("status: ready")); }));
    EXPECT_EQ(bank->content().first()->string(Station::Stat), Station::Playing);
    EXPECT_EQ(log.texts().count(QStringLiteral("status: ready")), 1);
    EXPECT_FALSE(log.texts().contains(QStringLiteral("status: failed")));
    EXPECT_EQ(server.requests(), QStringList{target(url)});
}

} // namespace
