#pragma once

#include "UserDefaults.h"

#include <QObject>
#include <QPointer>

class MainWindow;
class QWidget;

// The main window's size and place, the order and widths of the table's columns and the help
// panel's size, kept in the settings beside the stations and given back at the next start.
// Where the desktop places windows itself (Wayland), the place is the desktop's.
class WindowMemory : public QObject
{
    Q_OBJECT

public:
    WindowMemory(UserDefaults *defaults, MainWindow *window);

    // Before the window shows. A first start opens at a size that shows ten rows and the
    // names in full.
    void restore();
    // The panel gets its size of last time now, and keeps it for the next time at save().
    void keepSize(QWidget *panel);
    void save();

private:
    void firstSize();

    UserDefaults *m_defaults;
    QPointer<MainWindow> m_window;
    QPointer<QWidget> m_panel;
};
