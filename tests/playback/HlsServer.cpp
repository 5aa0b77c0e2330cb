/*
 * Makes short audio segments with ffmpeg and serves them over HTTP as an HLS stream, either as a
 * finished playlist or as a live one. transportStream() and packedAudio() build the set of
 * segments that the constructor takes. From then on run() answers requests on its own thread, and
 * the live playlist is worked out from the time since the server started, so no state moves
 * between requests. Live segment numbers grow without end and are mapped back onto the files by
 * remainder. Only the request log and the down flag are shared under m_mutex.
 */
#include "HlsServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cmath>

namespace {

// How many segments a live playlist lists at a time.
constexpr int Window = 3;

// Runs ffmpeg on a generated tone of at most 60 seconds; the arguments give the codec and the
// output, whose relative names land in the folder. False if it does not start, takes over a
// minute, crashes or reports an error. Its error output goes to that of the test.
bool ffmpeg(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=44100:duration=60"} +
                      arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A size as ID3v2.4 writes it: four bytes of seven bits each, the top bit clear so that it cannot
// look like the start of an audio frame. 300 becomes 0, 0, 2, 44, as 2 * 128 + 44 = 300. The size
// must stay below 2^28.
QByteArray syncSafe(qsizetype n)
{
    const char bytes[] = {char((n >> 21) & 0x7f), char((n >> 14) & 0x7f), char((n >> 7) & 0x7f),
                          char(n & 0x7f)};
    return QByteArray(bytes, sizeof bytes);
}

// The id has to be four characters. The size counts the payload only, not the ten bytes of id,
// size and flags before it.
QByteArray id3Frame(const QByteArray &id, const QByteArray &payload)
{
    return id + syncSafe(payload.size()) + QByteArray(2, '\0') + payload;
}

// The connection stays open after the answer, so the length is what tells the client where the
// body ends.
QByteArray answer(const QByteArray &status, const QByteArray &type, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nCache-Control: no-cache\r\n\r\n" + body;
}

} // namespace

HlsServer::Segments HlsServer::transportStream(const QString &encoder, int count)
{
    QTemporaryDir dir;
    Segments segments{{}, 1, "ts"};
    if (!ffmpeg(dir.path(), {"-t", QString::number(count), "-c:a", encoder, "-b:a", "64k", "-f",
                             "hls", "-hls_time", "1", "-hls_list_size", "0",
                             "-hls_segment_filename", "s%d.ts", "list.m3u8"}))
        return {};
    // The playlist says how long ffmpeg made each: as near one second as the frames allow.
    for (int i = 0;; ++i) {
        // ffmpeg numbers the files from 0 without gaps, so the first name that cannot be opened
        // ends the list.
        QFile file(dir.filePath(QStringLiteral("s%1.ts").arg(i)));
        if (!file.open(QIODevice::ReadOnly))
            break;
        segments.files.append(file.readAll());
    }
    // The last is the short remainder.
    if (segments.files.size() > 1)
        segments.files.removeLast();
    return segments;
}

HlsServer::Segments HlsServer::packedAudio(const QByteArray &title, int count)
{
    QTemporaryDir dir;
    // One second more than asked for, so that the last segment can still be filled with whole
    // frames.
    if (!ffmpeg(dir.path(), {"-t", QString::number(count + 1), "-c:a", "aac", "-b:a", "64k", "-f",
                             "adts", "tone.aac"}))
        return {};
    QFile file(dir.filePath(QStringLiteral("tone.aac")));
    file.open(QIODevice::ReadOnly);
    const QByteArray adts = file.readAll();
    // 43 frames of 1024 samples at 44.1 kHz: about a second.
    constexpr int FramesPerSegment = 43;
    // 43 * 1024 / 44100 is about 0.99846 seconds, and the playlist and the time stamps below both
    // build on this exact value.
    Segments segments{{}, FramesPerSegment * 1024 / 44100.0, "aac"};
    QByteArray segment;
    int frames = 0;
    // Walks the ADTS stream frame by frame, so that a segment starts and ends on a frame boundary.
    // Seven bytes are the shortest header; frames left over at the end that do not fill a segment
    // are dropped.
    for (qsizetype at = 0; at + 7 <= adts.size() && segments.files.size() < count;) {
        const auto byte = [&](qsizetype i) { return quint8(adts.at(at + i)); };
        // The frame length, header included, has 13 bits over three bytes: two, eight and three of
        // them. With 0, 25 and 3 in those places it is 25 * 8 + 3 = 203.
        const qsizetype length = ((byte(3) & 3) << 11) | (byte(4) << 3) | (byte(5) >> 5);
        // Shorter than its own header means that this is no frame; a length of 0 would also keep
        // the loop in place for ever.
        if (length < 7)
            return {};
        segment += adts.mid(at, length);
        at += length;
        if (++frames < FramesPerSegment)
            continue;
        // Packed audio carries the time of its first sample in a private ID3 frame, on the
        // 90 kHz clock of MPEG-TS.
        const quint64 pts = quint64(std::llround(segments.files.size() * segments.seconds * 90000));
        // The 45 counts the zero byte after the 44 characters, which parts the owner's name from
        // the data in a PRIV frame. The time follows as eight bytes, highest first; segment 1 has
        // 89861. Each time comes from the segment's index, so rounding does not add up.
        QByteArray stamp("com.apple.streaming.transportStreamTimestamp", 45);
        for (int shift = 56; shift >= 0; shift -= 8)
            stamp += char((pts >> shift) & 0xff);
        QByteArray body = id3Frame("PRIV", stamp);
        // Only the first segment carries the title, marked as UTF-8 by the leading 3.
        if (segments.files.isEmpty())
            body += id3Frame("TIT2", '\x03' + title + '\0');
        segments.files.append(QByteArray("ID3\x04\x00\x00", 6) + syncSafe(body.size()) + body +
                              segment);
        segment.clear();
        frames = 0;
    }
    return segments;
}

// The set must hold at least one segment of a length above zero, since the playlist and the
// segment lookup divide by both.
HlsServer::HlsServer(Segments segments) : m_segments(std::move(segments))
{
    std::unique_lock lock(m_readyMutex);
    start();
    m_ready.wait(lock, [this] { return m_port != 0; });
}

HlsServer::~HlsServer()
{
    quit();
    wait();
}

QString HlsServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QStringList HlsServer::requests() const
{
    QMutexLocker locker(&m_mutex);
    return m_requests;
}

void HlsServer::setDown(bool down)
{
    QMutexLocker locker(&m_mutex);
    m_down = down;
}

// With ten segments of one second, 9500 ms into a live stream the list holds 9, 10 and 11, with a
// discontinuity before 10, where the files start over and the time stamps jump back. At 10500 ms
// that mark has left the window with segment 9, and the discontinuity sequence has gone from 0 to
// 1 to account for it.
QByteArray HlsServer::playlist(bool live, qint64 elapsed) const
{
    const qsizetype count = m_segments.files.size();
    const qint64 first = live ? qint64(elapsed / 1000.0 / m_segments.seconds) : 0;
    const qint64 end = live ? first + Window : count;
    // Rounded up, so that no segment is longer than the target duration.
    QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" +
                      QByteArray::number(int(std::ceil(m_segments.seconds))) +
                      "\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(first) + "\n";
    if (live)
        text += "#EXT-X-DISCONTINUITY-SEQUENCE:" + QByteArray::number(first / count) + "\n";
    for (qint64 n = first; n < end; ++n) {
        if (n > first && n % count == 0)
            text += "#EXT-X-DISCONTINUITY\n";
        text += "#EXTINF:" + QByteArray::number(m_segments.seconds, 'f', 5) + ",\n/seg/" +
                QByteArray::number(n) + '.' + m_segments.extension + '\n';
    }
    // Tells the player that the list is complete; without it, the player comes back for newer
    // segments.
    if (!live)
        text += "#EXT-X-ENDLIST\n";
    return text;
}

void HlsServer::run()
{
    QTcpServer server;
    QObject context;
    QElapsedTimer clock;
    clock.start();
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, &context, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, &clock, this] {
                request->append(socket->readAll());
                // Keep-alive: one answer per request, as many as come on the connection.
                for (qsizetype end; (end = request->indexOf("\r\n\r\n")) >= 0;) {
                    const QString target = QString::fromLatin1(request->split(' ').value(1));
                    // Takes off just the request being answered, so another that came in the same
                    // read is found on the next turn.
                    request->remove(0, end + 4);
                    bool down;
                    {
                        // Requests are logged even while the server is down, with their query,
                        // which only the routing below leaves out.
                        QMutexLocker locker(&m_mutex);
                        m_requests.append(target);
                        down = m_down;
                    }
                    const QString path = target.section(QLatin1Char('?'), 0, 0);
                    if (down) {
                        socket->write(answer("503 Service Unavailable", "text/plain", "Down\n"));
                    } else if (path == QLatin1String("/vod.m3u8") ||
                               path == QLatin1String("/live.m3u8")) {
                        socket->write(answer(
                            "200 OK", "application/vnd.apple.mpegurl",
                            playlist(path.startsWith(QLatin1String("/live")), clock.elapsed())));
                    } else if (path.startsWith(QLatin1String("/seg/"))) {
                        // "/seg/12.ts" with ten files gives file 2. Numbers outside the current
                        // live window are served as well.
                        const qint64 n = path.mid(5).section(QLatin1Char('.'), 0, 0).toLongLong();
                        socket->write(answer(
                            "200 OK", m_segments.extension == "ts" ? "video/mp2t" : "audio/aac",
                            m_segments.files.value(n % m_segments.files.size())));
                    } else {
                        socket->write(answer("404 Not Found", "text/plain", "Not found\n"));
                    }
                }
            });
        }
    });
    {
        std::lock_guard lock(m_readyMutex);
        // Published after the handler is connected, which lets the constructor return.
        m_port = server.serverPort();
    }
    m_ready.notify_all();
    exec();
}
