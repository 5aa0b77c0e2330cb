#pragma once

#include "platform/ArrayController.h"
#include "platform/BusyIndicator.h"
#include "platform/KeyValueObserver.h"
#include "platform/Record.h"
#include "platform/UserDefaults.h"
#include "playback/Playback.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QObject>
#include <QPointer>

class MainWindow;
class PlayerItem;

// The main controller: start and quit with the saved state, the tag menu and the tag filter,
// the station markers, play and stop, and the storing of the station list after each change.
class AppDelegate : public QObject, public KeyValueObserver
{
    Q_OBJECT

public:
    explicit AppDelegate(UserDefaults *defaults, QObject *parent = nullptr);

    // Takes its outlets from the interface and connects the interface's actions.
    void connectInterface(MainWindow *mainWindow);
    // Puts the stored stations into the list; runs before the launch steps.
    void fillBankFromStore();

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    void observeValueForKeyPath(const QString &keyPath, QObject *object) override;

    void stew();
    void xtag();
    // Marks the first station with that URL text: "▶︎" when ready, "×" when not.
    void infoStat(const QString &uris, bool ready);

    QPointer<QMainWindow> window;
    QPointer<ArrayController> bank;
    QPointer<QComboBox> tags;
    QPointer<BusyIndicator> spin;
    QPointer<QDialog> info;
    QPointer<QLineEdit> name;
    QPointer<QLineEdit> wloc;
    QPointer<QComboBox> cbox;

public Q_SLOTS:
    void type(QObject *sender = nullptr);
    // Plays the selected station, switches to it, or stops the stream that plays.
    void dial(QObject *sender = nullptr);

private:
    void storeStations();
    void start(const RecordRef &station);
    void stop();
    void handleStatus(PlayerItem *item);

    UserDefaults *m_defaults;
    // Last, so that it goes first: it waits for start tasks that still use this observer.
    Playback m_playback;
};
