#include "ValueCounts.h"

#include <algorithm>
#include <array>

namespace {

// The text a record holds under the finder's key; null when it holds none there.
const QString *textOf(PlistDictionary::KeyFinder &finder, const Record &record)
{
    const QVariant *value = finder.find(record.dictionary());
    return value && value->typeId() == QMetaType::QString
               ? static_cast<const QString *>(value->constData())
               : nullptr;
}

// Every record's text under the key, null texts too, in the records' order. A template, not
// a std::function: `found` is called for every record of a long list.
template <typename Found>
void eachString(const QList<RecordRef> &content, const QString &key, Found found)
{
    PlistDictionary::KeyFinder finder(key);
    const RecordRef *records = content.constData();
    const qsizetype size = content.size();
    for (qsizetype i = 0; i < size; ++i) {
        prefetchAhead(records, size, i, 1);
        if (const QString *text = textOf(finder, *records[i]))
            found(*text);
    }
}

} // namespace

// Makes a key's table from its texts, one at a time. Records read from a file share one text
// for each of their tags. A text is first looked for by where it lies, among the last ones
// met, which reads none of its characters, and is looked up in the table once for the run of
// records found so.
class ValueCounts::Tally
{
public:
    explicit Tally(Counted &counted) : m_counted(counted)
    {
        counted.counts.clear();
        counted.nullTexts = 0;
    }
    ~Tally()
    {
        for (Met &m : m_met)
            tally(m);
        m_counted.built = true;
    }
    Tally(const Tally &) = delete;
    Tally &operator=(const Tally &) = delete;

    void add(const QString &text)
    {
        if (text.isNull()) {
            ++m_counted.nullTexts;
            return;
        }
        Met &m = m_met[(quintptr(text.constData()) >> 4) % m_met.size()];
        if (m.count == 0 || m.text.constData() != text.constData() ||
            m.text.size() != text.size()) {
            tally(m);
            m.text = text;
        }
        ++m.count;
    }

private:
    struct Met
    {
        QString text;
        qsizetype count = 0;
    };
    void tally(Met &m)
    {
        if (m.count > 0)
            m_counted.counts[m.text] += m.count;
        m.count = 0;
    }

    Counted &m_counted;
    std::array<Met, 512> m_met;
};

void ValueCounts::addKey(const QString &key, Table table)
{
    if (!hasKey(key))
        m_keys.append(Counted{key, table, false, {}, 0, 0});
}

bool ValueCounts::hasKey(const QString &key) const
{
    return std::any_of(m_keys.cbegin(), m_keys.cend(),
                       [&](const Counted &counted) { return counted.key == key; });
}

ValueCounts::Counted *ValueCounts::find(const QString &key)
{
    for (Counted &counted : m_keys)
        if (counted.key == key)
            return &counted;
    return nullptr;
}

ValueCounts::Counted *ValueCounts::built(const QList<RecordRef> &content, const QString &key)
{
    Counted *counted = find(key);
    if (counted && !counted->built) {
        Tally tally(*counted);
        eachString(content, key, [&tally](const QString &text) { tally.add(text); });
    }
    return counted;
}

struct ValueCounts::Filling::Key
{
    PlistDictionary::KeyFinder finder;
    std::unique_ptr<Tally> tally;
};

ValueCounts::Filling::Filling(ValueCounts &counts)
{
    counts.forgetAll();
    for (Counted &counted : counts.m_keys)
        if (counted.table == Table::WhenFilled)
            m_keys.push_back(
                {PlistDictionary::KeyFinder(counted.key), std::make_unique<Tally>(counted)});
}

ValueCounts::Filling::~Filling() = default;

void ValueCounts::Filling::read(const Record &record)
{
    for (Key &key : m_keys) {
        if (const QString *text = textOf(key.finder, record))
            key.tally->add(*text);
    }
}

void ValueCounts::eachText(const QList<RecordRef> &content, const QString &key,
                           const std::function<void(const QString &)> &found)
{
    // What the table counts: a text that is not null.
    eachString(content, key, [&](const QString &held) {
        if (!held.isNull())
            found(held);
    });
}

qsizetype ValueCounts::count(const QList<RecordRef> &content, const QString &key,
                             const QString &text)
{
    Counted *counted = find(key);
    if (!counted)
        return 0;
    if (!counted->built && counted->passes < Passes) {
        ++counted->passes;
        qsizetype count = 0;
        // Equal as QString compares; the lengths first, which most texts fail.
        eachText(content, key, [&](const QString &held) { count += held == text ? 1 : 0; });
        return count;
    }
    return built(content, key)->counts.value(text);
}

QSet<QString> ValueCounts::heldAmong(const QList<RecordRef> &content, const QString &key,
                                     const QSet<QString> &texts)
{
    QSet<QString> held;
    Counted *counted = find(key);
    if (!counted || texts.isEmpty())
        return held;
    // A playlist's thousands of URLs are looked up in the table; a station or two by a pass.
    if (!counted->built && counted->passes + texts.size() <= Passes) {
        counted->passes += int(texts.size());
        eachText(content, key, [&](const QString &text) {
            if (texts.contains(text))
                held.insert(text);
        });
        return held;
    }
    const Counted *table = built(content, key);
    for (const QString &text : texts)
        if (table->counts.value(text) > 0)
            held.insert(text);
    return held;
}

QStringList ValueCounts::texts(const QList<RecordRef> &content, const QString &key)
{
    const Counted *counted = built(content, key);
    return counted ? counted->counts.keys() : QStringList();
}

qsizetype ValueCounts::countWhere(const QList<RecordRef> &content, const QString &key,
                                  const std::function<bool(const QString &)> &passes)
{
    const Counted *counted = built(content, key);
    if (!counted)
        return 0;
    qsizetype count = counted->nullTexts > 0 && passes(QString()) ? counted->nullTexts : 0;
    for (auto it = counted->counts.cbegin(); it != counted->counts.cend(); ++it)
        if (passes(it.key()))
            count += it.value();
    return count;
}

void ValueCounts::add(Counted &counted, const QVariant *value, qsizetype delta)
{
    // A record without a text under the key holds none.
    if (!value || value->typeId() != QMetaType::QString)
        return;
    const QString &text = *static_cast<const QString *>(value->constData());
    if (text.isNull()) {
        counted.nullTexts += delta;
        return;
    }
    auto it = counted.counts.find(text);
    if (it == counted.counts.end()) {
        if (delta > 0)
            counted.counts.insert(text, delta);
        return;
    }
    *it += delta;
    if (*it <= 0)
        counted.counts.erase(it);
}

void ValueCounts::added(const Record &record)
{
    for (Counted &counted : m_keys)
        if (counted.built)
            add(counted, record.dictionary().find(counted.key), 1);
}

void ValueCounts::removed(const Record &record)
{
    for (Counted &counted : m_keys)
        if (counted.built)
            add(counted, record.dictionary().find(counted.key), -1);
}

void ValueCounts::changed(const Record &record, const QString &key, const QVariant &before)
{
    for (Counted &counted : m_keys) {
        if (counted.key != key || !counted.built)
            continue;
        add(counted, before.isValid() ? &before : nullptr, -1);
        add(counted, record.dictionary().find(key), 1);
    }
}

void ValueCounts::forget(const QString &key)
{
    if (Counted *counted = find(key))
        *counted = Counted{key, counted->table, false, {}, 0, 0};
}

void ValueCounts::forgetAll()
{
    for (Counted &counted : m_keys)
        counted = Counted{counted.key, counted.table, false, {}, 0, 0};
}
