#pragma once

#include "platform/KeyValueObserver.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

// One stream to be played: its URL text and how it came up. The status is settled once, on
// GStreamer's thread, and each observer of "status" is told of it on that thread.
class PlayerItem : public QObject, public std::enable_shared_from_this<PlayerItem>
{
    Q_OBJECT

public:
    enum Status { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

    // An item for the URL text, kept as given. A text that is no absolute URL makes an item
    // that fails as soon as it is played.
    static std::shared_ptr<PlayerItem> playerItemWithURL(const QString &urlText);

    QString urlText() const { return m_urlText; }
    bool formsURL() const { return m_formsURL; }
    int status() const { return m_status.load(); }

    void addObserver(KeyValueObserver *observer, const QString &keyPath);
    // Once this returns, that observer is told nothing more by this item, on any thread.
    void removeObserver(KeyValueObserver *observer, const QString &keyPath);
    bool isObservedBy(KeyValueObserver *observer, const QString &keyPath) const;

private:
    friend class Player;

    PlayerItem(const QString &urlText, bool formsURL);
    // Settles the status once: later calls change nothing and tell nobody.
    void settle(Status status);

    const QString m_urlText;
    const bool m_formsURL;
    std::atomic<int> m_status{Unknown};

    struct Observation
    {
        KeyValueObserver *observer;
        QString keyPath;
    };
    // Recursive: an observer told on the thread it runs on may end its observation at once.
    mutable QRecursiveMutex m_mutex;
    QList<Observation> m_observers;
};
