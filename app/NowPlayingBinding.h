#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QSlider>
#include <QString>

class NowPlaying;
class QAction;
class UserDefaults;

// What plays, shown in the window: the title line (the stream's title, or "Reconnecting…",
// with the station's name as its tool tip) and the volume slider with its two menu items.
// The volume set through the slider is stored for the next start.
class NowPlayingBinding : public QObject
{
    Q_OBJECT

public:
    NowPlayingBinding(NowPlaying *playing, QLabel *titleLine, QSlider *volumeSlider,
                      QAction *volumeUp, QAction *volumeDown, UserDefaults *defaults,
                      QObject *parent);

    // The settings key of the volume, a real from 0 to 1, read back at start.
    static inline const QString VolumeKey = QStringLiteral("volume");

private:
    void showNowPlaying();

    NowPlaying *m_playing;
    QPointer<QLabel> m_titleLine;
    QPointer<QSlider> m_volumeSlider;
};
