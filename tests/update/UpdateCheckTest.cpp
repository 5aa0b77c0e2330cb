/*
 * Checks when an update check reports news and which addresses it builds. The manifest tests start
 * a LoopbackServer, set its reply and then run a check from checkAt() against it; a reply holds
 * for later requests, so it has to be set before run(). Since run() gives a bare bool, an old
 * version, a broken manifest and a failed read all look alike as false. The failure tests
 * therefore lean on manifests that would be news if read properly. The last test needs no server,
 * as it only compares names and URLs.
 */
#include "UpdateCheck.h"

#include "LoopbackServer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The test server speaks plain http, which the reader refuses unless allowLoopbackHttp is set. The
// 20 seconds are only an upper bound; tests that need a silent server to time out pass their own
// value.
UrlReader::Limits loopback(std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    UrlReader::Limits limits;
    limits.timeout = timeout;
    limits.allowLoopbackHttp = true;
    return limits;
}

// The defaults, version 1.2 on system 10.15.7, make the manifest in 'newer' news: 10.13 is met and
// 9.0 sorts after 1.2. A test can thus vary one condition and know what caused a false.
UpdateCheck checkAt(const LoopbackServer &server, const QString &running = u"1.2"_s,
                    OperatingSystem::Version system = {10, 15, 7},
                    UrlReader::Limits limits = loopback())
{
    return UpdateCheck(server.siteUrl(), u"Velmora"_s, running, system, UrlReader(limits));
}

// A manifest whose one entry announces 9.0 for systems from 10.13 on: news for any running
// version below it.
const QByteArray newer = R"([{"name": "Velmora", "dots": "10.13", "vers": "9.0"}])";

TEST(UpdateCheck, TheFirstEntryWithOurNameDecides)
{
    struct Case
    {
        const char *what;
        QByteArray manifest;
        OperatingSystem::Version system;
        QString running;
        bool notice;
    };
    // The search ends at the first entry bearing our name, even if that entry gives no notice.
    // With 10.16 required on 10.15.7 the result is false, though the next entry would fit. The
    // name must match exactly, including case.
    const QList<Case> cases = {
        {"another application first",
         R"([{"name": "Other", "dots": "1.0", "vers": "1.0"},
          {"name": "Velmora", "dots": "10.13", "vers": "1.3"}])",
         {10, 15, 7},
         u"1.2"_s,
         true},
        {"an entry without a name is passed over",
         R"([{"vers": "0.1"},
          {"name": "Velmora", "dots": "10.13", "vers": "1.3"}])",
         {10, 15, 7},
         u"1.2"_s,
         true},
        {"the first match is not newer",
         R"([{"name": "Velmora", "dots": "10.13", "vers": "1.2"},
          {"name": "Velmora", "dots": "10.13", "vers": "1.3"}])",
         {10, 15, 7},
         u"1.2"_s,
         false},
        {"the first match needs a later system",
         R"([
          {"name": "Velmora", "dots": "10.16", "vers": "1.3"},
          {"name": "Velmora", "dots": "10.13", "vers": "1.3"}])",
         {10, 15, 7},
         u"1.2"_s,
         false},
        {"the name differs in case",
         R"([{"name": "velmora", "dots": "1.0", "vers": "1.3"}])",
         {10, 15, 7},
         u"1.2"_s,
         false},
        {"no entry for us", R"([{"name": "Other", "vers": "5.0"}])", {10, 15, 7}, u"1.2"_s, false},
        {"an empty list", "[]", {10, 15, 7}, u"1.2"_s, false},
        {"the same version",
         R"([{"name": "Velmora", "dots": "1.0", "vers": "1.2"}])",
         {10, 15, 7},
         u"1.2"_s,
         false},
        {"members other than ours are ignored",
         R"([{"name": "Velmora", "dots": "1.0", "vers": "1.3", "size": 12, "note": null}])",
         {10, 15, 7},
         u"1.2"_s,
         true},
    };
    LoopbackServer server;
    for (const Case &c : cases) {
        server.answer(c.manifest);
        EXPECT_EQ(checkAt(server, c.running, c.system).run(), c.notice) << c.what;
    }
    // The server keeps only the latest path, so this looks at the request of the last case.
    EXPECT_EQ(server.lastPath(), "/xapp.json");
}

