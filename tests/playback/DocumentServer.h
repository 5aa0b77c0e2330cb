#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <functional>

#include <condition_variable>
#include <mutex>

// Documents on 127.0.0.1, such as the playlists a station's URL may answer with: each at a
// request target of its own, served whole with its length and the content type it is given;
// any other target is 404 Not Found. On a thread of its own, like StreamServer.
class DocumentServer : public QThread
{
public:
    DocumentServer();
    ~DocumentServer() override;

    QString url(const QString &target) const;
    void serve(const QString &target, const QByteArray &contentType, const QByteArray &body);
    // How often the target was asked for so far.
    qsizetype requested(const QString &target) const;
    // While held, requests wait unanswered; release() answers those waiting and lets the
    // later ones through.
    void hold();
    void release();

protected:
    void run() override;

private:
    struct Document
    {
        QByteArray contentType;
        QByteArray body;
    };

    quint16 m_port = 0;
    mutable QMutex m_mutex;
    // The port, once the server listens. A standard wait: ThreadSanitizer sees its hand-over,
    // which QWaitCondition makes inside Qt where the sanitizer cannot follow.
    std::mutex m_readyMutex;
    std::condition_variable m_ready;
    QHash<QString, Document> m_documents;
    QStringList m_requests;
    bool m_held = false;
    QObject *m_context = nullptr;
    std::function<void()> m_answerHeld; // runs on the server's thread
};
