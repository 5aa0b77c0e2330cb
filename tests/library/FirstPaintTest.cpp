#include "FirstPaint.h"
#include "Harness.h"
#include "TrayIcon.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

namespace {

bool gstreamerMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libgstreamer-1.0.so");
}

// Notes, at a widget's first paint, whether GStreamer was mapped by then.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }

    bool painted = false;
    bool mappedAtPaint = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            mappedAtPaint = gstreamerMapped();
        }
        return false;
    }
};

// Works wait for the paint, run once, and run in the order they were given: the window's
// icon is set by the first and taken by the tray in a later one.
TEST(FirstPaint, WorksRunOnceAfterThePaintInTheOrderGiven)
{
    QWidget widget;
    widget.resize(80, 40);
    QList<int> ran;
    for (int i = 1; i <= 3; ++i)
        afterFirstPaint(&widget, [&ran, i] { ran.append(i); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty()) << "a work ran before the widget painted";

    widget.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 3; }, 10000));
    EXPECT_EQ(ran, (QList<int>{1, 2, 3}));

    widget.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (QList<int>{1, 2, 3}));
}

TEST(FirstPaint, TheWindowIconComesAfterThePaintAndTheTrayShowsIt)
{
    Harness h;
    h.startWith({station("a", "Jazz")});
    EXPECT_TRUE(h.window->windowIcon().isNull()) << "the icon was drawn before the first paint";
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.delegate->trayIcon() != nullptr; }, 10000));
    EXPECT_FALSE(h.window->windowIcon().isNull());
    auto *tray = h.delegate->trayIcon()->findChild<QSystemTrayIcon *>();
    ASSERT_NE(tray, nullptr);
    EXPECT_FALSE(tray->icon().isNull());
}

// GStreamer is no part of the start: it is started once the window is on screen, on a thread
// of its own, whether a station is played or not.
TEST(FirstPaint, GStreamerStartsAfterThePaintWithoutAPlay)
{
    ASSERT_FALSE(gstreamerMapped());
    Harness h;
    h.startWith({station("a", "Jazz")});
    PaintWatch watch(h.window->table()->viewport());
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.painted; }, 10000));
    EXPECT_FALSE(watch.mappedAtPaint) << "GStreamer was mapped before the first paint";
    EXPECT_TRUE(QTest::qWaitFor(gstreamerMapped, 30000)) << "GStreamer was never started";
}

// Whether the widget, drawn now, shows anything but its background.
bool drawsSomething(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                return true;
        }
    }
    return false;
}

// The empty list's hint is held back from the first paint and shown right after it.
TEST(FirstPaint, TheEmptyListsHintFollowsThePaint)
{
    Harness h;
    h.startWith({});
    QWidget *viewport = h.window->table()->viewport();
    EXPECT_FALSE(drawsSomething(viewport)) << "the hint is drawn before the first paint";
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawsSomething(viewport); }, 10000))
        << "the hint never came";
}

// From the first paint on, the tag menu takes the width of its longest tag, also of one added
// later; before it, its first showing measures the tags of the store.
TEST(FirstPaint, TheTagMenuFollowsItsTagsFromThePaintOn)
{
    Harness h;
    h.startWith({station("a", "Jazz")});
    QComboBox *tags = h.window->tags();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return tags->sizeAdjustPolicy() == QComboBox::AdjustToContents; }, 10000));
    const int before = tags->sizeHint().width();
    tags->addItem(QString(60, u'W'));
    EXPECT_GT(tags->sizeHint().width(), before);
}

} // namespace
