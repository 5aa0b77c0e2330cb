#include "platform/UserDefaults.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// Whether a thread of this process other than the calling one waits in openat(), as a reader
// of a pipe does until a writer comes.
bool aThreadWaitsInOpen()
{
    const std::string self = std::to_string(::gettid());
    const std::string openat = std::to_string(SYS_openat) + ' ';
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == self)
            continue;
        std::ifstream syscall(task.path() / "syscall");
        std::string line;
        if (std::getline(syscall, line) && line.starts_with(openat))
            return true;
    }
    return false;
}

} // namespace

// The program makes its settings before the application, so that the store is read while the
// toolkit starts, and the reading thread asks Qt for its thread data at once. Qt takes the
// first thread that asks to be the main thread, so were the reader first, the application
// would be made on a thread Qt thinks is not the main one. This runs in a process of its own:
// every other test program has made its application long before.
int main(int argc, char **argv)
{
    static QStringList warnings;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            warnings.append(text);
    });

    char folder[] = "/tmp/velmora-settings-XXXXXX";
    if (!::mkdtemp(folder))
        return 2;
    // The store is a pipe, so the reader is held in its open until the application is made.
    const std::string store = std::string(folder) + "/defaults.plist";
    if (::mkfifo(store.c_str(), 0600) != 0)
        return 2;
    {
        UserDefaults settings(QString::fromStdString(store));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!aThreadWaitsInOpen()) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "the settings were never read\n");
                return 2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QCoreApplication app(argc, argv);
        ::close(::open(store.c_str(), O_WRONLY));
        // Waits for the reader, which finds nothing and keeps the pipe aside.
        settings.value(QStringLiteral("cast"));
    }
    std::filesystem::remove_all(folder);

    for (const QString &warning : warnings)
        std::fprintf(stderr, "warning: %s\n", qPrintable(warning));
    return warnings.isEmpty() ? 0 : 1;
}
