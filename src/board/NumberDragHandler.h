#pragma once

#include "platform/Behaviour.h"

namespace engine {
class Node;
}

// The number strip: a press enters the digit under the finger, and sliding enters each digit
// the finger arrives on.
class NumberDragHandler : public engine::Behaviour {
public:
    engine::Node* rt = nullptr;
    int currentNumber = -1;

    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const engine::PointerEvent& e) override { Handle(e); }
    void OnDrag(const engine::PointerEvent& e) override { Handle(e); }
    void OnPointerUp(const engine::PointerEvent&) override { currentNumber = -1; }

    void Awake() override;

private:
    void Handle(const engine::PointerEvent& e);
};
