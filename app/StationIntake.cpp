/*
 * Turns files, links, clipboard content, playlists, directory entries and typed text into stations
 * of the delegate's bank. offer() and addDirectoryStations() build arrivals for appendStations(),
 * which raises an alert for a refusal, while importPlaylist() and addStation() do their own checks
 * and call showTag() once something was added. URL texts are compared through knownAmong() before
 * anything goes in. The order afterwards is fixed: xtag() rebuilds the tag menu, then a tag is
 * chosen, then type() filters, so that the filter runs on the tag chosen last.
 */
#include "StationIntake.h"

#include "AddStationDialog.h"
#include "AlertQueue.h"
#include "AppDelegate.h"
#include "DroppedFile.h"
#include "Localization.h"
#include "Playlist.h"
#include "SharedPlayer.h"
#include "Station.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QSet>
#include <QStatusBar>

#include <algorithm>

StationIntake::StationIntake(AppDelegate *delegate) : QObject(delegate), m_delegate(delegate) {}

namespace {

// Those of the URLs that a station of the list already has as its URL text, exactly (letter
// case and every character count). The list keeps count of its URLs, so each is one lookup
// (or, for the first station or two after the start, they are all found in one pass).
QSet<QString> knownAmong(const ArrayController *bank, const QSet<QString> &urls)
{
    return bank ? bank->heldAmong(Station::Uris, urls) : QSet<QString>();
}

} // namespace

void StationIntake::offer(const QList<Offer> &offers)
{
    QList<Arrival> arrivals;
    for (const Offer &offered : offers) {
        std::optional<QString> url;
        if (offered.kind == Offer::File)
            url = DroppedFile::url(offered.text);
        else if (Offer::isStreamUrl(offered.text))
            url = offered.text;
        const QString name = offered.name();
        // An offer without a usable URL goes along with no station, so its alert comes in its turn
        // among the others.
        arrivals.append(
            {name,
             url ? Station::make(name, *url, Station::DefaultTag, Station::NoMarker) : nullptr});
    }
    appendStations(arrivals, Station::DefaultTag);
}

