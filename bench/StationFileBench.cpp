// Export and re-import of a station list through the station file, as expo: and impo: do
// them: write the file atomically, read it back and append its records to a list.
// Prints: stations export-seconds import-seconds file-MB
// Usage: bench_station_file FOLDER [STATIONS]

#include "ArrayController.h"
#include "SampleStations.h"
#include "Station.h"
#include "StationFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const int count = argc > 2 ? std::atoi(argv[2]) : 100000;
    const QString path =
        QString::fromLocal8Bit(argv[1]) + QStringLiteral("/Exported Stations.plist");
    ArrayController bank;
    QList<RecordRef> stations;
    for (const SampleStations::Station &s : SampleStations::make(count))
        stations.append(Station::make(s.name, s.url, s.tag, Station::NoMarker));
    bank.setContent(stations);

    QElapsedTimer timer;
    timer.start();
    if (!StationFile::write(path, bank.content()))
        return 1;
    const double exported = timer.nsecsElapsed() / 1e9;

    timer.restart();
    const auto records = StationFile::read(path);
    if (!records)
        return 1;
    bank.addObjects(*records);
    const double imported = timer.nsecsElapsed() / 1e9;
    std::printf("%d %.3f %.3f %.1f\n", count, exported, imported, QFileInfo(path).size() / 1e6);
    return bank.content().size() == 2 * count ? 0 : 1;
}
