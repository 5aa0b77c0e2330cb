#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdlib>

// Ends a start-up measurement: the first paint of the watched widget (a table's viewport)
// means the rows are on screen, and the process ends once that paint is done. It ends at
// once, without tearing anything down: what is measured is the start, not the quit. Both
// start-up programs stop through this one trigger, so they are timed to the same moment.
class FirstPaintQuit : public QObject
{
public:
    explicit FirstPaintQuit(QObject *watched) : QObject(watched)
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // Queued, so the paint itself still happens and reaches the screen.
            QTimer::singleShot(0, qApp, [] { std::_Exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_painted = false;
};
