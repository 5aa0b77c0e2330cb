#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QActionGroup;
class QMenu;

// The time the sleep timer goes by: a steady clock that does not jump with the wall clock,
// and a tick every second while the timer runs. Tests drive one of their own.
class SleepClock : public QObject
{
    Q_OBJECT

public:
    explicit SleepClock(QObject *parent = nullptr);

    // Milliseconds on a steady clock.
    virtual qint64 now() const;
    virtual void setTicking(bool ticking);

Q_SIGNALS:
    void tick();

private:
    QTimer m_ticker;
};

// Station ▸ Sleep Timer: after 15, 30, 60 or 90 minutes what plays stops, and the timer is
// off again. Off at every start.
class SleepTimer : public QObject
{
    Q_OBJECT

public:
    // stop is what the timer does when its time is up; the clock is the timer's own when none
    // is given.
    SleepTimer(QMenu *menu, std::function<void()> stop, SleepClock *clock = nullptr,
               QObject *parent = nullptr);

    // Minutes from now; 0 is off.
    void set(int minutes);
    int minutes() const { return m_minutes; }

private:
    void check();

    std::function<void()> m_stop;
    SleepClock *m_clock;
    QActionGroup *m_choices;
    int m_minutes = 0;
    qint64 m_deadline = 0;
};
