#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

// Asks the session not to suspend the computer while it is held: through the desktop portal
// where there is one (the request's handle is closed to let go), else through logind on the
// system bus (the descriptor it hands out is closed to let go). Asked and let go without
// waiting; a desktop with neither just suspends as it would.
class SleepInhibitor : public QObject
{
    Q_OBJECT

public:
    // The reason is what the desktop shows the user as the cause.
    explicit SleepInhibitor(const QString &reason, QObject *parent = nullptr);
    ~SleepInhibitor() override;

    void setHeld(bool held);
    // Whether the desktop has granted it and it has not been let go.
    bool isGranted() const { return !m_request.isEmpty() || m_descriptor.isValid(); }

private:
    void askPortal();
    void askLogind();
    void granted();
    void release();

    QString m_reason;
    bool m_held = false;
    bool m_asking = false;
    QString m_request;
    QDBusUnixFileDescriptor m_descriptor;
};
