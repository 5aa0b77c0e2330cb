#include "StandardCompare.h"

#include <QByteArray>
#include <QLocale>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <vector>

namespace {

const char16_t *utf16(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.constData());
}

// "de_DE.UTF-8@euro" -> "de_DE"; the C locale -> "" (ICU's root).
QString icuLocaleName(const QString &name)
{
    QString base = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (base == QLatin1String("C") || base == QLatin1String("POSIX"))
        return QString();
    return base;
}

std::shared_ptr<const icu::Collator> makeCollator(const QString &localeName)
{
    const icu::Locale locale(localeName.isEmpty() ? "" : localeName.toLatin1().constData());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    // Secondary strength: accents count, letter case and width do not. The tie-break in
    // compare() orders what is left.
    collator->setAttribute(UCOL_STRENGTH, UCOL_SECONDARY, status);
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    return std::shared_ptr<const icu::Collator>(std::move(collator));
}

// ICU makes runs of up to 254 digits one number; longer ones are left to it.
constexpr qsizetype LongestNumber = 254;

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The root collation's order of two plain names, before the tie-break: a space before a digit
// before a letter, letters without their case, and a run of digits by its value, leading
// zeros left out. Those are the collator's primary weights for these characters; the
// secondary ones are all alike, and the root collation counts spaces.
int plainOrder(QStringView a, QStringView b)
{
    const auto rank = [](char16_t c) {
        return c == u' ' ? 0 : isDigit(c) ? 1 : 2 + ((c | 0x20) - u'a');
    };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[j].unicode();
        if (isDigit(x) && isDigit(y)) {
            qsizetype endA = i;
            while (endA < a.size() && isDigit(a[endA].unicode()))
                ++endA;
            qsizetype endB = j;
            while (endB < b.size() && isDigit(b[endB].unicode()))
                ++endB;
            while (i + 1 < endA && a[i] == u'0')
                ++i;
            while (j + 1 < endB && b[j] == u'0')
                ++j;
            if (endA - i != endB - j)
                return endA - i < endB - j ? -1 : 1;
            const int digits = a.sliced(i, endA - i).compare(b.sliced(j, endB - j));
            if (digits != 0)
                return digits;
            i = endA;
            j = endB;
            continue;
        }
        if (rank(x) != rank(y))
            return rank(x) < rank(y) ? -1 : 1;
        ++i;
        ++j;
    }
    return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

} // namespace

StandardCompare::StandardCompare(const QString &localeName)
    : m_localeName(icuLocaleName(localeName.isEmpty() ? systemLocaleName() : localeName)),
      // English has no collation of its own; other languages may order even plain letters
      // their way ("aa" in Danish, "ch" in Czech, "y" in Lithuanian).
      m_rootForPlain(m_localeName.isEmpty() || m_localeName == QLatin1String("en") ||
                     m_localeName.startsWith(QLatin1String("en_")))
{}

const icu::Collator &StandardCompare::collator() const
{
    std::call_once(m_collation->loaded,
                   [this] { m_collation->collator = makeCollator(m_localeName); });
    return *m_collation->collator;
}

bool StandardCompare::plain(const QString &text) const
{
    if (!m_rootForPlain)
        return false;
    qsizetype digits = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (isDigit(u)) {
            if (++digits > LongestNumber)
                return false;
            continue;
        }
        digits = 0;
        if (u != u' ' && !((u | 0x20) >= u'a' && (u | 0x20) <= u'z'))
            return false;
    }
    return true;
}

QString StandardCompare::systemLocaleName()
{
    for (const char *variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QLocale::system().name();
}

int StandardCompare::compare(const QString &a, const QString &b) const
{
    if (plain(a) && plain(b)) {
        const int order = plainOrder(a, b);
        return order != 0 ? order : QString::compare(a, b);
    }
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order =
        collator().compare(utf16(a), int32_t(a.size()), utf16(b), int32_t(b.size()), status);
    if (U_SUCCESS(status) && order != UCOL_EQUAL)
        return order;
    return QString::compare(a, b);
}

void StandardCompare::sort(QStringList &list) const
{
    if (std::all_of(list.cbegin(), list.cend(), [this](const QString &t) { return plain(t); })) {
        std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
            const int order = plainOrder(a, b);
            return order != 0 ? order < 0 : a < b;
        });
        return;
    }
    // One sort key per name, then byte comparisons: far cheaper than collating each pair
    // again at every step of the sort.
    struct Entry
    {
        QByteArray key;
        QString text;
    };
    std::vector<Entry> entries;
    entries.reserve(list.size());
    for (const QString &text : std::as_const(list)) {
        QByteArray key(64, Qt::Uninitialized);
        for (;;) {
            const int32_t length =
                collator().getSortKey(utf16(text), int32_t(text.size()),
                                      reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
            if (length <= key.size()) {
                key.truncate(length);
                break;
            }
            key.resize(length);
        }
        entries.push_back({key, text});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const int order = a.key.compare(b.key);
        return order != 0 ? order < 0 : a.text < b.text;
    });
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i] = std::move(entries[size_t(i)].text);
}
