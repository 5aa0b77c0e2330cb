#include "NowPlaying.h"

#include "PlayerItem.h"
#include "SharedPlayer.h"

#include <cmath>

namespace {
constexpr int FirstDelay = 1000;
constexpr int LongestDelay = 60000;
// A stream that came back starts the back-off afresh at its next break only once it has
// played this long: a server that drops every few seconds is asked less and less often.
constexpr int SteadyPlay = 10000;
// A title shows for at least this long before the next one replaces it: a stream that
// changes its title with every block is read a few times a second, the newest winning.
constexpr int TitlePace = 250;
} // namespace

NowPlaying::NowPlaying(QObject *parent)
    : QObject(parent), m_backOff(this), m_steady(this), m_delay(FirstDelay)
{
    // Named, so that the delays can be seen and the timer driven from outside.
    m_backOff.setObjectName(QStringLiteral("reconnect"));
    m_backOff.setSingleShot(true);
    connect(&m_backOff, &QTimer::timeout, this, &NowPlaying::reconnect);
    m_steady.setObjectName(QStringLiteral("steady"));
    m_steady.setSingleShot(true);
    connect(&m_steady, &QTimer::timeout, this, [this] { m_delay = FirstDelay; });
    m_titlePace.setSingleShot(true);
    m_titlePace.setInterval(TitlePace);
    connect(&m_titlePace, &QTimer::timeout, this, [this] {
        if (m_titleWaiting)
            showNewestTitle();
    });
}

void NowPlaying::setVolume(double volume)
{
    if (!std::isfinite(volume))
        return;
    volume = qBound(0.0, volume, 1.0);
    if (volume == m_volume)
        return;
    m_volume = volume;
    SharedPlayer::setVolume(volume);
    Q_EMIT volumeChanged(volume);
}

quint64 NowPlaying::begin(const QString &uris)
{
    reset(State::Playing, uris);
    return m_run;
}

void NowPlaying::end()
{
    reset(State::Stopped, QString());
}

void NowPlaying::reset(State state, const QString &uris)
{
    ++m_run;
    m_backOff.stop();
    m_steady.stop();
    m_broken.reset();
    m_titlePace.stop();
    m_titleWaiting = false;
    m_titleSource.reset();
    m_delay = FirstDelay;
    m_uris = uris;
    setTitle(QString());
    setStationName(QString());
    setState(state);
}

void NowPlaying::watch(const std::shared_ptr<PlayerItem> &shared, quint64 run)
{
    // Queued to this thread: the item speaks from GStreamer's threads. The item may be gone
    // by the time these handlers run: it is only compared, or read through a weak reference.
    PlayerItem *item = shared.get();
    connect(item, &PlayerItem::titleChanged, this, [this, run, weak = std::weak_ptr(shared)] {
        if (run != m_run)
            return;
        m_titleSource = weak;
        if (m_titlePace.isActive())
            m_titleWaiting = true;
        else
            showNewestTitle();
    });
    connect(item, &PlayerItem::organizationChanged, this, [this, run](const QString &name) {
        if (run == m_run)
            setStationName(name);
    });
    connect(item, &PlayerItem::interrupted, this, [this, item, run] { interrupted(item, run); });
    connect(item, &PlayerItem::resumed, this, [this, run] {
        if (run != m_run)
            return;
        m_steady.start(SteadyPlay);
        setState(State::Playing);
    });
    connect(item, &PlayerItem::halted, this, [this, run] {
        if (run == m_run)
            end();
    });
}

void NowPlaying::interrupted(PlayerItem *item, quint64 run)
{
    if (run != m_run)
        return;
    const std::shared_ptr<Player> player = SharedPlayer::get();
    if (!player || player->currentItem().get() != item)
        return;
    m_broken = player;
    m_steady.stop();
    setState(State::Reconnecting);
    m_backOff.start(m_delay);
    m_delay = qMin(m_delay * 2, LongestDelay);
}

void NowPlaying::reconnect()
{
    // Only the stream that broke off is got back, and only while it is the one installed.
    const std::shared_ptr<Player> player = m_broken.lock();
    if (player && player == SharedPlayer::get())
        player->reopen();
}

void NowPlaying::showNewestTitle()
{
    m_titleWaiting = false;
    if (const std::shared_ptr<PlayerItem> item = m_titleSource.lock())
        setTitle(item->title());
    m_titlePace.start();
}

void NowPlaying::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void NowPlaying::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged(title);
}

void NowPlaying::setStationName(const QString &name)
{
    if (name == m_stationName)
        return;
    m_stationName = name;
    Q_EMIT stationNameChanged(name);
}
