// Main-thread costs of stations coming in on a launched program with a hundred thousand
// stations: File ▸ Import Playlist of a 10,000-entry M3U and of a 10,000-entry PLS (the file
// read, its entries, the known URLs, the stations appended, the menu and the filter), and one
// station typed in through Add Station. The store's snapshot is timed with the change, as the
// table benchmarks time it; the repaint that follows is timed apart ("paint_ms").

#include "LaunchedProgram.h"
#include "Localization.h"
#include "MainWindow.h"
#include "Program.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <numeric>

namespace {

constexpr int StationCount = 100000;
constexpr int EntryCount = 10000;

std::unique_ptr<LaunchedProgram> launched;

QString writePlaylist(const QString &name, const QByteArray &bytes)
{
    const QString path = launched->dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

QByteArray m3u()
{
    QByteArray bytes = "#EXTM3U\r\n";
    for (int i = 1; i <= EntryCount; ++i)
        bytes += "#EXTINF:-1,Imported Radio " + QByteArray::number(i) +
                 "\r\nhttp://import.example:8000/stream/" + QByteArray::number(i) + "\r\n";
    return bytes;
}

QByteArray pls()
{
    QByteArray bytes = "[playlist]\nNumberOfEntries=" + QByteArray::number(EntryCount) + "\n";
    for (int i = 1; i <= EntryCount; ++i) {
        const QByteArray n = QByteArray::number(i);
        bytes += "File" + n + "=http://import.example:8000/stream/" + n + "\nTitle" + n +
                 "=Imported Radio " + n + "\nLength" + n + "=-1\n";
    }
    return bytes + "Version=2\n";
}

// Takes out what the import added (it is the whole of what its tag shows) and shows "All".
void undoImport(Program &program)
{
    ArrayController *bank = program.window.bank();
    QList<qsizetype> rows(bank->arrangedObjects().size());
    std::iota(rows.begin(), rows.end(), 0);
    bank->removeObjectsAtArrangedObjectIndexes(rows);
    program.delegate.xtag();
    QComboBox *tags = program.window.tags();
    tags->setCurrentIndex(0);
    program.delegate.type();
    settle(program);
}

void ImportPlaylist(benchmark::State &state, const char *name)
{
    Program &program = *launched->program;
    const QString path =
        writePlaylist(QString::fromUtf8(name), QByteArray(name).endsWith(".pls") ? pls() : m3u());
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the playlist");
        return;
    }
    double paint = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        program.delegate.importPlaylist(path);
        program.delegate.writeStations();
        state.SetIterationTime(secondsSince(start));
        paint += settle(program);
        if (program.window.bank()->content().size() != StationCount + EntryCount) {
            state.SkipWithError("the import did not add every entry");
            return;
        }
        undoImport(program);
    }
    state.counters["paint_ms"] = paint * 1000 / static_cast<double>(state.iterations());
}

void AddStation(benchmark::State &state)
{
    Program &program = *launched->program;
    ArrayController *bank = program.window.bank();
    int round = 0;
    for (auto _ : state) {
        const QString url = QStringLiteral("https://typed.example/") + QString::number(round++);
        const auto start = std::chrono::steady_clock::now();
        const bool added = program.delegate.addStation(QString(), url, QStringLiteral("Typed"));
        program.delegate.writeStations();
        state.SetIterationTime(secondsSince(start));
        if (!added || bank->content().size() != StationCount + 1) {
            state.SkipWithError("the station was not added");
            return;
        }
        settle(program);
        undoImport(program);
    }
}

} // namespace

BENCHMARK_CAPTURE(ImportPlaylist, m3u, "Directory.m3u")->Apply(LaunchedProgram::singleSamples);
BENCHMARK_CAPTURE(ImportPlaylist, pls, "Directory.pls")->Apply(LaunchedProgram::singleSamples);
BENCHMARK(AddStation)->Apply(LaunchedProgram::singleSamples);

int main(int argc, char **argv)
{
    return LaunchedProgram::runBenchmarks(argc, argv, StationCount, &launched);
}
