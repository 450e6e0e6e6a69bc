#pragma once

#include "platform/Behaviour.h"

namespace engine {
class Text;
}

// A plain text showing the player level.
class LevelNumber : public engine::Behaviour {
public:
    engine::Text* _text = nullptr;

    void Awake() override;
    void UpdateLevel();
};
