#pragma once

#include "platform/Behaviour.h"

namespace engine {
class Node;
}

// The keyboard's page, opened from the settings: every key the game answers to.
class KeysHelp : public engine::Behaviour {
public:
    static inline KeysHelp* instance = nullptr;

    ~KeysHelp() override;
    void Awake() override;
    void Show();
    void Close();
};

// Built over the settings page, whose child it is: it goes when the settings go.
KeysHelp* BuildKeysHelp(engine::Node* settingsPanel);
