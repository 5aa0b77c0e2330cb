#include "app/AppDelegate.h"

#include "app/MainWindow.h"
#include "library/Station.h"
#include "library/StationList.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/PlayerItem.h"
#include "platform/Predicate.h"
#include "platform/StandardCompare.h"
#include "table/ListView.h"

#include <QAction>
#include <QSet>

namespace {
const QString Cast = QStringLiteral("cast");
const QString Held = QStringLiteral("held");
const QString KindPath = QStringLiteral("arrangedObjects.kind");
const QString StatusPath = QStringLiteral("status");
// Indexed by the flag of infoStat: not ready, ready.
const QString Markers[] = {Station::Failed, Station::Playing};
} // namespace

AppDelegate::AppDelegate(UserDefaults *defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_playback(this)
{}

void AppDelegate::connectInterface(MainWindow *mainWindow)
{
    window = mainWindow;
    bank = mainWindow->bank();
    tags = mainWindow->tags();
    spin = mainWindow->spin();
    info = mainWindow->info();
    name = mainWindow->name();
    wloc = mainWindow->wloc();
    cbox = mainWindow->cbox();

    connect(tags, &QComboBox::activated, this, [this] { type(); });
    connect(mainWindow->quitAction(), &QAction::triggered, mainWindow, &QMainWindow::close);
    connect(mainWindow->dialAction(), &QAction::triggered, this, [this] { dial(); });
    connect(mainWindow->table(), &QAbstractItemView::doubleClicked, this, [this] { dial(); });
    // A renamed station is no reported change of the list, but a rename the user made in
    // the table should survive a restart all the same.
    connect(bank, &ArrayController::rowsChanged, this,
            [this](qsizetype, qsizetype, const QString &key) {
                if (key == Station::Name)
                    storeStations();
            });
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

void AppDelegate::applicationWillTerminate()
{
    stew();
    if (tags)
        m_defaults->setValue(Held, tags->currentText());
}

void AppDelegate::observeValueForKeyPath(const QString &keyPath, QObject *object)
{
    if (auto *item = qobject_cast<PlayerItem *>(object); item && keyPath == StatusPath) {
        // Raised on GStreamer's thread (or inside a pause on this one): always handled from
        // the main thread's queue, in order of arrival, with the item kept alive until then.
        QMetaObject::invokeMethod(
            this, [this, held = item->shared_from_this()] { handleStatus(held.get()); },
            Qt::QueuedConnection);
    }
    if (keyPath == KindPath)
        storeStations();
}

void AppDelegate::handleStatus(PlayerItem *item)
{
    // The observation ended when the item's player was replaced: its stream no longer plays.
    if (!item->isObservedBy(this, StatusPath))
        return;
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
    item->removeObserver(this, StatusPath);
    if (spin)
        spin->stopAnimation(spin);
}

void AppDelegate::infoStat(const QString &uris, bool ready)
{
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
}

void AppDelegate::stop()
{
    if (spin)
        spin->stopAnimation(spin);
    Playback::stop();
}

void AppDelegate::storeStations()
{
    if (bank)
        m_defaults->setValue(Cast, StationList::toStored(bank->content()));
}

void AppDelegate::stew()
{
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
