#pragma once

#include "KeyValueObserver.h"
#include "Predicate.h"
#include "Record.h"
#include "RecordChunks.h"
#include "ValueCounts.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <limits>
#include <optional>

// A list of shared records, the subset of them that passes a filter (the arranged records,
// in content order), and a selection among the arranged records. Every position that goes
// in or out is an arranged position. Observers registered for "arrangedObjects.KEY" are told
// after each change of the arranged records and each change of KEY on an arranged record.
//
// New records are arranged and selected when they come in, whether or not they pass the
// filter; the next filter decides again. The selection is never empty while records are
// arranged.
//
// A record of the content changes through setValue or setValueForAll, never behind the
// controller's back: the counts of values and the store's snapshot follow those changes.
class ArrayController : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype NotFound = std::numeric_limits<qsizetype>::max();

    explicit ArrayController(QObject *parent = nullptr);

    // Fills the list without telling observers: the state read back at start.
    void setContent(QList<RecordRef> records);
    // The same with a record made for each of these values (see RecordMaker), the key set to
    // the value in each as setValueForAll sets it, but without a word. A long list read at
    // start is then read once, while each record's values are at hand: the same pass counts
    // the keys counted when filled (see countValues), and a first setValueForAll of that key
    // and value, before any change of the list, finds nothing to read.
    void setContent(const QVariantList &values, const QString &key, const QVariant &value);

    const QList<RecordRef> &content() const { return m_content; }
    QVariantList valueForKey(const QString &key) const;
    const QList<RecordRef> &arrangedObjects() const { return m_arranged; }

    qsizetype selectionIndex() const;
    const QList<qsizetype> &selectionIndexes() const { return m_selection; }
    QList<RecordRef> selectedObjects() const;
    void setSelectionIndex(qsizetype index);
    void setSelectionIndexes(QList<qsizetype> indexes);

    const std::optional<Predicate> &filterPredicate() const { return m_filter; }
    void setFilterPredicate(std::optional<Predicate> predicate);

    void addObject(const RecordRef &record);
    void addObjects(const QList<RecordRef> &records);
    void insertObject(const RecordRef &record, qsizetype arrangedIndex);
    void removeObjectAtArrangedObjectIndex(qsizetype index);
    void removeObjectsAtArrangedObjectIndexes(QList<qsizetype> indexes);

    // Changes a record in place and tells the table and the observers of that key.
    void setValue(const RecordRef &record, const QString &key, const QVariant &value);
    // The same for every record of the content, as one change.
    void setValueForAll(const QString &key, const QVariant &value);

    // Counts the text values of this key over the whole content, hidden records too, and keeps
    // the counts through every change: valueCount and countedValues then answer without a
    // pass over the list. The first question after a new content makes the counts; the first
    // few of valueCount are answered by a pass that compares instead (see ValueCounts). A key
    // of few texts may be counted as a new content is made from values instead.
    void countValues(const QString &key, ValueCounts::Table table = ValueCounts::Table::WhenAsked);
    // How many records hold exactly this text under the key; 0 for a key not counted.
    qsizetype valueCount(const QString &key, const QString &text) const;
    // Those of these texts that a record holds exactly under the key; none for a key not
    // counted.
    QSet<QString> heldAmong(const QString &key, const QSet<QString> &texts) const;
    // The texts that at least one record holds under the key, in no particular order.
    QStringList countedValues(const QString &key) const;

    // The values of every record of the content, in order, for the store: an array (a
    // ChunkedList) that shares with the last one handed out every part where nothing changed,
    // so that taking it after a small change costs little whatever the length of the list.
    QVariant storedContent();

    void addObserver(KeyValueObserver *observer, const QString &keyPath);
    void removeObserver(KeyValueObserver *observer, const QString &keyPath);

Q_SIGNALS:
    // For a table model: the arranged records are about to be replaced, and were replaced.
    void aboutToRearrange();
    void rearranged();
    void aboutToAppend(qsizetype first, qsizetype last);
    void appended();
    void aboutToInsert(qsizetype index);
    void inserted();
    void aboutToRemove(qsizetype index);
    void removed();
    // Arranged rows whose values changed in place (first..last, inclusive).
    void rowsChanged(qsizetype first, qsizetype last, const QString &key);
    void selectionChanged();

private:
    struct Held;
    // The rest of setContent; the counts are the caller's.
    void replaceContent(QList<RecordRef> records, std::optional<Held> filled = std::nullopt);
    // The records of the content from this position on that pass the filter, in content order.
    QList<RecordRef> arrange(qsizetype from = 0) const;
    // The same from the start, by the counts of the one key the filter reads, when counted.
    std::optional<QList<RecordRef>> arrangeByCounts() const;
    void notifyArrangement();
    void notifyKey(const QString &key);
    void selectAfterRemoval(qsizetype lowestRemoved);
    // Makes a change to the content and the same to the arranged records (when no other is
    // given).
    void changeLists(const std::function<void(QList<RecordRef> &)> &content,
                     const std::function<void(QList<RecordRef> &)> &arranged = {});

    QList<RecordRef> m_content;
    QList<RecordRef> m_arranged;
    QList<qsizetype> m_selection; // sorted arranged positions
    std::optional<Predicate> m_filter;
    // How many records at the end of the content came in, arranged, since the filter was last
    // applied, with nothing else changed since; none when the filter's view of the others may
    // have changed. Applying the same filter again then needs to read those records alone.
    std::optional<qsizetype> m_unjudged = 0;
    mutable ValueCounts m_counts; // built at the first question
    // The key and value that the filling from values set in every record, until the first
    // record comes in or changes, or the first setValueForAll.
    struct Held
    {
        QString key;
        QVariant value;
    };
    std::optional<Held> m_filled;
    RecordChunks m_stored;

    struct Observation
    {
        KeyValueObserver *observer;
        QString keyPath;
    };
    QList<Observation> m_observers;
};
