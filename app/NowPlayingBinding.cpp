#include "NowPlayingBinding.h"

#include "Localization.h"
#include "NowPlaying.h"
#include "UserDefaults.h"

#include <QAction>

namespace {
// The steps of Ctrl+Up and Ctrl+Down on the slider's 0 to 100.
constexpr int VolumeStep = 5;

// A tool tip reads markup when its text looks like some; a name from the network is text.
QString plainToolTip(const QString &text)
{
    return Qt::mightBeRichText(text)
               ? QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>")
               : text;
}
} // namespace

NowPlayingBinding::NowPlayingBinding(NowPlaying *playing, QLabel *titleLine, QSlider *volumeSlider,
                                     QAction *volumeUp, QAction *volumeDown, UserDefaults *defaults,
                                     QObject *parent)
    : QObject(parent), m_playing(playing), m_titleLine(titleLine), m_volumeSlider(volumeSlider)
{
    connect(playing, &NowPlaying::stateChanged, this, &NowPlayingBinding::showNowPlaying);
    connect(playing, &NowPlaying::titleChanged, this, &NowPlayingBinding::showNowPlaying);
    connect(playing, &NowPlaying::stationNameChanged, this, &NowPlayingBinding::showNowPlaying);
    // The slider moves in hundredths; the volume set elsewhere (the store, the desktop's
    // controls) only moves the slider, so the finer value it was given stays.
    connect(volumeSlider, &QSlider::valueChanged, playing,
            [playing](int value) { playing->setVolume(value / 100.0); });
    connect(playing, &NowPlaying::volumeChanged, this, [this, defaults](double volume) {
        if (m_volumeSlider) {
            const QSignalBlocker quiet(m_volumeSlider);
            m_volumeSlider->setValue(qRound(volume * 100));
        }
        defaults->setValue(VolumeKey, volume);
    });
    connect(volumeUp, &QAction::triggered, this, [this] {
        if (m_volumeSlider)
            m_volumeSlider->setValue(m_volumeSlider->value() + VolumeStep);
    });
    connect(volumeDown, &QAction::triggered, this, [this] {
        if (m_volumeSlider)
            m_volumeSlider->setValue(m_volumeSlider->value() - VolumeStep);
    });
}

void NowPlayingBinding::showNowPlaying()
{
    if (m_titleLine) {
        m_titleLine->setText(m_playing->state() == NowPlaying::State::Reconnecting
                                 ? Localization::string("Reconnecting…")
                                 : m_playing->title());
        m_titleLine->setToolTip(plainToolTip(m_playing->stationName()));
    }
}
