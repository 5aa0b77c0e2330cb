/*
 * Checks the search for the first web, stream or mail link in free text and markup. The tables
 * pair a text with the link expected from it: brackets, quotes and closing punctuation around the
 * link are left off, bare www names and mail addresses gain a scheme, and characters beyond ASCII
 * come back percent-encoded. A last test feeds very long runs to the same call.
 */
#include "LinkDetector.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkDetector, FindsTheFirstLinkWhole)
{
    struct Case
    {
        QString text;
        QString link;
    };
    // Brackets are weighed against the link: in "live)," the ) has no partner and goes, while
    // Jazz_(genre) keeps its pair. A scheme starts with a letter, so 3d+rtsp gives d+rtsp. An é
    // becomes its UTF-8 bytes, %C3%A9.
    const QList<Case> cases{
        {"http://radio.example:8000/live.mp3", "http://radio.example:8000/live.mp3"},
        {"<ASX version=\"3.0\"><Entry><Ref href=\"mms://wm.example/jazz?id=7\"/></Entry></ASX>",
         "mms://wm.example/jazz?id=7"},
        {"<ref HREF='http://a.example/x'>", "http://a.example/x"},
        {"<url>https://b.example/path</url>", "https://b.example/path"},
        {"Listen: http://c.example/live.", "http://c.example/live"},
        {"(see http://c.example/live), or", "http://c.example/live"},
        {"http://en.wiki.example/Jazz_(genre)!", "http://en.wiki.example/Jazz_(genre)"},
        {"[http://d.example/a]", "http://d.example/a"},
        {"first icyx://one.example/ then http://two.example/", "icyx://one.example/"},
        {"stream\thttp://e.example/a\nhttp://f.example/", "http://e.example/a"},
        {"\u201chttp://g.example/q\u201d", "http://g.example/q"},
        {"xhttp://h.example/", "xhttp://h.example/"},
        {"3d+rtsp://i.example/", "d+rtsp://i.example/"},
        {"Visit www.jazz.example/live, now", "http://www.jazz.example/live"},
        {"Write to radio.desk@jazz.example.", "mailto:radio.desk@jazz.example"},
        {"mail me@there, or http://j.example/", "http://j.example/"},
        {"http://caf\u00e9.example/\u266b?q=\u00fc", "http://caf%C3%A9.example/%E2%99%AB?q=%C3%BC"},
        {"http://k.example/\U0001F3B5", "http://k.example/%F0%9F%8E%B5"},
        {"www.\u00fcber.example", "http://www.%C3%BCber.example"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LinkDetector::firstLink(c.text), c.link) << c.text.toStdString();
}

TEST(LinkDetector, FindsNothingWhereNoLinkIs)
{
    for (const QString &text :
         {QString(), QStringLiteral("no link here"), QStringLiteral("http://"),
          QStringLiteral("http://."), QStringLiteral("://x.example"), QStringLiteral("1://x"),
          QStringLiteral("wwwx.example"), QStringLiteral("www."), QStringLiteral("a@b"),
          QStringLiteral("a@b.c1"), QStringLiteral("@example.org"),
          QStringLiteral("Title: Jazz; Length: -1")}) {
        // A null result, not merely an empty one, stands for no link.
        EXPECT_TRUE(LinkDetector::firstLink(text).isNull()) << text.toStdString();
    }
}

TEST(LinkDetector, StaysLinearOnHostileText)
{
    // Long runs that each trim or back-up step would otherwise rescan.
    const QString brackets = QStringLiteral("http://a.example/") + QString(200000, u')');
    // All 200000 brackets lack a partner and are trimmed; going over the rest again for each would
    // take some 20 billion steps.
    EXPECT_EQ(LinkDetector::firstLink(brackets), u"http://a.example/");
    const QString markers = QString(QStringLiteral("a:// ")).repeated(50000);
    EXPECT_TRUE(LinkDetector::firstLink(markers).isNull());
    const QString ats = QString(QStringLiteral("x@")).repeated(100000);
    EXPECT_TRUE(LinkDetector::firstLink(ats).isNull());
}

} // namespace
