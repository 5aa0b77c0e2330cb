// expat alone over the same bytes, in the same chunks, with no handlers: the most that any
// reader built on it can reach. Prints: seconds MB/s
// Usage: bench_expat PATH

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <expat.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    XML_Parser parser = XML_ParserCreate(nullptr);
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    while (ok) {
        const qint64 length = file.read(chunk.data(), chunk.size());
        if (length <= 0)
            break;
        ok = XML_Parse(parser, chunk.constData(), int(length), 0) == XML_STATUS_OK;
    }
    ok = ok && XML_Parse(parser, nullptr, 0, 1) == XML_STATUS_OK;
    const double seconds = timer.nsecsElapsed() / 1e9;
    XML_ParserFree(parser);
    if (!ok)
        return 1;
    std::printf("%.3f %.1f\n", seconds, file.size() / 1e6 / seconds);
    return 0;
}
