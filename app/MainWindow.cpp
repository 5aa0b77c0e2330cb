#include "app/MainWindow.h"

#include "ui_InfoSheet.h"
#include "ui_MainWindow.h"

#include <QDropEvent>
#include <QMimeData>

namespace {

// The local files of a drag; other URLs and other payloads are not ours.
QStringList droppedFiles(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

bool takesDrop(const QMimeData *data)
{
    return !droppedFiles(data).isEmpty() ||
           (data && data->hasFormat(QLatin1String(DirectoryJson::MimeType)));
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::MainWindow>()),
      m_bank(new ArrayController(this))
{
    m_ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/velmora.svg")));

    // The objects of the interface are ready: wake the ones with behaviour of their own.
    m_ui->table->setOutlets(m_bank, m_ui->tags, m_ui->spin);
    m_ui->table->setFocus();

    // Files may land on the table too. The table's own drags move rows; a filter on its
    // viewport takes the file drops before the table and leaves everything else to it.
    setAcceptDrops(true);
    m_ui->table->viewport()->installEventFilter(this);
}

MainWindow::~MainWindow() = default;

ListView *MainWindow::table() const
{
    return m_ui->table;
}

QComboBox *MainWindow::tags() const
{
    return m_ui->tags;
}

BusyIndicator *MainWindow::spin() const
{
    return m_ui->spin;
}

QAction *MainWindow::quitAction() const
{
    return m_ui->quitAction;
}

QAction *MainWindow::helpAction() const
{
    return m_ui->helpAction;
}

QAction *MainWindow::checkForUpdatesAction() const
{
    return m_ui->checkForUpdatesAction;
}

QAction *MainWindow::infoAction() const
{
    return m_ui->infoAction;
}

QAction *MainWindow::openAction() const
{
    return m_ui->openAction;
}

QAction *MainWindow::expoAction() const
{
    return m_ui->expoAction;
}

QAction *MainWindow::impoAction() const
{
    return m_ui->impoAction;
}

QAction *MainWindow::ruinAction() const
{
    return m_ui->ruinAction;
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (takesDrop(event->mimeData()))
        event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    if (takesDrop(event->mimeData()))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    if (const QMimeData *data = event->mimeData();
        data && data->hasFormat(QLatin1String(DirectoryJson::MimeType))) {
        event->acceptProposedAction();
        Q_EMIT directoryStationsDropped(
            DirectoryJson::fromDrag(data->data(QLatin1String(DirectoryJson::MimeType))));
        return;
    }
    const QStringList paths = droppedFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    Q_EMIT filesDropped(paths);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->table->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
            event->ignore();
            dragEnterEvent(static_cast<QDragEnterEvent *>(event));
            return event->isAccepted();
        case QEvent::DragMove:
            event->ignore();
            dragMoveEvent(static_cast<QDragMoveEvent *>(event));
            return event->isAccepted();
        case QEvent::Drop:
            event->ignore();
            dropEvent(static_cast<QDropEvent *>(event));
            return event->isAccepted();
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QAction *MainWindow::dialAction() const
{
    return m_ui->dialAction;
}

QAction *MainWindow::volumeUpAction() const
{
    return m_ui->volumeUpAction;
}

QAction *MainWindow::volumeDownAction() const
{
    return m_ui->volumeDownAction;
}

QAction *MainWindow::findStationsAction() const
{
    return m_ui->findStationsAction;
}

QLabel *MainWindow::titleLine() const
{
    return m_ui->titleLine;
}

QSlider *MainWindow::volumeSlider() const
{
    return m_ui->volumeSlider;
}

Ui::InfoSheet &MainWindow::infoSheet()
{
    if (!m_infoUi) {
        m_infoUi = std::make_unique<Ui::InfoSheet>();
        m_info = new QDialog(this);
        m_infoUi->setupUi(m_info);
        // The tag box lists the tags but completes none: a completion would put a tag in place
        // of what was typed ("Jazz 1" becoming "Jazz 10", or "jazz" the "Jazz" of the list),
        // and Return must store exactly the text shown.
        m_infoUi->cbox->setCompleter(nullptr);
        m_info->setWindowModality(Qt::WindowModal);
        Q_EMIT infoSheetMade();
    }
    return *m_infoUi;
}

QDialog *MainWindow::info()
{
    infoSheet();
    return m_info;
}

QLineEdit *MainWindow::name()
{
    return infoSheet().name;
}

QLineEdit *MainWindow::wloc()
{
    return infoSheet().wloc;
}

QComboBox *MainWindow::cbox()
{
    return infoSheet().cbox;
}

QDialogButtonBox *MainWindow::infoButtons()
{
    return infoSheet().buttons;
}
