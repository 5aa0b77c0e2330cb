#include "FirstPaint.h"

#include <QEvent>
#include <QTimer>

#include <vector>

namespace {

// One watch a widget, holding its works in the order they were given: an event filter
// installed later runs earlier, so a watch of each would run them backwards, and the window
// icon must be set before the tray takes it.
class FirstPaintWatch : public QObject
{
public:
    explicit FirstPaintWatch(QWidget *widget) : QObject(widget)
    {
        widget->installEventFilter(this);
    }

    void add(std::function<void()> work) { m_works.push_back(std::move(work)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued, so the paint itself is done first; the watch goes with the work.
            QTimer::singleShot(0, this, [this] {
                setParent(nullptr);
                const std::vector<std::function<void()>> works = std::move(m_works);
                m_works.clear();
                deleteLater();
                for (const auto &work : works)
                    work();
            });
        }
        return false;
    }

private:
    std::vector<std::function<void()>> m_works;
};

} // namespace

void afterFirstPaint(QWidget *widget, std::function<void()> work)
{
    FirstPaintWatch *watch = nullptr;
    for (QObject *child : widget->children()) {
        if ((watch = dynamic_cast<FirstPaintWatch *>(child)))
            break;
    }
    if (!watch)
        watch = new FirstPaintWatch(widget);
    watch->add(std::move(work));
}
