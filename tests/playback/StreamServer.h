#pragma once

#include <QByteArray>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <mutex>

class QTcpSocket;

// A radio server on 127.0.0.1, on a thread of its own so that it serves while the test's
// main thread is busy. Paths:
//   /tone.mp3?...       an MP3 tone, repeated without end (/tone.aac and any other extension:
//                       the same, for a server given other audio)
//   /brief/tone.mp3?... the same tone once, as a file of that length
//   /once/tone.mp3?...  the same tone once, as a stream of no length that the server then ends
//   /held/tone.mp3?...  the endless tone, but only once release() was called
//   /silent/tone.mp3?.. the tone's first burst, then nothing on a connection kept open
//   /noise              a body that is no audio
//   /flood/same?...     the tone with icy-metaint: 1 and a full 4,080-byte block after each of
//   /flood/changing?... its bytes, every block the same title or each one a new one; sent no
//                       faster than the client reads and than the sound's pace
//   anything else       404 Not Found
// Asked for ICY metadata (Icy-MetaData: 1), the tone streams carry their titles in
// StreamTitle blocks every MetaInterval bytes, and the station's name as icy-name.
class StreamServer : public QThread
{
public:
    static constexpr int MetaInterval = 2048;
    // How many metadata blocks repeat each title of a stream before the next one follows.
    static constexpr int TitleBlocks = 8;

    // The tests' MP3 tone, tests/playback/fixtures/tone.mp3.
    static QByteArray tone();

    // Serves the audio given in place of the tone, with that content type.
    explicit StreamServer(QByteArray audio = tone(), QByteArray type = "audio/mpeg");
    ~StreamServer() override;

    quint16 port() const { return m_port; }
    QString url(const QString &path) const;

    // The request targets of the connections open now, in the order they came.
    QStringList openStreams() const;
    // The request targets of every connection so far, closed ones too.
    QStringList requests() const;
    // Lets the held streams answer, those waiting and those still to come.
    void release();

    // The titles of each stream opened from now on, from its start: every one but the last
    // for TitleBlocks blocks, the last from then on. None sends empty blocks.
    void setTitles(const QByteArrayList &titles);
    // Sent with the headers of the streams opened from now on; none while empty.
    void setStationName(const QByteArray &name);
    // While down, the tone streams are answered 503 Service Unavailable.
    void setDown(bool down);
    // Drops every tone stream open now, as a server that goes away: reset, nothing more sent.
    void cut();

protected:
    void run() override;

private:
    const QByteArray m_audio;
    const QByteArray m_type;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    // The port, once the server listens. A standard wait: ThreadSanitizer sees its hand-over,
    // which QWaitCondition makes inside Qt where the sanitizer cannot follow.
    std::mutex m_readyMutex;
    std::condition_variable m_ready;
    QStringList m_open;
    QStringList m_requests;
    bool m_released = false;
    bool m_down = false;
    QByteArrayList m_titles;
    QByteArray m_stationName;
    QList<QTcpSocket *> m_streams; // server thread only
    QObject *m_context = nullptr;
    std::function<void()> m_answerHeld; // runs on the server's thread
};
