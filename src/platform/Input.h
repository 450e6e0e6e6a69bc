#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

namespace engine {

enum class Key {
    None, Escape, Backspace, Delete, Return, Left, Right, Up, Down, Tab,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Space,
};

struct KeyPress {
    Key key = Key::None;
    bool ctrl = false;
    bool shift = false;
};

struct PointerEvent {
    Vec2 position;  // canvas coordinates
    int pointerId = 0;
};

// What the player did during the current frame. The front end (or a test) queues events; the
// engine dispatches them at the start of the next frame.
class Input {
public:
    static bool GetKeyDown(Key k);
    static bool GetKeyDown(Key k, bool ctrl);
    static const std::vector<KeyPress>& KeysDown();
    static const std::string& TextEntered();
};

}  // namespace engine
