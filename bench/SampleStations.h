#pragma once

#include <QString>
#include <QVariantMap>

#include <vector>

// A made-up station list of any size that looks like a real one: names and stream URLs
// numbered like a directory's, and about two hundred tags, a few of them on most stations.
// The same count always gives the same stations, so the store and the text file that the
// start-up programs read hold one list.
namespace SampleStations {

struct Station
{
    QString name;
    QString url;
    QString tag;
};

std::vector<Station> make(int count);

// The settings dictionary the program stores: "cast" holds the stations, "held" the tag.
QVariantMap store(const std::vector<Station> &stations, const QString &heldTag);

// One line per station: name, URL and tag separated by tabs.
QByteArray text(const std::vector<Station> &stations);

} // namespace SampleStations
