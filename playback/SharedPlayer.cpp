#include "playback/SharedPlayer.h"

#include <QMutex>

namespace {

const QString StatusKey = QStringLiteral("status");

QMutex lock;
std::shared_ptr<Player> installed;
double volumeOfEveryPlayer = 1;

} // namespace

std::shared_ptr<Player> SharedPlayer::get()
{
    QMutexLocker locker(&lock);
    return installed;
}

void SharedPlayer::install(std::shared_ptr<Player> player, KeyValueObserver *observer)
{
    QMutexLocker locker(&lock);
    std::shared_ptr<Player> previous = std::exchange(installed, std::move(player));
    if (previous) {
        // A notice of the replaced stream would only mark a station that no longer plays.
        previous->currentItem()->removeObserver(observer, StatusKey);
        // Released here, before the new stream plays, so the two are never heard together.
        previous.reset();
    }
    installed->currentItem()->addObserver(observer, StatusKey);
    installed->setVolume(volumeOfEveryPlayer);
    installed->play();
}

void SharedPlayer::whileInstalled(const std::shared_ptr<Player> &player,
                                  const std::function<void()> &job)
{
    QMutexLocker locker(&lock);
    if (player && player == installed)
        job();
}

void SharedPlayer::forget(KeyValueObserver *observer)
{
    QMutexLocker locker(&lock);
    if (installed)
        installed->currentItem()->removeObserver(observer, StatusKey);
}

void SharedPlayer::setVolume(double volume)
{
    QMutexLocker locker(&lock);
    volumeOfEveryPlayer = volume;
    if (installed)
        installed->setVolume(volume);
}

double SharedPlayer::volume()
{
    QMutexLocker locker(&lock);
    return volumeOfEveryPlayer;
}
