/*
 * Checks RegularExpression in its two uses: matches(), which must cover the whole text, and
 * firstMatch(), which looks for the first occurrence anywhere in it. Tables of pattern, text and
 * expected answer cover anchoring, letter case, diacritics and patterns that do not compile, which
 * matches() treats as literal text. The other tests cover reuse of one object for many texts,
 * moving it, and the difference between an empty match and none.
 */
#include "RegularExpression.h"

#include <QList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct MatchCase
{
    // Plain pointers to literals. They are read up to the terminating zero, so a pattern or text
    // cannot contain one.
    const char16_t *pattern;
    const char16_t *text;
    bool matches;
};

// GoogleTest finds this operator through the namespace of MatchCase and uses it to name the
// parameter in failures; without it the output would be the raw bytes of the struct.
std::ostream &operator<<(std::ostream &out, const MatchCase &c)
{
    return out << '"' << QString::fromUtf16(c.pattern).toStdString() << "\" on \""
               << QString::fromUtf16(c.text).toStdString() << '"';
}

// Has no state of its own; it only gives the groups of cases below a common test to run.
class CaseInsensitiveMatch : public testing::TestWithParam<MatchCase>
{
};

TEST_P(CaseInsensitiveMatch, MatchesWholeTextIgnoringCase)
{
    // A reference is enough, since GoogleTest keeps the parameter alive while the test runs.
    const MatchCase &c = GetParam();
    const RegularExpression regex(QString::fromUtf16(c.pattern), Qt::CaseInsensitive);
    EXPECT_EQ(regex.matches(QString::fromUtf16(c.text)), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Anchored, CaseInsensitiveMatch,
    testing::Values(MatchCase{u"Jazz.*", u"Jazz", true}, MatchCase{u"Jazz.*", u"Jazz Funk", true},
                    MatchCase{u"Jazz.*", u"jazzy", true}, MatchCase{u"Jazz.*", u"Acid Jazz", false},
                    MatchCase{u"Rock", u"rock", true}, MatchCase{u"Rock", u"ROCK", true},
                    MatchCase{u"Rock", u"Rock n Roll", false},
                    MatchCase{u"Rock", u"Hard Rock", false},
                    // Parentheses group: the pattern stands for the text without them.
                    MatchCase{u"80s (UK)", u"80s UK", true},
                    MatchCase{u"80s (UK)", u"80s (UK)", false}, MatchCase{u"", u"", true},
                    MatchCase{u"", u"x", false}));

// Ignoring case does not mean ignoring accents: É and é are the same letter here, e and é are not.
INSTANTIATE_TEST_SUITE_P(Diacritics, CaseInsensitiveMatch,
                         testing::Values(MatchCase{u"Cafe", u"Café", false},
                                         MatchCase{u"Café", u"Cafe", false},
                                         MatchCase{u"Café", u"CAFÉ", true}));

// A pattern ICU rejects is the literal name of what to find.
INSTANTIATE_TEST_SUITE_P(
    InvalidPattern, CaseInsensitiveMatch,
    testing::Values(MatchCase{u"80s (UK", u"80s (UK", true},
                    MatchCase{u"80s (UK", u"80S (uk", true},
                    MatchCase{u"80s (UK", u"80s UK", false},
                    MatchCase{u"80s (UK", u"80s (UK)", false}, MatchCase{u"[", u"[", true},
                    MatchCase{u"[", u"", false}, MatchCase{u"*", u"*", true},
                    MatchCase{u"*", u"anything", false},
                    // Compared by full case folding, not code unit by code unit.
                    MatchCase{u"Straße (", u"STRASSE (", true},
                    MatchCase{u"İstanbul (", u"i\u0307stanbul (", true},
                    MatchCase{u"İstanbul (", u"istanbul (", false}));

TEST(RegularExpression, ReportsWhetherThePatternIsValid)
{
    EXPECT_TRUE(RegularExpression(u"Jazz.*"_s, Qt::CaseInsensitive).isValid());
    // A null pattern counts as the empty pattern, which is valid and matches only empty text.
    EXPECT_TRUE(RegularExpression(QString()).isValid());
    for (const QString &invalid : {u"80s (UK"_s, u"["_s, u"*"_s})
        EXPECT_FALSE(RegularExpression(invalid, Qt::CaseInsensitive).isValid())
            << invalid.toStdString();
}

TEST(RegularExpression, KeepsMatchingTheSameWayAcrossManyTexts)
{
    // One compiled matcher serves every call: each text is judged on its own, whatever came
    // before, including texts that no longer exist.
    const RegularExpression regex(u"Jazz.*"_s, Qt::CaseInsensitive);
    // The formatted texts are temporaries that are gone after each statement, so a matcher still
    // pointing at the previous one would read freed memory. Matches and failures alternate to show
    // that neither outcome carries over.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(regex.matches(QString(u"jazz %1"_s).arg(i)));
        EXPECT_FALSE(regex.matches(QString(u"acid jazz %1"_s).arg(i)));
        EXPECT_TRUE(regex.matches(u"Jazz"_s));
    }
    // The search starts anywhere and returns the text as it was written, with its small j, not as
    // the pattern spells it.
    EXPECT_EQ(regex.firstMatch(u"Acid jazz Funk"_s).toStdString(), "jazz Funk");
    // The same text still fails as a whole, so a search before it does not loosen the next full
    // match.
    EXPECT_FALSE(regex.matches(u"Acid jazz Funk"_s));
}

