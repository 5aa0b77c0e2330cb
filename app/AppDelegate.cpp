#include "app/AppDelegate.h"

#include "app/AddStationDialog.h"
#include "app/FirstPaint.h"
#include "app/MainWindow.h"
#include "app/SleepTimer.h"
#include "app/StationMenu.h"
#include "app/TransportBar.h"
#include "app/TrayIcon.h"
#include "app/WindowMemory.h"
#include "directory/DirectoryWindow.h"
#include "intake/DroppedFile.h"
#include "intake/ITunesLibrary.h"
#include "intake/StationFile.h"
#include "library/Station.h"
#include "library/StationList.h"
#include "platform/AlertQueue.h"
#include "platform/DesktopNotifications.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/PlayerItem.h"
#include "platform/Playlist.h"
#include "platform/Predicate.h"
#include "platform/SleepInhibitor.h"
#include "platform/StandardCompare.h"
#include "playback/SharedPlayer.h"
#include "table/ListView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMenu>
#include <QProgressDialog>
#include <QSet>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {
const QString Cast = QStringLiteral("cast");
const QString Held = QStringLiteral("held");
const QString KindPath = QStringLiteral("arrangedObjects.kind");
const QString NotAppropriate = QStringLiteral("Not an appropriate format document.");
const QString VolumeKey = QStringLiteral("volume");
const QString NotifyKey = QStringLiteral("notify");
// The steps of Ctrl+Up and Ctrl+Down on the slider's 0 to 100.
constexpr int VolumeStep = 5;

// A tool tip reads markup when its text looks like some; a name from the network is text.
QString plainToolTip(const QString &text)
{
    return Qt::mightBeRichText(text)
               ? QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>")
               : text;
}

// A window-modal file panel that deletes itself once answered.
QFileDialog *filePanel(QWidget *window, const char *message, const char *filter,
                       const QString &suffix)
{
    auto *panel = new QFileDialog(window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    panel->setWindowTitle(Localization::string(message));
    panel->setNameFilter(Localization::string(filter) + QStringLiteral(" (*.") + suffix + u')');
    panel->setDefaultSuffix(suffix);
    return panel;
}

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
// Indexed by the flag of infoStat: not ready, ready.
const QString Markers[] = {Station::Failed, Station::Playing};
} // namespace

