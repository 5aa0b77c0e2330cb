#include "UserDefaults.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The threads of this process.
int threadCount()
{
    int count = 0;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)task;
        ++count;
    }
    return count;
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
    // The store is a pipe, which the reader refuses without waiting for a writer: the read is
    // over before the application is made, and must not have made its thread Qt's main one.
    const std::string store = std::string(folder) + "/defaults.plist";
    if (::mkfifo(store.c_str(), 0600) != 0)
        return 2;
    {
        // Counted before, as a sanitizer's runtime may have threads of its own. The thread
        // sanitizer's starts with the process's first thread, so one is made and ended first.
        std::thread([] {}).join();
        const int before = threadCount();
        UserDefaults settings(QString::fromStdString(store));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Of the store's threads, the writer's stays.
        while (threadCount() > before + 1) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "the settings were never read\n");
                return 2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QCoreApplication app(argc, argv);
        // Finds nothing and keeps the pipe aside.
        settings.value(QStringLiteral("cast"));
    }
    std::filesystem::remove_all(folder);

    for (const QString &warning : warnings)
        std::fprintf(stderr, "warning: %s\n", qPrintable(warning));
    return warnings.isEmpty() ? 0 : 1;
}
