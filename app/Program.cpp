#include "app/Program.h"

#include <QCoreApplication>

Program::Program(const QString &storePath) : defaults(storePath), delegate(&defaults)
{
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
