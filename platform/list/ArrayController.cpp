#include "ArrayController.h"

#include <QSet>

#include <algorithm>

namespace {
const QString ArrangedPrefix = QStringLiteral("arrangedObjects.");
const QString Arranged = QStringLiteral("arrangedObjects");

// Does the held value (null when the key is absent) count as this one, which setValueForAll
// would not write? The held value is compared where it lies, and a text with a text directly:
// at start every station's marker is looked at, and a copy and a generic comparison of each
// cost more than the rest of the pass.
bool holds(const QVariant *held, const QVariant &value, QMetaType type, bool text)
{
    if (!held)
        return !value.isValid();
    if (held->metaType() != type)
        return false;
    return text ? *static_cast<const QString *>(held->constData()) ==
                      *static_cast<const QString *>(value.constData())
                : *held == value;
}

bool sameFilter(const std::optional<Predicate> &a, const std::optional<Predicate> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->isValid() == b->isValid() && a->format() == b->format() &&
           a->argument() == b->argument();
}
} // namespace

ArrayController::ArrayController(QObject *parent) : QObject(parent) {}

void ArrayController::setContent(QList<RecordRef> records)
{
    m_counts.forgetAll();
    replaceContent(std::move(records));
}

void ArrayController::setContent(const QVariantList &values, const QString &key,
                                 const QVariant &value)
{
    QList<RecordRef> records;
    {
        ValueCounts::Filling counting(m_counts);
        const QMetaType type = value.metaType();
        const bool text = type == QMetaType::fromType<QString>();
        PlistDictionary::KeyFinder finder(key);
        PlistDictionary::KeyFinder aheadFinder(key);
        // The key's value may lie beyond the part of a record's values asked for ahead: it is
        // asked for too, a few records ahead.
        constexpr qsizetype ValueAhead = 4;
        records = makeRecords(values, [&](qsizetype i, Record &record) {
            if (const PlistDictionary *ahead = i + ValueAhead < values.size()
                                                   ? storedDictionary(values.at(i + ValueAhead))
                                                   : nullptr)
                prefetchValue(aheadFinder.find(*ahead));
            if (!holds(finder.find(record.dictionary()), value, type, text))
                record.setValue(key, value);
            counting.read(record);
        });
    }
    replaceContent(std::move(records), Held{key, value});
}

void ArrayController::replaceContent(QList<RecordRef> records, std::optional<Held> filled)
{
    Q_EMIT aboutToRearrange();
    m_content = std::move(records);
    m_filled = std::move(filled);
    m_stored.changedFrom(0);
    m_arranged = arrange();
    m_unjudged = 0;
    m_selection.clear();
    if (!m_arranged.isEmpty())
        m_selection.append(0);
    Q_EMIT rearranged();
    Q_EMIT selectionChanged();
}

QList<RecordRef> ArrayController::arrange(qsizetype from) const
{
    if (!m_filter)
        return from == 0 ? m_content : m_content.sliced(from);
    if (from == 0) {
        if (std::optional<QList<RecordRef>> counted = arrangeByCounts())
            return *counted;
    }
    // The filter reads a value of every record.
    QList<RecordRef> arranged;
    const qsizetype count = m_content.size();
    const RecordRef *records = m_content.constData();
    for (qsizetype i = from; i < count; ++i) {
        prefetchAhead(records, count, i, 1);
        if (m_filter->evaluate(records[i]->dictionary()))
            arranged.append(records[i]);
    }
    return arranged;
}

std::optional<QList<RecordRef>> ArrayController::arrangeByCounts() const
{
    // A filter on one counted key: the counts tell how many records pass, so none costs no
    // pass, and the records of a tag that came in last (a typed station, an imported
    // playlist) are found from the end, stopping at the first records of the list.
    const QStringList keys = m_filter->keys();
    if (keys.size() != 1 || !m_counts.hasKey(keys.first()))
        return std::nullopt;
    const QString &key = keys.first();
    qsizetype passing = m_counts.countWhere(m_content, key, [this, &key](const QString &text) {
        return m_filter->evaluate(key, text);
    });
    QList<RecordRef> arranged;
    const qsizetype count = m_content.size();
    const RecordRef *records = m_content.constData();
    for (qsizetype i = count - 1; i >= 0 && passing > 0; --i) {
        prefetchAhead(records, count, i, -1);
        if (m_filter->evaluate(records[i]->dictionary())) {
            arranged.append(records[i]);
            --passing;
        }
    }
    std::reverse(arranged.begin(), arranged.end());
    return arranged;
}

