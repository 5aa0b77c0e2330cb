#include "Eventually.h"
#include "Harness.h"
#include "Radio.h"
#include "StreamServer.h"
#include "TrayIcon.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The desktop's notification service as far as Velmora uses it: it notes every notice.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notice
    {
        QString app;
        uint replaces;
        QString summary;
        QString body;
    };
    QList<Notice> notices;

public Q_SLOTS:
    uint Notify(const QString &app, uint replaces, const QString &, const QString &summary,
                const QString &body, const QStringList &, const QVariantMap &, int)
    {
        notices.append({app, replaces, summary, body});
        return replaces ? replaces : 41;
    }
};

// One request handle of the portal: closing it ends the inhibition.
class PortalRequest : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    bool closed = false;

public Q_SLOTS:
    void Close() { closed = true; }
};

// The desktop portal's inhibit door: every request gets a handle of its own.
class InhibitPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

public:
    explicit InhibitPortal(QDBusConnection bus) : m_bus(bus) {}

    struct Ask
    {
        uint flags;
        QString reason;
        PortalRequest *request;
    };
    QList<Ask> asks;
    int held() const
    {
        return int(std::count_if(asks.begin(), asks.end(),
                                 [](const Ask &ask) { return !ask.request->closed; }));
    }

public Q_SLOTS:
    QDBusObjectPath Inhibit(const QString &, uint flags, const QVariantMap &options)
    {
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/1/t%1").arg(asks.size());
        auto *request = new PortalRequest;
        request->setParent(this);
        m_bus.registerObject(path, request, QDBusConnection::ExportAllSlots);
        asks.append({flags, options.value(QStringLiteral("reason")).toString(), request});
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_bus;
};

} // namespace

