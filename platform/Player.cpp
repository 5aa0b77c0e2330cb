#include "platform/Player.h"

#include "platform/PlaybinModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QUrl>

#include <mutex>

namespace {

// The module is looked for beside the program first (a build folder), then in the program's
// own folder of the installed tree, found relative to the program so that any prefix works,
// then where the build left it (the test programs, which live elsewhere).
const VelmoraPlaybinApi *playbinApi()
{
    static const VelmoraPlaybinApi *api = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        const QString name = QStringLiteral("libvelmora-gstreamer.so");
        QStringList candidates;
        if (QCoreApplication::instance()) {
            const QDir programDir(QCoreApplication::applicationDirPath());
            candidates.append(programDir.filePath(name));
            candidates.append(programDir.filePath(QStringLiteral(VELMORA_MODULE_DIR "/") + name));
        }
        candidates.append(QStringLiteral(VELMORA_GSTREAMER_MODULE));
        // Kept loaded for the rest of the run: players may live until the very end.
        static QLibrary library;
        for (const QString &path : std::as_const(candidates)) {
            library.setFileName(path);
            using Entry = const VelmoraPlaybinApi *(*)();
            if (auto entry = reinterpret_cast<Entry>(library.resolve(VELMORA_PLAYBIN_API_SYMBOL))) {
                api = entry();
                return;
            }
        }
    });
    return api;
}

QByteArray audioSink()
{
    const QByteArray chosen = qgetenv("VELMORA_AUDIO_SINK");
    return chosen.isEmpty() ? QByteArrayLiteral("autoaudiosink") : chosen;
}

} // namespace

std::shared_ptr<Player> Player::playerWithPlayerItem(std::shared_ptr<PlayerItem> item)
{
    return std::shared_ptr<Player>(new Player(std::move(item)));
}

Player::Player(std::shared_ptr<PlayerItem> item) : m_item(std::move(item))
{
    if (!m_item->formsURL())
        return;
    if (const VelmoraPlaybinApi *api = playbinApi()) {
        m_playbin = api->create(QUrl(m_item->urlText()).toEncoded().constData(),
                                audioSink().constData(), &Player::onEvent, this);
    }
}

Player::~Player()
{
    if (m_playbin)
        playbinApi()->destroy(m_playbin);
}

void Player::play()
{
    m_rate = 1;
    if (m_playbin) {
        playbinApi()->play(m_playbin);
        return;
    }
    // Nothing can be opened: the item fails at once, on this thread.
    m_rate = 0;
    m_item->settle(PlayerItem::Failed);
}

void Player::pause()
{
    m_rate = 0;
    if (m_playbin)
        playbinApi()->pause(m_playbin);
}

void Player::onEvent(void *context, int event)
{
    auto *player = static_cast<Player *>(context);
    switch (event) {
    case VelmoraPlaybinPrerolled:
        player->m_item->settle(PlayerItem::ReadyToPlay);
        break;
    case VelmoraPlaybinError:
        player->m_rate = 0;
        player->m_item->settle(PlayerItem::Failed);
        break;
    case VelmoraPlaybinEnded:
        player->m_rate = 0;
        break;
    }
}
