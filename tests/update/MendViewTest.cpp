#include "MendView.h"

#include "LoopbackServer.h"
#include "OneCpu.h"
#include "UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray newer = R"([{"name": "Velmora", "dots": "1.0", "vers": "9.0"}])";

// Notes the thread on which the panel is first shown.
class ShowWatcher : public QObject
{
public:
    QThread *shownOn = nullptr;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !shownOn)
            shownOn = QThread::currentThread();
        return false;
    }
};

class MendViewTest : public ::testing::Test
{
protected:
    std::unique_ptr<MendView> makeView(std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        UrlReader::Limits limits;
        limits.timeout = timeout;
        limits.allowLoopbackHttp = true;
        auto view = std::make_unique<MendView>(
            UpdateCheck(server.siteUrl(), u"Velmora"_s, u"1.2"_s, {6, 1, 0}, UrlReader(limits)));
        view->setOutlets(&defaults, &checkAtStart);
        return view;
    }

    // Lets a started check finish and its answer reach the main thread.
    static void settle(MendView &view)
    {
        view.waitForCheck();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(u"defaults.plist"_s)};
    QAction checkAtStart{u"Check for Updates at Start"_s};
    LoopbackServer server;
};

TEST_F(MendViewTest, SwitchedOffTheCheckMakesNoConnection)
{
    server.answer(newer);
    for (const QVariant &nu : {QVariant(), QVariant(0)}) {
        if (nu.isValid())
            defaults.setValue(u"NU"_s, nu);
        const auto view = makeView();
        view->awakeFromNib();
        settle(*view);
        EXPECT_EQ(server.connections(), 0) << nu.toString().toStdString();
        EXPECT_FALSE(view->unew->isVisible());
    }
}

TEST_F(MendViewTest, NewsShowTheUpdatePanelWithTheIconOnTheMainThread)
{
    server.answer(newer);
    defaults.setValue(u"NU"_s, 1);
    const auto view = makeView();
    ShowWatcher watcher;
    view->unew->installEventFilter(&watcher);
    ASSERT_FALSE(view->unew->isVisible());

    view->awakeFromNib();
    settle(*view);

    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(server.lastPath(), "/xapp.json");
    EXPECT_TRUE(view->unew->isVisible());
    EXPECT_EQ(watcher.shownOn, QCoreApplication::instance()->thread());
    const QPixmap shown = view->uicn->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.toImage(), QIcon(u":/velmora.svg"_s).pixmap(view->uicn->size()).toImage());
}

TEST_F(MendViewTest, NoNewsShowNothing)
{
    server.answer(R"([{"name": "Velmora", "dots": "1.0", "vers": "1.2"}])");
    defaults.setValue(u"NU"_s, -1); // any value but 0 switches the check on
    const auto view = makeView();
    view->awakeFromNib();
    settle(*view);
    EXPECT_EQ(server.connections(), 1);
    EXPECT_FALSE(view->unew->isVisible());
    EXPECT_TRUE(view->uicn->pixmap().isNull());
}

TEST_F(MendViewTest, TheMenuItemStoresTheSwitch)
{
    server.answer(newer);
    auto view = makeView();
    EXPECT_FALSE(checkAtStart.isChecked());

    checkAtStart.trigger();
    EXPECT_TRUE(checkAtStart.isChecked());
    EXPECT_EQ(defaults.value(u"NU"_s).toLongLong(), 1);
    defaults.flush();
    EXPECT_EQ(UserDefaults(defaults.path()).value(u"NU"_s).toLongLong(), 1);
    // The switch is for the next start: nothing is read now.
    settle(*view);
    EXPECT_EQ(server.connections(), 0);

    // The next start shows the switch as stored, and switching off stores 0.
    view = makeView();
    EXPECT_TRUE(checkAtStart.isChecked());
    checkAtStart.trigger();
    EXPECT_FALSE(checkAtStart.isChecked());
    EXPECT_EQ(defaults.value(u"NU"_s).toLongLong(), 0);
    defaults.flush();
    EXPECT_EQ(UserDefaults(defaults.path()).value(u"NU"_s).toLongLong(), 0);
}

TEST_F(MendViewTest, AViewClosedDuringTheCheckIsLeftAlone)
{
    server.stayQuiet();
    defaults.setValue(u"NU"_s, 1);
    auto view = makeView(std::chrono::hours(1));
    view->awakeFromNib();
    while (server.connections() == 0)
        QThread::yieldCurrentThread();
    // Closing the view stops the wait for the network; without that this would wait the hour.
    view.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(MendViewTest, TheWindowKeepsAnsweringWhileTheServerIsSilentOnOneCpu)
{
    ASSERT_TRUE(runOnOneCpu());
    server.stayQuiet();
    defaults.setValue(u"NU"_s, 1);
    // The check gives up after 3 s, so that painting that waits for it does not wait forever.
    auto view = makeView(std::chrono::seconds(3));
    EventLoopGaps gaps;
    gaps.start();
    view->awakeFromNib();
    EXPECT_TRUE(QTest::qWaitFor([this] { return server.connections() == 1; }));
    QTest::qWait(1000);
    // A generous bound for a loaded machine; painting that waits for the check takes seconds.
    RecordProperty("worst_gap_ms", int(gaps.worst().count()));
    EXPECT_LT(gaps.worst(), std::chrono::milliseconds(500));
    view.reset();
}

// Receives the addresses that would go to the browser.
class Browser : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

TEST(MendViewProductPage, OpensTheProductPageInTheBrowser)
{
    Browser browser;
    QDesktopServices::setUrlHandler(u"https"_s, &browser, "open");
    MendView view(UpdateCheck(u"https://velmora.example.org/"_s, u"My Radio 2"_s));

    view.revs();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], QUrl(u"https://velmora.example.org/myradio2.html"_s));

    // The panel's button does the same and closes the panel.
    view.unew->show();
    auto *button = view.unew->findChild<QPushButton *>(u"revsButton"_s);
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(browser.opened.size(), 2);
    EXPECT_EQ(browser.opened[1], QUrl(u"https://velmora.example.org/myradio2.html"_s));
    EXPECT_FALSE(view.unew->isVisible());
    QDesktopServices::unsetUrlHandler(u"https"_s);
}

} // namespace

#include "MendViewTest.moc"
