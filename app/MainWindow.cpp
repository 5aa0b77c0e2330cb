#include "MainWindow.h"

#include "DeferredIconStyle.h"
#include "FirstPaint.h"

#include "ui_InfoSheet.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QDropEvent>
#include <QMimeData>

namespace {

// Files, links and the directory window's stations are ours; the table's own drags of rows
// and other payloads are not.
bool takesDrop(const QMimeData *data)
{
    return !Offer::fromMimeData(data).isEmpty() ||
           (data && data->hasFormat(QLatin1String(DirectoryJson::MimeType)));
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::MainWindow>()),
      m_bank(new ArrayController(this)), m_paste(new QAction(this))
{
    // Before the menu bar is made: it asks for an icon it shows only when its menus do not fit.
    DeferredIconStyle::install();
    m_ui->setupUi(this);
    // The icon is drawn from its SVG, which loads Qt's SVG plugins: the window manager can
    // have it once the window is on screen.
    afterFirstPaint(m_ui->table->viewport(),
                    [this] { setWindowIcon(QIcon(QStringLiteral(":/velmora.svg"))); });
    // The empty list's hint is the longest text of the window, and drawing its glyphs the
    // first time costs about as much as the rest of the window's text: it follows in the
    // paint after the first.
    m_ui->table->setEmptyHintShown(false);
    afterFirstPaint(m_ui->table->viewport(), [this] { m_ui->table->setEmptyHintShown(true); });
    // The tag menu takes the width of its longest tag from the first paint on. Asked for
    // before, that follows every tag added from the store and makes the menu's list and its
    // popup there and then; its first showing measures the tags all the same.
    afterFirstPaint(m_ui->table->viewport(),
                    [this] { m_ui->tags->setSizeAdjustPolicy(QComboBox::AdjustToContents); });

    // The objects of the interface are ready: wake the ones with behaviour of their own.
    m_ui->table->setOutlets(m_bank, m_ui->tags, m_ui->spin);
    m_ui->table->setFocus();

    // Files may land on the table too. The table's own drags move rows; a filter on its
    // viewport takes the file drops before the table and leaves everything else to it.
    setAcceptDrops(true);
    m_ui->table->viewport()->installEventFilter(this);

    // Only on the table: a text field keeps its own paste.
    m_paste->setShortcut(QKeySequence::Paste);
    m_paste->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_ui->table->addAction(m_paste);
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

QAction *MainWindow::importPlaylistAction() const
{
    return m_ui->importPlaylistAction;
}

QAction *MainWindow::addStationAction() const
{
    return m_ui->addStationAction;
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
    const QList<Offer> offers = Offer::fromMimeData(event->mimeData());
    if (offers.isEmpty())
        return;
    event->acceptProposedAction();
    Q_EMIT dropped(offers);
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

QToolButton *MainWindow::playButton() const
{
    return m_ui->playButton;
}

QLabel *MainWindow::stationLine() const
{
    return m_ui->stationLine;
}

QMenu *MainWindow::stationMenu() const
{
    return m_ui->stationMenu;
}
