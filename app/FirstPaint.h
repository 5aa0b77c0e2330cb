#pragma once

#include <QWidget>

#include <functional>

// Runs work once the widget has painted for the first time, from the event loop, after that
// paint has gone out: what the window needs only once it is on screen (the theme's icons,
// the tray, the session bus) does not hold up the start.
void afterFirstPaint(QWidget *widget, std::function<void()> work);
