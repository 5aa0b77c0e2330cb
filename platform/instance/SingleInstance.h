#pragma once

#include "SettingsLock.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>

class QSocketNotifier;
class QTimer;

// One running program per user and settings file. The running one holds the settings' lock
// (SettingsLock) and listens on a Unix socket that only the same user can reach (a folder
// of mode 0700 in $XDG_RUNTIME_DIR, or in the temporary folder when that is unset). A later
// start, which cannot take the lock, never touches the settings: it hands its files over
// and ends, waiting for as long as the running one lives, and it runs in its place only
// once the lock is free. A later start without files asks the running one to come forward.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // The longest path a peer may send; no file on Linux has a longer one (PATH_MAX, its
    // ending zero left out), nor a component longer than MaxName (NAME_MAX).
    static constexpr qsizetype MaxPath = 4095;
    static constexpr qsizetype MaxName = 255;
    // Whether the path, by its length alone, can name a file at all.
    static bool canNameAFile(const QString &path);

    // The lock of the settings file, which tells instances apart, taken or not yet: a
    // process that may hold it takes it as early as it can, and lets it go last.
    explicit SingleInstance(SettingsLock &lock, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Start {
        Run,        // this process runs: it holds the lock (or none can be had) and listens
        HandedOver, // the running one took every path: this process should end
        NoAnswer,   // the running one lives but took nothing: this process should end, failed
    };
    // The paths handed over are taken out of the list; when this process runs after all,
    // those left are its own to open. The wait for the running one writes a line on
    // standard error after ProgressAfter and gives up after GiveUpAfter.
    Start handOverOrListen(QStringList &paths);

    QString socketPath() const { return m_socketPath; }

    static constexpr int ProgressAfter = 2000; // ms
    static constexpr int GiveUpAfter = 30000;  // ms
    // The peers served at once, and at most a quarter of the descriptors the process may
    // open, so that peers never starve the rest of the program; later ones wait in the
    // socket's queue.
    static constexpr int MaxPeers = 64;
    // A peer that sends nothing for this long is hung up on.
    static constexpr int IdleTimeout = 5000; // ms

Q_SIGNALS:
    // Paths handed over by a later start; empty when it only asked to be shown.
    void opened(const QStringList &paths);

private:
    struct Peer
    {
        QByteArray received; // what the peer sent so far
        QTimer *idle;
    };
    Start handOver(QStringList &paths);
    void listen();
    void stopListening();
    void accept();
    void watchListener();
    void receive(QSocketNotifier *connection);
    void drop(QSocketNotifier *connection);

    SettingsLock &m_lock;
    QString m_socketPath;
    int m_listener = -1;
    int m_maxPeers = MaxPeers;
    QSocketNotifier *m_listening = nullptr;
    QTimer *m_retryAccept = nullptr; // after the process ran out of descriptors
    bool m_starved = false;          // said so in the log
    QHash<QSocketNotifier *, Peer> m_peers;
};
