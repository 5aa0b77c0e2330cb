#pragma once

#include <QObject>
#include <QString>

// Notices in the desktop's notification bubbles, through the freedesktop notification service
// on the session bus. Each notice takes the place of the one before, so that a run of them
// is one bubble that changes rather than a pile. Without a bus or a service nothing shows.
class DesktopNotifications : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotifications(QObject *parent = nullptr);

    void show(const QString &summary, const QString &body);

private:
    // The service's number of the notice shown last; 0 before the first.
    uint m_last = 0;
};
