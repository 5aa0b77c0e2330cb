#pragma once

#include "ArrayController.h"
#include "BusyIndicator.h"
#include "DirectoryJson.h"
#include "ItunesImport.h"
#include "KeyValueObserver.h"
#include "Offer.h"
#include "Playback.h"
#include "Record.h"
#include "StandardCompare.h"
#include "UserDefaults.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QSlider>

#include <functional>
#include <optional>

class DirectoryWindow;
class MainWindow;
class PlayerItem;
class DesktopNotifications;
class SleepInhibitor;
class SleepTimer;
class StationFileExchange;
class StationIntake;
class StationMenu;
class TransportBar;
class TrayIcon;
class WindowMemory;

// The main controller: start and quit with the saved state, the tag menu and the tag filter,
// the station markers, play and stop, and the storing of the station list after each change.
class AppDelegate : public QObject, public KeyValueObserver
{
    Q_OBJECT

public:
    explicit AppDelegate(UserDefaults *defaults, QObject *parent = nullptr);
    ~AppDelegate() override;

    // Takes its outlets from the interface and connects the interface's actions.
    void connectInterface(MainWindow *mainWindow);
    // Puts the stored stations into the list; runs before the launch steps.
    void fillBankFromStore();

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    void observeValueForKeyPath(const QString &keyPath, QObject *object) override;

    // What plays: state, stream title, station name and volume, each with its signal.
    NowPlaying *nowPlaying() { return m_playback.nowPlaying(); }
    // The starts and stops of the stations' streams.
    Playback *playback() { return &m_playback; }

    // Files opened with Velmora, in the order given: each adds a station tagged "Default"
    // unless its URL cannot be taken or is known already, which its own alert then tells.
    // A URL of a scheme that plays, in place of a path, is added as it stands.
    void applicationOpenFiles(const QStringList &paths);
    // Files and links, in order, the way of files opened with Velmora: a link's station is
    // named after its title or else its host.
    void offer(const QList<Offer> &offers);
    // Every entry of a playlist file as a station tagged with the file's name; URLs already
    // known are skipped, and the status line tells how many came in.
    void importPlaylist(const QString &path);
    // A station the user typed in: appended, its tag shown and its row selected, unless its
    // URL is known already, which the alert of a known file's URL tells. The name defaults to
    // the URL's host, the tag to "Default".
    bool addStation(const QString &name, const QString &url, const QString &tag);

    // stew: sets every station's marker back to none, in the list and in the directory.
    void stew();
    // xtag: brings the tag menu and the info sheet's tag box up to the stations' tags, in
    // their sorted order, the menu's selected position kept. The list counts its tags, so
    // only the tags that came or went since are added or taken out.
    void xtag();
    // Stores a change of the list that is still waiting to be stored.
    void writeStations();
    // Marks the first station with that URL text: "▶︎" when ready, "×" when not.
    void infoStat(const QString &uris, bool ready);

    QPointer<QMainWindow> window;
    QPointer<ArrayController> bank; // bank: the station list, filtered by the tag menu
    QPointer<QComboBox> tags;       // tags: the tag menu, "All" and then the sorted tags
    QPointer<BusyIndicator> spin;   // spin: the activity spinner while a stream opens
    QPointer<QDialog> info_;        // info: the info sheet (named like the action info)
    QPointer<QLineEdit> name;       // name: the info sheet's station name
    QPointer<QLineEdit> wloc;       // wloc: the info sheet's station URL ("web location")
    QPointer<QComboBox> cbox;       // cbox: the info sheet's editable tag box
    QPointer<QLabel> titleLine;
    QPointer<QSlider> volumeSlider;

    // The window's size and columns, kept across starts.
    WindowMemory *windowMemory() const { return m_windowMemory; }
    // The parts of the desktop, made once the window first painted: until then, nullptr.
    TrayIcon *trayIcon() const { return m_tray; }
    SleepTimer *sleepTimer() const { return m_sleepTimer; }

public Q_SLOTS:
    // type: filters the list by the tag menu's tag, or shows every station for "All".
    void type(QObject *sender = nullptr);
    // Opens the info sheet on the first selected station; done: sets the station's tag from
    // the tag box and closes the sheet.
    void info(QObject *sender = nullptr);
    void done(QObject *sender = nullptr);
    // File ▸ Open…: the chosen files go the way of files opened with Velmora.
    void openDocument(QObject *sender = nullptr);
    // The station file: expo exports every station, impo imports and appends what a file holds.
    void expo(QObject *sender = nullptr);
    void impo(QObject *sender = nullptr);
    // ruin: the stream tracks of a playlist exported from iTunes join the list, tagged with
    // the file's name.
    void ruin(QObject *sender = nullptr);
    // File ▸ Import Playlist…: the panel whose file goes to importPlaylist.
    void importPlaylistPanel(QObject *sender = nullptr);
    // Station ▸ Add Station…: the dialog whose answer goes to addStation.
    void addStationSheet(QObject *sender = nullptr);
    // Ctrl+V on the table: the links or files of the clipboard, as if dropped.
    void paste(QObject *sender = nullptr);
    // dial: plays the selected station, switches to it, or stops the stream that plays.
    void dial(QObject *sender = nullptr);
    // What the play command does when it stops.
    void stopPlaying();
    // Station ▸ Find Stations…: the directory window, made at its first use.
    void findStations(QObject *sender = nullptr);
    // Plays a station of the directory, switches to it, or stops it when it plays; a play
    // is counted with the directory.
    void listenToDirectoryStation(const DirectoryEntry &entry);
    // Stations of the directory join the list as dropped files do: named, tagged with their
    // first tag (else "Default"), known URLs refused with the usual alert.
    void addDirectoryStations(const QList<DirectoryEntry> &entries);

Q_SIGNALS:
    // An iTunes import has ended: stations added, file refused, or reading cancelled.
    void ruinFinished();
    // The play command started this station's stream.
    void stationStarted(const RecordRef &station);

private:
    void makeInfoSheet();
    void takeInfoSheet(MainWindow *mainWindow);
    void storeStations();
    void start(const RecordRef &station);
    void stop();
    void handleStatus(PlayerItem *item);
    void restoreVolume();
    void joinDesktop(MainWindow *mainWindow);

    UserDefaults *m_defaults;
    bool m_storePending = false;
    // The tags the menu shows after "All", in its order, and that order, made at first need.
    QStringList m_menuTags;
    std::optional<StandardCompare> m_tagOrder;
    TransportBar *m_transport = nullptr;
    WindowMemory *m_windowMemory = nullptr;
    TrayIcon *m_tray = nullptr;
    SleepTimer *m_sleepTimer = nullptr;
    DesktopNotifications *m_notifications = nullptr;
    SleepInhibitor *m_inhibitor = nullptr;
    StationIntake *m_intake;
    StationFileExchange *m_stationFiles;
    // A read in progress finishes before the delegate goes.
    ItunesImport m_itunes;
    QPointer<DirectoryWindow> m_directory;
    // Waits, as it goes, for its start tasks, which use nothing of this controller; what a
    // stream tells reaches the controller queued, so nothing arrives once it is gone.
    Playback m_playback;
};
