#include "UserDefaults.h"

#include "Log.h"
#include "PlistDictionary.h"
#include "PropertyList.h"
#include "RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// glibc gives every thread but the main one a heap of its own, and opens it to writing a page
// at a time as it grows: one mprotect call for every 4 KiB taken, 9,000 of them while a store
// of 100,000 stations is read, and each takes the process's memory map from the main thread,
// which is loading its libraries meanwhile. A block below the size that glibc maps on its own
// (128 KiB) comes from that heap and opens it in one call. Enough of them for the read are
// taken, and all but the last given back: they make one free span, which the read takes its
// values from without a call, and which the last block keeps from the heap's end, where glibc
// would hand it back to the system at once. Only the few words before each block are written.
// Once the read is done the last block goes too, and what the read left of the span is handed
// back. A heap holds 64 MiB; blocks beyond it would go to another heap, so no more than one
// is opened.
class OpenedHeap
{
public:
    explicit OpenedHeap(qsizetype bytes)
    {
        constexpr qsizetype Block = 120 * 1024;
        constexpr qsizetype HeapRoom = 60 * 1024 * 1024;
        std::vector<void *> blocks;
        blocks.reserve(size_t(std::min(bytes, HeapRoom) / Block + 1));
        for (qsizetype opened = 0; opened < std::min(bytes, HeapRoom); opened += Block)
            blocks.push_back(std::malloc(Block));
        if (blocks.empty())
            return;
        m_last = blocks.back();
        blocks.pop_back();
        for (void *block : blocks)
            std::free(block);
    }
    ~OpenedHeap() { std::free(m_last); }
    OpenedHeap(const OpenedHeap &) = delete;
    OpenedHeap &operator=(const OpenedHeap &) = delete;

private:
    void *m_last = nullptr;
};

} // namespace

QString UserDefaults::standardPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is invalid by the XDG rules and is ignored.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/velmora/defaults.plist");
}

UserDefaults::UserDefaults(QString path) : m_path(std::move(path))
{
    // Qt takes the first thread that asks for its thread data to be the main thread. The
    // settings are made before the application, so this thread asks before the reader and the
    // writer start theirs.
    QThread::currentThread();
    m_writer = std::make_unique<StoreWriter>(m_path);
    m_loading = std::async(std::launch::async, &UserDefaults::load, m_path);
}

UserDefaults::~UserDefaults() = default;

UserDefaults::Loaded UserDefaults::load(const QString &path)
{
    const RegularFile::Contents file = RegularFile::read(path);
    switch (file.outcome) {
    case RegularFile::Outcome::Missing:
        return {};
    case RegularFile::Outcome::NotRegular:
        return {{}, true, QStringLiteral("it is not a regular file")};
    case RegularFile::Outcome::Failed:
        // A file that is there but cannot be opened (no permission, a loop of links) may hold
        // every station: it is kept aside like a malformed one, never written over.
        return {{}, true, QStringLiteral("it cannot be opened: %1").arg(file.error)};
    case RegularFile::Outcome::Read:
        break;
    }
    // Stored lists of records are kept in the compact form.
    QVariant root;
    {
        // The values read from a store take about three and a half times the file in this
        // thread's heap (36.7 MB for the 10.3 MB of 100,000 stations).
        const OpenedHeap heap(file.bytes.size() * 4);
        root = PropertyList::read(file.bytes, nullptr, PropertyList::Dictionaries::Compact);
    }
    if (PropertyList::kindOf(root) == PropertyList::Kind::Dict)
        return {PlistDictionary::of(root).toMap(), false, {}};
    // One bad value, or a file cut short, should not cost every station: the file is kept
    // aside all the same, and the program starts with what could be read of it.
    qsizetype leftOut = 0;
    const QVariant salvaged =
        PropertyList::readSalvaging(file.bytes, &leftOut, PropertyList::Dictionaries::Compact);
    if (PropertyList::kindOf(salvaged) != PropertyList::Kind::Dict)
        return {{}, true, QStringLiteral("it is not a readable settings file")};
    return {PlistDictionary::of(salvaged).toMap(), true,
            QStringLiteral("it could be read only in part, unreadable values left out: %1")
                .arg(leftOut)};
}

