#pragma once

#include <QByteArray>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <functional>

// A radio server on 127.0.0.1, on a thread of its own so that it serves while the test's
// main thread is busy. Paths:
//   /tone.mp3?...       an MP3 tone, repeated without end
//   /brief/tone.mp3?... the same tone once, then the connection closes
//   /held/tone.mp3?...  the endless tone, but only once release() was called
//   /noise              a body that is no audio
//   anything else       404 Not Found
class StreamServer : public QThread
{
public:
    explicit StreamServer(QByteArray audio);
    ~StreamServer() override;

    quint16 port() const { return m_port; }
    QString url(const QString &path) const;

    // The request targets of the connections open now, in the order they came.
    QStringList openStreams() const;
    // Lets the held streams answer, those waiting and those still to come.
    void release();

protected:
    void run() override;

private:
    const QByteArray m_audio;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QWaitCondition m_ready;
    QStringList m_open;
    bool m_released = false;
    QObject *m_context = nullptr;
    std::function<void()> m_answerHeld; // runs on the server's thread
};
