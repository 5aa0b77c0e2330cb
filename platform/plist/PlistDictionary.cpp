#include "PlistDictionary.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// Code that asks a property-list value for its dictionary with QVariant::toMap() gets one
// whichever form the value holds.
const bool ConverterRegistered =
    QMetaType::registerConverter<PlistDictionary, QVariantMap>(&PlistDictionary::toMap);

// Record keys are short words, often all of one length: the first characters tell most of them
// apart, and the rest are compared without a call into Qt for every key of every lookup.
bool sameKey(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    return x == y || a.isEmpty() ||
           (x[0] == y[0] && std::memcmp(x, y, size_t(a.size()) * sizeof(QChar)) == 0);
}

} // namespace

PlistDictionary::PlistDictionary(const QVariantMap &map)
{
    if (map.isEmpty())
        return;
    m_d = new Data;
    m_d->keys = new Keys;
    QStringList &keys = m_d->keys->list;
    keys.reserve(map.size());
    m_d->values.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        keys.append(it.key());
        m_d->values.append(it.value());
    }
}

qsizetype PlistDictionary::indexOf(const QString &key) const
{
    if (!m_d)
        return -1;
    const QStringList &keys = m_d->keys->list;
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
    if (!m_d) {
        m_d = new Data;
        m_d->keys = new Keys;
    }
    // The key list is shared with the dictionaries made beside this one: a copy of its own.
    m_d->keys.detach();
    QStringList &keys = m_d->keys->list;
    const auto at = std::lower_bound(keys.cbegin(), keys.cend(), key) - keys.cbegin();
    keys.insert(at, key);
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

QVariant PlistDictionary::toVariant(PlistDictionary &&dictionary)
{
    QVariant value(QMetaType::fromType<PlistDictionary>());
    std::swap(*static_cast<PlistDictionary *>(value.data()), dictionary);
    return value;
}

PlistDictionary PlistDictionary::Builder::build(std::span<Entry> entries, Layout *layout)
{
    PlistDictionary dictionary;
    if (layout) {
        layout->keys.reset();
        layout->from.clear();
        layout->entries = qsizetype(entries.size());
    }
    if (entries.empty())
        return dictionary;
    // The positions of the entries in key order: sorting them rather than the entries tells
    // the layout where each value came from.
    const qsizetype count = qsizetype(entries.size());
    QVarLengthArray<qsizetype, 8> order(count);
    std::iota(order.begin(), order.end(), 0);
    const auto byKey = [entries](qsizetype a, qsizetype b) {
        return entries[size_t(a)].first < entries[size_t(b)].first;
    };
    const bool sorted = std::is_sorted(order.begin(), order.end(), byKey);
    if (!sorted)
        std::stable_sort(order.begin(), order.end(), byKey);

    dictionary.m_d = new Data;
    Data &data = *dictionary.m_d;
    data.values.reserve(count);
    QStringList keys;
    keys.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        Entry &entry = entries[size_t(order[i])];
        if (i + 1 < count && entries[size_t(order[i + 1])].first == entry.first)
            continue; // the later one's value wins
        // The key as the first entry of that key holds it, as a map keeps the key it has
        // when a later entry replaces its value: a text that is both a key and a value is
        // then shared alike in both forms, and written alike.
        qsizetype first = i;
        while (first > 0 && entries[size_t(order[first - 1])].first == entry.first)
            --first;
        keys.append(std::move(entries[size_t(order[first])].first));
        data.values.append(std::move(entry.second));
        if (layout)
            layout->from.append(order[i]);
    }
    const bool sameAsLast =
        m_lastKeys && keys.size() == m_lastKeys->list.size() &&
        std::equal(keys.cbegin(), keys.cend(), m_lastKeys->list.cbegin(), sameKey);
    if (sameAsLast) {
        data.keys = m_lastKeys;
    } else {
        data.keys = new Keys;
        data.keys->list = std::move(keys);
        m_lastKeys = data.keys;
    }
    if (layout) {
        layout->keys = data.keys;
        layout->inKeyOrder = sorted && layout->from.size() == count;
    }
    return dictionary;
}

PlistDictionary::Builder::Values::Values(const Layout &layout) : m_layout(layout)
{
    if (!layout.keys || layout.keys->list.isEmpty())
        return;
    m_dictionary.m_d = new Data;
    m_dictionary.m_d->keys = layout.keys;
    m_dictionary.m_d->values.reserve(layout.from.size());
}

std::span<QVariant> PlistDictionary::Builder::Values::appended()
{
    if (m_layout.inKeyOrder && m_dictionary.m_d)
        return {m_dictionary.m_d->values.data(), size_t(m_dictionary.m_d->values.size())};
    return {m_unsorted.data(), size_t(m_unsorted.size())};
}

QVariant PlistDictionary::Builder::Values::take()
{
    Q_ASSERT(appended().size() == size_t(m_layout.entries));
    if (m_dictionary.m_d && !m_layout.inKeyOrder) {
        for (const qsizetype from : m_layout.from)
            m_dictionary.m_d->values.append(std::move(m_unsorted[from]));
    }
    return toVariant(std::move(m_dictionary));
}