const QVariantMap &UserDefaults::values() const
{
    if (m_loading.valid()) {
        Loaded loaded = m_loading.get();
        m_values = std::move(loaded.values);
        // Moving the file is a change of this object's state on disk, not of its values.
        if (loaded.unreadable)
            const_cast<UserDefaults *>(this)->keepFileAside(loaded.reason);
    }
    return m_values;
}

QString UserDefaults::string(const QString &key) const
{
    const QVariant v = values().value(key);
    return v.metaType() == QMetaType::fromType<QString>() ? v.toString() : QString();
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    setValues({{key, value}});
}

void UserDefaults::setValues(const QVariantMap &changes)
{
    // Writing what the file already holds would cost a whole write for nothing.
    values();
    // The values replaced go only once the writer has the new ones: freeing the list read
    // from the file, millions of values, would hold the write back.
    QVariantList replaced;
    bool changed = false;
    for (auto change = changes.cbegin(); change != changes.cend(); ++change) {
        const auto it = m_values.find(change.key());
        if (it == m_values.end()) {
            m_values.insert(change.key(), change.value());
        } else if (!PropertyList::equal(*it, change.value())) {
            replaced.append(std::exchange(*it, change.value()));
        } else {
            continue;
        }
        changed = true;
    }
    if (changed)
        m_writer->submit(m_values);
}

void UserDefaults::removeValue(const QString &key)
{
    values();
    if (m_values.remove(key))
        m_writer->submit(m_values);
}

QString UserDefaults::besideFile(const QString &suffix) const
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString beside = QStringLiteral("%1.%2-%3").arg(m_path, suffix, stamp);
    for (int n = 2; QFileInfo::exists(beside) || QFileInfo(beside).isSymLink(); ++n)
        beside = QStringLiteral("%1.%2-%3-%4").arg(m_path, suffix, stamp).arg(n);
    return beside;
}

void UserDefaults::keepFileAside(const QString &reason)
{
    values();
    // Whatever is still queued would land on the file we are about to move.
    m_writer->flush();
    const QString aside = besideFile(QStringLiteral("unreadable"));
    if (QFile::rename(m_path, aside)) {
        Log::write(QStringLiteral("The settings file %1 could not be used (%2); it was kept as %3")
                       .arg(m_path, reason, aside));
        // A fresh file with what could be read, so that it is on disk even if nothing changes.
        m_writer->submit(m_values);
    } else {
        Log::write(QStringLiteral("The settings file %1 could not be used (%2) nor moved aside")
                       .arg(m_path, reason));
    }
}

void UserDefaults::setWriteFailureHandler(std::function<void(const QString &)> handler)
{
    m_writer->setFailureHandler(std::move(handler));
}

bool UserDefaults::save()
{
    flush();
    QString reason;
    if (!m_writer->lastWriteFailed(&reason))
        return true;
    // The disk may have room again, or the folder be writable.
    m_writer->submit(m_values);
    m_writer->flush();
    if (!m_writer->lastWriteFailed(&reason))
        return true;
    const QString rescue = besideFile(QStringLiteral("rescue"));
    QString rescueReason;
    if (StoreWriter::writeFile(rescue, PropertyList::writeBinary(m_values), &rescueReason)) {
        Log::write(QStringLiteral("The settings could not be saved to %1 (%2); they were saved "
                                  "to %3 instead")
                       .arg(m_path, reason, rescue));
        return true;
    }
    Log::write(QStringLiteral("The settings could not be saved to %1 (%2) nor to %3 (%4): the "
                              "changes since they were last saved are lost")
                   .arg(m_path, reason, rescue, rescueReason));
    return false;
}

void UserDefaults::flush()
{
    values();
    m_writer->flush();
}
