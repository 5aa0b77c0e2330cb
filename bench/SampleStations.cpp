/*
 * Makes up station lists of any length for the benchmarks and turns them into the forms they need.
 * make() numbers the stations and draws a tag for each from the list that tags() combines, with a
 * fixed seed, so that repeated runs work on the same data. Its result can go to store(), which
 * builds the settings map, or to text(), which writes plain lines. Both keep the order of the list
 * they are given, and nothing is kept between calls.
 */
#include "SampleStations.h"

#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <random>

namespace SampleStations {

namespace {

// Twenty genres in ten flavours: two hundred tags, plain ones like "Rock" among them.
QStringList tags()
{
    const QStringList genres = {
        QStringLiteral("Rock"),  QStringLiteral("Jazz"),       QStringLiteral("Pop"),
        QStringLiteral("News"),  QStringLiteral("Classical"),  QStringLiteral("Country"),
        QStringLiteral("Blues"), QStringLiteral("Electronic"), QStringLiteral("Ambient"),
        QStringLiteral("Talk"),  QStringLiteral("Hip Hop"),    QStringLiteral("Reggae"),
        QStringLiteral("Soul"),  QStringLiteral("Folk"),       QStringLiteral("Metal"),
        QStringLiteral("Latin"), QStringLiteral("Oldies"),     QStringLiteral("Sports"),
        QStringLiteral("World"), QStringLiteral("Chillout")};
    const QStringList flavours = {QString(),
                                  QStringLiteral("Classic "),
                                  QStringLiteral("Modern "),
                                  QStringLiteral("Indie "),
                                  QStringLiteral("Smooth "),
                                  QStringLiteral("Live "),
                                  QStringLiteral("Local "),
                                  QStringLiteral("Retro "),
                                  QStringLiteral("Deep "),
                                  QStringLiteral("Euro ")};
    QStringList all;
    // Flavours are the outer loop and the empty one comes first, so the twenty plain genres lead
    // and "Classic Rock" follows at index 20. make() weighs tags by position, so this order
    // decides which are common.
    for (const QString &flavour : flavours)
        for (const QString &genre : genres)
            all.append(flavour + genre);
    return all;
}

} // namespace

std::vector<Station> make(int count)
{
    const QStringList names = tags();
    // Zipf-like weights: the first tags are on most stations, the last ones on a handful.
    std::vector<double> weights;
    // Ranks start at 1, as 0 would divide by zero. The first tag weighs 1, the second about 0.47
    // and the 200th about 0.003, so "Rock" is drawn some 340 times as often as "Euro Chillout".
    // The distribution scales the weights itself.
    for (qsizetype rank = 1; rank <= names.size(); ++rank)
        weights.push_back(1.0 / std::pow(static_cast<double>(rank), 1.1));
    std::mt19937 random(20240501);
    std::discrete_distribution<int> pick(weights.begin(), weights.end());

    std::vector<Station> stations;
    // A negative count would turn into a huge size_t and make reserve() throw; this way it gives
    // an empty list.
    stations.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const QString number = QString::number(i);
        stations.push_back({QStringLiteral("Station ") + number + QStringLiteral(" FM"),
                            QStringLiteral("http://stream") + number +
                                QStringLiteral(".example.net:8000/live.mp3"),
                            names.at(pick(random))});
    }
    return stations;
}

QVariantMap store(const std::vector<Station> &stations, const QString &heldTag)
{
    QVariantList cast;
    cast.reserve(static_cast<qsizetype>(stations.size()));
    for (const Station &station : stations)
        cast.append(QVariantMap{{QStringLiteral("name"), station.name},
                                {QStringLiteral("uris"), station.url},
                                {QStringLiteral("kind"), station.tag},
                                {QStringLiteral("stat"), QString(QStringLiteral(""))}});
    return {{QStringLiteral("cast"), cast}, {QStringLiteral("held"), heldTag}};
}

// One line per station, its fields parted by tabs, with a newline after the last one too. Nothing
// is escaped, so a field must hold neither character; those from make() do not.
QByteArray text(const std::vector<Station> &stations)
{
    QByteArray bytes;
    for (const Station &station : stations) {
        bytes += station.name.toUtf8();
        bytes += '\t';
        bytes += station.url.toUtf8();
        bytes += '\t';
        bytes += station.tag.toUtf8();
        bytes += '\n';
    }
    return bytes;
}

} // namespace SampleStations
