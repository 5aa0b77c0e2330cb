/*
 * Lays a proxy over the application's style that answers requests for two extension button icons
 * with an icon that holds only the wrapped style and which icon to ask for. The first call to
 * paint, measure or make a pixmap goes through icon(), which fetches the real icon and keeps it
 * for later calls. Requests for other icons go straight on to the proxy's base class.
 */
#include "DeferredIconStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>

namespace {

// Asks the style for its icon when the icon is first used, and hands everything to that.
class DeferredIconEngine : public QIconEngine
{
public:
    DeferredIconEngine(const QStyle *style, QStyle::StandardPixmap which)
        : m_style(style), m_which(which)
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Asked when the icon is set on a button: answered without reading it.
    bool isNull() override { return m_made ? m_icon.isNull() : m_style.isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    // A copy made before the first use fetches the icon for itself; a later one carries the icon
    // already fetched.
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon &icon()
    {
        // Tried once only: if the style is already gone, m_icon stays empty from then on.
        if (!m_made) {
            m_made = true;
            if (m_style)
                m_icon = m_style->standardIcon(m_which);
        }
        return m_icon;
    }

    // Becomes null when the style is deleted, as an icon may outlive it.
    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    bool m_made = false;
    QIcon m_icon;
};

} // namespace

DeferredIconStyle::DeferredIconStyle(QStyle *base) : QProxyStyle(base) {}

void DeferredIconStyle::install()
{
    QStyle *style = QApplication::style();
    if (!dynamic_cast<DeferredIconStyle *>(style))
        QApplication::setStyle(new DeferredIconStyle(style)); // which takes the style it wraps
}

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                      const QWidget *widget) const
{
    // The engine gets the wrapped style, not this one: asking this one would return another
    // deferred icon, and so on without end.
    if (standardIcon == SP_ToolBarHorizontalExtensionButton ||
        standardIcon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new DeferredIconEngine(baseStyle(), standardIcon));
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
