#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class Player;
class PlayerItem;

// What plays now, for the main window and for the other controls of the desktop: the state,
// the stream's title, the name the station gives itself and the volume, each with a signal
// when it changes. It also gets back a stream that came up and then broke off: the shared
// player is reopened after 1, 2, 4 … up to 60 s, until the stream comes up again, the user
// stops it or another stream starts; the pauses start again from 1 s once a stream that came
// back has played for 10 s. Lives on the main thread; Playback tells it of every start and
// stop.
class NowPlaying : public QObject
{
    Q_OBJECT

public:
    // Playing from the start of a stream, while it opens too; Reconnecting while a stream
    // that broke off is being got back; Stopped by the user, or of its own when the stream
    // failed or came to its end.
    enum class State { Stopped, Playing, Reconnecting };
    Q_ENUM(State)

    State state() const { return m_state; }
    // Empty while nothing plays, and until the stream tells them.
    QString title() const { return m_title; }
    QString stationName() const { return m_stationName; }
    // The URL text of the stream started last; empty once it stopped.
    QString uris() const { return m_uris; }
    // 0 to 1, as the volume slider shows it; for the player that plays and every later one.
    double volume() const { return m_volume; }
    void setVolume(double volume);

Q_SIGNALS:
    void stateChanged(NowPlaying::State state);
    void titleChanged(const QString &title);
    void stationNameChanged(const QString &name);
    void volumeChanged(double volume);

private:
    friend class Playback;

    explicit NowPlaying(QObject *parent = nullptr);

    // A start of the URL text begins: what the last one showed goes, and its reconnecting
    // ends. Gives the number of the new run.
    quint64 begin(const QString &uris);
    void end();
    // From the start task of that run, before the item's player plays. Any thread.
    void watch(const std::shared_ptr<PlayerItem> &item, quint64 run);

    void interrupted(PlayerItem *item, quint64 run);
    void reconnect();
    void reset(State state, const QString &uris);
    void setState(State state);
    void showNewestTitle();
    void setTitle(const QString &title);
    void setStationName(const QString &name);

    State m_state = State::Stopped;
    QString m_title;
    QString m_stationName;
    QString m_uris;
    double m_volume = 1;
    // Counts the starts and stops: what an item tells counts only in its own run.
    quint64 m_run = 0;
    std::weak_ptr<Player> m_broken;
    QTimer m_backOff;
    // Runs while a stream that came back has not yet played steadily.
    QTimer m_steady;
    int m_delay;
    // The title of the item that told of a new one last, read at most once a pace.
    std::weak_ptr<PlayerItem> m_titleSource;
    QTimer m_titlePace;
    bool m_titleWaiting = false;
};
