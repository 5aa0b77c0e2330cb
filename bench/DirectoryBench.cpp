// The station directory window on the main thread: an answer of 100 and of 10,000 stations
// read and shown up to the end of the table's paint (the reading happens on a worker thread
// in the program; here it is timed with the rest as an upper bound, and on its own as the
// "parse_ms" counter), sorting 10,000 rows by each column, and typing a search against a
// loopback directory of 10,000 stations, where the longest time the main thread was held
// between two turns of its event loop is the "longest_stall_ms" counter.

#include "DirectoryWindow.h"
#include "FakeDirectory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

QByteArray answerOf(int count)
{
    return QJsonDocument(makeStations(count)).toJson(QJsonDocument::Compact);
}

// Runs the event loop for that long. QTest::qWait would sleep between its turns of the loop,
// which the heartbeat below would count as the main thread being held.
void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

QTableView *resultsOf(DirectoryWindow &window)
{
    return window.findChild<QTableView *>(QStringLiteral("results"));
}

void ShowAnswer(benchmark::State &state)
{
    const QByteArray answer = answerOf(int(state.range(0)));
    DirectoryClient::Options offline; // never asked: the window's own search is not used
    offline.servers = {QUrl(QStringLiteral("https://127.0.0.1:9/"))};
    DirectoryWindow window(offline);
    window.resize(900, 600);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        state.SkipWithError("the window was never shown");
    QTableView *results = resultsOf(window);
    double parse = 0;
    for (auto _ : state) {
        window.model()->clear();
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        const auto entries = DirectoryJson::stations(answer);
        parse = msSince(start);
        window.model()->append(*entries);
        results->viewport()->repaint();
        state.SetIterationTime(msSince(start) / 1000);
    }
    state.counters["parse_ms"] = parse;
}

void SortColumn(benchmark::State &state)
{
    const auto entries = DirectoryJson::stations(answerOf(10000));
    DirectoryClient::Options offline;
    offline.servers = {QUrl(QStringLiteral("https://127.0.0.1:9/"))};
    DirectoryWindow window(offline);
    window.resize(900, 600);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        state.SkipWithError("the window was never shown");
    window.model()->append(*entries);
    QTableView *results = resultsOf(window);
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        const auto start = std::chrono::steady_clock::now();
        results->sortByColumn(int(state.range(0)), order);
        results->viewport()->repaint();
        state.SetIterationTime(msSince(start) / 1000);
    }
}

void TypeSearch(benchmark::State &state)
{
    FakeDirectory directory(makeStations(10000));
    DirectoryWindow window(directory.options());
    window.resize(900, 600);
    window.showWindow();
    if (!QTest::qWaitForWindowExposed(&window))
        state.SkipWithError("the window was never shown");
    if (!QTest::qWaitFor([&] { return window.model()->rowCount() == 100; }, 30000))
        state.SkipWithError("no first page");
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("search"));

    // A heartbeat at every turn of the event loop: the longest gap is the longest time
    // anything held the main thread.
    QElapsedTimer clock;
    double longest = 0;
    qint64 last = 0;
    QTimer heartbeat;
    heartbeat.setInterval(0);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, (now - last) / 1e6);
        last = now;
    });
    double keyLongest = 0;
    const QString words = QStringLiteral("station 1 station 23 station 456 radio ");
    for (auto _ : state) {
        field->clear();
        runFor(400);
        clock.start();
        last = 0;
        longest = 0;
        heartbeat.start();
        const auto start = std::chrono::steady_clock::now();
        for (const QChar c : words) {
            const auto key = std::chrono::steady_clock::now();
            QTest::keyClicks(field, QString(c));
            keyLongest = std::max(keyLongest, msSince(key));
            // Between keystrokes a little longer than some typists' pause, so some searches
            // go out and their answers arrive while the typing goes on.
            runFor(std::rand() % 2 ? 90 : 300);
        }
        runFor(1000);
        heartbeat.stop();
        state.SetIterationTime(msSince(start) / 1000);
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["longest_key_ms"] = keyLongest;
    state.counters["searches"] = double(directory.requestsTo("/json/stations/search").size());
}

} // namespace

BENCHMARK(ShowAnswer)
    ->Arg(100)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(SortColumn)
    ->DenseRange(DirectoryModel::Name, DirectoryModel::Votes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);
BENCHMARK(TypeSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
