/*
 * Runs a given callback once the number of minutes chosen in a menu has passed. A choice sets a
 * deadline and starts the one-second clock, whose ticks compare the time with that deadline until
 * it is reached.
 */
#include "SleepTimer.h"

#include "Localization.h"

#include <QActionGroup>
#include <QMenu>

#include <chrono>

namespace {
constexpr int Choices[] = {0, 15, 30, 60, 90};
constexpr qint64 MinuteMs = 60 * 1000;
} // namespace

SleepClock::SleepClock(QObject *parent) : QObject(parent)
{
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &SleepClock::tick);
}

qint64 SleepClock::now() const
{
    // The steady clock never goes back, so a change of the system time moves no deadline.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SleepClock::setTicking(bool ticking)
{
    if (ticking)
        m_ticker.start();
    else
        m_ticker.stop();
}

SleepTimer::SleepTimer(QMenu *menu, std::function<void()> stop, SleepClock *clock, QObject *parent)
    : QObject(parent), m_stop(std::move(stop)), m_clock(clock ? clock : new SleepClock(this)),
      m_choices(new QActionGroup(this))
{
    connect(m_clock, &SleepClock::tick, this, &SleepTimer::check);
    for (const int minutes : Choices) {
        QAction *choice = menu->addAction(
            minutes == 0
                ? Localization::string(QT_TRANSLATE_NOOP("Velmora", "&Off"))
                : Localization::string(QT_TRANSLATE_NOOP("Velmora", "%1 Minutes")).arg(minutes));
        choice->setCheckable(true);
        choice->setChecked(minutes == 0);
        choice->setData(minutes);
        m_choices->addAction(choice);
        connect(choice, &QAction::triggered, this, [this, minutes] { set(minutes); });
    }
}

void SleepTimer::set(int minutes)
{
    m_minutes = minutes;
    // 15 minutes put the deadline 900000 ms ahead; a new choice counts afresh from now.
    m_deadline = m_clock->now() + minutes * MinuteMs;
    m_clock->setTicking(minutes > 0);
    // Checking an action from code emits no triggered signal, so this does not call set() again.
    for (QAction *choice : m_choices->actions())
        choice->setChecked(choice->data().toInt() == minutes);
}

void SleepTimer::check()
{
    if (m_minutes == 0 || m_clock->now() < m_deadline)
        return;
    set(0);
    // The timer is already off here, so a later tick cannot run the callback a second time.
    m_stop();
}
