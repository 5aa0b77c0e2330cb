#include "FirstPaint.h"
#include "Harness.h"
#include "TrayIcon.h"

#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Works wait for the paint, run once, and run in the order they were given: the window's
// icon is set by the first and taken by the tray in a later one.
TEST(FirstPaint, WorksRunOnceAfterThePaintInTheOrderGiven)
{
    QWidget widget;
    widget.resize(80, 40);
    QList<int> ran;
    for (int i = 1; i <= 3; ++i)
        afterFirstPaint(&widget, [&ran, i] { ran.append(i); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty()) << "a work ran before the widget painted";

    widget.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 3; }, 10000));
    EXPECT_EQ(ran, (QList<int>{1, 2, 3}));

    widget.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (QList<int>{1, 2, 3}));
}

TEST(FirstPaint, TheWindowIconComesAfterThePaintAndTheTrayShowsIt)
{
    Harness h;
    h.startWith({station("a", "Jazz")});
    EXPECT_TRUE(h.window->windowIcon().isNull()) << "the icon was drawn before the first paint";
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.delegate->trayIcon() != nullptr; }, 10000));
    EXPECT_FALSE(h.window->windowIcon().isNull());
    auto *tray = h.delegate->trayIcon()->findChild<QSystemTrayIcon *>();
    ASSERT_NE(tray, nullptr);
    EXPECT_FALSE(tray->icon().isNull());
}

} // namespace
