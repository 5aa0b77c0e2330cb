#pragma once

#include "Player.h"

#include <functional>
#include <memory>

// The player of the latest start: one reference for the whole program, empty until the first
// start, guarded by one lock. Readers take their own reference and use the player outside the
// lock; a player lives as long as someone holds it.
class SharedPlayer
{
public:
    static std::shared_ptr<Player> get();

    // The locked steps of a start: installs the new player and releases the one it replaces
    // (which ends its sound), then gives the new one the volume and plays it. Of overlapping
    // starts, the last to get here stays installed.
    static void install(std::shared_ptr<Player> player);

    // The volume of the installed player and of every later one, 0 to 1 as a slider shows
    // it; 1 until set. Under the same lock as the installing, so no start misses a change.
    static void setVolume(double volume);
    static double volume();

    // Runs the job under the lock while the player is the one installed, so that no start
    // replaces it meanwhile; does nothing otherwise.
    static void whileInstalled(const std::shared_ptr<Player> &player,
                               const std::function<void()> &job);
};
