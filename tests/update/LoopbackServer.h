#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QThread>

// A small HTTP server on 127.0.0.1 for the update check to talk to. It runs on a thread of its
// own, so a test may block the main thread (waiting for the thread pool) while the check reads.
class LoopbackServer
{
public:
    LoopbackServer();
    ~LoopbackServer();

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT/", a site base URL.
    QString siteUrl() const;

    // Every later request is answered with this status and body. Without a length, the end of
    // the body is marked by closing the connection.
    void answer(const QByteArray &body, int status = 200, bool withLength = true);
    // Later requests are read and never answered.
    void stayQuiet();

    int connections() const;
    QByteArray lastPath() const;

private:
    struct Reply
    {
        bool quiet = false;
        int status = 200;
        bool withLength = true;
        QByteArray body;
    };

    QThread *m_thread = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    Reply m_reply;
    int m_connections = 0;
    QByteArray m_lastPath;
};
