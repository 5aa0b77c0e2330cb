#include "AlertQueue.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpacerItem>
#include <QWidget>
#include <QWindow>

namespace {
// Narrower alerts break a short message over several lines.
constexpr int AlertWidth = 360;
} // namespace

AlertQueue::AlertQueue(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

AlertQueue *AlertQueue::of(QWidget *window)
{
    if (auto *queue = window->findChild<AlertQueue *>(QString(), Qt::FindDirectChildrenOnly))
        return queue;
    return new AlertQueue(window);
}

void AlertQueue::begin(const QString &message, const QString &informative)
{
    m_waiting.enqueue({message, informative});
    showNext();
}

void AlertQueue::dress(QMessageBox *box, QMessageBox::Icon icon)
{
    box->setIcon(icon);
    if (auto *message = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = message->font();
        bold.setBold(true);
        message->setFont(bold);
    }
    // The box sizes itself to its texts; a spacer across its grid keeps it from going narrower.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(AlertWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

bool AlertQueue::eventFilter(QObject *watched, QEvent *event)
{
    // An alert waits until the window is on screen where the desktop put it, so that it opens
    // over the window and not where the window was about to be.
    if ((watched == m_window && event->type() == QEvent::Show) ||
        (watched == m_window->windowHandle() && event->type() == QEvent::Expose))
        QMetaObject::invokeMethod(this, &AlertQueue::showNext, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

bool AlertQueue::ready() const
{
    return m_window->isVisible() && m_window->windowHandle() &&
           m_window->windowHandle()->isExposed();
}

void AlertQueue::showNext()
{
    if (m_current || m_waiting.isEmpty())
        return;
    if (!ready()) {
        // Told when the window comes on screen.
        if (QWindow *handle = m_window->windowHandle())
            handle->installEventFilter(this);
        return;
    }
    const Alert alert = m_waiting.dequeue();
    auto *box = new QMessageBox(m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(alert.message);
    box->setInformativeText(alert.informative);
    dress(box, QMessageBox::Warning);
    m_current = box;
    // Closed by its button or by Escape: the next one follows once this one is gone, from the
    // event loop. Not at once: a quit closes the alert on screen and then the window, and an
    // alert opened in between would be closed in turn, and so on through the whole queue,
    // each one costing more than the last while the closed ones wait to be deleted.
    connect(box, &QMessageBox::finished, this, [this, box] {
        if (m_current == box)
            m_current = nullptr;
        QMetaObject::invokeMethod(this, &AlertQueue::showNext, Qt::QueuedConnection);
    });
    box->open();
    // The box takes its final size as it shows, after the toolkit placed it: over the middle
    // of the window again.
    QRect frame = box->frameGeometry();
    frame.moveCenter(QPoint(m_window->frameGeometry().center().x(), frame.center().y()));
    box->move(frame.topLeft());
}
