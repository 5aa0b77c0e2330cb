#include "Playback.h"

#include "PlayerItem.h"
#include "SharedPlayer.h"

Playback::Playback(QObject *parent) : QObject(parent) {}

Playback::~Playback()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_running == 0; });
}

Playback::Command Playback::decide(bool selected, const QString &uris)
{
    const std::shared_ptr<Player> player = SharedPlayer::get();
    if (!selected)
        return Command::Stop;
    if (!player || player->rate() == 0)
        return Command::Start;
    const QString playing = player->urlText();
    if (!playing.isEmpty() && playing != uris)
        return Command::Start;
    return Command::Stop;
}

void Playback::start(const QString &uris)
{
    const quint64 run = m_nowPlaying.begin(uris);
    {
        std::lock_guard lock(m_mutex);
        ++m_running;
        m_lastStart = run;
    }
    m_threads.start([this, uris, run] {
        // A stop given before the stream could be opened (the first start waits for
        // GStreamer's warm-up) has the last word: nothing opens, and the player that was
        // stopped stays the shared one, standing still.
        if (stoppedSince(run))
            return finished();
        // Opening a stream takes no lock: only installing and playing it does.
        std::shared_ptr<PlayerItem> item = PlayerItem::playerItemWithURL(uris);
        m_nowPlaying.watch(item, run);
        // Queued to this object's thread: the item settles on GStreamer's thread. A notice
        // queued for a player that was replaced meanwhile finds its item gone or another
        // item installed, and is dropped; one queued as this object goes is never delivered.
        connect(
            item.get(), &PlayerItem::statusSettled, this,
            [this, weak = std::weak_ptr(item)] {
                const std::shared_ptr<PlayerItem> settled = weak.lock();
                const std::shared_ptr<Player> player = SharedPlayer::get();
                if (settled && player && player->currentItem() == settled)
                    Q_EMIT statusSettled(settled.get());
            },
            Qt::QueuedConnection);
        std::shared_ptr<Player> player = m_playlists.playerFor(std::move(item));
        {
            // Under the lock a stop takes too: it comes either before, and nothing plays,
            // or after, and pauses this player.
            std::lock_guard lock(m_mutex);
            if (run > m_stoppedUpTo)
                SharedPlayer::install(std::move(player));
        }
        finished();
    });
}

bool Playback::stoppedSince(quint64 run)
{
    std::lock_guard lock(m_mutex);
    return run <= m_stoppedUpTo;
}

void Playback::finished()
{
    std::lock_guard lock(m_mutex);
    if (--m_running == 0)
        m_idle.notify_all();
}

void Playback::warmUp()
{
    m_threads.start([] { Player::warmUp(); });
}

void Playback::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stoppedUpTo = m_lastStart;
    }
    m_nowPlaying.end();
    if (const std::shared_ptr<Player> player = SharedPlayer::get())
        player->pause();
}
