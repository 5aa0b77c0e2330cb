#pragma once

#include "platform/PlayerItem.h"

#include <atomic>
#include <memory>

struct VelmoraPlaybin;

// Plays one item through a GStreamer playbin; a player is never given another item.
// rate() is 1 after play(), 0 before it, after pause() and once the stream failed or ended.
// Releasing the player ends its sound. The audio goes to the element description in
// $VELMORA_AUDIO_SINK, or to autoaudiosink.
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

    const std::shared_ptr<PlayerItem> &currentItem() const { return m_item; }
    QString urlText() const { return m_item->urlText(); }

private:
    explicit Player(std::shared_ptr<PlayerItem> item);
    static void onEvent(void *context, int event);

    const std::shared_ptr<PlayerItem> m_item;
    VelmoraPlaybin *m_playbin = nullptr;
    std::atomic<float> m_rate{0};
};
