// Times one binary write of the settings of a long station list, held as the program holds it
// after reading its store and a first change: the records in the compact form, the list in
// parts. Prints each round, the median, and
// a checksum of the bytes, so that a change to the writer can be shown to write the same file.
//   bench_plist_write [STATIONS [ROUNDS]]     (defaults: 2000000 stations, 5 rounds)

#include "BinaryPlistWriter.h"
#include "ChunkedList.h"
#include "PropertyList.h"
#include "SampleStations.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    if (count < 0 || rounds < 1) {
        std::fprintf(stderr, "usage: %s [STATIONS [ROUNDS]]\n", argv[0]);
        return 2;
    }
    const QByteArray stored = PropertyList::writeBinary(
        SampleStations::store(SampleStations::make(count), QStringLiteral("All")));
    QVariantMap settings =
        PropertyList::read(stored, nullptr, PropertyList::Dictionaries::Compact).toMap();
    // After its first change the program holds the list in parts of 1,024 stations, which
    // share the records read.
    const QVariantList cast = settings.value(QStringLiteral("cast")).toList();
    QList<QVariantList> parts;
    for (qsizetype at = 0; at < cast.size(); at += 1024)
        parts.append(cast.mid(at, 1024));
    settings.insert(QStringLiteral("cast"), ChunkedList(parts).toVariant());

    std::vector<double> seconds;
    QByteArray bytes;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        bytes = BinaryPlistWriter::write(settings);
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        std::printf("round %d: %.3f s\n", round + 1, seconds.back());
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%d stations, %.1f MB: median %.3f s, best %.3f s; sha256 %s\n", count,
                double(bytes.size()) / 1e6, seconds[seconds.size() / 2], seconds.front(),
                QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().constData());
    return 0;
}
