#pragma once

#include "AppDelegate.h"
#include "HelpPanel.h"
#include "MainWindow.h"
#include "MediaControls.h"
#include "MendView.h"
#include "UserDefaults.h"

#include <memory>

// The objects of a running Velmora, made in the order the program needs them: the settings,
// the interface with the update check, the main controller wired to the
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

    // The way out, once the event loop is done: a change of the list still waiting is stored
    // with the rest, and the settings are saved (see UserDefaults::save()).
    bool save();

    // References that keep the station list and the settings alive: held past the program's
    // end, they let its objects go without freeing the records one by one.
    struct Remains
    {
        QList<RecordRef> content;
        QList<RecordRef> arranged;
        QVariantMap settings;
    };
    Remains remains() const;

private:
    // The help panel, made when first shown: its search field's icon would cost the start
    // the reading of the icon theme.
    HelpPanel *helpPanel();

    std::unique_ptr<UserDefaults> m_settings;
    HelpPanel *m_help = nullptr; // owned by the window

public:
    UserDefaults &defaults;
    MainWindow window;
    MendView *mend; // owned by the window
    AppDelegate delegate;
    MediaControls controls;
};
