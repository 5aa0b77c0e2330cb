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

} // namespace

StandardCompare::StandardCompare(const QString &localeName)
    : m_localeName(icuLocaleName(localeName.isEmpty() ? systemLocaleName() : localeName)),
      m_collator(makeCollator(m_localeName))
{}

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
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order =
        m_collator->compare(utf16(a), int32_t(a.size()), utf16(b), int32_t(b.size()), status);
    if (U_SUCCESS(status) && order != UCOL_EQUAL)
        return order;
    return QString::compare(a, b);
}

void StandardCompare::sort(QStringList &list) const
{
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
            const int32_t length = m_collator->getSortKey(utf16(text), int32_t(text.size()),
                                                          reinterpret_cast<uint8_t *>(key.data()),
                                                          int32_t(key.size()));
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