AppDelegate::AppDelegate(UserDefaults *defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_playback(this)
{
    connect(&m_playback, &Playback::statusSettled, this, &AppDelegate::handleStatus);
}

void AppDelegate::connectInterface(MainWindow *mainWindow)
{
    window = mainWindow;
    bank = mainWindow->bank();
    tags = mainWindow->tags();
    spin = mainWindow->spin();
    titleLine = mainWindow->titleLine();
    volumeSlider = mainWindow->volumeSlider();

    connect(tags, &QComboBox::activated, this, [this] { type(); });
    connect(mainWindow->quitAction(), &QAction::triggered, mainWindow, &QMainWindow::close);
    connect(mainWindow->infoAction(), &QAction::triggered, this, [this] { info(); });
    connect(mainWindow, &MainWindow::dropped, this, &AppDelegate::offer);
    connect(mainWindow->importPlaylistAction(), &QAction::triggered, this,
            [this] { importPlaylistPanel(); });
    connect(mainWindow->addStationAction(), &QAction::triggered, this,
            [this] { addStationSheet(); });
    connect(mainWindow->pasteAction(), &QAction::triggered, this, [this] { paste(); });
    connect(mainWindow, &MainWindow::infoSheetMade, this,
            [this, mainWindow] { takeInfoSheet(mainWindow); });
    connect(mainWindow->openAction(), &QAction::triggered, this, [this] { openDocument(); });
    connect(mainWindow->expoAction(), &QAction::triggered, this, [this] { expo(); });
    connect(mainWindow->impoAction(), &QAction::triggered, this, [this] { impo(); });
    connect(mainWindow->ruinAction(), &QAction::triggered, this, [this] { ruin(); });
    connect(mainWindow->dialAction(), &QAction::triggered, this, [this] { dial(); });
    connect(mainWindow->findStationsAction(), &QAction::triggered, this,
            [this] { findStations(); });
    connect(mainWindow, &MainWindow::directoryStationsDropped, this,
            &AppDelegate::addDirectoryStations);
    connect(mainWindow->table(), &QAbstractItemView::doubleClicked, this, [this] { dial(); });

    NowPlaying *playing = nowPlaying();
    connect(playing, &NowPlaying::stateChanged, this, &AppDelegate::showNowPlaying);
    connect(playing, &NowPlaying::titleChanged, this, &AppDelegate::showNowPlaying);
    connect(playing, &NowPlaying::stationNameChanged, this, &AppDelegate::showNowPlaying);
    // The slider moves in hundredths; the volume set elsewhere (the store, the desktop's
    // controls) only moves the slider, so the finer value it was given stays.
    connect(volumeSlider, &QSlider::valueChanged, playing,
            [playing](int value) { playing->setVolume(value / 100.0); });
    connect(playing, &NowPlaying::volumeChanged, this, [this](double volume) {
        if (volumeSlider) {
            const QSignalBlocker quiet(volumeSlider);
            volumeSlider->setValue(qRound(volume * 100));
        }
        m_defaults->setValue(VolumeKey, volume);
    });
    connect(mainWindow->volumeUpAction(), &QAction::triggered, this, [this] {
        if (volumeSlider)
            volumeSlider->setValue(volumeSlider->value() + VolumeStep);
    });
    connect(mainWindow->volumeDownAction(), &QAction::triggered, this, [this] {
        if (volumeSlider)
            volumeSlider->setValue(volumeSlider->value() - VolumeStep);
    });

    m_transport = new TransportBar(playing, bank, mainWindow->dialAction(),
                                   mainWindow->playButton(), mainWindow->stationLine(), this);
    connect(this, &AppDelegate::stationStarted, m_transport, &TransportBar::started);
    new StationMenu(mainWindow->table(), mainWindow->dialAction(), mainWindow->infoAction(), this);
    m_windowMemory = new WindowMemory(m_defaults, mainWindow);
    afterFirstPaint(mainWindow->table()->viewport(),
                    [this, mainWindow] { joinDesktop(mainWindow); });
    // The stations live on in memory and every change tries the disk again, but the user
    // should know that they are not being kept; the store tells once.
    m_defaults->setWriteFailureHandler([this](const QString &) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (window)
                    AlertQueue::of(window)->begin(
                        Localization::string("Settings Cannot Be Saved"),
                        Localization::string("Velmora cannot write its settings file, so "
                                             "changes to the station list are not kept yet. "
                                             "It tries again with every change and when it "
                                             "quits."));
            },
            Qt::QueuedConnection);
    });

    // A renamed station is no reported change of the list, but a rename the user made in
    // the table should survive a restart all the same.
    connect(bank, &ArrayController::rowsChanged, this,
            [this](qsizetype, qsizetype, const QString &key) {
                if (key == Station::Name)
                    storeStations();
            });
}

AppDelegate::~AppDelegate()
{
    m_defaults->setWriteFailureHandler({});
    // A change not stored yet is stored now: no station is lost on the way out.
    writeStations();
}

void AppDelegate::fillBankFromStore()
{
    if (!bank)
        return;
    const QVariant cast = m_defaults->value(Cast);
    if (cast.isValid() && cast.metaType() != QMetaType::fromType<QVariantList>()) {
        // Not a list of stations: keep the file so the user can recover it by hand, and
        // start with an empty list rather than lose the file at the next write.
        m_defaults->keepFileAside(QStringLiteral("the station list is not an array"));
        m_defaults->removeValue(Cast);
        return;
    }
    bank->setContent(StationList::fromStored(cast.toList()));
}

void AppDelegate::applicationDidFinishLaunching()
{
    restoreVolume();
    stew();
    xtag();
    if (bank)
        bank->addObserver(this, KindPath);
    const QString held = m_defaults->string(Held);
    if (tags) {
        for (int i = 0; i < tags->count(); ++i) {
            if (tags->itemText(i) == held) {
                tags->setCurrentIndex(i);
                break;
            }
        }
    }
    type();
}

