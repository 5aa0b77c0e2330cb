// Main-thread costs of the station table with a hundred thousand stations on a launched
// program: removing a thousand selected rows once the sheet is answered, one drag move, with
// every station shown and under a tag, and one dropped playlist file. The store write each change
// starts runs on the writer thread and is waited for outside the timed part; the repaint that
// follows is timed apart and shown as the "paint_ms" counter.

#include "LaunchedProgram.h"
#include "ListView.h"
#include "Localization.h"
#include "MainWindow.h"
#include "Program.h"
#include "Station.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int StationCount = 100000;
constexpr int RemovedCount = 1000;

std::unique_ptr<LaunchedProgram> launched;

void selectTag(Program &program, const QString &tag)
{
    QComboBox *tags = program.window.tags();
    tags->setCurrentIndex(std::max(0, tags->findText(tag)));
    program.delegate.type();
    settle(program);
}

QMessageBox *sheet(MainWindow &window)
{
    for (QMessageBox *box : window.findChildren<QMessageBox *>())
        if (box->isVisible())
            return box;
    return nullptr;
}

// Delete on a thousand rows spread over the table, then OK: the removal is timed from the
// answer on. The stations come back at the end afterwards, untimed.
void RemoveSelected(benchmark::State &state)
{
    Program &program = *launched->program;
    ArrayController *bank = program.window.bank();
    ListView *table = program.window.table();
    double paint = 0;
    for (auto _ : state) {
        QList<qsizetype> rows;
        const qsizetype step = bank->arrangedObjects().size() / RemovedCount;
        for (qsizetype i = 0; i < RemovedCount; ++i)
            rows.append(i * step + 7);
        QList<RecordRef> removed;
        for (qsizetype row : std::as_const(rows))
            removed.append(bank->arrangedObjects().at(row));
        bank->setSelectionIndexes(rows);
        settle(program);
        QTest::keyClick(table, Qt::Key_Delete);
        QMessageBox *box = sheet(program.window);
        if (!box) {
            state.SkipWithError("no confirmation sheet");
            return;
        }

        const auto start = std::chrono::steady_clock::now();
        QTest::keyClick(box, Qt::Key_Return);
        program.delegate.writeStations(); // the store's part, which follows the removal at once
        state.SetIterationTime(secondsSince(start));

        paint += settle(program);
        bank->addObjects(removed);
        settle(program);
    }
    state.counters["paint_ms"] = paint * 1000 / static_cast<double>(state.iterations());
    state.counters["arranged"] = static_cast<double>(bank->arrangedObjects().size());
}

// One row dropped elsewhere, as the window hands the drop to the table; under a tag the
// filter is set again as well.
void DragMove(benchmark::State &state, const char *tag)
{
    Program &program = *launched->program;
    ArrayController *bank = program.window.bank();
    ListView *table = program.window.table();
    selectTag(program, tag ? QString::fromUtf8(tag) : Localization::string("All"));
    double paint = 0;
    int round = 0;
    for (auto _ : state) {
        // A row far down the list goes to the second visible row, and back again next time.
        const qsizetype far = bank->arrangedObjects().size() - 3;
        table->scrollToTop();
        settle(program);
        const int dropRow = round++ % 2 ? static_cast<int>(far) : 1;
        const qsizetype source = dropRow == 1 ? far : 1;
        QMimeData data;
        table->writeRows(IndexSet::fromPositions({source}), &data);
        // Dropping below the last row needs it in view; the middle of row 1 is always in view.
        if (dropRow != 1)
            table->scrollTo(table->model()->index(dropRow, 1));
        settle(program);
        const QPoint at = table->visualRect(table->model()->index(dropRow, 1)).center();
        // The drag comes over the table first, as it does on screen.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(table->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(table->viewport(), &move);

        const auto start = std::chrono::steady_clock::now();
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(table->viewport(), &drop);
        program.delegate.writeStations(); // the store's part, which follows the move at once
        state.SetIterationTime(secondsSince(start));

        if (!drop.isAccepted()) {
            state.SkipWithError("drop refused");
            return;
        }
        paint += settle(program);
    }
    state.counters["paint_ms"] = paint * 1000 / static_cast<double>(state.iterations());
    state.counters["arranged"] = static_cast<double>(bank->arrangedObjects().size());
    selectTag(program, Localization::string("All"));
}

// One playlist file dropped on the window while the table shows every station: the tag a
// drop gives ("Default") is on all of them, as on a list that came in by drops. The station
// is added, the menu rebuilt and the filter set again; the table is told of one row.
void DropOneFile(benchmark::State &state)
{
    Program &program = *launched->program;
    ArrayController *bank = program.window.bank();
    ListView *table = program.window.table();
    bank->setValueForAll(Station::Kind, Station::DefaultTag);
    program.delegate.xtag();
    selectTag(program, Station::DefaultTag);
    QTemporaryDir files;
    double paint = 0;
    // Counted across the repeats, each a call of its own: every drop brings a URL the list
    // does not know yet, never the refusal of a known one.
    static int round = 0;
    const qsizetype before = bank->content().size();
    for (auto _ : state) {
        const QString path = files.filePath(QStringLiteral("Dropped %1.m3u").arg(round));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(QStringLiteral("http://dropped%1.example/\n").arg(round++).toUtf8()) < 0) {
            state.SkipWithError("no playlist file");
            return;
        }
        file.close();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QWidget *target = table->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);

        const auto start = std::chrono::steady_clock::now();
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        program.delegate.writeStations(); // the store's part, which follows the drop at once
        state.SetIterationTime(secondsSince(start));

        if (!drop.isAccepted()) {
            state.SkipWithError("drop refused");
            return;
        }
        paint += settle(program);
    }
    if (bank->content().size() != before + state.iterations())
        state.SkipWithError("a dropped file gave no station");
    state.counters["paint_ms"] = paint * 1000 / static_cast<double>(state.iterations());
    state.counters["arranged"] = static_cast<double>(bank->arrangedObjects().size());
}

} // namespace

// One removal or move per sample, so the median is that of single ones.
BENCHMARK(RemoveSelected)->Apply(LaunchedProgram::singleSamples);
BENCHMARK_CAPTURE(DragMove, all, nullptr)->Apply(LaunchedProgram::singleSamples);
BENCHMARK_CAPTURE(DragMove, rock, "Rock")->Apply(LaunchedProgram::singleSamples);
// Last: it retags every station.
BENCHMARK(DropOneFile)->Apply(LaunchedProgram::singleSamples);

int main(int argc, char **argv)
{
    return LaunchedProgram::runBenchmarks(argc, argv, StationCount, &launched);
}
