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
    ASSERT_FALSE(h.program->help->isVisible());

    QTest::keyClick(h.window, Qt::Key_F1);
    EXPECT_TRUE(h.program->help->isVisible());
    EXPECT_EQ(h.program->help->windowTitle(), QStringLiteral("Velmora Help"));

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
