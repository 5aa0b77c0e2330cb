#pragma once

#include "DirectoryJson.h"
#include "Offer.h"
#include "Record.h"

#include <QList>
#include <QObject>
#include <QString>

class AppDelegate;

// The ways stations come into the list one by one or by the playlist: files and links
// dropped, pasted or opened, a playlist imported whole, a station typed in, stations of the
// directory. A URL the list knows already is refused with an alert, or skipped and counted.
class StationIntake : public QObject
{
    Q_OBJECT

public:
    explicit StationIntake(AppDelegate *delegate);

    // Files and links, in order: each adds a station tagged "Default" unless its URL cannot
    // be taken or is known already, which its own alert then tells.
    void offer(const QList<Offer> &offers);
    // Every entry of a playlist file as a station tagged with the file's name; URLs already
    // known are skipped, and the status line tells how many came in.
    void importPlaylist(const QString &path);
    // A station the user typed in: appended, its tag shown and its row selected, unless its
    // URL is known already.
    bool addStation(const QString &name, const QString &url, const QString &tag);
    // Stations of the directory, named, tagged with their first tag (else "Default").
    void addDirectoryStations(const QList<DirectoryEntry> &entries);

    void openDocument();
    void importPlaylistPanel();
    void addStationSheet();
    void paste();

private:
    // A station on its way into the list, under the name its alert would give; no station
    // when its URL could not be taken.
    struct Arrival
    {
        QString name;
        RecordRef station;
    };
    // The one way stations come in: each is added unless it has no URL or its URL is known
    // already, which its alert then tells; then the tag menu shows menuTag, unless a stream
    // plays, and its filter applies.
    void appendStations(const QList<Arrival> &arrivals, const QString &menuTag);
    void showTag(const QString &tag);

    AppDelegate *m_delegate;
};
