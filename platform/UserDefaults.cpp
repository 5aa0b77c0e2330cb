#include "platform/UserDefaults.h"

#include "platform/Log.h"
#include "platform/PlistDictionary.h"
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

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
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        Log::write(QStringLiteral("Could not open the settings file %1: %2; starting without it")
                       .arg(path, file.errorString()));
        return {};
    }
    // Read in one piece of the file's size: a large station list is not copied while the
    // buffer grows.
    // Stored lists of records are kept in the compact form.
    const QVariant root =
        PropertyList::read(file.read(file.size()), nullptr, PropertyList::Dictionaries::Compact);
    if (PropertyList::kindOf(root) != PropertyList::Kind::Dict)
        return {{}, true};
    return {PlistDictionary::of(root).toMap(), false};
}

const QVariantMap &UserDefaults::values() const
{
    if (m_loading.valid()) {
        Loaded loaded = m_loading.get();
        m_values = std::move(loaded.values);
        // Moving the file is a change of this object's state on disk, not of its values.
        if (loaded.unreadable)
            const_cast<UserDefaults *>(this)->keepFileAside(
                QStringLiteral("it is not a readable settings file"));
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
    // Writing what the file already holds would cost a whole write for nothing.
    const auto it = values().constFind(key);
    if (it != m_values.constEnd() && PropertyList::equal(*it, value))
        return;
    m_values.insert(key, value);
    m_writer->submit(m_values);
}

void UserDefaults::removeValue(const QString &key)
{
    values();
    if (m_values.remove(key))
        m_writer->submit(m_values);
}

void UserDefaults::keepFileAside(const QString &reason)
{
    values();
    // Whatever is still queued would land on the file we are about to move.
    m_writer->flush();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = QStringLiteral("%1.unreadable-%2").arg(m_path, stamp);
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = QStringLiteral("%1.unreadable-%2-%3").arg(m_path, stamp).arg(n);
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

void UserDefaults::flush()
{
    values();
    m_writer->flush();
}