QVariantList ArrayController::valueForKey(const QString &key) const
{
    QVariantList values;
    values.reserve(m_content.size());
    for (const RecordRef &record : m_content)
        values.append(record->value(key));
    return values;
}

qsizetype ArrayController::selectionIndex() const
{
    return m_selection.isEmpty() ? NotFound : m_selection.first();
}

QList<RecordRef> ArrayController::selectedObjects() const
{
    QList<RecordRef> records;
    records.reserve(m_selection.size());
    for (qsizetype index : m_selection)
        records.append(m_arranged.at(index));
    return records;
}

void ArrayController::setSelectionIndex(qsizetype index)
{
    setSelectionIndexes({index});
}

void ArrayController::setSelectionIndexes(QList<qsizetype> indexes)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    indexes.removeIf([this](qsizetype i) { return i < 0 || i >= m_arranged.size(); });
    if (indexes.isEmpty() && !m_arranged.isEmpty())
        indexes.append(0);
    if (indexes == m_selection)
        return;
    m_selection = std::move(indexes);
    Q_EMIT selectionChanged();
}

void ArrayController::setFilterPredicate(std::optional<Predicate> predicate)
{
    // The same filter again, after records came in and nothing else changed: it would judge
    // the others as it did, and only the new ones are read.
    QList<RecordRef> arranged;
    if (m_unjudged && sameFilter(m_filter, predicate)) {
        const qsizetype unjudged = *m_unjudged;
        const QList<RecordRef> passed = arrange(m_content.size() - unjudged);
        arranged = passed.size() == unjudged
                       ? m_arranged
                       : m_arranged.first(m_arranged.size() - unjudged) + passed;
    } else {
        m_filter = std::move(predicate);
        arranged = arrange();
    }
    m_unjudged = 0;

    // Most often the filter is set again after records came in, and it shows what it showed,
    // perhaps with some records more at the end: the table is then told of those alone, and
    // the selection stays as it is.
    const qsizetype kept = m_arranged.size();
    if (arranged.size() >= kept &&
        (arranged.constData() == m_arranged.constData() ||
         std::equal(m_arranged.cbegin(), m_arranged.cend(), arranged.cbegin()))) {
        if (arranged.size() > kept) {
            Q_EMIT aboutToAppend(kept, arranged.size() - 1);
            m_arranged = std::move(arranged);
            Q_EMIT appended();
            if (m_selection.isEmpty()) {
                m_selection.append(0);
                Q_EMIT selectionChanged();
            }
        }
        notifyArrangement();
        return;
    }

    // Otherwise the selected records stay selected where the new filter still shows them.
    QSet<const Record *> selected;
    for (qsizetype index : std::as_const(m_selection))
        selected.insert(m_arranged.at(index).get());

    Q_EMIT aboutToRearrange();
    m_arranged = std::move(arranged);

    m_selection.clear();
    if (!selected.isEmpty()) {
        for (qsizetype i = 0; i < m_arranged.size() && m_selection.size() < selected.size(); ++i)
            if (selected.contains(m_arranged.at(i).get()))
                m_selection.append(i);
    }
    if (m_selection.isEmpty() && !m_arranged.isEmpty())
        m_selection.append(0);
    Q_EMIT rearranged();
    Q_EMIT selectionChanged();
    notifyArrangement();
}

void ArrayController::addObject(const RecordRef &record)
{
    addObjects({record});
}

