/*
 * Drives a sleep timer through its menu with a clock that moves only when a test advances it, so
 * no real time passes. The fixture triggers items by their text, reads back the checked one and
 * counts the runs of the stop callback. Each advance changes the time first and emits the tick
 * after it, so whoever handles the tick already reads the new time.
 */
#include "SleepTimer.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// A clock the test moves by hand; each move is one tick.
class DrivenClock : public SleepClock
{
public:
    qint64 now() const override { return m_now; }
    void setTicking(bool on) override { ticking = on; }
    void advance(qint64 ms)
    {
        m_now += ms;
        Q_EMIT tick();
    }
    bool ticking = false;

private:
    qint64 m_now = 1'000'000;
};

constexpr qint64 Minute = 60 * 1000;

class SleepTimerTest : public ::testing::Test
{
protected:
    QString checked() const
    {
        for (QAction *action : menu.actions())
            if (action->isChecked())
                return action->text();
        return {};
    }
    void choose(const QString &text)
    {
        for (QAction *action : menu.actions())
            if (action->text() == text)
                return action->trigger();
        ADD_FAILURE() << "no item " << text.toStdString();
    }

    QMenu menu;
    DrivenClock clock;
    int stops = 0;
    // Declared last because it is handed the menu, the counter and the clock: members are built in
    // this order and destroyed in reverse, so the timer goes before what it points to.
    SleepTimer timer{&menu, [this] { ++stops; }, &clock};
};

} // namespace

TEST_F(SleepTimerTest, OffAtFirstWithTheFourLengths)
{
    QStringList items;
    for (QAction *action : menu.actions())
        items.append(action->text());
    EXPECT_EQ(items, (QStringList{"&Off", "15 Minutes", "30 Minutes", "60 Minutes", "90 Minutes"}));
    EXPECT_EQ(checked(), "&Off");
    EXPECT_FALSE(clock.ticking);
}

TEST_F(SleepTimerTest, StopsOnceWhenItsTimeIsUpAndIsOffAgain)
{
    for (const int minutes : {15, 30, 60, 90}) {
        stops = 0;
        choose(QStringLiteral("%1 Minutes").arg(minutes));
        EXPECT_EQ(checked(), QStringLiteral("%1 Minutes").arg(minutes));
        EXPECT_TRUE(clock.ticking);
        // For 15 minutes this is 899,999 ms, one short of the end; the single millisecond below
        // completes it.
        clock.advance(minutes * Minute - 1);
        EXPECT_EQ(stops, 0) << minutes;
        clock.advance(1);
        EXPECT_EQ(stops, 1) << minutes;
        EXPECT_EQ(checked(), "&Off");
        EXPECT_FALSE(clock.ticking);
        clock.advance(100 * Minute);
        EXPECT_EQ(stops, 1) << minutes;
    }
}

TEST_F(SleepTimerTest, OffOrAnotherChoiceStartsOverFromNow)
{
    choose("15 Minutes");
    clock.advance(10 * Minute);
    choose("30 Minutes"); // from now, not from the first choice
    // Now 39 minutes after the first choice, whose end at 15 would long have shown.
    clock.advance(29 * Minute);
    EXPECT_EQ(stops, 0);
    clock.advance(Minute);
    EXPECT_EQ(stops, 1);

    choose("15 Minutes");
    choose("&Off");
    clock.advance(60 * Minute);
    EXPECT_EQ(stops, 1); // only the one before
    EXPECT_FALSE(clock.ticking);
}
