/*
 * Holds what the owner last set and shows it on the session bus through two adaptors, which read
 * it back from here. A setter drops a value equal to the one held; a new one is stored, then
 * announced. Announcements need a bus name, so what is set before registration can be read later
 * but is not announced. Requests go the other way, from adaptor to signal to owner.
 */
#include "MprisService.h"
#include "MprisPlayerAdaptor.h"
#include "MprisRootAdaptor.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace {
const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString BusName = QStringLiteral("org.mpris.MediaPlayer2.velmora");
const QString NoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
} // namespace

MprisService::MprisService(QObject *parent) : QObject(parent), m_bus(QStringLiteral("none"))
{
    // Children of this object: ExportAdaptors finds them among its children, and they are deleted
    // with it.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
}

MprisService::~MprisService()
{
    if (!m_busName.isEmpty()) {
        m_bus.unregisterObject(ObjectPath);
        m_bus.unregisterService(m_busName);
    }
}

bool MprisService::registerOnSessionBus()
{
    m_bus = QDBusConnection::sessionBus();
    if (!m_bus.isConnected())
        return false;
    // The object is there before the name is, so that a desktop that sees the name appear can
    // already read the player.
    if (!m_bus.registerObject(ObjectPath, this, QDBusConnection::ExportAdaptors))
        return false;
    // A second Velmora (for another settings folder) is a player of its own: the desktop
    // shows it beside the first under the name that MPRIS gives for more instances.
    for (const QString &name :
         {BusName,
          BusName + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid())}) {
        if (m_bus.registerService(name)) {
            m_busName = name;
            return true;
        }
    }
    // Neither name was to be had. m_busName stays empty, which keeps propertyChanged() and the
    // destructor off the bus.
    m_bus.unregisterObject(ObjectPath);
    return false;
}

void MprisService::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    propertyChanged(QStringLiteral("PlaybackStatus"), MprisPlayerAdaptor::statusText(status));
}

void MprisService::setTrack(const QString &key, const QString &title, const QString &album)
{
    // No track has nothing to tell of itself, whatever is left of the last one.
    const QString newTitle = key.isEmpty() ? QString() : title;
    const QString newAlbum = key.isEmpty() ? QString() : album;
    // Compared after the clearing: with no track before and none now, a different title is no
    // change.
    if (key == m_trackKey && newTitle == m_title && newAlbum == m_album)
        return;
    m_trackKey = key;
    m_title = newTitle;
    m_album = newAlbum;
    propertyChanged(QStringLiteral("Metadata"), metadata());
}

QVariantMap MprisService::metadata() const
{
    if (m_trackKey.isEmpty())
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(NoTrack))}};
    // An object path takes letters, digits and the underscore only: the key's hash is the
    // track's name.
    const QByteArray hash =
        QCryptographicHash::hash(m_trackKey.toUtf8(), QCryptographicHash::Sha1).toHex();
    // 40 hex digits, the same for the same key, so a new title under one key keeps its track id.
    const QString trackId = QStringLiteral("/org/velmora/track/") + QString::fromLatin1(hash);
    return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId))},
            {QStringLiteral("xesam:title"), m_title},
            {QStringLiteral("xesam:artist"), QStringList()},
            {QStringLiteral("xesam:album"), m_album}};
}

void MprisService::setVolume(double volume)
{
    if (volume == m_volume)
        return;
    m_volume = volume;
    propertyChanged(QStringLiteral("Volume"), volume);
}

void MprisService::propertyChanged(const QString &name, const QVariant &value)
{
    if (m_busName.isEmpty())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The interface, the changed values and the names of properties changed without a value: none,
    // as the value goes along.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << QVariantMap{{name, value}}
           << QStringList();
    m_bus.send(signal);
}
