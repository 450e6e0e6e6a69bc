#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Behaviour.h"

namespace engine {
class Node;
}

// Playing without a pointer: a visible focus that Tab (Shift+Tab back) and the arrows move through
// whatever a tap could reach now, Return or Space to press it, Return for the main button of the
// panel in front while nothing is focused, and Escape to go back from the panel in front.
namespace kit {

// Escape on this panel presses the first of these buttons that shows (its back, close or no).
void BackButtons(engine::Node* panel, std::vector<engine::Node*> buttons);
// Escape on this panel runs f instead, which tells whether it took the key.
void OnBack(engine::Node* panel, std::function<bool()> f);
// Return, with no visible focus, presses the first reachable main button in the order marked.
void MainButton(engine::Node* button);
// Left out of Tab and the arrows: the board's cells, which the arrows walk themselves.
void SkipFocus(engine::Node* n);
// The back action of the panel in front (the one under the middle of the screen), if it has
// one; false when none took the key.
bool GoBack();

// What a tap could reach now, in reading order: active controls with something to do whose
// centre a tap would land on, so a panel in front hides everything behind it.
std::vector<engine::Node*> ReachableControls();

class KeyboardFocus : public engine::Behaviour {
public:
    static inline KeyboardFocus* instance = nullptr;
    // While it holds, the arrows belong to someone else (the board) and move no focus.
    std::function<bool()> arrowsTaken;

    ~KeyboardFocus() override;
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    engine::Node* Focused() const;
    bool Visible() const { return visible_ && Focused(); }
    void SetFocus(engine::Node* n);

private:
    void Move(int step);
    void MoveTowards(float dx, float dy);
    void PlaceRing();
    void HideRing();

    engine::Node* focused_ = nullptr;
    std::weak_ptr<void> focusedAlive_;
    bool visible_ = false;
    std::int64_t presses_ = 0;
    engine::Node* ring_ = nullptr;
    std::weak_ptr<void> ringAlive_;
};

}  // namespace kit