void ArrayController::addObjects(const QList<RecordRef> &records)
{
    if (records.isEmpty()) {
        notifyArrangement();
        return;
    }
    const qsizetype first = m_arranged.size();
    Q_EMIT aboutToAppend(first, first + records.size() - 1);
    m_stored.changedFrom(m_content.size());
    changeLists([&records](QList<RecordRef> &list) { list.append(records); });
    for (const RecordRef &record : records)
        m_counts.added(*record);
    m_filled.reset();
    if (m_unjudged)
        *m_unjudged += records.size();
    Q_EMIT appended();
    m_selection.clear();
    for (qsizetype i = first; i < m_arranged.size(); ++i)
        m_selection.append(i);
    Q_EMIT selectionChanged();
    notifyArrangement();
}

void ArrayController::insertObject(const RecordRef &record, qsizetype arrangedIndex)
{
    arrangedIndex = std::clamp<qsizetype>(arrangedIndex, 0, m_arranged.size());
    // In the content the record goes before the record now shown at that position, or after
    // the last arranged record when it goes to the end.
    qsizetype contentIndex = m_content.size();
    if (arrangedIndex < m_arranged.size()) {
        contentIndex = m_content.indexOf(m_arranged.at(arrangedIndex));
    } else if (!m_arranged.isEmpty()) {
        contentIndex = m_content.indexOf(m_arranged.last()) + 1;
    }
    Q_EMIT aboutToInsert(arrangedIndex);
    m_unjudged.reset();
    changeLists([&](QList<RecordRef> &content) { content.insert(contentIndex, record); },
                [&](QList<RecordRef> &arranged) { arranged.insert(arrangedIndex, record); });
    m_counts.added(*record);
    m_filled.reset();
    m_stored.changedFrom(contentIndex);
    Q_EMIT inserted();
    m_selection = {arrangedIndex};
    Q_EMIT selectionChanged();
    notifyArrangement();
}

void ArrayController::changeLists(const std::function<void(QList<RecordRef> &)> &content,
                                  const std::function<void(QList<RecordRef> &)> &arranged)
{
    // Under no filter the arranged records are the content itself, one list that both hold.
    // Changed in both, it would be copied whole at every change; the content is changed
    // alone and shared again.
    if (m_arranged.size() != m_content.size() || m_arranged.constData() != m_content.constData()) {
        content(m_content);
        (arranged ? arranged : content)(m_arranged);
        return;
    }
    m_arranged = QList<RecordRef>();
    content(m_content);
    m_arranged = m_content;
}

void ArrayController::removeObjectAtArrangedObjectIndex(qsizetype index)
{
    removeObjectsAtArrangedObjectIndexes({index});
}

void ArrayController::removeObjectsAtArrangedObjectIndexes(QList<qsizetype> indexes)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    indexes.removeIf([this](qsizetype i) { return i < 0 || i >= m_arranged.size(); });
    if (indexes.isEmpty())
        return;

    m_unjudged.reset();
    if (indexes.size() == 1) {
        const qsizetype index = indexes.first();
        Q_EMIT aboutToRemove(index);
        const qsizetype contentIndex = m_content.indexOf(m_arranged.at(index));
        if (contentIndex >= 0) {
            m_counts.removed(*m_content.at(contentIndex));
            m_stored.changedFrom(contentIndex);
        }
        changeLists(
            [contentIndex](QList<RecordRef> &content) {
                if (contentIndex >= 0)
                    content.remove(contentIndex);
            },
            [index](QList<RecordRef> &arranged) { arranged.remove(index); });
        Q_EMIT removed();
    } else {
        // One pass over each list, whatever the number of rows removed.
        QSet<const Record *> gone;
        gone.reserve(indexes.size());
        for (qsizetype index : std::as_const(indexes)) {
            gone.insert(m_arranged.at(index).get());
            m_counts.removed(*m_arranged.at(index));
        }
        const auto firstGone =
            std::find_if(m_content.cbegin(), m_content.cend(),
                         [&gone](const RecordRef &r) { return gone.contains(r.get()); });
        m_stored.changedFrom(firstGone - m_content.cbegin());
        Q_EMIT aboutToRearrange();
        changeLists([&gone](QList<RecordRef> &list) {
            list.removeIf([&gone](const RecordRef &r) { return gone.contains(r.get()); });
        });
        Q_EMIT rearranged();
    }
    selectAfterRemoval(indexes.first());
    notifyArrangement();
}

