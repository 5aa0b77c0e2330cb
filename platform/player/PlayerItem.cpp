/*
 * Builds stream items and keeps their status and tags consistent between threads: the status in an
 * atomic, the two tags under one mutex that is released before a signal goes out.
 */
#include "PlayerItem.h"

#include <QUrl>

#include <utility>

std::shared_ptr<PlayerItem> PlayerItem::playerItemWithURL(const QString &urlText)
{
    const QUrl url(urlText, QUrl::StrictMode);
    const bool formsURL = !urlText.isEmpty() && url.isValid() && !url.isRelative();
    return std::shared_ptr<PlayerItem>(new PlayerItem(urlText, formsURL));
}

PlayerItem::PlayerItem(const QString &urlText, bool formsURL)
    : m_urlText(urlText), m_formsURL(formsURL)
{}

void PlayerItem::settle(Status status)
{
    // The exchange succeeds only from Unknown, so of two racing calls one wins and emits.
    int expected = Unknown;
    if (status == Unknown || !m_status.compare_exchange_strong(expected, status))
        return;
    Q_EMIT statusSettled();
}

QString PlayerItem::title() const
{
    QMutexLocker lock(&m_tagMutex);
    m_titleTold = false;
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
        // Titles A, B and C set with no read between them emit once, and title() then returns C.
        if (std::exchange(m_titleTold, true))
            return;
    }
    Q_EMIT titleChanged();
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
