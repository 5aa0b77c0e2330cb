// What a station URL that answers with a playlist costs over the stream it leads to. One
// Velmora plays, from loopback servers and interleaved run by run (each run in another
// order), a stream URL, a playlist named by its extension (read before anything opens), one
// served as audio/x-scpls under a name that says nothing and one of no telling name nor type
// (both found by GStreamer), each leading to a stream of its own; it reports the medians and
// the spread of the time from dial: to the station's ready marker, beside the median time of
// one plain read of a small document from the same server (a connection, a request, an
// answer: the round trip that a playlist may add). Measures and prints, never asserts.
//
// usage: bench_playlist_url [RUNS]   (9 by default)

#include "DocumentServer.h"
#include "Program.h"
#include "PropertyList.h"
#include "Station.h"
#include "StreamServer.h"
#include "UrlReader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

enum Form { Stream, Named, Typed, Found, Forms };
const char *const FormNames[] = {"stream URL", "named .pls", "audio/x-scpls, no telling name",
                                 "no telling name nor type"};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QByteArray pls(const QString &entry)
{
    return "[playlist]\nNumberOfEntries=1\nFile1=" + entry.toUtf8() + "\n";
}

QVariantMap station(const QString &name, const QString &uris)
{
    return {{Station::Name, name},
            {Station::Uris, uris},
            {Station::Kind, Station::DefaultTag},
            {Station::Stat, QString()}};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 9;

    StreamServer streams;
    DocumentServer documents;
    // One station for the first play, which starts GStreamer, then one of each form per run.
    QVariantList cast{station("Warm-up", streams.url("/tone.mp3?warm"))};
    for (int run = 0; run < runs; ++run) {
        const QString n = QString::number(run);
        cast.append(station("Stream " + n, streams.url("/tone.mp3?s" + n)));
        documents.serve("/n" + n + ".pls", "text/plain", pls(streams.url("/tone.mp3?n" + n)));
        cast.append(station("Named " + n, documents.url("/n" + n + ".pls")));
        documents.serve("/t" + n, "audio/x-scpls", pls(streams.url("/tone.mp3?t" + n)));
        cast.append(station("Typed " + n, documents.url("/t" + n)));
        documents.serve("/f" + n, "application/octet-stream", pls(streams.url("/tone.mp3?f" + n)));
        cast.append(station("Found " + n, documents.url("/f" + n)));
    }

    QTemporaryDir dir;
    const QString storePath = dir.filePath(QStringLiteral("velmora/defaults.plist"));
    QDir().mkpath(dir.filePath(QStringLiteral("velmora")));
    QFile store(storePath);
    store.open(QIODevice::WriteOnly);
    store.write(PropertyList::writeBinary(QVariantMap{{QStringLiteral("cast"), cast}}));
    store.close();

    Program program(std::make_unique<UserDefaults>(storePath));
    program.launch();
    QCoreApplication::processEvents();
    ArrayController *bank = program.window.bank();

    // The time from dial: until the row is marked ready; negative when it did not come up.
    auto play = [&](int row) {
        QElapsedTimer clock;
        bool ready = false;
        const QMetaObject::Connection marked =
            QObject::connect(bank, &ArrayController::rowsChanged, &app, [&] {
                if (bank->content().value(row)->string(Station::Stat) == Station::Playing) {
                    ready = true;
                    QCoreApplication::exit(0);
                }
            });
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &app, [] { QCoreApplication::exit(1); });
        timeout.start(30000);
        bank->setSelectionIndex(row);
        clock.start();
        program.delegate.dial();
        QApplication::exec();
        const double ms = clock.nsecsElapsed() / 1e6;
        QObject::disconnect(marked);
        return ready ? ms : -1.0;
    };

    if (play(0) < 0) {
        std::fprintf(stderr, "the warm-up stream did not come up\n");
        return 1;
    }
    QList<double> times[Forms];
    QList<double> reads;
    UrlReader::Limits limits;
    limits.allowHttp = true;
    const UrlReader reader(limits);
    for (int run = 0; run < runs; ++run) {
        // Each run in another order, so that no form always follows the same one.
        for (int turn = 0; turn < Forms; ++turn) {
            const int form = (run + turn) % Forms;
            const double ms = play(1 + run * Forms + form);
            if (ms < 0) {
                std::fprintf(stderr, "%s of run %d did not come up\n", FormNames[form], run);
                return 1;
            }
            times[form].append(ms);
        }
        QElapsedTimer clock;
        clock.start();
        reader.get(QUrl(documents.url("/n" + QString::number(run) + ".pls")));
        reads.append(clock.nsecsElapsed() / 1e6);
    }
    program.delegate.applicationWillTerminate();

    const double stream = median(times[Stream]);
    const double trip = median(reads);
    std::printf("%-32s %24s %12s\n", "dial: to ready, ms", "median (lowest-highest)",
                "over stream");
    for (int form = 0; form < Forms; ++form) {
        const double ms = median(times[form]);
        const auto [low, high] = std::minmax_element(times[form].begin(), times[form].end());
        std::printf("%-32s %8.2f (%5.2f-%6.2f) %+12.2f\n", FormNames[form], ms, *low, *high,
                    ms - stream);
    }
    const auto [low, high] = std::minmax_element(reads.begin(), reads.end());
    std::printf("%-32s %8.2f (%5.2f-%6.2f)\n", "one read of a playlist", trip, *low, *high);
    for (int form = Named; form < Forms; ++form) {
        std::printf("target for %s: at most one read + 5 ms = %.2f ms over the stream: %s\n",
                    FormNames[form], trip + 5,
                    median(times[form]) - stream <= trip + 5 ? "met" : "MISSED");
    }
    return 0;
}
