#pragma once

#include "Record.h"
#include "UserDefaults.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>

class AppDelegate;
class MainWindow;
class QAction;
class QMenu;

// Velmora in the desktop's tray (a status notifier item where the desktop has one): play or
// stop, the last five stations played, whether closing the window keeps Velmora in the tray,
// and quit. A click on the icon shows the window. Closing to the tray is off until the user
// turns it on, and is kept in the settings; so are the stations played last.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    static constexpr int RecentCount = 5;

    TrayIcon(AppDelegate *delegate, MainWindow *window, UserDefaults *defaults,
             QObject *parent = nullptr);

    // The play command started this station.
    void started(const RecordRef &station);

    QMenu *menu() const { return m_menu; }
    QAction *closeToTrayAction() const { return m_closeToTray; }
    // The URL texts of the stations played last, the latest first.
    QStringList recent() const { return m_recent; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillMenu();
    void playRecent(const QString &uris);
    void activated(QSystemTrayIcon::ActivationReason reason);
    void showWindow();
    void showToolTip();

    AppDelegate *m_delegate;
    QPointer<MainWindow> m_window;
    UserDefaults *m_defaults;
    QSystemTrayIcon *m_icon;
    QMenu *m_menu;
    QAction *m_recentEnd;
    QAction *m_closeToTray;
    QList<QAction *> m_recentItems;
    QStringList m_recent;
};
