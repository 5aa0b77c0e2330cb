#pragma once

#include <QString>

// The right to write one settings file, held by one process at a time from its start to its
// end: an advisory lock (flock) on a file beside it, the settings file's name with ".lock"
// added. The system lets the lock go when its holder ends in any way, so a Velmora that was
// killed holds nothing; one that is stopped (Ctrl+Z) still holds it. The lock file itself is
// never removed, since a start that opened it just before could then lock a file nobody
// else sees.
class SettingsLock
{
public:
    explicit SettingsLock(const QString &storePath);
    ~SettingsLock(); // lets the lock go

    SettingsLock(const SettingsLock &) = delete;
    SettingsLock &operator=(const SettingsLock &) = delete;

    // Takes the lock when it is free, without waiting; true when this process holds it. The
    // moment it is taken, no writer of these settings is at work, and what a writer killed
    // in the middle of a write left beside the file is removed.
    bool tryLock();
    bool isHeld() const { return m_held; }
    // False when no lock file can be had at all (a folder that cannot be written, a lock
    // path that is no regular file): then nothing here can keep two writers apart. The
    // reason says why.
    bool isUsable() const { return m_fd >= 0; }
    QString reason() const { return m_reason; }
    QString storePath() const { return m_storePath; }

    // The process that holds the lock, as it wrote itself into the lock file, or 0.
    qint64 holder() const;

    // Removes the temporary files of interrupted writes of the settings file: the file's
    // name, a dot and six letters or digits, regular files only, beside the file (or beside
    // the file it links to). Only for the holder of the lock. Returns how many went.
    static int removeStaleTemporaries(const QString &storePath);

private:
    bool open();

    QString m_storePath;
    QString m_lockPath;
    QString m_reason;
    int m_fd = -1;
    bool m_held = false;
};