TEST(UpdateCheck, TheRequiredSystemIsMajorAndMinorOfDots)
{
    struct Case
    {
        QString dots;
        OperatingSystem::Version system;
        bool notice;
    };
    // Both sides are compared as major * 100 + minor, and an equal value is enough. "5.150" gives
    // 650, so 6.49 (649) fails and 6.50 (650) passes; "-1.5" gives -95, which even 0.0 meets. In
    // the last row, a requirement cut down to 2147483647 would equal the system and wrongly pass.
    const QList<Case> cases = {
        {u"10.15"_s, {10, 15, 7}, true}, // the patch is ignored
        {u"10.15"_s, {10, 14, 0}, false},
        {u"10.15"_s, {11, 0, 0}, true},    // 1100 is above 1015
        {u"10.13.6"_s, {10, 13, 0}, true}, // a third part is ignored
        {u"10.13.6"_s, {10, 12, 9}, false},
        {u"6.1"_s, {6, 1, 0}, true},
        {u"6.2"_s, {6, 1, 99}, false},
        // Each part is read by its leading integer: blanks and a sign, then digits.
        {u" 6.1"_s, {6, 1, 0}, true},
        {u"6abc.1x"_s, {6, 1, 0}, true},
        {u"6.1x"_s, {6, 0, 0}, false},
        {u"+6.+1"_s, {6, 1, 0}, true},
        {u"x.y"_s, {0, 0, 0}, true},
        {u"-1.5"_s, {0, 0, 0}, true},
        {u"."_s, {0, 0, 0}, true},
        // A minor above 99 spills into the major, as the plain arithmetic has it.
        {u"5.150"_s, {6, 49, 0}, false},
        {u"5.150"_s, {6, 50, 0}, true},
        {u"99999999999999999999.0"_s, {2147483647, 0, 0}, false},
    };
    LoopbackServer server;
    for (const Case &c : cases) {
        // The text goes into the JSON unescaped, so a case must not contain quotes or backslashes.
        server.answer(R"([{"name": "Velmora", "dots": ")" + c.dots.toUtf8() +
                      R"(", "vers": "2.0"}])");
        EXPECT_EQ(checkAt(server, u"1.0"_s, c.system).run(), c.notice)
            << c.dots.toStdString() << " on " << c.system.major << '.' << c.system.minor;
    }

    // An entry without "dots" runs anywhere.
    server.answer(R"([{"name": "Velmora", "vers": "2.0"}])");
    // System 0.0 is the lowest used here, so a notice shows that no minimum applies. An empty
    // "dots" is different: it ends the check.
    EXPECT_TRUE(checkAt(server, u"1.0"_s, {0, 0, 0}).run());
}

TEST(UpdateCheck, VersionsCompareCharacterByCharacter)
{
    struct Case
    {
        QString running;
        QString announced;
        bool notice;
    };
    // The first differing character decides, not the number: "1.10" is older than "1.9" because
    // '1' sorts before '9', and "10.0" is older than "2.0". Capitals sort before small letters,
    // and a text that merely continues the other is newer, even by one blank.
    const QList<Case> cases = {
        {u"1.2"_s, u"1.3"_s, true},      {u"1.3"_s, u"1.2"_s, false},
        {u"1.10"_s, u"1.9"_s, true},     {u"1.9"_s, u"1.10"_s, false},
        {u"2.0"_s, u"10.0"_s, false},    {u"1.2"_s, u"1.2.1"_s, true},
        {u"1.2.1"_s, u"1.2"_s, false},   {u"1.2"_s, u"1.2"_s, false},
        {u"1.2b"_s, u"1.2B"_s, false},   {u"1.2B"_s, u"1.2b"_s, true},
        {u"0.1.0"_s, u"0.1.0 "_s, true},
    };
    LoopbackServer server;
    for (const Case &c : cases) {
        server.answer(R"([{"name": "Velmora", "dots": "1.0", "vers": ")" + c.announced.toUtf8() +
                      R"("}])");
        EXPECT_EQ(checkAt(server, c.running).run(), c.notice)
            << c.running.toStdString() << " against " << c.announced.toStdString();
    }
}

TEST(UpdateCheck, ManifestsOfAnotherShapeEndTheCheck)
{
    // A malformed entry ahead of a good one ends the whole check, unlike an entry with no name,
    // which is passed over. The PNG bytes need their explicit length of 11, since they contain
    // zeros at which a plain C string would end.
    const QList<QByteArray> manifests = {
        "not JSON at all",
        QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11),
        R"({"name": "Velmora", "dots": "1.0", "vers": "9.0"})",
        R"("Velmora")",
        R"(["Velmora", {"name": "Velmora", "dots": "1.0", "vers": "9.0"}])",
        R"([null, {"name": "Velmora", "dots": "1.0", "vers": "9.0"}])",
        R"([{"name": 7}, {"name": "Velmora", "dots": "1.0", "vers": "9.0"}])",
        R"([{"name": ["Velmora"]}, {"name": "Velmora", "dots": "1.0", "vers": "9.0"}])",
        R"([{"name": "Velmora", "dots": 10.13, "vers": "9.0"}])",
        R"([{"name": "Velmora", "dots": "10", "vers": "9.0"}])",
        R"([{"name": "Velmora", "dots": "", "vers": "9.0"}])",
        R"([{"name": "Velmora", "dots": "1.0"}])",
        R"([{"name": "Velmora", "dots": "1.0", "vers": 9}])",
        R"([{"name": "Velmora", "dots": "1.0", "vers": "9.0"})",
    };
    LoopbackServer server;
    for (const QByteArray &manifest : manifests) {
        server.answer(manifest);
        EXPECT_FALSE(checkAt(server).run()) << manifest.toStdString();
    }
    // The same server and check do announce a manifest of the right shape.
    server.answer(newer);
    // Without this, a server or check that failed every time would pass the loop above.
    EXPECT_TRUE(checkAt(server).run());
}

