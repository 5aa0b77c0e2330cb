#include "app/AppDelegate.h"

#include "app/MainWindow.h"
#include "intake/DroppedFile.h"
#include "library/Station.h"
#include "library/StationList.h"
#include "platform/AlertQueue.h"
#include "platform/Localization.h"
#include "platform/Predicate.h"
#include "platform/StandardCompare.h"

#include <QAction>
#include <QFileDialog>
#include <QSet>

namespace {
const QString Cast = QStringLiteral("cast");
const QString Held = QStringLiteral("held");
const QString KindPath = QStringLiteral("arrangedObjects.kind");
} // namespace

AppDelegate::AppDelegate(UserDefaults *defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults)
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
    connect(mainWindow, &MainWindow::filesDropped, this, &AppDelegate::applicationOpenFiles);
    connect(mainWindow->openAction(), &QAction::triggered, this, [this] { openDocument(); });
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

void AppDelegate::observeValueForKeyPath(const QString &keyPath, QObject *)
{
    if (keyPath == KindPath)
        storeStations();
}

void AppDelegate::applicationOpenFiles(const QStringList &paths)
{
    // Read once: a station added by one file of this call is not known to the next.
    QSet<QString> known;
    if (bank) {
        for (const RecordRef &record : bank->content()) {
            const QString uris = record->string(Station::Uris);
            if (!uris.isNull())
                known.insert(uris);
        }
    }
    for (const QString &path : paths) {
        const QString fileName = DroppedFile::name(path);
        const std::optional<QString> url = DroppedFile::url(path);
        const char *reason = nullptr;
        if (!url)
            reason = QT_TRANSLATE_NOOP("Velmora", "Invalid URL");
        else if (known.contains(*url))
            reason = QT_TRANSLATE_NOOP("Velmora", "URL already exists");
        else if (bank)
            bank->addObject(Station::make(fileName, *url, Station::DefaultTag, Station::NoMarker));
        if (reason && window) {
            AlertQueue::of(window)->begin(Localization::string("Failed Adding a Station"),
                                          fileName + u'\n' + Localization::string(reason));
        }
    }
    xtag();
    if (tags && playerRate() == 0.0f) {
        const int item =
            tags->findText(Station::DefaultTag, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (item >= 0)
            tags->setCurrentIndex(item);
    }
    type();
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
        {Localization::string("Playlists") + QStringLiteral(" (*.webloc *.m3u *.pls *.asx)"),
         Localization::string("All files") + QStringLiteral(" (*)")});
    connect(panel, &QFileDialog::filesSelected, this, &AppDelegate::applicationOpenFiles);
    panel->open();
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
