#pragma once

#include "platform/Behaviour.h"

namespace engine {
class Node;
}

// The sticker collections as far as other features use them; filled in when that feature lands.
class Packs : public engine::Behaviour {
public:
    static inline Packs* instance = nullptr;

    // The give-reward panel, where the player draws a sticker.
    engine::Node* _giveRewardPanel = nullptr;
    // Opens the give-reward panel: the daily tasks' gift and the tournament prizes lead here.
    void ShowGiveReward() {}

    ~Packs() override { if (instance == this) instance = nullptr; }
    void Awake() override { instance = this; }
};
