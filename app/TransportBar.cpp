/*
 * Keeps the play button's icon and tool tip and the station line in step with the player's state.
 * Signals from NowPlaying and renames in the bank all end in show(), which works out the whole row
 * afresh from the state and the station last passed to started(). That station is dropped as soon
 * as show() finds the player stopped.
 */
#include "TransportBar.h"

#include "Localization.h"
#include "Station.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace {

QIcon themeIcon(const QString &name, QStyle::StandardPixmap fallback)
{
    // fromTheme() gives a null icon when the theme has none by that name; the style's own picture
    // then stands in.
    const QIcon icon = QIcon::fromTheme(name);
    return icon.isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}

} // namespace

TransportBar::TransportBar(NowPlaying *playing, ArrayController *bank, QAction *dial,
                           QToolButton *button, QLabel *stationLine, QObject *parent)
    : QObject(parent), m_playing(playing), m_dial(dial), m_stationLine(stationLine)
{
    button->setDefaultAction(dial);
    QFont bold = stationLine->font();
    bold.setBold(true);
    stationLine->setFont(bold);
    connect(playing, &NowPlaying::stateChanged, this, &TransportBar::show);
    connect(playing, &NowPlaying::stationNameChanged, this, &TransportBar::show);
    // The user may rename the station that plays.
    connect(bank, &ArrayController::rowsChanged, this,
            [this](qsizetype, qsizetype, const QString &key) {
                if (key == Station::Name && m_station)
                    show();
            });
    show();
}

void TransportBar::started(const RecordRef &station)
{
    // The player must have left Stopped before this call: show() clears m_station while the state
    // still reads Stopped, and the line would be empty.
    m_station = station;
    show();
}

// Until this has run both icons are null, so the command shows none.
void TransportBar::loadIcons()
{
    m_playIcon = themeIcon(QStringLiteral("media-playback-start"), QStyle::SP_MediaPlay);
    m_stopIcon = themeIcon(QStringLiteral("media-playback-stop"), QStyle::SP_MediaStop);
    show();
}

void TransportBar::show()
{
    const bool stopped = m_playing->state() == NowPlaying::State::Stopped;
    if (m_dial) {
        m_dial->setIcon(stopped ? m_playIcon : m_stopIcon);
        m_dial->setToolTip(Localization::string(stopped ? QT_TRANSLATE_NOOP("Velmora", "Play")
                                                        : QT_TRANSLATE_NOOP("Velmora", "Stop")));
    }
    if (!m_stationLine)
        return;
    // The name the user knows the station by, or else the one the server gives it.
    if (stopped)
        m_station.reset();
    QString name = m_station ? m_station->string(Station::Name) : QString();
    if (name.isEmpty() && !stopped)
        name = m_playing->stationName();
    m_stationLine->setText(name);
    m_stationLine->setToolTip(stopped ? QString() : m_playing->uris());
}