// The real program with the desktop's services stood in for on a private session bus, the
// streams from a loopback server.
class DesktopTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true"); }

    void SetUp() override
    {
        ASSERT_FALSE(qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty())
            << "the tests run on a session bus of their own";
        ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
        ASSERT_TRUE(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                           &notifications, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        ASSERT_TRUE(desktop.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                           &portal, QDBusConnection::ExportAllSlots));
        server.setTitles({"First Song", "Second Song"});
    }
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("desktop")); }

    void launch()
    {
        h.writeStore({{QStringLiteral("cast"),
                       QVariantList{radio("Alpha", tone("a")), radio("Beta", tone("b"))}}},
                     PropertyList::Format::Binary);
        restart();
    }
    // Quits, if it runs, and starts again on the settings it left.
    void restart()
    {
        if (h.program)
            h.quit();
        h.start();
        // The desktop's parts join once the window has painted.
        ASSERT_TRUE(eventually([&] { return h.delegate->trayIcon() != nullptr; }));
    }
    QString tone(const QString &query) const { return server.url("/tone.mp3?" + query); }
    void play(int row)
    {
        h.window->bank()->setSelectionIndex(row);
        h.delegate->dial();
    }
    QAction *stationItem(const QString &text) const
    {
        for (QAction *action : h.window->stationMenu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    QStringList trayItems() const
    {
        QMenu *menu = h.delegate->trayIcon()->menu();
        Q_EMIT menu->aboutToShow();
        QStringList items;
        for (QAction *action : menu->actions())
            items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return items;
    }
    void chooseInTray(const QString &text) const
    {
        for (QAction *action : h.delegate->trayIcon()->menu()->actions())
            if (action->text() == text)
                return action->trigger();
        ADD_FAILURE() << "no tray item " << text.toStdString();
    }
    NowPlaying *playing() const { return h.delegate->nowPlaying(); }

    QDBusConnection desktop =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop"));
    NotificationServer notifications;
    InhibitPortal portal{desktop};
    StreamServer server;
    Harness h;
};

TEST_F(DesktopTest, NewTitlesAreNotifiedOnlyOnceTheUserAsks)
{
    launch();
    QAction *notify = stationItem("&Notify on New Title");
    ASSERT_TRUE(notify);
    EXPECT_TRUE(notify->isCheckable());
    EXPECT_FALSE(notify->isChecked());
    play(0);
    ASSERT_TRUE(eventually([&] { return playing()->title() == "First Song"; }));
    QTest::qWait(300); // a notice would have reached the service by now
    EXPECT_TRUE(notifications.notices.isEmpty());

    notify->trigger();
    ASSERT_TRUE(eventually([&] { return !notifications.notices.isEmpty(); }));
    const NotificationServer::Notice first = notifications.notices.first();
    EXPECT_EQ(first.app, "Velmora");
    EXPECT_EQ(first.summary, "Alpha");
    EXPECT_EQ(first.body, "Second Song");
    EXPECT_EQ(first.replaces, 0u);

    // The next one takes the bubble of the last.
    server.setTitles({"Third Song"});
    play(1);
    ASSERT_TRUE(eventually([&] { return notifications.notices.size() == 2; }));
    EXPECT_EQ(notifications.notices.last().summary, "Beta");
    EXPECT_EQ(notifications.notices.last().body, "Third Song");
    EXPECT_EQ(notifications.notices.last().replaces, 41u);

    // Kept for the next start.
    restart();
    EXPECT_TRUE(stationItem("&Notify on New Title")->isChecked());
}

TEST_F(DesktopTest, SuspendIsInhibitedWhilePlayingAndReleasedAtStop)
{
    launch();
    EXPECT_TRUE(portal.asks.isEmpty());
    play(0);
    ASSERT_TRUE(eventually([&] { return portal.held() == 1; }));
    EXPECT_EQ(portal.asks.first().flags, 4u); // suspend only
    EXPECT_EQ(portal.asks.first().reason, "Playing a radio stream");

    // A switch goes on holding the one it has.
    play(1);
    QTest::qWait(200);
    EXPECT_EQ(portal.asks.size(), 1);

    h.delegate->stopPlaying();
    ASSERT_TRUE(eventually([&] { return portal.held() == 0; }));
    EXPECT_TRUE(portal.asks.first().request->closed);

    // A stop before the desktop has answered lets go as soon as it does.
    play(0);
    h.delegate->stopPlaying();
    ASSERT_TRUE(eventually([&] { return portal.asks.size() == 2; }));
    EXPECT_TRUE(eventually([&] { return portal.held() == 0; }));
}

TEST_F(DesktopTest, TrayPlaysStopsAndOffersTheStationsPlayedLast)
{
    launch();
    EXPECT_EQ(trayItems(), (QStringList{"&Play/Stop", "-", "-", "Close to &Tray", "&Quit"}));
    h.window->bank()->setSelectionIndex(0);
    chooseInTray("&Play/Stop");
    EXPECT_EQ(playing()->uris(), tone("a"));
    play(1);
    EXPECT_EQ(trayItems(),
              (QStringList{"&Play/Stop", "-", "Beta", "Alpha", "-", "Close to &Tray", "&Quit"}));

    // A station hidden by the tag filter plays from "All".
    h.window->bank()->setValue(h.window->bank()->content().at(0), Station::Kind, "Jazz");
    h.delegate->xtag();
    h.pick("Rock");
    ASSERT_EQ(h.shownNames(), QStringList{"Beta"});
    chooseInTray("Alpha");
    EXPECT_EQ(playing()->uris(), tone("a"));
    EXPECT_EQ(h.window->tags()->currentIndex(), 0);
    // The station that plays goes on playing when chosen again.
    chooseInTray("Alpha");
    EXPECT_EQ(playing()->state(), NowPlaying::State::Playing);
    // Once it is up, the play command stops it.
    ASSERT_TRUE(eventually([&] {
        return h.window->bank()->content().at(0)->string(Station::Stat) == Station::Playing;
    }));
    chooseInTray("&Play/Stop");
    EXPECT_EQ(playing()->state(), NowPlaying::State::Stopped);

    // Closing to the tray is off at first, and like the stations played, kept.
    EXPECT_FALSE(h.delegate->trayIcon()->closeToTrayAction()->isChecked());
    h.delegate->trayIcon()->closeToTrayAction()->trigger();
    restart();
    EXPECT_TRUE(h.delegate->trayIcon()->closeToTrayAction()->isChecked());
    EXPECT_EQ(h.delegate->trayIcon()->recent(), (QStringList{tone("a"), tone("b")}));
}

#include "DesktopTest.moc"
