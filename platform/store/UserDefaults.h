#pragma once

#include "StoreWriter.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <future>
#include <memory>

// The user's settings: a dictionary of property-list values kept in memory and saved as a
// binary property list (read back in either form, XML or binary). Reads are served from
// memory; each change hands a snapshot to the writer thread, so the caller never waits for
// the disk. A file that cannot be read is never overwritten: it is kept aside under a new
// name, and the program starts with what could be read.
//
// The file is read on a thread of its own from the moment the object is made, so a program
// that makes it first can set up its windows meanwhile; the first use waits for the read.
class UserDefaults
{
public:
    // $XDG_CONFIG_HOME/velmora/defaults.plist, or ~/.config/velmora/defaults.plist.
    static QString standardPath();

    explicit UserDefaults(QString path = standardPath());
    ~UserDefaults();

    QString path() const { return m_path; }

    QVariant value(const QString &key) const { return values().value(key); }
    // Every value, sharing their data with the ones held.
    QVariantMap dictionaryRepresentation() const { return values(); }
    QString string(const QString &key) const;
    // A value equal to the one held already changes nothing and writes nothing.
    void setValue(const QString &key, const QVariant &value);
    // Several values in one change: one snapshot for the writer, so that a long list and a
    // key stored beside it are written once, not once each.
    void setValues(const QVariantMap &values);
    void removeValue(const QString &key);

    // Keeps the file as it is on disk under a new name beside it, so that a value found
    // unusable is not lost by the next write. Logs where the file went.
    void keepFileAside(const QString &reason);
    // A path beside the file, ending in -<time> and unused so far.
    QString besideFile(const QString &suffix) const;

    // Blocks until every change so far is on disk.
    void flush();

    // Told once, on the writer's thread, the system's reason when a write first fails (at
    // once when one has failed already). The values stay in memory, and every later change
    // tries the whole of them again.
    void setWriteFailureHandler(std::function<void(const QString &reason)> handler);

    // For the way out: blocks until the values are on disk, trying once more a write that
    // failed. When the file still cannot be written, they go to a file beside it,
    // defaults.plist.rescue-<time>, from which the user can take them back. False, with a
    // line in the log, when they are in neither.
    bool save();

private:
    struct Loaded
    {
        QVariantMap values;
        bool unreadable = false;
        QString reason; // why the file is kept aside
    };
    static Loaded load(const QString &path);
    // The values once the read is done; an unreadable file is kept aside at that moment.
    const QVariantMap &values() const;

    QString m_path;
    std::unique_ptr<StoreWriter> m_writer;
    mutable std::future<Loaded> m_loading;
    mutable QVariantMap m_values;
};
