#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

// One stream to be played: its URL text, how it came up, and what the stream tells of itself
// while it plays. The status is settled once, on GStreamer's thread. The signals come from
// GStreamer's threads too: receivers connect to them queued.
class PlayerItem : public QObject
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

    // The stream's title (an ICY StreamTitle, an Ogg title comment) and the name the server
    // gives its station (icy-name); empty until the stream tells them. Reading the title
    // makes the next change of it told again.
    QString title() const;
    QString organization() const;

Q_SIGNALS:
    // The status was settled: once in the item's life.
    void statusSettled();
    // A new title is there to be read. Told once until title() is read: a stream that
    // changes its title faster than the receiver reads it queues one notice, not one per
    // change.
    void titleChanged();
    // Once per change, not once per repetition of the tags.
    void organizationChanged(const QString &organization);
    // The stream came up and then broke off; its player keeps its rate and waits to be
    // reopened.
    void interrupted();
    // A reopened stream came up again.
    void resumed();
    // The player stands still of its own accord: the stream failed or came to its end.
    void halted();

private:
    friend class Player;

    PlayerItem(const QString &urlText, bool formsURL);
    // Settles the status once: later calls change nothing and tell nothing.
    void settle(Status status);
    void setTitle(const QString &title);
    void setOrganization(const QString &organization);

    const QString m_urlText;
    const bool m_formsURL;
    std::atomic<int> m_status{Unknown};
    mutable QMutex m_tagMutex;
    QString m_title;
    // A notice of the title was sent and the title not read since.
    mutable bool m_titleTold = false;
    QString m_organization;
};