TEST(UpdateCheck, ReadsThatFailAreSilent)
{
    LoopbackServer server;

    // The body is valid news, so only the status can make the result false.
    server.answer(newer, 404);
    EXPECT_FALSE(checkAt(server).run()) << "an error page";
    server.answer(newer, 500);
    EXPECT_FALSE(checkAt(server).run()) << "a server error";
    server.answer(QByteArray());
    EXPECT_FALSE(checkAt(server).run()) << "an empty document";

    // The site is https; plain http is refused unless asked for, before any connection.
    const int before = server.connections();
    // Only the permission differs from the other checks, and the unchanged connection count shows
    // the refusal comes before the network is used.
    UrlReader::Limits https = loopback();
    https.allowLoopbackHttp = false;
    server.answer(newer);
    EXPECT_FALSE(checkAt(server, u"1.2"_s, {10, 15, 7}, https).run());
    EXPECT_EQ(server.connections(), before);

    server.stayQuiet();
    EXPECT_FALSE(
        checkAt(server, u"1.2"_s, {10, 15, 7}, loopback(std::chrono::milliseconds(300))).run())
        << "a server that never answers";
}

TEST(UpdateCheck, ARefusedConnectionIsSilent)
{
    // The inner scope destroys the server before the check runs, while its port number is kept.
    quint16 closedPort = 0;
    {
        LoopbackServer gone;
        closedPort = gone.port();
    }
    const UpdateCheck check(u"http://127.0.0.1:%1/"_s.arg(closedPort), u"Velmora"_s, u"1.2"_s,
                            {10, 15, 7}, UrlReader(loopback()));
    EXPECT_FALSE(check.run());
}

TEST(UpdateCheck, AManifestOverOneMebibyteIsNotRead)
{
    const qint64 limit = 1024 * 1024;
    // Blanks at the end also tell refusal from truncation: a reader that merely cut the document
    // at the limit would still find a complete manifest and report news. The size must be at least
    // that of 'newer'.
    const auto padded = [](qint64 size) {
        // Blanks are JSON white space: the padded manifest still says the same.
        return newer + QByteArray(size - newer.size(), ' ');
    };
    LoopbackServer server;
    // Without a length header the size shows only as the body arrives, so the limit has to hold
    // there too.
    for (const bool withLength : {true, false}) {
        server.answer(padded(limit), 200, withLength);
        EXPECT_TRUE(checkAt(server).run()) << "exactly the limit, length sent: " << withLength;
        server.answer(padded(limit + 1), 200, withLength);
        EXPECT_FALSE(checkAt(server).run()) << "one byte over, length sent: " << withLength;
    }
}

TEST(UpdateCheck, ACancelledCheckStopsWaiting)
{
    LoopbackServer server;
    server.stayQuiet();
    // The flag is set before run() starts, so this covers a cancel that comes ahead of the wait.
    const std::atomic_bool cancel = true;
    // Without the cancel this would wait out the hour.
    EXPECT_FALSE(
        checkAt(server, u"1.2"_s, {10, 15, 7}, loopback(std::chrono::hours(1))).run(&cancel));
}

TEST(UpdateCheck, TheProductPageIsNamedAfterTheBundle)
{
    struct Case
    {
        QString bundle;
        QString page;
    };
    // The name is lower-cased, then everything but letters, marks and numbers is dropped: "My
    // Radio 2" loses its blanks and becomes "myradio2". U+10400 takes two UTF-16 units, so
    // characters must be judged as whole code points.
    const QList<Case> cases = {
        {u"Velmora"_s, u"velmora"_s},
        {u"My Radio 2"_s, u"myradio2"_s},
        {u"Radio_Ö-1 (beta)!"_s, u"radioö1beta"_s},
        // Marks stay, so does a decomposed accent; symbols go.
        {u"Cafe\u0301 ♫ FM"_s, u"cafe\u0301fm"_s},
        // Numbers of every script and letters outside the basic plane count.
        {u"Радио٣ Ⅻ"_s, u"радио٣ⅻ"_s},
        {u"\U00010400X"_s, u"\U00010428x"_s},
        // Lower-casing comes first: the dotted capital I gives i and a combining dot.
        {u"İstanbul"_s, u"i\u0307stanbul"_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(UpdateCheck::pageName(c.bundle), c.page) << c.bundle.toStdString();
        const UpdateCheck check(u"https://velmora.example.org/"_s, c.bundle);
        EXPECT_EQ(check.productPage().toString(),
                  QUrl(u"https://velmora.example.org/"_s + c.page + u".html"_s).toString());
    }
    // The manifest address depends on the site alone, not on the bundle name.
    EXPECT_EQ(UpdateCheck(u"https://velmora.example.org/"_s).manifestUrl(),
              QUrl(u"https://velmora.example.org/xapp.json"_s));
}

} // namespace
