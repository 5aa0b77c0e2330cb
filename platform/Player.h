#pragma once

#include "platform/PlayerItem.h"

#include <atomic>
#include <memory>
#include <mutex>

struct VelmoraPlaybin;

// Plays one item through a GStreamer playbin; a player is never given another item.
// rate() is 1 after play(), 0 before it, after pause() and once the stream failed or ended.
// A stream that came up and then broke off keeps its rate: its item tells interrupted(), and
// reopen() opens the same URL again for it. Releasing the player ends its sound. The audio
// goes to the element description in $VELMORA_AUDIO_SINK, or to autoaudiosink. A stream that
// sends nothing for 10 s (or $VELMORA_SILENCE_SECONDS) breaks off.
class Player
{
public:
    static std::shared_ptr<Player> playerWithPlayerItem(std::shared_ptr<PlayerItem> item);
    ~Player();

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

private:
    explicit Player(std::shared_ptr<PlayerItem> item);
    static void onEvent(void *context, int event, const char *text);
    void open();
    void broke();

    const std::shared_ptr<PlayerItem> m_item;
    // Guards the pipeline, which reopen() replaces; never held while GStreamer calls in.
    std::mutex m_mutex;
    VelmoraPlaybin *m_playbin = nullptr;
    std::atomic<float> m_rate{0};
    std::atomic<double> m_volume{1};
    // The current pipeline broke off and that was told; a reopened one starts afresh.
    std::atomic<bool> m_broken{false};
    // Since the stream broke off, until a reopened one comes up.
    std::atomic<bool> m_interrupted{false};
};
