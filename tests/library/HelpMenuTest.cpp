#include "Harness.h"

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The Help menu of the real window: the help panel on F1, and the switch of the update check.
TEST(HelpMenu, F1OpensTheHelpPanelAndTheUpdateSwitchIsStored)
{
    Harness h;
    h.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(h.window));
    EXPECT_EQ(h.window->findChild<HelpPanel *>(), nullptr); // made when first asked for

    QTest::keyClick(h.window, Qt::Key_F1);
    HelpPanel *panel = h.window->findChild<HelpPanel *>();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Velmora Help"));
    QTest::keyClick(h.window, Qt::Key_F1); // the same panel again
    EXPECT_EQ(h.window->findChildren<HelpPanel *>().size(), 1);

    // Off until the user switches it on; switching it on takes effect at the next start, so
    // nothing here reaches the network.
    QAction *checkAtStart = h.window->checkForUpdatesAction();
    EXPECT_TRUE(checkAtStart->isCheckable());
    EXPECT_FALSE(checkAtStart->isChecked());
    checkAtStart->trigger();
    EXPECT_EQ(h.stored().value(QStringLiteral("NU")).toLongLong(), 1);
    h.quit();
}

} // namespace
