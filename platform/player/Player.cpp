#include "Player.h"

#include "LoadableModule.h"
#include "Log.h"
#include "PlaybinModule.h"

#include <QUrl>

#include <mutex>
#include <utility>

namespace {

const VelmoraPlaybinApi *playbinApi()
{
    return LoadableModule::api<VelmoraPlaybinApi>(
        "libvelmora-gstreamer.so", VELMORA_GSTREAMER_MODULE, VELMORA_PLAYBIN_API_SYMBOL);
}

QByteArray audioSink()
{
    const QByteArray chosen = qgetenv("VELMORA_AUDIO_SINK");
    return chosen.isEmpty() ? QByteArrayLiteral("autoaudiosink") : chosen;
}

// A radio that falls silent this long is reconnected; $VELMORA_SILENCE_SECONDS may shorten it.
unsigned silenceSeconds()
{
    bool ok = false;
    const uint chosen = qEnvironmentVariable("VELMORA_SILENCE_SECONDS").toUInt(&ok);
    return ok && chosen > 0 ? chosen : 10;
}

Player::Found foundPlaylist(const VelmoraPlaybinPlaylistFound &found)
{
    Player::Found playlist;
    playlist.playlist = true;
    if (found.body) {
        playlist.answered = true;
        playlist.contentType = found.contentType;
        playlist.body = QByteArray(found.body, qsizetype(found.size));
    }
    return playlist;
}

} // namespace

std::shared_ptr<Player> Player::playerWithPlayerItem(std::shared_ptr<PlayerItem> item)
{
    return std::shared_ptr<Player>(new Player(std::move(item), {}, false));
}

std::shared_ptr<Player> Player::playerWithPlayerItem(std::shared_ptr<PlayerItem> item,
                                                     Finder finder, bool findFirst)
{
    return std::shared_ptr<Player>(new Player(std::move(item), std::move(finder), findFirst));
}

Player::Player(std::shared_ptr<PlayerItem> item, Finder finder, bool findFirst)
    : m_item(std::move(item)), m_finder(std::move(finder)), m_source(m_item->urlText()),
      m_findFirst(findFirst && m_finder && m_item->formsURL())
{
    if (m_item->formsURL() && !m_findFirst)
        open();
}

void Player::warmUp()
{
    if (const VelmoraPlaybinApi *api = playbinApi())
        api->warmUp(audioSink().constData());
}

Player::~Player()
{
    if (m_playbin)
        playbinApi()->destroy(m_playbin);
}

void Player::open()
{
    if (const VelmoraPlaybinApi *api = playbinApi()) {
        m_playbin = api->create(QUrl(m_source).toEncoded().constData(), audioSink().constData(),
                                silenceSeconds(), &Player::onEvent, this);
        if (m_playbin)
            api->setVolume(m_playbin, m_volume);
    }
}

void Player::play()
{
    m_rate = 1;
    bool first = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_playbin) {
            playbinApi()->play(m_playbin);
            return;
        }
        // Asked at the first play, not before: the item's observers are registered by now.
        first = std::exchange(m_findFirst, false);
        if (!first && m_finding)
            return;
    }
    if (first && find({}))
        return;
    // Nothing can be opened: the item fails at once, on this thread.
    fail();
}

void Player::fail()
{
    m_rate = 0;
    m_item->settle(PlayerItem::Failed);
    Q_EMIT m_item->halted();
}

bool Player::find(const Found &found)
{
    m_finding = true;
    if (m_finder(weak_from_this(), found))
        return true;
    m_finding = false;
    return false;
}

void Player::openInstead(const QString &url)
{
    VelmoraPlaybin *previous = nullptr;
    bool opened = false;
    {
        std::lock_guard lock(m_mutex);
        // The stream that could not come up is silenced first, so that its last messages are
        // not taken for the new one's; it played nothing, and is taken down once the new one
        // is on its way rather than before.
        previous = std::exchange(m_playbin, nullptr);
        if (previous)
            playbinApi()->silence(previous);
        m_finding = false;
        if (!url.isEmpty()) {
            m_source = url;
            m_broken = false;
            open();
            if (m_playbin) {
                opened = true;
                // Paused, it still comes up, and its item tells so.
                if (m_rate != 0)
                    playbinApi()->play(m_playbin);
                else
                    playbinApi()->pause(m_playbin);
            }
        }
    }
    if (previous)
        playbinApi()->destroy(previous);
    if (opened || (!url.isEmpty() && find({})))
        return;
    fail();
}

QString Player::sourceText() const
{
    std::lock_guard lock(m_mutex);
    return m_source;
}

void Player::pause()
{
    m_rate = 0;
    std::lock_guard lock(m_mutex);
    if (m_playbin)
        playbinApi()->pause(m_playbin);
}

void Player::reopen()
{
    std::lock_guard lock(m_mutex);
    if (m_rate == 0 || !m_playbin)
        return;
    // The broken pipeline goes first, so that its last messages are not taken for the new
    // one's, and the two never play together.
    playbinApi()->destroy(std::exchange(m_playbin, nullptr));
    m_broken = false;
    open();
    if (m_playbin) {
        playbinApi()->play(m_playbin);
        return;
    }
    m_rate = 0;
    Q_EMIT m_item->halted();
}

void Player::setVolume(double volume)
{
    m_volume = volume;
    std::lock_guard lock(m_mutex);
    if (m_playbin)
        playbinApi()->setVolume(m_playbin, volume);
}

double Player::outputVolume()
{
    std::lock_guard lock(m_mutex);
    return m_playbin ? playbinApi()->outputVolume(m_playbin) : 0;
}

void Player::broke(const Found &found)
{
    if (m_item->status() != PlayerItem::ReadyToPlay) {
        if (m_finder) {
            // Once per pipeline: the finder answers for it, whatever else it reports.
            if (m_broken.exchange(true) || find(found))
                return;
        }
        // It never came up: a failure, not a break.
        m_rate = 0;
        m_item->settle(PlayerItem::Failed);
        Q_EMIT m_item->halted();
        return;
    }
    // One break per pipeline, however many elements report it; a paused player has no
    // stream to get back.
    if (m_rate != 0 && !m_broken.exchange(true)) {
        m_interrupted = true;
        Q_EMIT m_item->interrupted();
    }
}

void Player::onEvent(void *context, int event, const void *data)
{
    auto *player = static_cast<Player *>(context);
    const auto *text = static_cast<const char *>(data);
    switch (event) {
    case VelmoraPlaybinPrerolled:
        player->m_item->settle(PlayerItem::ReadyToPlay);
        if (player->m_interrupted.exchange(false))
            Q_EMIT player->m_item->resumed();
        break;
    case VelmoraPlaybinError:
    case VelmoraPlaybinCutOff:
        player->broke({});
        break;
    case VelmoraPlaybinPlaylist:
        player->broke(foundPlaylist(*static_cast<const VelmoraPlaybinPlaylistFound *>(data)));
        break;
    case VelmoraPlaybinEnded:
        player->m_rate = 0;
        Q_EMIT player->m_item->halted();
        break;
    case VelmoraPlaybinTitle:
        player->m_item->setTitle(QString::fromUtf8(text));
        break;
    case VelmoraPlaybinOrganization:
        player->m_item->setOrganization(QString::fromUtf8(text));
        break;
    case VelmoraPlaybinMissing:
        Log::write(QStringLiteral("missing ") + QString::fromUtf8(text));
        break;
    }
}
