#include "bench/LaunchedProgram.h"

#include "bench/SampleStations.h"
#include "platform/Localization.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QFile>

std::unique_ptr<LaunchedProgram> LaunchedProgram::launch(int stations)
{
    auto launched = std::make_unique<LaunchedProgram>();
    const QString path = launched->dir.filePath(QStringLiteral("defaults.plist"));
    QFile file(path);
    const QByteArray bytes = PropertyList::writeBinary(
        SampleStations::store(SampleStations::make(stations), Localization::string("All")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return nullptr;
    file.close();
    launched->program = std::make_unique<Program>(std::make_unique<UserDefaults>(path));
    launched->program->launch();
    launched->program->defaults.flush();
    QCoreApplication::processEvents();
    if (launched->program->window.bank()->arrangedObjects().size() != stations)
        return nullptr;
    return launched;
}
