#pragma once

#include "PlayerItem.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

struct VelmoraPlaybin;

// Plays one item through a GStreamer playbin; a player is never given another item.
// rate() is 1 after play(), 0 before it, after pause() and once the stream failed or ended.
// A stream that came up and then broke off keeps its rate: its item tells interrupted(), and
// reopen() opens the same URL again for it. Releasing the player ends its sound. The audio
// goes to the element description in $VELMORA_AUDIO_SINK, or to autoaudiosink. A stream that
// sends nothing for 10 s (or $VELMORA_SILENCE_SECONDS) breaks off.
class Player : public std::enable_shared_from_this<Player>
{
public:
    // What GStreamer found where the stream opened last could not come up.
    struct Found
    {
        bool playlist = false;
        // A playlist whose answer had come in whole: its Content-Type header as the server
        // wrote it (empty when it sent none) and its bytes, read from the pipeline's own
        // request.
        bool answered = false;
        QByteArray contentType;
        QByteArray body;
    };

    // Finds the stream of an item whose URL may lead elsewhere, as a playlist's does. Called
    // on any thread, GStreamer's included, whenever the player needs a stream: at the first
    // play of a player made to find its first one (with nothing found), and whenever the
    // stream opened last could not come up, with what GStreamer found there. True when it
    // will answer, later and from a thread of its own, with openInstead(); false when it has
    // nothing more to try, and the item fails.
    using Finder = std::function<bool(const std::weak_ptr<Player> &player, const Found &found)>;

    static std::shared_ptr<Player> playerWithPlayerItem(std::shared_ptr<PlayerItem> item);
    // A player that asks the finder when its stream cannot come up; with findFirst it opens
    // nothing of its own but asks the finder for its first stream too.
    static std::shared_ptr<Player> playerWithPlayerItem(std::shared_ptr<PlayerItem> item,
                                                        Finder finder, bool findFirst);
    ~Player();

    // Loads the GStreamer module, starts GStreamer and loads what most streams need, so that
    // the first play costs what any later one does. Blocks for as long as that takes (seconds
    // when GStreamer rebuilds its plugin registry): call it on a thread of your own. A player
    // opened meanwhile waits for the part it needs; nothing is done twice.
    static void warmUp();

    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;

    void play();
    void pause();
    float rate() const { return m_rate.load(); }
    // Opens the stream anew after it broke off, unless the player was paused meanwhile.
    void reopen();
    // 0 to 1 as a volume slider shows it; kept for the reopened streams too.
    void setVolume(double volume);
    double volume() const { return m_volume.load(); }
    // The factor the pipeline applies to the samples for that volume; 0 without a pipeline.
    double outputVolume();

    const std::shared_ptr<PlayerItem> &currentItem() const { return m_item; }
    QString urlText() const { return m_item->urlText(); }

    // The finder's answer: opens the stream at the URL for the item, in place of the one that
    // could not come up, playing or paused as the player is. With an empty URL the item fails.
    void openInstead(const QString &url);
    // The URL of the stream opened last: the item's own, or what the finder gave.
    QString sourceText() const;

private:
    Player(std::shared_ptr<PlayerItem> item, Finder finder, bool findFirst);
    static void onEvent(void *context, int event, const void *data);
    void open();
    void broke(const Found &found);
    bool find(const Found &found);
    void fail();

    const std::shared_ptr<PlayerItem> m_item;
    const Finder m_finder;
    // Guarded by m_mutex: what the pipeline plays, and whether the first play asks the finder.
    QString m_source;
    bool m_findFirst;
    // The finder is looking for the stream; play() leaves the playing to its answer.
    std::atomic<bool> m_finding{false};
    // Guards the pipeline, which reopen() replaces; never held while GStreamer calls in.
    mutable std::mutex m_mutex;
    VelmoraPlaybin *m_playbin = nullptr;
    std::atomic<float> m_rate{0};
    std::atomic<double> m_volume{1};
    // The current pipeline broke off and that was told; a reopened one starts afresh.
    std::atomic<bool> m_broken{false};
    // Since the stream broke off, until a reopened one comes up.
    std::atomic<bool> m_interrupted{false};
};