// The tray, the notices of new titles, the sleep timer and the inhibitor of suspend, with
// the theme's icons: none is needed before the window is on screen, and each costs the start.
void AppDelegate::joinDesktop(MainWindow *mainWindow)
{
    m_transport->loadIcons();
    m_tray = new TrayIcon(this, mainWindow, m_defaults, this);
    connect(this, &AppDelegate::stationStarted, m_tray, &TrayIcon::started);

    QMenu *station = mainWindow->stationMenu();
    station->addSeparator();
    QAction *notify = station->addAction(
        Localization::string(QT_TRANSLATE_NOOP("Velmora", "&Notify on New Title")));
    notify->setCheckable(true);
    notify->setChecked(m_defaults->value(NotifyKey).toBool());
    connect(notify, &QAction::toggled, this,
            [this](bool on) { m_defaults->setValue(NotifyKey, on); });
    m_notifications = new DesktopNotifications(this);
    connect(nowPlaying(), &NowPlaying::titleChanged, this,
            [this, mainWindow, notify](const QString &title) {
                if (notify->isChecked() && !title.isEmpty())
                    m_notifications->show(mainWindow->stationLine()->text(), title);
            });
    m_sleepTimer = new SleepTimer(
        station->addMenu(Localization::string(QT_TRANSLATE_NOOP("Velmora", "Sleep &Timer"))),
        [this] {
            if (nowPlaying()->state() != NowPlaying::State::Stopped)
                stopPlaying();
        },
        nullptr, this);

    m_inhibitor = new SleepInhibitor(
        Localization::string(QT_TRANSLATE_NOOP("Velmora", "Playing a radio stream")), this);
    auto inhibit = [this] {
        m_inhibitor->setHeld(nowPlaying()->state() != NowPlaying::State::Stopped);
    };
    connect(nowPlaying(), &NowPlaying::stateChanged, m_inhibitor, inhibit);
    inhibit();
}

void AppDelegate::restoreVolume()
{
    // A number from 0 to 1; anything else leaves the full volume of a first start.
    const QVariant stored = m_defaults->value(VolumeKey);
    const QMetaType type = stored.metaType();
    if (type == QMetaType::fromType<double>() || type == QMetaType::fromType<qlonglong>() ||
        type == QMetaType::fromType<int>())
        nowPlaying()->setVolume(stored.toDouble());
}

void AppDelegate::showNowPlaying()
{
    const NowPlaying *playing = nowPlaying();
    if (titleLine) {
        titleLine->setText(playing->state() == NowPlaying::State::Reconnecting
                               ? Localization::string("Reconnecting…")
                               : playing->title());
        titleLine->setToolTip(plainToolTip(playing->stationName()));
    }
}

void AppDelegate::applicationWillTerminate()
{
    if (m_windowMemory)
        m_windowMemory->save();
    writeStations(); // the list as of its last change, before the markers are reset
    stew();
    if (tags)
        m_defaults->setValue(Held, tags->currentText());
}

void AppDelegate::observeValueForKeyPath(const QString &keyPath, QObject *)
{
    if (keyPath == KindPath)
        storeStations();
}

void AppDelegate::applicationOpenFiles(const QStringList &paths)
{
    offer(Offer::fromArguments(paths));
}

namespace {

// Those of the URLs that a station of the list already has. One pass over the list that
// looks each station's URL up among the few given, with no copy of it: a list of 100,000
// stations is read in a few milliseconds.
QSet<QString> knownAmong(const ArrayController *bank, const QSet<QString> &urls)
{
    QSet<QString> known;
    if (!bank || urls.isEmpty())
        return known;
    const bool few = urls.size() <= 8;
    for (const RecordRef &record : bank->content()) {
        const QVariant *uris = record->dictionary().find(Station::Uris);
        if (!uris || uris->typeId() != QMetaType::QString)
            continue;
        const QString &text = *static_cast<const QString *>(uris->constData());
        // A few URLs (a typed one, a drop) are compared, which mostly stops at the length;
        // many (a playlist) are looked up by hash.
        if (few ? std::any_of(urls.begin(), urls.end(), [&](const QString &u) { return u == text; })
                : urls.contains(text))
            known.insert(text);
    }
    return known;
}

} // namespace

