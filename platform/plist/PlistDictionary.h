#pragma once

#include <QMetaType>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>
#include <QVariantMap>

#include <span>
#include <utility>

// A property-list dictionary held compactly: its keys, sorted as QMap sorts them, in one list
// that dictionaries with the same keys share, and its values beside them in one block. A long
// list of small records with the same keys (the station list) then costs one allocation per
// record rather than a tree node per entry, and reading a record's value touches two cache
// lines rather than a walk down a tree. Implicitly shared and copied on write, like Qt's own
// containers, so a snapshot handed to another thread stays as it was.
class PlistDictionary
{
public:
    using Entry = std::pair<QString, QVariant>;

    PlistDictionary() = default;
    explicit PlistDictionary(const QVariantMap &map);

    qsizetype size() const { return m_d ? m_d->keys->list.size() : 0; }
    bool isEmpty() const { return size() == 0; }
    const QString &keyAt(qsizetype i) const { return m_d->keys->list.at(i); }
    const QVariant &valueAt(qsizetype i) const { return m_d->values.at(i); }

    // Null when the key is absent.
    const QVariant *find(const QString &key) const;
    // An invalid QVariant when the key is absent.
    QVariant value(const QString &key) const;
    void insert(const QString &key, const QVariant &value);

    QVariantMap toMap() const;
    bool isSharedWith(const PlistDictionary &other) const { return m_d == other.m_d; }
    // The data copies share; null when empty.
    const void *sharedData() const { return m_d.constData(); }
    // The key list, which dictionaries made one after another with the same keys share.
    const void *keysData() const { return m_d ? m_d->keys->list.constData() : nullptr; }
    // Asks the processor to bring the values in ahead of use, for a pass over many records.
    void prefetch() const
    {
        if (m_d) {
            __builtin_prefetch(m_d.constData());
            __builtin_prefetch(reinterpret_cast<const char *>(m_d.constData()) + 64);
        }
    }
    friend bool operator==(const PlistDictionary &a, const PlistDictionary &b);

    // The dictionary of a property-list value that is a QVariantMap or a PlistDictionary:
    // the very same data when it is one already. Empty for anything else.
    static PlistDictionary of(const QVariant &value);
    // The dictionary as a property-list value, as QVariant::fromValue() makes it, but moved in
    // rather than copied: a reader makes one for every record of a long list.
    static QVariant toVariant(PlistDictionary &&dictionary);

private:
    // A key list, one for all the dictionaries made one after another with the same keys. A
    // dictionary holds it by one pointer: a record's block then fits a smaller size of the
    // allocator, 16 bytes less for every station of a long list.
    struct Keys : QSharedData
    {
        QStringList list;
    };

public:
    // Finds one key in many dictionaries, for a pass over a long list: dictionaries made one
    // after another with the same keys share their key list, and the key's place in it is
    // looked up once for each key list met rather than once for each dictionary. Values may
    // be changed and keys added between two finds; the list last met is held, so that a new
    // one cannot take its place in memory.
    class KeyFinder
    {
    public:
        explicit KeyFinder(const QString &key) : m_key(key) {}

        // Null when the key is absent, as find() answers.
        const QVariant *find(const PlistDictionary &dictionary)
        {
            if (!dictionary.m_d)
                return nullptr;
            if (dictionary.m_d->keys != m_keys) {
                m_keys = dictionary.m_d->keys;
                m_at = dictionary.indexOf(m_key);
            }
            return m_at < 0 ? nullptr : &dictionary.m_d->values.at(m_at);
        }

    private:
        QString m_key;
        QExplicitlySharedDataPointer<Keys> m_keys;
        qsizetype m_at = -1;
    };

    // Makes dictionaries from entries in any order, a later duplicate key winning as in a
    // QMap. Dictionaries made one after another with the same keys share one key list.
    class Builder
    {
    public:
        // What a built dictionary was made of: its key list and, for each of its keys, the
        // entry whose value it took. A reader that meets the same keys in the same order
        // again makes the next dictionary from its values alone.
        struct Layout
        {
            QExplicitlySharedDataPointer<Keys> keys;
            QVarLengthArray<qsizetype, 8> from;
            qsizetype entries = 0;
            bool inKeyOrder = false; // the entries came sorted, each key once
        };

        PlistDictionary build(std::span<Entry> entries, Layout *layout = nullptr);

        class Values;

    private:
        QExplicitlySharedDataPointer<Keys> m_lastKeys;
    };

private:
    struct Data : QSharedData
    {
        QExplicitlySharedDataPointer<Keys> keys; // never null
        QVarLengthArray<QVariant, 4> values;
    };
    qsizetype indexOf(const QString &key) const;

    QSharedDataPointer<Data> m_d;
};
// One pointer that may be moved in memory: a QVariant then holds it in place rather than in
// a block of its own, so reaching a record's values from the record is one step less.
Q_DECLARE_TYPEINFO(PlistDictionary, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(PlistDictionary)

// Takes the values of a dictionary of a known layout as they are read, in the order of
// the entries the layout was made from. When those came in key order, as writers that
// sort their keys give them, each value goes straight to its place in the dictionary's
// block, and a long list of records moves no value twice on the way.
class PlistDictionary::Builder::Values
{
public:
    explicit Values(const Layout &layout);
    void append(QVariant &&value)
    {
        if (m_layout.inKeyOrder && m_dictionary.m_d)
            m_dictionary.m_d->values.append(std::move(value));
        else
            m_unsorted.append(std::move(value));
    }
    // The values appended so far, in the order they came: for a reader that could
    // not read them all and makes the dictionary another way.
    std::span<QVariant> appended();
    // The dictionary, once a value for every entry of the layout is in.
    QVariant take();

private:
    const Layout &m_layout;
    PlistDictionary m_dictionary;
    QVarLengthArray<QVariant, 8> m_unsorted; // when the entries are not in key order
};
