/*
 * Keeps one stream's URL text, status, observers and tags, and tells others when they change. The
 * status leaves Unknown once, through settle(), which then calls the observers of "status" on the
 * settling thread. Title and organization sit behind a lock of their own and are announced by
 * signals when they differ from the stored text.
 */
#include "platform/PlayerItem.h"

#include <QUrl>

namespace {
const QString StatusKey = QStringLiteral("status");
}

std::shared_ptr<PlayerItem> PlayerItem::playerItemWithURL(const QString &urlText)
{
    const QUrl url(urlText, QUrl::StrictMode);
    // A text without a scheme, such as "radio/live", is valid but relative, so it forms no URL.
    const bool formsURL = !urlText.isEmpty() && url.isValid() && !url.isRelative();
    return std::shared_ptr<PlayerItem>(new PlayerItem(urlText, formsURL));
}

PlayerItem::PlayerItem(const QString &urlText, bool formsURL)
    : m_urlText(urlText), m_formsURL(formsURL)
{}

// An observer added after the status settled is not told of it.
void PlayerItem::addObserver(KeyValueObserver *observer, const QString &keyPath)
{
    QMutexLocker lock(&m_mutex);
    m_observers.append({observer, keyPath});
}

void PlayerItem::removeObserver(KeyValueObserver *observer, const QString &keyPath)
{
    QMutexLocker lock(&m_mutex);
    m_observers.removeIf(
        [&](const Observation &o) { return o.observer == observer && o.keyPath == keyPath; });
}

bool PlayerItem::isObservedBy(KeyValueObserver *observer, const QString &keyPath) const
{
    QMutexLocker lock(&m_mutex);
    return std::any_of(m_observers.begin(), m_observers.end(), [&](const Observation &o) {
        return o.observer == observer && o.keyPath == keyPath;
    });
}

void PlayerItem::settle(Status status)
{
    int expected = Unknown;
    // Of two threads settling at once, one exchange succeeds and the other leaves here.
    if (status == Unknown || !m_status.compare_exchange_strong(expected, status))
        return;
    // The observers are told under the lock, so that removeObserver() on another thread
    // waits for a notice in progress instead of racing it.
    QMutexLocker lock(&m_mutex);
    // A copy, because an observer may remove itself during its notice and so change m_observers.
    const QList<Observation> observers = m_observers;
    for (const Observation &o : observers) {
        if (o.keyPath == StatusKey)
            o.observer->observeValueForKeyPath(StatusKey, this);
    }
}

QString PlayerItem::title() const
{
    QMutexLocker lock(&m_tagMutex);
    return m_title;
}

QString PlayerItem::organization() const
{
    QMutexLocker lock(&m_tagMutex);
    return m_organization;
}

void PlayerItem::setTitle(const QString &title)
{
    {
        QMutexLocker lock(&m_tagMutex);
        if (title == m_title)
            return;
        m_title = title;
    }
    // Emitted after the lock is released, so a directly connected slot can call title().
    Q_EMIT titleChanged(title);
}

void PlayerItem::setOrganization(const QString &organization)
{
    {
        QMutexLocker lock(&m_tagMutex);
        if (organization == m_organization)
            return;
        m_organization = organization;
    }
    Q_EMIT organizationChanged(organization);
}
