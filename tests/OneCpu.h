#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <chrono>

#include <sched.h>

// Keeps the calling thread, and every thread started from it from now on, on one CPU, as on
// the smallest machines: Qt then sizes its own thread pool to one thread. Call it on the main
// thread before anything paints, so that Qt's pool is made under it.
inline bool runOnOneCpu()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            return sched_setaffinity(0, sizeof one, &one) == 0;
        }
    }
    return false;
}

// The longest the event loop kept a 10 ms timer waiting, from start() on. Each tick paints as
// a window does: a translucent fill over a window-sized area, which Qt's raster painter splits
// over its thread pool and waits for.
class EventLoopGaps
{
public:
    EventLoopGaps() : m_canvas(1600, 1200, QImage::Format_ARGB32_Premultiplied)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_worst = std::max(m_worst, m_sinceTick.restart());
            QPainter painter(&m_canvas);
            painter.fillRect(m_canvas.rect(), QColor(40, 90, 160, 120));
        });
    }
    void start()
    {
        m_worst = 0;
        m_sinceTick.start();
        m_timer.start();
    }
    std::chrono::milliseconds worst() const
    {
        return std::chrono::milliseconds(std::max(m_worst, m_sinceTick.elapsed()));
    }

private:
    QImage m_canvas;
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_worst = 0;
};
