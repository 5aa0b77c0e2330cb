#include "ItunesImport.h"

#include "AppDelegate.h"
#include "DroppedFile.h"
#include "FilePanel.h"
#include "ITunesLibrary.h"
#include "Localization.h"
#include "Log.h"
#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>

namespace {

// A panel's message is too long for its title: it shows inside the panel, over the files,
// and the title is the menu item's. The desktop's own dialog would have no room for it.
void explainInPanel(QFileDialog *panel, MainWindow *mainWindow)
{
    panel->setOption(QFileDialog::DontUseNativeDialog);
    auto *grid = qobject_cast<QGridLayout *>(panel->layout());
    if (!grid || !mainWindow)
        return;
    auto *message = new QLabel(panel->windowTitle(), panel);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    panel->setWindowTitle(mainWindow->ruinAction()->iconText());
}

// An iTunes library being read on the global queue, shared by the task and the main thread.
struct ItunesRead
{
    QString path;
    QString kind;
    std::atomic<qint64> bytesRead = 0;
    std::atomic<bool> cancelled = false;
};

} // namespace

ItunesImport::ItunesImport(AppDelegate *delegate) : m_delegate(delegate) {}

void ItunesImport::openPanel()
{
    QWidget *window = m_delegate->window;
    if (!window)
        return;
    QFileDialog *panel = FilePanel::make(
        window,
        QT_TRANSLATE_NOOP("Velmora", "Select XML file exported from iTunes. Found links will take "
                                     "the name of document title as tag."),
        QT_TRANSLATE_NOOP("Velmora", "iTunes playlists"), QStringLiteral("xml"));
    panel->setFileMode(QFileDialog::ExistingFile);
    explainInPanel(panel, qobject_cast<MainWindow *>(window));
    connect(panel, &QFileDialog::fileSelected, this, &ItunesImport::read);
    panel->open();
}

void ItunesImport::read(const QString &path)
{
    // A library can be hundreds of megabytes: it is read on a thread of ours while the
    // window stays responsive, and only the adding of its stations comes back here.
    auto job = std::make_shared<ItunesRead>();
    job->path = path;
    job->kind = DroppedFile::name(path);
    const qint64 size = QFileInfo(path).size();

    auto *progress = new QProgressDialog(m_delegate->window);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setWindowModality(Qt::WindowModal);
    progress->setLabelText(Localization::string("Reading the iTunes playlist…"));
    // Once the dialog shows, its setValue runs the event loop (the dialog is modal), and the
    // read's end, coming in meanwhile, would close and free the dialog under it: from then on
    // the ticker moves the bar itself. Until then setValue decides when the dialog shows.
    auto *bar = new QProgressBar;
    progress->setBar(bar);
    progress->setRange(0, 1000);
    progress->setMinimumDuration(400);
    connect(progress, &QProgressDialog::canceled, progress, [job] { job->cancelled = true; });
    auto *ticker = new QTimer(progress);
    connect(ticker, &QTimer::timeout, progress, [progress, bar, job, size] {
        if (size <= 0)
            return;
        const int value = int(qMin<qint64>(999, job->bytesRead * 1000 / size));
        if (progress->isVisible())
            bar->setValue(value);
        else
            progress->setValue(value);
    });
    ticker->start(100);
    QPointer<QProgressDialog> shown(progress);

    QPointer<ItunesImport> self(this);
    m_reads.start([self, job, shown, ticker] {
        std::optional<QList<RecordRef>> stations;
        QFile file(job->path);
        if (QFileInfo(job->path).isFile() && file.open(QIODevice::ReadOnly)) {
            stations = ITunesLibrary::read(&file, job->kind, [&job](qint64 bytesRead) {
                job->bytesRead = bytesRead;
                return !job->cancelled;
            });
        }
        // Posted to the application, which outlives every window: the import may be gone
        // by the time the file is read.
        QMetaObject::invokeMethod(
            qApp,
            [self, job, shown, ticker, stations = std::move(stations)] {
                // Read before the progress closes: closing it counts as its cancel.
                const bool cancelled = job->cancelled;
                if (shown) {
                    // The ticker is the dialog's: it goes with it, and stops before it, so
                    // that nothing moves a closed dialog that waits to be freed.
                    ticker->stop();
                    shown->disconnect();
                    shown->close();
                }
                if (self)
                    self->finish(cancelled, stations);
            },
            Qt::QueuedConnection);
    });
}

void ItunesImport::finish(bool cancelled, const std::optional<QList<RecordRef>> &stations)
{
    // Stopped by the user: nothing to add and nothing to tell.
    if (!cancelled && !stations)
        Log::write(FilePanel::notAppropriate());
    if (!cancelled && stations) {
        if (m_delegate->bank)
            m_delegate->bank->addObjects(*stations);
        m_delegate->xtag();
        m_delegate->type();
    }
    Q_EMIT finished();
}
