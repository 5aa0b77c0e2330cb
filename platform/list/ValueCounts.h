#pragma once

#include "Record.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// How many records of a list hold each text under a few chosen keys, so that "does any record
// have this URL" or "which tags are in use" is a lookup, not a pass over the list. A key is
// counted with one pass, and from then on kept up to date by the list's owner with each record
// that comes, goes or changes. Only text values count, as they are: letter case and spaces
// matter, and a value of another type counts for nothing.
//
// The table of a key whose texts are all different (the URLs of millions of stations) costs
// many times a plain pass to make: the first few questions about one text or a few are
// answered by a pass that compares, and only then is the key counted, at the next question.
// A station added now and then to a long list is checked in a fraction of the time the table
// would take.
class ValueCounts
{
public:
    // How a key's table is made: at its first question, or, for a key of few texts (the
    // tags), whose table costs little, in the pass that fills a new content (see Filling).
    enum class Table { WhenAsked, WhenFilled };

    // Counts this key from the next question about it on.
    void addKey(const QString &key, Table table = Table::WhenAsked);
    bool hasKey(const QString &key) const;

    // How many records of the content hold the text under the key (0 for a key not counted).
    // Not const: the question that follows the last pass makes the key's table.
    qsizetype count(const QList<RecordRef> &content, const QString &key, const QString &text);
    // Those of these texts that at least one record holds under the key (none for a key not
    // counted). Answered by one pass while the questions so far, these included, are few.
    QSet<QString> heldAmong(const QList<RecordRef> &content, const QString &key,
                            const QSet<QString> &texts);
    // The texts held under the key by at least one record, in no particular order.
    QStringList texts(const QList<RecordRef> &content, const QString &key);
    // How many records hold a text under the key that passes the test (a null text, which
    // no other question sees, is tested too).
    qsizetype countWhere(const QList<RecordRef> &content, const QString &key,
                         const std::function<bool(const QString &)> &passes);

    // For the pass that makes a whole new content: the counts of the last are forgotten, and
    // the keys of few texts are counted from each record as it is read, while its values are
    // at hand. Their tables are made when the pass ends.
    class Filling
    {
    public:
        explicit Filling(ValueCounts &counts);
        ~Filling();
        Filling(const Filling &) = delete;
        Filling &operator=(const Filling &) = delete;

        void read(const Record &record);

    private:
        struct Key;
        std::vector<Key> m_keys;
    };

    // The list's owner tells of every record that came in or went out, and of a change of
    // one value (with the value the record held before). A whole new content, or a change of
    // every record, is simply counted again at the next question.
    void added(const Record &record);
    void removed(const Record &record);
    void changed(const Record &record, const QString &key, const QVariant &before);
    void forget(const QString &key);
    void forgetAll();

private:
    // Questions of one text answered by a pass before the key's table is made.
    static constexpr int Passes = 4;

    struct Counted
    {
        QString key;
        Table table = Table::WhenAsked;
        bool built = false;
        QHash<QString, qsizetype> counts;
        qsizetype nullTexts = 0; // text values that are null strings, kept apart
        int passes = 0;          // questions answered by a pass since it was last counted
    };
    class Tally;

    Counted *find(const QString &key);
    // Null for a key not counted.
    Counted *built(const QList<RecordRef> &content, const QString &key);
    // Calls found for each record's text under the key, a text that is not null.
    static void eachText(const QList<RecordRef> &content, const QString &key,
                         const std::function<void(const QString &)> &found);
    static void add(Counted &counted, const QVariant *value, qsizetype delta);

    QList<Counted> m_keys;
};