void StationIntake::appendStations(const QList<Arrival> &arrivals, const QString &menuTag)
{
    // Known are the URLs the list held when the call began: a station added by one arrival
    // of this call is not known to the next.
    QSet<QString> arriving;
    // The URLs are gathered first so that the bank is asked once for the whole batch, not once for
    // each arrival.
    for (const Arrival &arrival : arrivals) {
        if (arrival.station)
            arriving.insert(arrival.station->string(Station::Uris));
    }
    const QSet<QString> known = knownAmong(m_delegate->bank, arriving);
    for (const Arrival &arrival : arrivals) {
        // Stays null for a station that is added, and also when there is no bank: then nothing is
        // added and no alert is raised.
        const char *reason = nullptr;
        if (!arrival.station)
            reason = QT_TRANSLATE_NOOP("Velmora", "Invalid URL");
        else if (known.contains(arrival.station->string(Station::Uris)))
            reason = QT_TRANSLATE_NOOP("Velmora", "URL already exists");
        else if (m_delegate->bank)
            m_delegate->bank->addObject(arrival.station);
        if (reason && m_delegate->window) {
            AlertQueue::of(m_delegate->window)
                ->begin(Localization::string("Failed Adding a Station"),
                        arrival.name + u'\n' + Localization::string(reason));
        }
    }
    // Rebuilds the tag menu before the search below, since a tag that came in with these stations
    // has no item until then.
    m_delegate->xtag();
    // While a stream plays the menu stays where it is; with no player, the rate reads 0.
    const std::shared_ptr<Player> player = SharedPlayer::get();
    const float rate = player ? player->rate() : 0.0f;
    if (m_delegate->tags && rate == 0.0f) {
        // Letter case counts: "jazz" does not select "Jazz". A tag that is not found leaves the
        // current choice, and type() filters by that one.
        const int item =
            m_delegate->tags->findText(menuTag, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (item >= 0)
            m_delegate->tags->setCurrentIndex(item);
    }
    m_delegate->type();
}

void StationIntake::addDirectoryStations(const QList<DirectoryEntry> &entries)
{
    QList<Arrival> arrivals;
    // The distinct tags decide where the menu goes: "jazz" twice leaves one, and the menu is sent
    // to it; "jazz" and "rock" leave two, and it is sent to "All", as it is for an empty list of
    // entries.
    QSet<QString> kinds;
    for (const DirectoryEntry &entry : entries) {
        const QString uris = entry.streamUrl().trimmed();
        const QString name = entry.name.trimmed().isEmpty() ? uris : entry.name.trimmed();
        const QString first = entry.firstTag();
        const QString kind = first.isEmpty() ? Station::DefaultTag : first;
        kinds.insert(kind);
        // Strict parsing refuses malformed text that QUrl would otherwise try to repair. A
        // relative address such as "radio/live" still parses as valid, which is why the scheme is
        // tested too.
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

void StationIntake::paste()
{
    const QList<Offer> offers = Offer::fromMimeData(QGuiApplication::clipboard()->mimeData());
    // An empty offer would still filter the list again and could move the tag menu to "Default",
    // so it is not passed on.
    if (!offers.isEmpty())
        offer(offers);
}

void StationIntake::showTag(const QString &tag)
{
    // Unlike appendStations(), this moves the tag menu even while a stream plays. The rebuild
    // comes first, so that a tag just added can be found.
    m_delegate->xtag();
    if (m_delegate->tags) {
        const int item = m_delegate->tags->findText(tag, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (item >= 0)
            m_delegate->tags->setCurrentIndex(item);
    }
    m_delegate->type();
}

void StationIntake::openDocument()
{
    if (!m_delegate->window)
        return;
    auto *panel = new QFileDialog(m_delegate->window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setWindowTitle(Localization::string("Open playlists or web links as stations."));
    panel->setNameFilters(
        {Localization::string("Playlists") +
             QStringLiteral(" (*.webloc *.m3u *.m3u8 *.pls *.xspf *.asx *.wax *.wvx)"),
         Localization::string("All files") + QStringLiteral(" (*)")});
    connect(panel, &QFileDialog::filesSelected, m_delegate, &AppDelegate::applicationOpenFiles);
    panel->open();
}

void StationIntake::importPlaylistPanel()
{
    if (!m_delegate->window)
        return;
    auto *panel = new QFileDialog(m_delegate->window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setWindowTitle(Localization::string(QT_TRANSLATE_NOOP(
        "Velmora", "Select a playlist. Its stations will take the playlist's name as tag.")));
    panel->setNameFilters({Localization::string("Playlists") +
                               QStringLiteral(" (*.m3u *.m3u8 *.pls *.xspf *.asx *.wax *.wvx)"),
                           Localization::string("All files") + QStringLiteral(" (*)")});
    connect(panel, &QFileDialog::fileSelected, this, &StationIntake::importPlaylist);
    panel->open();
}

void StationIntake::importPlaylist(const QString &path)
{
    const QString fileName = DroppedFile::name(path);
    const std::optional<Playlist::Kind> kind =
        Playlist::kindOf(DroppedFile::extension(path).toLower());
    // Only a known kind gets the file read, so bytes holds a value only when kind does, and *kind
    // below is there to be taken.
    const std::optional<QByteArray> bytes = kind ? DroppedFile::read(path) : std::nullopt;
    const QList<Playlist::Entry> entries =
        bytes ? Playlist::entries(*bytes, *kind, QFileInfo(path).absolutePath())
              : QList<Playlist::Entry>();
    // An unknown ending, a file that gave no bytes and a playlist without entries all end here, in
    // one alert.
    if (entries.isEmpty()) {
        if (m_delegate->window)
            AlertQueue::of(m_delegate->window)
                ->begin(Localization::string("Failed Adding a Station"),
                        fileName + u'\n' + Localization::string("Invalid URL"));
        return;
    }
    // Known are the list's URLs and those this playlist already gave: a playlist that names
    // one stream twice gives it once.
    QSet<QString> urls;
    urls.reserve(entries.size());
    for (const Playlist::Entry &entry : entries)
        urls.insert(entry.url);
    // Holds the bank's URLs at first and grows with each entry taken. With five entries, one of
    // them in the bank and two others the same, three come in and two are skipped.
    QSet<QString> known = knownAmong(m_delegate->bank, urls);
    QList<RecordRef> stations;
    qsizetype skipped = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Playlist::Entry &entry = entries.at(i);
        if (known.contains(entry.url)) {
            ++skipped;
            continue;
        }
        known.insert(entry.url);
        // The number is the entry's place in the playlist, skipped ones included: with "Jazz" as
        // fileName, an untitled third entry is "Jazz 3" even if the first two were known.
        const QString name =
            entry.title.isEmpty() ? fileName + u' ' + QString::number(i + 1) : entry.title;
        stations.append(Station::make(name, entry.url, fileName, Station::NoMarker));
    }
    if (m_delegate->bank && !stations.isEmpty())
        m_delegate->bank->addObjects(stations);
    // With nothing new the menu is not sent to fileName, a tag that perhaps no station carries.
    if (stations.isEmpty()) {
        m_delegate->xtag();
        m_delegate->type();
    } else {
        showTag(fileName);
    }
    // Zero takes the plural form. Untranslated, one new station and two skipped read "1 station
    // added, 2 already known".
    QString summary = stations.size() == 1
                          ? Localization::string(QT_TRANSLATE_NOOP("Velmora", "1 station added"))
                          : Localization::string(QT_TRANSLATE_NOOP("Velmora", "%1 stations added"))
                                .arg(stations.size());
    if (skipped > 0)
        summary +=
            QStringLiteral(", ") +
            Localization::string(QT_TRANSLATE_NOOP("Velmora", "%1 already known")).arg(skipped);
    if (m_delegate->window)
        m_delegate->window->statusBar()->showMessage(summary);
}

void StationIntake::addStationSheet()
{
    if (!m_delegate->window)
        return;
    QStringList kinds;
    if (m_delegate->tags) {
        for (int i = 1; i < m_delegate->tags->count(); ++i) // after "All"
            kinds.append(m_delegate->tags->itemText(i));
    }
    auto *sheet = new AddStationDialog(kinds, m_delegate->window);
    connect(sheet, &QDialog::accepted, this,
            [this, sheet] { addStation(sheet->name(), sheet->url(), sheet->tag()); });
    sheet->open();
}

// Returns true only when the station went in. Text that is no stream URL and a missing bank give
// false without an alert; a known URL gives false with one, if there is a window.
bool StationIntake::addStation(const QString &name, const QString &url, const QString &tag)
{
    const QString uris = url.trimmed();
    if (!Offer::isStreamUrl(uris))
        return false;
    const QString stationName = name.trimmed().isEmpty() ? Offer::hostName(uris) : name.trimmed();
    const QString kind = tag.trimmed().isEmpty() ? Station::DefaultTag : tag.trimmed();
    if (!knownAmong(m_delegate->bank, {uris}).isEmpty()) {
        if (m_delegate->window)
            AlertQueue::of(m_delegate->window)
                ->begin(Localization::string("Failed Adding a Station"),
                        stationName + u'\n' + Localization::string("URL already exists"));
        return false;
    }
    if (!m_delegate->bank)
        return false;
    const RecordRef station = Station::make(stationName, uris, kind, Station::NoMarker);
    m_delegate->bank->addObject(station);
    showTag(kind);
    // Looked up after showTag(), because the selection index counts the rows as arranged, and
    // those change when the tag's filter is applied.
    const qsizetype row = m_delegate->bank->arrangedObjects().indexOf(station);
    if (row >= 0)
        m_delegate->bank->setSelectionIndex(row);
    return true;
}
