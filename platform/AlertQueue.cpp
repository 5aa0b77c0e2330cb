/*
 * Shows a window's alerts one at a time, oldest first. Each is queued, and opens only while the
 * window is visible and no other box is up. Showing the window or finishing a box tries the next.
 */
#include "platform/AlertQueue.h"

#include <QEvent>
#include <QMessageBox>
#include <QWidget>

AlertQueue::AlertQueue(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

AlertQueue *AlertQueue::of(QWidget *window)
{
    if (auto *queue = window->findChild<AlertQueue *>(QString(), Qt::FindDirectChildrenOnly))
        return queue;
    // As the window's child, it is found by later calls and deleted with the window.
    return new AlertQueue(window);
}

void AlertQueue::begin(const QString &message, const QString &informative)
{
    m_waiting.enqueue({message, informative});
    showNext();
}

bool AlertQueue::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show)
        showNext();
    return QObject::eventFilter(watched, event);
}

void AlertQueue::showNext()
{
    if (m_current || m_waiting.isEmpty() || !m_window->isVisible())
        return;
    const Alert alert = m_waiting.dequeue();
    auto *box = new QMessageBox(m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(alert.message);
    box->setInformativeText(alert.informative);
    m_current = box;
    // Closed by its button or by Escape: the next one follows once this one is gone.
    connect(box, &QMessageBox::finished, this, [this, box] {
        // Cleared before showNext, whose first check would otherwise return and leave the next
        // alert waiting.
        if (m_current == box)
            m_current = nullptr;
        showNext();
    });
    box->open();
}
