#include "app/Program.h"

#include <QCoreApplication>

Program::Program(std::unique_ptr<UserDefaults> settings)
    : m_settings(std::move(settings)), defaults(*m_settings), help(new HelpPanel(&window)),
      mend(new MendView(UpdateCheck(), &window)), delegate(&defaults), controls(&delegate, &window)
{
    QObject::connect(window.helpAction(), &QAction::triggered, help, &HelpPanel::showPanel);
    mend->setOutlets(&defaults, window.checkForUpdatesAction());
    mend->awakeFromNib();
    delegate.connectInterface(&window);
    delegate.fillBankFromStore();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);
}

Program::~Program()
{
    defaults.flush();
}

void Program::launch(const QStringList &openedFiles)
{
    // Files that start the program come in before the launch steps, which then restore the
    // saved tag and filter after them.
    if (!openedFiles.isEmpty())
        delegate.applicationOpenFiles(openedFiles);
    window.show();
    delegate.applicationDidFinishLaunching();
}
