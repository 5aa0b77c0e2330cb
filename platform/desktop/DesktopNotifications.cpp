/*
 * Sends each notice as an asynchronous Notify call and keeps the number from the answer in m_last,
 * which the next call passes along to replace that notice.
 */
#include "DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

DesktopNotifications::DesktopNotifications(QObject *parent) : QObject(parent) {}

void DesktopNotifications::show(const QString &summary, const QString &body)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("velmora")}};
    // A number of 0 asks for a new bubble, another one names the notice to replace; -1 leaves the
    // display time to the service.
    call.setArguments({QStringLiteral("Velmora"), m_last, QStringLiteral("velmora"), summary, body,
                       QStringList(), hints, -1});
    // Never waited for: a desktop without the service must not hold up the window.
    auto *watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        const QDBusPendingReply<uint> reply = *watcher;
        // An error answer leaves the earlier number in place.
        if (reply.isValid())
            m_last = reply.value();
        watcher->deleteLater();
    });
}
