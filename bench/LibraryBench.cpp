// Main-thread costs of the station list with a hundred thousand stored stations, on a
// launched program: a reported change, and rebuilding the tag menu and filter. The store
// writes these start run on the writer thread and are waited for outside the timed part.

#include "LaunchedProgram.h"
#include "Localization.h"
#include "MainWindow.h"
#include "Program.h"
#include "PropertyList.h"
#include "SampleStations.h"
#include "Station.h"

#include <QComboBox>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int StationCount = 100000;

std::unique_ptr<LaunchedProgram> launched;

void selectTag(Program &program, const QString &tag)
{
    QComboBox *tags = program.window.tags();
    tags->setCurrentIndex(std::max(0, tags->findText(tag)));
    program.delegate.type();
    settle(program);
}

// A station's tag changed through the list: the table is told, and the delegate stores the
// list, which on the main thread means taking a snapshot and handing it over.
void ReportedChange(benchmark::State &state)
{
    Program &program = *launched->program;
    ArrayController *bank = program.window.bank();
    const QString rock = QStringLiteral("Rock");
    const QString jazz = QStringLiteral("Jazz");
    qsizetype next = 0;
    for (auto _ : state) {
        const QList<RecordRef> &arranged = bank->arrangedObjects();
        next = (next + 7919) % arranged.size();
        const RecordRef record = arranged.at(next);
        const QString &kind = record->string(Station::Kind) == rock ? jazz : rock;

        const auto start = std::chrono::steady_clock::now();
        bank->setValue(record, Station::Kind, kind);
        program.delegate.writeStations(); // the store's part, which follows the change at once
        state.SetIterationTime(secondsSince(start));

        settle(program);
    }
}

// What the tag menu costs after the tags changed: rebuilding it from every station, then
// filtering the list by the selected entry.
void XtagType(benchmark::State &state, const char *tag)
{
    Program &program = *launched->program;
    const QString selected = tag ? QString::fromUtf8(tag) : Localization::string("All");
    selectTag(program, selected);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        program.delegate.xtag();
        program.delegate.type();
        program.delegate.writeStations();
        state.SetIterationTime(secondsSince(start));

        settle(program);
    }
    state.counters["arranged"] =
        static_cast<double>(program.window.bank()->arrangedObjects().size());
    selectTag(program, Localization::string("All"));
}

// For information: what the writer thread and the start do with the whole store.
void WriteBinary(benchmark::State &state)
{
    const QVariantMap root =
        SampleStations::store(SampleStations::make(StationCount), QStringLiteral("All"));
    qint64 size = 0;
    for (auto _ : state) {
        const QByteArray bytes = PropertyList::writeBinary(root);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void ReadBinary(benchmark::State &state)
{
    const QByteArray bytes = PropertyList::writeBinary(
        SampleStations::store(SampleStations::make(StationCount), QStringLiteral("All")));
    for (auto _ : state) {
        // As the store is read at start: records held compactly.
        const QVariant root =
            PropertyList::read(bytes, nullptr, PropertyList::Dictionaries::Compact);
        benchmark::DoNotOptimize(root.constData());
    }
}

} // namespace

// One change per sample, so the median is that of single changes.
BENCHMARK(ReportedChange)->Apply(LaunchedProgram::singleSamples)->Repetitions(41);
BENCHMARK_CAPTURE(XtagType, all, nullptr)->Apply(LaunchedProgram::singleSamples);
BENCHMARK_CAPTURE(XtagType, rock, "Rock")->Apply(LaunchedProgram::singleSamples);
BENCHMARK(WriteBinary)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ReadBinary)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    return LaunchedProgram::runBenchmarks(argc, argv, StationCount, &launched);
}
