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

    void Start() override;
    void Update() override;
};
