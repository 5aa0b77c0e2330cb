#pragma once

#include <QString>
#include <QVariantMap>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// Writes snapshots of a dictionary to one file as a binary property list on a thread of its
// own. Snapshots handed in while a write is under way replace each other: only the newest is
// written next. Each write goes to a temporary file that is synced and renamed over the old
// one, so the file on disk is always a whole snapshot.
class StoreWriter
{
public:
    explicit StoreWriter(QString path);
    ~StoreWriter(); // writes what is pending, then ends the thread

    StoreWriter(const StoreWriter &) = delete;
    StoreWriter &operator=(const StoreWriter &) = delete;

    void submit(QVariantMap snapshot);
    // Returns once every snapshot submitted so far is on disk (or failed to be written).
    void flush();

private:
    void run();
    bool write(const QVariantMap &snapshot) const;

    const QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<QVariantMap> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
};
