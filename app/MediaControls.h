#pragma once

#include "MprisService.h"

#include <QObject>
#include <QPointer>

class AppDelegate;
class QMainWindow;

// The desktop's media controls (media keys, the shell's player applet) on Velmora: they see
// what plays and how loud, and play, stop and set the volume as the main window does. Off
// when the desktop has no session bus.
class MediaControls : public QObject
{
    Q_OBJECT

public:
    MediaControls(AppDelegate *delegate, QMainWindow *window, QObject *parent = nullptr);

    // The name the controls go by on the session bus; empty while they are off.
    QString busName() const { return m_service.busName(); }

private:
    void show();
    QString selectedUris() const;
    void play();
    void pause();

    AppDelegate *m_delegate;
    QPointer<QMainWindow> m_window;
    MprisService m_service;
};
