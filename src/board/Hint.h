#pragma once

#include "platform/Behaviour.h"

namespace engine {
class Node;
struct LayoutGroup;
}  // namespace engine

// Keeps a cell's notes in three rows of three whatever the cell's size.
class Hint : public engine::Behaviour {
public:
    engine::Node* parentRt = nullptr;
    engine::LayoutGroup* gridLayout = nullptr;
    // Room kept free at each edge of the cell, so the selection ring never covers a note.
    float inset = 0;

    void Start() override;
    void Update() override;
};
