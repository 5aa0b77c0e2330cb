#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>

class QSocketNotifier;

// One running program per user and settings folder. A second start hands its files to the
// running one over a Unix socket that only the same user can reach (a folder of mode 0700
// in $XDG_RUNTIME_DIR, or in the temporary folder when that is unset) and ends; a second
// start without files asks the running one to come to the front.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // The key tells instances apart, such as the path of the settings file.
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when a running instance took the paths: this process should then end. False when
    // none runs (this one now listens for later starts) or the socket cannot be had, in
    // which case this process simply runs on its own.
    bool handOverOrListen(const QStringList &paths);

    QString socketPath() const { return m_socketPath; }

Q_SIGNALS:
    // Paths handed over by a later start; empty when it only asked to be shown.
    void opened(const QStringList &paths);

private:
    bool handOver(const QStringList &paths) const;
    void listen();
    void accept();
    void receive(QSocketNotifier *connection);
    void drop(QSocketNotifier *connection);

    QString m_socketPath;
    int m_listener = -1;
    QHash<QSocketNotifier *, QByteArray> m_received; // what each open connection sent so far
};
