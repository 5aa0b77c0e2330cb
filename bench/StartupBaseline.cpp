// The plainest Qt program that shows the same stations: read from a text file into a vector,
// shown through a minimal model in a table with fixed row heights, and quit on the table's
// first paint. What Velmora's start-up is measured against.

#include "FirstPaintQuit.h"
#include "StationTableModel.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMainWindow>
#include <QTableView>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA_FILE\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<StationTableModel::Station> stations;
    const QList<QByteArray> lines = file.readAll().split('\n');
    stations.reserve(static_cast<size_t>(lines.size()));
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 3)
            stations.push_back({QString::fromUtf8(fields.at(0)), QString::fromUtf8(fields.at(1)),
                                QString::fromUtf8(fields.at(2))});
    }

    QMainWindow window;
    auto *table = new QTableView(&window);
    table->setModel(new StationTableModel(std::move(stations), table));
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    window.setCentralWidget(table);
    // The size of Velmora's main window, so both paint the same number of rows.
    window.resize(560, 420);
    new FirstPaintQuit(table->viewport());
    window.show();
    return QApplication::exec();
}
