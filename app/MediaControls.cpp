#include "MediaControls.h"
#include "AppDelegate.h"
#include "Station.h"

MediaControls::MediaControls(AppDelegate *delegate, QMainWindow *window, QObject *parent)
    : QObject(parent), m_delegate(delegate), m_window(window)
{
    NowPlaying *playing = delegate->nowPlaying();
    connect(playing, &NowPlaying::stateChanged, this, &MediaControls::show);
    connect(playing, &NowPlaying::titleChanged, this, &MediaControls::show);
    connect(playing, &NowPlaying::stationNameChanged, this, &MediaControls::show);
    connect(playing, &NowPlaying::volumeChanged, &m_service, &MprisService::setVolume);
    m_service.setVolume(playing->volume());

    connect(&m_service, &MprisService::playPauseRequested, delegate,
            [delegate] { delegate->dial(); });
    connect(&m_service, &MprisService::playRequested, this, &MediaControls::play);
    connect(&m_service, &MprisService::pauseRequested, this, &MediaControls::pause);
    connect(&m_service, &MprisService::stopRequested, this, &MediaControls::pause);
    connect(&m_service, &MprisService::volumeRequested, playing, &NowPlaying::setVolume);
    connect(&m_service, &MprisService::raiseRequested, this, [this] {
        if (m_window) {
            m_window->showNormal();
            m_window->raise();
            m_window->activateWindow();
        }
    });
    // Closing the main window is how Velmora quits: the quit steps run as they always do.
    connect(&m_service, &MprisService::quitRequested, this, [this] {
        if (m_window)
            m_window->close();
    });

    // A desktop without a session bus has no media controls to serve: Velmora runs without.
    m_service.registerOnSessionBus();
}

void MediaControls::show()
{
    const NowPlaying *playing = m_delegate->nowPlaying();
    m_service.setStatus(playing->state() == NowPlaying::State::Stopped
                            ? MprisService::Status::Stopped
                            : MprisService::Status::Playing);
    // The name the station gives itself, or else the one it has in the list.
    QString album = playing->stationName();
    if (album.isEmpty() && !playing->uris().isEmpty() && m_delegate->bank) {
        for (const RecordRef &record : m_delegate->bank->content()) {
            if (record->string(Station::Uris) == playing->uris()) {
                album = record->string(Station::Name);
                break;
            }
        }
    }
    m_service.setTrack(playing->uris(), playing->title(), album);
}

QString MediaControls::selectedUris() const
{
    const ArrayController *bank = m_delegate->bank;
    if (!bank || bank->selectionIndex() == ArrayController::NotFound)
        return {};
    const RecordRef selected = bank->arrangedObjects().value(bank->selectionIndex());
    return selected ? selected->string(Station::Uris) : QString();
}

// Play starts the selected station, or switches to it, but never stops the one that plays,
// as the play command would when it is the selected one.
void MediaControls::play()
{
    const NowPlaying *playing = m_delegate->nowPlaying();
    const QString uris = selectedUris();
    if (uris.isNull())
        return;
    // The stream may still be opening, before the player that plays it is in place.
    if (playing->state() == NowPlaying::State::Playing && playing->uris() == uris)
        return;
    if (Playback::decide(true, uris) == Playback::Command::Start)
        m_delegate->dial();
}

// A radio stream is not held where it stopped: pause stops as stop does, and starts nothing.
void MediaControls::pause()
{
    if (m_delegate->nowPlaying()->state() != NowPlaying::State::Stopped)
        m_delegate->stopPlaying();
}
