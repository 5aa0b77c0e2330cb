#include "Predicate.h"

#include <QList>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(Predicate, MatchesIsAWholeValueRegexIgnoringCase)
{
    const Predicate predicate(u"kind MATCHES[c] %@"_s, u"Jazz.*"_s);
    ASSERT_TRUE(predicate.isValid());
    EXPECT_TRUE(predicate.evaluate(QVariantMap{{u"kind"_s, u"jazz funk"_s}}));
    EXPECT_FALSE(predicate.evaluate(QVariantMap{{u"kind"_s, u"Acid Jazz"_s}}));
    EXPECT_TRUE(predicate.evaluate(u"kind"_s, u"JAZZ"_s));
    EXPECT_FALSE(predicate.evaluate(u"kind"_s, u"Acid Jazz"_s));
    // The value must be under the term's key.
    EXPECT_FALSE(predicate.evaluate(u"name"_s, u"Jazz"_s));
}

// A tag taken as a pattern still passes its own text: parentheses and dots may mean other
// things as a pattern, but the tag equal to the argument (case ignored) always matches.
TEST(Predicate, MatchesTakesTheArgumentsOwnTextToo)
{
    struct Case
    {
        QString argument, value;
        bool matches;
    };
    const QList<Case> cases{
        {u"80s (UK)"_s, u"80s (UK)"_s, true}, {u"80s (UK)"_s, u"80S (uk)"_s, true},
        {u"80s (UK)"_s, u"80s UK"_s, true},   {u"80s (UK)"_s, u"80s (UK) Hits"_s, false},
        {u"Jazz.*"_s, u"Jazz.*"_s, true},     {u"Jazz.*"_s, u"jazz funk"_s, true},
        {u"Jazz.*"_s, u"Acid Jazz"_s, false}, {u"Straße"_s, u"STRASSE"_s, true},
        {u"C++"_s, u"c++"_s, true},           {u"C++"_s, u"CC"_s, true},
    };
    for (const Case &c : cases) {
        const Predicate predicate(u"kind MATCHES[c] %@"_s, c.argument);
        EXPECT_EQ(predicate.evaluate(u"kind"_s, c.value), c.matches)
            << c.argument.toStdString() << " on " << c.value.toStdString();
    }
}

TEST(Predicate, MatchesWithAnInvalidRegexComparesLiterally)
{
    const Predicate predicate(u"kind MATCHES[c] %@"_s, u"80s (UK"_s);
    ASSERT_TRUE(predicate.isValid());
    EXPECT_TRUE(predicate.evaluate(u"kind"_s, u"80S (uk"_s));
    EXPECT_FALSE(predicate.evaluate(u"kind"_s, u"80s (UK)"_s));
}

