#pragma once

#include "platform/ArrayController.h"
#include "platform/BusyIndicator.h"
#include "platform/KeyValueObserver.h"
#include "platform/UserDefaults.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QObject>
#include <QPointer>

class MainWindow;

// The main controller: start and quit with the saved state, the tag menu and the tag filter,
// the station markers, and the storing of the station list after each change.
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

    QPointer<QMainWindow> window;
    QPointer<ArrayController> bank;
    QPointer<QComboBox> tags;
    QPointer<BusyIndicator> spin;
    QPointer<QDialog> info_;
    QPointer<QLineEdit> name;
    QPointer<QLineEdit> wloc;
    QPointer<QComboBox> cbox;

public Q_SLOTS:
    void type(QObject *sender = nullptr);
    // Opens the info sheet on the first selected station; done: sets the station's tag from
    // the tag box and closes the sheet.
    void info(QObject *sender = nullptr);
    void done(QObject *sender = nullptr);

private:
    void storeStations();

    UserDefaults *m_defaults;
};
