#pragma once

#include "ArrayController.h"
#include "NowPlaying.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

class QAction;
class QLabel;
class QToolButton;

// The row under the table: the play command's button, whose icon tells whether a stream
// plays, the name of the station that plays (opens, or reconnects) beside the stream's title,
// and the volume. The title line and the volume are the main controller's; this adds the
// button and the station's name.
class TransportBar : public QObject
{
    Q_OBJECT

public:
    TransportBar(NowPlaying *playing, ArrayController *bank, QAction *dial, QToolButton *button,
                 QLabel *stationLine, QObject *parent = nullptr);

    // The play command started this station.
    void started(const RecordRef &station);

    // Takes the play and stop icons from the desktop's theme. The first icon makes Qt read
    // the whole theme, so this waits until the window is on screen.
    void loadIcons();

private:
    void show();

    NowPlaying *m_playing;
    QPointer<QAction> m_dial;
    QPointer<QLabel> m_stationLine;
    RecordRef m_station;
    QIcon m_playIcon;
    QIcon m_stopIcon;
};
