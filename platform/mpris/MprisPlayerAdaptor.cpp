/*
 * Passes the desktop's calls on as signals of the service and changes no state itself: after Play
 * or a new volume, the properties read as before until the owner sets the service anew.
 */
#include "MprisPlayerAdaptor.h"

#include <algorithm>

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service), m_service(service)
{}

QString MprisPlayerAdaptor::statusText(MprisService::Status status)
{
    switch (status) {
    case MprisService::Status::Playing:
        return QStringLiteral("Playing");
    case MprisService::Status::Paused:
        return QStringLiteral("Paused");
    case MprisService::Status::Stopped:
        break;
    }
    // Stopped ends here, as would a value outside the enum.
    return QStringLiteral("Stopped");
}

void MprisPlayerAdaptor::setVolume(double volume)
{
    // MPRIS lets a player go beyond full volume; this one stops at full. NaN is no volume.
    if (volume != volume)
        return;
    // 1.5 is asked for as 1, -0.2 as 0.
    Q_EMIT m_service->volumeRequested(std::clamp(volume, 0.0, 1.0));
}

void MprisPlayerAdaptor::PlayPause()
{
    Q_EMIT m_service->playPauseRequested();
}

void MprisPlayerAdaptor::Play()
{
    Q_EMIT m_service->playRequested();
}

void MprisPlayerAdaptor::Pause()
{
    Q_EMIT m_service->pauseRequested();
}

void MprisPlayerAdaptor::Stop()
{
    Q_EMIT m_service->stopRequested();
}
