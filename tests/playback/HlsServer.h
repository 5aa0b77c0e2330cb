#pragma once

#include <QByteArrayList>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <condition_variable>
#include <mutex>

// An HLS server on 127.0.0.1, on a thread of its own, for segments of one second each:
//   /vod.m3u8   every segment, then the end of the list
//   /live.m3u8  a window of three segments that slides on by one each second, as a live
//               encoder's playlist does; the segments repeat with a discontinuity
//   /seg/N      segment N of the media sequence
class HlsServer : public QThread
{
public:
    struct Segments
    {
        QByteArrayList files;
        double seconds = 1; // the length of each
        QByteArray extension;
    };

    // Segments of a sine tone made by ffmpeg with the encoder (aac, libmp3lame) in MPEG-TS,
    // or, packed, as raw ADTS with an ID3 tag before each segment, the first carrying the
    // title; empty when ffmpeg failed.
    static Segments transportStream(const QString &encoder, int count);
    static Segments packedAudio(const QByteArray &title, int count);

    explicit HlsServer(Segments segments);
    ~HlsServer() override;

    QString url(const QString &path) const;
    // The request targets so far, in the order they came.
    QStringList requests() const;
    // While down, every request is answered 503 Service Unavailable.
    void setDown(bool down);

protected:
    void run() override;

private:
    QByteArray playlist(bool live, qint64 elapsed) const;

    const Segments m_segments;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    // The port, once the server listens. A standard wait: ThreadSanitizer sees its hand-over,
    // which QWaitCondition makes inside Qt where the sanitizer cannot follow.
    std::mutex m_readyMutex;
    std::condition_variable m_ready;
    QStringList m_requests;
    bool m_down = false;
};
