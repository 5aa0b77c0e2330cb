#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

// The player as the desktop's media controls see it (MPRIS 2 on the session bus): what plays
// and how loud, and the requests of the desktop, told as signals. Knows nothing of what it
// plays; the owner keeps it up to date and answers the requests.
class MprisService : public QObject
{
    Q_OBJECT

public:
    enum class Status { Stopped, Playing, Paused };

    explicit MprisService(QObject *parent = nullptr);
    ~MprisService() override;

    // Takes the player's name on the session bus, or a name of this process's own when
    // another Velmora took it. False when there is no session bus to be on.
    bool registerOnSessionBus();
    // The bus name taken; empty until registered.
    QString busName() const { return m_busName; }

    Status status() const { return m_status; }
    void setStatus(Status status);
    // A track is known by a key of its own (any text, the same for the same track); an empty
    // key is no track.
    void setTrack(const QString &key, const QString &title, const QString &album);
    QVariantMap metadata() const;
    double volume() const { return m_volume; }
    void setVolume(double volume);

Q_SIGNALS:
    void raiseRequested();
    void quitRequested();
    void playPauseRequested();
    void playRequested();
    void pauseRequested();
    void stopRequested();
    // From 0 to 1; what the desktop asks beyond is brought within.
    void volumeRequested(double volume);

private:
    void propertyChanged(const QString &name, const QVariant &value);

    QDBusConnection m_bus;
    QString m_busName;
    Status m_status = Status::Stopped;
    QString m_trackKey;
    QString m_title;
    QString m_album;
    double m_volume = 1;
};