TEST(RegularExpression, StaysUsableAfterAMove)
{
    RegularExpression moved(u"Rock"_s, Qt::CaseInsensitive);
    // The new object has to take over the pattern together with its case option. Both objects are
    // destroyed at the end of the test, so the compiled pattern must have a single owner by then.
    RegularExpression regex(std::move(moved));
    EXPECT_TRUE(regex.matches(u"ROCK"_s));
    EXPECT_FALSE(regex.matches(u"Rock n Roll"_s));
}

struct FirstMatchCase
{
    const char *name;
    QString text;
    // The distinction matters because an empty string is a valid result for a pattern that can
    // match nothing.
    QString expected; // null for no match
};

TEST(RegularExpression, FirstMatchStopsAtTheEndOfItsLine)
{
    const QList<FirstMatchCase> cases = {
        {"crlf", u"[playlist]\r\nFile1=http://a.example/s\r\nTitle1=A\r\n"_s,
         u"http://a.example/s"_s},
        {"lf", u"[playlist]\nFile1=http://a.example/s\nTitle1=A\n"_s, u"http://a.example/s"_s},
        {"nel", u"File1=http://a.example/s\u0085Title1=A"_s, u"http://a.example/s"_s},
        {"line separator", u"File1=http://a.example/s\u2028Title1=A"_s, u"http://a.example/s"_s},
        {"vertical tab and form feed", u"File1=http://a\u000bb\u000cc"_s, u"http://a"_s},
        {"title before the file", u"Title=http radio\r\nFile1=http://x"_s, u"http radio"_s},
        {"at the very end", u"File1=http://a.example/s"_s, u"http://a.example/s"_s},
        {"letter case counts", u"File1=HTTP://a\nFile2=http://b"_s, u"http://b"_s},
        {"no http", u"[playlist]\r\nFile1=ftp://a.example/s\r\n"_s, QString()},
        {"empty text", QString(), QString()},
    };
    const RegularExpression regex(u"http.*"_s);
    for (const FirstMatchCase &c : cases) {
        const QString found = regex.firstMatch(c.text);
        EXPECT_EQ(found.toStdString(), c.expected.toStdString()) << c.name;
        // The comparison above cannot tell null from empty, since both convert to an empty
        // std::string.
        EXPECT_EQ(found.isNull(), c.expected.isNull()) << c.name;
    }
}

TEST(RegularExpression, FirstMatchOfAnEmptyMatchIsEmptyNotNull)
{
    // The pattern allows zero x, so it already matches at the start of "abc" with no characters.
    const QString found = RegularExpression(u"x*"_s).firstMatch(u"abc"_s);
    EXPECT_TRUE(found.isEmpty());
    EXPECT_FALSE(found.isNull());
}

TEST(RegularExpression, InvalidPatternFindsNothing)
{
    // The literal fallback belongs to matches(); a search with a pattern that does not compile
    // returns a null string.
    EXPECT_TRUE(RegularExpression(u"http (.*"_s).firstMatch(u"http (x"_s).isNull());
}

TEST(RegularExpression, CaseSensitiveMatchAndFallback)
{
    EXPECT_TRUE(RegularExpression(u"Rock"_s).matches(u"Rock"_s));
    EXPECT_FALSE(RegularExpression(u"Rock"_s).matches(u"rock"_s));
    // The fallback follows the case option too: without it the literal comparison is exact, so the
    // text in other letter case below is rejected.
    EXPECT_TRUE(RegularExpression(u"80s (UK"_s).matches(u"80s (UK"_s));
    EXPECT_FALSE(RegularExpression(u"80s (UK"_s).matches(u"80S (uk"_s));
}

} // namespace
