// The tests' loopback servers as one process, for benchmarks that compare players on the same
// streams: a radio stream of each common format (the tests' MP3 tone; AAC, Ogg Vorbis and Ogg
// Opus made by ffmpeg at start, all at 64 kbit/s, the pace the server sends at), an HLS list
// of AAC segments, and for each of ROUNDS rounds three playlists leading to the MP3 stream:
// one named .pls, one of no telling name served as audio/x-scpls, one of no telling name nor
// type. Prints one JSON line of their URLs (a query added to a stream URL makes it a stream
// of its own) and serves until it is stopped.
//
// usage: bench_stream_servers ROUNDS

#include "DocumentServer.h"
#include "HlsServer.h"
#include "StreamServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Ten seconds of the tests' tone in the format; empty if ffmpeg cannot make it.
QByteArray encoded(const QString &fileName, const QStringList &codec)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                             "sine=frequency=440:duration=10:sample_rate=44100"} +
                     codec + QStringList{"-b:a", "64k", path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 0;
    if (rounds <= 0) {
        std::fprintf(stderr, "usage: %s ROUNDS\n", argv[0]);
        return 2;
    }
    struct Format
    {
        const char *name;
        const char *fileName;
        QStringList codec;
        const char *type;
    };
    const Format formats[] = {{"aac", "tone.aac", {"-c:a", "aac"}, "audio/aac"},
                              {"vorbis", "tone.ogg", {"-c:a", "libvorbis"}, "audio/ogg"},
                              {"opus", "tone.opus", {"-c:a", "libopus"}, "audio/ogg"}};

    QJsonObject urls;
    StreamServer mp3;
    urls[QStringLiteral("mp3")] = mp3.url(QStringLiteral("/tone.mp3"));
    urls[QStringLiteral("missing")] = mp3.url(QStringLiteral("/missing.mp3"));
    std::vector<std::unique_ptr<StreamServer>> others;
    for (const Format &format : formats) {
        const QByteArray audio = encoded(QString::fromLatin1(format.fileName), format.codec);
        if (audio.isEmpty()) {
            std::fprintf(stderr, "ffmpeg made no %s\n", format.fileName);
            return 1;
        }
        others.push_back(std::make_unique<StreamServer>(audio, format.type));
        urls[QLatin1String(format.name)] =
            others.back()->url(QLatin1Char('/') + QLatin1String(format.fileName));
    }
    const HlsServer::Segments segments = HlsServer::transportStream(QStringLiteral("aac"), 8);
    if (segments.files.isEmpty()) {
        std::fprintf(stderr, "ffmpeg made no HLS segments\n");
        return 1;
    }
    HlsServer hls(segments);
    urls[QStringLiteral("hls")] = hls.url(QStringLiteral("/vod.m3u8"));

    DocumentServer documents;
    auto pls = [&](const QString &tag) {
        return "[playlist]\nNumberOfEntries=1\nFile1=" + mp3.url("/tone.mp3?" + tag).toUtf8() +
               "\n";
    };
    for (int round = 0; round < rounds; ++round) {
        const QString n = QString::number(round);
        documents.serve("/named" + n + ".pls", "audio/x-scpls", pls("named" + n));
        documents.serve("/typed" + n, "audio/x-scpls", pls("typed" + n));
        documents.serve("/plain" + n, "application/octet-stream", pls("plain" + n));
    }
    urls[QStringLiteral("documents")] = documents.url(QString());

    std::printf("%s\n", QJsonDocument(urls).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return QCoreApplication::exec();
}
