#pragma once

#include "directory/DirectoryJson.h"
#include "platform/ArrayController.h"
#include "platform/BusyIndicator.h"
#include "platform/KeyValueObserver.h"
#include "platform/Record.h"
#include "platform/UserDefaults.h"
#include "platform/WorkerThreads.h"
#include "playback/Playback.h"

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
    Playback *playback() { return &m_playback; }

    // Files opened with Velmora, in the order given: each adds a station tagged "Default"
    // unless its URL cannot be taken or is known already, which its own alert then tells.
    void applicationOpenFiles(const QStringList &paths);

    void stew();
    void xtag();
    // Stores a change of the list that is still waiting to be stored.
    void writeStations();
    // Marks the first station with that URL text: "▶︎" when ready, "×" when not.
    void infoStat(const QString &uris, bool ready);

    QPointer<QMainWindow> window;
    QPointer<ArrayController> bank;
    QPointer<QComboBox> tags;
    QPointer<BusyIndicator> spin;
    QPointer<QDialog> info_;
    QPointer<QLineEdit> name;
    QPointer<QLineEdit> wloc;
    QPointer<QComboBox> cbox;
    QPointer<QLabel> titleLine;
    QPointer<QSlider> volumeSlider;

public Q_SLOTS:
    void type(QObject *sender = nullptr);
    // Opens the info sheet on the first selected station; done: sets the station's tag from
    // the tag box and closes the sheet.
    void info(QObject *sender = nullptr);
    void done(QObject *sender = nullptr);
    // File ▸ Open…: the chosen files go the way of files opened with Velmora.
    void openDocument(QObject *sender = nullptr);
    // The station file: export of every station, import that appends what a file holds.
    void expo(QObject *sender = nullptr);
    void impo(QObject *sender = nullptr);
    // The stream tracks of a playlist exported from iTunes, tagged with the file's name.
    void ruin(QObject *sender = nullptr);
    // Plays the selected station, switches to it, or stops the stream that plays.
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

private:
    // A station on its way into the list, under the name its alert would give; no station
    // when its URL could not be taken.
    struct Arrival
    {
        QString name;
        RecordRef station;
    };
    // The one way stations come in: each is added unless it has no URL or its URL is known
    // already, which its alert then tells; then the tag menu shows menuTag, unless a stream
    // plays, and its filter applies.
    void appendStations(const QList<Arrival> &arrivals, const QString &menuTag);
    void makeInfoSheet();
    void takeInfoSheet(MainWindow *mainWindow);
    void storeStations();
    void readItunesLibrary(const QString &path);
    void finishItunesLibrary(bool cancelled, const std::optional<QList<RecordRef>> &stations);
    void start(const RecordRef &station);
    void stop();
    void handleStatus(PlayerItem *item);
    void showNowPlaying();
    void restoreVolume();

    UserDefaults *m_defaults;
    bool m_storePending = false;
    QPointer<DirectoryWindow> m_directory;
    // The iTunes reads. A read in progress finishes before the delegate goes.
    WorkerThreads m_imports;
    // Last, so that it goes first: it waits for start tasks that still use this observer.
    Playback m_playback;
};
