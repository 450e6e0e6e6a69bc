#pragma once

#include "platform/Behaviour.h"

namespace engine {
class Node;
}

// The start-hint panel that the main menu opens at the start of each ordinary new game.
class GetStartHint : public engine::Behaviour {
public:
    static inline GetStartHint* instance = nullptr;
    engine::Node* Panel = nullptr;

    ~GetStartHint() override { if (instance == this) instance = nullptr; }
    void Awake() override { instance = this; }
};
