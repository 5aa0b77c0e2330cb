/*
 * Builds the running program from its members, wires them together and carries it through launch,
 * saving and shutdown. The member initialisers run first, in the order the header declares them,
 * so the settings exist before the reference to them, and the window before the objects that take
 * its address. The constructor body then connects the interface and fills the station list.
 */
#include "Program.h"
#include "WindowMemory.h"

#include <QCoreApplication>

Program::Program(std::unique_ptr<UserDefaults> settings)
    : m_settings(std::move(settings)), defaults(*m_settings),
      mend(new MendView(UpdateCheck(), &window)), delegate(&defaults), controls(&delegate, &window)
{
    QObject::connect(window.helpAction(), &QAction::triggered, &window,
                     [this] { helpPanel()->showPanel(); });
    mend->setOutlets(&defaults, window.checkForUpdatesAction());
    mend->awakeFromNib();
    delegate.connectInterface(&window);
    delegate.fillBankFromStore();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);
}

Program::~Program()
{
    // This body runs before any member is destroyed, so the settings are still there to flush.
    defaults.flush();
}

bool Program::save()
{
    delegate.writeStations();
    return defaults.save();
}

Program::Remains Program::remains() const
{
    // Without a bank both lists stay empty.
    Remains remains;
    if (delegate.bank) {
        remains.content = delegate.bank->content();
        remains.arranged = delegate.bank->arrangedObjects();
    }
    remains.settings = defaults.dictionaryRepresentation();
    return remains;
}

HelpPanel *Program::helpPanel()
{
    if (!m_help) {
        m_help = new HelpPanel(&window);
        delegate.windowMemory()->keepSize(m_help);
    }
    return m_help;
}

void Program::launch(const QStringList &openedFiles)
{
    // Files that start the program come in before the launch steps, which then restore the
    // saved tag and filter after them.
    if (!openedFiles.isEmpty())
        delegate.applicationOpenFiles(openedFiles);
    delegate.windowMemory()->restore();
    window.show();
    delegate.applicationDidFinishLaunching();
}
