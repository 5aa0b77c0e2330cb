#include "app/Program.h"

#include <QCoreApplication>

Program::Program(const QString &storePath)
    : defaults(storePath), help(new HelpPanel(&window)), mend(new MendView(UpdateCheck(), &window)),
      delegate(&defaults)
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

void Program::launch()
{
    window.show();
    delegate.applicationDidFinishLaunching();
}
