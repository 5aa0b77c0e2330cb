#include "playback/Playback.h"

#include "playback/SharedPlayer.h"

Playback::Playback(KeyValueObserver *observer) : m_observer(observer) {}

Playback::~Playback()
{
    QMutexLocker locker(&m_mutex);
    while (m_running > 0)
        m_idle.wait(&m_mutex);
    locker.unlock();
    SharedPlayer::forget(m_observer);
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
        QMutexLocker locker(&m_mutex);
        ++m_running;
    }
    m_threads.start([this, uris, run] {
        // Opening a stream takes no lock: only installing and playing it does.
        std::shared_ptr<PlayerItem> item = PlayerItem::playerItemWithURL(uris);
        m_nowPlaying.watch(item.get(), run);
        std::shared_ptr<Player> player = m_playlists.playerFor(std::move(item));
        SharedPlayer::install(std::move(player), m_observer);
        QMutexLocker locker(&m_mutex);
        if (--m_running == 0)
            m_idle.wakeAll();
    });
}

void Playback::stop()
{
    m_nowPlaying.end();
    if (const std::shared_ptr<Player> player = SharedPlayer::get())
        player->pause();
}
