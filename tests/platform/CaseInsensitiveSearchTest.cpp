/*
 * Checks a caseless text search against a table of texts and needles, with each row asked through
 * two entry points: the static contains and a searcher built from the needle. The rows pin folding
 * that changes length, as where the six letters of Straße match the seven of STRASSE, and treat
 * accents and wildcard characters as plain text. An empty needle has a test of its own, as it must
 * match nothing.
 */
#include "CaseInsensitiveSearch.h"

#include <QList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct SearchCase
{
    QString text;
    QString needle;
    bool found;
};

TEST(CaseInsensitiveSearch, FindsTheNeedleByFullCaseFolding)
{
    const QList<SearchCase> cases = {
        {u"Classic Rock"_s, u"ROCK"_s, true},
        {u"Classic Rock"_s, u"jazz"_s, false},
        {u"Classic Rock"_s, u"Classic Rock and Roll"_s, false},
        // ß folds to ss, on either side.
        {u"Straße"_s, u"STRASSE"_s, true},
        {u"STRASSE"_s, u"straße"_s, true},
        {u"Radio Großstadt"_s, u"GROSS"_s, true},
        {u"Stra\u1E9Ee"_s, u"strasse"_s, true}, // capital sharp s
        // Diacritics count.
        {u"Café del Mar"_s, u"cafe"_s, false},
        {u"Café del Mar"_s, u"CAFÉ"_s, true},
        // Nothing is a pattern.
        {u"Jazz.* Lounge"_s, u".*"_s, true},
        {u"Jazz Lounge"_s, u".*"_s, false},
        {u"Jazz Lounge"_s, u"J?zz"_s, false},
        {u"(UK"_s, u"(uk"_s, true},
        // İ folds to i with a combining dot, not to i, and dotless ı stays itself.
        {u"İstanbul FM"_s, u"İSTANBUL"_s, true},
        {u"İstanbul FM"_s, u"i\u0307stanbul"_s, true},
        {u"ISTANBUL FM"_s, u"İstanbul"_s, false},
        {u"Isparta"_s, u"ısparta"_s, false},
        {u"ısparta"_s, u"ISPARTA"_s, false},
        // Beyond the BMP.
        {u"Radio \U00010400"_s, u"\U00010428"_s, true},
        {QString(), u"a"_s, false},
        {u"x"_s.repeated(1000) + u"Straße"_s, u"STRASSE"_s, true},
    };
    for (const SearchCase &c : cases) {
        EXPECT_EQ(CaseInsensitiveSearch::contains(c.text, c.needle), c.found)
            << c.needle.toStdString() << " in " << c.text.toStdString();
        // The object form takes the needle first and the text later; it must agree with the static
        // call on every row.
        EXPECT_EQ(CaseInsensitiveSearch(c.needle).isFoundIn(c.text), c.found)
            << c.needle.toStdString() << " in " << c.text.toStdString();
    }
}

TEST(CaseInsensitiveSearch, EmptyNeedleIsFoundNowhere)
{
    // Qt tells a null QString from an empty one, so both are tried, also against a null text,
    // where needle and text would be equal.
    for (const QString &needle : {QString(), u""_s}) {
        EXPECT_FALSE(CaseInsensitiveSearch::contains(u"Classic Rock"_s, needle));
        EXPECT_FALSE(CaseInsensitiveSearch::contains(QString(), needle));
    }
}

} // namespace