TEST(Predicate, ContainsTermsJoinedByOr)
{
    const Predicate predicate(u"head CONTAINS[c] %@ OR body CONTAINS[c] %@"_s, u"STRASSE"_s);
    ASSERT_TRUE(predicate.isValid());
    struct Case
    {
        const char *name;
        QVariantMap record;
        bool matches;
    };
    const QList<Case> cases = {
        {"head", {{u"head"_s, u"Radio Straße"_s}, {u"body"_s, u"news"_s}}, true},
        {"body", {{u"head"_s, u"Radio"_s}, {u"body"_s, u"an der strasse"_s}}, true},
        {"both", {{u"head"_s, u"Strasse"_s}, {u"body"_s, u"Straße"_s}}, true},
        {"neither", {{u"head"_s, u"Radio"_s}, {u"body"_s, u"news"_s}}, false},
        {"other key", {{u"title"_s, u"Straße"_s}}, false},
        {"missing keys", {}, false},
        {"only one key", {{u"body"_s, u"Straße"_s}}, true},
        {"non-string", {{u"head"_s, QStringList{u"Straße"_s}}, {u"body"_s, 42}}, false},
        {"null", {{u"head"_s, QVariant()}}, false},
        {"literal", {{u"head"_s, u"STRASSE"_s}}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(predicate.evaluate(c.record), c.matches) << c.name;
}

TEST(Predicate, ArgumentIsNeverAPatternForContains)
{
    const Predicate predicate(u"head CONTAINS[c] %@"_s, u".*"_s);
    EXPECT_TRUE(predicate.evaluate(u"head"_s, u"a.*b"_s));
    EXPECT_FALSE(predicate.evaluate(u"head"_s, u"ab"_s));
}

TEST(Predicate, NonStringValuesNeverMatch)
{
    const Predicate predicate(u"kind MATCHES[c] %@"_s, u"80"_s);
    EXPECT_TRUE(predicate.evaluate(QVariantMap{{u"kind"_s, u"80"_s}}));
    EXPECT_FALSE(predicate.evaluate(QVariantMap{{u"kind"_s, 80}}));
    EXPECT_FALSE(predicate.evaluate(QVariantMap{{u"kind"_s, QByteArray("80")}}));
}

TEST(Predicate, FormatsOutsideTheGrammarAreInvalid)
{
    const QStringList formats = {
        QString(),
        u"kind"_s,
        u"kind MATCHES %@"_s,
        u"kind matches[c] %@"_s,
        u"kind LIKE[c] %@"_s,
        u"kind BEGINSWITH[c] %@"_s,
        u"kind == %@"_s,
        u"kind MATCHES[c] 'Jazz'"_s,
        u"kind MATCHES[c] %@ OR"_s,
        u"kind MATCHES[c] %@ AND name CONTAINS[c] %@"_s,
        u"kind MATCHES[c] %@ or name CONTAINS[c] %@"_s,
        u"NOT kind MATCHES[c] %@"_s,
        u"(kind MATCHES[c] %@)"_s,
        u"1kind MATCHES[c] %@"_s,
        u"kind MATCHES[c] %@ name"_s,
    };
    for (const QString &format : formats) {
        const Predicate predicate(format, u"Jazz"_s);
        EXPECT_FALSE(predicate.isValid()) << format.toStdString();
        EXPECT_FALSE(predicate.evaluate(QVariantMap{{u"kind"_s, u"Jazz"_s}}))
            << format.toStdString();
        EXPECT_FALSE(predicate.evaluate(u"kind"_s, u"Jazz"_s)) << format.toStdString();
    }
    EXPECT_FALSE(Predicate().isValid());
    EXPECT_FALSE(Predicate().evaluate(QVariantMap{{u"kind"_s, u"Jazz"_s}}));
}

TEST(Predicate, KeysMayHoldDigitsAndUnderscoresAndSpacesMayRepeat)
{
    const Predicate predicate(u"  _head  CONTAINS[c]\t%@   OR body_2 CONTAINS[c] %@ "_s, u"x"_s);
    ASSERT_TRUE(predicate.isValid());
    EXPECT_TRUE(predicate.evaluate(u"_head"_s, u"X"_s));
    EXPECT_TRUE(predicate.evaluate(u"body_2"_s, u"X"_s));
}

// Answers remembered per value give what a fresh predicate, which has seen nothing, gives;
// and each term remembers its own answers.
TEST(Predicate, RememberedAnswersAgreeWithFreshOnes)
{
    const QString format = u"kind MATCHES[c] %@ OR name CONTAINS[c] %@"_s;
    const QString argument = u"rock.*"_s;
    const QStringList values = {u"Rock"_s,      u"rock.*"_s, u"Hard Rock"_s, u"ROCK N ROLL"_s,
                                u"Jazz"_s,      QString(),   u"rock.* fm"_s, u"Rock"_s,
                                u"Hard Rock"_s, u"jazz"_s,   u"Jazz"_s,      u"rock.*"_s};
    const QStringList keys = {u"kind"_s, u"name"_s};

    const Predicate cached(format, argument);
    const Predicate copy = cached; // shares what it remembers
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString &key : keys) {
            for (const QString &value : values) {
                const QVariantMap record{{key, value}};
                const bool fresh = Predicate(format, argument).evaluate(record);
                EXPECT_EQ(cached.evaluate(record), fresh)
                    << key.toStdString() << "=" << value.toStdString();
                EXPECT_EQ(copy.evaluate(key, value), fresh)
                    << key.toStdString() << "=" << value.toStdString();
            }
        }
    }
    // The same value answers differently under each term, whichever was asked first.
    const Predicate fresh(format, argument);
    EXPECT_TRUE(fresh.evaluate(u"kind"_s, u"Rock"_s));
    EXPECT_FALSE(fresh.evaluate(u"name"_s, u"Rock"_s));
    EXPECT_TRUE(fresh.evaluate(u"name"_s, u"Hard rock.*"_s));
    EXPECT_FALSE(fresh.evaluate(u"kind"_s, u"Hard rock.*"_s));
}

// Records read from the store share their tag texts, and a filter answers those by the
// text's address. Those answers must be the pattern's own: for empty and null texts, for
// more distinct texts than are kept by address, and whatever the order they come in.
TEST(Predicate, AnswersForSharedTextsAreThePatternsOwn)
{
    QStringList texts = {QString(), u""_s};
    for (int i = 0; i < 1500; ++i)
        texts.append((i % 3 ? u"Rock "_s : u"Jazz "_s) + QString::number(i));
    struct Case
    {
        QString argument;
        std::function<bool(const QString &)> expected;
    };
    const QList<Case> cases = {
        {u"rock.*"_s,
         [](const QString &t) { return t.startsWith(u"rock"_s, Qt::CaseInsensitive); }},
        // Matches the empty text only.
        {u"x*"_s, [](const QString &t) { return t.isEmpty(); }},
    };
    for (const Case &c : cases) {
        const Predicate predicate(u"kind MATCHES[c] %@"_s, c.argument);
        for (int pass = 0; pass < 3; ++pass) {
            for (qsizetype i = 0; i < texts.size(); ++i) {
                // Each pass in another order, so texts meet others already remembered.
                const QString &text = texts.at(pass == 1 ? texts.size() - 1 - i : i);
                const QString shared = text; // the same data, as records from the store hold it
                EXPECT_EQ(predicate.evaluate(QVariantMap{{u"kind"_s, shared}}), c.expected(text))
                    << c.argument.toStdString() << " on \"" << text.toStdString() << "\"";
            }
        }
    }
}

} // namespace
