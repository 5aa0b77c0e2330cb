#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

// Ends a start-up measurement: the first paint of the watched widget (a table's viewport)
// means the rows are on screen, and the event loop quits once that paint is done. Both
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
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_painted = false;
};
