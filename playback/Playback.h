#pragma once

#include "NowPlaying.h"
#include "PlaylistUrl.h"
#include "WorkerThreads.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <mutex>

class PlayerItem;

// Play and stop through the shared player, for the main controller, which is told how each
// start came up. Starts run as tasks on threads of its own.
class Playback : public QObject
{
    Q_OBJECT

public:
    enum class Command { Start, Stop };

    explicit Playback(QObject *parent = nullptr);
    // Waits for the start tasks still running, which use this object.
    ~Playback() override;

    Playback(const Playback &) = delete;
    Playback &operator=(const Playback &) = delete;

    // The play command's choice, from the selected station's URL text (or no selection) and
    // the shared player: start when nothing was started, when the player stands still, or
    // when it plays another stream; otherwise stop.
    static Command decide(bool selected, const QString &uris);

    // Hands the start task for the URL text to a thread of its own and returns at once.
    void start(const QString &uris);
    // Starts GStreamer on the thread of the start tasks and returns at once: a start asked
    // for meanwhile runs after it, never at the same time, and the first stream opens as
    // fast as any later one.
    void warmUp();
    // Waits until the start tasks handed over so far have run.
    void waitForStarts() { m_threads.waitForDone(); }
    // Pauses the shared player, if there is one; it stays the shared player. Ends what the
    // last start showed and its reconnecting. A start whose player is not installed yet
    // installs nothing.
    void stop();

    // What plays, told of every start and stop made here.
    NowPlaying *nowPlaying() { return &m_nowPlaying; }

Q_SIGNALS:
    // The status of a started item settled, on the thread this object lives on: once per
    // start, and only while that item's player is the shared one. The item lives until the
    // handlers return.
    void statusSettled(PlayerItem *item);

private:
    // First, so that it goes last: the start tasks that the destructor waits for use it.
    NowPlaying m_nowPlaying;
    bool stoppedSince(quint64 run);
    void finished();

    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_running = 0;
    // The run of the latest start, and of the latest start a stop came after.
    quint64 m_lastStart = 0;
    quint64 m_stoppedUpTo = 0;
    // Before the start tasks' threads, which use it.
    PlaylistUrl m_playlists;
    // One thread: starts install their players in the order of the play commands, so the last
    // command wins; opening a stream takes a few milliseconds.
    WorkerThreads m_threads{1};
};
