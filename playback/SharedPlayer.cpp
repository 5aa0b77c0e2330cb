/*
 * Swaps, starts and sets the volume of the program's current player under one non-recursive mutex,
 * so nothing that runs while it is held may call back into these functions.
 */
#include "SharedPlayer.h"

#include <QMutex>

namespace {

QMutex lock;
std::shared_ptr<Player> installed;
double volumeOfEveryPlayer = 1;

} // namespace

std::shared_ptr<Player> SharedPlayer::get()
{
    QMutexLocker locker(&lock);
    return installed;
}

void SharedPlayer::install(std::shared_ptr<Player> player)
{
    QMutexLocker locker(&lock);
    // Released here, before the new stream plays, so the two are never heard together.
    std::exchange(installed, std::move(player)).reset();
    installed->setVolume(volumeOfEveryPlayer);
    installed->play();
}

void SharedPlayer::whileInstalled(const std::shared_ptr<Player> &player,
                                  const std::function<void()> &job)
{
    QMutexLocker locker(&lock);
    // A null player is ruled out first: before the first start it would equal the empty reference,
    // and the job would run.
    if (player && player == installed)
        job();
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
