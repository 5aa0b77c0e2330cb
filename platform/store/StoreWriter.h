#pragma once

#include "BinaryPlistWriter.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <condition_variable>
#include <functional>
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
    // Returns once every snapshot submitted so far is on disk (or failed to be written). A
    // write under way of a snapshot that a newer one replaces is given up: the newest
    // reaches the disk soonest (a long list takes seconds to write).
    void flush();
    // Whether the last write failed, and why, in the system's words.
    bool lastWriteFailed(QString *reason = nullptr);
    // Told the reason of the first write that fails, on the writer's thread, or at once when
    // one has failed already. Called once in the writer's life; an empty handler stops it.
    void setFailureHandler(std::function<void(const QString &reason)> handler);

    // Bytes to a file, whole or not at all, through a temporary file beside it named as
    // QSaveFile names them (the path, a dot and six letters or digits). A path that is a
    // symbolic link has its target replaced. On failure, reason says why.
    static bool writeFile(const QString &path, const QByteArray &bytes, QString *reason);
    // The same with bytes that produce hands to its sink as it makes them: each piece goes
    // to the file at once. A producer that returns false leaves the old file; reason stays
    // empty unless the system gave one.
    static bool writeFile(const QString &path,
                          const std::function<bool(const BinaryPlistWriter::Sink &)> &produce,
                          QString *reason);

private:
    enum class Outcome { Written, Failed, Superseded };
    void run();
    Outcome write(const QVariantMap &snapshot, QString *reason);

    const QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<QVariantMap> m_pending;
    bool m_writing = false;
    // Set by flush() when a newer snapshot waits while one is written.
    std::atomic<bool> m_superseded = false;
    bool m_stopping = false;
    std::optional<QString> m_failure; // the reason the last write failed
    std::function<void(const QString &)> m_failureHandler;
    bool m_failureTold = false;
    std::thread m_thread;
};
