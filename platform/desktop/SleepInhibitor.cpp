/*
 * Turns setHeld() into asynchronous D-Bus requests and keeps whatever was granted: a request path
 * from the portal or a descriptor from logind. askPortal() goes first, and askLogind() follows
 * only if the portal call fails. Both ways end in granted(), which compares the answer with what
 * is wanted by then. m_held is the caller's wish and m_asking marks a request under way, so the
 * two can differ while an answer is awaited.
 */
#include "SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString Portal = QStringLiteral("org.freedesktop.portal.Desktop");
// The portal's flag for suspending; logout, switching users and idling are left alone.
constexpr uint Suspend = 4;

// Calls the handler once with the finished call read as Reply, which may hold an error. The
// watcher belongs to the context, so the handler does not run after the context is destroyed.
template <typename Reply, typename Handler>
void whenAnswered(QObject *context, const QDBusPendingCall &call, Handler handler)
{
    auto *watcher = new QDBusPendingCallWatcher(call, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, handler] {
        handler(Reply(*watcher));
        watcher->deleteLater();
    });
}
} // namespace

SleepInhibitor::SleepInhibitor(const QString &reason, QObject *parent)
    : QObject(parent), m_reason(reason)
{}

SleepInhibitor::~SleepInhibitor()
{
    release();
}

void SleepInhibitor::setHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    // Letting go while an answer is awaited does nothing here; granted() does it later. Holding
    // again before the answer comes sends no second request, as the one under way will serve.
    if (!held)
        release();
    else if (!m_asking && !isGranted())
        askPortal();
}

void SleepInhibitor::askPortal()
{
    m_asking = true;
    QDBusMessage call = QDBusMessage::createMethodCall(
        Portal, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
    call.setArguments({QString(), Suspend, QVariantMap{{QStringLiteral("reason"), m_reason}}});
    whenAnswered<QDBusPendingReply<QDBusObjectPath>>(
        this, QDBusConnection::sessionBus().asyncCall(call),
        [this](const QDBusPendingReply<QDBusObjectPath> &reply) {
            if (!reply.isValid()) {
                // m_asking stays true across the fallback, so setHeld() can't start a second round
                // between the two requests.
                askLogind();
                return;
            }
            // This path names the request object that release() must call Close on.
            m_request = reply.value().path();
            granted();
        });
}

void SleepInhibitor::askLogind()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call.setArguments(
        {QStringLiteral("sleep"), QStringLiteral("Velmora"), m_reason, QStringLiteral("block")});
    whenAnswered<QDBusPendingReply<QDBusUnixFileDescriptor>>(
        this, QDBusConnection::systemBus().asyncCall(call),
        [this](const QDBusPendingReply<QDBusUnixFileDescriptor> &reply) {
            if (reply.isValid())
                m_descriptor = reply.value();
            // Runs after a refusal too: m_asking has to be cleared, or no later setHeld(true)
            // would ask again.
            granted();
        });
}

void SleepInhibitor::granted()
{
    m_asking = false;
    // Stopped while the desktop was still answering: let go at once.
    if (!m_held)
        release();
}

void SleepInhibitor::release()
{
    if (!isGranted())
        return;
    if (!m_request.isEmpty()) {
        QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
            Portal, m_request, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Close")));
        // An empty path marks the portal's grant as gone, so a second release() sends no second
        // Close.
        m_request.clear();
    }
    // Closing the last copy of the descriptor is what ends logind's inhibitor.
    m_descriptor = QDBusUnixFileDescriptor();
}
