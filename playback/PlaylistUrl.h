#pragma once

#include "Player.h"
#include "Playlist.h"
#include "WorkerThreads.h"

#include <QByteArray>
#include <QMutex>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

// Station URLs that answer with a playlist rather than a stream, as many of those that
// directory sites and broadcasters hand out do. A URL whose extension names a playlist is read
// before anything is opened; any other goes to the player as it stands and is read only once
// GStreamer found a playlist there, so that a plain stream pays nothing for this. A playlist is
// read as a dropped one is and its first entry played; an entry that cannot come up makes way
// for the next, up to MaxEntries entries in all, and an entry that is a playlist is read in
// turn, up to MaxDepth playlists deep. The item keeps the station's URL throughout. A stream
// that came up and breaks off later is reopened at the entry that played: the playlist is not
// asked again.
class PlaylistUrl
{
public:
    static constexpr qint64 MaxBytes = 1024 * 1024;
    static constexpr std::chrono::milliseconds Timeout{5000};
    static constexpr int MaxEntries = 5;
    static constexpr int MaxDepth = 3;

    // The kind of playlist an answer holds: by its content type; when that names none, by the
    // URL's extension; else by the body's first bytes. None for anything else, HLS included,
    // which GStreamer plays itself.
    static std::optional<Playlist::Kind> kindOf(const QByteArray &contentType, const QUrl &url,
                                                const QByteArray &body);

    PlaylistUrl();
    // Ends the readings still running and waits for them. A player that outlives this fails
    // where it would have tried another entry.
    ~PlaylistUrl();

    PlaylistUrl(const PlaylistUrl &) = delete;
    PlaylistUrl &operator=(const PlaylistUrl &) = delete;

    // The player of a start, for its item's URL and the playlists that it leads to.
    std::shared_ptr<Player> playerFor(std::shared_ptr<PlayerItem> item);

private:
    class Search;
    struct Gate
    {
        QMutex mutex;
        WorkerThreads *threads = nullptr;
        std::atomic_bool closing{false};
    };

    std::shared_ptr<Gate> m_gate;
    WorkerThreads m_threads;
};
