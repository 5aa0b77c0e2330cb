/*
 * Checks that StandardCompare puts strings in the order a given locale expects, and that compare()
 * on a pair and sort() on a list agree. Some orders are written out by hand per locale and tried
 * against shuffles. Random plain names are instead checked against a second comparer, built for
 * German, that serves as the reference. The remaining tests cover the locale name, equal and null
 * strings, use as a functor and the default taken from the environment.
 */
#include "StandardCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// Lists are compared as one string, so a failure prints both orders whole and readable.
std::string joined(const QStringList &list)
{
    return list.join(u" | ").toStdString();
}

struct Ordering
{
    const char *locale;
    QStringList sorted;
};

// GoogleTest finds this by the argument's namespace and prints a failing parameter with it rather
// than as raw bytes.
std::ostream &operator<<(std::ostream &out, const Ordering &o)
{
    return out << o.locale << ": " << joined(o.sorted);
}

class StandardOrder : public testing::TestWithParam<Ordering>
{
};

// Each list is in its expected order; sorting any shuffle of it must give it back, and
// compare() must agree with it pair by pair.
TEST_P(StandardOrder, SortsIntoTheExpectedOrder)
{
    const Ordering &o = GetParam();
    const StandardCompare compare(QString::fromLatin1(o.locale));

    // The fixed seed makes a failing shuffle come back on the next run.
    std::mt19937 random(7);
    for (int round = 0; round < 5; ++round) {
        QStringList list = o.sorted;
        std::shuffle(list.begin(), list.end(), random);
        compare.sort(list);
        EXPECT_EQ(joined(list), joined(o.sorted));
    }

    for (qsizetype i = 0; i < o.sorted.size(); ++i) {
        for (qsizetype j = 0; j < o.sorted.size(); ++j) {
            const int order = compare.compare(o.sorted[i], o.sorted[j]);
            // The position in the list gives the expected sign, so a list may hold no two strings
            // that compare equal: "Station 02" and "Station 2" have the same number and still need
            // a settled order.
            const int expected = i < j ? -1 : i > j ? 1 : 0;
            // Only the sign of compare() counts: an order of 5 becomes 1 - 0 = 1, and -3 becomes 0
            // - 1 = -1.
            EXPECT_EQ((order > 0) - (order < 0), expected)
                << o.sorted[i].toStdString() << " vs " << o.sorted[j].toStdString();
        }
    }
}

// Digits count by value, so 2 precedes 10. Case decides only between otherwise equal strings:
// "station 3" stays between "Station 2" and "Station 10", and "rock" comes before the longer "Rock
// 80s".
const QStringList numbersAndCase = {
    u"2"_s,          u"10"_s,        u"Rock"_s,      u"rock"_s,       u"Rock 80s"_s,   u"rocks"_s,
    u"Station 02"_s, u"Station 2"_s, u"station 3"_s, u"Station 10"_s, u"Station 100"_s};

INSTANTIATE_TEST_SUITE_P(
    Locales, StandardOrder,
    testing::Values(Ordering{"", numbersAndCase}, Ordering{"C", numbersAndCase},
                    Ordering{"POSIX", numbersAndCase}, Ordering{"C.UTF-8", numbersAndCase},
                    Ordering{"de_DE", numbersAndCase}, Ordering{"sv_SE", numbersAndCase},
                    // German puts umlauts with their base letter; Swedish puts ä after z.
                    Ordering{"de_DE", {u"Apfel"_s, u"Äpfel"_s, u"Apfelbaum"_s, u"Zebra"_s}},
                    Ordering{"de_DE.UTF-8", {u"Apfel"_s, u"Äpfel"_s, u"Apfelbaum"_s, u"Zebra"_s}},
                    Ordering{"sv_SE", {u"Apfel"_s, u"Apfelbaum"_s, u"Zebra"_s, u"Äpfel"_s}},
                    Ordering{"C", {u"Apfel"_s, u"Äpfel"_s, u"Apfelbaum"_s, u"Zebra"_s}},
                    // Accents count before case does.
                    Ordering{"", {u"CAFE"_s, u"Cafe"_s, u"cafe"_s, u"café"_s, u"Cafés"_s}}));

