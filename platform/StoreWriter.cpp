/*
 * Saves snapshots on a background thread, handing them over through a single slot, m_pending.
 * submit() fills the slot and wakes run(), which empties it, writes the file and signals the same
 * condition variable, where flush() may be waiting. The mutex guards the slot and both flags but
 * is not held during the write.
 */
#include "platform/StoreWriter.h"

#include "platform/Log.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

// m_thread is declared last in the class, so the mutex, slot and flags exist before run() uses
// them.
StoreWriter::StoreWriter(QString path) : m_path(std::move(path)), m_thread([this] { run(); }) {}

StoreWriter::~StoreWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void StoreWriter::submit(QVariantMap snapshot)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending = std::move(snapshot);
    }
    m_changed.notify_all();
}

void StoreWriter::flush()
{
    std::unique_lock lock(m_mutex);
    // An empty slot is not enough: run() empties it before writing, so m_writing must be false
    // too.
    m_changed.wait(lock, [this] { return !m_pending && !m_writing; });
}

void StoreWriter::run()
{
    // The snapshot last written stays here until the next one comes: the values it replaced
    // are then freed on this thread, not on the thread that made the change.
    QVariantMap written;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending || m_stopping; });
        // The slot is checked before m_stopping, so a snapshot submitted just before destruction
        // is still written.
        if (!m_pending)
            return; // stopping, nothing left to write
        QVariantMap snapshot = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        lock.unlock();
        written = {};
        write(snapshot);
        written = std::move(snapshot);
        lock.lock();
        m_writing = false;
        m_changed.notify_all();
    }
}

bool StoreWriter::write(const QVariantMap &snapshot) const
{
    const QByteArray bytes = PropertyList::writeBinary(snapshot);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Log::write(QStringLiteral("Could not write the settings to %1: %2")
                       .arg(m_path, file.errorString()));
        return false;
    }
    return true;
}
