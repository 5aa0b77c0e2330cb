// The tests' loopback stream server as a process of its own: serves the tone of the playback
// tests on 127.0.0.1, prints its port and runs until it is stopped.

#include "StreamServer.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s AUDIO_FILE\n", argv[0]);
        return 2;
    }
    QFile audio(QString::fromLocal8Bit(argv[1]));
    if (!audio.open(QIODevice::ReadOnly) || audio.size() == 0) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    StreamServer server(audio.readAll());
    std::printf("%u\n", server.port());
    std::fflush(stdout);
    return QCoreApplication::exec();
}
