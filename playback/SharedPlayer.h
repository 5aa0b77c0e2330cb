#pragma once

#include "platform/KeyValueObserver.h"
#include "platform/Player.h"

#include <memory>

// The player of the latest start: one reference for the whole program, empty until the first
// start, guarded by one lock. Readers take their own reference and use the player outside the
// lock; a player lives as long as someone holds it.
class SharedPlayer
{
public:
    static std::shared_ptr<Player> get();

    // The locked steps of a start: installs the new player and releases the one it replaces
    // (which ends its sound and, with it, the observer's observation of its item), then
    // registers the observer for the new item's status and plays it. Of overlapping starts,
    // the last to get here stays installed.
    static void install(std::shared_ptr<Player> player, KeyValueObserver *observer);

    // Ends the observer's observation of the installed player's item.
    static void forget(KeyValueObserver *observer);
};