void ArrayController::selectAfterRemoval(qsizetype lowestRemoved)
{
    // The row that moved up into the place of the first removed one, or the new last row.
    m_selection.clear();
    if (!m_arranged.isEmpty())
        m_selection.append(std::min(lowestRemoved, m_arranged.size() - 1));
    Q_EMIT selectionChanged();
}

void ArrayController::setValue(const RecordRef &record, const QString &key, const QVariant &value)
{
    const qsizetype contentIndex = m_content.indexOf(record);
    const QVariant before = contentIndex >= 0 ? record->value(key) : QVariant();
    record->setValue(key, value);
    m_filled.reset();
    if (contentIndex >= 0) {
        m_counts.changed(*record, key, before);
        m_stored.changedAt(contentIndex);
    }
    m_unjudged.reset();
    const qsizetype row = m_arranged.indexOf(record);
    if (row < 0)
        return;
    Q_EMIT rowsChanged(row, row, key);
    notifyKey(key);
}

void ArrayController::setValueForAll(const QString &key, const QVariant &value)
{
    // Records that already hold the value are left alone: a record shares its data with the
    // last snapshot taken for the store, and writing it would copy it for nothing. Right after
    // a filling that set the key to this value, with no change since, none is read.
    const QMetaType type = value.metaType();
    const bool text = type == QMetaType::fromType<QString>();
    const bool filled =
        m_filled && m_filled->key == key && holds(&m_filled->value, value, type, text);
    PlistDictionary::KeyFinder finder(key);
    ValuePrefetch prefetch(key);
    const qsizetype count = filled ? 0 : m_content.size();
    for (qsizetype i = 0; i < count; ++i) {
        prefetch.ahead(m_content.constData(), count, i);
        const RecordRef &record = m_content.at(i);
        if (!holds(finder.find(record->dictionary()), value, type, text)) {
            record->setValue(key, value);
            m_stored.changedAt(i);
        }
    }
    m_filled.reset();
    m_counts.forget(key);
    m_unjudged.reset();
    if (m_arranged.isEmpty())
        return;
    Q_EMIT rowsChanged(0, m_arranged.size() - 1, key);
    notifyKey(key);
}

void ArrayController::countValues(const QString &key, ValueCounts::Table table)
{
    m_counts.addKey(key, table);
}

qsizetype ArrayController::valueCount(const QString &key, const QString &text) const
{
    return m_counts.count(m_content, key, text);
}

QSet<QString> ArrayController::heldAmong(const QString &key, const QSet<QString> &texts) const
{
    return m_counts.heldAmong(m_content, key, texts);
}

QStringList ArrayController::countedValues(const QString &key) const
{
    return m_counts.texts(m_content, key);
}

QVariant ArrayController::storedContent()
{
    return m_stored.snapshot(m_content);
}

void ArrayController::addObserver(KeyValueObserver *observer, const QString &keyPath)
{
    m_observers.append({observer, keyPath});
}

void ArrayController::removeObserver(KeyValueObserver *observer, const QString &keyPath)
{
    m_observers.removeIf(
        [&](const Observation &o) { return o.observer == observer && o.keyPath == keyPath; });
}

void ArrayController::notifyArrangement()
{
    // A copy: an observer may register or leave while being told.
    const QList<Observation> observers = m_observers;
    for (const Observation &o : observers)
        if (o.keyPath == Arranged || o.keyPath.startsWith(ArrangedPrefix))
            o.observer->observeValueForKeyPath(o.keyPath, this);
}

void ArrayController::notifyKey(const QString &key)
{
    const QList<Observation> observers = m_observers;
    for (const Observation &o : observers)
        if (o.keyPath.size() == ArrangedPrefix.size() + key.size() &&
            o.keyPath.startsWith(ArrangedPrefix) && o.keyPath.endsWith(key))
            o.observer->observeValueForKeyPath(o.keyPath, this);
}
