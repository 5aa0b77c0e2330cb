#include "PlistDictionary.h"

#include <algorithm>

namespace {

// Code that asks a property-list value for its dictionary with QVariant::toMap() gets one
// whichever form the value holds.
const bool ConverterRegistered =
    QMetaType::registerConverter<PlistDictionary, QVariantMap>(&PlistDictionary::toMap);

bool sameKey(const QString &a, const QString &b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

} // namespace

PlistDictionary::PlistDictionary(const QVariantMap &map)
{
    if (map.isEmpty())
        return;
    m_d = new Data;
    m_d->keys.reserve(map.size());
    m_d->values.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        m_d->keys.append(it.key());
        m_d->values.append(it.value());
    }
}

qsizetype PlistDictionary::indexOf(const QString &key) const
{
    if (!m_d)
        return -1;
    const QStringList &keys = m_d->keys;
    // Records have a handful of keys: a straight scan beats a search there.
    if (keys.size() <= 8) {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (sameKey(keys.at(i), key))
                return i;
        }
        return -1;
    }
    const auto it = std::lower_bound(keys.cbegin(), keys.cend(), key);
    return it != keys.cend() && *it == key ? qsizetype(it - keys.cbegin()) : -1;
}

const QVariant *PlistDictionary::find(const QString &key) const
{
    const qsizetype i = indexOf(key);
    return i < 0 ? nullptr : &m_d->values.at(i);
}

QVariant PlistDictionary::value(const QString &key) const
{
    const QVariant *found = find(key);
    return found ? *found : QVariant();
}

void PlistDictionary::insert(const QString &key, const QVariant &value)
{
    const qsizetype i = indexOf(key);
    if (i >= 0) {
        m_d->values[i] = value;
        return;
    }
    if (!m_d)
        m_d = new Data;
    const auto at =
        std::lower_bound(m_d->keys.cbegin(), m_d->keys.cend(), key) - m_d->keys.cbegin();
    m_d->keys.insert(at, key);
    m_d->values.insert(at, value);
}

QVariantMap PlistDictionary::toMap() const
{
    QVariantMap map;
    for (qsizetype i = 0; i < size(); ++i)
        map.insert(map.cend(), keyAt(i), valueAt(i));
    return map;
}

bool operator==(const PlistDictionary &a, const PlistDictionary &b)
{
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.keyAt(i) != b.keyAt(i) || a.valueAt(i) != b.valueAt(i))
            return false;
    }
    return true;
}

PlistDictionary PlistDictionary::of(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<PlistDictionary>())
        return *static_cast<const PlistDictionary *>(value.constData());
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return PlistDictionary(*static_cast<const QVariantMap *>(value.constData()));
    return {};
}

PlistDictionary PlistDictionary::Builder::build(std::span<Entry> entries)
{
    PlistDictionary dictionary;
    if (entries.empty())
        return dictionary;
    const auto byKey = [](const Entry &a, const Entry &b) { return a.first < b.first; };
    if (!std::is_sorted(entries.begin(), entries.end(), byKey))
        std::stable_sort(entries.begin(), entries.end(), byKey);

    dictionary.m_d = new Data;
    Data &data = *dictionary.m_d;
    data.values.reserve(qsizetype(entries.size()));
    QStringList keys;
    keys.reserve(qsizetype(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i + 1 < entries.size() && entries[i + 1].first == entries[i].first)
            continue; // the later one wins
        keys.append(std::move(entries[i].first));
        data.values.append(std::move(entries[i].second));
    }
    const bool sameAsLast = keys.size() == m_lastKeys.size() &&
                            std::equal(keys.cbegin(), keys.cend(), m_lastKeys.cbegin(), sameKey);
    if (sameAsLast) {
        data.keys = m_lastKeys;
    } else {
        data.keys = std::move(keys);
        m_lastKeys = data.keys;
    }
    return dictionary;
}
