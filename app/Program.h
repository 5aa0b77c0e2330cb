#pragma once

#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "app/MediaControls.h"
#include "help/HelpPanel.h"
#include "platform/UserDefaults.h"
#include "update/MendView.h"

#include <memory>

// The objects of a running Velmora, made in the order the program needs them: the settings,
// the interface with the help panel and the update check, the main controller wired to the
// interface, the stored stations and the desktop's media controls.
// launch() opens the files the program was started with, shows the window and runs the launch
// steps; destroying it after the quit steps leaves every setting on disk.
class Program
{
public:
    // The settings are made by the caller, as early as it can: they are read while the
    // caller goes on setting up.
    explicit Program(std::unique_ptr<UserDefaults> settings);
    ~Program();

    void launch(const QStringList &openedFiles = {});

private:
    std::unique_ptr<UserDefaults> m_settings;

public:
    UserDefaults &defaults;
    MainWindow window;
    HelpPanel *help; // owned by the window
    MendView *mend;  // owned by the window
    AppDelegate delegate;
    MediaControls controls;
};