void AppDelegate::offer(const QList<Offer> &offers)
{
    QList<Arrival> arrivals;
    for (const Offer &offered : offers) {
        std::optional<QString> url;
        if (offered.kind == Offer::File)
            url = DroppedFile::url(offered.text);
        else if (Offer::isStreamUrl(offered.text))
            url = offered.text;
        const QString name = offered.name();
        arrivals.append(
            {name,
             url ? Station::make(name, *url, Station::DefaultTag, Station::NoMarker) : nullptr});
    }
    appendStations(arrivals, Station::DefaultTag);
}

void AppDelegate::appendStations(const QList<Arrival> &arrivals, const QString &menuTag)
{
    // Known are the URLs the list held when the call began: a station added by one arrival
    // of this call is not known to the next.
    QSet<QString> arriving;
    for (const Arrival &arrival : arrivals) {
        if (arrival.station)
            arriving.insert(arrival.station->string(Station::Uris));
    }
    const QSet<QString> known = knownAmong(bank, arriving);
    for (const Arrival &arrival : arrivals) {
        const char *reason = nullptr;
        if (!arrival.station)
            reason = QT_TRANSLATE_NOOP("Velmora", "Invalid URL");
        else if (known.contains(arrival.station->string(Station::Uris)))
            reason = QT_TRANSLATE_NOOP("Velmora", "URL already exists");
        else if (bank)
            bank->addObject(arrival.station);
        if (reason && window) {
            AlertQueue::of(window)->begin(Localization::string("Failed Adding a Station"),
                                          arrival.name + u'\n' + Localization::string(reason));
        }
    }
    xtag();
    // While a stream plays the menu stays where it is; with no player, the rate reads 0.
    const std::shared_ptr<Player> player = SharedPlayer::get();
    const float rate = player ? player->rate() : 0.0f;
    if (tags && rate == 0.0f) {
        const int item = tags->findText(menuTag, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (item >= 0)
            tags->setCurrentIndex(item);
    }
    type();
}

void AppDelegate::findStations(QObject *)
{
    if (!m_directory) {
        m_directory = new DirectoryWindow(DirectoryClient::fromEnvironment(), window);
        connect(m_directory, &DirectoryWindow::listenRequested, this,
                &AppDelegate::listenToDirectoryStation);
        connect(m_directory, &DirectoryWindow::addRequested, this,
                &AppDelegate::addDirectoryStations);
    }
    m_directory->showWindow();
}

void AppDelegate::listenToDirectoryStation(const DirectoryEntry &entry)
{
    const QString uris = entry.streamUrl();
    if (uris.isEmpty())
        return;
    const bool starting = Playback::decide(true, uris) == Playback::Command::Start;
    if (starting) {
        if (spin)
            spin->startAnimation(spin);
        m_playback.start(uris);
    } else {
        stop();
    }
    stew();
    // Once per play: a reconnect of the same stream is no new listener.
    if (starting && m_directory)
        m_directory->countClick(entry.uuid);
}

void AppDelegate::addDirectoryStations(const QList<DirectoryEntry> &entries)
{
    QList<Arrival> arrivals;
    QSet<QString> kinds;
    for (const DirectoryEntry &entry : entries) {
        const QString uris = entry.streamUrl().trimmed();
        const QString name = entry.name.trimmed().isEmpty() ? uris : entry.name.trimmed();
        const QString first = entry.firstTag();
        const QString kind = first.isEmpty() ? Station::DefaultTag : first;
        kinds.insert(kind);
        const QUrl url(uris, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty()) {
            arrivals.append({name, nullptr});
            continue;
        }
        RecordRef station = Station::make(name, uris, kind, Station::NoMarker);
        // Kept for the user's own use; nothing in the program reads them.
        if (!entry.uuid.isEmpty())
            station->setValue(QStringLiteral("stationuuid"), entry.uuid);
        if (!entry.homepage.isEmpty())
            station->setValue(QStringLiteral("homepage"), entry.homepage);
        arrivals.append({name, station});
    }
    // The new stations stay in view: under their tag when they share one, else under "All".
    appendStations(arrivals, kinds.size() == 1 ? *kinds.begin() : Localization::string("All"));
}

void AppDelegate::paste(QObject *)
{
    const QList<Offer> offers = Offer::fromMimeData(QGuiApplication::clipboard()->mimeData());
    if (!offers.isEmpty())
        offer(offers);
}

void AppDelegate::showTag(const QString &tag)
{
    xtag();
    if (tags) {
        const int item = tags->findText(tag, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (item >= 0)
            tags->setCurrentIndex(item);
    }
    type();
}

void AppDelegate::importPlaylistPanel(QObject *)
{
    if (!window)
        return;
    auto *panel = new QFileDialog(window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setWindowTitle(Localization::string(QT_TRANSLATE_NOOP(
        "Velmora", "Select a playlist. Its stations will take the playlist's name as tag.")));
    panel->setNameFilters({Localization::string("Playlists") +
                               QStringLiteral(" (*.m3u *.m3u8 *.pls *.xspf *.asx *.wax *.wvx)"),
                           Localization::string("All files") + QStringLiteral(" (*)")});
    connect(panel, &QFileDialog::fileSelected, this, &AppDelegate::importPlaylist);
    panel->open();
}

void AppDelegate::importPlaylist(const QString &path)
{
    const QString fileName = DroppedFile::name(path);
    const std::optional<Playlist::Kind> kind =
        Playlist::kindOf(DroppedFile::extension(path).toLower());
    const std::optional<QByteArray> bytes = kind ? DroppedFile::read(path) : std::nullopt;
    const QList<Playlist::Entry> entries =
        bytes ? Playlist::entries(*bytes, *kind, QFileInfo(path).absolutePath())
              : QList<Playlist::Entry>();
    if (entries.isEmpty()) {
        if (window)
            AlertQueue::of(window)->begin(Localization::string("Failed Adding a Station"),
                                          fileName + u'\n' + Localization::string("Invalid URL"));
        return;
    }
    // Known are the list's URLs and those this playlist already gave: a playlist that names
    // one stream twice gives it once.
    QSet<QString> urls;
    urls.reserve(entries.size());
    for (const Playlist::Entry &entry : entries)
        urls.insert(entry.url);
    QSet<QString> known = knownAmong(bank, urls);
    QList<RecordRef> stations;
    qsizetype skipped = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Playlist::Entry &entry = entries.at(i);
        if (known.contains(entry.url)) {
            ++skipped;
            continue;
        }
        known.insert(entry.url);
        const QString name =
            entry.title.isEmpty() ? fileName + u' ' + QString::number(i + 1) : entry.title;
        stations.append(Station::make(name, entry.url, fileName, Station::NoMarker));
    }
    if (bank && !stations.isEmpty())
        bank->addObjects(stations);
    if (stations.isEmpty()) {
        xtag();
        type();
    } else {
        showTag(fileName);
    }
    QString summary = stations.size() == 1
                          ? Localization::string(QT_TRANSLATE_NOOP("Velmora", "1 station added"))
                          : Localization::string(QT_TRANSLATE_NOOP("Velmora", "%1 stations added"))
                                .arg(stations.size());
    if (skipped > 0)
        summary +=
            QStringLiteral(", ") +
            Localization::string(QT_TRANSLATE_NOOP("Velmora", "%1 already known")).arg(skipped);
    if (window)
        window->statusBar()->showMessage(summary);
}

void AppDelegate::addStationSheet(QObject *)
{
    if (!window)
        return;
    QStringList kinds;
    if (tags) {
        for (int i = 1; i < tags->count(); ++i) // after "All"
            kinds.append(tags->itemText(i));
    }
    auto *sheet = new AddStationDialog(kinds, window);
    connect(sheet, &QDialog::accepted, this,
            [this, sheet] { addStation(sheet->name(), sheet->url(), sheet->tag()); });
    sheet->open();
}

bool AppDelegate::addStation(const QString &name, const QString &url, const QString &tag)
{
    const QString uris = url.trimmed();
    if (!Offer::isStreamUrl(uris))
        return false;
    const QString stationName = name.trimmed().isEmpty() ? Offer::hostName(uris) : name.trimmed();
    const QString kind = tag.trimmed().isEmpty() ? Station::DefaultTag : tag.trimmed();
    if (!knownAmong(bank, {uris}).isEmpty()) {
        if (window)
            AlertQueue::of(window)->begin(Localization::string("Failed Adding a Station"),
                                          stationName + u'\n' +
                                              Localization::string("URL already exists"));
        return false;
    }
    if (!bank)
        return false;
    const RecordRef station = Station::make(stationName, uris, kind, Station::NoMarker);
    bank->addObject(station);
    showTag(kind);
    const qsizetype row = bank->arrangedObjects().indexOf(station);
    if (row >= 0)
        bank->setSelectionIndex(row);
    return true;
}

void AppDelegate::openDocument(QObject *)
{
    if (!window)
        return;
    auto *panel = new QFileDialog(window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setWindowTitle(Localization::string("Open playlists or web links as stations."));
    panel->setNameFilters(
        {Localization::string("Playlists") +
             QStringLiteral(" (*.webloc *.m3u *.m3u8 *.pls *.xspf *.asx *.wax *.wvx)"),
         Localization::string("All files") + QStringLiteral(" (*)")});
    connect(panel, &QFileDialog::filesSelected, this, &AppDelegate::applicationOpenFiles);
    panel->open();
}

void AppDelegate::expo(QObject *)
{
    if (!window)
        return;
    QFileDialog *panel =
        filePanel(window, QT_TRANSLATE_NOOP("Velmora", "Export all the stations to .plist file."),
                  QT_TRANSLATE_NOOP("Velmora", "Station files"), QStringLiteral("plist"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->selectFile(Localization::string("Exported Stations"));
    connect(panel, &QFileDialog::fileSelected, this, [this](QString path) {
        if (!bank)
            return;
        // Only station files are saved: a name typed with another extension gains ours.
        if (!path.endsWith(QStringLiteral(".plist")))
            path += QStringLiteral(".plist");
        if (!StationFile::write(path, bank->content()))
            Log::write(QStringLiteral("Failed to export. This might happen when you try to "
                                      "access a directory that requires a permission."));
    });
    panel->open();
}

void AppDelegate::impo(QObject *)
{
    if (!window)
        return;
    QFileDialog *panel =
        filePanel(window, QT_TRANSLATE_NOOP("Velmora", "Select exported .plist file."),
                  QT_TRANSLATE_NOOP("Velmora", "Station files"), QStringLiteral("plist"));
    panel->setFileMode(QFileDialog::ExistingFile);
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString &path) {
        const std::optional<QList<RecordRef>> records = StationFile::read(path);
        if (!records || records->isEmpty()) {
            Log::write(NotAppropriate);
            return;
        }
        if (bank)
            bank->addObjects(*records);
        xtag();
        type();
    });
    panel->open();
}

void AppDelegate::ruin(QObject *)
{
    if (!window)
        return;
    QFileDialog *panel = filePanel(
        window,
        QT_TRANSLATE_NOOP("Velmora", "Select XML file exported from iTunes. Found links will take "
                                     "the name of document title as tag."),
        QT_TRANSLATE_NOOP("Velmora", "iTunes playlists"), QStringLiteral("xml"));
    panel->setFileMode(QFileDialog::ExistingFile);
    explainInPanel(panel, qobject_cast<MainWindow *>(window.data()));
    connect(panel, &QFileDialog::fileSelected, this, &AppDelegate::readItunesLibrary);
    panel->open();
}

void AppDelegate::readItunesLibrary(const QString &path)
{
    // A library can be hundreds of megabytes: it is read on a thread of ours while the
    // window stays responsive, and only the adding of its stations comes back here.
    auto job = std::make_shared<ItunesRead>();
    job->path = path;
    job->kind = DroppedFile::name(path);
    const qint64 size = QFileInfo(path).size();

    auto *progress = new QProgressDialog(window);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setWindowModality(Qt::WindowModal);
    progress->setLabelText(Localization::string("Reading the iTunes playlist…"));
    progress->setRange(0, 1000);
    progress->setMinimumDuration(400);
    connect(progress, &QProgressDialog::canceled, progress, [job] { job->cancelled = true; });
    auto *ticker = new QTimer(progress);
    connect(ticker, &QTimer::timeout, progress, [progress, job, size] {
        if (size > 0)
            progress->setValue(int(qMin<qint64>(999, job->bytesRead * 1000 / size)));
    });
    ticker->start(100);
    QPointer<QProgressDialog> shown(progress);

    QPointer<AppDelegate> self(this);
    m_imports.start([self, job, shown] {
        std::optional<QList<RecordRef>> stations;
        QFile file(job->path);
        if (QFileInfo(job->path).isFile() && file.open(QIODevice::ReadOnly)) {
            stations = ITunesLibrary::read(&file, job->kind, [&job](qint64 bytesRead) {
                job->bytesRead = bytesRead;
                return !job->cancelled;
            });
        }
        // Posted to the application, which outlives every window: the delegate may be gone
        // by the time the file is read.
        QMetaObject::invokeMethod(
            qApp,
            [self, job, shown, stations = std::move(stations)] {
                // Read before the progress closes: closing it counts as its cancel.
                const bool cancelled = job->cancelled;
                if (shown) {
                    shown->disconnect();
                    shown->close();
                }
                if (self)
                    self->finishItunesLibrary(cancelled, stations);
            },
            Qt::QueuedConnection);
    });
}

void AppDelegate::finishItunesLibrary(bool cancelled,
                                      const std::optional<QList<RecordRef>> &stations)
{
    // Stopped by the user: nothing to add and nothing to tell.
    if (!cancelled && !stations)
        Log::write(NotAppropriate);
    if (!cancelled && stations) {
        if (bank)
            bank->addObjects(*stations);
        xtag();
        type();
    }
    Q_EMIT ruinFinished();
}

void AppDelegate::handleStatus(PlayerItem *item)
{
    switch (item->status()) {
    case PlayerItem::Unknown:
        Log::write(QStringLiteral("status: unknown"));
        break;
    case PlayerItem::ReadyToPlay:
        Log::write(QStringLiteral("status: ready"));
        infoStat(item->urlText(), true);
        break;
    case PlayerItem::Failed:
        Log::write(QStringLiteral("status: failed"));
        infoStat(item->urlText(), false);
        break;
    }
    if (spin)
        spin->stopAnimation(spin);
}

void AppDelegate::infoStat(const QString &uris, bool ready)
{
    if (m_directory)
        m_directory->model()->mark(uris, Markers[ready ? 1 : 0]);
    if (!bank)
        return;
    // Every station counts, hidden ones too; a station without a URL text never matches.
    for (const RecordRef &record : bank->content()) {
        const QString text = record->string(Station::Uris);
        if (!text.isNull() && text == uris) {
            bank->setValue(record, Station::Stat, Markers[ready ? 1 : 0]);
            return;
        }
    }
}

void AppDelegate::dial(QObject *)
{
    RecordRef selected;
    if (bank && bank->selectionIndex() != ArrayController::NotFound)
        selected = bank->arrangedObjects().value(bank->selectionIndex());
    const QString uris = selected ? selected->string(Station::Uris) : QString();
    if (Playback::decide(selected != nullptr, uris) == Playback::Command::Start)
        start(selected);
    else
        stop();
    stew();
}

void AppDelegate::stopPlaying()
{
    stop();
    stew();
}

void AppDelegate::start(const RecordRef &station)
{
    if (spin)
        spin->startAnimation(spin);
    const QString uris = station->string(Station::Uris);
    if (uris.isNull()) {
        // No URL text at all, so no stream to open and no text to find the station by: it
        // fails as a stream would, after the markers are reset, and what plays goes on.
        QMetaObject::invokeMethod(
            this,
            [this, station] {
                Log::write(QStringLiteral("status: failed"));
                if (bank && bank->content().contains(station))
                    bank->setValue(station, Station::Stat, Station::Failed);
                if (spin)
                    spin->stopAnimation(spin);
            },
            Qt::QueuedConnection);
        return;
    }
    m_playback.start(uris);
    Q_EMIT stationStarted(station);
}

void AppDelegate::stop()
{
    if (spin)
        spin->stopAnimation(spin);
    m_playback.stop();
}

void AppDelegate::storeStations()
{
    // Changes made together (a drag's removal, insertion and new filter) are stored once,
    // as soon as the event at hand is done: the store never holds a list halfway through a
    // move, and a move costs one snapshot of the list, not three.
    if (m_storePending)
        return;
    m_storePending = true;
    QMetaObject::invokeMethod(this, &AppDelegate::writeStations, Qt::QueuedConnection);
}

void AppDelegate::writeStations()
{
    if (!m_storePending)
        return;
    m_storePending = false;
    if (bank)
        m_defaults->setValue(Cast, StationList::toStored(bank->content()));
}

void AppDelegate::stew()
{
    if (m_directory)
        m_directory->model()->clearMarkers();
    if (bank)
        bank->setValueForAll(Station::Stat, Station::NoMarker);
}

void AppDelegate::xtag()
{
    if (!tags || !bank)
        return;
    const int selected = tags->currentIndex();
    tags->clear();
    if (cbox)
        cbox->clear();

    // Exact equality: 'Rock' and 'rock' are two tags. A record without a text tag has none.
    QSet<QString> seen;
    QStringList kinds;
    for (const RecordRef &record : bank->content()) {
        const QString kind = record->string(Station::Kind);
        if (!kind.isNull() && !seen.contains(kind)) {
            seen.insert(kind);
            kinds.append(kind);
        }
    }
    // The collator is loaded only when there is something to order: an empty list starts
    // without it.
    if (kinds.size() > 1)
        StandardCompare().sort(kinds);

    tags->addItem(Localization::string("All"));
    tags->addItems(kinds);
    if (cbox)
        cbox->addItems(kinds);
    // Restored by position, not by title. When the menu shrank below that position, "All".
    tags->setCurrentIndex(selected < tags->count() ? selected : 0);
}

void AppDelegate::type(QObject *)
{
    if (!tags || !bank)
        return;
    if (tags->currentText() == Localization::string("All")) {
        bank->setFilterPredicate(std::nullopt);
        return;
    }
    bank->setFilterPredicate(Predicate(QStringLiteral("kind MATCHES[c] %@"), tags->currentText()));
}

// The window makes the info sheet when it is first asked for; the sheet then takes the tags
// that the menu holds.
void AppDelegate::takeInfoSheet(MainWindow *mainWindow)
{
    info_ = mainWindow->info();
    name = mainWindow->name();
    wloc = mainWindow->wloc();
    cbox = mainWindow->cbox();
    if (tags) {
        for (int i = 1; i < tags->count(); ++i) // after "All"
            cbox->addItem(tags->itemText(i));
    }
    connect(mainWindow->infoButtons(), &QDialogButtonBox::accepted, this, [this] { done(); });
}

void AppDelegate::makeInfoSheet()
{
    if (auto *mainWindow = qobject_cast<MainWindow *>(window.data()); mainWindow && !info_)
        mainWindow->info();
}

void AppDelegate::info(QObject *)
{
    makeInfoSheet();
    if (!bank || bank->selectionIndex() == ArrayController::NotFound || !info_)
        return;
    const RecordRef record = bank->selectedObjects().first();
    if (name)
        name->setText(record->string(Station::Name));
    if (wloc)
        wloc->setText(record->string(Station::Uris));
    if (cbox) {
        cbox->setEditText(record->string(Station::Kind));
        // Ready to type a new tag over the old one.
        if (QLineEdit *edit = cbox->lineEdit())
            edit->selectAll();
        cbox->setFocus();
    }
    info_->open();
}

void AppDelegate::done(QObject *)
{
    makeInfoSheet();
    if (!cbox)
        return;
    const QString kind = cbox->currentText();
    if (kind.isEmpty())
        return;
    // The list may have lost its last station while the sheet was open: nothing to tag then.
    if (bank && bank->selectionIndex() != ArrayController::NotFound) {
        bank->setValue(bank->arrangedObjects().at(bank->selectionIndex()), Station::Kind, kind);
        xtag();
        type();
    }
    if (info_)
        info_->accept();
}
