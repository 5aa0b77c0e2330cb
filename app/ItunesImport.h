#pragma once

#include "Record.h"
#include "WorkerThreads.h"

#include <QList>
#include <QObject>

#include <optional>

class AppDelegate;

// File ▸ Import iTunes Playlist…: the stream tracks of a playlist exported from iTunes join
// the list, tagged with the file's name. The file is read on a thread of ours, with a
// progress dialog that can cancel the read.
class ItunesImport : public QObject
{
    Q_OBJECT

public:
    explicit ItunesImport(AppDelegate *delegate);

    void openPanel();

Q_SIGNALS:
    // The import has ended: stations added, file refused, or reading cancelled.
    void finished();

private:
    void read(const QString &path);
    void finish(bool cancelled, const std::optional<QList<RecordRef>> &stations);

    AppDelegate *m_delegate;
    // A read in progress finishes before the import goes.
    WorkerThreads m_reads;
};
