/*
 * Puts the player in the system tray, with a menu for play, recent stations, closing to the tray
 * and quitting. started() moves a station's URL to the front of m_recent and saves the list;
 * fillMenu() turns those URLs into menu items by looking them up in the bank, and runs again
 * whenever the menu is about to show. A chosen item goes through playRecent(), which selects the
 * station's row and calls the delegate's dial(). An event filter on the window turns some close
 * requests into hiding.
 */
#include "TrayIcon.h"

#include "AppDelegate.h"
#include "Localization.h"
#include "MainWindow.h"
#include "Station.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>

namespace {
const QString RecentKey = QStringLiteral("recent");
const QString CloseToTrayKey = QStringLiteral("closeToTray");
} // namespace

TrayIcon::TrayIcon(AppDelegate *delegate, MainWindow *window, UserDefaults *defaults,
                   QObject *parent)
    : QObject(parent), m_delegate(delegate), m_window(window), m_defaults(defaults),
      m_icon(new QSystemTrayIcon(window->windowIcon(), this)), m_menu(new QMenu(window))
{
    // Entries that are not strings are passed over and no more than RecentCount are taken; the
    // stored order, latest first, is kept.
    for (const QVariant &uris : m_defaults->value(RecentKey).toList()) {
        if (uris.metaType() == QMetaType::fromType<QString>() && m_recent.size() < RecentCount)
            m_recent.append(uris.toString());
    }

    m_menu->addAction(window->dialAction());
    m_menu->addSeparator();
    // fillMenu() inserts the recent stations before this separator, so it has to exist before the
    // first fill.
    m_recentEnd = m_menu->addSeparator();
    m_closeToTray =
        m_menu->addAction(Localization::string(QT_TRANSLATE_NOOP("Velmora", "Close to &Tray")));
    m_closeToTray->setCheckable(true);
    // Set before the connection below, so that reading the setting does not write it back.
    m_closeToTray->setChecked(m_defaults->value(CloseToTrayKey).toBool());
    connect(m_closeToTray, &QAction::toggled, this,
            [this](bool on) { m_defaults->setValue(CloseToTrayKey, on); });
    // The window's own quit, except that a window in the tray is not there to close.
    connect(m_menu->addAction(window->quitAction()->text()), &QAction::triggered, this, [this] {
        if (m_window && m_window->isVisible())
            m_window->close();
        else
            QCoreApplication::quit();
    });
    connect(m_menu, &QMenu::aboutToShow, this, &TrayIcon::fillMenu);
    fillMenu();

    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::activated);
    NowPlaying *playing = delegate->nowPlaying();
    connect(playing, &NowPlaying::stateChanged, this, &TrayIcon::showToolTip);
    connect(playing, &NowPlaying::titleChanged, this, &TrayIcon::showToolTip);
    showToolTip();
    window->installEventFilter(this);
    // Without a tray the icon stays hidden, and eventFilter() then lets the window close as usual.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_icon->show();
}

void TrayIcon::started(const RecordRef &station)
{
    const QString uris = station->string(Station::Uris);
    // Removed and then put in front, a station is listed once: playing C with A, B, C kept gives
    // C, A, B.
    m_recent.removeAll(uris);
    m_recent.prepend(uris);
    while (m_recent.size() > RecentCount)
        m_recent.removeLast();
    m_defaults->setValue(RecentKey, QVariantList(m_recent.begin(), m_recent.end()));
    fillMenu();
}

void TrayIcon::fillMenu()
{
    qDeleteAll(m_recentItems);
    m_recentItems.clear();
    if (!m_delegate->bank)
        return;
    // Under the names they have now; stations removed since are left out.
    for (const QString &uris : m_recent) {
        for (const RecordRef &record : m_delegate->bank->content()) {
            if (record->string(Station::Uris) != uris)
                continue;
            auto *item = new QAction(record->string(Station::Name), m_menu);
            item->setToolTip(uris);
            connect(item, &QAction::triggered, this, [this, uris] { playRecent(uris); });
            m_menu->insertAction(m_recentEnd, item);
            m_recentItems.append(item);
            break;
        }
    }
}

void TrayIcon::playRecent(const QString &uris)
{
    ArrayController *bank = m_delegate->bank;
    if (!bank)
        return;
    const NowPlaying *playing = m_delegate->nowPlaying();
    // Choosing the station that is already on does nothing, so dial() is not called for it again.
    if (playing->state() != NowPlaying::State::Stopped && playing->uris() == uris)
        return;
    auto shown = [&] {
        const QList<RecordRef> &rows = bank->arrangedObjects();
        for (qsizetype row = 0; row < rows.size(); ++row) {
            if (rows[row]->string(Station::Uris) == uris)
                return row;
        }
        return qsizetype(-1);
    };
    qsizetype row = shown();
    // A station that the tag filter hides is played from "All".
    if (row < 0 && m_delegate->tags) {
        m_delegate->tags->setCurrentIndex(0);
        m_delegate->type();
        row = shown();
    }
    if (row < 0)
        return;
    // dial() is given no station, so the row is selected first.
    bank->setSelectionIndex(row);
    m_delegate->dial();
}

void TrayIcon::activated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger || !m_window)
        return;
    // Hides only the active window, and only with closing to the tray turned on; a window behind
    // others is brought forward instead.
    if (m_window->isVisible() && m_window->isActiveWindow() && m_closeToTray->isChecked())
        m_window->hide();
    else
        showWindow();
}

void TrayIcon::showWindow()
{
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

void TrayIcon::showToolTip()
{
    const NowPlaying *playing = m_delegate->nowPlaying();
    const QString title =
        playing->state() == NowPlaying::State::Stopped ? QString() : playing->title();
    m_icon->setToolTip(title.isEmpty() ? QStringLiteral("Velmora")
                                       : QStringLiteral("Velmora — ") + title);
}

// A hidden icon would offer no way back to a hidden window, so the close then goes through.
// Returning true keeps the event from the window's own handler.
bool TrayIcon::eventFilter(QObject *watched, QEvent *event)
{
    // Only the window manager's close goes to the tray: Quit and the desktop's media controls
    // close the window from within, and quit.
    if (watched == m_window && event->type() == QEvent::Close && event->spontaneous() &&
        m_closeToTray->isChecked() && m_icon->isVisible()) {
        event->ignore();
        m_window->hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
