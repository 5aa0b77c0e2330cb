#include "AppDelegate.h"

#include "AlertQueue.h"
#include "DesktopNotifications.h"
#include "DirectoryWindow.h"
#include "FirstPaint.h"
#include "ListView.h"
#include "Localization.h"
#include "Log.h"
#include "MainWindow.h"
#include "NowPlayingBinding.h"
#include "PlayerItem.h"
#include "Predicate.h"
#include "SleepInhibitor.h"
#include "SleepTimer.h"
#include "StandardCompare.h"
#include "Station.h"
#include "StationFileExchange.h"
#include "StationIntake.h"
#include "StationMenu.h"
#include "TransportBar.h"
#include "TrayIcon.h"
#include "WindowMemory.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QMenu>
#include <QSet>

namespace {
// The stored keys: "cast" holds the stations, "held" the tag the menu showed at quit.
const QString Cast = QStringLiteral("cast");
const QString Held = QStringLiteral("held");
const QString KindPath = QStringLiteral("arrangedObjects.kind");
const QString NotifyKey = QStringLiteral("notify");
// Indexed by the flag of infoStat: not ready, ready.
const QString Markers[] = {Station::Failed, Station::Playing};
} // namespace

AppDelegate::AppDelegate(UserDefaults *defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_intake(new StationIntake(this)),
      m_stationFiles(new StationFileExchange(this)), m_itunes(this), m_playback(this)
{
    connect(&m_itunes, &ItunesImport::finished, this, &AppDelegate::ruinFinished);
    connect(&m_playback, &Playback::statusSettled, this, &AppDelegate::handleStatus);
}

void AppDelegate::connectInterface(MainWindow *mainWindow)
{
    window = mainWindow;
    bank = mainWindow->bank();
    // The known-URL rule and the tag menu look these up at every change.
    bank->countValues(Station::Uris);
    bank->countValues(Station::Kind, ValueCounts::Table::WhenFilled);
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
    new NowPlayingBinding(playing, titleLine, volumeSlider, mainWindow->volumeUpAction(),
                          mainWindow->volumeDownAction(), m_defaults, this);

    m_transport = new TransportBar(playing, bank, mainWindow->dialAction(),
                                   mainWindow->playButton(), mainWindow->stationLine(), this);
    connect(this, &AppDelegate::stationStarted, m_transport, &TransportBar::started);
    new StationMenu(mainWindow->table(), mainWindow->dialAction(), mainWindow->infoAction(), this);
    m_windowMemory = new WindowMemory(m_defaults, mainWindow);
    // GStreamer starts once the window is on screen, on the thread of the starts, while the
    // desktop's parts come in here.
    afterFirstPaint(mainWindow->table()->viewport(), [this] { m_playback.warmUp(); });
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
    // Every element becomes a record, dictionaries or not, so nothing stored is lost. The
    // markers of the last run go as the records are made, which is the one pass over a long
    // list before the window paints: the launch's reset of the markers then reads none, and
    // the tag menu finds the tags counted.
    bank->setContent(cast.toList(), Station::Stat, Station::NoMarker);
}

void AppDelegate::applicationDidFinishLaunching()
{
    // The steps below change the stations (their markers, the filter) and store the list. Its
    // snapshot, a read of every station, waits until the window has painted; a change stored
    // before that goes with it.
    if (auto *mainWindow = qobject_cast<MainWindow *>(window.data()); mainWindow && bank) {
        if (!m_storePending) {
            m_storePending = true;
            afterFirstPaint(mainWindow->table()->viewport(), [this] { writeStations(); });
        }
    }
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
    const QVariant stored = m_defaults->value(NowPlayingBinding::VolumeKey);
    const QMetaType type = stored.metaType();
    if (type == QMetaType::fromType<double>() || type == QMetaType::fromType<qlonglong>() ||
        type == QMetaType::fromType<int>())
        nowPlaying()->setVolume(stored.toDouble());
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

void AppDelegate::offer(const QList<Offer> &offers)
{
    m_intake->offer(offers);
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
    m_intake->addDirectoryStations(entries);
}

void AppDelegate::paste(QObject *)
{
    m_intake->paste();
}

void AppDelegate::importPlaylistPanel(QObject *)
{
    m_intake->importPlaylistPanel();
}

void AppDelegate::importPlaylist(const QString &path)
{
    m_intake->importPlaylist(path);
}

void AppDelegate::addStationSheet(QObject *)
{
    m_intake->addStationSheet();
}

bool AppDelegate::addStation(const QString &name, const QString &url, const QString &tag)
{
    return m_intake->addStation(name, url, tag);
}

void AppDelegate::openDocument(QObject *)
{
    m_intake->openDocument();
}

void AppDelegate::expo(QObject *)
{
    m_stationFiles->exportPanel();
}

void AppDelegate::impo(QObject *)
{
    m_stationFiles->importPanel();
}

void AppDelegate::ruin(QObject *)
{
    m_itunes.openPanel();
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
    if (!bank)
        return;
    // The menu's tag goes with the list. A station handed over shows its tag, and the quit
    // that follows at once then finds the tag stored already: it waits for the write of the
    // list under way instead of giving it up for another of the whole list.
    QVariantMap changes{{Cast, bank->storedContent()}};
    if (tags)
        changes.insert(Held, tags->currentText());
    m_defaults->setValues(changes);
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

    // Exact equality: 'Rock' and 'rock' are two tags. A record without a text tag has none.
    const QStringList inUse = bank->countedValues(Station::Kind);
    const QSet<QString> held(inUse.cbegin(), inUse.cend());
    const QSet<QString> shown(m_menuTags.cbegin(), m_menuTags.cend());
    QStringList added;
    for (const QString &kind : inUse)
        if (!shown.contains(kind))
            added.append(kind);
    // The collator is loaded only when there is something to order: an empty list starts
    // without it.
    const auto order = [this]() -> const StandardCompare & {
        if (!m_tagOrder)
            m_tagOrder.emplace();
        return *m_tagOrder;
    };

    // The menu as this method left it changes by the tags that came and went; a first menu,
    // or many new tags (a file of stations), is made whole.
    constexpr qsizetype FewTags = 8;
    if (tags->count() != m_menuTags.size() + 1 || added.size() > FewTags) {
        m_menuTags = inUse;
        if (m_menuTags.size() > 1)
            order().sort(m_menuTags);
        tags->clear();
        tags->addItem(Localization::string("All"));
        tags->addItems(m_menuTags);
        if (cbox) {
            cbox->clear();
            cbox->addItems(m_menuTags);
        }
    } else {
        // The tag box holds what the menu holds after "All", unless something else changed it.
        const bool boxAlike = cbox && cbox->count() == m_menuTags.size();
        for (qsizetype i = m_menuTags.size() - 1; i >= 0; --i) {
            if (held.contains(m_menuTags.at(i)))
                continue;
            m_menuTags.removeAt(i);
            tags->removeItem(int(i) + 1);
            if (boxAlike)
                cbox->removeItem(int(i));
        }
        for (const QString &kind : std::as_const(added)) {
            const qsizetype at =
                m_menuTags.isEmpty()
                    ? 0
                    : std::lower_bound(m_menuTags.cbegin(), m_menuTags.cend(), kind, order()) -
                          m_menuTags.cbegin();
            m_menuTags.insert(at, kind);
            tags->insertItem(int(at) + 1, kind);
            if (boxAlike)
                cbox->insertItem(int(at), kind);
        }
        if (cbox && !boxAlike) {
            cbox->clear();
            cbox->addItems(m_menuTags);
        }
    }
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
