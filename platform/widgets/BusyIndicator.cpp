/*
 * Draws a wheel of twelve fading spokes that turns while a timer runs. The timer doubles as the
 * running flag: each tick moves m_step on by one spoke and asks for a repaint, and paintEvent
 * draws nothing once the timer has stopped.
 */
#include "BusyIndicator.h"

#include <QPainter>
#include <QTimer>

namespace {
constexpr int Spokes = 12;
}

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % Spokes;
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool BusyIndicator::isAnimating() const
{
    return m_timer->isActive();
}

QSize BusyIndicator::sizeHint() const
{
    return {18, 18};
}

void BusyIndicator::startAnimation(QObject *)
{
    if (!m_timer->isActive())
        m_timer->start();
    update();
}

void BusyIndicator::stopAnimation(QObject *)
{
    m_timer->stop();
    // Clears the wheel: this last repaint finds the timer stopped and leaves the spokes out.
    update();
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    if (!isAnimating())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QColor color = palette().color(QPalette::WindowText);
    for (int i = 0; i < Spokes; ++i) {
        // The spoke at the current step is darkest; the ones behind it fade out.
        const int age = (m_step - i + Spokes) % Spokes;
        // With m_step at 2, spoke 2 has age 0 and alpha 1, spoke 1 has alpha 11/12, and spoke 3
        // has age 11 and alpha 1/12.
        color.setAlphaF(1.0 - age / qreal(Spokes));
        painter.setPen(QPen(color, side / 10.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, side * 0.22), QPointF(0, side * 0.45));
        painter.rotate(360.0 / Spokes);
    }
}