// Names of ASCII letters, digits and spaces are ordered without the collator in the root
// and English collations; the order must be the collator's. German's collation is the root
// one for these characters, and always goes through the collator.
TEST(StandardCompare, PlainNamesTakeTheCollatorsOrder)
{
    const StandardCompare collator(u"de_DE"_s);
    std::mt19937 random(11);
    // Space and 0 stand here twice and are drawn twice as often, which makes leading zeros and
    // runs of spaces more frequent.
    const QString alphabet = u"aAbByzZ  00123789"_s;
    const auto name = [&] {
        QString text;
        // Both distributions include their upper bound: a name has 0 to 7 characters, so empty
        // ones occur, and the last index is size() - 1.
        for (int n = std::uniform_int_distribution<int>(0, 7)(random); n > 0; --n)
            text +=
                alphabet[std::uniform_int_distribution<qsizetype>(0, alphabet.size() - 1)(random)];
        return text;
    };
    for (const char *locale : {"", "C.UTF-8", "en_US.UTF-8"}) {
        const StandardCompare plain(QString::fromLatin1(locale));
        for (int pair = 0; pair < 20000; ++pair) {
            // Drawn in two statements, so that the seed fixes which name is a and which is b.
            const QString a = name();
            const QString b = name();
            const int order = plain.compare(a, b);
            const int expected = collator.compare(a, b);
            ASSERT_EQ((order > 0) - (order < 0), (expected > 0) - (expected < 0))
                << locale << ": \"" << a.toStdString() << "\" vs \"" << b.toStdString() << '"';
        }
        // About one name in eight is empty, so the sort also meets many equal strings.
        QStringList list;
        for (int i = 0; i < 300; ++i)
            list.append(name());
        QStringList expected = list;
        collator.sort(expected);
        plain.sort(list);
        EXPECT_EQ(joined(list), joined(expected)) << locale;
    }
}

TEST(StandardCompare, RootWhenNoCollationIsNamed)
{
    EXPECT_EQ(StandardCompare(u"C"_s).localeName().toStdString(), "");
    EXPECT_EQ(StandardCompare(u"POSIX"_s).localeName().toStdString(), "");
    // The codeset and the modifier are dropped; language and territory stay.
    EXPECT_EQ(StandardCompare(u"sv_SE.UTF-8@euro"_s).localeName().toStdString(), "sv_SE");
}

TEST(StandardCompare, EqualStringsCompareEqual)
{
    const StandardCompare compare(u"de_DE"_s);
    EXPECT_EQ(compare.compare(u"Station 2"_s, u"Station 2"_s), 0);
    EXPECT_EQ(compare.compare(QString(), QString()), 0);
    // A null string sorts before any text.
    EXPECT_LT(compare.compare(QString(), u"a"_s), 0);

    // Duplicates must survive the sort, and the capital B goes before both small ones.
    QStringList list = {u"b"_s, u"a"_s, u"b"_s, u"B"_s, u"a"_s};
    compare.sort(list);
    EXPECT_EQ(joined(list), "a | a | B | b | b");
}

TEST(StandardCompare, WorksAsAComparatorForStdSort)
{
    QStringList list = {u"Station 10"_s, u"station 9"_s, u"Station 1"_s};
    // std::sort copies its comparator and calls it as "less than", so the object must be copyable
    // and give a strict order.
    std::sort(list.begin(), list.end(), StandardCompare(u"C"_s));
    EXPECT_EQ(joined(list), "Station 1 | station 9 | Station 10");
}

TEST(StandardCompare, DefaultsToTheUserCollationLocale)
{
    // LC_ALL outranks the other locale variables, so setting it decides the result whatever the
    // environment holds. It must be set before the comparer is constructed.
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", "sv_SE.UTF-8");
    const StandardCompare compare;
    EXPECT_EQ(compare.localeName().toStdString(), "sv_SE");
    EXPECT_LT(compare.compare(u"Zebra"_s, u"Äpfel"_s), 0);
    // Null means the variable was unset, which differs from set but empty. The checks above are
    // EXPECTs, so this is reached even when they fail.
    if (saved.isNull())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", saved);
}

} // namespace
