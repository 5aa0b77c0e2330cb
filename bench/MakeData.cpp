// Writes one made-up station list twice: as Velmora's settings store and as the plain text
// file that bench_startup_baseline reads.

#include "PropertyList.h"
#include "SampleStations.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

bool save(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool ok = false;
    const int count = argc == 4 ? QString::fromLocal8Bit(argv[1]).toInt(&ok) : 0;
    if (!ok || count < 0) {
        std::fprintf(stderr, "usage: %s COUNT STORE_PATH TEXT_PATH\n", argv[0]);
        return 2;
    }
    const std::vector<SampleStations::Station> stations = SampleStations::make(count);
    // "All" shows every station, as the baseline does.
    const QByteArray store =
        PropertyList::writeBinary(SampleStations::store(stations, QStringLiteral("All")));
    const bool written = save(QString::fromLocal8Bit(argv[2]), store) &&
                         save(QString::fromLocal8Bit(argv[3]), SampleStations::text(stations));
    return written ? 0 : 1;
}
